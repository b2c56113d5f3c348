// The print page and the panes' tool strip are made from their rows
// (app/righe/Stampe*.def, the pages' rows): each control stands on the
// parent, at the place and with the caption, data and picture its row
// gives, in the rows' order.
#include "app/Mainnimbra.h"
#include "app/Paginastampe.h"
#include "app/righe/Pagine.h"
#include "components/controls/Zorvancheckbox.h"
#include "components/controls/Zorvandatasource.h"
#include "components/controls/Zorvanedit.h"
#include "components/controls/Zorvanmemo.h"
#include "components/controls/Zorvanradiogroup.h"
#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Extctrls.h"
#include "platform/vcl/gui/Imglist.h"
#include "platform/vcl/gui/Menus.h"
#include "platform/vcl/gui/Scrollbar.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "print/Quilgrid.h"
#include "print/Quilgridcontainer.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace {

// A bound control's data source and field, as its row names them.
template <class T>
void ExpectBound(TfrmMainNimbra& w, const char* name, const char* source, const char* field) {
    // The lookup asks for the class the caller expects, so a control made with another class fails
    // here rather than at the comparisons below. A fatal assertion leaves only this helper; the
    // caller goes on with its next statement.
    auto* c = w.Find<T>(name);
    ASSERT_NE(c, nullptr) << name << " has the wrong class";
    // Compares the component itself, not its name: the control must point to the data source that
    // this same window holds under the row's name.
    EXPECT_EQ(c->GetZorvanDataSource(), w.Find<TZorvanDataSource>(source)) << name;
    EXPECT_EQ(c->GetFieldName(), field) << name;
}

