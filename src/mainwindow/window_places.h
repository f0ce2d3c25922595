#pragma once

// Where the windows stand and how wide the main window is, from stored numbers that a hand may
// have edited: the arithmetic of the start-up, without a window.
namespace brennik {

struct TwipsPoint {
    int left = 0;
    int top = 0;
    bool operator==(const TwipsPoint&) const = default;
};

// A stored number as twips: whole, and never beyond what a screen could hold.
int clampedTwips(double stored);

// The one of the main window's four widths nearest to a stored SIZE; the narrower at a tie.
int nearestFormWidth(double stored);

// The place nearest to (left, top) at which a window of this outer size keeps a grip of its
// title bar on a screen of this size, so that the user can reach and move it.
TwipsPoint keptOnScreen(int left, int top, int width, int height, int screenWidth,
                        int screenHeight);

// A first run's place: the outer frame centred vertically, and 1800 twips left of the
// horizontal centre.
TwipsPoint firstRunPlace(int outerWidth, int outerHeight, int screenWidth, int screenHeight);

}  // namespace brennik
