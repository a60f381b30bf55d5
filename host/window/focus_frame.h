// A frame around whichever control of a window has the keyboard focus,
// drawn over the control in the palette's highlight colour, so that the
// focus is seen on every control, the buttons included, and never looks
// like the default button's own frame.
#pragma once

class QWidget;

// The frame lives as long as `window`.
void InstallFocusFrame(QWidget* window);
