#pragma once

class QWidget;
class ScreenInfo;

// Places a loaded, not yet shown window at the centre of the screen. Its outer size counts
// (the frame, once the window system has given it one). A window larger than the screen is not
// clamped: it gets a negative left or top and stands partly off the screen.
void CenterForm(QWidget *window, const ScreenInfo &screen);
