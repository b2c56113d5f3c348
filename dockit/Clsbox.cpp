// Boxes: links, runs, hit tests, the registry of kinds and the box lines of
// the flowchart text.
//
// Lines of one box block (clsBox::Save writes them in this order; numbers in
// signed decimal, a colour as its 32-bit TColor value):
//
//   #   line                          read back as
//   1   Name=<Name>                   Name
//   2   Text=<Text>                   Text
//   3   Type=<TypeName>               passed over
//   4   Frame=<L>,<T>,<R>,<B>         up to four pieces; a missing one reads 0
//   5   FontColor=<n>                 integers: leading blanks, a sign, digits
//   6   FontName=<text>               up to the first other character; empty
//   7   FontSize=<n>                  or not numeric reads 0
//   8   LinkSize=<n>
//   9   LinkLineColor=<n>
//   10  LinkSrcColor=<n>
//   11  FillColor=<n>
//   12  ShadowWidth=<n>
//   13  ShadowColor=<n>
//   14  Script=<lines joined by TAB>  split again at TAB
//   15  Link=<target name>            one per link; resolved after the graph
//   16  :=<name>=<value>              one per property, appended in order
//
// A line splits at its first "=" (no trimming; without "=" it is all key);
// keys compare ignoring case. "{" and "}" lines are passed over; any other key
// goes to ReadKey. A group writes its block as "{", the lines above,
// "Graf=", the nested graph's block, "}".
#include "dockit/Clsbox.h"

#include "QuilBase/Scopes.h"
#include "dockit/Clsgraf.h"
#include "platform/vcl/core/Sysutils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace quilgrafica {

using quilbase::Atol32;

namespace {

// Key and value of one text line: the text before and after its first "=".
std::pair<clsString, clsString> SplitLine(const clsString& line) {
    int at = line.Find('=');
    if (at < 0) return {line, clsString()};
    return {quilbase::Left(line, at), quilbase::SubString(line, at + 1)};
}

bool IsKey(const clsString& key, const char* name) {
    return key.Length() == static_cast<int>(std::strlen(name)) && key.Compare(name, false) == 0;
}

clsString Line(const char* key, const clsString& value) {
    return clsString(key) + value;
}

clsString Line(const char* key, int value) {
    return clsString(key) + value;
}

// The four integer members the reader fills from one value.
int* IntegerMember(clsBox& box, const clsString& key) {
    struct Slot {
        const char* key;
        int clsBox::*member;
    };
    static const Slot kSlots[] = {
        {"FontColor", &clsBox::FontColor},       {"FontSize", &clsBox::FontSize},
        {"LinkSize", &clsBox::LinkSize},         {"LinkLineColor", &clsBox::LinkLineColor},
        {"LinkSrcColor", &clsBox::LinkSrcColor}, {"FillColor", &clsBox::FillColor},
        {"ShadowWidth", &clsBox::ShadowWidth},   {"ShadowColor", &clsBox::ShadowColor},
    };
    for (const Slot& slot : kSlots)
        if (IsKey(key, slot.key)) return &(box.*slot.member);
    return nullptr;
}

} // namespace

// --- clsBox -------------------------------------------------------------------

clsBox::clsBox(clsGraf* owner) : Owner(owner) {}

clsBox::~clsBox() = default;

bool clsBox::ReadKey(const clsConfig&, const clsString&, const clsString&, int&) {
    return true;
}

bool clsBox::Execute(clsBox*, bool) {
    return true;
}

void clsBox::Reset() {}

bool clsBox::Run(clsBox* from, bool backwards, bool reset) {
    // One frame per box whose linked boxes are being walked; the recursive
    // form of the walk, unrolled.
    struct Step {
        clsBox* box;
        clsBox* from;
        int next;
    };
    if (RunState == 1) return false; // reached again while running: a cycle
    std::vector<Step> stack;
    stack.push_back({this, from, 0});
    RunState = 1;
    bool result = true; // the answer of the step that ended last
    try {
        while (!stack.empty()) {
            Step& top = stack.back();
            clsBoxList& list = backwards ? top.box->LinkedFrom : top.box->Links;
            bool walked = result;
            if (walked) {
                // Next linked box to run.
                clsBox* child = nullptr;
                while (top.next < list.Count() && !child)
                    child = list.GetValue(top.next++);
                if (child) {
                    if (child->RunState == 1) {
                        result = false;
                    } else {
                        child->RunState = 1;
                        stack.push_back({child, top.box, 0});
                        result = true;
                    }
                    continue;
                }
            }
            clsBox* box = top.box;
            if (reset)
                box->Reset();
            else
                walked = walked && box->Execute(top.from, backwards);
            box->RunState = walked ? 2 : 3;
            result = walked;
            stack.pop_back();
        }
    } catch (...) {
        for (Step& frame : stack)
            frame.box->RunState = 3;
        throw;
    }
    return result;
}

bool clsBox::HitTest(int x, int y) {
    return Frame.Left <= x && x < Frame.Right && Frame.Top <= y && y < Frame.Bottom;
}

