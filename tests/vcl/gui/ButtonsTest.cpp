/*
 * Checks the button that carries a predefined kind, first through its properties alone and then
 * through a real click on a shown form. Setting a kind overwrites caption, modal result and the
 * default and cancel flags, and the click must arrive at OnClick with the button as sender.
 */
#include "platform/vcl/gui/Buttons.h"

#include "platform/vcl/gui/Forms.h"
#include "tests/support/Input.h"

#include <QApplication>
#include <gtest/gtest.h>

TEST(BitBtn, StartsCustomAndAKindBringsItsCaptionAndResult) {
    TBitBtn button(nullptr);
    EXPECT_EQ(button.Kind(), bkCustom);
    EXPECT_EQ(button.Spacing(), 4);
    button.SetCaption("<");
    button.SetModalResult(mrNone);

    struct Case {
        TBitBtnKind kind;
        const char* caption;
        TModalResult result;
        bool isDefault, isCancel; // what Enter and Escape click
    } cases[] = {{bkOK, "OK", mrOk, true, false},
                 {bkCancel, "Cancel", mrCancel, false, true},
                 {bkYes, "&Yes", mrYes, true, false},
                 {bkNo, "&No", mrNo, false, true}};
    // One button runs through all the kinds in turn, so each must also clear what the one before
    // set: bkCancel has to switch off the Default that bkOK switched on.
    for (const Case& c : cases) {
        button.SetKind(c.kind);
        EXPECT_EQ(button.Caption(), c.caption) << c.caption;
        EXPECT_EQ(button.ModalResult(), c.result) << c.caption;
        EXPECT_EQ(button.Default(), c.isDefault) << c.caption;
        EXPECT_EQ(button.Cancel(), c.isCancel) << c.caption;
    }
    // Back to custom: what the last kind set stays until changed by hand.
    button.SetKind(bkCustom);
    EXPECT_EQ(button.Caption(), "&No");
    EXPECT_TRUE(button.Cancel());
    button.SetSpacing(-1);
    EXPECT_EQ(button.Spacing(), -1);
}

TEST(BitBtn, AMouseClickReachesOnClickWithTheButtonAsSender) {
    TForm form(nullptr);
    // The form is the button's owner as well as its parent, so nothing here deletes the button.
    auto* button = new TBitBtn(&form);
    button->SetParent(&form);
    button->SetBounds(10, 10, 40, 22);
    button->SetCaption(">");
    button->SetTag(2);
    form.Show();
    int tag = -1;
    button->OnClick = [&](TObject* sender) {
        if (auto* clicked = dynamic_cast<TBitBtn*>(sender)) tag = clicked->Tag();
    };
    // (20, 11) is half of the 40 by 22 size; press and release at the same point make one click.
    vcltest::SendMouse(button, QEvent::MouseButtonPress, 20, 11);
    vcltest::SendMouse(button, QEvent::MouseButtonRelease, 20, 11);
    EXPECT_EQ(tag, 2);
    form.Hide();
}
