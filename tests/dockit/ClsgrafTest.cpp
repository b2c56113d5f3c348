/*
 * Exercises a flowchart graph: boxes made by kind through registered factories, named, framed,
 * linked to each other and nested through group boxes. The text tests save a graph as lines and
 * load it into another, where links are kept as names until the boxes are there to resolve them.
 * Damaged lines are fed in as well, to fix what is skipped, what reads as zero and what is
 * refused. The model tests cover the grid, hit tests, removal and runs that walk the links. Kinds
 * must be registered before a box is created, which the fixture does before each test.
 */
#include "dockit/Clsgraf.h"

#include "platform/vcl/core/Sysutils.h"
#include "tests/dockit/Flowcharts.h"

#include <climits>
#include <gtest/gtest.h>
#include <memory>

using namespace quilgrafica;
using flowtest::Lines;
using flowtest::Saved;
using flowtest::ToConfig;

namespace {

class Flowchart : public ::testing::Test {
protected:
    // Registration lasts for the whole program and repeating it adds nothing, so it can be done
    // for each test.
    void SetUp() override { RegisterBoxKinds(); }

    // A box of a kind appended to the graph, as the editor makes one.
    clsBox* Add(clsGraf& graf, const char* kind, const char* name, TRect frame) {
        clsBox* box = CreateBoxOfKind(&graf, kind);
        // The name is set before AddBox, because the graph finds a box under the name it had when
        // it was added. The kind must be a registered one: for an unknown kind the pointer is
        // null.
        box->Name = name;
        box->Frame = frame;
        return graf.AddBox(box);
    }

    clsGraf graf{nullptr};
};

} // namespace

// --- Text form ------------------------------------------------------------------

TEST_F(Flowchart, OneRectangleSavesAsTheTwentyOneGoldenLines) {
    clsBox* box = Add(graf, "clsBoxRectangle", "", TRect(10, 20, 110, 60));
    box->ShadowWidth = 4;
    box->ShadowColor = 0xC0C0C0;
    // The order of the keys is part of the format, and colours are written in decimal: 0xC0C0C0 is
    // 12632256. Neither LinkDstColor nor RunState appears.
    const Lines golden = {"{",
                          "clsGraf=",
                          "Title=",
                          "clsBox.Type=clsBoxRectangle",
                          "{",
                          "Name=",
                          "Text=",
                          "Type=clsBoxRectangle",
                          "Frame=10,20,110,60",
                          "FontColor=0",
                          "FontName=",
                          "FontSize=10",
                          "LinkSize=3",
                          "LinkLineColor=16711680",
                          "LinkSrcColor=255",
                          "FillColor=16776960",
                          "ShadowWidth=4",
                          "ShadowColor=12632256",
                          "Script=",
                          "}",
                          "}"};
    EXPECT_EQ(Saved(graf), golden);
}

TEST_F(Flowchart, SaveAppendsToTheLinesItIsGiven) {
    clsConfig lines = ToConfig({"before"});
    graf.Save(lines);
    // The line already there and the four of an empty graph: the braces, clsGraf= and Title=.
    ASSERT_EQ(lines.Count(), 5);
    EXPECT_STREQ(lines.ValueAt(0).c_str(), "before");
    EXPECT_STREQ(lines.ValueAt(1).c_str(), "{");
}

