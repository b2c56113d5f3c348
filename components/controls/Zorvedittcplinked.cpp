#include "components/controls/Zorvedittcplinked.h"

#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvaninput.h"
#include "components/controls/Zorvmemo.h"
#include "components/data/Zorvanarchive.h"
#include "utilities/core/Utilitiescomuni.h"

using quilbase::clsString;

TZorvEditTcpLinked::TZorvEditTcpLinked(TComponent* owner) : TZorvEditTcp(owner) {}

TZorvEditTcpLinked::~TZorvEditTcpLinked() {
    BeginDestruction();
}

AnsiString TZorvEditTcpLinked::GetTextFieldQuery() {
    // The data set's read answers 0 for what the archive raises.
    TZorvanDataSet* dataSet = LiveDataSet();
    if (!dataSet) return AnsiString();
    FTextId = dataSet->GetIntFieldByColumn(FColumn, kCurrentRow, kPlainField);
    return ToAnsi(clsString("select ") + ToCls(TextFieldName) + " from " + ToCls(TextFieldTable) +
                  " where " + ToCls(TextFieldIdName) + "=" + FTextId);
}

AnsiString TZorvEditTcpLinked::GetSourceText() {
    // Read as the plain edit reads its field: what the lookup raises goes
    // on to the caller.
    TZorvanDataSet* dataSet = LiveDataSet();
    TZorvanArchive* archive = dataSet ? dataSet->GetZorvanArchive() : nullptr;
    if (!archive) return AnsiString();
    return ToAnsi(archive->QueryStr(ToCls(GetTextFieldQuery()), clsString()));
}

bool TZorvEditTcpLinked::SetSourceText(AnsiString /*text*/) {
    TZorvanDataSet* dataSet = LiveDataSet();
    TZorvanArchive* archive = dataSet ? dataSet->GetZorvanArchive() : nullptr;
    if (!archive) return true;
    // Invariant 4: any text is a name to look up, but it must be held.
    if (FEditor && !AcceptTypedAs('T', FieldName, GetEditText(), FEditor->UnheldCharacters()))
        return false;
    // Invariant 1: the editor's text goes in only as a quoted literal.
    const clsString statement = clsString("select ") + ToCls(TextFieldIdName) + " from " +
                                ToCls(TextFieldTable) + " where " + ToCls(TextFieldName) + "=" +
                                quilbase::Quote(ToCls(GetEditText()));
    return StoreTyped(*dataSet, FieldName, kCurrentRow, [&] {
        FTextId = archive->QueryInt(statement, 0);
        return dataSet->SetIntFieldByColumn(FColumn, FTextId, kCurrentRow, kPlainField);
    });
}