void clsBox::Save(clsConfig& lines) const {
    lines.AddValue(Line("Name=", Name), 1);
    lines.AddValue(Line("Text=", Text), 1);
    lines.AddValue(Line("Type=", clsString(TypeName())), 1);
    lines.AddValue(clsString("Frame=") + Frame.Left + "," + Frame.Top + "," + Frame.Right + "," +
                       Frame.Bottom,
                   1);
    lines.AddValue(Line("FontColor=", FontColor), 1);
    lines.AddValue(Line("FontName=", FontName), 1);
    lines.AddValue(Line("FontSize=", FontSize), 1);
    lines.AddValue(Line("LinkSize=", LinkSize), 1);
    lines.AddValue(Line("LinkLineColor=", LinkLineColor), 1);
    lines.AddValue(Line("LinkSrcColor=", LinkSrcColor), 1);
    lines.AddValue(Line("FillColor=", FillColor), 1);
    lines.AddValue(Line("ShadowWidth=", ShadowWidth), 1);
    lines.AddValue(Line("ShadowColor=", ShadowColor), 1);
    lines.AddValue(Line("Script=", Script.Join("\t")), 1);
    for (int i = 0; i < Links.Count(); ++i)
        if (const clsBox* target = Links.GetValue(i))
            lines.AddValue(Line("Link=", target->Name), 1);
    for (int i = 0; i < Properties.Count(); ++i) {
        const clsString* key = Properties.GetKey(i);
        const clsString* value = Properties.GetValue(i);
        if (!value) continue;
        lines.AddValue(clsString(":=") + (key ? *key : clsString()) + "=" + *value, 1);
    }
}

void clsBox::Load(const clsConfig& lines) {
    LoadBlock(lines, 0, lines.Count());
}

void clsBox::LoadBlock(const clsConfig& lines, int first, int end) {
    if (end > lines.Count()) end = lines.Count();
    const int outerLimit = blockLimit_;
    blockLimit_ = end;
    for (int i = first < 0 ? 0 : first; i < end; ++i) {
        const clsString* line = lines.Get(i);
        if (!line) continue;
        auto [key, value] = SplitLine(*line);
        if (IsKey(key, "{") || IsKey(key, "}") || IsKey(key, "Type")) continue;
        if (IsKey(key, "Name")) {
            Name = value;
        } else if (IsKey(key, "Text")) {
            Text = value;
        } else if (IsKey(key, "FontName")) {
            FontName = value;
        } else if (IsKey(key, ":")) {
            auto [name, text] = SplitLine(value);
            Properties.Put(name, text);
        } else if (IsKey(key, "Frame")) {
            int edges[4] = {0, 0, 0, 0};
            int pos = 0;
            for (int k = 0; k < 4 && pos >= 0 && pos <= value.Length(); ++k)
                edges[k] = Atol32(quilbase::GetToken(value, ',', pos).c_str());
            Frame = TRect(edges[0], edges[1], edges[2], edges[3]);
        } else if (int* member = IntegerMember(*this, key)) {
            *member = Atol32(value.c_str());
        } else if (IsKey(key, "Link")) {
            PendingLinks += value;
            PendingLinks += ',';
        } else if (IsKey(key, "Script")) {
            Script.Split(value, '\t');
        } else {
            int index = i;
            ReadKey(lines, key, value, index);
            if (index > i) i = index;
        }
    }
    blockLimit_ = outerLimit;
}

void clsBox::SetFrame(int left, int top, int width, int height) {
    // Sums in 64 bits, cut to 32 (frames read from a text may be anything).
    using Wide = std::int64_t;
    const Wide w = Wide(Frame.Right) - Frame.Left;
    const Wide h = Wide(Frame.Bottom) - Frame.Top;
    Frame.Left = left;
    if (width == 0)
        Frame.Right = static_cast<int>(left + w);
    else if (width > 0)
        Frame.Right = static_cast<int>(Wide(left) + width);
    Frame.Top = top;
    if (height == 0)
        Frame.Bottom = static_cast<int>(top + h);
    else if (height > 0)
        Frame.Bottom = static_cast<int>(Wide(top) + height);
}

void clsBox::Connect(clsBox* target) {
    if (!target) return;
    if (Links.Find(target->Name) < 0) Links.Add(target->Name, target);
    if (target->LinkedFrom.Find(Name) < 0) target->LinkedFrom.Add(Name, this);
}

void clsBox::RemoveLink(clsBox* target) {
    for (int i = Links.Count() - 1; i >= 0; --i)
        if (Links.GetValue(i) == target) Links.DeleteAt(i, {.pack = true});
    // The target's list goes with it, or a backwards run would still walk
    // the link.
    if (!target) return;
    for (int i = target->LinkedFrom.Count() - 1; i >= 0; --i)
        if (target->LinkedFrom.GetValue(i) == this) target->LinkedFrom.DeleteAt(i, {.pack = true});
}

