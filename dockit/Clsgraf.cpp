// Graphs: the page, the grid conversions, hit tests, removal, runs and the
// graph lines of the flowchart text.
//
// A graph block, as clsGraf::Save appends it (the list is not cleared):
//
//   line                         meaning
//   {                            the graph's block opens
//   clsGraf=<Name>               not read back
//   Title=<Title>                not read back
//   clsBox.Type=<kind>           one per box, in box order, followed by
//   {                              the box block (Clsbox.cpp): its lines,
//   ...                            a group's nested graph after "Graf="
//   }
//   }                            the graph's block closes
//
// Load passes over every line but "clsBox.Type=": the block that starts on
// the next line (as GetBlock takes it: one content line when it is not "{",
// nothing past the end, read in place) goes to a box of that kind, and the walk goes on after the
// block whether or not the kind is known. Links are resolved after the walk.
#include "dockit/Clsgraf.h"

#include "platform/vcl/core/Sysutils.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace quilgrafica {

const char* const kNestingError = "Diagramma non caricato: gruppi annidati oltre 256 livelli.";

namespace {

// a * b / c in 64 bits, truncated toward zero; 0 for a zero divisor.
int Scale(int a, int b, int c) {
    if (c == 0) return 0;
    return static_cast<int>(std::int64_t(a) * b / c);
}

// A name as the graph's keys compare it: ASCII letters folded.
std::string FoldedKey(const clsString& name) {
    return std::string(quilbase::LowerCase(name).View());
}

bool SameKind(const clsBox* box, const clsString& kind) {
    if (!box) return false;
    clsString name(box->TypeName());
    return name.Length() == kind.Length() && name.Compare(kind, false) == 0;
}

} // namespace

clsGraf::clsGraf(clsBoxGroup* ownerBox)
    : quilbase::clsCollection<clsBox, clsString>(true), OwnerBox(ownerBox) {}

clsGraf::~clsGraf() = default;

void clsGraf::Clear() {
    Selected = nullptr;
    Clear(true);
}

void clsGraf::SetPage(int width, int height, int charsX, int charsY) {
    PageWidth = width;
    PageHeight = height;
    CharsX = charsX > 0 ? charsX : width / 10;
    CharsY = charsY > 0 ? charsY : height / 10;
}

int clsGraf::X2Chars(int x) const {
    return Scale(x, CharsX, PageWidth);
}

int clsGraf::Y2Chars(int y) const {
    return Scale(y, CharsY, PageHeight);
}

int clsGraf::Chars2X(int c) const {
    return CharsX == 0 ? 0 : static_cast<int>(std::int64_t(c) * PageWidth / CharsX + 1);
}

int clsGraf::Chars2Y(int r) const {
    return CharsY == 0 ? 0 : static_cast<int>(std::int64_t(r) * PageHeight / CharsY + 1);
}

int clsGraf::AlignX(int x) const {
    return CharsX == 0 || !GridAlignTo ? x : Chars2X(X2Chars(x));
}

int clsGraf::AlignY(int y) const {
    return CharsY == 0 || !GridAlignTo ? y : Chars2Y(Y2Chars(y));
}

clsBox* clsGraf::FindBoxAt(int x, int y) const {
    for (int i = Count() - 1; i >= 0; --i) {
        clsBox* box = GetValue(i);
        if (!box || (box->Locked && !UnlockAll)) continue;
        if (box->HitTest(x, y)) return box;
    }
    return nullptr;
}

int clsGraf::RemoveBox(const clsString& name) {
    int at = Find(name);
    if (at < 0) return 0;
    clsBox* gone = GetValue(at);
    for (int i = 0; i < Count(); ++i) {
        clsBox* box = GetValue(i);
        if (!box || box == gone) continue;
        box->RemoveLink(gone);
        for (int k = box->LinkedFrom.Count() - 1; k >= 0; --k)
            if (box->LinkedFrom.GetValue(k) == gone) box->LinkedFrom.DeleteAt(k, {.pack = true});
    }
    if (Selected == gone) Selected = nullptr;
    DeleteAt(at, {.pack = true});
    return Count();
}

int clsGraf::MaxRight() const {
    return MostEdge(&TRect::Right);
}

int clsGraf::MaxBottom() const {
    return MostEdge(&TRect::Bottom);
}

int clsGraf::MostEdge(int TRect::*edge) const {
    bool any = false;
    int most = 0;
    for (int i = 0; i < Count(); ++i)
        if (const clsBox* box = GetValue(i); box && (!any || box->Frame.*edge > most)) {
            most = box->Frame.*edge;
            any = true;
        }
    return most;
}

