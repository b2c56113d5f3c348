/*
 * Drives the chooser dialog without a person: a modal hook receives the form, acts on its controls
 * and hands back its modal result. The query tests run Scegli over a small archive and check the
 * key it returns, while the list tests run ScegliDaLista over strings held in memory.
 * FilteredQuery is also tested alone, as plain text in and text out. A Responder has to exist
 * before the chooser is called and stay alive until the call returns, and the checks inside it run
 * in the middle of that call.
 */
#include "app/Sceltalista.h"

#include "components/controls/Zorvandataset.h"
#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "tests/app/Support.h"
#include "tests/support/Shots.h"
#include "utilities/core/Utilitiescomuni.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsString;

namespace {

// Answers the chooser's modal request by acting on the form as a user would.
class Responder {
public:
    // The callback is copied into the hook, so a temporary lambda may be passed. What the lambda
    // captures by reference must still outlive the Responder.
    explicit Responder(std::function<void(TfrmSceltaLista&)> act)
        : scope_([act](TModalRequest& r) {
              // Requests other than a chooser form are answered with cancel, and the callback does
              // not run for them.
              if (r.Kind != mkForm) return IDCANCEL;
              auto* form = dynamic_cast<TfrmSceltaLista*>(r.Form);
              if (!form) return IDCANCEL;
              act(*form);
              // A form left without a modal result counts as cancelled, so a callback has to
              // execute an action or handler that sets one to be answered otherwise.
              return form->ModalResult() ? form->ModalResult() : int(mrCancel);
          }) {}

private:
    TModalHookScope scope_;
};

clsCStrings Items(std::initializer_list<const char*> texts) {
    clsCStrings out;
    for (const char* t : texts)
        out.AddValue(clsString(t), 1);
    return out;
}

// The outcome of the save goes unread: the picture is a by-product and no check rests on it.
void Shot(TfrmSceltaLista& form, const char* name) {
    form.Show();
    form.Widget()->grab().toImage().save(QString::fromStdString(testsupport::ShotPath(name)));
}

} // namespace