// Each row of the included list expands into a block of checks on one window. No archive is opened
// here, so the test looks at what building the window alone gives.
TEST(MainWindowRows, ThePrintPageControlsStandWhereTheirRowsPutThem) {
    TfrmMainNimbra w(nullptr);
    // The rows name their kind with these bare words, and the macro pastes them into comparisons,
    // so every word used in the kind column needs an enumerator here. ScrollBar, VScrollBar,
    // Panel, Preview and Edit have no branch of their own: for them only parent, alignment and
    // place are checked.
    enum Kind {
        ScrollBar,
        VScrollBar,
        Panel,
        Preview,
        Label,
        Mark,
        Guide,
        Memo,
        Radio,
        Check,
        Edit
    };
// Parent, name and source are turned into strings for the lookups; the other columns are pasted as
// expressions. What is compared depends on the alignment: with alNone and a height above 0, left,
// top and height must match; with alTop or alBottom only the height, since the alignment settles
// the rest; otherwise the alignment alone. The width is not compared. A source of none skips the
// binding check, which covers memos and radio groups. Marks and guides must start hidden.
#define NIMBRA_PRINT_CONTROL(parent, name, kind, align, left, top, width, height, caption, source, \
                             field)                                                                \
    {                                                                                              \
        SCOPED_TRACE(#name);                                                                       \
        auto* c = w.Find<TControl>(#name);                                                         \
        ASSERT_NE(c, nullptr);                                                                     \
        EXPECT_EQ(c->Parent(), w.Find<TWinControl>(#parent));                                      \
        EXPECT_EQ(c->Align(), align);                                                              \
        if (align == alNone && height > 0) {                                                       \
            EXPECT_EQ(c->Left(), left);                                                            \
            EXPECT_EQ(c->Top(), top);                                                              \
            EXPECT_EQ(c->Height(), height);                                                        \
        }                                                                                          \
        if ((align == alTop || align == alBottom) && height > 0) {                                 \
            EXPECT_EQ(c->Height(), height);                                                        \
        }                                                                                          \
        if (std::string_view(#source) != "none") {                                                 \
            if (kind == Memo) {                                                                    \
                ExpectBound<TZorvanMemo>(w, #name, #source, field);                                \
            }                                                                                      \
            if (kind == Radio) {                                                                   \
                ExpectBound<TZorvanRadioGroup>(w, #name, #source, field);                          \
            }                                                                                      \
        }                                                                                          \
        if (kind == Label) {                                                                       \
            EXPECT_EQ(w.Find<TLabel>(#name)->Caption(), caption);                                  \
        }                                                                                          \
        if (kind == Check) {                                                                       \
            EXPECT_EQ(w.Find<TZorvanCheckBox>(#name)->Caption(), caption);                         \
        }                                                                                          \
        if (kind == Radio) {                                                                       \
            EXPECT_EQ(w.Find<TZorvanRadioGroup>(#name)->Caption(), caption);                       \
        }                                                                                          \
        if (kind == Mark || kind == Guide) {                                                       \
            EXPECT_FALSE(c->Visible());                                                            \
        }                                                                                          \
    }
#include "app/righe/Stampecontrolli.def"
#undef NIMBRA_PRINT_CONTROL
    // The rows' members are the controls the page's code works with.
    EXPECT_EQ(w.Stampe().grdPrint->Parent(), w.Stampe().panAnteprima);
    EXPECT_EQ(w.Stampe().rdgSubKey->Parent(), w.Stampe().panConfiguraModulo);
    // This text is the step to which the designer snaps positions. With 10, a pointer at 100
    // pixels, about 264.6 tenths of a millimetre at 96 dpi, is told as 260.
    EXPECT_EQ(w.Stampe().txtRound->Text(), "10");
}

// The order of the rows is part of what is tested: a button's picture is found by its position in
// the list, so a row put in the middle shifts the picture of each button after it.
TEST(MainWindowRows, ThePreviewButtonsTakeTheirPicturesInTheRowsOrder) {
    TfrmMainNimbra w(nullptr);
    // Serves twice: as the picture index expected of the current row, 0 for the first and 1 for
    // the second, and after the last row as the number of rows.
    int n = 0;
// The button column is used both as a member of the page and, as a string, as a component name, so
// the member must point to the component of that name. A held button is one whose style is
// tbsCheck. The glyph column is not compared; only the index is.
#define NIMBRA_PREVIEW_BUTTON(button, caption, glyph, held)                                        \
    {                                                                                              \
        SCOPED_TRACE(#button);                                                                     \
        ASSERT_NE(w.Stampe().button, nullptr);                                                     \
        EXPECT_EQ(w.Stampe().button, w.Find<TToolButton>(#button));                                \
        EXPECT_EQ(w.Stampe().button->Parent(), w.Stampe().tlbAnteprima);                               \
        EXPECT_EQ(w.Stampe().button->Caption(), caption);                                          \
        EXPECT_EQ(w.Stampe().button->ImageIndex(), n++);                                           \
        EXPECT_EQ(w.Stampe().button->Style() == tbsCheck, held);                                   \
    }
#include "app/righe/Stampeanteprima.def"
#undef NIMBRA_PREVIEW_BUTTON
    // By now n is the number of rows, so a picture too many or too few in the list shows here even
    // when each index matched.
    EXPECT_EQ(w.imgToolBar->Count(), n);
}

// Runs in two passes, the strips first and then the fields inside them. The fields' parents are
// looked up by the strip names that the first pass has checked.
TEST(MainWindowRows, TheDesignerStripsHoldTheCurrentCellsFieldsInOrder) {
    TfrmMainNimbra w(nullptr);
// The gap column is compared with the margin rows and the spare column with the column that sizes
// itself. The height column is not compared.
#define NIMBRA_STRIP(strip, columns, height, gap, spare)                                           \
    {                                                                                              \
        auto* s = w.Find<TQuilGridContainer>(#strip);                                              \
        ASSERT_NE(s, nullptr) << #strip;                                                           \
        EXPECT_EQ(s->Parent(), w.Find<TWinControl>("tbsAnteprima")) << #strip;                     \
        EXPECT_EQ(s->ColumnCount(), columns) << #strip;                                            \
        EXPECT_EQ(s->MarginRows(), gap) << #strip;                                                 \
        EXPECT_EQ(s->AutoSizeColumn(), spare) << #strip;                                           \
        EXPECT_FALSE(s->Visible()) << #strip " shows only while a template is configured";         \
    }
#include "app/righe/Stampestrisce.def"
#undef NIMBRA_STRIP
    // Each field's caption, then its edit, then its button, in tab order.
    TWinControl* before = nullptr;
// Here before holds the last control of the preceding row, its button if it has one, else its
// edit. The order is thus checked along the whole strip: caption, edit, button, then the next
// row's caption. Tab order counts within one parent, so the link is skipped when a row starts
// another strip. The button column is a string, and an empty one means the field has no button.
// Every edit must be bound to datCelleModulo.
#define NIMBRA_STRIP_FIELD(strip, captionPanel, caption, edit, field, width, button)               \
    {                                                                                              \
        SCOPED_TRACE(#edit);                                                                       \
        auto* s = w.Find<TQuilGridContainer>(#strip);                                              \
        auto* p = w.Find<TPanel>(#captionPanel);                                                   \
        ASSERT_NE(p, nullptr);                                                                     \
        EXPECT_EQ(p->Parent(), s);                                                                 \
        EXPECT_EQ(p->Caption(), caption);                                                          \
        ExpectBound<TZorvanEdit>(w, #edit, "datCelleModulo", field);                               \
        auto* e = w.Find<TZorvanEdit>(#edit);                                                      \
        EXPECT_EQ(e->Parent(), s);                                                                 \
        EXPECT_EQ(e->Width(), width);                                                              \
        if (before && before->Parent() == s) {                                                     \
            EXPECT_LT(before->TabOrder(), p->TabOrder());                                          \
        }                                                                                          \
        EXPECT_LT(p->TabOrder(), e->TabOrder());                                                   \
        before = e;                                                                                \
        if (*button) {                                                                             \
            auto* b = w.Find<TButton>(button);                                                     \
            ASSERT_NE(b, nullptr);                                                                 \
            EXPECT_EQ(b->Parent(), s);                                                             \
            EXPECT_LT(e->TabOrder(), b->TabOrder());                                               \
            before = b;                                                                            \
        }                                                                                          \
    }
#include "app/righe/Stampestriscecampi.def"
#undef NIMBRA_STRIP_FIELD
    // The rows give these buttons as strings, so the macro cannot reach the page's members; the
    // two members are compared with the named components here.
    EXPECT_EQ(w.Stampe().cmdMacro, w.Find<TButton>("cmdMacro"));
    EXPECT_EQ(w.Stampe().cmdSfondo, w.Find<TButton>("cmdSfondo"));
}

TEST(MainWindowRows, ThePopUpMenuAndThePaneBarFollowTheirRows) {
    TfrmMainNimbra w(nullptr);
    // Fatal, because the rows below go through this menu to reach their items.
    ASSERT_NE(w.Stampe().popCelle, nullptr);
    EXPECT_EQ(w.Stampe().grdPrint->PopupMenu(), w.Stampe().popCelle);
    // Position of the next item: the first row must be item 0, the second item 1, and so on.
    int n = 0;
// The item at the row's position must be the very component of the row's name, so two items
// swapped fail even if both exist.
#define NIMBRA_POPUP(item, caption)                                                                \
    {                                                                                              \
        TMenuItem* m = w.Stampe().popCelle->Items()->Items(n++);                                            \
        ASSERT_NE(m, nullptr) << #item;                                                            \
        EXPECT_EQ(m, w.FindComponent(#item));                                                      \
        EXPECT_EQ(m->Caption(), caption);                                                          \
    }
#include "app/righe/Stampemenu.def"
#undef NIMBRA_POPUP
    // Catches items in the menu beyond those the rows list.
    EXPECT_EQ(w.Stampe().popCelle->Items()->Count(), n);

    // These rows are a table read at run time, not a list expanded by a macro, so every name is
    // already a string. Each row gives one bar at the top of its sheet and one button on that bar.
    for (const mainnimbra::PaneBarRow& row : mainnimbra::kPaneBars) {
        auto* bar = w.Find<TToolBar>(row.bar);
        auto* button = w.Find<TToolButton>(row.button);
        ASSERT_NE(bar, nullptr) << row.bar;
        EXPECT_EQ(bar->Parent(), w.Find<TWinControl>(row.sheet));
        EXPECT_EQ(bar->Align(), alTop);
        ASSERT_NE(button, nullptr) << row.button;
        EXPECT_EQ(button->Parent(), bar);
        EXPECT_EQ(button->Caption(), row.caption);
    }
    // The window's own members must point to the components made under these names.
    EXPECT_EQ(w.tlbParametri, w.Find<TToolBar>("tlbParametri"));
    EXPECT_EQ(w.cmdParametro, w.Find<TToolButton>("cmdParametro"));
}

// A pane's button that names an action in its row shows that action and
// runs it.
TEST(MainWindowRows, APaneButtonStandingForAnActionTakesItsCaptionAndRunsIt) {
    TfrmMainNimbra w(nullptr);
    // No archive is open: the gate before the commands, which would stop
    // them and say so, has tests of its own.
    w.Find<TActionList>("act")->OnExecute = nullptr;
    // Counts the rows really tested, for the check after the loop.
    int buttons = 0;
    for (const mainnimbra::FieldRow& row : mainnimbra::kFields) {
        // For a button row the field column holds the name of an action; when it is empty the
        // button stands for no action and is passed over.
        if (row.kind != mainnimbra::fkButton || !*row.field) continue;
        ++buttons;
        SCOPED_TRACE(row.name);
        auto* b = w.Find<TButton>(row.name);
        auto* action = w.Find<TAction>(row.field);
        ASSERT_NE(b, nullptr);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(b->Caption(), action->Caption());
        EXPECT_EQ(b->Hint(), action->Hint());
        int runs = 0;
        // Replaces the action's own handler, so the click is counted and the real command does not
        // run. The counter lives only for this row, so the click must come within the same pass.
        action->OnExecute = [&runs](TObject*) { ++runs; };
        ASSERT_TRUE(b->OnClick);
        // Calls the button's handler directly, with the button as sender. The count must be
        // exactly 1: 0 would mean the button does not lead to its action, 2 that it runs it twice.
        b->OnClick(b);
        EXPECT_EQ(runs, 1);
    }
    // Without this the test would pass having checked nothing if no row named an action.
    EXPECT_GT(buttons, 0);
}

} // namespace
