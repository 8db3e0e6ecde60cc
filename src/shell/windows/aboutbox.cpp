/*
 * Builds the About dialog from a logo frame, a title frame and a button, and runs it modally.
 * Measures are given in twips and converted with the screen's logical DPI, so the proportions hold
 * on other displays. ShowAbout makes the window on the stack, has CenterForm place it and returns
 * once it is closed.
 */
#include "shell/windows/aboutbox.h"

#include "platform/qt/centerform.h"
#include "platform/qt/controls.h"
#include "platform/screeninfo.h"
#include "platform/twips.h"
#include "shell/session.h"

#include <QColor>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {

QPixmap logo(QSize size)
{
    QPixmap pixmap(size);
    // A new QPixmap has undefined contents; the transparent fill lets the frame show through
    // wherever the drawing leaves gaps.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QSvgRenderer(QStringLiteral(":/logo.svg")).render(&painter);
    return pixmap;
}

} // namespace

AboutBox::AboutBox(Session &session, QWidget *parent)
    : QDialog(parent)
{
    // Resources linked from a static library may not register themselves, so this comes before
    // logo() reads from the resource tree.
    Q_INIT_RESOURCE(help);
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Voldex..."));
    const TwipsLayout twips(session.services.screen.logicalDpi());

    QFrame *logoFrame = panel(QStringLiteral("Frame1"), this);
    auto *imgLogo = named(new QLabel(logoFrame), QStringLiteral("imgLogo"), QStringLiteral("Voldex logo"));
    // A twip is 1/1440 inch: at 96 DPI this gives 181 by 44 pixels.
    const QSize logoSize = twips(0, 0, 2715, 660).size();
    imgLogo->setFixedSize(logoSize);
    imgLogo->setPixmap(logo(logoSize));
    auto *logoBox = new QVBoxLayout(logoFrame);
    logoBox->setContentsMargins(twips(360), twips(240), twips(360), twips(240));
    logoBox->addWidget(imgLogo);

    QFrame *titleFrame = panel(QStringLiteral("Frame2"), this);
    titleFrame->setMinimumSize(twips(0, 0, 4335, 2160).size());
    auto *title = new QLabel(QStringLiteral("Voldex v2.0"), titleFrame);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(9.75);
    title->setFont(titleFont);
    // Blue, lighter on a dark desktop palette, so that it reads on the window.
    QPalette blue = title->palette();
    // Lightness runs from 0 to 255, so a window colour of 40 gets the pale blue and one of 240 the
    // plain blue.
    const bool dark = blue.color(QPalette::Window).lightness() < 128;
    blue.setColor(QPalette::WindowText, dark ? QColor(130, 170, 255) : QColor(Qt::blue));
    title->setPalette(blue);
    auto *line = new QFrame(titleFrame);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    auto *titleBox = new QVBoxLayout(titleFrame);
    titleBox->setContentsMargins(twips(360), twips(600), twips(360), twips(600));
    titleBox->setSpacing(twips(240));
    titleBox->addWidget(title);
    titleBox->addWidget(line);

    QPushButton *btnOK = commandButton(QStringLiteral("btnOK"), QStringLiteral("&Ok"), this);
    // The larger value wins in each direction: at 96 DPI at least 73 by 25 pixels, and more when
    // the font needs it.
    btnOK->setMinimumSize(QSize(twips(1095), twips(375)).expandedTo(btnOK->sizeHint()));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(twips(360), twips(120), twips(360), twips(240));
    layout->setSpacing(twips(180));
    layout->addWidget(logoFrame, 0, Qt::AlignHCenter);
    layout->addWidget(titleFrame);
    layout->addWidget(btnOK, 0, Qt::AlignHCenter);
    // Ties the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

AboutBox::~AboutBox() = default;

void ShowAbout(Session &session, QWidget *parent)
{
    AboutBox window(session, parent);
    CenterForm(&window, session.services.screen);
    window.exec();
}
