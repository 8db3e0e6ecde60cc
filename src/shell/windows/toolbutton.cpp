#include "shell/windows/toolbutton.h"

#include "platform/qt/controls.h"
#include "platform/twips.h"

#include <QFontDatabase>
#include <QLabel>
#include <QMouseEvent>

namespace {

constexpr int widthTwips = 795;
constexpr int heightTwips = 855;
constexpr int pictureLeftTwips = 170;
constexpr int pictureTopTwips = 120;
constexpr int pictureSizeTwips = 480;

} // namespace

ToolButton::ToolButton(const QString &name, const QString &caption, const QString &iconName, const QPixmap &picture,
                       qreal dpi, QWidget *parent)
    : QFrame(parent)
    , m_dpi(dpi)
    , m_picture(new QLabel(this))
    , m_caption(new QLabel(caption, this))
{
    nameControl(this, name, caption);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setMouseTracking(true);
    resize(twipsToPixels(widthTwips, dpi), twipsToPixels(heightTwips, dpi));

    m_picture->setObjectName(iconName);
    m_picture->setPixmap(picture);
    m_picture->setScaledContents(true);
    QFont small = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    small.setPointSizeF(8.25);
    m_caption->setFont(small);
    m_caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The picture and the caption act as the label itself.
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    setPressed(false);
}

void ToolButton::setPressed(bool pressed)
{
    m_pressed = pressed;
    setFrameShadow(pressed ? QFrame::Sunken : QFrame::Raised);
    // Pressed in, the picture and the caption move down and right by a pixel.
    const int shift = pressed ? 1 : 0;
    const int side = twipsToPixels(pictureSizeTwips, m_dpi);
    const QPoint pictureAt(twipsToPixels(pictureLeftTwips, m_dpi) + shift,
                           twipsToPixels(pictureTopTwips, m_dpi) + shift);
    m_picture->setGeometry(QRect(pictureAt, QSize(side, side)));
    const int captionTop = pictureAt.y() + side + 1;
    m_caption->setGeometry(shift + 2, captionTop, width() - 4, height() - captionTop - 2);
}

void ToolButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_pressed) {
        setPressed(true);
    }
}

void ToolButton::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    Q_EMIT hovered();
}

void ToolButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // With several buttons held, the last one released ends the press.
    if (!m_pressed || event->buttons() != Qt::NoButton) {
        return;
    }
    setPressed(false);
    repaint();
    Q_EMIT released();
}