int clsGraf::GetNames(const clsString& kind, quilbase::clsCStrings& out) const {
    for (int i = 0; i < Count(); ++i)
        if (const clsBox* box = GetValue(i); SameKind(box, kind)) out.AddValue(box->Name, 1);
    return out.Count();
}

int clsGraf::GetScripts(const clsString& kind,
                        quilbase::clsCollection<clsStrings, clsString>& out) const {
    for (int i = 0; i < Count(); ++i)
        if (const clsBox* box = GetValue(i); SameKind(box, kind))
            out.Add(box->Name, new clsStrings(box->Script));
    return out.Count();
}

bool clsGraf::Run(const clsString& name, bool backwards, bool reset) {
    clsBox* box = GetBox(name);
    return box ? box->Run(nullptr, backwards, reset) : false;
}

clsBox* clsGraf::AddBox(clsBox* box) {
    if (!box) return nullptr;
    Add(box->Name, box);
    return box;
}

int clsGraf::Nesting() const {
    int levels = 0;
    for (const clsGraf* graph = this; graph && graph->OwnerBox; graph = graph->OwnerBox->Owner)
        ++levels;
    return levels;
}

void clsGraf::Save(clsConfig& lines) const {
    lines.BeginBlock();
    lines.AddValue(clsString("clsGraf=") + Name, 1);
    lines.AddValue(clsString("Title=") + Title, 1);
    for (int i = 0; i < Count(); ++i) {
        const clsBox* box = GetValue(i);
        if (!box) continue;
        lines.AddValue(clsString("clsBox.Type=") + box->TypeName(), 1);
        lines.BeginBlock();
        box->Save(lines);
        lines.EndBlock();
    }
    lines.EndBlock();
}

void clsGraf::Load(const clsConfig& lines) {
    Load(lines, 0, lines.Count());
}

void clsGraf::Load(const clsConfig& lines, int first, int end) {
    // Every box and nested graph asks for the end of its block: one index
    // for the whole read (the nested reads reuse it) keeps that linear.
    const clsConfig::Index blocks(lines);
    // Read into a graph of the same place first: a refused text (it raises)
    // leaves this one as it was.
    clsGraf fresh(OwnerBox);
    fresh.ReadBoxes(lines, first, end);
    Clear();
    for (int i = 0; i < fresh.Count(); ++i) {
        Node* node = fresh.NodeAt(i);
        if (!node || !node->value) continue;
        node->value->Owner = this;
        Add(node->key, node->value);
    }
    fresh.DeleteFrom(0, {.keepValue = true});
}

void clsGraf::ReadBoxes(const clsConfig& lines, int first, int end) {
    if (end > lines.Count()) end = lines.Count();
    for (int i = first < 0 ? 0 : first; i < end; ++i) {
        const clsString* line = lines.Get(i);
        if (!line) continue;
        int at = line->Find('=');
        clsString key = at < 0 ? *line : quilbase::Left(*line, at);
        if (key.Length() != 11 || key.Compare("clsBox.Type", false) != 0) continue;
        const int blockEnd = lines.BlockEnd(i + 1, end);
        clsString kind = at < 0 ? clsString() : quilbase::SubString(*line, at + 1);
        // A box that cannot be made refuses the whole text: skipped, it would
        // be gone from the next save.
        clsString why;
        std::unique_ptr<clsBox> box(CreateBoxOfKind(this, kind, &why));
        if (!box && !why.IsEmpty())
            throw Exception(("Diagramma non caricato: una casella di tipo " + kind +
                             " non si pu\xF2 creare: " + why + ".")
                                .ToStd());
        // A group here would nest one level deeper than this graph.
        if (box && dynamic_cast<clsBoxGroup*>(box.get()) && Nesting() >= clsBoxGroup::kMaxNesting)
            throw Exception(kNestingError);
        if (box) {
            box->LoadBlock(lines, i + 1, blockEnd);
            AddBox(box.release());
        }
        if (blockEnd > i + 1) i = blockEnd - 1;
    }
    // Each name's first box, as GetBox finds it, through a hash index: a
    // linear lookup per link grows with the square of the boxes.
    std::unordered_map<std::string, clsBox*> firstOf;
    firstOf.reserve(static_cast<size_t>(Count()));
    for (int i = 0; i < Count(); ++i)
        if (const clsString* key = GetKey(i); key && GetValue(i))
            firstOf.emplace(FoldedKey(*key), GetValue(i));
    auto find = [&firstOf](const clsString& name) -> clsBox* {
        auto at = firstOf.find(FoldedKey(name));
        return at == firstOf.end() ? nullptr : at->second;
    };
    for (int i = 0; i < Count(); ++i)
        if (clsBox* box = GetValue(i)) box->ResolveLinks(find);
}

} // namespace quilgrafica
