#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "components/controls/Zorvandataset.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "table/Clsrowset.h"
#include "tests/support/Condomini.h"
#include "tests/support/Recorder.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsString;
using quilbase::clsStrings;
using testsupport::kInterni;
using testsupport::Recorder;

namespace {

using Seen = std::vector<std::string>;

// One call of SqlMergeFromList: the lines joined with "|", then the four
// flags as T/F in their order (trim, withHeader, clearFirst, unpivot).
struct Merge {
    std::string lines;
    std::string flags;
    bool operator==(const Merge&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Merge& m) {
    return out << '[' << m.lines << "] " << m.flags;
}

// An archive component that notes every list merge it is asked, then merges.
class RecordingArchive : public TZorvanArchive {
public:
    using TZorvanArchive::TZorvanArchive;
    bool SqlMergeFromList(const int handle, const clsCStrings& lines, const bool trim,
                          bool withHeader, bool clearFirst, bool unpivot) override {
        std::string flags;
        for (const bool f : {trim, withHeader, clearFirst, unpivot})
            flags += f ? 'T' : 'F';
        merges.push_back({lines.GetText("|").ToStd(), flags});
        return TZorvanArchive::SqlMergeFromList(handle, lines, trim, withHeader, clearFirst,
                                                unpivot);
    }
    std::vector<Merge> merges;
};

// The units over a recording archive of the condominiums, connected, with a
// client that has heard nothing yet.
class Text : public testsupport::CondominiTest {
protected:
    void SetUp() override {
        CondominiTest::SetUp();
        recording.SetArchive(clsString(Path().c_str()));
        recording.SetConnected(true);
        ASSERT_TRUE(recording.GetConnected());
        units = std::make_unique<TZorvanDataSet>(nullptr);
        units->SetName("Unita");
        units->SetSql(kInterni);
        units->SetZorvanArchive(&recording);
        units->SetConnected(true);
        ASSERT_TRUE(units->GetConnected());
        client.LinkTo(units.get(), units->GetNotify());
    }

    // The units' names as the archive's table holds them, in row order.
    Seen Names() const {
        const zorvan::clsRowSet* table = recording.GetEngine()->FindRowSet("Interni");
        Seen names;
        for (int r = 0; r < table->GetRowCount(); ++r)
            names.push_back(table->GetTextField(table->FindField("Nome"), r).ToStd());
        return names;
    }

