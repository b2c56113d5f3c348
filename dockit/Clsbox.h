// Clsbox: the boxes of a flowchart graph (clsBox and its four kinds) and the
// registry that makes a box of a kind from its name.
//
// A box is a framed text (rectangle, group, picture) or a line on its graph's
// page, with outgoing links (Links) and the boxes that link to it
// (LinkedFrom). A group owns a nested graph (clsGraf) of its own, so graphs
// nest. The text form of boxes is written and read in Clsbox.cpp next to the
// table of its lines; the graph's own lines live in Clsgraf.cpp.
//
// Invariants:
//   1. Links and LinkedFrom own nothing: the graph owns its boxes, and
//      clsGraf::RemoveBox takes a box out of both lists of every box before
//      it destroys it. Connect keeps one entry per name in each list, and
//      RemoveLink clears both ends of a link.
//   2. RunState goes 0 -> 1 when a run reaches the box -> 2 (succeeded) or
//      3 (failed) when its step ends; nothing sets it back to 0.
//   3. A run walks with an explicit stack, so a long chain of links cannot
//      exhaust the call stack; a box reached again while it is running (a
//      cycle) fails that step without walking further.
//   4. Owner and a nested graph's OwnerBox are back pointers; they own nothing.
//   5. The registry keeps the first factory registered under a kind name
//      (names compared exactly) and lives as long as the program.
// Painting lives in Clsgrafpaint.cpp; clsGraf::Paint swallows its errors.
#pragma once

#include "QuilBase/Clscollection.h"
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "platform/vcl/core/Types.h"
#include "platform/vcl/gui/Graphics.h"

#include <functional>

class TCanvas;

namespace quilgrafica {

using quilbase::clsConfig;
using quilbase::clsString;
using quilbase::clsStrings;

class clsGraf;
class clsBox;

// Lists of boxes by name; they never own the boxes.
using clsBoxList = quilbase::clsCollection<clsBox, clsString>;

class clsBox {
public:
    explicit clsBox(clsGraf* owner);
    clsBox(const clsBox&) = delete;
    clsBox& operator=(const clsBox&) = delete;

    // Virtual operations, in slot order.
    // A key the common reader does not know; index is left on the last line
    // consumed. The base consumes nothing and answers true.
    virtual bool ReadKey(const clsConfig& lines, const clsString& key, const clsString& value,
                         int& index);
    // The box's own step in a run; true.
    virtual bool Execute(clsBox* from, bool backwards);
    // The box's own step in a resetting run; nothing.
    virtual void Reset();
    virtual ~clsBox();
    // Runs the linked boxes first (LinkedFrom when backwards, else Links),
    // then this box's step (invariant 3).
    virtual bool Run(clsBox* from, bool backwards, bool reset);
    // The base paints the run-state flag when drawFlags is set.
    virtual void Paint(TCanvas* canvas, bool selected, bool drawFlags, bool showText,
                       bool showName);
    // Left <= x < Right and Top <= y < Bottom.
    virtual bool HitTest(int x, int y);
    virtual void Save(clsConfig& lines) const;
    // The common reader over one box block (LoadBlock over all the lines).
    virtual void Load(const clsConfig& lines);
    virtual const char* TypeName() const = 0;

    // Left = left, Top = top; a width of 0 keeps the width (Right moves with
    // Left), a negative one keeps Right, a positive one sets Right = left +
    // width; the same for the height.
    void SetFrame(int left, int top, int width, int height);
    void Connect(clsBox* target);
    // Every entry of Links that points to target, from the last, and this box
    // from the target's LinkedFrom.
    void RemoveLink(clsBox* target);
    // Connects to the graph's first box of each name in PendingLinks.
    void ResolveLinks(clsGraf* graph);
    // The same with the box that find answers for each name (null: none).
    void ResolveLinks(const std::function<clsBox*(const clsString& name)>& find);

    // The common reader over the block lines [first, end) of a longer text,
    // read in place: a graph reads its boxes so, and nested groups never copy
    // their lines.
    void LoadBlock(const clsConfig& lines, int first, int end);

