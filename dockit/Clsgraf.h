// Clsgraf: clsGraf, a flowchart graph: the boxes of one page with its
// character grid, the selection, hit tests, runs and the key=value text form.
//
// The graph is an unsorted owning collection of boxes keyed by each box's
// Name as it was when the box was added; lookups by name compare ignoring
// letter case and find the first box of that name (names need not be
// unique). The order is the painting order; hit tests go from the last box.
//
// Invariants:
//   1. The graph owns its boxes: removing or clearing destroys them; Selected
//      is null or one of them.
//   2. Load either replaces every box with what the text holds or, when it
//      refuses the text (groups nested deeper than clsBoxGroup::kMaxNesting
//      counted from the top graph, a box whose kind's factory raises),
//      raises saying why and keeps the boxes it held.
//      Loading recurses once per group level, so never without bound, and
//      reads every block in place, its end found through one index of the
//      whole text (clsConfig::Index), so nesting never multiplies the lines.
//   3. Links reach only boxes of the same graph; they are resolved after the
//      whole graph is read.
//   4. The grid conversions answer 0 where they would divide by 0; the
//      aligning ones answer their input when the grid has no columns or rows
//      or aligning is off.
// The text form is drawn as a table in Clsgraf.cpp next to Save and Load.
#pragma once

#include "QuilBase/Clscstrings.h"
#include "dockit/Clsbox.h"

namespace quilgrafica {

// The error of a text whose groups nest too deep.
extern const char* const kNestingError;

class clsGraf : public quilbase::clsCollection<clsBox, clsString> {
public:
    explicit clsGraf(clsBoxGroup* ownerBox);
    ~clsGraf() override;

    // Selection null, every box destroyed; OwnerBox and the settings stay.
    void Clear();
    // charsX or charsY not above 0: a tenth of the width or height.
    void SetPage(int width, int height, int charsX, int charsY);
    // Clsgrafpaint.cpp; errors end the paint quietly.
    void Paint(TCanvas* canvas, bool fill, bool drawFlags, bool showText, bool showName);

    int X2Chars(int x) const;
    int Y2Chars(int y) const;
    int Chars2X(int c) const;
    int Chars2Y(int r) const;
    int AlignX(int x) const;
    int AlignY(int y) const;

    // From the last box; locked boxes only with UnlockAll. Null when none.
    clsBox* FindBoxAt(int x, int y) const;
    // Takes the first box of that name out of every box's lists and destroys
    // it; the boxes left (0 when there was none).
    int RemoveBox(const clsString& name);
    int MaxRight() const;
    int MaxBottom() const;
    // Names of the boxes of a kind (ignoring case), appended; out's count.
    int GetNames(const clsString& kind, quilbase::clsCStrings& out) const;
    // A copy of each script of a kind under its box's name; out's count.
    int GetScripts(const clsString& kind,
                   quilbase::clsCollection<clsStrings, clsString>& out) const;
    // The first box of that name runs with no predecessor; false when none.
    bool Run(const clsString& name, bool backwards, bool reset);
    int GetBoxCount() const { return Count(); }
    clsBox* GetBox(int index) const { return GetValue(index); }
    clsBox* GetBox(const clsString& name) const { return Get(name); }
    // Appended under its name as it is now.
    clsBox* AddBox(clsBox* box);

    // Groups above this graph: 0 for a top graph.
    int Nesting() const;

    void Load(const clsConfig& lines);
    // Load over the lines [first, end) of a longer text, read in place.
    void Load(const clsConfig& lines, int first, int end);
    void Save(clsConfig& lines) const;

    clsBoxGroup* OwnerBox;
    clsBox* Selected = nullptr;
    TColor GridColor = 0xC0C0C0;
    bool GridShow = false;
    bool GridAlignTo = true;
    int CharsX = 97;
    int CharsY = 66;
    int PageWidth = 2100;
    int PageHeight = 2970;
    // Written by Save, not read back.
    clsString Name;
    clsString Title;
    bool UnlockAll = false;

private:
    using quilbase::clsCollection<clsBox, clsString>::Clear;
    // Reads the boxes of lines into this (empty) graph.
    void ReadBoxes(const clsConfig& lines, int first, int end);
    // The largest of that frame edge over the boxes; 0 without boxes.
    int MostEdge(int TRect::*edge) const;
};

} // namespace quilgrafica
