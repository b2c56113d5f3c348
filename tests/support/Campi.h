// Campi: an archive with a column of every field type and a long keyed
// table, the cases of text a person may type into a field with what each
// must store, and the saved file read back by a fresh engine, for the tests
// of the controls that take typed text.
//
//   Campi  idCampo(auto) Testo Vero Importo Data Reale Lettera Breve Intero Singolo Grande
//          L             T     B    C       D    F     H       I     L      S       U
//          row r: r + 1, "testo r", 1, 12.34, 15/06/2023, 2.5, k, 7, 70000, 0.5, 5000000000
//          (one row per case and a spare last one)
//   Voci   idVoce(auto) Nome Valore
//          row r: r + 1, "voce r", r (kVociRows rows; the counter at kVociRows)
//
// SetUp connects "Archivio" to the file and makes the data set "Campi" over
// Campi and the source "Fonte" on it, not connected. Every message box is
// answered Yes (a box without Yes takes its default button) and its text
// kept in warnings.
#pragma once

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "components/data/Zorvanarchive.h"
#include "platform/vcl/core/Modal.h"
#include "table/Clsrowset.h"
#include "table/Fieldinput.h"
#include "tests/support/Archives.h"
#include "tests/support/TempDir.h"

#include <QString>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

inline constexpr const char* kCampi = "select * from Campi";
inline constexpr const char* kVoci = "select * from Voci";
inline constexpr int kVociRows = 1000;

// A text typed into a field and what the field must hold afterwards: the
// stored text, or nullptr when the text is refused (the field keeps its
// value and one warning names the field and warned).
struct TypedCase {
    const char* field;
    const char* typed; // UTF-8, as the keyboard gives it
    const char* stored;
    const char* warned = nullptr;
};

// Case i is typed into row i of Campi.
inline const TypedCase kTypedCases[] = {
    // The setters would store 0, 3 and 1215752191: nothing is rounded or wrapped.
    {"Intero", "abc", nullptr, "abc"},
    {"Intero", "3.7", nullptr, "3.7"},
    {"Intero", "99999999999", nullptr, "99999999999"},
    {"Intero", "-2147483648", "-2147483648"},
    {"Intero", " 42 ", "42"},
    // Emptying a number field is how a person clears it.
    {"Intero", "", "0"},
    {"Breve", "32768", nullptr, "da -32.768 a 32.767"},
    {"Breve", "-32768", "-32768"},
    // The setter would store 18446744073709551615.
    {"Grande", "-1", nullptr, "-1"},
    {"Grande", "18446744073709551615", "18446744073709551615"},
    // The setter would erase the date.
    {"Data", "31/02/2024", nullptr, "31/02/2024"},
    {"Data", "oggi", nullptr, "oggi"},
    {"Data", "29/02/2024", "29/02/2024"},
    {"Data", "", ""},
    // The setter would store 1.
    {"Importo", "1e3", nullptr, "1e3"},
    // A cent's fraction; "0,001" would be one, a thousands separator read as
    // the base library reads it.
    {"Importo", "1.234,567", nullptr, "1.234,567"},
    {"Importo", "92.233.720.368.547.758,08", nullptr, "92.233.720.368.547.758,08"},
    {"Importo", "1.234,5", "1234.5"},
    // Exact: a double would show 123456789.9899999946.
    {"Importo", "123456789,99", "123456789.99"},
    {"Importo", "92233720368547758,07", "92233720368547758.07"},
    {"Reale", "123456789.99", "123456789.99"},
    {"Importo", "-0,07", "-0.07"},
    {"Reale", "1,5", "1.5"},
    {"Reale", "1e3", nullptr, "1e3"},
    {"Singolo", "2,25", "2.25"},
    // Beyond what a float holds.
    {"Singolo", "400000000000000000000000000000000000000", nullptr, "4000000"},
    {"Vero", "forse", nullptr, "forse"},
    {"Vero", "no", "0"},
    {"Lettera", "ab", nullptr, "un solo carattere"},
    {"Lettera", "z", "z"},
    // The setter would store "?????": the warning names the code points.
    {"Testo", "\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C", nullptr, "U+0416"},
    {"Testo", "citt\xC3\xA0", "citt\xE0"},
    {"Testo", "3.7", "3.7"},
    // One "." and three digits: fifteen hundred, or one and a half?
    {"Importo", "1.500", nullptr, "Scrivi 1500 oppure 1,5"},
    {"Reale", "-0.250", nullptr, "Scrivi -250 oppure -0,25"},
    {"Intero", "2.000", nullptr, "Scrivi 2000 oppure 2"},
};
inline constexpr int kCampiRows = static_cast<int>(std::size(kTypedCases)) + 1;

// What a control's Text shows for a typed text: Windows-1252, '?' for what
// it cannot hold.
inline AnsiString Shown(const char* typed) {
    return FromQString(QString::fromUtf8(typed));
}

// What a bound control shows for a field's stored text: numbers with the
// decimal comma (zorvan::ShownFieldText), everything else as stored.
inline std::string ShownValue(TZorvanDataSet& dataSet, const char* field,
                              const std::string& stored) {
    const char letter = dataSet.GetFieldTypeByColumn(dataSet.GetFieldColumn(field));
    return zorvan::ShownFieldText(letter, stored.c_str()).ToStd();
}