TEST_F(Flowchart, ARichGraphComesBackFromItsText) {
    graf.Name = "chart";
    graf.Title = "A title";
    clsBox* a = Add(graf, "clsBoxRectangle", "A", TRect(10, 10, 50, 40));
    a->Text = "first";
    // The separator does not occur in the text, so Split yields one line and the TAB stays inside
    // it.
    a->Script.Split("x=1\ty=2", '|'); // one line holding a TAB
    a->Properties.Put("formula", "a=b+c");
    a->FontName = "Arial";
    a->FontSize = 12;
    a->FontColor = -16777201; // a system colour: signed decimal
    a->FillColor = 0x00FF00;
    a->LinkSize = 5;
    a->LinkLineColor = 0x123456;
    a->LinkSrcColor = 0x654321;
    a->ShadowWidth = 7;
    a->ShadowColor = 0x111111;
    // The right edge lies left of the left edge. A line box keeps its direction, so the frame must
    // come back with its sides as they are.
    clsBox* b = Add(graf, "clsBoxLine", "B", TRect(100, 0, 10, 80));
    auto* g1 = static_cast<clsBoxGroup*>(Add(graf, "clsBoxGroup", "G1", TRect(0, 100, 60, 160)));
    clsBox* dup =
        Add(graf, "clsBoxRectangle", "a", TRect(200, 200, 240, 240)); // same name, any case
    a->Connect(b);
    b->Connect(a); // both ways
    g1->Connect(a);
    Add(*g1->Graf, "clsBoxRectangle", "inner", TRect(1, 2, 3, 4));
    auto* g2 = static_cast<clsBoxGroup*>(Add(*g1->Graf, "clsBoxGroup", "G2", TRect(5, 6, 7, 8)));
    // Both ends are in the same inner graph; a link is resolved only among the boxes of its own
    // graph.
    g1->Graf->GetBox(0)->Connect(g2);
    Add(*g2->Graf, "clsBoxPicture", "deep", TRect(9, 9, 19, 19));
    static_cast<clsBoxPicture*>(g2->Graf->GetBox(0))->FileName = "/not/kept.bmp";
    a->LinkDstColor = 0x00FFFF; // not in the text
    (void)dup;

    const Lines text = Saved(graf);
    clsGraf back(nullptr);
    back.Load(ToConfig(text));
    // Name and title are cleared because loading does not bring them back, and the two texts would
    // differ by them.
    graf.Name = "";
    graf.Title = "";
    // The script is one line with a TAB in the first graph and two lines in the second. They save
    // alike because the lines of a script are joined by TABs.
    EXPECT_EQ(Saved(back), Saved(graf));

    EXPECT_STREQ(back.Name.c_str(), "") << "the graph's name is not read back";
    EXPECT_STREQ(back.Title.c_str(), "");
    ASSERT_EQ(back.GetBoxCount(), 4);
    clsBox* a2 = back.GetBox("a");
    ASSERT_EQ(a2, back.GetBox(0)) << "the first of two boxes named alike";
    EXPECT_EQ(a2->Script.Count(), 2) << "the TAB splits the script line in two";
    EXPECT_STREQ(a2->Script.ValueAt(1).c_str(), "y=2");
    EXPECT_STREQ(a2->Properties.ValueOf("formula").c_str(), "a=b+c");
    EXPECT_EQ(a2->FontColor, -16777201);
    // The default colour, since the one set above was never written.
    EXPECT_EQ(a2->LinkDstColor, 0xFF0000);
    EXPECT_EQ(a2->Frame, TRect(10, 10, 50, 40));
    EXPECT_EQ(a2->Links.Count(), 1);
    EXPECT_EQ(a2->Links.GetValue(0), back.GetBox("B"));
    // From B and from G1. Only outgoing links are in the text, so loading has to rebuild this list
    // from them.
    EXPECT_EQ(a2->LinkedFrom.Count(), 2);
    EXPECT_STREQ(back.GetBox(2)->TypeName(), "clsBoxGroup");
    auto* g1b = static_cast<clsBoxGroup*>(back.GetBox(2));
    EXPECT_EQ(g1b->Owner, &back);
    // The inner graph must point to the new group, or walking up from it would end in the wrong
    // graph.
    EXPECT_EQ(g1b->Graf->OwnerBox, g1b);
    auto* g2b = static_cast<clsBoxGroup*>(g1b->Graf->GetBox("G2"));
    ASSERT_NE(g2b, nullptr);
    EXPECT_EQ(g1b->Graf->GetBox(0)->Links.GetValue(0), g2b);
    auto* deep = static_cast<clsBoxPicture*>(g2b->Graf->GetBox("deep"));
    ASSERT_NE(deep, nullptr);
    EXPECT_STREQ(deep->FileName.c_str(), "");
    // Each group adds one level: 1 inside G1, 2 inside G2.
    EXPECT_EQ(g2b->Graf->Nesting(), 2);
}

