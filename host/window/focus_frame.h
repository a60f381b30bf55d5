// A frame around whichever control of a window has the keyboard focus,
// drawn over the control in the palette's highlight colour, so that the
// focus is seen on every control, the buttons included, and never looks
// like the default button's own frame.
#pragma once

// For every window of the application (the dialog, its question boxes and
// its other windows), from the first focus change on; once is enough.
void InstallFocusFrames();
