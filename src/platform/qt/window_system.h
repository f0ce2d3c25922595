#pragma once

namespace brennik {

// The program places its windows, which Wayland does not allow: where the session also offers
// X11, Qt is asked for its X11 back end. Call before the application object is made.
void preferX11WhereAvailable();

// The windows are laid out in twips for an 8-point sans-serif face; the application's font is
// set to that size so that captions fit their controls.
void useDesignFont();

}  // namespace brennik
