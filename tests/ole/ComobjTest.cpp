/*
 * Sends automation commands by name to a spreadsheet's objects and compares the type of the
 * answer, or the start of the error text, with what is expected. The base fixture creates the
 * application and opens a workbook, and Calls adds a range from its sheet. A table drives the
 * member checks, its rows run in order against the same objects. The other tests cover creation by
 * name, copying of commands, strict reading of variants, wide text, and the hook that observes
 * calls.
 */
#include "platform/ole/Comobj.h"

#include "tests/ole/Spreadsheetfixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using oletest::SpreadsheetTest;

namespace {

// One call by name on one of the fixture's objects: the type of its answer,
// or the beginning of the error it raises.
struct Call {
    const char* object; // app, books, book, sheet, range or empty
    TAutoCmd command;
    int answer;        // VType, or -1 for an error
    const char* error; // the error text begins with it
};

// Lies outside the variant type codes, so a row that expects an error but gets an answer fails the
// type comparison.
constexpr int kFails = -1;

} // namespace

class Calls : public SpreadsheetTest {
protected:
    // The reference is good only while the fixture lives. A name other than the five known ones
    // gives the empty Variant, so a misspelt object in a row shows up as the error about no
    // automation object.
    const Variant& Object(const std::string& name) const {
        static const Variant empty;
        if (name == "app") return app;
        if (name == "books") return books;
        if (name == "book") return book;
        if (name == "sheet") return sheet;
        if (name == "range") return range;
        return empty;
    }

    void SetUp() override {
        // Has to run first: RangeOf asks the sheet, which the base's SetUp fills.
        SpreadsheetTest::SetUp();
        range = RangeOf("A1", "B3");
    }

    Variant range;
};

