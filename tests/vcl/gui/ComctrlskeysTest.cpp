// The common controls from the keyboard: a date typed whole into the date
// picker, and the page control's keys (Ctrl+Tab, Ctrl+PgDn, the arrows on a
// tab with the focus). Keys go through QTest, so a window's short cuts see
// them first as a person's do.
#include "platform/vcl/gui/Comctrls.h"

#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Forms.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "tests/support/Shots.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(TypedDate, ReadsTheFormsAPersonTypes) {
    const TDateTime newYear = EncodeDate(2024, 1, 1);
    const struct {
        const char* typed;
        TDateTime day; // 0: refused
    } cases[] = {
        {"01/01/2024", newYear},
        {"1/1/2024", newYear},
        {"01012024", newYear},
        {"010124", newYear},
        {"01/01/24", newYear},
        {"01-01-2024", newYear},
        {"01.01.2024", newYear},
        {" 01/01/2024 ", newYear},
        {"29/02/2024", EncodeDate(2024, 2, 29)},
        {"31/02/2024", 0},
        {"31022024", 0},
        {"29/02/2023", 0},
        {"32/01/2024", 0},
        {"01/13/2024", 0},
        {"0101202", 0},
        {"1012024", 0},
        {"01/01/2024 10:30", 0},
        {"", 0},
        {"oggi", 0},
    };
    for (const auto& c : cases) {
        TDateTime day = -1;
        const bool read = ReadTypedDate(c.typed, day);
        EXPECT_EQ(read, c.day != 0) << c.typed;
        if (c.day != 0) {
            EXPECT_DOUBLE_EQ(day, c.day) << c.typed;
        }
        if (c.day == 0) {
            EXPECT_DOUBLE_EQ(day, -1) << c.typed << ": left as it was";
        }
    }
}

// A picker that counts what it refused.
class Picker : public TDateTimePicker {
public:
    using TDateTimePicker::TDateTimePicker;
    std::vector<std::string> refused;
    // What the field showed while each refusal was said.
    std::vector<std::string> shownThen;

protected:
    void TypedDateRefused(const AnsiString& typed) override {
        refused.push_back(typed.Str());
        shownThen.push_back(Widget()->findChild<QLineEdit*>()->text().toStdString());
    }
};

// A window with a picker and an edit after it.
struct DateForm {
    TForm form{nullptr};
    Picker* picker = new Picker(&form);
    TEdit* after = new TEdit(&form);
    DateForm() {
        form.SetBounds(0, 0, 300, 200);
        picker->SetParent(&form);
        picker->SetBounds(10, 10, 120, 24);
        after->SetParent(&form);
        after->SetBounds(10, 50, 120, 24);
        form.Show();
        QApplication::setActiveWindow(form.Widget());
        picker->SetFocus();
    }
    ~DateForm() { form.Hide(); }
    void Type(const char* text) {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(picker->Widget(), *c);
    }
};

TEST(DatePicker, TakesADateTypedOverAnEmptyOrAFilledFieldWhenLeft) {
    const struct {
        const char* what;
        const char* typed;
        Qt::Key leave;
        TDateTime day; // 0: refused
    } cases[] = {
        {"slashes, Tab", "01/01/2024", Qt::Key_Tab, EncodeDate(2024, 1, 1)},
        {"one-digit fields, Enter", "5/3/2024", Qt::Key_Return, EncodeDate(2024, 3, 5)},
        {"digits alone, Tab", "31122023", Qt::Key_Tab, EncodeDate(2023, 12, 31)},
        {"a two-digit year, Tab", "01/01/24", Qt::Key_Tab, EncodeDate(2024, 1, 1)},
        {"a day that does not exist, Tab", "31/02/2024", Qt::Key_Tab, 0},
        {"its digits alone, Enter", "31022024", Qt::Key_Return, 0},
    };
    const TDateTime held = EncodeDate(2025, 6, 15) + 0.5;
    for (const bool empty : {true, false}) {
        for (const auto& c : cases) {
            const std::string label = std::string(c.what) + (empty ? " (empty)" : " (filled)");
            DateForm f;
            if (empty)
                f.picker->SetEmpty();
            else
                f.picker->SetDate(held);
            f.Type(c.typed);
            QTest::keyClick(f.picker->Widget(), c.leave);
            if (c.day != 0) {
                EXPECT_FALSE(f.picker->Empty()) << label;
                // A filled field's time of day rides along.
                EXPECT_DOUBLE_EQ(f.picker->Date(), empty ? c.day : c.day + 0.5) << label;
                EXPECT_TRUE(f.picker->refused.empty()) << label;
            } else {
                EXPECT_EQ(f.picker->Empty(), empty) << label;
                if (!empty) {
                    EXPECT_DOUBLE_EQ(f.picker->Date(), held) << label;
                }
                EXPECT_EQ(f.picker->refused, std::vector<std::string>{c.typed}) << label;
            }
            EXPECT_EQ(f.picker->Text(), f.picker->Empty()
                                            ? AnsiString()
                                            : FormatDateTime("dd/mm/yyyy", f.picker->Date()))
                << label;
        }
    }
}

