/*
 * Drives QuilDesigner by calling its mouse and drag handlers directly, then looks at its children,
 * its canvas pixels and its state. A left press takes one of two paths: over a control it links
 * the shared sizer to it, over the empty surface it starts a band that the release turns into a
 * TShape. A drop either makes a new control after the class of the dragged template or moves a
 * child that is already there. The fixture's tests work on one form, owner, designer and sizer,
 * built afresh for each test. The last test stands apart and renders the whole kit to a picture.
 */
#include "dockit/Quildesigner.h"

#include "dockit/Quilclock.h"
#include "dockit/Quilgraphic.h"
#include "dockit/Quilimage.h"
#include "dockit/Quillabel.h"
#include "dockit/Quilnullsizer.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Metafile.h"
#include "platform/vcl/gui/Scrollbar.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "tests/support/Shots.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// A 400 x 300 designer on a form, owned by a component as a form would own it.
class Designer : public ::testing::Test {
protected:
    Designer() {
        form.SetBounds(0, 0, 500, 400);
        // Owner and parent differ on purpose: `owner` frees the designer and is expected to own
        // the controls that drops make, while `form` only gives it a place.
        designer = new QuilDesigner(&owner);
        designer->SetParent(&form);
        designer->SetBounds(0, 0, 400, 300);
        designer->SetColor(clWhite);
        // The designer makes the sizer itself; the fixture only borrows the pointer.
        sizer = designer->GetSizer();
    }

    // Calls the handler directly, so no Qt event is sent and the coordinates are the designer's
    // own.
    void Press(int x, int y, TMouseButton button = mbLeft) {
        designer->WidgetMousePress(button, TShiftState(), x, y, false);
    }
    void Move(int x, int y) { designer->WidgetMouseMove(TShiftState() << ssLeft, x, y); }
    void Release(int x, int y, TMouseButton button = mbLeft) {
        designer->WidgetMouseRelease(button, TShiftState(), x, y);
    }
    // grab() paints the widget even though the form is not shown, so the pixel tests call this
    // first to get a painted surface.
    QImage Shown() { return designer->Widget()->grab().toImage(); }
    // Reads the canvas itself, so a band drawn straight onto it is seen without another paint.
    TColor At(int x, int y) { return designer->Canvas()->Pixels(x, y); }

    // Looks at direct children only; the cast also accepts classes derived from T.
    template <class T> std::vector<T*> ChildrenOf(TWinControl* parent) {
        std::vector<T*> out;
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (auto* c = dynamic_cast<T*>(parent->Controls(i))) out.push_back(c);
        return out;
    }

    // Members go in reverse order: the form first, then `owner`, which frees the designer and the
    // controls given to it.
    TComponent owner{nullptr};
    TWinControl form{nullptr};
    QuilDesigner* designer = nullptr;
    TQuilSizer* sizer = nullptr;
};

} // namespace

TEST_F(Designer, MakesAHiddenSizerOwnedByItsOwner) {
    ASSERT_NE(sizer, nullptr);
    EXPECT_EQ(sizer->Owner(), &owner);
    EXPECT_EQ(sizer->Parent(), designer);
    EXPECT_FALSE(sizer->Visible());
    EXPECT_EQ(sizer->GridSize(), 8);
    EXPECT_EQ(designer->GridSize(), 8);
}

