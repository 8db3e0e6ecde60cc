#pragma once

class QWidget;
class ScreenInfo;

// Places a window at the centre of the screen, by its outer size (frame and caption included).
// Nothing is clamped: a window larger than the screen stands partly off it.
void CenterForm(QWidget &window, const ScreenInfo &screen);
