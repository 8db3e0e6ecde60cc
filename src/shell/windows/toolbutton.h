#pragma once

#include <QFrame>

class QLabel;

// A toolbar button: a 3-D label holding a 32 x 32 picture above its caption. A press with any
// mouse button on the label or its picture gives it the pressed look; the release gives it the
// normal look, repaints it and then emits released(), wherever the pointer is by then. Every
// move of the pointer over it, and every move while it is held, emits hovered().
class ToolButton final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToolButton)

public:
    // name and iconName are the objectNames of the label and of its picture; dpi converts the
    // fixed layout of a button (in twips) to pixels.
    ToolButton(const QString &name, const QString &caption, const QString &iconName, const QPixmap &picture, qreal dpi,
               QWidget *parent);

    bool isPressed() const { return m_pressed; }
    // A press and release in one, as a screen reader's press action makes it.
    void press();

Q_SIGNALS:
    void hovered();
    void released();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setPressed(bool pressed);

    qreal m_dpi;
    QLabel *m_picture;
    QLabel *m_caption;
    bool m_pressed = false;
};
