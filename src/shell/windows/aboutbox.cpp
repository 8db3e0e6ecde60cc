/*
 * Lays out the about dialog at fixed positions given in twips, converted with the screen's logical
 * DPI so that the proportions hold on different screens. The logo is drawn from an SVG at the size
 * its label ends up with. ShowAbout() creates the dialog on the stack and blocks until it closes,
 * so nothing outlives the call.
 */
#include "shell/windows/aboutbox.h"

#include "platform/qt/centerform.h"
#include "platform/qt/controls.h"
#include "platform/screeninfo.h"
#include "platform/twips.h"
#include "shell/session.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>

namespace {

QPixmap logo(QSize size)
{
    QPixmap pixmap(size);
    // A new QPixmap has undefined content, so it is cleared before the SVG is drawn over it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QSvgRenderer(QStringLiteral(":/logo.svg")).render(&painter);
    return pixmap;
}

} // namespace

AboutBox::AboutBox(Session &session, QWidget *parent)
    : QDialog(parent)
{
    // Registers the resources compiled under the name help, as is needed when they are linked from
    // a static library. It comes before logo() opens its resource path.
    Q_INIT_RESOURCE(help);
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Voldex..."));
    // With 1440 twips to the inch, 96 DPI makes 15 twips one pixel: the width of 5055 becomes 337.
    const TwipsLayout twips(session.services.screen.logicalDpi());

    QFrame *logoFrame = panel(QStringLiteral("Frame1"), this);
    logoFrame->setGeometry(twips(810, 120, 3435, 1140));
    auto *imgLogo = named(new QLabel(logoFrame), QStringLiteral("imgLogo"), QStringLiteral("Voldex logo"));
    imgLogo->setGeometry(twips(360, 240, 2715, 660));
    // Needs the geometry set above, since the label's size decides the pixel size of the drawing.
    imgLogo->setPixmap(logo(imgLogo->size()));

    QFrame *titleFrame = panel(QStringLiteral("Frame2"), this);
    titleFrame->setGeometry(twips(360, 1440, 4335, 2160));
    auto *title = new QLabel(QStringLiteral("Voldex v2.0"), titleFrame);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(twips(0, 600, 4335, 420));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(9.75);
    title->setFont(titleFont);
    QPalette blue = title->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    title->setPalette(blue);
    auto *line = new QFrame(titleFrame);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    line->setGeometry(twips(360, 1260, 3615, 30));

    QPushButton *btnOK =
        commandButton(QStringLiteral("btnOK"), QStringLiteral("&Ok"), twips(1980, 3840, 1095, 375), this);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(twips(0, 0, 5055, 4515).size());
}

AboutBox::~AboutBox() = default;

void ShowAbout(Session &session, QWidget *parent)
{
    AboutBox window(session, parent);
    CenterForm(&window, session.services.screen);
    window.exec();
}