TEST_F(Flowchart, KeysMatchInAnyCaseAndOnlyTheFirstEqualsSplits) {
    graf.Load(ToConfig({"{", "clsbox.type=clsBoxRectangle", "{", "name=N", "TEXT=a=b",
                        "frame=1,2,3,4", ":=p=q=r", "fontsize=-7", "}", "}"}));
    ASSERT_EQ(graf.GetBoxCount(), 1);
    clsBox* box = graf.GetBox(0);
    EXPECT_STREQ(box->Name.c_str(), "N");
    EXPECT_STREQ(box->Text.c_str(), "a=b");
    EXPECT_EQ(box->Frame, TRect(1, 2, 3, 4));
    // The key is the colon and its value p=q=r, which is split again at its first equals sign into
    // the property p and the value q=r.
    EXPECT_STREQ(box->Properties.ValueOf("p").c_str(), "q=r");
    EXPECT_EQ(box->FontSize, -7);
}

TEST_F(Flowchart, ARenamedBoxIsFoundUnderItsOldNameAndSavedUnderItsNewOne) {
    clsBox* box = Add(graf, "clsBoxRectangle", "old", TRect(0, 0, 5, 5));
    box->Name = "new";
    EXPECT_EQ(graf.GetBox("OLD"), box);
    EXPECT_EQ(graf.GetBox("new"), nullptr);
    // Index 5 is the name line of the first box, after the three lines of the graph, the kind line
    // and the opening brace.
    EXPECT_EQ(Saved(graf)[5], "Name=new");
}

TEST_F(Flowchart, UnknownKindsAndKeysArePassedOver) {
    // The rectangle line inside the unknown block must not make a box, and the empty Graf block
    // inside the rectangle must not end it early.
    graf.Load(ToConfig({"{", "clsGraf=x", "clsBox.Type=clsBoxCloud", "{", "Name=cloud",
                        "clsBox.Type=clsBoxRectangle", "}", "clsBox.Type=clsBoxRectangle", "{",
                        "Name=kept", "Colour=12", "Graf=", "{", "}", "Link=cloud", "Link=kept", "}",
                        "}"}));
    ASSERT_EQ(graf.GetBoxCount(), 1) << "the unknown kind's whole block is skipped";
    clsBox* kept = graf.GetBox(0);
    EXPECT_STREQ(kept->Name.c_str(), "kept");
    // The names wait here, each followed by a comma, until the boxes of the graph have been read.
    EXPECT_STREQ(kept->PendingLinks.c_str(), "cloud,kept,");
    ASSERT_EQ(kept->Links.Count(), 1) << "a link to no box of this graph is dropped";
    // A box may link to itself.
    EXPECT_EQ(kept->Links.GetValue(0), kept);
}

TEST_F(Flowchart, ANameHoldingACommaCannotBeALinkTarget) {
    clsBox* a = Add(graf, "clsBoxRectangle", "a,b", TRect(0, 0, 5, 5));
    clsBox* c = Add(graf, "clsBoxRectangle", "c", TRect(0, 0, 5, 5));
    c->Connect(a);
    clsGraf back(nullptr);
    back.Load(ToConfig(Saved(graf)));
    // The waiting names are separated by commas, so the link falls apart into a and b, and no box
    // has either name.
    EXPECT_EQ(back.GetBox("c")->Links.Count(), 0);
}

// --- Damaged and hostile texts ---------------------------------------------------

TEST_F(Flowchart, GroupsNestedBeyondTheLimitAreRefusedAndTheGraphKeepsItsBoxes) {
    Add(graf, "clsBoxRectangle", "mine", TRect(0, 0, 5, 5));
    try {
        // One group more than the limit. The load has to fail before it touches the graph, so the
        // box added above must survive with its owner unchanged.
        graf.Load(ToConfig(flowtest::NestedGroups(clsBoxGroup::kMaxNesting + 1)));
        FAIL() << "the text was loaded";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Diagramma non caricato: gruppi annidati oltre 256 livelli.");
    }
    ASSERT_EQ(graf.GetBoxCount(), 1);
    EXPECT_STREQ(graf.GetBox(0)->Name.c_str(), "mine");
    EXPECT_EQ(graf.GetBox(0)->Owner, &graf);

    // Exactly the limit is accepted. The loaded boxes replace the old one, which is why the first
    // box is now a group.
    graf.Load(ToConfig(flowtest::NestedGroups(clsBoxGroup::kMaxNesting)));
    clsGraf* level = &graf;
    int depth = 0;
    // Goes down through the first box of each graph and stops at the leaf, which is not a group.
    while (auto* group = dynamic_cast<clsBoxGroup*>(level->GetBox(0))) {
        level = group->Graf;
        ++depth;
    }
    EXPECT_EQ(depth, clsBoxGroup::kMaxNesting);
    EXPECT_STREQ(level->GetBox(0)->Name.c_str(), "leaf");
}