// The press goes down through windowed children, disabled ones included.
TEST_F(Designer, APressLinksTheSizerToTheInnermostControl) {
    auto* panel = new TPanel(&owner);
    panel->SetParent(designer);
    panel->SetBounds(50, 50, 200, 150);
    // Drops leave controls disabled, so the search for the pressed control has to work on them in
    // that state.
    panel->SetEnabled(false);
    auto* button = new TButton(&owner);
    button->SetParent(panel);
    button->SetBounds(20, 30, 80, 25);
    button->SetEnabled(false);

    // In the panel this is (30, 35), inside the button's (20, 30)-(100, 55). The sizer's corner
    // adds both offsets, 50 + 20 = 70 and 50 + 30 = 80, and the 80 x 25 size gives (150, 105).
    Press(80, 85);
    EXPECT_EQ(sizer->LinkedControl(), button);
    EXPECT_TRUE(sizer->Visible());
    EXPECT_EQ(sizer->BoundsRect(), TRect(70, 80, 150, 105)) << "in the designer's coordinates";
    EXPECT_EQ(designer->Controls(designer->ControlCount() - 1), sizer) << "brought to the front";
    EXPECT_EQ(designer->BandState(), 0);
    Release(80, 85);

    // In the panel this is (10, 130), left of the button and below it, so the panel is innermost.
    // It sits directly on the designer, so its bounds need no shift.
    Press(60, 180); // on the panel beside the button
    EXPECT_EQ(sizer->LinkedControl(), panel);
    EXPECT_EQ(sizer->BoundsRect(), panel->BoundsRect());

    // The panel ends at (250, 200), so this press hides the sizer and starts a band, which stays
    // in state 1 until the first move.
    Press(300, 250); // the empty surface
    EXPECT_FALSE(sizer->Visible());
    EXPECT_EQ(designer->BandState(), 1);
}

TEST_F(Designer, AReleaseWithoutMovementMakesNoShape) {
    // The sizer is a child too, so the count is compared with an earlier one and not with zero.
    const int before = designer->ControlCount();
    Press(300, 250);
    Release(300, 250);
    EXPECT_EQ(designer->BandState(), 0);
    EXPECT_EQ(designer->ControlCount(), before);

    Press(300, 250, mbRight);
    EXPECT_EQ(designer->BandState(), 0) << "another button";
}

// The band is drawn inverted and erased by the next drawing; the release
// makes a disabled shape from the first corner to the release point.
TEST_F(Designer, TheRubberBandBecomesADisabledShape) {
    // Paints the surface first, so that the colour read next is a valid reference.
    Shown();
    const TColor paper = At(50, 10);
    Press(10, 10);
    Move(101, 53); // snapped to (96, 48)
    EXPECT_EQ(designer->BandState(), 2);
    // This point is on the band's top side. Snapping cuts down to a multiple of 8, so 101 became
    // 12 * 8 = 96, and as the right side is exclusive its line is in column 95.
    EXPECT_NE(At(50, 10), paper);
    EXPECT_NE(At(95, 30), paper) << "the right edge at 95";
    EXPECT_EQ(At(97, 30), paper);
    Move(60, 30); // (56, 24)
    // The new band ends at column 55, so x = 80 was only on the old one, while x = 30 is on both.
    // Inverting twice restores the paper, so the check at 30 fails if the old band is not erased
    // before the new one is drawn.
    EXPECT_EQ(At(80, 10), paper) << "the old band was erased";
    EXPECT_NE(At(30, 10), paper);
    // The release point is not snapped: 70 stays 70, where a move would make it 64.
    Release(70, 40);
    EXPECT_EQ(designer->BandState(), 0);
    EXPECT_EQ(At(30, 10), paper) << "erased before the shape is made";
    const auto shapes = ChildrenOf<TShape>(designer);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0]->BoundsRect(), TRect(10, 10, 70, 40));
    EXPECT_FALSE(shapes[0]->Enabled());
    EXPECT_EQ(shapes[0]->Owner(), &owner);
}

// Below 1 the band does not snap.
TEST_F(Designer, AGridSizeBelowOneDoesNotSnapTheBand) {
    Shown();
    const TColor paper = At(101, 30);
    // A step of 0 could not serve as a divisor. Without snapping 101 stays 101, and the exclusive
    // right side puts the line in column 100.
    designer->SetGridSize(0);
    Press(10, 10);
    Move(101, 53);
    EXPECT_NE(At(100, 30), paper) << "the right edge at 100";
    Release(101, 53);
    EXPECT_EQ(ChildrenOf<TShape>(designer).size(), 1u);
}