    void ApplyFont(TCanvas* canvas) const;
    void PaintLinks(TCanvas* canvas, clsGraf* graph);
    void PaintState(TCanvas* canvas);

    clsBoxList Links{false};
    clsBoxList LinkedFrom{false};
    // Target names read from "Link=" lines, each followed by ",".
    clsString PendingLinks;
    int RunState = 0;
    bool Locked = false;
    clsGraf* Owner;
    int LinkSize = 3;
    TColor LinkLineColor = 0xFF0000;
    TColor LinkSrcColor = 0x0000FF;
    TColor LinkDstColor = 0xFF0000;
    int ShadowWidth = 3;
    clsString Name;
    clsString Text;
    clsStrings Script;
    clsStrings Properties;
    TColor FontColor = 0;
    clsString FontName;
    int FontSize = 10;
    TColor FillColor = 0xFFFF00;
    TColor ShadowColor = 0x808080;
    TRect Frame{0, 0, 1, 1};

protected:
    // While LoadBlock walks: one past the last line of the block, so a hook
    // that takes a block of its own stays within it.
    int BlockLimit() const { return blockLimit_; }

private:
    int blockLimit_ = 0;
};

class clsBoxRectangle : public clsBox {
public:
    explicit clsBoxRectangle(clsGraf* owner) : clsBox(owner) {}
    ~clsBoxRectangle() override;
    void Paint(TCanvas* canvas, bool selected, bool drawFlags, bool showText,
               bool showName) override;
    const char* TypeName() const override { return "clsBoxRectangle"; }
};

class clsBoxLine : public clsBox {
public:
    explicit clsBoxLine(clsGraf* owner) : clsBox(owner) {}
    ~clsBoxLine() override;
    void Paint(TCanvas* canvas, bool selected, bool drawFlags, bool showText,
               bool showName) override;
    // Within a distance below 5 of the line from (Left, Top) to (Right, Bottom).
    bool HitTest(int x, int y) override;
    const char* TypeName() const override { return "clsBoxLine"; }
};

class clsBoxGroup : public clsBoxRectangle {
public:
    explicit clsBoxGroup(clsGraf* owner);
    // "Graf": the nested graph's block follows.
    bool ReadKey(const clsConfig& lines, const clsString& key, const clsString& value,
                 int& index) override;
    ~clsBoxGroup() override;
    void Save(clsConfig& lines) const override;
    void Load(const clsConfig& lines) override;
    const char* TypeName() const override { return "clsBoxGroup"; }

    // Groups nested deeper than this refuse to load.
    static constexpr int kMaxNesting = 256;

    clsGraf* Graf;
};

class clsBoxPicture : public clsBoxRectangle {
public:
    explicit clsBoxPicture(clsGraf* owner) : clsBoxRectangle(owner) {}
    ~clsBoxPicture() override;
    void Paint(TCanvas* canvas, bool selected, bool drawFlags, bool showText,
               bool showName) override;
    const char* TypeName() const override { return "clsBoxPicture"; }

    // Not in the text form.
    clsString FileName;
};

// --- Registry of kinds ------------------------------------------------------

using BoxFactory = clsBox* (*)(clsGraf* owner);

class clsBoxFunction {
public:
    explicit clsBoxFunction(BoxFactory factory) : Function(factory) {}
    BoxFactory Function;
};

// The first registration of a kind stays.
void RegisterBoxFunction(const clsString& kind, BoxFactory factory);
// Null when the kind is unknown or its factory throws; why (when given) then
// holds what the factory raised.
clsBox* CreateBoxOfKind(clsGraf* owner, const clsString& kind, clsString* why = nullptr);
// The four kinds, in this order: rectangle, group, line, picture.
void RegisterBoxKinds();
// The kinds registered so far.
int BoxKindCount();

clsBox* NewBoxRectangle(clsGraf* owner);
clsBox* NewBoxGroup(clsGraf* owner);
clsBox* NewBoxLine(clsGraf* owner);
clsBox* NewBoxPicture(clsGraf* owner);

} // namespace quilgrafica
