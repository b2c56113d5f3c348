// Mainnimbracomuni: small helpers shared by the main window's files and
// its pages' controllers (Pagina*.cpp): the question boxes, numbers in
// words, free file names, the warnings of a value not written.
#pragma once

#include "QuilBase/Clsstring.h"
#include "QuilBase/Filereplace.h"
#include "QuilBase/Paths.h"
#include "app/Formati.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvaninput.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "schema/Regole.h"
#include "utilities/core/Utilitiescomuni.h"

#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace mainnimbra {

// The question box of the window: Yes and No with the question icon, the
// application's title; true only for Yes. No is the default when asked.
// There is no Cancel: it would only do what No does.
inline bool Chiedi(const AnsiString& text, bool secondDefault = false) {
    return AppMessageBox(text, secondDefault, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The question before a delete: No the default, so that a hurried Return
// deletes nothing; true only for Yes.
inline bool ChiediCancellazione(const AnsiString& text) {
    return Chiedi(text, true);
}

// The question before a file that exists is written over: No the default;
// true only for Yes.
inline bool ChiediSostituzione(const AnsiString& path) {
    return Chiedi("Il file " + path + " esiste gi\xE0.\r\rVuoi sostituirlo?", true);
}

// The control is a field holding text of the person's that its row has not
// taken: typed but unwritten, or refused when it was written. The text is
// kept in the field, for the row it was typed on.
inline bool TestoInSospeso(const TWinControl* control) {
    return control && control->HoldsUnwrittenEntry();
}

// A count, or any whole number within a sentence (a unit's number, a
// row), as the table of formats writes it: "1.000".
inline AnsiString Quanti(int n) {
    return ToAnsi(formati::Testo(formati::Formato::Conteggio, n));
}

// A number standing alone (a page, a position, a length in dmm in its
// field, the number of a file's name) as the table of formats writes it:
// "1234".
inline AnsiString Numero(int n) {
    return ToAnsi(formati::Testo(formati::Formato::Numero, n));
}

// "<nome>.dat", else "<nome> 2.dat" and on: the first name that nothing
// has in the folder of the archive (a link to nothing is something); nome
// cut where a long one would make a name the system does not take.
inline AnsiString NomeLibero(const quilbase::clsString& archive, const AnsiString& nome) {
    const AnsiString folder = ExtractFilePath(ToAnsi(archive));
    for (int n = 1;; ++n) {
        const AnsiString coda = (n == 1 ? AnsiString() : " " + Numero(n)) + ".dat";
        const AnsiString path = folder + ToAnsi(quilbase::FitFileName(ToCls(nome), ToCls(coda))) + coda;
        if (!FileExists(path) && !DirectoryExists(path) &&
            quilbase::LinkTarget(ToCls(path)).IsEmpty())
            return path;
    }
}

// Where the file at an archive's path goes aside, as it was, when the work
// of a backup opened in its place is saved there: "<nome> (danneggiato).dat"
// beside the file itself (the one a link at the path leads to).
inline AnsiString NomeDanneggiato(const AnsiString& archive) {
    const AnsiString file = ToAnsi(quilbase::FileBehind(ToCls(archive)));
    return NomeLibero(ToCls(file), ChangeFileExt(ExtractFileName(file), "") + " (danneggiato)");
}

// Whether a file stands at path, or a link to one that is not there: a
// message says that a file stays as it was only where one is (as found: a
// name offered in a read-only folder was said to stay as it was though it
// never existed).
inline bool FileAlSuoPosto(const AnsiString& path) {
    return FileExists(path) || !quilbase::LinkTarget(ToCls(path)).IsEmpty();
}

// What a message says of the file at path that a failed save left alone:
// " Il file resta com'era." where one is, " Il collegamento resta com'era."
// for a link to nothing, nothing where none is.
inline AnsiString RestaComEra(const AnsiString& path) {
    if (FileExists(path)) return " Il file resta com'era.";
    return FileAlSuoPosto(path) ? " Il collegamento resta com'era." : "";
}

// A paragraph of its own after what a message said before it; nothing
// for an empty text.
inline AnsiString Paragrafo(const AnsiString& text) {
    return text.IsEmpty() ? text : "\n\n" + text;
}

// Why a file was not written, to follow the name of the file in a
// sentence: the reason kept, or that the write did not succeed.
inline AnsiString PercheNonScritto(const AnsiString& motivo) {
    return motivo.IsEmpty() ? AnsiString("la scrittura non \xE8 riuscita")
                            : WithoutFinalStops(motivo);
}

// The warning for a write of a command that the data set did not take at
// row, naming the field by its label and saying why: "Il campo "Nome" non è
// stato scritto: i dati sono di sola lettura."
inline AnsiString NonScritto(TZorvanDataSet& dataSet, const char* field, int row) {
    return UnwrittenRefusal(dataSet.FieldLabel(quilbase::clsString(field)),
                            dataSet.WriteRefusal(row));
}

// A command's value written into the field of the current row: true when
// the data set took it, else the warning of NonScritto and false, so that
// the command stops there.
inline bool Scrivi(TZorvanDataSet& dataSet, const char* field, int value) {
    if (dataSet.SetIntFieldByName(field, value, kCurrentRow, kPlainField)) return true;
    AppWarning(NonScritto(dataSet, field, kCurrentRow));
    return false;
}
inline bool Scrivi(TZorvanDataSet& dataSet, const char* field, double value) {
    if (dataSet.SetDoubleFieldByName(field, value, kCurrentRow, kPlainField)) return true;
    AppWarning(NonScritto(dataSet, field, kCurrentRow));
    return false;
}
inline bool Scrivi(TZorvanDataSet& dataSet, const char* field, const quilbase::clsString& value) {
    if (dataSet.SetTextFieldByName(field, value, kCurrentRow, kPlainField)) return true;
    AppWarning(NonScritto(dataSet, field, kCurrentRow));
    return false;
}

// The same written by a data set's event handler (a new row's defaults),
// which answers nothing: a refusal is raised with the same text, and
// reaches the command that made the row.
inline void ScriviInEvento(TZorvanDataSet& dataSet, const char* field, double value) {
    if (!dataSet.SetDoubleFieldByName(field, value, kCurrentRow, kPlainField))
        throw Exception(NonScritto(dataSet, field, kCurrentRow));
}
inline void ScriviInEvento(TZorvanDataSet& dataSet, const char* field, int value) {
    if (!dataSet.SetIntFieldByName(field, value, kCurrentRow, kPlainField))
        throw Exception(NonScritto(dataSet, field, kCurrentRow));
}

} // namespace mainnimbra
