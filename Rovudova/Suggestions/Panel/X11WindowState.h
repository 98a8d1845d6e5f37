#pragma once

class QWindow;

// Window states that Qt has no words for, set through the X connection. Elsewhere (Wayland,
// offscreen) they do nothing.
namespace X11WindowState {

// Shown on every workspace (_NET_WM_STATE_STICKY): set on the window before it is mapped, and
// asked of the window manager while it is.
void setSticky(QWindow &window);

// Whether a compositing manager runs on the display's default X screen (the owner of the
// selection _NET_WM_CM_S<screen>): without one, what a window leaves transparent is drawn
// black. True off X11 (Wayland always composites) and when it cannot be told.
bool hasCompositor();

} // namespace X11WindowState
