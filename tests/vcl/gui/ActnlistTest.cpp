/*
 * Checks how one action drives the controls linked to it, together with short cut packing and
 * menus. A click on a tool button or menu item runs through its action: the action list's event
 * comes first and may end the matter, then the action's own handler runs, and a disabled action
 * does neither. Changes of caption or enabled state travel the other way, from the action to its
 * controls and their Qt widgets. Handlers here are lambdas that count runs or record their order.
 */
#include "platform/vcl/gui/Actnlist.h"

#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Menus.h"

#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(ShortCut, PacksTheKeyAndShiftAndNamesThem) {
    // The packed value is the key code plus one bit per modifier: 0x4000 for Ctrl and 0x2000 for
    // Shift. Ctrl+Shift+A is therefore 0x41 + 0x4000 + 0x2000 = 0x6041. Key names are the Italian
    // ones, hence Canc for the delete key.
    struct Case {
        WORD key;
        TShiftState shift;
        TShortCut packed;
        const char* text;
    } cases[] = {
        {VK_F11, {}, 0x7A, "F11"},
        {VK_F12, {ssCtrl}, 0x407B, "Ctrl+F12"},
        {'A', {ssCtrl, ssShift}, 0x6041, "Ctrl+Shift+A"},
        {VK_DELETE, {ssCtrl}, 0x402E, "Ctrl+Canc"},
        // A mouse button in the shift state is no part of a short cut.
        {'S', {ssCtrl, ssLeft}, 0x4053, "Ctrl+S"},
    };
    for (const Case& c : cases) {
        TShortCut sc = ShortCut(c.key, c.shift);
        EXPECT_EQ(sc, c.packed) << c.text;
        EXPECT_EQ(ShortCutToText(sc), c.text);
    }
    EXPECT_EQ(ShortCutToText(scNone), "");
}

TEST(Action, ExecuteRunsTheHandlerOnlyWhenEnabled) {
    TActionList list(nullptr);
    auto* action = new TAction(&list);
    action->SetActionList(&list);
    EXPECT_EQ(list.ActionCount(), 1);
    // Without a handler Execute answers false, even though the action is enabled and in a list.
    EXPECT_FALSE(action->Execute()) << "no handler";
    int runs = 0;
    action->OnExecute = [&](TObject* sender) {
        EXPECT_EQ(sender, action);
        ++runs;
    };
    EXPECT_TRUE(action->Execute());
    action->SetEnabled(false);
    EXPECT_FALSE(action->Execute());
    EXPECT_EQ(runs, 1);
    // Deleting an action takes it out of its list, so the list keeps no pointer to it.
    delete action;
    EXPECT_EQ(list.ActionCount(), 0);
}

// The list's event comes before every action of the list, however it is run
// (its button, its menu item, Execute from code), and may stop it there.
TEST(Action, TheListsEventComesFirstAndMayStopTheAction) {
    TActionList list(nullptr);
    TAction save(nullptr), other(nullptr);
    TAction* actions[] = {&save, &other};
    for (TAction* a : actions)
        a->SetActionList(&list);
    std::vector<std::string> seen;
    save.OnExecute = [&](TObject*) { seen.push_back("save"); };
    other.OnExecute = [&](TObject*) { seen.push_back("other"); };
    bool stop = false;
    // Writes handled on each call from stop, which is captured by reference, so the same handler
    // first lets actions pass and later stops them.
    list.OnExecute = [&](TAction* a, bool& handled) {
        seen.push_back(a == &save ? "list: save" : "list: other");
        handled = stop;
    };
    TToolButton button(nullptr);
    button.SetAction(&save);
    TMenuItem item(nullptr);
    item.SetAction(&other);

    button.Click();
    item.Click();
    EXPECT_EQ(seen, (std::vector<std::string>{"list: save", "save", "list: other", "other"}));
    seen.clear();
    stop = true;
    // Answers true although save's own handler does not run: being handled by the list counts as
    // executed.
    EXPECT_TRUE(save.Execute()) << "dealt with by the list";
    item.Click();
    EXPECT_EQ(seen, (std::vector<std::string>{"list: save", "list: other"}));
    // A disabled action never reaches the list.
    seen.clear();
    other.SetEnabled(false);
    EXPECT_FALSE(other.Execute());
    EXPECT_TRUE(seen.empty());
    // Unlinks the actions by hand while they and the list are all still alive.
    for (TAction* a : actions)
        a->SetActionList(nullptr);
}

