// clsStampa: templates to and from an exchange file, a whole archive file of
// the engine's own format keyed with the archive key of the settings. The
// file holds ZSYSMODULI and ZSYSCELLEMODULO rows with the source's keys; an
// import matches templates by Nome and gives rows the target's keys.
//
//   table            columns written, in this order
//   ZSYSMODULI       idModulo Nome Note Configurazione Sql Rotture Titolo
//   ZSYSCELLEMODULO  idCellaModulo idModulo X Y W H Stile Ordine Testo
//                    Caratteri Pagina Sfondo
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsxml.h"
#include "archive/Archivescope.h"
#include "archive/Clsarchivio.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"
#include "platform/vcl/core/Sysutils.h"
#include "print/Clsstampa.h"
#include "print/Quilgrid.h"
#include "utilities/core/Utilitiescomuni.h"

using quilbase::clsString;
using quilbase::Decimal;
using quilbase::Quote;

namespace {

// ExportModule appends its values in this order after the key, so the order must match the column
// list it hands to AddRecord. The import goes by name and does not depend on the order.
const char* const kTemplateTexts[] = {"Nome", "Note", "Configurazione", "Sql", "Rotture", "Titolo"};
// The import copies these and the texts below by name. The two key columns are left out on
// purpose: the file's idModulo means nothing in the target, and the file's idCellaModulo is not
// carried over. ExportModule spells out its cell row by hand, so a new column has to be added
// there as well.
const char* const kCellInts[] = {"X", "Y", "W", "H", "Ordine", "Caratteri", "Pagina"};
const char* const kCellTexts[] = {"Stile", "Testo", "Sfondo"};

} // namespace

// Reads only the loaded file and stops at the first refusal, which lets ImportModules run it
// before the target is touched. A query that cannot be opened gives the empty text; ImportModules
// then meets the same condition on its own query and answers 0.
clsString clsStampa::ImportRefusal(zorvan::clsArchivio& file, const clsString& fileName) {
    zorvan::clsQueryHandle sources(file, "select * from ZSYSMODULI", zorvan::QueryRows::All);
    if (!sources.Valid()) return clsString();
    const int s = sources.Get();
    for (file.SqlFirst(s); !file.SqlEof(s); file.SqlNext(s)) {
        const int fileKey = file.SqlGetIntFieldByName(s, "idModulo");
        // The same skip as in ImportModules: a row that would not be imported cannot refuse the
        // file.
        if (fileKey == 0) continue;
        const clsString nome = file.SqlGetTextFieldByName(s, "Nome");
        const clsString origin =
            clsString("File \xAB") + fileName + "\xBB, modulo \xAB" + nome + "\xBB";
        const clsString configuration = file.SqlGetTextFieldByName(s, "Configurazione");
        if (!configuration.IsEmpty()) {
            // Read as AttachPrinter reads it, into an engine of its own.
            quilbase::clsXML document;
            clsString refusal;
            if (!ReadConfigurationText(configuration, origin, document, refusal)) return refusal;
            // The configuration is loaded under the name its Module element carries. The row's
            // Nome serves only when that element is absent or its name is empty.
            clsString name;
            if (quilbase::clsXML* module = document.Child("Module"))
                name = module->Attribute("Name");
            if (name.IsEmpty()) name = nome;
            TQuilPrinter scratch(nullptr);
            // Both conditions count: a load that answers false without giving a reason does not
            // refuse the file.
            if (!scratch.LoadConfiguration(&document, name, &refusal) && !refusal.IsEmpty())
                return origin + ": configurazione di stampa rifiutata, " + refusal + ".";
        }
        // The cells are checked even when the template has no configuration text.
        zorvan::clsQueryHandle cells(
            file, clsString("select * from ZSYSCELLEMODULO where idModulo=") + Decimal(fileKey),
            zorvan::QueryRows::All);
        const int r = cells.Get();
        for (file.SqlFirst(r); cells.Valid() && !file.SqlEof(r); file.SqlNext(r)) {
            if (file.SqlGetIntFieldByName(r, "idCellaModulo") == 0) continue;
            // The lambda reads the row the cursor stands on, so the check has to come before
            // SqlNext moves it.
            const clsString why = OversizeCell(
                [&file, r](const char* column) { return file.SqlGetIntFieldByName(r, column); });
            if (!why.IsEmpty()) return origin + ": " + why + ".";
        }
    }
    return clsString();
}