TEST_F(Designer, DraggingOverDrawsTheOutlineAndDisablesTheChildren) {
    auto* edit = new TEdit(&owner);
    edit->SetParent(designer);
    // Far from the outline, so the pixel read below shows the outline alone.
    edit->SetBounds(300, 200, 60, 20);
    TButton source(nullptr);
    source.SetBounds(0, 0, 40, 20);
    Shown();
    const TColor paper = At(20, 10);
    bool accept = false;
    // The outline takes the source's size at the pointer, (10, 10)-(50, 30), so (20, 10) is on its
    // top side.
    designer->DragOver(&source, 10, 10, dsDragEnter, accept);
    EXPECT_TRUE(accept);
    EXPECT_NE(At(20, 10), paper);
    // Moved by 2, the outline runs from x 12 to 52 and still covers (20, 10), so the pixel has to
    // stay marked.
    designer->DragOver(&source, 12, 10, dsDragMove, accept);
    EXPECT_FALSE(edit->Enabled());
    EXPECT_NE(At(20, 10), paper);
    designer->DragOver(&source, 12, 10, dsDragLeave, accept);
    EXPECT_EQ(At(20, 10), paper) << "erased";
    EXPECT_TRUE(edit->Enabled());

    TObject notAControl;
    // Reset because the calls above may have left it true.
    accept = false;
    designer->DragOver(&notAControl, 10, 10, dsDragEnter, accept);
    EXPECT_FALSE(accept);
}

// A panel template dropped over a panel makes a 500 x 500 panel inside it.
TEST_F(Designer, APanelDropMakesAPanelInTheWindowedControlUnderThePoint) {
    auto* host = new TPanel(&owner);
    host->SetParent(designer);
    host->SetBounds(100, 100, 250, 150);
    TPanel source(nullptr);
    source.SetBounds(0, 0, 30, 20);
    // Set only to prove that the new panel does not take the caption over.
    source.SetCaption("Pannello");
    // Visible but disabled is the reverse of what the drop leaves, so both sizer checks below
    // prove a change.
    sizer->Show();
    sizer->SetEnabled(false);

    // The host starts at (100, 100), so the point is (50, 30) inside it. Adding 500 gives (550,
    // 530); neither the source's size nor the host's 250 x 150 limits it.
    designer->DragDrop(&source, 150, 130);
    const auto made = ChildrenOf<TPanel>(host);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->BoundsRect(), TRect(50, 30, 550, 530));
    EXPECT_FALSE(made[0]->Enabled());
    EXPECT_EQ(made[0]->Caption(), "");
    EXPECT_EQ(made[0]->Owner(), &owner);
    EXPECT_FALSE(host->Enabled()) << "the designer's children are disabled";
    EXPECT_TRUE(sizer->Enabled());
    EXPECT_FALSE(sizer->Visible());
}

// Through the layer's drag: the designer's disabled children leave the drop
// to the designer, which places the new panel in the child under the point.
TEST_F(Designer, ATemplateDraggedFromTheFormIsDroppedThroughTheDesigner) {
    auto* host = new TPanel(&owner);
    host->SetParent(designer);
    host->SetBounds(100, 100, 250, 150);
    host->SetEnabled(false);
    TPanel source(nullptr);
    source.SetParent(&form);
    // To the right of the designer, which ends at x 400, so the drag has to cross into it.
    source.SetBounds(420, 10, 40, 30);
    source.BeginDrag(true);
    // DragTo works in screen coordinates, hence the conversion.
    source.DragTo(designer->ClientToScreen(TPoint(150, 130)));
    EXPECT_FALSE(host->Enabled());
    // Passing true drops; false would cancel the drag.
    source.EndDrag(true);
    const auto made = ChildrenOf<TPanel>(host);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->Left(), 50);
    EXPECT_EQ(made[0]->Top(), 30);
    EXPECT_EQ(made[0]->Width(), 500);
    source.SetParent(nullptr);
}