TEST_F(Flowchart, NestingCountsFromTheTopGraph) {
    auto* group = static_cast<clsBoxGroup*>(Add(graf, "clsBoxGroup", "G", TRect(0, 0, 5, 5)));
    // The group already takes one level, so 256 more would make 257, while 255 just fit.
    EXPECT_THROW(group->Graf->Load(ToConfig(flowtest::NestedGroups(clsBoxGroup::kMaxNesting))),
                 Exception);
    EXPECT_NO_THROW(
        group->Graf->Load(ToConfig(flowtest::NestedGroups(clsBoxGroup::kMaxNesting - 1))));
}

TEST_F(Flowchart, DamagedTextsLoadWithoutACrash) {
    struct Case {
        const char* why;
        Lines lines;
        int boxes;
    };
    // A kind line is enough for a box, whether its block is missing, open or closed; only a kind
    // without a value makes none. The count covers the top graph alone.
    const Case cases[] = {
        {"kind on the last line: an empty block", {"{", "clsBox.Type=clsBoxRectangle"}, 1},
        {"a block that never closes",
         {"{", "clsBox.Type=clsBoxGroup", "{", "Name=x", "Graf=", "{"},
         1},
        {"no closing lines at all", {"clsBox.Type=clsBoxRectangle", "{", "{", "{"}, 1},
        {"the next line is not a block", {"clsBox.Type=clsBoxRectangle", "Name=solo"}, 1},
        {"closing lines before anything", {"}", "}", "clsBox.Type=clsBoxLine", "{", "}"}, 1},
        {"a kind with no value", {"clsBox.Type", "{", "}"}, 0},
        {"Graf= on the last line", {"clsBox.Type=clsBoxGroup", "{", "Graf="}, 1},
        {"Graf= in a rectangle",
         {"clsBox.Type=clsBoxRectangle", "{", "Graf=", "{", "clsBox.Type=clsBoxLine", "}", "}"},
         1},
    };
    for (const Case& c : cases) {
        // A new graph for each case, so that nothing is left over from the one before.
        clsGraf g(nullptr);
        EXPECT_NO_THROW(g.Load(ToConfig(c.lines))) << c.why;
        EXPECT_EQ(g.GetBoxCount(), c.boxes) << c.why;
    }
}

TEST_F(Flowchart, NumbersThatDoNotParseReadZero) {
    struct Case {
        const char* line;
        TRect frame;
        int fontSize;
    };
    // Leading blanks and a plus sign are accepted, and reading stops at the first character that
    // is no digit: 12x gives 12. Missing numbers are 0 and a fifth is ignored. An empty FontSize
    // reads 0 and does not keep the default of 10, which the other cases show.
    const Case cases[] = {
        {"Frame=5", TRect(5, 0, 0, 0), 10},
        {"Frame=5,6,7", TRect(5, 6, 7, 0), 10},
        {"Frame=", TRect(0, 0, 0, 0), 10},
        {"Frame=a,b,c,d", TRect(0, 0, 0, 0), 10},
        {"Frame= 12x,-3,+4,9,99", TRect(12, -3, 4, 9), 10},
        {"FontSize=big", TRect(0, 0, 1, 1), 0},
        {"FontSize=", TRect(0, 0, 1, 1), 0},
        {"FontSize=  42pt", TRect(0, 0, 1, 1), 42},
    };
    for (const Case& c : cases) {
        clsGraf g(nullptr);
        g.Load(ToConfig({"clsBox.Type=clsBoxRectangle", "{", c.line, "}"}));
        ASSERT_EQ(g.GetBoxCount(), 1) << c.line;
        EXPECT_EQ(g.GetBox(0)->Frame, c.frame) << c.line;
        EXPECT_EQ(g.GetBox(0)->FontSize, c.fontSize) << c.line;
    }
}

// --- Model ----------------------------------------------------------------------

