// Boundforms: a shown form over the archive of Condomini.h for the tests of
// the bound controls: the data set "Interni" (not connected), the source
// "Fonte" on it, and an edit "Altro" that takes the focus when a test leaves
// a control.
#pragma once

#include "components/controls/Zorvandatasource.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "tests/support/Condomini.h"
#include "tests/support/Typing.h"

#include <QApplication>
#include <QWidget>
#include <memory>
#include <string>

namespace testsupport {

// Rows of Interni that no unit has: a query with no rows.
inline constexpr const char* kNoInterni = "select * from Interni where idInterno > 100";

class BoundFormTest : public CondominiTest {
protected:
    void SetUp() override {
        CondominiTest::SetUp();
        form.SetBounds(0, 0, 460, 300);
        other.SetName("Altro");
        Place(&other, 300, 260, 100, 24);
        form.Widget()->show();
        QApplication::setActiveWindow(form.Widget());
        dataSet = MakeDataSet("Interni", kInterni);
        source = MakeSource("Fonte", dataSet.get());
    }

    void TearDown() override {
        // The form owns nothing: every control leaves it before it goes.
        for (int i = form.ControlCount() - 1; i >= 0; --i)
            form.Controls(i)->SetParent(nullptr);
    }

    std::unique_ptr<TZorvanDataSource> MakeSource(const char* name, TZorvanDataSet* on) {
        auto made = std::make_unique<TZorvanDataSource>(nullptr);
        made->SetName(name);
        made->SetZorvanDataSet(on);
        return made;
    }

    void Place(TControl* control, int left, int top, int width, int height) {
        control->SetParent(&form);
        control->SetBounds(left, top, width, height);
    }

    // The focus comes to the control and goes to "Altro": one exit.
    void Leave(TWinControl* control) {
        control->SetFocus();
        other.SetFocus();
    }

    // Connected with the cursor on row.
    void ConnectAt(int row) {
        dataSet->SetConnected(true);
        ASSERT_TRUE(dataSet->GetConnected());
        dataSet->SetCurrentRow(row);
    }

    // Whether a client of that name is registered with hub.
    static bool HasClient(const clsComponentNotify* hub, const char* name) {
        for (int i = 0; i < hub->GetClientCount(); ++i)
            if (const clsClient* client = hub->GetClient(i); client && client->Name == name)
                return true;
        return false;
    }

    std::string FieldText(const char* field, int row) {
        return dataSet->GetTextFieldByName(field, row, kPlainField).ToStd();
    }

    TWinControl form{nullptr};
    TCustomEdit other{nullptr};
    std::unique_ptr<TZorvanDataSet> dataSet;
    std::unique_ptr<TZorvanDataSource> source;
};

} // namespace testsupport
