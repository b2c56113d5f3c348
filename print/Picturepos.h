#pragma once
// Where a picture lies in its cell: one type for the cells of the printable
// grid and the cells of cell pages, so both headers can meet in one source.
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
