#pragma once

class QWidget;

namespace brennik {

// The program places its windows, which Wayland does not allow: where the session also offers
// X11, Qt is asked for its X11 back end. Call before the application object is made.
void preferX11WhereAvailable();

// Names the program for the window system, whatever name it was started by (a shortcut's
// "Brennik.lnk", say): its windows' class and its boxes' titles say name. Before the
// application object is made.
void nameTheProgram(const char* name);

// The windows are laid out in twips for an 8-point sans-serif face; the application's font is
// set to that size so that captions fit their controls.
void useDesignFont();

// Whether a window that was asked to minimise was minimised: without a window manager an X11
// window stays on the screen, and the program must not act as if it were put away.
bool minimizedOnScreen(const QWidget* window);

}  // namespace brennik
