// Everytype: an archive holding every field type, built the same way each
// time, for the tests that compare a saved archive byte for byte with one
// written before (tests/archive/data/Everytype*.qvx).
//
//   table     letters       rows
//   Singoli   TBCDFHILSU    values, extremes and empty cells, a deleted row
//   Liste     tbcdfhilsu    arrays of three elements, empty arrays
//   Opzioni   LT            key fields, order, filter, widths, auto-increment
#pragma once

#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "tests/support/Archives.h"

namespace testsupport {

// The archive's id, fixed so that every save writes the same header.
inline constexpr int kEveryTypeArchiveId = 0x2468ACE;

inline void FillEveryType(zorvan::clsArchivio& archive) {
    using quilbase::clsDateTime;
    using quilbase::clsString;
    archive.SetArchiveId(kEveryTypeArchiveId);
    zorvan::clsRowSet* singles =
        AddTable(archive, "Singoli", "Testo,Vero,Soldi,Data,Reale,Car,Corto,Intero,Virgola,Grande",
                 "TBCDFHILSU", 7, 42);
    if (!singles) return;
    singles->SetFolder(1);
    AddValues(*singles, {"l'acqua \"fredda\"\r\nseconda riga", "1", "12,50", "", "3.25", "x", "-7",
                         "42", "0.5", "18446744073709551615"});
    singles->SetDateField(3, clsDateTime(clsString("25/12/2023 10:30:00")), 0);
    AddValues(*singles, {"", "0", "-0,01", "", "-1e10", "", "32767", "-2147483648", "", "0"});
    AddValues(*singles, {"riga tolta", "1", "1", "", "1", "a", "1", "7", "1", "1"});
    singles->DeleteRow(2, true);

    zorvan::clsRowSet* arrays = AddTable(archive, "Liste", "Te,Ve,So,Da,Re,Ca,Co,In,Vi,Gr",
                                         "tbcdfhilsu");
    if (!arrays) return;
    arrays->SetFolder(1);
    const int row = arrays->NewRow(false);
    const char* texts[] = {"uno", "", "tre \"virgolette\""};
    for (int i = 0; i < 3; ++i) {
        arrays->SetTextField(0, texts[i], row, i);
        arrays->SetTextField(1, i % 2 ? "1" : "0", row, i);
        arrays->SetTextField(2, i == 1 ? "-3,75" : "1000000,01", row, i);
        arrays->SetDateField(3, clsDateTime(clsString("01/02/2020 23:59:59")), row, i);
        arrays->SetDoubleField(4, i / 3.0, row, i);
        arrays->SetTextField(5, i == 2 ? "z" : "A", row, i);
        arrays->SetIntField(6, -i * 100, row, i);
        arrays->SetIntField(7, i * 1000 - 1, row, i);
        arrays->SetDoubleField(8, 0.25 * i, row, i);
        arrays->SetU64Field(9, 1234567890123ull * (i + 1), row, i);
    }
    arrays->NewRow(false); // a row of empty arrays

    auto* options = new zorvan::clsRowSet(&archive, zorvan::clsRowSet::kKindTable);
    zorvan::clsTableInfo def;
    const int widths[] = {40, 800};
    def.Set(nullptr, {.name = "Opzioni",
                      .fields = "id,Nome",
                      .letters = "LT",
                      .keyFields = "id",
                      .defaultOrder = "Nome",
                      .filter = clsString("id > 1"),
                      .filterOn = true,
                      .widths = widths,
                      .folder = 4,
                      .autoIncColumn = 0,
                      .autoIncCounter = 3,
                      .extraText = "note in coda"});
    options->SetTableInfo(def);
    archive.AddNamedRowSet("Opzioni", options);
    AddValues(*options, {"1", "primo"});
    AddValues(*options, {"2", "secondo"});
}

} // namespace testsupport