TEST_F(Flowchart, AligningSnapsToTheGrid) {
    struct Case {
        int x;
        int aligned;
    };
    // The defaults: a 2100-wide page of 97 columns.
    const Case cases[] = {{0, 1}, {21, 1}, {22, 22}, {100, 87}};
    for (const Case& c : cases)
        EXPECT_EQ(graf.AlignX(c.x), c.aligned) << c.x;
    graf.GridAlignTo = false;
    EXPECT_EQ(graf.AlignX(21), 21);
    graf.GridAlignTo = true;
    // Without rows there is no grid to snap to, and the value comes back unchanged.
    graf.CharsY = 0;
    EXPECT_EQ(graf.AlignY(33), 33);
}

TEST_F(Flowchart, ConversionsOverAnEmptyPageOrGridAnswerZero) {
    graf.SetPage(0, 0, 0, 0);
    EXPECT_EQ(graf.CharsX, 0);
    EXPECT_EQ(graf.X2Chars(50), 0);
    EXPECT_EQ(graf.Y2Chars(50), 0);
    EXPECT_EQ(graf.Chars2X(5), 0);
    EXPECT_EQ(graf.Chars2Y(5), 0);
    // Aligning gives its input back where the conversions answer 0.
    EXPECT_EQ(graf.AlignX(50), 50);
    graf.SetPage(0, 0, 10, 10); // columns over a page without width
    EXPECT_EQ(graf.X2Chars(50), 0);
    // Five columns of a page without width are 0, and the one added to every column start remains.
    EXPECT_EQ(graf.Chars2X(5), 1);
    graf.SetPage(400, 300, 0, 0);
    // Without given counts they follow from the page, one for every ten units: 400 gives 40 and
    // 300 gives 30.
    EXPECT_EQ(graf.CharsX, 40);
    EXPECT_EQ(graf.CharsY, 30);
}

TEST_F(Flowchart, LineBoxesAreHitNearTheirLine) {
    struct Case {
        const char* why;
        TRect line;
        int x, y;
        bool hit;
    };
    // Vertical and horizontal lines are hit only exactly on the line, and only when drawn downward
    // or to the right. Sloped ones allow some distance, 2 but not 20, and may run either way. In
    // the last case 0 - INT_MIN is one more than INT_MAX, so the differences must not be taken in
    // int.
    const Case cases[] = {
        {"vertical, on it", TRect(10, 10, 10, 50), 10, 30, true},
        {"vertical, its end left out", TRect(10, 10, 10, 50), 10, 50, false},
        {"vertical, beside it", TRect(10, 10, 10, 50), 11, 30, false},
        {"vertical, drawn upward", TRect(10, 50, 10, 10), 10, 30, false},
        {"horizontal, on it", TRect(10, 10, 50, 10), 30, 10, true},
        {"horizontal, right to left", TRect(50, 10, 10, 10), 30, 10, false},
        {"sloped, on it", TRect(0, 0, 100, 100), 50, 50, true},
        {"sloped, near", TRect(0, 0, 100, 100), 50, 52, true},
        {"sloped, far", TRect(0, 0, 100, 100), 50, 70, false},
        {"sloped, right to left, near", TRect(100, 0, 0, 100), 50, 52, true},
        {"outside the ends", TRect(0, 0, 100, 100), 101, 101, false},
        {"spanning the int range", TRect(INT_MIN, 0, 0, 5), 0, 5, true},
    };
    for (const Case& c : cases) {
        // The box is given the graph as owner but never added to it; the hit test needs only the
        // frame.
        clsBoxLine line(&graf);
        line.Frame = c.line;
        EXPECT_EQ(line.HitTest(c.x, c.y), c.hit) << c.why;
    }
}

TEST_F(Flowchart, HitTestsGoFromTheLastBoxAndPassOverLockedOnes) {
    clsBox* under = Add(graf, "clsBoxRectangle", "under", TRect(0, 0, 50, 50));
    clsBox* over = Add(graf, "clsBoxRectangle", "over", TRect(10, 10, 40, 40));
    // Both frames hold the point; the box added last wins.
    EXPECT_EQ(graf.FindBoxAt(20, 20), over);
    EXPECT_EQ(graf.FindBoxAt(5, 5), under);
    EXPECT_EQ(graf.FindBoxAt(50, 5), nullptr) << "the right edge is outside";
    over->Locked = true;
    EXPECT_EQ(graf.FindBoxAt(20, 20), under);
    // Overrides the lock without clearing it on the box.
    graf.UnlockAll = true;
    EXPECT_EQ(graf.FindBoxAt(20, 20), over);
}

