// Where a person's click leaves the focus: a control that takes input takes
// it; a tool button, its tool bar, the page scroller around it and the
// form's own ground leave it where it was, so that a command of the toolbar
// acts on the control the person was working in.
#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Forms.h"
#include "platform/vcl/gui/Stdctrls.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

namespace {

struct ToolbarForm {
    TForm form{nullptr};
    TEdit* first = NewComponent<TEdit>(&form, "First", &form);
    TEdit* second = NewComponent<TEdit>(&form, "Second", &form);
    TPageScroller* scroller = NewComponent<TPageScroller>(&form, "Scroller", &form);
    TToolBar* bar = NewComponent<TToolBar>(&form, "Bar");
    TToolButton* button = NewComponent<TToolButton>(&form, "Button");
    TActionList* actions = NewComponent<TActionList>(&form, "Actions");
    TAction* action = NewComponent<TAction>(&form, "Command");
    std::string focusedAtRun;

    ToolbarForm() {
        form.SetBounds(0, 0, 400, 300);
        scroller->SetAlign(alTop);
        scroller->SetHeight(40);
        bar->SetParent(scroller);
        scroller->SetControl(bar);
        action->SetActionList(actions);
        action->SetCaption("Comando");
        action->OnExecute = [this](TObject*) { focusedAtRun = Focused(); };
        button->SetParent(bar);
        button->SetAction(action);
        first->SetBounds(10, 100, 120, 24);
        second->SetBounds(10, 140, 120, 24);
        form.Show();
        QApplication::setActiveWindow(form.Widget());
    }
    ~ToolbarForm() { form.Hide(); }

    std::string Focused() {
        for (TWinControl* c : std::initializer_list<TWinControl*>{first, second, scroller, bar,
                                                                  button, &form})
            if (c->Focused()) return c->Name().Str();
        return "(none)";
    }
};

TEST(ClickFocus, AToolbarsClickLeavesTheFocusInTheControlThatHadIt) {
    ToolbarForm f;
    struct Case {
        const char* what;
        QWidget* clicked;
        const char* focused; // afterwards; First had it before
    } const cases[] = {
        {"the tool button", f.button->Widget(), "First"},
        {"the tool bar", f.bar->Widget(), "First"},
        {"the page scroller", f.scroller->Widget(), "First"},
        {"the form's ground", f.form.Widget(), "First"},
        {"another edit", f.second->Widget(), "Second"},
    };
    for (const Case& c : cases) {
        f.first->SetFocus();
        ASSERT_EQ(f.Focused(), "First");
        f.focusedAtRun.clear();
        // Inside the widget, away from its children.
        QPoint at(c.clicked->width() - 2, c.clicked->height() - 2);
        if (c.clicked == f.form.Widget()) at = QPoint(300, 250);
        QTest::mouseClick(c.clicked, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(f.Focused(), c.focused) << c.what;
        if (c.clicked == f.button->Widget()) {
            EXPECT_EQ(f.focusedAtRun, "First") << "the command saw it";
        }
    }
}

} // namespace
