#pragma once
// Where a picture lies in its cell: one type for the cells of the printable
// grid and the cells of cell pages, so both headers can meet in one source,
// and the placements both kinds of cell make alike.
//
// Values 0 to 3 mean the same to both; 4 and 5 differ by the kind of cell:
//   value  grid cell (measuring / drawing)           page cell
//   0      top-left corner, drawn before the text    over the top, full width
//   1      stretched over the cell after the text    the same
//   2      left edge, the text moves right           the same
//   3      right edge, the text keeps clear of it    the same
//   4      across the top, the text below it         at the right, text below its height
//   5      across the cell under the text            at the right, only over a coloured background
// Stored pictures keep these numbers: they are never renumbered.

#include "platform/vcl/core/Types.h"

enum enPicturePos : int {
    ppTopLeft = 0,
    ppStretch = 1,
    ppLeft = 2,
    ppRight = 3,
    // Grid cells.
    ppTop = 4,
    ppBelowText = 5,
    // Page cells.
    ppRightAbove = 4,
    ppRightBehind = 5,
};

// The room a picture takes from its cell's text, in pixels from the left,
// the top and the right.
struct TPictureRoom {
    int left = 0;
    int top = 0;
    int right = 0;
};

// A picture pw pixels wide at the left or right edge (ppLeft, ppRight, the
// same to both kinds of cell): picture becomes its column at that edge and
// the text gives up its width there. Any other position changes nothing.
inline void PlaceAtEdge(int mode, int pw, TRect& picture, TPictureRoom& room) {
    if (mode == ppLeft) {
        picture.Right = picture.Left + pw;
        room.left = pw;
    } else if (mode == ppRight) {
        picture.Left = picture.Right - pw;
        room.right = pw;
    }
}

// r less margin on every side: a picture inside its margin.
inline TRect ShrunkBy(const TRect& r, int margin) {
    return TRect(r.Left + margin, r.Top + margin, r.Right - margin, r.Bottom - margin);
}
