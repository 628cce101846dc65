// Windows open within the screen's available area.
#pragma once

class QWidget;

namespace forms {

// Shrinks a window that is larger than its screen's available area (without
// the taskbar) and moves it inside that area.
void fitOnScreen(QWidget* window);

// Once, after the application object exists: every window and dialog is fitted
// on its screen when it is first shown.
void keepWindowsOnScreen();

}  // namespace forms