// Copies the template row and then its cells into a fresh archive object. SaveAs is the last step,
// so a record refused on the way answers 0 before fileName has been used.
int clsStampa::ExportModule(const clsString& fileName) {
    if (idModulo == 0 || !Archive) return 0;
    zorvan::clsArchivio file;
    const clsString key = Decimal(idModulo);
    TZorvanQueryHandle modulo(*Archive,
                              clsString("select * from ZSYSMODULI where idModulo=") + key);
    TZorvanQueryHandle celle(*Archive,
                             clsString("select * from ZSYSCELLEMODULO where idModulo=") + key);
    if (!modulo.Valid() || !celle.Valid()) return 0;
    const int m = modulo.Get();
    // The key goes in bare and each text follows quoted: key 7 with Nome D'Aosta starts the list
    // as 7,'D''Aosta'.
    clsString values = key;
    for (const char* field : kTemplateTexts)
        values += clsString(",") + Quote(Archive->SqlGetTextFieldByName(m, field, kPlainField));
    if (!file.AddRecord("ZSYSMODULI", "idModulo,Nome,Note,Configurazione,Sql,Rotture,Titolo",
                        values))
        return 0;
    const int c = celle.Get();
    // A template without cells is still exported: the loop does not run and the file holds the
    // template row alone.
    for (Archive->SqlFirst(c); !Archive->SqlEof(c); Archive->SqlNext(c)) {
        auto number = [&](const char* field) {
            return Decimal(Archive->SqlGetIntFieldByName(c, field, kPlainField));
        };
        auto text = [&](const char* field) {
            return Quote(Archive->SqlGetTextFieldByName(c, field, kPlainField));
        };
        const clsString stile = Archive->SqlGetTextFieldByName(c, "Stile", kPlainField);
        // The returned index is not used; the exported row carries the style by its name, since an
        // index belongs to one grid.
        if (Printer) NeedCellStyle(stile);
        // The values must stay in the order of the column list below. Numbers are written bare,
        // while Stile, Testo and Sfondo pass through Quote.
        const clsString row = number("idCellaModulo") + "," + number("idModulo") + "," +
                              number("X") + "," + number("Y") + "," + number("W") + "," +
                              number("H") + "," + Quote(stile) + "," + number("Ordine") + "," +
                              text("Testo") + "," + number("Caratteri") + "," + number("Pagina") +
                              "," + text("Sfondo");
        if (!file.AddRecord("ZSYSCELLEMODULO",
                            "idCellaModulo,idModulo,X,Y,W,H,Stile,Ordine,Testo,Caratteri,Pagina,"
                            "Sfondo",
                            row))
            return 0;
    }
    // The existing file is kept under the engine's backup name; a save that
    // fails leaves it in place and is reported.
    return file.SaveAs(fileName, 0, quilbase::GetArchiveSettings().defaultKey, {.backup = true},
                       clsString())
               ? 1
               : 0;
}