TEST_F(Flowchart, RemovingABoxUnlinksItFromEveryBox) {
    clsBox* a = Add(graf, "clsBoxRectangle", "a", TRect(0, 0, 5, 5));
    clsBox* b = Add(graf, "clsBoxRectangle", "b", TRect(0, 0, 5, 5));
    clsBox* c = Add(graf, "clsBoxRectangle", "c", TRect(0, 0, 5, 5));
    // Links run both ways on purpose, so that removing b has to clean the outgoing and the
    // incoming lists of its neighbours.
    a->Connect(b);
    b->Connect(a);
    c->Connect(b);
    b->Connect(c);
    graf.Selected = b;
    EXPECT_EQ(graf.RemoveBox("B"), 2);
    // Kept, it would point to a box that is no longer in the graph.
    EXPECT_EQ(graf.Selected, nullptr);
    EXPECT_EQ(a->Links.Count(), 0);
    EXPECT_EQ(a->LinkedFrom.Count(), 0);
    EXPECT_EQ(c->Links.Count(), 0);
    EXPECT_EQ(c->LinkedFrom.Count(), 0);
    // An unknown name answers 0 and removes nothing.
    EXPECT_EQ(graf.RemoveBox("nobody"), 0);
    EXPECT_EQ(graf.GetBoxCount(), 2);
}

TEST_F(Flowchart, ConnectKeepsOneEntryPerName) {
    clsBox* a = Add(graf, "clsBoxRectangle", "a", TRect(0, 0, 5, 5));
    clsBox* b = Add(graf, "clsBoxRectangle", "b", TRect(0, 0, 5, 5));
    a->Connect(b);
    // Neither the repeated link nor the null one adds an entry, on either side.
    a->Connect(b);
    a->Connect(nullptr);
    EXPECT_EQ(a->Links.Count(), 1);
    EXPECT_EQ(b->LinkedFrom.Count(), 1);
    a->RemoveLink(b);
    EXPECT_EQ(a->Links.Count(), 0);
    EXPECT_EQ(b->LinkedFrom.Count(), 0) << "both ends of the link go";
    // A backwards run follows LinkedFrom, so an entry left there would bring it to a.
    EXPECT_TRUE(b->Run(nullptr, true, false));
    EXPECT_EQ(a->RunState, 0) << "a backwards run no longer reaches a";
}

TEST_F(Flowchart, SetFrameKeepsWhatZeroAndNegativeSizesSay) {
    struct Case {
        int left, top, width, height;
        TRect frame;
    };
    // The frame is 40 by 60 at the start. Moved to 20, 30 with zeros it keeps that size and ends
    // at 60, 90; with -1 the far edges stay at 50, 70 and it shrinks to 30 by 40.
    const Case cases[] = {
        {20, 30, 0, 0, TRect(20, 30, 60, 90)},   // keeps the size
        {20, 30, -1, -1, TRect(20, 30, 50, 70)}, // keeps right and bottom
        {20, 30, 5, 6, TRect(20, 30, 25, 36)},
    };
    for (const Case& c : cases) {
        clsBoxRectangle box(&graf);
        box.Frame = TRect(10, 10, 50, 70);
        box.SetFrame(c.left, c.top, c.width, c.height);
        EXPECT_EQ(box.Frame, c.frame);
    }
}

TEST_F(Flowchart, RunsWalkTheLinksForwardBackwardAndResetting) {
    // a -> b -> c, d stands alone.
    clsBox* a = Add(graf, "clsBoxRectangle", "a", TRect(0, 0, 5, 5));
    clsBox* b = Add(graf, "clsBoxRectangle", "b", TRect(0, 0, 5, 5));
    clsBox* c = Add(graf, "clsBoxRectangle", "c", TRect(0, 0, 5, 5));
    clsBox* d = Add(graf, "clsBoxRectangle", "d", TRect(0, 0, 5, 5));
    a->Connect(b);
    b->Connect(c);
    EXPECT_TRUE(graf.Run("A", false, false));
    EXPECT_EQ(a->RunState, 2);
    EXPECT_EQ(b->RunState, 2);
    EXPECT_EQ(c->RunState, 2);
    // Nothing links to d, so the walk does not reach it.
    EXPECT_EQ(d->RunState, 0);

    // A loaded copy starts with clean run states, since the text does not hold them; what is 2
    // afterwards was reached by the backwards run.
    clsGraf back(nullptr);
    back.Load(ToConfig(Saved(graf)));
    EXPECT_TRUE(back.Run("c", true, false));
    EXPECT_EQ(back.GetBox("a")->RunState, 2) << "backwards reaches the sources";
    EXPECT_EQ(back.GetBox("d")->RunState, 0);
    EXPECT_TRUE(back.Run("b", false, true));
    EXPECT_FALSE(graf.Run("nobody", false, false));
}

