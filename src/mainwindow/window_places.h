#pragma once

#include <QRect>

// Where the windows stand and how wide the main window is, from stored numbers that a hand may
// have edited: the arithmetic of the start-up, without a window.
namespace brennik {

struct TwipsPoint {
    int left = 0;
    int top = 0;
    bool operator==(const TwipsPoint&) const = default;
};

// What a window manager adds around a window's client area, as the programs reckon it: a fixed
// border around and a caption bar above.
inline constexpr int kWindowBorderTwips = 120;
inline constexpr int kWindowCaptionTwips = 270;

// A screen's area that windows may take, in twips.
struct TwipsArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A window's outer frame from the place of its frame and the size of its client area.
inline TwipsArea estimatedFrame(int left, int top, int clientWidth, int clientHeight) {
    return {left, top, clientWidth + kWindowBorderTwips,
            clientHeight + kWindowBorderTwips + kWindowCaptionTwips};
}

inline TwipsArea areaOf(const QRect& twips) {
    return {twips.x(), twips.y(), twips.width(), twips.height()};
}

// A stored number as twips: whole, and never beyond what a screen could hold.
int clampedTwips(double stored);

// The one of the main window's four widths nearest to a stored SIZE; the narrower at a tie.
int nearestFormWidth(double stored);

// The place nearest to (left, top) at which a window of this outer size stands wholly in the
// area; in a direction where it is larger than the area, it keeps a grip of its title bar there
// so that the user can reach and move it.
TwipsPoint keptOnScreen(int left, int top, int width, int height, const TwipsArea& area);

// Where a window (its outer frame) stands clear of another: at its own place unless there it
// covers some of the other; then beside the other, to the right or else to the left, at its own
// height kept on the screen, where the screen has room for it. Without room it keeps its place.
TwipsPoint clearOf(const TwipsArea& window, const TwipsArea& other, const TwipsArea& screen);

// A first run's place: the outer frame centred vertically, and 1800 twips left of the
// horizontal centre.
TwipsPoint firstRunPlace(int outerWidth, int outerHeight, int screenWidth, int screenHeight);

}  // namespace brennik