// The condition joins an existing where with "and" and goes before any order by. In the last case
// the two quotes typed double to four, and the opening one makes five before the bracket, so the
// rest stays inside the pattern.
TEST(Chooser, TheFilterQuotesTheTextAndKeepsTheBaseWhere) {
    struct Case {
        const char* what;
        const char* base;
        const char* text;
        const char* statement;
    } cases[] = {
        // The clauses come back as the statement joiner writes them.
        {"a where clause and a quote", "select idUso,Nome from Usi where Ordine>0", "l'uso",
         "select idUso,Nome  from Usi  where Ordine>0 and Nome#'l''uso'"},
        {"no where clause", "select idUso,Nome from Usi order by Nome", "dom",
         "select idUso,Nome  from Usi  where Nome#'dom' order by Nome"},
        // An empty filter still adds a condition, with an empty pattern.
        {"empty text", "select idUso,Nome from Usi", "",
         "select idUso,Nome  from Usi where Nome#''"},
        // Quotes cannot close the pattern and add a clause of their own.
        {"only quotes", "select idUso,Nome from Usi", "'') or (1=1",
         "select idUso,Nome  from Usi where Nome#''''') or (1=1'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TfrmSceltaLista::FilteredQuery(c.base, "Nome", c.text).ToStd(), c.statement)
            << c.what;
}

class ChooserOverArchive : public apptest::AppArchive {
protected:
    // The counts in the tests rely on Usi holding exactly these five rows, two of which contain
    // "Dom".
    void SetUp() override {
        NewAndOpen(File("n.dat"));
        for (const char* value :
             {"'Domestico'", "'Commerciale'", "'Box'", "'Domestico bis'", "'L''orto'"})
            ASSERT_EQ(archive.SqlExecute(
                          (std::string("insert into Usi(Nome) values(") + value + ")").c_str()),
                      1)
                << value;
    }
    int Choose(const char* sql = "select idUso,Nome from Usi") {
        return TfrmSceltaLista::Scegli(&archive, "Uso", "Scegli l'uso", sql, "idUso", "idUso");
    }
};

TEST_F(ChooserOverArchive, TypingDeletingAndRetypingAlwaysFiltersTheBase) {
    std::vector<int> counts;
    Responder responder([&](TfrmSceltaLista& f) {
        EXPECT_EQ(f.Caption(), "Uso");
        EXPECT_EQ(f.txtFiltro->Hint(),
                  "filtro per la ricerca: scrivi qualcosa e le righe verranno filtrate");
        // The order matters: if each filter were laid over the previous one, the empty text would
        // still give 2 rows after "Dom" instead of 5, and "Box" would give 0 after "zz" instead of
        // 1.
        for (const char* text : {"Dom", "", "Domestico", "zz", "Box"}) {
            f.txtFiltro->SetText(text);
            counts.push_back(f.tbl->GetRowCount());
        }
        Shot(f, "chooser-query.png");
        f.actOk->Execute();
    });
    int key = Choose();
    EXPECT_EQ(counts, (std::vector<int>{2, 5, 2, 0, 1}));
    EXPECT_GT(key, 0) << "the key of the one row left";
}

TEST_F(ChooserOverArchive, OkOverNothingIsZeroAndCancelMinusOne) {
    {
        Responder responder([](TfrmSceltaLista& f) {
            f.txtFiltro->SetText("nessuno");
            EXPECT_EQ(f.tbl->GetRowCount(), 0);
            f.actOk->Execute();
        });
        // Zero means confirmed with no row to take, which callers can tell from the -1 of a
        // cancel.
        EXPECT_EQ(Choose(), 0);
    }
    {
        Responder responder([](TfrmSceltaLista& f) { f.actCancel->Execute(); });
        EXPECT_EQ(Choose(), -1);
    }
    EXPECT_EQ(frmSceltaLista, nullptr) << "the form goes with the call";
}

TEST_F(ChooserOverArchive, AQueryThatCannotRunShowsNoDialog) {
    // The -1 alone would not prove this, since a cancelled dialog gives it too; the callback fails
    // the test if a form is shown.
    Responder responder([](TfrmSceltaLista&) { ADD_FAILURE() << "no dialog expected"; });
    EXPECT_EQ(Choose("select idUso,Nome from NoSuchTable"), -1);
}

TEST_F(ChooserOverArchive, ASecondCallWhileOneRunsAnswersMinusOne) {
    // Starts at 0 so that the -1 checked below can only come from the nested call.
    int inner = 0;
    Responder responder([&](TfrmSceltaLista& f) {
        inner = TfrmSceltaLista::Scegli(&archive, "x", "y", "select idUso,Nome from Usi", "idUso",
                                        "idUso");
        f.actCancel->Execute();
    });
    EXPECT_EQ(Choose(), -1);
    EXPECT_EQ(inner, -1);
}

TEST(Chooser, ListModeWithThreeOfFiveSelectedAnswersThreeAndTheIndices) {
    clsCStrings items = Items({"uno", "due", "tre", "quattro", "cinque"});
    clsCInts selected;
    selected.AddValue(42, 1); // the chooser empties the caller's list first
    {
        // Rows are selected out of order, yet the indices come back ascending: 0, 2, 3.
        Responder responder([](TfrmSceltaLista& f) {
            for (int i : {3, 0, 2})
                f.lst->SetSelected(i, true);
            Shot(f, "chooser-list.png");
            f.actOk->Execute();
        });
        EXPECT_EQ(TfrmSceltaLista::ScegliDaLista("Scegli", "Quali?", items, true, &selected), 3);
        ASSERT_EQ(selected.Count(), 3);
        EXPECT_EQ(selected.ValueAt(0), 0);
        EXPECT_EQ(selected.ValueAt(1), 2);
        EXPECT_EQ(selected.ValueAt(2), 3);
    }
    {
        Responder responder([](TfrmSceltaLista& f) {
            f.lst->SetSelected(1, true);
            f.actCancel->Execute();
        });
        // Cancel gives 0 here, not the -1 of Scegli. The list still holds three indices from the
        // block above, so its count of 0 shows that a cancel empties it too.
        EXPECT_EQ(TfrmSceltaLista::ScegliDaLista("Scegli", "Quali?", items, true, &selected), 0);
        EXPECT_EQ(selected.Count(), 0);
    }
}

TEST(Chooser, ADescribedItemShowsItsLinesJoinedByCrLf) {
    clsCStrings items = Items({"semplice", "voce\tprima riga\tseconda riga"});
    AnsiString shown, prompt;
    Responder responder([&](TfrmSceltaLista& f) {
        // Read before any click, because the same memo holds the prompt first and then the
        // description of the clicked item.
        prompt = f.mem->Text();
        // Only the text before the first tab is listed; the remaining tab-separated parts become
        // the lines of the description.
        EXPECT_EQ(f.lst->Items()->Strings(1), "voce");
        f.lst->SetItemIndex(1);
        f.lstClick(&f);
        shown = f.mem->Text();
        f.lst->SetItemIndex(0);
        f.lstClick(&f);
        EXPECT_EQ(f.mem->Text(), "") << "an item without a tab";
        f.lstDblClick(&f);
    });
    EXPECT_EQ(TfrmSceltaLista::ScegliDaLista("Tipo", "Scegli il tipo", items, false, nullptr), 0);
    EXPECT_EQ(prompt, "Scegli il tipo");
    EXPECT_EQ(shown, "prima riga\r\nseconda riga");
}