namespace {

// Records the order of the steps and fails where asked.
class Recorded : public clsBoxRectangle {
public:
    // The log belongs to the test and is only borrowed, so it has to outlive the runs.
    Recorded(clsGraf* owner, std::string* log) : clsBoxRectangle(owner), log_(log) {}
    // The name is logged before the result is given, so a failing step shows in the log too.
    bool Execute(clsBox*, bool) override {
        *log_ += Name.c_str();
        return !fail;
    }
    void Reset() override { *log_ += std::string("r") + Name.c_str(); }
    bool fail = false;

private:
    std::string* log_;
};

} // namespace

TEST_F(Flowchart, ARunStepsInTheOrderOfTheRecursiveWalk) {
    std::string log;
    auto add = [&](const char* name) {
        auto* box = new Recorded(&graf, &log);
        box->Name = name;
        return static_cast<Recorded*>(graf.AddBox(box));
    };
    Recorded* a = add("a");
    Recorded* b = add("b");
    Recorded* c = add("c");
    Recorded* d = add("d");
    a->Connect(b);
    a->Connect(d);
    b->Connect(c);
    EXPECT_TRUE(graf.Run("a", false, false));
    // A box steps after all the boxes it links to, in link order: a waits for b, b waits for c, so
    // c and b come first, then d, and a last.
    EXPECT_EQ(log, "cbda");
    log.clear();
    EXPECT_TRUE(graf.Run("a", false, true));
    // The same order, with Reset called in place of Execute. The states left at 2 by the first run
    // do not stop a later one.
    EXPECT_EQ(log, "rcrbrdra");

    log.clear();
    c->fail = true;
    EXPECT_FALSE(graf.Run("a", false, false));
    EXPECT_EQ(log, "c") << "a failed walk skips the steps above it and the rest of the list";
    // The failure is passed up to every box that was waiting for c.
    EXPECT_EQ(c->RunState, 3);
    EXPECT_EQ(b->RunState, 3);
    EXPECT_EQ(a->RunState, 3);
    EXPECT_EQ(d->RunState, 2) << "left from the last run";
}

TEST_F(Flowchart, ACycleIsRefusedWhereItCloses) {
    clsBox* a = Add(graf, "clsBoxRectangle", "a", TRect(0, 0, 5, 5));
    clsBox* b = Add(graf, "clsBoxRectangle", "b", TRect(0, 0, 5, 5));
    clsBox* c = Add(graf, "clsBoxRectangle", "c", TRect(0, 0, 5, 5));
    a->Connect(b);
    b->Connect(c);
    c->Connect(a);
    // Each box waits for the next one round the circle, so none can step first and all three end
    // in state 3.
    EXPECT_FALSE(graf.Run("a", false, false));
    EXPECT_EQ(a->RunState, 3);
    EXPECT_EQ(b->RunState, 3);
    EXPECT_EQ(c->RunState, 3);
    a->RemoveLink(b); // no cycle any more: runs again from state 3
    EXPECT_TRUE(graf.Run("b", false, false));
}

TEST_F(Flowchart, ALongChainRunsWithoutExhaustingTheStack) {
    // One level of recursion for each link would need this many stack frames.
    constexpr int kBoxes = 100000;
    clsBox* previous = nullptr;
    for (int i = 0; i < kBoxes; ++i) {
        clsBox* box = Add(graf, "clsBoxRectangle", "", TRect(0, 0, 5, 5));
        // The name has to be set before Connect, which keeps one entry per name. The graph does
        // not know the box by it, so the checks below use indexes.
        box->Name = clsString("b") + i;
        if (previous) previous->Connect(box);
        previous = box;
    }
    EXPECT_TRUE(graf.GetBox(0)->Run(nullptr, false, false));
    EXPECT_EQ(graf.GetBox(kBoxes - 1)->RunState, 2);
    EXPECT_TRUE(graf.GetBox(kBoxes - 1)->Run(nullptr, true, false));
}