// The messages tell refusals apart: a name the object lacks (Unknown name), the wrong kind of call
// for a member (Member not found), a wrong number of arguments and a wrong argument type. Case
// does not matter in a name: WORKBOOKS finds Workbooks.
TEST_F(Calls, EachMemberAnswersOrFailsByNameKindAndArguments) {
    const std::string missing = dir.File("missing.xlsx");
    // Rows share the fixture's objects, so a property set by one row stays set for later ones.
    // XFD1048576 is the last cell of a sheet: XFE1 is one column too far and A1048577 one row too
    // far.
    const Call calls[] = {
        {"app", PropertyGet("Visible"), varBoolean, ""},
        {"app", PropertySet("Visible") << true, varEmpty, ""},
        // An integer is a truth value too.
        {"app", PropertySet("Visible") << 0, varEmpty, ""},
        {"app", PropertySet("Visible") << "yes", kFails, "Type mismatch."},
        {"app", PropertySet("Visible"), kFails, "Invalid number of parameters: Visible"},
        {"app", PropertySet("Visible") << true << true, kFails,
         "Invalid number of parameters: Visible"},
        {"app", PropertyGet("Visible") << 1, kFails, "Invalid number of parameters: Visible"},
        // A get may be called as a method, as automation servers allow.
        {"app", Function("Visible"), varBoolean, ""},
        {"app", Function("Workbooks"), varDispatch, ""},
        {"app", PropertyGet("WORKBOOKS"), varDispatch, ""},
        {"app", Function("Workbooks") << 1, kFails, "Invalid number of parameters: Workbooks"},
        {"app", PropertySet("Workbooks") << 1, kFails, "Member not found: Workbooks"},
        // Declared for the export and never called: fails.
        {"app", Function("Quit"), kFails, "Not implemented: Quit"},
        {"app", Function("Calculate"), kFails, "Unknown name: Calculate"},
        {"books", Function("Open") << WideString(Book().c_str()), varDispatch, ""},
        {"books", Function("Open"), kFails, "Invalid number of parameters: Open"},
        {"books",
         Function("Open") << "a"
                          << "b",
         kFails, "Invalid number of parameters: Open"},
        {"books", PropertyGet("Open") << WideString(Book().c_str()), kFails,
         "Member not found: Open"},
        {"books", Function("Open") << 5, kFails, "Type mismatch."},
        {"books", Function("Open") << WideString(missing.c_str()), kFails, "Open: \""},
        // A folder is no workbook.
        {"books", Function("Open") << WideString(dir.Path().c_str()), kFails, "Open: \""},
        {"books", Function("Add"), kFails, "Not implemented: Add"},
        {"book", PropertyGet("ActiveSheet"), varDispatch, ""},
        {"book", Function("ActiveSheet"), varDispatch, ""},
        {"book", PropertySet("ActiveSheet") << 1, kFails, "Member not found: ActiveSheet"},
        {"book", Function("SaveAs") << WideString(Book().c_str()), kFails,
         "Not implemented: SaveAs"},
        {"book", Function("Close"), kFails, "Not implemented: Close"},
        {"sheet",
         PropertyGet("Range") << "A1"
                              << "B3",
         varDispatch, ""},
        {"sheet", PropertyGet("Range") << "c2", varDispatch, ""},
        {"sheet", PropertyGet("Range") << "XFD1048576", varDispatch, ""},
        {"sheet", PropertyGet("Range"), kFails, "Invalid number of parameters: Range"},
        {"sheet",
         PropertyGet("Range") << "A1"
                              << "B2"
                              << "C3",
         kFails, "Invalid number of parameters: Range"},
        // Row 0, as an export of a data set without rows asks.
        {"sheet",
         PropertyGet("Range") << "A1"
                              << "B0",
         kFails, "Range: \"B0\" is not a cell"},
        {"sheet",
         PropertyGet("Range") << "A1"
                              << "B-1",
         kFails, "Range: \"B-1\" is not a cell"},
        // No column, as for a data set without columns.
        {"sheet",
         PropertyGet("Range") << "A1"
                              << "3",
         kFails, "Range: \"3\" is not a cell"},
        {"sheet", PropertyGet("Range") << "A1:B3", kFails, "Range: \"A1:B3\" is not a cell"},
        {"sheet", PropertyGet("Range") << "", kFails, "Range: \"\" is not a cell"},
        {"sheet", PropertyGet("Range") << "XFE1", kFails, "Range: \"XFE1\" is not a cell"},
        {"sheet", PropertyGet("Range") << "A1048577", kFails, "Range: \"A1048577\" is not a cell"},
        {"sheet", PropertyGet("Range") << 1, kFails, "Type mismatch."},
        {"sheet", PropertySet("Range") << "A1", kFails, "Member not found: Range"},
        {"sheet", PropertyGet("Value"), kFails, "Unknown name: Value"},
        {"range", Function("PasteSpecial") << 1, kFails,
         "Invalid number of parameters: PasteSpecial"},
        {"range", PropertyGet("PasteSpecial"), kFails, "Member not found: PasteSpecial"},
        {"range", PropertySet("NumberFormat") << "@", varEmpty, ""},
        {"range", PropertyGet("NumberFormat"), varOleStr, ""},
        {"range", PropertySet("NumberFormat") << 1, kFails, "Type mismatch."},
        {"range", PropertySet("NumberFormat"), kFails,
         "Invalid number of parameters: NumberFormat"},
        {"range", PropertyGet("NumberFormat") << "@", kFails,
         "Invalid number of parameters: NumberFormat"},
        {"range", PropertyGet("Value"), kFails, "Unknown name: Value"},
        {"empty", Function("Workbooks"), kFails, "Variant does not reference an automation object"},
    };
    for (const Call& call : calls) {
        SCOPED_TRACE(std::string(call.object) + "." + call.command.Name().Str());
        try {
            const Variant answer = Object(call.object).Exec(call.command);
            EXPECT_EQ(answer.VType(), call.answer);
        } catch (const EOleError& e) {
            EXPECT_EQ(call.answer, kFails) << e.Message().Str();
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. It lets the Open rows leave out the path, which differs with the test's
            // folder.
            EXPECT_EQ(e.Message().Str().rfind(call.error, 0), 0u) << e.Message().Str();
        }
    }
    // Both PasteSpecial rows are refused, so no workbook may have been written.
    EXPECT_TRUE(Written().empty());
}

