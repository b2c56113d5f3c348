// A bank coordinate (IBAN) through the window. "IT60X05428111010000001234567"
// (28 characters, one digit too many) was stored as typed in Condomini, and
// the postal slips printed it with the last digit dropped in silence, so the
// slip named an account that is not the one recorded; one with wrong check
// digits printed as it was. Now every field that holds an IBAN takes one a
// bank takes (or none), in a pane or a grid's cell, and refuses the others
// naming the field; a print over one an older archive holds says once what
// is wrong with it and prints it whole.
#include "app/Paginastampe.h"
#include "app/Cornice.h"
#include "app/Clsstampabollettinipostali.h"
#include "app/Coordinata.h"
#include "components/controls/Zorvanedit.h"
#include "components/controls/Zorvangrid.h"
#include "print/Gtable.h"
#include "print/Quilgrid.h"
#include "tests/app/Finestraattiva.h"
#include "tests/app/Finestrastampe.h"

#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

constexpr const char* kValido = "IT60X0542811101000000123456";
constexpr const char* kLungo = "IT60X05428111010000001234567";
constexpr const char* kControllo = "IT61X0542811101000000123456";

class CoordinateBancarie : public apptest::FinestraAttiva {
protected:
    // The grid's column of that title.
    int Colonna(TZorvanGrid* grid, const char* title) {
        for (int c = grid->FixedCols(); c < grid->ColCount(); ++c)
            if (grid->ColumnTitle(c).Trim() == title) return c;
        ADD_FAILURE() << title << " is no column of the grid";
        return -1;
    }
};

// Each field that holds an IBAN, typed in its pane and in its grid's cell:
// refused naming the field, the archive keeps what it held; what a bank
// takes (or nothing) is written as typed.
TEST_F(CoordinateBancarie, AnIbanIsCheckedWhereverItIsTyped) {
    Sql("update Condomini set IBAN='" + std::string(kValido) + "' where idCondominio=1");
    Sql("update Persone set IBAN='" + std::string(kValido) + "' where idPersona=1");
    Rileggi();
    const struct {
        TTabSheet* page;
        const char* pane;
        const char* grid;
        const char* dataSet;
        const char* table;
        const char* key;
    } fields[] = {
        {w->tbsCondomini, "txtCondIBAN", "grdCondomini", "tblCondomini", "Condomini",
         "idCondominio"},
        {w->tbsPersone, "txtPersonaIBAN", "grdPersone", "tblPersone", "Persone", "idPersona"},
    };
    const std::string rifiuto = "\": vi si scrive un IBAN valido, e questo ";
    const struct {
        std::string typed;
        // What the refusal says after the text; empty when it is taken.
        std::string says;
    } texts[] = {
        {kLungo, "ha 28 caratteri, uno di troppo: un IBAN che comincia con IT ne ha 27."},
        {kControllo, "ha cifre di controllo (61) che non tornano con il resto: un carattere \xE8 "
                     "scritto male o scambiato con un altro."},
        {"IT60-X054-2811-1010-0000-0123-456", "contiene \"-\", e un IBAN ha solo lettere e cifre."},
        {"US60X0542811101000000123456",
         "comincia con \"US\", che non \xE8 la sigla di un paese che usa l'IBAN."},
        {"GB82 WEST 1234 5698 7654 32", ""},
        {"", ""},
        {kValido, ""},
    };
    for (const auto& f : fields) {
        const std::string select = std::string("select IBAN from ") + f.table + " where " + f.key +
                                   "=1";
        for (const bool inGrid : {false, true}) {
            for (const auto& t : texts) {
                const std::string label =
                    std::string(f.table) + (inGrid ? " grid " : " pane ") + "\"" + t.typed + "\"";
                SCOPED_TRACE(label);
                Vai(f.dataSet, f.key, 1);
                const std::string prima = Text(select);
                script.Dimentica();
                if (inGrid) {
                    w->cornice->MostraScheda(f.page);
                    auto* grid = w->Find<TZorvanGrid>(f.grid);
                    const int col = Colonna(grid, "IBAN");
                    const int row =
                        grid->FixedRows() + Data(f.dataSet)->FindRowByIntName(
                                                f.key, 1, TZorvanDataSet::dsLocateFirst);
                    grid->SetLeftCol(col);
                    CliccaCella(grid, col, row);
                    Tasto(Qt::Key_F2);
                    Tasto(Qt::Key_A, Qt::ControlModifier);
                    Tasto(Qt::Key_Backspace);
                    Scrivi(t.typed);
                    Tasto(Qt::Key_Return);
                } else {
                    auto* edit = Fuoco<TZorvanEdit>(f.page, f.pane);
                    ASSERT_NE(edit, nullptr);
                    Tasto(Qt::Key_A, Qt::ControlModifier);
                    Tasto(Qt::Key_Backspace);
                    Scrivi(t.typed);
                    Tasto(Qt::Key_Tab);
                }
                if (t.says.empty()) {
                    EXPECT_EQ(script.messages, Rows{});
                    EXPECT_EQ(Text(select), t.typed);
                } else {
                    EXPECT_EQ(script.messages,
                              Rows{"Il campo \"IBAN\" non accetta \"" + t.typed + rifiuto + t.says});
                    EXPECT_EQ(Text(select), prima) << "kept";
                }
                Tasto(Qt::Key_Escape);
                Attiva();
            }
        }
    }
}