    const Seen reloaded{"Unita:1:0:0", "Unita:2:0:0", "Unita:4:0:0"};
    RecordingArchive recording{nullptr};
    std::unique_ptr<TZorvanDataSet> units;
    Recorder client{"Cliente"};
};

} // namespace

// --- Pasting ------------------------------------------------------------------------------

// What reaches MergeFromList for each clipboard text: the text cut at its
// CR LFs, the header (when given) a line of its own before the first data
// line, which stays whole; the header or unpivot sets the last flag.
TEST_F(Text, APasteHandsTheClipboardLinesToMergeFromList) {
    struct Case {
        const char* what;
        const char* clipboard;
        bool trim;
        bool unpivot;
        const char* header;
        Merge expected;
    };
    const Case cases[] = {
        {"plain",
         "0\t1\tNuovo\r\n0\t2\tAltro",
         false,
         false,
         "",
         {"0\t1\tNuovo|0\t2\tAltro", "FFFF"}},
        // The second line's values under the first's names: Ordine 3.
        {"trim and unpivot",
         "0\t1\tNuovo\r\n0\t2\t3",
         true,
         true,
         "",
         {"0\t1\tNuovo|0\t2\t3", "TFFT"}},
        {"with a header",
         "0\t1\tNuovo\r\n0\t2\tAltro",
         false,
         false,
         "\t0\t0",
         {"\t0\t0|0\t1\tNuovo|0\t2\tAltro", "FFFT"}},
        {"a header and unpivot", "1\tAnna", true, true, "\t0", {"\t0|1\tAnna", "TFFT"}},
        // The layer's clipboard reads a text without CR with CR LF line ends.
        {"bare line feeds", "a\nb", false, false, "", {"a|b", "FFFF"}},
        {"empty lines kept", "a\r\n\r\nb", false, false, "", {"a||b", "FFFF"}},
        // With CR LF present, a lone LF is part of its value.
        {"a line feed inside a value", "a\nx\r\nb", false, false, "", {"a\nx|b", "FFFF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clipboard()->SetAsText(c.clipboard);
        recording.merges.clear();
        client.seen.clear();
        EXPECT_TRUE(units->MergeFromClipboard(c.trim, c.unpivot, c.header));
        EXPECT_EQ(recording.merges, std::vector<Merge>{c.expected});
        EXPECT_EQ(client.seen, reloaded);
    }
}

TEST_F(Text, APastedLineAddsARowOrUpdatesTheUnitItsKeyNames) {
    Clipboard()->SetAsText("0\t1\tNuovo\t4\r\n2\t1\tBianca\t2\r\n");
    EXPECT_TRUE(units->MergeFromClipboard(false, false, ""));
    EXPECT_EQ(Names(), (Seen{"Rossi", "Bianca", "Verdi", "Neri", "Gialli", "Nuovo"}));
    EXPECT_EQ(units->GetRowCount(), 6);
}

// The header names what each wide line's values are; every value of the
// first data line becomes a row, none is lost to the header.
TEST_F(Text, APasteWithAHeaderMergesTheFirstDataLineWhole) {
    Clipboard()->SetAsText("2\tAnna\tBruno\r\n1\tCarla\tDario");
    EXPECT_TRUE(units->MergeFromClipboard(false, false, "\t0\t0"));
    EXPECT_EQ(Names(), (Seen{"Rossi", "Bianchi", "Verdi", "Neri", "Gialli", "Anna", "Bruno",
                             "Carla", "Dario"}));
    EXPECT_EQ(units->GetIntFieldByName("idCondominio", 5, kPlainField), 2);
    EXPECT_EQ(units->GetIntFieldByName("idCondominio", 8, kPlainField), 1);
}

// Each row a header's paste makes of a wide line keeps the rules a merged
// line keeps, checked before anything is merged. Before, such a paste was
// never checked and put a unit under condominium 9, which no list shows.
TEST_F(Text, APasteWithAHeaderHoldsEachRowItMakesToTheRules) {
    units->SetLinkedFields("idCondominio=Condomini.idCondominio:Nome");
    const struct {
        const char* clipboard;
        const char* refusal; // "": merged
    } cases[] = {
        {"2\tAnna\r\n9\tBruno",
         "riga 3: Il campo \"idCondominio\" non ha un valore di chiave \"9\"."},
        {"1\tCarla\tDario", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clipboard);
        Clipboard()->SetAsText(c.clipboard);
        recording.merges.clear();
        const Seen before = Names();
        EXPECT_EQ(units->MergeFromClipboard(false, false, "\t0"), !*c.refusal);
        EXPECT_EQ(units->MergeRefusal().Str(), c.refusal);
        if (*c.refusal) {
            EXPECT_TRUE(recording.merges.empty());
            EXPECT_EQ(Names(), before);
        }
    }
    EXPECT_EQ(Names(), (Seen{"Rossi", "Bianchi", "Verdi", "Neri", "Gialli", "Carla", "Dario"}));
}

TEST_F(Text, APasteWithoutTextOrWhileRefusedMergesNothing) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"an empty clipboard", [] { Clipboard()->Clear(); }},
        {"an empty text", [] { Clipboard()->SetAsText(""); }},
        {"read-only", [&] { units->SetReadOnly(true); }},
        {"not connected", [&] { units->SetConnected(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clipboard()->SetAsText("0\t1\tNuovo");
        c.prepare();
        client.seen.clear();
        EXPECT_FALSE(units->MergeFromClipboard(false, false, "\t0"));
        EXPECT_TRUE(recording.merges.empty());
        EXPECT_TRUE(client.seen.empty());
        EXPECT_EQ(Names().size(), 5u);
        units->SetReadOnly(false);
        units->SetConnected(true);
    }
}

// --- Merging lines and files --------------------------------------------------------------

TEST_F(Text, MergingAFileAddsItsRowsAndReloads) {
    const std::string path = dir.File("nuovi.txt");
    std::ofstream(path, std::ios::binary) << "0\t2\tDaFile\t3\r\n";
    EXPECT_TRUE(units->MergeFromTxt(path.c_str(), {}));
    EXPECT_EQ(client.seen, reloaded);
    EXPECT_EQ(Names().back(), "DaFile");
    EXPECT_EQ(units->GetRowCount(), 6);
}

// A merge is a write: refused while read-only, not connected, or connected
// behind a disconnected archive; nothing is reloaded and no row is added.
TEST_F(Text, MergesAreRefusedAsWrites) {
    const std::string path = dir.File("nuovi.txt");
    std::ofstream(path, std::ios::binary) << "0\t2\tDaFile\t3\r\n";
    clsCStrings lines;
    lines.AddValue("0\t2\tDaLista\t3", 1);
    struct State {
        const char* what;
        std::function<void()> enter;
    };
    const State states[] = {
        {"read-only", [&] { units->SetReadOnly(true); }},
        {"not connected", [&] { units->SetConnected(false); }},
        {"archive disconnected",
         [&] {
             units->GetNotify()->BeginNotify();
             recording.SetConnected(false);
             units->GetNotify()->EndNotify();
         }},
    };
    for (const State& s : states) {
        SCOPED_TRACE(s.what);
        s.enter();
        client.seen.clear();
        EXPECT_FALSE(units->MergeFromTxt(path.c_str(), {}));
        EXPECT_FALSE(units->MergeFromList(lines, {}));
        EXPECT_TRUE(client.seen.empty());
        EXPECT_TRUE(recording.merges.empty());
        EXPECT_EQ(Names().size(), 5u);
        recording.SetConnected(true);
        units->SetReadOnly(false);
        units->SetConnected(true);
    }
    TZorvanDataSet alone(nullptr);
    EXPECT_FALSE(alone.MergeFromList(lines, {}));
}

// --- Exporting ----------------------------------------------------------------------------

TEST_F(Text, TheRowsAreSavedAsTheTableEngineWritesThem) {
    clsStrings out;
    EXPECT_TRUE(units->SaveToList(out, {.header = true}));
    ASSERT_EQ(out.Count(), 6);
    EXPECT_EQ(out.ValueAt(0).ToStd(), "\"idInterno\"\t\"idCondominio\"\t\"Nome\"\t\"Ordine\"\t"
                                      "\"Quota\"\t\"Importo\"\t\"Data\"\t\"Matricola\"");
    // Only the rows listed, without the header.
    clsCInts rows;
    rows.AddValue(3, 1);
    clsStrings listed;
    EXPECT_TRUE(units->SaveToList(listed, {.listedOnly = true}, rows));
    ASSERT_EQ(listed.Count(), 1);
    // Texts quoted, numbers and dates as they read.
    EXPECT_EQ(listed.ValueAt(0).ToStd(), "4\t2\t\"Neri\"\t2\t6\t41\t04/01/2024\t1000000000004");

    const std::string path = dir.File("unita.txt");
    EXPECT_TRUE(units->SaveToTxt(path.c_str(), {.listedOnly = true}, rows));
    std::ifstream file(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(text.rfind(listed.ValueAt(0).ToStd(), 0), 0u);
    EXPECT_TRUE(client.seen.empty());
}

TEST_F(Text, NothingIsSavedWhileNotConnected) {
    units->SetConnected(false);
    clsStrings out;
    EXPECT_FALSE(units->SaveToList(out, {.header = true}));
    EXPECT_EQ(out.Count(), 0);
    const std::string path = dir.File("unita.txt");
    EXPECT_FALSE(units->SaveToTxt(path.c_str(), {.header = true}));
    EXPECT_FALSE(std::ifstream(path).good());
}
