/*
 * Makes a push button out of a frame and two labels. The mouse handlers and press() change its
 * look through setPressed(), which stores the state and moves the picture and caption to match.
 * The normal look is painted before released() goes out, so a slow receiver does not leave the
 * button looking pressed. An accessibility factory, installed with the first button, leads
 * assistive tools to press().
 */
#include "shell/windows/toolbutton.h"

#include "platform/qt/controls.h"
#include "platform/twips.h"

#include <QAccessibleWidget>
#include <QFontDatabase>
#include <QLabel>
#include <QMouseEvent>

namespace {

constexpr int widthTwips = 795;
constexpr int heightTwips = 855;
constexpr int pictureLeftTwips = 170;
constexpr int pictureTopTwips = 120;
constexpr int pictureSizeTwips = 480;

// A screen reader meets the button as a push button named by its caption, which it can press.
class ToolButtonAccessible final : public QAccessibleWidget
{
public:
    explicit ToolButtonAccessible(ToolButton *button)
        : QAccessibleWidget(button, QAccessible::Button)
    {}

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString &actionName) override
    {
        // A disabled button ignores the action. The cast holds because this object is only ever
        // constructed with a ToolButton.
        if (actionName == pressAction() && widget()->isEnabled()) {
            static_cast<ToolButton *>(widget())->press();
        }
    }
};

// Returning null tells Qt that this factory does not handle the object, so it goes on looking.
QAccessibleInterface *toolButtonAccessible(const QString &className, QObject *object)
{
    auto *button = qobject_cast<ToolButton *>(object);
    return button && className == QLatin1String(ToolButton::staticMetaObject.className())
               ? new ToolButtonAccessible(button)
               : nullptr;
}

} // namespace

ToolButton::ToolButton(const QString &name, const QString &caption, const QString &iconName, const QPixmap &picture,
                       qreal dpi, QWidget *parent)
    : QFrame(parent)
    , m_dpi(dpi)
    , m_picture(new QLabel(this))
    , m_caption(new QLabel(caption, this))
{
    // A static initialiser runs once, so later buttons do not install the factory again.
    static const bool accessible = (QAccessible::installFactory(toolButtonAccessible), true);
    Q_UNUSED(accessible)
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
    // Lays out the children from width() and height(), so it has to follow resize().
    setPressed(false);
}

// At 96 dpi the button is 53 x 57 pixels with a 32-pixel picture at y 8, so the caption starts at
// 41 and is 14 high. Pressed, it starts at 42 and is 13 high: its lower edge stays at 55, clear of
// the 2-pixel frame.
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

void ToolButton::press()
{
    setPressed(true);
    // repaint() draws at once; with update() the two looks would merge into one later paint and
    // the press would not show.
    repaint();
    setPressed(false);
    repaint();
    Q_EMIT released();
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
    // With left and right held, releasing left still finds right in buttons() and does nothing;
    // releasing right then emits released() once.
    event->accept();
    // With several buttons held, the last one released ends the press.
    if (!m_pressed || event->buttons() != Qt::NoButton) {
        return;
    }
    setPressed(false);
    repaint();
    Q_EMIT released();
}
