// Renders the application icon's SVG into a square PNG for the icon theme at build time, so that
// only the SVG is kept in the sources:
//   voldex_svgtopng SVG PNG SIZE
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QTextStream err(stderr);
    if (argc != 4) {
        err << "usage: voldex_svgtopng SVG PNG SIZE\n";
        return 2;
    }
    const QString svg = QString::fromLocal8Bit(argv[1]);
    const QString png = QString::fromLocal8Bit(argv[2]);
    bool ok = false;
    const int size = QString::fromLocal8Bit(argv[3]).toInt(&ok);
    if (!ok || size <= 0) {
        err << "voldex_svgtopng: the size is a number of pixels, not " << argv[3] << '\n';
        return 2;
    }
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        err << "voldex_svgtopng: cannot read " << svg << '\n';
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        renderer.render(&painter);
    }
    if (!image.save(png, "PNG")) {
        err << "voldex_svgtopng: cannot write " << png << '\n';
        return 1;
    }
    return 0;
}