void clsBox::ResolveLinks(clsGraf* graph) {
    if (!graph) return;
    ResolveLinks([graph](const clsString& name) { return graph->GetBox(name); });
}

void clsBox::ResolveLinks(const std::function<clsBox*(const clsString& name)>& find) {
    int pos = 0;
    while (pos >= 0 && pos < PendingLinks.Length()) {
        clsString name = quilbase::GetToken(PendingLinks, ',', pos);
        if (name.Length() == 0) continue;
        if (clsBox* target = find(name)) Connect(target);
    }
}

// --- Kinds --------------------------------------------------------------------

clsBoxRectangle::~clsBoxRectangle() = default;
clsBoxLine::~clsBoxLine() = default;
clsBoxPicture::~clsBoxPicture() = default;

bool clsBoxLine::HitTest(int x, int y) {
    const int x1 = Frame.Left, y1 = Frame.Top, x2 = Frame.Right, y2 = Frame.Bottom;
    if (x < std::min(x1, x2) || x > std::max(x1, x2)) return false;
    if (y < std::min(y1, y2) || y > std::max(y1, y2)) return false;
    if (x1 == x2) return x == x1 && y1 <= y && y < y2;
    if (y1 == y2) return y == y1 && x1 <= x && x < x2;
    // In floating point throughout: frames read from a text may span the
    // whole int range.
    double m = (double(y2) - double(y1)) / (double(x2) - double(x1));
    double q = double(y1) - double(x1) * m;
    double dx = x - (y - q) / m;
    double dy = (q + x * m) - y;
    double h = std::sqrt(dx * dx + dy * dy);
    if (h == 0) return true;
    return std::fabs(dx * dy) / h < 5;
}

clsBoxGroup::clsBoxGroup(clsGraf* owner) : clsBoxRectangle(owner), Graf(new clsGraf(this)) {}

clsBoxGroup::~clsBoxGroup() {
    delete Graf;
}

bool clsBoxGroup::ReadKey(const clsConfig& lines, const clsString& key, const clsString& value,
                          int& index) {
    if (!IsKey(key, "Graf")) return clsBoxRectangle::ReadKey(lines, key, value, index);
    // Checked before the nested graph is read, so loading never recurses
    // deeper than the limit.
    if (Graf->Nesting() > kMaxNesting) throw Exception(kNestingError);
    const int first = index + 1;
    const int end = lines.BlockEnd(first, BlockLimit() > 0 ? BlockLimit() : lines.Count());
    if (end > first) index = end - 1;
    Graf->Load(lines, first, end);
    return true;
}

void clsBoxGroup::Save(clsConfig& lines) const {
    lines.BeginBlock();
    clsBoxRectangle::Save(lines);
    lines.AddValue(clsString("Graf="), 1);
    Graf->Save(lines);
    lines.EndBlock();
}

void clsBoxGroup::Load(const clsConfig& lines) {
    clsBoxRectangle::Load(lines);
}

// --- Registry -------------------------------------------------------------------

namespace {

// Keys compare exactly here, unlike the collection's own lookup.
quilbase::clsCollection<clsBoxFunction, clsString>& BoxFunctions() {
    static quilbase::clsCollection<clsBoxFunction, clsString> functions(true);
    return functions;
}

clsBoxFunction* FindKind(const clsString& kind) {
    auto& functions = BoxFunctions();
    for (int i = 0; i < functions.Count(); ++i) {
        const clsString* key = functions.GetKey(i);
        if (key && *key == kind) return functions.GetValue(i);
    }
    return nullptr;
}

} // namespace

void RegisterBoxFunction(const clsString& kind, BoxFactory factory) {
    if (FindKind(kind)) return;
    BoxFunctions().Add(kind, new clsBoxFunction(factory));
}

clsBox* CreateBoxOfKind(clsGraf* owner, const clsString& kind, clsString* why) {
    clsBoxFunction* function = FindKind(kind);
    if (!function || !function->Function) return nullptr;
    clsString raised;
    clsBox* box = quilbase::KeepingReason(nullptr, raised, [&] { return function->Function(owner); });
    if (why && !raised.IsEmpty()) *why = raised;
    return box;
}

void RegisterBoxKinds() {
    RegisterBoxFunction("clsBoxRectangle", &NewBoxRectangle);
    RegisterBoxFunction("clsBoxGroup", &NewBoxGroup);
    RegisterBoxFunction("clsBoxLine", &NewBoxLine);
    RegisterBoxFunction("clsBoxPicture", &NewBoxPicture);
}

int BoxKindCount() {
    return BoxFunctions().Count();
}

clsBox* NewBoxRectangle(clsGraf* owner) {
    return new clsBoxRectangle(owner);
}

clsBox* NewBoxGroup(clsGraf* owner) {
    return new clsBoxGroup(owner);
}

clsBox* NewBoxLine(clsGraf* owner) {
    return new clsBoxLine(owner);
}

clsBox* NewBoxPicture(clsGraf* owner) {
    return new clsBoxPicture(owner);
}

} // namespace quilgrafica
