#include "print/Quilgridcontainer.h"

#include "platform/vcl/gui/Stdctrls.h"
#include "tests/print/Printers.h"

#include <QColor>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A container whose layout the tests run, designed unless told otherwise.
class Container : public TQuilGridContainer {
public:
    explicit Container(bool designing = true) : TQuilGridContainer(nullptr) {
        if (designing) SetDesigning(true);
        SetBounds(0, 0, 800, 60);
    }
    void Layout() { Resize(); }

    // Windowed children of the given widths (height 21), in tab order.
    std::vector<TWinControl*> Add(const std::vector<int>& widths) {
        std::vector<TWinControl*> made;
        for (const int w : widths) {
            auto* child = new TWinControl(this);
            child->SetParent(this);
            child->SetBounds(500, 500, w, 21);
            made.push_back(child);
        }
        return made;
    }
};

std::vector<int> Lefts(const std::vector<TWinControl*>& children) {
    std::vector<int> out;
    for (const TWinControl* c : children)
        out.push_back(c->Left());
    return out;
}

std::vector<int> Tops(const std::vector<TWinControl*>& children) {
    std::vector<int> out;
    for (const TWinControl* c : children)
        out.push_back(c->Top());
    return out;
}

using Ints = std::vector<int>;

} // namespace

TEST(Quilgridcontainer, Defaults) {
    Container c(false);
    EXPECT_EQ(c.ColumnCount(), 0);
    EXPECT_EQ(c.AutoSizeColumn(), -1);
    EXPECT_EQ(c.VerticalAlign(), alVTop);
    EXPECT_EQ(c.HorizontalAlign(), alHLeft);
    EXPECT_TRUE(c.DoubleBuffered());
    c.SetColumnCount(3);
    c.SetColumnCount(0);
    c.SetColumnCount(-2);
    EXPECT_EQ(c.ColumnCount(), 3) << "below 1 is ignored";
}

// The main window's strip of seven labels and seven edits in one row.
TEST(Quilgridcontainer, ModuleStripExample) {
    Container c;
    c.SetColumnCount(14);
    c.SetMarginTop(8);
    c.SetMarginLeft(8);
    c.SetMarginRight(4);
    c.SetMarginBottom(4);
    c.SetMarginColumns(4);
    c.SetMarginRows(4);
    const auto children = c.Add({13, 70, 13, 70, 70, 70, 52, 70, 33, 70, 46, 52, 62, 52});
    c.Layout();
    EXPECT_EQ(Lefts(children),
              (Ints{8, 25, 99, 116, 190, 264, 338, 394, 468, 505, 579, 629, 685, 751}));
    EXPECT_EQ(Tops(children), Ints(14, 8));
}

TEST(Quilgridcontainer, NothingWithoutColumns) {
    Container c;
    const auto children = c.Add({10, 20});
    c.Layout();
    EXPECT_EQ(Lefts(children), (Ints{500, 500}));
}

// Seven children in three columns make two rows; the seventh is neither
// measured nor moved.
TEST(Quilgridcontainer, IncompleteLastRowIsLeftOut) {
    Container c;
    c.SetColumnCount(3);
    c.SetMarginColumns(5);
    c.SetMarginRows(2);
    const auto children = c.Add({10, 20, 30, 40, 50, 60, 300});
    children[6]->SetHeight(99);
    c.Layout();
    EXPECT_EQ(Lefts(children), (Ints{0, 45, 100, 0, 45, 100, 500}));
    EXPECT_EQ(Tops(children), (Ints{0, 0, 0, 23, 23, 23, 500}));
    EXPECT_EQ(c.ColumnWidths().GetText(","), quilbase::clsString("40,50,60"));
    EXPECT_EQ(c.RowHeights().GetText(","), quilbase::clsString("21,21"));
}

// The last two in tab order stay where they are, wherever they were added.
TEST(Quilgridcontainer, IgnoreLastControls) {
    Container c;
    c.SetColumnCount(2);
    c.SetIgnoreLastControlsCount(2);
    const auto children = c.Add({10, 20, 30, 40});
    children[0]->SetTabOrder(3);
    c.Layout();
    EXPECT_EQ(Lefts(children), (Ints{500, 0, 20, 500}));
}

// No gap before the last column with LastColumnMargin 1.
TEST(Quilgridcontainer, LastColumnMargin) {
    Container c;
    c.SetColumnCount(3);
    c.SetMarginColumns(6);
    c.SetLastColumnMargin(1);
    const auto children = c.Add({10, 20, 30});
    c.Layout();
    EXPECT_EQ(Lefts(children), (Ints{0, 16, 36}));
}

