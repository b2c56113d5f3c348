/*
 * Reads and writes data set fields by name and reloads a data set without losing its place. The
 * readers turn a null or closed data set into an empty value, while the writers then do nothing.
 * RefreshDataSet ties the rest together: GetAutoIncKey notes the current record, ReopenDataSet
 * rereads the data, and LocateKey goes back to the record.
 */
#include "frame/controls/Utilitiesdb.h"

#include "QuilBase/Scopes.h"
#include "utilities/core/Utilitiescomuni.h"

namespace {

bool Open(TDataSet* dataSet) {
    return dataSet && dataSet->Active();
}

} // namespace

AnsiString FieldText(TDataSet* dataSet, const AnsiString& fieldName) {
    if (!dataSet || !dataSet->Active() || FieldIsNull(dataSet, fieldName)) return AnsiString();
    quilbase::clsString text = ToCls(dataSet->FieldByName(fieldName)->AsString());
    return ToAnsi(text.Trim());
}

int FieldInteger(TDataSet* dataSet, const AnsiString& fieldName) {
    if (!dataSet || !dataSet->Active()) return 0;
    TField* field = dataSet->FieldByName(fieldName);
    return field->IsNull() ? 0 : field->AsInteger();
}

// The data set must already be in edit or insert state, or the field raises. The value is only
// read, but the non-const reference means callers must pass a variable.
void SetFieldInteger(TDataSet* dataSet, const AnsiString& fieldName, int& value) {
    if (Open(dataSet)) dataSet->FieldByName(fieldName)->SetAsInteger(value);
}

void SetFieldString(TDataSet* dataSet, const AnsiString& fieldName, const AnsiString& value) {
    if (Open(dataSet)) dataSet->FieldByName(fieldName)->SetAsString(value);
}

bool FieldIsNull(TDataSet* dataSet, const AnsiString& fieldName) {
    if (fieldName.IsEmpty() || !Open(dataSet)) return true;
    return dataSet->FieldByName(fieldName)->IsNull();
}

void ClearField(TDataSet* dataSet, const AnsiString& fieldName) {
    if (!fieldName.IsEmpty() && Open(dataSet)) dataSet->FieldByName(fieldName)->Clear();
}

bool IsEditing(TDataSet* dataSet) {
    return dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
}

void ReopenDataSet(TDataSet* dataSet) {
    if (!dataSet) return;
    dataSet->Close();
    dataSet->Open();
}

int GetAutoIncKey(TDataSet* dataSet, AnsiString& fieldName) {
    if (!Open(dataSet) || dataSet->Eof() || dataSet->Bof()) return 0;
    TFieldDefs* defs = dataSet->FieldDefs();
    for (int i = 0; i < defs->Count(); ++i)
        if (defs->Items(i)->DataType == ftAutoInc) {
            fieldName = defs->Items(i)->Name;
            return FieldInteger(dataSet, fieldName);
        }
    return 0;
}

// A cursor already on the key is left alone, which spares a search. After Locate the field is
// compared once more, so true rests on the record itself. Nothing is written to why unless
// something was raised.
bool LocateKey(TDataSet* dataSet, const AnsiString& fieldName, int key, AnsiString* why) {
    if (!dataSet || key == 0) return false;
    AnsiString raised;
    const bool found = quilbase::KeepingReason(false, raised, [&] {
        if (dataSet->Active() && !dataSet->IsEmpty() && FieldInteger(dataSet, fieldName) == key)
            return true;
        if (!dataSet->Locate(fieldName, static_cast<std::int64_t>(key), TLocateOptions()))
            return false;
        return FieldInteger(dataSet, fieldName) == key;
    });
    if (why && !raised.IsEmpty()) *why = raised;
    return found;
}

bool RefreshDataSet(TDataSet* dataSet, AnsiString* why) {
    if (!dataSet) return true;
    TControlsDisabled disabled(dataSet);
    // A data set that cannot be reloaded stays as the failure left it.
    AnsiString raised;
    const bool reloaded = quilbase::KeepingReason(false, raised, [&] {
        if (dataSet->Active()) {
            AnsiString name;
            // Taken before the reopen, which loses the position. With key 42 the cursor is sent
            // back to 42 afterwards; if that record is gone the reload still counts as done,
            // because LocateKey's answer is not used.
            const int key = GetAutoIncKey(dataSet, name);
            ReopenDataSet(dataSet);
            if (key != 0 && dataSet->Active()) LocateKey(dataSet, name, key);
        } else {
            dataSet->Open();
        }
        return true;
    });
    if (why && !reloaded) *why = raised;
    return reloaded;
}