TEST(Action, LinkedControlsFollowItAndForgetItWhenItGoes) {
    // Held by pointer so that it can be destroyed in the middle of the test, while the button and
    // the item live on.
    auto action = std::make_unique<TAction>(nullptr);
    action->SetCaption("Salva archivio");
    action->SetHint("Salva l'archivio");
    action->SetShortCut(ShortCut('S', {ssCtrl}));
    int runs = 0;
    action->OnExecute = [&](TObject*) { ++runs; };

    TToolButton button(nullptr);
    button.SetAction(action.get());
    TMenuItem item(nullptr);
    item.SetAction(action.get());
    EXPECT_EQ(button.Caption(), "Salva archivio");
    EXPECT_EQ(item.Caption(), "Salva archivio");
    EXPECT_EQ(item.ShortCut(), ShortCut('S', {ssCtrl}));

    action->SetCaption("Salva");
    // The caption was changed after linking, and the Qt widget itself must show it, not only the
    // control's property.
    EXPECT_EQ(static_cast<QToolButton*>(button.Widget())->text(), "Salva");
    // The hint with the action's key after it, as the VCL's hints show it.
    EXPECT_EQ(static_cast<QToolButton*>(button.Widget())->toolTip(), "Salva l'archivio (Ctrl+S)");
    button.Click();
    item.Click();
    EXPECT_EQ(runs, 2);
    action->SetEnabled(false);
    EXPECT_FALSE(button.Widget()->isEnabled());
    EXPECT_FALSE(item.Enabled());

    // Destroying the action must clear the link in both controls. The clicks that follow then have
    // no action to reach, and the count stays at 2.
    action.reset();
    EXPECT_EQ(button.Action(), nullptr);
    EXPECT_EQ(item.Action(), nullptr);
    button.Click();
    item.Click();
    EXPECT_EQ(runs, 2);
}

TEST(Menu, ItemsKeepTheirOrderAndSeparatorsAreNeverClicked) {
    TMainMenu menu(nullptr);
    TAction open(nullptr), merge(nullptr);
    open.SetCaption("Carica archivio...");
    merge.SetCaption("Unisci archivio...");
    int opens = 0;
    open.OnExecute = [&](TObject*) { ++opens; };
    auto* file = new TMenuItem(&menu);
    file->SetCaption("&File");
    menu.Items()->Add(file);
    // The null entry stands for the separator. The cast is needed because the elements of a braced
    // list in a range-based for must all have the same type.
    for (TAction* a : {&open, static_cast<TAction*>(nullptr), &merge}) {
        auto* item = new TMenuItem(&menu);
        if (a)
            item->SetAction(a);
        else
            item->SetCaption("-");
        file->Add(item);
    }
    ASSERT_EQ(file->Count(), 3);
    EXPECT_TRUE(file->Items(1)->IsLine());
    // An index equal to the count answers null and does not fail.
    EXPECT_EQ(file->Items(3), nullptr);
    // Clicking the separator adds nothing: the single run counted below comes from item 0.
    file->Items(1)->Click();
    file->Items(0)->Click();
    EXPECT_EQ(opens, 1);

    // The root item is not shown itself; its children become the entries of the given QMenu, so
    // the only entry is File, with its three items in a submenu.
    QMenu shown;
    menu.Items()->FillQMenu(&shown);
    ASSERT_EQ(shown.actions().size(), 1);
    QMenu* sub = shown.actions()[0]->menu();
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->actions().size(), 3);
    EXPECT_EQ(sub->actions()[0]->text(), "Carica archivio...");
    EXPECT_TRUE(sub->actions()[1]->isSeparator());
    // Triggering the Qt action takes the same route as Click on the item, and brings the count
    // from 1 to 2.
    sub->actions()[0]->trigger();
    EXPECT_EQ(opens, 2);
}