// An older archive's coordinate that fails the check: the postal slips print
// it whole, its account part uncut, and the print says once what is wrong;
// built again, or as another template, nothing more is said until the
// coordinate changes. A coordinate a bank takes is printed as always and
// says nothing, as the table's print the window opens on says nothing of
// the sample's.
class StampaCoordinata : public apptest::FinestraTabella {
protected:
    void Iban(const std::string& iban) {
        ASSERT_EQ(w->archivio->SqlExecute(
                      ("update Condomini set IBAN='" + iban + "' where idCondominio=1").c_str()),
                  1);
    }
    // Whether the preview draws the text on its first page.
    bool Disegnato(const std::string& text) {
        auto* list = w->Stampe().grdPrint->FreeCells(w->Stampe().grdPrint->Page() + 1);
        for (int i = 0; list && i < list->Count(); ++i)
            if (list->Get(i)->Text.ToStd() == text) return true;
        return false;
    }
    std::string Variabile(const char* name) {
        auto* slips = dynamic_cast<clsStampaBollettiniPostali*>(w->Stampe().StampaCorrente);
        if (!slips || slips->Sets().Count() == 0) return "<no slips>";
        return slips->Sets().GetValue(0)->ValueOf(name).ToStd();
    }
};

TEST_F(StampaCoordinata, AnIbanThatFailsTheCheckIsPrintedWholeAndSaidOnce) {
    const std::string detto =
        "L'IBAN \"" + std::string(kLungo) +
        "\" del condominio \"Condominio Aurora\" non \xE8 valido: ha 28 caratteri, uno di troppo: "
        "un IBAN che comincia con IT ne ha 27. Le stampe lo riportano intero, come \xE8 scritto: "
        "correggilo nella pagina Condom\xECni.";
    ASSERT_EQ(boxes, Rows{});
    Iban(kLungo);
    Modulo("Bollettini postali");
    EXPECT_EQ(boxes, Rows{detto});
    EXPECT_EQ(Variabile("cond_iban"), kLungo);
    EXPECT_EQ(Variabile("cond_conto"), "0000001234567") << "the account part whole";
    EXPECT_EQ(Variabile("cond_abi"), "5428");
    EXPECT_EQ(Variabile("cond_cab"), "11101");
    EXPECT_TRUE(Disegnato(kLungo));
    EXPECT_TRUE(Disegnato("0000001234567"));
    Foto("stampa-iban-non-valido");

    // Built again, or over another template: said already.
    w->Stampe().CreaStampa();
    Modulo("Bollettini generici");
    Modulo("Tabella di riparto");
    Modulo("Bollettini postali");
    EXPECT_EQ(boxes, Rows{detto});

    // Another fault, said once; then a right coordinate, nothing.
    boxes.clear();
    Iban(kControllo);
    w->Stampe().CreaStampa();
    w->Stampe().CreaStampa();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("ha cifre di controllo (61)"), std::string::npos) << boxes[0];
    EXPECT_EQ(Variabile("cond_iban"), kControllo);
    EXPECT_EQ(Variabile("cond_conto"), "000000123456");
    boxes.clear();
    Iban("it60 x054 2811 1010 0000 0123 456");
    w->Stampe().CreaStampa();
    EXPECT_EQ(boxes, Rows{});
    EXPECT_EQ(Variabile("cond_iban"), kValido);
    EXPECT_EQ(Variabile("cond_conto"), "000000123456");
}

// As found: a Polish IBAN printed whole, and beside it "sul C/C n.
// 007121981287, ABI 9010, CAB 14000", read from it as if it were Italian; a
// Maltese one "12345MTLCAST, ABI 0, CAB 10000". Another country's IBAN
// prints whole, with no ABI, CAB or account, on the slips and in the
// table's variables alike; an Italian one keeps its three.
TEST_F(StampaCoordinata, AForeignIbanPrintsNoItalianCoordinates) {
    const struct {
        const char* iban;
        const char* abi;
        const char* cab;
        const char* conto;
    } cases[] = {
        {"PL61109010140000071219812874", "", "", ""},
        {"MT84MALT011000012345MTLCAST001S", "", "", ""},
        {"IT60X0542811101000000123456", "5428", "11101", "000000123456"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iban);
        Iban(c.iban);
        Modulo("Bollettini postali");
        w->Stampe().CreaStampa();
        EXPECT_EQ(boxes, Rows{}) << "a right IBAN says nothing";
        EXPECT_EQ(Variabile("cond_iban"), c.iban);
        EXPECT_EQ(Variabile("cond_abi"), c.abi);
        EXPECT_EQ(Variabile("cond_cab"), c.cab);
        EXPECT_EQ(Variabile("cond_conto"), c.conto);
        EXPECT_EQ(coordinata::DaStampare(c.iban).conto.ToStd(), c.conto);
        EXPECT_EQ(coordinata::DaStampare(c.iban).abi.ToStd(), c.abi);
        EXPECT_TRUE(Disegnato(c.iban));
        if (!*c.conto) {
            EXPECT_FALSE(Disegnato("007121981287"));
            EXPECT_FALSE(Disegnato("9010"));
        }
        if (c.iban[0] == 'P') Foto("stampa-iban-estero");
    }
}

} // namespace
