// A lookup combo's drop-down is a handler: what fails in it reaches the
// layer, which shows it, instead of leaving an empty list without a word.
#include "components/controls/Zorvancombobox.h"
#include "components/controls/Zorvandataset.h"
#include "platform/vcl/core/Sysutils.h"
#include "tests/support/Boundforms.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class Combo : public TZorvanComboBox {
public:
    using TZorvanComboBox::DropDown;
    using TZorvanComboBox::TZorvanComboBox;
};

class ComboError : public testsupport::BoundFormTest {
protected:
    void SetUp() override {
        BoundFormTest::SetUp();
        view = MakeDataSet("Vista", testsupport::kCondomini);
        viewSource = MakeSource("FonteVista", view.get());
        view->SetConnected(true);
        dataSet->SetConnected(true);
        Place(&combo, 10, 10, 160, 24);
        combo.FieldName = "Nome";
        combo.ViewFieldName = "Nome";
        combo.ViewKeyFieldName = "Nome";
        combo.SetZorvanDataSource(source.get());
        combo.SetViewDataSource(viewSource.get());
    }
    void TearDown() override {
        combo.SetParent(nullptr);
        BoundFormTest::TearDown();
    }

    std::unique_ptr<TZorvanDataSet> view;
    std::unique_ptr<TZorvanDataSource> viewSource;
    Combo combo{nullptr};
};

// Before, the exception was swallowed and the list stayed as it was.
TEST_F(ComboError, WhatTheDropDownsHandlerRaisesReachesTheCaller) {
    combo.DropDown();
    const int listed = combo.Items()->Count();
    ASSERT_GT(listed, 0);
    combo.OnEnter = [](TObject*) { throw Exception("Elenco non disponibile."); };
    try {
        combo.DropDown();
        ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Elenco non disponibile.");
    }
    // The handler runs first: the list is the one shown before.
    EXPECT_EQ(combo.Items()->Count(), listed);
}

} // namespace