// What each template makes, with its parent and owner.
TEST_F(Designer, DropsMakeControlsAfterTheTemplatesClass) {
    struct Case {
        // A factory, so each template is created when its turn comes and freed before the next.
        std::function<std::unique_ptr<TControl>()> source;
        std::string made; // class name, empty: nothing
        // Of the controls made here, only the TLabel belongs to the designer; the others belong to
        // the designer's owner.
        bool ownedByTarget;
    };
    const std::vector<Case> cases = {
        {[] { return std::make_unique<TLabel>(nullptr); }, "TLabel", true},
        {[] { return std::make_unique<TQuilLabel>(nullptr); }, "TQuilLabel", false},
        {[] {
             auto e = std::make_unique<TEdit>(nullptr);
             // The border style is expected to carry over to the new edit and the text is not, so
             // both differ from what a new edit has by default.
             e->SetBorderStyle(bsNone);
             e->SetText("x");
             return e;
         },
         "TEdit", false},
        {[] {
             auto s = std::make_unique<TShape>(nullptr);
             s->SetShape(stCircle);
             return s;
         },
         "TShape", false},
        {[] { return std::make_unique<TMemo>(nullptr); }, "TMemo", false},
        {[] { return std::make_unique<TButton>(nullptr); }, "TButton", false},
        {[] { return std::make_unique<TImage>(nullptr); }, "TImage", false},
        {[] { return std::make_unique<TPageControl>(nullptr); }, "TPageControl", false},
        {[] { return std::make_unique<TCustomCheckBox>(nullptr); }, "", false},
    };
    for (const Case& c : cases) {
        auto source = c.source();
        const int before = designer->ControlCount();
        designer->DragDrop(source.get(), 20, 30);
        if (c.made.empty()) {
            EXPECT_EQ(designer->ControlCount(), before);
            continue;
        }
        ASSERT_EQ(designer->ControlCount(), before + 1) << c.made;
        TControl* made = designer->Controls(designer->ControlCount() - 1);
        EXPECT_EQ(made->ClassName(), c.made);
        EXPECT_EQ(made->Left(), 20);
        EXPECT_EQ(made->Top(), 30);
        EXPECT_FALSE(made->Enabled());
        EXPECT_EQ(made->Owner(), c.ownedByTarget ? static_cast<TComponent*>(designer) : &owner)
            << c.made;
        if (auto* label = dynamic_cast<TLabel*>(made)) {
            EXPECT_EQ(label->Caption(), "Etichetta");
            EXPECT_TRUE(label->Transparent());
        }
        if (auto* edit = dynamic_cast<TEdit*>(made)) {
            EXPECT_EQ(edit->BorderStyle(), bsNone);
            EXPECT_EQ(edit->Text(), "");
        }
        if (auto* shape = dynamic_cast<TShape*>(made)) {
            EXPECT_EQ(shape->Shape(), stCircle);
        }
        if (auto* pages = dynamic_cast<TPageControl*>(made)) {
            // The template has no pages, so the drop itself adds these three. The page control
            // owns them and they are freed with it.
            ASSERT_EQ(pages->PageCount(), 3);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(pages->Pages(i)->Owner(), pages);
                EXPECT_EQ(pages->Pages(i)->Align(), alClient);
            }
        }
        delete made; // the next drop finds the surface empty again
    }
}

// A control already on the designer moves to the drop point.
TEST_F(Designer, AChildDroppedOnTheDesignerMoves) {
    auto* button = new TButton(&owner);
    button->SetParent(designer);
    button->SetBounds(10, 10, 60, 20);
    const int before = designer->ControlCount();
    designer->DragDrop(button, 200, 150);
    // An unchanged count shows that the button itself moved. It keeps its 60 x 20 size, so the far
    // corner is (260, 170).
    EXPECT_EQ(designer->ControlCount(), before);
    EXPECT_EQ(button->BoundsRect(), TRect(200, 150, 260, 170));
    EXPECT_FALSE(button->Enabled());
}

TEST_F(Designer, ASizerThatGoesIsForgotten) {
    // The fixture's own pointer dangles from here on, so only the designer is asked. Presses and
    // drops both change the sizer, so both must cope with its absence.
    delete sizer;
    EXPECT_EQ(designer->GetSizer(), nullptr);
    Press(10, 10);
    EXPECT_EQ(designer->BandState(), 1);
    TButton source(nullptr);
    EXPECT_NO_THROW(designer->DragDrop(&source, 5, 5));
}