// The middle column takes the panel width less both margins and the other
// columns (the gaps are not counted), at least 10; it moves at run time too.
TEST(Quilgridcontainer, StretchingColumn) {
    struct Case {
        int width;
        int stretched;
    };
    for (const Case k : {Case{800, 800 - 8 - 4 - 40 - 60}, Case{100, 10}}) {
        Container c(false);
        c.SetBounds(0, 0, k.width, 60);
        c.SetColumnCount(3);
        c.SetMarginLeft(8);
        c.SetMarginRight(4);
        c.SetMarginColumns(5);
        c.SetAutoSizeColumn(1);
        const auto children = c.Add({40, 20, 60});
        c.Layout();
        EXPECT_EQ(children[1]->Width(), k.stretched) << k.width;
        EXPECT_EQ(Lefts(children), (Ints{8, 53, 53 + k.stretched + 5})) << k.width;
    }
}

// Not designed, no run-time layout: nothing moves, but a stretching last
// column still gets its width for the followers.
TEST(Quilgridcontainer, NoMovingAtRunTime) {
    Container c(false);
    c.SetColumnCount(2);
    auto children = c.Add({40, 20});
    c.Layout();
    EXPECT_EQ(Lefts(children), (Ints{500, 500}));
    EXPECT_EQ(c.ColumnWidths().Count(), 0);
    c.SetAutoSizeColumn(1);
    c.Layout();
    EXPECT_EQ(Lefts(children), (Ints{500, 500}));
    EXPECT_EQ(c.ColumnWidths().GetText(","), quilbase::clsString("40,760"));
    c.SetResizeAtRuntime(true);
    c.Layout();
    EXPECT_EQ(Lefts(children), (Ints{0, 40}));
}

// A follower measures its own children until its model has laid out, then
// copies the model's widths and heights; it forgets a model that goes.
TEST(Quilgridcontainer, FollowerBeforeAndAfterItsModel) {
    auto model = std::make_unique<Container>();
    model->SetColumnCount(2);
    model->Add({100, 50});
    Container follower;
    follower.SetColumnCount(2);
    follower.SetAlignToContainer(model.get());
    const auto children = follower.Add({30, 30});
    follower.Layout();
    EXPECT_EQ(Lefts(children), (Ints{0, 30}));
    model->Layout();
    follower.Layout();
    EXPECT_EQ(Lefts(children), (Ints{0, 100}));
    model.reset();
    EXPECT_EQ(follower.AlignToContainer(), nullptr);
    follower.Layout();
    EXPECT_EQ(Lefts(children), (Ints{0, 30}));
}

// Labels are graphic controls: never moved and never counted.
TEST(Quilgridcontainer, LabelsAreNeverMoved) {
    Container c;
    c.SetColumnCount(2);
    auto* label = new TLabel(&c);
    label->SetParent(&c);
    label->SetBounds(300, 30, 50, 15);
    const auto children = c.Add({10, 20});
    c.Layout();
    EXPECT_EQ(label->Left(), 300);
    EXPECT_EQ(label->Top(), 30);
    EXPECT_EQ(Lefts(children), (Ints{0, 10}));
}

// Alignment inside the cells; a group box counts 4 pixels less and sits 4
// pixels higher.
TEST(Quilgridcontainer, AlignmentAndGroupBoxes) {
    Container c;
    c.SetColumnCount(2);
    c.SetMarginTop(10);
    c.SetHorizontalAlign(alHCenter);
    c.SetVerticalAlign(alVBottom);
    const auto children = c.Add({40, 20, 21});
    children[1]->SetHeight(41);
    auto* box = new TCustomGroupBox(&c);
    box->SetParent(&c);
    box->SetBounds(0, 0, 30, 34);
    c.Layout();
    // Row 0 is 41 high, row 1 holds a 21 high child and the box (30 high).
    EXPECT_EQ(c.RowHeights().GetText(","), quilbase::clsString("41,30"));
    EXPECT_EQ(c.ColumnWidths().GetText(","), quilbase::clsString("40,30"));
    EXPECT_EQ(Lefts(children), (Ints{0, 45, 9}));
    EXPECT_EQ(Tops(children), (Ints{30, 10, 60}));
    EXPECT_EQ(box->Left(), 40);
    EXPECT_EQ(box->Top(), 51 - 4 + 30 - 34);
}

// Green in the designer once it has columns; the panel's colour otherwise.
TEST(Quilgridcontainer, GreenWhileDesigned) {
    for (const bool designing : {true, false}) {
        Container c(designing);
        c.SetColor(clYellow);
        c.SetBevelOuter(bvNone);
        c.SetBevelInner(bvNone);
        const auto shown = [&c] {
            return FromQColor(QColor(c.Widget()->grab().toImage().pixel(5, 5)));
        };
        EXPECT_EQ(shown(), clYellow) << "no columns yet";
        c.SetColumnCount(1);
        EXPECT_EQ(shown(), designing ? TColor(0x8000) : clYellow) << designing;
    }
}
