// Dialogostile: the print style dialog over a preview grid of its own (an A4
// page with the style "prova" of frame 340), where any message box or dialog
// that a test did not answer fails it.
#pragma once

#include "app/Style.h"
#include "platform/vcl/core/Modal.h"
#include "print/Quilgrid.h"
#include "print/Quilstyle.h"

#include <gtest/gtest.h>
#include <memory>

namespace apptest {

class DialogoStile : public ::testing::Test {
protected:
    void SetUp() override {
        grid = std::make_unique<TQuilGrid>(nullptr);
        grid->SetPageWidthDmm(2100);
        grid->SetPageHeightDmm(2970);
        style = grid->GetStyleP(grid->NeedStyle("prova", 340));
        ASSERT_NE(style, nullptr);
        dialog = std::make_unique<TfrmStyle>(nullptr);
    }

    // Every message box or dialog the test did not expect fails it.
    TModalHookScope strict_{[](TModalRequest& r) {
        ADD_FAILURE() << "unexpected modal request: " << r.Text.Str();
        return IDCANCEL;
    }};
    std::unique_ptr<TQuilGrid> grid;
    TQuilStyle* style = nullptr;
    std::unique_ptr<TfrmStyle> dialog;
};

} // namespace apptest
