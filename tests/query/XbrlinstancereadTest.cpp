// The XBRL instance read once: the values ReadXbrlInstance keeps beside the
// fact lines must give the session and the Reference cells exactly what
// SheetImportXML gives them from the same text, and the fact lines keep
// their five pieces whatever the texts hold.
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clspcollection.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "expr/Clsvariabili.h"
#include "table/Clsrowset.h"
#include "tests/support/Sheets.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using quilbase::clsString;
using zorvan::clsArchivio;

namespace {

// The document reads, and its instance holds the one line line.
void ExpectOneLine(const std::string& document, const char* line) {
    clsArchivio::XbrlInstance instance;
    clsString refusal;
    ASSERT_TRUE(
        clsArchivio::ReadXbrlInstance(clsString(std::string_view(document)), instance, refusal))
        << refusal.ToStd();
    ASSERT_EQ(instance.lines.Count(), 1);
    EXPECT_EQ(instance.lines.ValueAt(0).ToStd(), line);
}

// An archive with one sheet whose cells read an instance's values.
struct ReadingSheet : testsupport::SheetRecords {
    ReadingSheet() {
        Open(archive);
        const int sheet = AddSheet("S1");
        const char* const references[] = {"FV('Ricavi:c1')", "FV('x:Costi:c2') & '|'",
                                          "FV('Nota:c=1')", "FV('Vuoto:')"};
        for (int i = 0; i < 4; ++i)
            cells->SetTextFieldByName("Reference", references[i],
                                      AddCell(sheet, i + 1, 1, "", "old"));
    }

    // The session's variables and the cells' values, as text.
    std::string State() {
        quilbase::clsPCollection<zorvan::clsVariabili> scopes(0);
        archive.ListVariables(scopes);
        std::string state;
        for (int i = 0; i < scopes.Count(); ++i)
            if (const zorvan::clsVariabili* scope = scopes.Get(i))
                state += scope->List("\n", "", true, true).ToStd() + "\n--\n";
        for (int r = 0; r < cells->GetRowCount(); ++r)
            state += cells->GetTextFieldByName("Value", r).ToStd() + "\n";
        return state;
    }

    clsArchivio archive;
};

} // namespace

// Texts with repeated names, blanks, TABs, "=" in a contextRef, elements
// without one, nesting and comments (one after the root holding text):
// reading once and handing the values over
// leaves the same variables and cells as the import that reads the text.
TEST(XbrlInstanceRead, TheValuesReadOnceGiveWhatTheImportOfTheTextGives) {
    const char* const kDocuments[] = {
        "<xbrl><Costi contextRef=\"c2\">39</Costi><Ricavi contextRef=\"c1\">100</Ricavi>"
        "<Costi contextRef=\"c2\">40</Costi></xbrl>",
        "<?xml version=\"1.0\"?>\n<!-- bilancio -->\n<xbrli:xbrl>\n"
        "<xbrli:context id=\"c2\"><xbrli:period><xbrli:instant>2024-12-31</xbrli:instant>"
        "</xbrli:period></xbrli:context>\n"
        "  <x:Costi contextRef=\"c2\" unitRef=\"eur\">a\tb = c</x:Costi>\n"
        "  <Nota contextRef=\"c=1\">x=y</Nota>\n  <Vuoto>senza contesto</Vuoto>\n"
        "  <gruppo><Ricavi contextRef=\"c1\">  7 </Ricavi></gruppo>\n</xbrli:xbrl>\n",
        "<xbrl><a contextRef=\"\"></a><Vuoto contextRef=\"\">v</Vuoto></xbrl>",
        // A comment after the root that takes the text behind it gives a
        // value too.
        "<xbrl><Ricavi contextRef=\"c1\">5</Ricavi></xbrl><!-- fine -->coda<!-- x -->",
    };
    for (const char* document : kDocuments) {
        SCOPED_TRACE(document);
        ReadingSheet imported, readOnce;
        ASSERT_TRUE(imported.archive.SheetImportXML(document));

        clsArchivio::XbrlInstance instance;
        clsString refusal;
        ASSERT_TRUE(clsArchivio::ReadXbrlInstance(document, instance, refusal)) << refusal.ToStd();
        ASSERT_TRUE(readOnce.archive.SheetImportValues(instance.values));
        EXPECT_EQ(readOnce.State(), imported.State());
    }
}

TEST(XbrlInstanceRead, ValuesNeedASession) {
    ReadingSheet sheet;
    const std::string before = sheet.State();
    clsArchivio::XbrlInstance instance;
    clsString refusal;
    ASSERT_TRUE(clsArchivio::ReadXbrlInstance("<xbrl><Ricavi contextRef=\"c1\">5</Ricavi></xbrl>",
                                              instance, refusal));
    sheet.archive.SetUserId(99);
    EXPECT_FALSE(sheet.archive.SheetImportValues(instance.values));
    ASSERT_TRUE(sheet.archive.SetUserId(1));
    EXPECT_EQ(sheet.State(), before);
}