TEST(DatePicker, EscapeDropsTheTypedTextAndBackspaceTakesBackACharacter) {
    DateForm f;
    f.picker->SetDate(EncodeDate(2025, 6, 15));
    f.Type("01/01/20");
    QTest::keyClick(f.picker->Widget(), Qt::Key_Escape);
    QTest::keyClick(f.picker->Widget(), Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(f.picker->Date(), EncodeDate(2025, 6, 15));
    EXPECT_TRUE(f.picker->refused.empty());
    f.picker->SetFocus();
    f.Type("01/01/20245");
    QTest::keyClick(f.picker->Widget(), Qt::Key_Backspace);
    QTest::keyClick(f.picker->Widget(), Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(f.picker->Date(), EncodeDate(2024, 1, 1));
}

// As found by hand: over a refused 31/02/2024, Ctrl+A said the refusal
// again and the date typed next was lost; and while the refusal was said
// the field showed the date of before. Now the refusal is said once, over
// the text it refuses, and Ctrl+A, Ctrl+C and the date typed next act on
// that text.
TEST(DatePicker, ARefusedDateIsSaidOnceOverItselfAndSelectingItReadsNothing) {
    DateForm f;
    f.picker->SetDate(EncodeDate(2025, 6, 15));
    f.Type("31/02/2024");
    QTest::keyClick(f.picker->Widget(), Qt::Key_Return);
    EXPECT_EQ(f.picker->refused, std::vector<std::string>{"31/02/2024"});
    EXPECT_EQ(f.picker->shownThen, std::vector<std::string>{"31/02/2024"});
    QTest::keyClick(f.picker->Widget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f.picker->Widget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(f.picker->refused.size(), 1u) << "selecting and copying read nothing";
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("31/02/2024"));
    f.Type("28/02/2024");
    QTest::keyClick(f.picker->Widget(), Qt::Key_Tab);
    EXPECT_EQ(f.picker->refused.size(), 1u);
    EXPECT_DOUBLE_EQ(f.picker->Date(), EncodeDate(2024, 2, 28));
}

// A window holding a page control of three pages; the first page holds an
// edit and a page control of two pages of its own, with an edit on its
// first.
struct PageForm {
    TForm form{nullptr};
    TPageControl* outer = new TPageControl(&form);
    TTabSheet* pages[3];
    TEdit* edit = new TEdit(&form);
    TPageControl* inner = new TPageControl(&form);
    TTabSheet* innerPages[2];
    TEdit* innerEdit = new TEdit(&form);
    int changes = 0;
    PageForm() {
        form.SetBounds(0, 0, 500, 400);
        outer->SetParent(&form);
        outer->SetBounds(0, 0, 480, 380);
        const char* captions[] = {"Usi", "Tariffe", "Voci"};
        for (int i = 0; i < 3; ++i) {
            pages[i] = new TTabSheet(&form);
            pages[i]->SetCaption(captions[i]);
            pages[i]->SetPageControl(outer);
        }
        edit->SetParent(pages[0]);
        edit->SetBounds(10, 10, 100, 24);
        inner->SetParent(pages[0]);
        inner->SetBounds(10, 50, 300, 200);
        for (int i = 0; i < 2; ++i) {
            innerPages[i] = new TTabSheet(&form);
            innerPages[i]->SetCaption(i == 0 ? "Riparto" : "Rateazione");
            innerPages[i]->SetPageControl(inner);
        }
        innerEdit->SetParent(innerPages[0]);
        innerEdit->SetBounds(10, 10, 100, 24);
        outer->OnChange = [this](TObject*) { ++changes; };
        form.Show();
        QApplication::setActiveWindow(form.Widget());
    }
    ~PageForm() { form.Hide(); }
};

TEST(PageControl, CtrlTabAndCtrlPageKeysTurnTheOutermostPageControlAroundTheFocus) {
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int from, page;
    } turns[] = {
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 0, 1},
        {"Ctrl+PgDn", Qt::Key_PageDown, Qt::ControlModifier, 1, 2},
        {"Ctrl+Tab from the last", Qt::Key_Tab, Qt::ControlModifier, 2, 0},
        {"Ctrl+Shift+Tab from the first", Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier,
         0, 2},
        {"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier, 0, 2},
        {"Ctrl+PgUp from a tab", Qt::Key_PageUp, Qt::ControlModifier, 2, 1},
    };
    for (const auto& t : turns) {
        // From an edit deep inside, the outer control turns; the focus then
        // stands on its tabs.
        PageForm f;
        f.outer->SetActivePage(f.pages[t.from]);
        if (f.outer->ActivePage() == f.pages[0])
            f.innerEdit->SetFocus();
        else
            f.outer->SetFocus();
        QTest::keyClick(QApplication::focusWidget(), t.key, t.modifiers);
        EXPECT_EQ(f.outer->ActivePageIndex(), t.page) << t.what;
        EXPECT_EQ(f.inner->ActivePageIndex(), 0) << t.what << ": the inner one stays";
        EXPECT_EQ(f.changes, 1) << t.what << ": a user's pick";
        EXPECT_EQ(FindControl(GetFocus()), f.outer) << t.what;
    }
}

TEST(PageControl, ATabWithTheFocusShowsItAndTurnsWithTheArrows) {
    PageForm f;
    f.edit->SetFocus();
    // Tab goes from the edit to the inner control's tabs, the next in order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto* bar = qobject_cast<QTabBar*>(QApplication::focusWidget());
    ASSERT_NE(bar, nullptr) << "a tab bar has the focus";
    EXPECT_EQ(FindControl(GetFocus()), f.inner);
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(f.inner->ActivePageIndex(), 1);
    QTest::keyClick(bar, Qt::Key_Left);
    EXPECT_EQ(f.inner->ActivePageIndex(), 0);
    f.outer->SetFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(f.outer->ActivePageIndex(), 1);
    EXPECT_EQ(f.changes, 1);
    QApplication::processEvents();
    f.form.Widget()->grab().toImage().save(
        QString::fromStdString(testsupport::ShotPath("scheda-con-il-fuoco.png")));
}

} // namespace