TEST_F(Flowchart, RegisteringTheKindsAgainAddsNothing) {
    // Other tests of this program may register kinds of their own.
    const int before = BoxKindCount();
    RegisterBoxKinds();
    RegisterBoxKinds();
    EXPECT_EQ(BoxKindCount(), before);
    EXPECT_GE(before, 4);
    RegisterBoxFunction("clsBoxRectangle", &NewBoxLine);
    // The box never joins the graph, so the test has to delete it.
    std::unique_ptr<clsBox> box(CreateBoxOfKind(&graf, "clsBoxRectangle"));
    EXPECT_STREQ(box->TypeName(), "clsBoxRectangle") << "the first registration stays";
    EXPECT_EQ(CreateBoxOfKind(&graf, "clsboxrectangle"), nullptr) << "kind names are exact";
}

// A text naming a box its factory cannot make is not loaded: skipped, the
// box would be gone from the next save.
TEST_F(Flowchart, AThrowingFactoryCreatesNothing) {
    RegisterBoxFunction("clsBoxThrowing", [](clsGraf*) -> clsBox* { throw Exception("no"); });
    // Asked for directly, the failure is only a null result; Load below turns it into an
    // exception.
    EXPECT_EQ(CreateBoxOfKind(&graf, "clsBoxThrowing"), nullptr);
    EXPECT_THROW(graf.Load(ToConfig(
                     {"clsBox.Type=clsBoxThrowing", "{", "}", "clsBox.Type=clsBoxLine", "{", "}"})),
                 Exception);
    // The line box that follows in the text is not kept either: it is all or nothing.
    EXPECT_EQ(graf.GetBoxCount(), 0);
}

TEST_F(Flowchart, NamesAndScriptsByKind) {
    clsBox* a = Add(graf, "clsBoxRectangle", "a", TRect(0, 0, 5, 5));
    Add(graf, "clsBoxLine", "l", TRect(0, 0, 5, 5));
    clsBox* a2 = Add(graf, "clsBoxRectangle", "a", TRect(0, 0, 5, 5));
    a->Script.Add(clsString("one"));
    a2->Script.Add(clsString("two"));
    quilbase::clsCStrings names;
    // Kind names match in any case here, unlike in CreateBoxOfKind.
    EXPECT_EQ(graf.GetNames("CLSBOXRECTANGLE", names), 2);
    quilbase::clsCollection<clsStrings, clsString> scripts(true);
    EXPECT_EQ(graf.GetScripts("clsBoxRectangle", scripts), 2);
    // The scripts come in box order with the line box passed over. Both boxes count although they
    // share a name.
    EXPECT_STREQ(scripts.GetValue(1)->ValueAt(0).c_str(), "two");
    EXPECT_EQ(graf.MaxRight(), 5);
    // With no boxes the answer is 0.
    EXPECT_EQ(clsGraf(nullptr).MaxBottom(), 0);
}

TEST_F(Flowchart, LinksResolveToTheFirstBoxOfTheirNameInAnyCase) {
    // The links name boxes that come later in the text, so they can be resolved only when all have
    // been read.
    graf.Load(ToConfig({"clsBox.Type=clsBoxRectangle", "{", "Name=from", "Link=TWIN", "Link=\xDCn",
                        "Link=nobody", "}", "clsBox.Type=clsBoxRectangle", "{", "Name=twin", "}",
                        "clsBox.Type=clsBoxRectangle", "{", "Name=Twin", "}",
                        "clsBox.Type=clsBoxRectangle", "{", "Name=\xFCn", "}"}));
    ASSERT_EQ(graf.GetBoxCount(), 4);
    clsBox* from = graf.GetBox(0);
    // The bytes DC and FC are not ASCII letters and stay different, and nobody names no box, so
    // TWIN alone is resolved.
    ASSERT_EQ(from->Links.Count(), 1) << "only ASCII letters fold";
    EXPECT_EQ(from->Links.GetValue(0), graf.GetBox(1));
    EXPECT_EQ(graf.GetBox(1)->LinkedFrom.Count(), 1);
    // This box matches TWIN too, but the first one of the name has taken the link.
    EXPECT_EQ(graf.GetBox(2)->LinkedFrom.Count(), 0);
}
