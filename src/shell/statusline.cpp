/*
 * Stores text and mode before changed() announces them to listeners.
 */
#include "shell/statusline.h"

void StatusLine::show(const QString &text, int displayMode)
{
    m_text = text;
    m_displayMode = displayMode;
    Q_EMIT changed(text, displayMode);
}