// Writing starts only inside the loop, after the file has loaded, every template has passed
// ImportRefusal and all three cursors are valid. Any new check that can fail belongs before the
// loop, because a throw inside it comes after earlier templates have been written.
int clsStampa::ImportModules(const clsString& fileName) {
    if (!Archive || !FileExists(fileName.c_str())) return 0;
    zorvan::clsArchivio file;
    // A file that does not load whole imports nothing: the target stays as it was.
    if (file.Open(fileName) != zorvan::clsArchivio::kLoadOk) return 0;
    // Nor does one with a template the print would refuse (invariant 6).
    if (const clsString why = ImportRefusal(file, fileName); !why.IsEmpty())
        throw Exception(ToAnsi(why));
    zorvan::clsQueryHandle sources(file, "select * from ZSYSMODULI", zorvan::QueryRows::All);
    if (!sources.Valid()) return 0;
    TZorvanQueryHandle targets(*Archive, "select * from ZSYSMODULI");
    TZorvanQueryHandle cells(*Archive, "select * from ZSYSCELLEMODULO");
    if (!targets.Valid() || !cells.Valid()) return 0;
    // Two archives are in play: s, and r further down, are cursors of file, while t and c are
    // cursors of Archive. A number passed to the wrong archive would name an unrelated cursor.
    const int s = sources.Get();
    const int t = targets.Get();
    const int c = cells.Get();
    int last = 0;
    for (file.SqlFirst(s); !file.SqlEof(s); file.SqlNext(s)) {
        const int fileKey = file.SqlGetIntFieldByName(s, "idModulo");
        if (fileKey == 0) continue;
        const clsString nome = file.SqlGetTextFieldByName(s, "Nome");
        // A write the archive refuses ends the import, naming the template.
        const auto written = [&](bool taken) {
            // Callers turn the archive's answer into a bool first, and the answers differ: a new
            // row is taken when its number is 0 or more, a field when the setter gives 0, a
            // statement when it gives 1.
            if (!taken)
                throw Exception(ToAnsi(clsString("File \xAB") + fileName + "\xBB, modulo \xAB" +
                                       nome + "\xBB: l'archivio non ha accettato il modulo."));
        };
        // Everything below writes through t, so it counts on t standing on the matched row or on
        // the one just added.
        if (Archive->SqlFindRowByStrName(t, "Nome", nome, false, true) < 0)
            written(Archive->SqlNewDataRow(t, false) >= 0);
        for (const char* field : kTemplateTexts)
            written(Archive->SqlSetTextFieldByName(t, field, file.SqlGetTextFieldByName(s, field),
                                                   kPlainField) == 0);
        // Read from the target row once it exists. For a template that was already there this is
        // its old key, so whatever refers to that key still finds it.
        const int key = Archive->SqlGetIntFieldByName(t, "idModulo", kPlainField);
        // The old cells go before the new ones are added; otherwise importing the same file twice
        // would leave the template with each cell doubled.
        written(Archive->SqlExecute(clsString("delete from ZSYSCELLEMODULO where idModulo=") +
                                    Decimal(key)) == 1);
        zorvan::clsQueryHandle source(
            file, clsString("select * from ZSYSCELLEMODULO where idModulo=") + Decimal(fileKey),
            zorvan::QueryRows::All);
        const int r = source.Get();
        for (file.SqlFirst(r); source.Valid() && !file.SqlEof(r); file.SqlNext(r)) {
            if (file.SqlGetIntFieldByName(r, "idCellaModulo") == 0) continue;
            if (Printer) NeedCellStyle(file.SqlGetTextFieldByName(r, "Stile"));
            written(Archive->SqlNewDataRow(c, false) >= 0);
            // With file key 3 and target key 12, the cells are read where idModulo is 3 and
            // written with idModulo 12.
            written(Archive->SqlSetIntFieldByName(c, "idModulo", key, kPlainField) == 0);
            for (const char* field : kCellInts)
                written(Archive->SqlSetIntFieldByName(c, field, file.SqlGetIntFieldByName(r, field),
                                                      kPlainField) == 0);
            for (const char* field : kCellTexts)
                written(Archive->SqlSetTextFieldByName(
                            c, field, file.SqlGetTextFieldByName(r, field), kPlainField) == 0);
        }
        // Set only after the template and all its cells have been taken. It stays 0 when the file
        // has no row with a non-zero key.
        last = key;
    }
    return last;
}