// Writes the archive of the header at path.
inline void WriteCampi(const std::string& path) {
    zorvan::clsArchivio engine;
    zorvan::clsRowSet* campi =
        AddTable(engine, "Campi",
                 "idCampo,Testo,Vero,Importo,Data,Reale,Lettera,Breve,Intero,Singolo,Grande",
                 "LTBCDFHILSU", 0, kCampiRows);
    ASSERT_NE(campi, nullptr);
    for (int r = 0; r < kCampiRows; ++r) {
        const std::string id = std::to_string(r + 1);
        const std::string testo = "testo " + std::to_string(r);
        AddValues(*campi, {id.c_str(), testo.c_str(), "1", "12.34", "15/06/2023", "2.5", "k", "7",
                           "70000", "0.5", "5000000000"});
    }
    zorvan::clsRowSet* voci = AddTable(engine, "Voci", "idVoce,Nome,Valore", "LTL", 0, kVociRows);
    ASSERT_NE(voci, nullptr);
    for (int r = 0; r < kVociRows; ++r) {
        const std::string id = std::to_string(r + 1);
        const std::string nome = "voce " + std::to_string(r);
        const std::string valore = std::to_string(r);
        AddValues(*voci, {id.c_str(), nome.c_str(), valore.c_str()});
    }
    ASSERT_TRUE(engine.SaveAs(quilbase::clsString(path.c_str()), 0,
                              quilbase::GetArchiveSettings().defaultKey, {}, ""));
}

// The archive file at path as a fresh engine reads it.
class SavedArchive {
public:
    explicit SavedArchive(const std::string& path) {
        loaded_ = engine_.Open(quilbase::clsString(path.c_str())) == zorvan::clsArchivio::kLoadOk;
    }

    bool Loaded() const { return loaded_; }

    std::string Text(const char* table, const char* field, int row) const {
        const zorvan::clsRowSet* rows = engine_.FindRowSet(table);
        return rows ? rows->GetTextFieldByName(field, row).ToStd() : "(no table)";
    }

    int RowCount(const char* table) const {
        const zorvan::clsRowSet* rows = engine_.FindRowSet(table);
        return rows ? rows->GetRowCount() : -1;
    }

private:
    zorvan::clsArchivio engine_;
    bool loaded_ = false;
};

class CampiTest : public ::testing::Test {
protected:
    CampiTest() { archive.SetName("Archivio"); }

    void SetUp() override {
        WriteCampi(Path());
        archive.SetArchive(quilbase::clsString(Path().c_str()));
        archive.SetConnected(true);
        ASSERT_TRUE(archive.GetConnected());
        dataSet = MakeDataSet("Campi", kCampi);
        source = std::make_unique<TZorvanDataSource>(nullptr);
        source->SetName("Fonte");
        source->SetZorvanDataSet(dataSet.get());
    }

    std::string Path() const { return dir.File("campi.qvx"); }

    std::unique_ptr<TZorvanDataSet> MakeDataSet(const char* name, const char* sql) {
        auto made = std::make_unique<TZorvanDataSet>(nullptr);
        made->SetName(name);
        made->SetSql(sql);
        made->SetZorvanArchive(&archive);
        return made;
    }

    // Connected with the cursor on row.
    void ConnectAt(int row) {
        dataSet->SetConnected(true);
        ASSERT_TRUE(dataSet->GetConnected());
        dataSet->SetCurrentRow(row);
    }

    std::string Field(const char* field, int row) {
        return dataSet->GetTextFieldByName(field, row, kPlainField).ToStd();
    }

    // Saves through the archive component and reads the file back.
    std::unique_ptr<SavedArchive> SaveAndRead() {
        EXPECT_TRUE(archive.Save(false));
        auto saved = std::make_unique<SavedArchive>(Path());
        EXPECT_TRUE(saved->Loaded());
        return saved;
    }

    // The warnings since the last call, and no more kept.
    std::vector<std::string> TakeWarnings() {
        std::vector<std::string> taken;
        taken.swap(warnings);
        return taken;
    }

    // Exactly one warning came, naming the field (quoted) and warned.
    void ExpectOneWarning(const char* field, const char* warned) {
        const std::vector<std::string> seen = TakeWarnings();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_NE(seen[0].find(std::string("\"") + field + "\""), std::string::npos) << seen[0];
        if (warned) {
            EXPECT_NE(seen[0].find(warned), std::string::npos) << seen[0];
        }
    }

    // After every case ran: each field of the saved file holds what its case
    // stored, or what it held before when the case was refused.
    void ExpectCasesSaved(const SavedArchive& before) {
        const std::unique_ptr<SavedArchive> after = SaveAndRead();
        for (int i = 0; i < static_cast<int>(std::size(kTypedCases)); ++i) {
            const TypedCase& c = kTypedCases[i];
            SCOPED_TRACE(std::string(c.field) + " <- \"" + c.typed + "\"");
            const std::string expected = c.stored ? c.stored : before.Text("Campi", c.field, i);
            EXPECT_EQ(after->Text("Campi", c.field, i), expected);
        }
    }

    std::vector<std::string> warnings;
    TModalHookScope answer{[this](TModalRequest& request) {
        warnings.push_back(request.Text.Str());
        return IDYES;
    }};
    TempDir dir;
    TZorvanArchive archive{nullptr};
    std::unique_ptr<TZorvanDataSet> dataSet;
    std::unique_ptr<TZorvanDataSource> source;
};

} // namespace testsupport