// The name is compared whole but without regard to case: the short form Excel and the name with a
// trailing space both raise.
TEST(Comobj, OnlyTheSpreadsheetProgramIsCreated) {
    EXPECT_EQ(CreateOleObject("Excel.Application").VType(), varDispatch);
    EXPECT_EQ(CreateOleObject("excel.application").VType(), varDispatch);
    for (const char* name : {"Word.Application", "Excel", "", "Excel.Application "}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(CreateOleObject(name), EOleError);
    }
}

// Adding an argument makes a new command: a command kept for a whole class
// is the same at every use.
TEST(Comobj, ArgumentsGoToACopyOfTheCommand) {
    Function open("Open");
    open.SetLocale(LOCALE_SYSTEM_DEFAULT);
    // The first << gives a copy holding "a" and the second adds 2, so open still has no arguments.
    // The locale set on open beforehand travels with the copy.
    const TAutoCmd call = open << "a" << 2;
    EXPECT_TRUE(open.Args().empty());
    ASSERT_EQ(call.Args().size(), 2u);
    EXPECT_EQ(call.Args()[0].AsText(), WideString("a"));
    EXPECT_EQ(call.Args()[1].AsInt(), 2);
    EXPECT_EQ(call.Locale(), LOCALE_SYSTEM_DEFAULT);
    EXPECT_EQ(call.CallType(), DISPATCH_METHOD);
    EXPECT_EQ(PropertyGet("x").Locale(), LOCALE_USER_DEFAULT);
}

// Reading does not convert: the text "7" is no integer, and 7 is no truth value here, although the
// Visible property takes the integer 0.
TEST(Comobj, VariantsAnswerTheirTypeAndRefuseAnother) {
    EXPECT_EQ(Variant().VType(), varEmpty);
    EXPECT_EQ(Variant(true).VType(), varBoolean);
    EXPECT_EQ(Variant(7).VType(), varInteger);
    EXPECT_EQ(Variant("t").VType(), varOleStr);
    // A null pointer gives an empty Variant, so varDispatch is not reported for an object that is
    // not there.
    EXPECT_EQ(Variant(std::shared_ptr<IDispatch>()).VType(), varEmpty);
    EXPECT_THROW(Variant(7).AsBool(), EOleError);
    EXPECT_THROW(Variant(true).AsText(), EOleError);
    EXPECT_THROW(Variant().AsDispatch(), EOleError);
    EXPECT_THROW(Variant("7").AsInt(), EOleError);
}

// Every Windows-1252 character goes to wide text and back; a character it
// cannot hold comes back as '?'.
TEST(Comobj, WideTextKeepsWindows1252) {
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    EXPECT_EQ(WideString(AnsiString(all)).ToAnsi().Str(), all);
    // Byte 0x80 is the euro sign in Windows-1252. Widening the byte as it stands would give U+0080
    // instead.
    EXPECT_EQ(WideString("\x80").Data(), u"\u20AC");
    EXPECT_EQ(Variant(WideString("x")).AsText().ToAnsi().Str(), "x");
}

TEST_F(Calls, TheHookSeesEveryCallWithItsLocaleAlsoOnesThatFail) {
    std::vector<std::string> seen;
    TOleCallHook old = SetOleCallHook([&](const TOleCall& call) {
        seen.push_back(call.name.Str() + "/" + std::to_string(call.kinds) + "/" +
                       std::to_string(call.args.size()) + "/" + std::to_string(call.locale));
    });
    PropertySet visible("Visible");
    visible.SetLocale(LOCALE_SYSTEM_DEFAULT);
    app.Exec(visible << false);
    EXPECT_THROW(sheet.Exec(PropertyGet("Range") << "A0"), EOleError);
    // No object stands behind this call, and the hook still hears of it.
    EXPECT_THROW(Variant().Exec(Function("Open")), EOleError);
    // Puts back the hook that was set before. The one used here holds a reference to seen, so it
    // must not outlive this test.
    SetOleCallHook(std::move(old));
    // An entry reads name/kinds/argument count/locale. Kinds are the dispatch flags: 4 a property
    // put, 2 a property get, 1 a method. Locale 2048 is the system default set above, 1024 the
    // user default of the other two commands.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Visible/4/1/2048", "Range/2/1/1024", "Open/1/0/1024"}));
}
