#pragma once

namespace brennik {

// The program places its windows, which Wayland does not allow: where the session also offers
// X11, Qt is asked for its X11 back end. Call before the application object is made.
void preferX11WhereAvailable();

}  // namespace brennik