// One line per fact: context, label, value, unit and the context's variable,
// each ended by a TAB; a TAB inside a piece becomes a blank, so the line
// keeps five pieces.
TEST(XbrlInstanceRead, EachFactLineKeepsFivePieces) {
    const struct {
        const char* fact;
        const char* line;
    } kCases[] = {
        {"<it:VoceDiBilancio contextRef=\"c1\" unitRef=\"eur\">12</it:VoceDiBilancio>",
         "c1\tVoce Di Bilancio\t12\teur\ti_1\t"},
        {"<Ricavi contextRef=\"altro\">a\tb</Ricavi>", "altro\tRicavi\ta b\t\t\t"},
        {"<a:b:CDe contextRef=\"c1\" unitRef=\"u\tv\"></a:b:CDe>", "c1\tb: C De\t\tu v\ti_1\t"},
        {"<x: contextRef=\"c1\">=1+1</x:>", "c1\t\t=1+1\t\ti_1\t"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fact);
        const std::string document =
            std::string("<xbrl><context id=\"c1\"><period><instant>2024-12-31</instant></period>"
                        "</context>") +
            c.fact + "</xbrl>";
        ExpectOneLine(document, c.line);
    }
}

// The values of a document read once, whatever their number and size: a
// name given again, in any letter case, keeps its last value in document
// order; one name in two contexts is two variables; names that share most
// of their bytes, or end where others go on, keep their own; a text of two
// MiB and thousands of values come through whole. The import that reads
// the text gives the same.
TEST(XbrlInstanceRead, EachNameKeepsItsLastValueInDocumentOrder) {
    const std::string big(std::size_t{2} << 20, 'x');
    std::string many;
    for (int i = 0; i < 3000; ++i)
        many += "<it:Voce" + std::to_string(i) + " contextRef=\"c\">" + std::to_string(i * 3) +
                "</it:Voce" + std::to_string(i) + ">";
    const struct {
        const char* name;
        std::string document;
        std::vector<std::pair<std::string, std::string>> values;
    } kCases[] = {
        {"a name given again",
         "<xbrl><a contextRef=\"c\">1</a><A contextRef=\"c\">2</A><a contextRef=\"c\">3</a></xbrl>",
         {{"a:c", "3"}}},
        {"one name in two contexts",
         "<xbrl><a contextRef=\"c1\">1</a><a contextRef=\"c2\">2</a><a contextRef=\"c1\">3</a>"
         "</xbrl>",
         {{"a:c1", "3"}, {"a:c2", "2"}}},
        // Alike in their first eight bytes after the shared "it:Voce", or
        // ending inside them.
        {"names sharing their first bytes",
         "<xbrl><it:Voce contextRef=\"c\">1</it:Voce><it:Voce12345678 contextRef=\"c\">2"
         "</it:Voce12345678><it:Voce1 contextRef=\"c\">3</it:Voce1><it:Voce123456789 "
         "contextRef=\"c\">5</it:Voce123456789><IT:VOCE12345678 contextRef=\"c\">4"
         "</IT:VOCE12345678></xbrl>",
         {{"it:Voce:c", "1"},
          {"it:Voce1:c", "3"},
          {"it:Voce12345678:c", "4"},
          {"it:Voce123456789:c", "5"}}},
        {"a text of two MiB",
         "<xbrl><a contextRef=\"c\">" + big + "</a><b contextRef=\"c\">2</b></xbrl>",
         {{"a:c", big}, {"b:c", "2"}}},
        {"thousands of values",
         "<xbrl>" + many + "<it:Voce7 contextRef=\"c\">ultimo</it:Voce7></xbrl>",
         {{"it:Voce0:c", "0"}, {"it:Voce7:c", "ultimo"}, {"it:Voce2999:c", "8997"}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const clsString document{std::string_view(c.document)};
        ReadingSheet imported, readOnce;
        ASSERT_TRUE(imported.archive.SheetImportXML(document));
        clsArchivio::XbrlInstance instance;
        clsString refusal;
        ASSERT_TRUE(clsArchivio::ReadXbrlInstance(document, instance, refusal)) << refusal.ToStd();
        ASSERT_TRUE(readOnce.archive.SheetImportValues(instance.values));
        for (const auto& [name, value] : c.values) {
            SCOPED_TRACE(name);
            const std::string read =
                readOnce.archive.Compute(clsString(std::string_view("FV('" + name + "')"))).ToStd();
            EXPECT_EQ(read.size(), value.size());
            EXPECT_TRUE(read == value) << read.substr(0, 40);
        }
        EXPECT_TRUE(readOnce.State() == imported.State());
    }
}

// A context id given twice names the variable of the later of its contexts
// in date order; a fact naming a context without an id finds the context
// whose id is missing too.
TEST(XbrlInstanceRead, AFactTakesTheVariableOfTheLastContextOfItsId) {
    const char* const kContexts =
        "<context id=\"c\"><period><instant>2024-12-31</instant></period></context>"
        "<context id=\"c\"><period><instant>2023-12-31</instant></period></context>"
        "<context><period><startDate>2024-01-01</startDate></period></context>";
    const struct {
        const char* fact;
        const char* line;
    } kCases[] = {
        {"<Ricavi contextRef=\"c\">1</Ricavi>", "c\tRicavi\t1\t\ti_2\t"},
        {"<Ricavi contextRef=\"\">2</Ricavi>", "\tRicavi\t2\t\td_1\t"},
        {"<Ricavi contextRef=\"C\">3</Ricavi>", "C\tRicavi\t3\t\t\t"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fact);
        const std::string document = std::string("<xbrl>") + kContexts + c.fact + "</xbrl>";
        ExpectOneLine(document, c.line);
    }
}
