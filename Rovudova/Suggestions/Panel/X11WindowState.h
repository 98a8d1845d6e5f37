#pragma once

class QWindow;

// Window states that Qt has no words for, set through the X connection. Elsewhere (Wayland,
// offscreen) they do nothing.
namespace X11WindowState {

// Shown on every workspace (_NET_WM_STATE_STICKY): set on the window before it is mapped, and
// asked of the window manager while it is.
void setSticky(QWindow &window);

} // namespace X11WindowState
