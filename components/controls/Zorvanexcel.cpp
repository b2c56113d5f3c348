#include "components/controls/Zorvanexcel.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Scopes.h"
#include "components/controls/Zorvandataset.h"
#include "platform/ole/Spreadsheet.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "utilities/core/Utilitiescomuni.h"

#include <string_view>
#include <vector>

using quilbase::clsString;

namespace {

// A command with the system default locale, which every call passes.
template <class Command> Command Sys(const char* name) {
    Command command(name);
    command.SetLocale(LOCALE_SYSTEM_DEFAULT);
    return command;
}

// The automation values of the class. The ones nothing calls stay declared,
// as the export was written with them.
struct ExcelCommands {
    const Variant covFalse{false};
    const Variant covTrue{true};
    const Function WorkbooksP = Sys<Function>("Workbooks");
    const Function OpenF = Sys<Function>("Open");
    const Function SaveAsF = Sys<Function>("SaveAs");
    const Function CloseF = Sys<Function>("Close");
    const Function QuitF = Sys<Function>("Quit");
    const Function NewWorkBook = Sys<Function>("Add");
    const Function Paste = Sys<Function>("PasteSpecial");
    const PropertyGet GetRange = Sys<PropertyGet>("Range");
    const PropertySet SetRange = Sys<PropertySet>("Range");
    const PropertyGet GetValue = Sys<PropertyGet>("Value");
    const PropertySet SetValue = Sys<PropertySet>("Value");
    const PropertyGet WS = Sys<PropertyGet>("ActiveSheet");
    const PropertyGet GetActiveSheet = Sys<PropertyGet>("ActiveSheet");
    const PropertySet SetNumberFormat = Sys<PropertySet>("NumberFormat");
};

// Built on first use, freed at exit.
const ExcelCommands& Commands() {
    static const ExcelCommands commands;
    return commands;
}

// Whether the field (an array as its elements, whose letter is in lower case)
// holds text: text and char fields.
bool IsTextField(char type) {
    const unsigned char letter = quilbase::FoldUpper(static_cast<unsigned char>(type));
    return letter == 'T' || letter == 'H';
}

} // namespace

TZorvanExcel::TZorvanExcel(TComponent* owner) : TComponent(owner) {}

TZorvanExcel::~TZorvanExcel() {
    Destroying();
}

void TZorvanExcel::SetZorvanDataSet(TZorvanDataSet* value) {
    if (value == FZorvanDataSet) return;
    if (FZorvanDataSet) RemoveFreeNotification(FZorvanDataSet);
    FZorvanDataSet = value;
    if (value) {
        // Both ways: one owner announces only the components that asked.
        FreeNotification(value);
        value->FreeNotification(this);
    }
}

void TZorvanExcel::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component && component == FZorvanDataSet) FZorvanDataSet = nullptr;
}

void TZorvanExcel::PutVisible(bool visible) {
    // Built on the spot, as the only call that is not one of the class's.
    FApplication.Exec(Sys<PropertySet>("Visible")
                      << (visible ? Commands().covTrue : Commands().covFalse));
}

bool TZorvanExcel::OleOpen(const clsString& fileName) {
    const ExcelCommands& c = Commands();
    FWorkbooks.Clear();
    FWorkbook.Clear();
    FOleConnected = quilbase::KeepingReason(false, FOleError, [&] {
        FApplication = CreateOleObject("Excel.Application");
        PutVisible(FOleVisible);
        FWorkbooks = FApplication.Exec(c.WorkbooksP);
        FWorkbook = FWorkbooks.Exec(c.OpenF << WideString(ToAnsi(fileName)));
        return true;
    });
    return FOleConnected;
}

bool TZorvanExcel::OleSendData() {
    if (!FZorvanDataSet) return true;
    const ExcelCommands& c = Commands();
    try {
        const int rows = FZorvanDataSet->GetRowCount();
        const int columns = FZorvanDataSet->GetColCount();
        PutVisible(true);
        const Variant sheet = FWorkbook.Exec(c.GetActiveSheet);
        const AnsiString last = ToAnsi(quilbase::ColumnName(columns)) + IntToStr(rows);
        const Variant range = sheet.Exec(c.GetRange << WideString("A1") << WideString(last));
        std::vector<bool> texts;
        for (int col = 0; col < columns; ++col)
            texts.push_back(IsTextField(FZorvanDataSet->GetFieldTypeByColumn(col)));
        // The text format keeps a text that reads as a number (a postcode
        // "00123") a text: one range for each run of text columns.
        for (int col = 0; col < columns; ++col) {
            if (!texts[col]) continue;
            const int first = col;
            while (col + 1 < columns && texts[col + 1])
                ++col;
            const AnsiString top = ToAnsi(quilbase::ColumnName(first + 1)) + "1";
            const AnsiString bottom = ToAnsi(quilbase::ColumnName(col + 1)) + IntToStr(rows);
            sheet.Exec(c.GetRange << WideString(top) << WideString(bottom))
                .Exec(c.SetNumberFormat << WideString(kTextFormat));
        }
        clsString text;
        for (int r = 0; r < rows; ++r) {
            if (OnSendRow) OnSendRow(this, r, rows);
            for (int col = 0; col < columns; ++col) {
                clsString value = FZorvanDataSet->GetTextFieldByColumn(col, r, kPlainField);
                if (OnSendColumn) OnSendColumn(this, r, col, value);
                if (col > 0) text += '\t';
                text += value;
            }
            text += '\n';
        }
        Clipboard()->SetAsText(ToAnsi(text));
        range.Exec(c.Paste);
        PutVisible(true);
    } catch (const EWorkbookError& e) {
        // The reason may end with its own point; the sentence has one.
        std::string_view reason = e.Reason().View();
        if (reason.ends_with('.')) reason.remove_suffix(1);
        AppWarning("Non riesco a scrivere la cartella di lavoro " + e.Path() + ": " +
                   AnsiString(reason) + ".");
        return false;
    } catch (const std::exception& e) {
        AppWarning(AnsiString("Non riesco a inviare i dati al foglio di calcolo.\n\n") + e.what());
        return false;
    } catch (...) {
        AppWarning("Non riesco a inviare i dati al foglio di calcolo.");
        return false;
    }
    return true;
}

bool TZorvanExcel::OleSave(const clsString&) {
    return true;
}
