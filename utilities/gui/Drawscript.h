// Drawscript: draws pages described by a list of text lines, one drawing
// command per line, onto a canvas: fonts and text boxes, pens, lines,
// rounded boxes and pictures, placed in tenths of a millimetre from the
// canvas origin. A "P" line ends a page, so one list holds several pages and
// the caller passes back the index each call answers.
//
// Line form: the command letter (any case), then fields separated by commas;
// the last field of F, T and I is the rest of the line and may hold commas.
//
//   letter  fields                                       effect
//   F       size, colour, style letters, alignment, name font and text style
//   N       colour, width (1/100 mm), style letter, corner  pen, box corners
//   T       x, y, width, height, text                    text box (TextBox)
//   L       x1, y1, x2, y2                               line
//   B       x1, y1, x2, y2                               rounded box
//   I       x, y, width, height, file name               picture
//   P                                                    end of page
//
// Invariants:
//   1. Numbers are read as atol reads them (not a number: 0); each one is
//      converted to pixels on its own with DmmToPixels.
//   2. The text style and box corner start afresh at every call (0x401 and
//      0); font and pen changes stay on the canvas.
//   3. Lines of any other letter (comments, empty lines) are ignored.
#pragma once

#include "QuilBase/Clscstrings.h"
#include "platform/vcl/gui/Canvas.h"

class TGraphic;

// The text style word a call starts with: left-aligned.
inline constexpr int kScriptInitialStyle = 0x401;

// Runs lines from first; answers the index after the first P line, or -1
// when the list ends without one (or the P was its last line). jpegGraphic
// receives JPEG files (null: they are not drawn). A picture that cannot be
// loaded raises the layer's exception.
int DrawScript(TCanvas* canvas, const quilbase::clsCStrings& lines, int first,
               TGraphic* jpegGraphic);