// One of each control of the kit on a form, written to the shots folder.
TEST(DocumentKit, ScreenshotOfEachControl) {
    TWinControl form(nullptr);
    form.SetBounds(0, 0, 640, 420);
    form.SetColor(clBtnFace);

    TQuilGraphic chart(nullptr);
    chart.SetParent(&form);
    chart.SetBounds(10, 10, 300, 190);
    chart.SetColor(clWhite);
    chart.SetMinValue(0, -3);
    chart.SetMaxValue(0, 10);
    chart.SetMinValue(1, -20);
    chart.SetMaxValue(1, 100);
    chart.AddSerie("consumi");
    // Scatters the points without randomness: x = 3 gives 111 % 80 = 31, plotted as 41. The
    // results stay within 10 to 89, inside the range -20 to 100 set above.
    for (int x = 0; x <= 10; ++x)
        chart.AddValue(x, 10 + (x * 37 % 80), 0, "");
    TStringList labels;
    for (const char* l : {"a", "b", "c", "d"})
        labels.Add(l);
    chart.SetLabels(1, &labels);

    TQuilLabel label(nullptr);
    label.SetParent(&form);
    label.SetBounds(330, 10, 290, 40);
    label.Font()->SetSize(20);
    label.Font()->SetColor(clNavy);
    label.SetCaption("Etichetta");
    label.SetShadowColor(clSilver);
    label.SetShadowWidth(3);

    TQuilClock clock(nullptr);
    clock.SetParent(&form);
    clock.SetBounds(330, 60, 120, 40);
    clock.Font()->SetSize(20);
    clock.SetShadowColor(clGray);
    clock.SetShadowWidth(2);
    clock.SetValue(125);

    TComponent owner(nullptr);
    auto* designer = new QuilDesigner(&owner);
    designer->SetParent(&form);
    designer->SetBounds(10, 210, 300, 200);
    designer->SetColor(clWhite);
    auto* panel = new TPanel(&owner);
    panel->SetParent(designer);
    panel->SetBounds(20, 20, 150, 90);
    panel->SetCaption("Pannello");
    panel->SetEnabled(false);
    // The point lies in the panel's (20, 20)-(170, 110), so the picture shows the sizer around the
    // panel.
    designer->WidgetMousePress(mbLeft, TShiftState(), 60, 60, false);
    designer->WidgetMouseRelease(mbLeft, TShiftState(), 60, 60);

    TQuilNullSizer placeholder(nullptr);
    placeholder.SetParent(&form);
    placeholder.SetBounds(470, 60, 150, 40);
    placeholder.SetDesigning(true);

    TQuilImage image(nullptr);
    image.SetParent(&form);
    image.SetBounds(330, 120, 270, 270);
    TScrollBar vertical(nullptr), horizontal(nullptr);
    vertical.SetKind(sbVertical);
    vertical.SetParent(&form);
    // The bars touch the image: its right side is at 330 + 270 = 600 and its lower side at 120 +
    // 270 = 390.
    vertical.SetBounds(600, 120, 17, 270);
    horizontal.SetParent(&form);
    horizontal.SetBounds(330, 390, 270, 17);
    image.SetScrollBarVertical(&vertical);
    image.SetScrollBarHorizontal(&horizontal);
    TMetafile picture;
    // These sizes are in hundredths of a millimetre, so the page is 200 x 300 mm.
    picture.SetMMWidth(20000);
    picture.SetMMHeight(30000);
    {
        // The drawing reaches the metafile only when its canvas is destroyed, so this block must
        // close before the picture is used.
        TMetafileCanvas canvas(&picture, nullptr);
        canvas.Brush()->SetColor(clYellow);
        canvas.Ellipse(10, 10, picture.Width() - 10, picture.Height() - 10);
        canvas.Font()->SetSize(60);
        canvas.TextOut(200, 500, "Zoom");
    }
    TPicture holder;
    holder.SetGraphic(&picture);
    image.SetOriginalPicture(&holder);

    form.Widget()->show();
    // Lets the pending show and layout events run before the grab.
    QCoreApplication::processEvents();
    image.Invalidate();
    const QImage shot = form.Widget()->grab().toImage();
    ASSERT_TRUE(shot.save(QString::fromStdString(testsupport::ShotPath("document-kit.png"))));
    EXPECT_EQ(designer->GetSizer()->LinkedControl(), panel);

    // The controls are locals, so they leave the form while it and all of them are still alive.
    for (TControl* c : std::initializer_list<TControl*>{&chart, &label, &clock, &placeholder,
                                                        &image, &vertical, &horizontal})
        c->SetParent(nullptr);
    designer->SetParent(nullptr);
    // Deleting it also takes it off the list of `owner`, which therefore does not free it a second
    // time.
    delete designer;
}
