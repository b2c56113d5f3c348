#include "components/controls/Zorvaninput.h"

#include "components/controls/Zorvandataset.h"
#include "table/Fieldinput.h"
#include "utilities/core/Utilitiescomuni.h"

using quilbase::clsString;

AnsiString TypedRefusal(const AnsiString& field, const AnsiString& typed, const char* takes) {
    return "Il campo \"" + field + "\" non accetta \"" + typed + "\": vi si scrive " + takes + ".";
}

AnsiString UnheldRefusal(const AnsiString& field, const AnsiString& unheld) {
    return "Il campo \"" + field + "\" non pu\xF2 conservare i caratteri " + unheld +
           ": l'archivio scrive i testi con i soli caratteri dell'alfabeto latino "
           "(Windows-1252).";
}

std::optional<clsString> AcceptTypedAs(char letter, const AnsiString& field,
                                       const AnsiString& typed, const AnsiString& unheld) {
    if (!unheld.IsEmpty()) {
        AppWarning(UnheldRefusal(field, unheld));
        return std::nullopt;
    }
    const zorvan::FieldInput answer = zorvan::CheckFieldInput(letter, ToCls(typed));
    if (!answer.accepted) {
        AppWarning(TypedRefusal(field, typed, answer.takes));
        return std::nullopt;
    }
    return answer.stored;
}

std::optional<clsString> AcceptTyped(TZorvanDataSet& dataSet, int column, const AnsiString& typed,
                                     const AnsiString& unheld) {
    return AcceptTypedAs(dataSet.GetFieldTypeByColumn(column), ToAnsi(dataSet.GetFieldName(column)),
                         typed, unheld);
}

std::optional<clsString> AcceptTypedByName(TZorvanDataSet& dataSet, const clsString& field,
                                           const AnsiString& typed, const AnsiString& unheld) {
    return AcceptTyped(dataSet, dataSet.GetFieldColumn(field), typed, unheld);
}
