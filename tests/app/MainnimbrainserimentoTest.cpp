// What a person types into the main window's pages: choices made on a page
// that has no row yet, numbers the fields cannot take, and a new tariff item
// filled in over the values it copies from the item before.
#include "app/Cornice.h"
#include "app/righe/Pagine.h"
#include "components/controls/Zorvancombobox.h"
#include "components/controls/Zorvanedit.h"
#include "components/controls/Zorvangrid.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "table/Fieldinput.h"
#include "tests/app/Finestra.h"
#include "tests/support/Input.h"
#include "tests/support/Typing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class Inserimento : public apptest::Finestra {
protected:
    // A key pressed where the focus is; text is what it types.
    static void Tasto(int key, const QString& text = QString()) {
        vcltest::SendKey(QApplication::focusWidget(), key, text);
    }
    // Each character typed where the focus is, one key each.
    static void Digita(const char* text) {
        for (QChar c : QString::fromLatin1(text))
            vcltest::SendKey(QApplication::focusWidget(),
                             c.isLetter() ? c.toUpper().unicode() : c.unicode(), QString(c),
                             c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
    }
    // Tab until the focus is on the control of that name.
    void TabFino(const char* name) {
        auto* target = w->Find<TWinControl>(name);
        ASSERT_NE(target, nullptr) << name;
        for (int i = 0; i < 20 && !target->Focused(); ++i)
            Tasto(Qt::Key_Tab, "\t");
        ASSERT_TRUE(target->Focused()) << name;
    }
    // A click near the right end of a control, as Qt gives it: the focus
    // by the mouse, then the press and the release.
    static void Clicca(TWinControl* control) {
        QWidget* widget = control->Widget();
        widget->setFocus(Qt::MouseFocusReason);
        const int x = widget->width() - 6, y = widget->height() / 2;
        vcltest::SendMouse(widget, QEvent::MouseButtonPress, x, y);
        vcltest::SendMouse(widget, QEvent::MouseButtonRelease, x, y);
    }
    // The column of the templates' list that shows their name: the list
    // hides the template's key, kind and settings.
    int ColonnaNome(TZorvanGrid& grid, TZorvanDataSet& moduli) {
        const std::string hidden = ",idModulo,idSubKey,Sql,Rotture,Configurazione,Sistema,";
        int nome = grid.FixedCols();
        for (int f = 0; f < moduli.GetFieldColumn("Nome"); ++f)
            if (hidden.find("," + moduli.GetFieldName(f).ToStd() + ",") == std::string::npos) ++nome;
        return nome;
    }
    // Tariff 4 "Nuova" with one item, V1: key 40, VAT 10, band 0 to 50,
    // price 0.8; the tariff current.
    void TariffaConV1() {
        Condominio();
        Sql("insert into Tariffe(idTariffa,Ordine,Nome,Data) values(4,4,'Nuova','01/01/2025')");
        Sql("insert into Voci(idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,Minimo,Massimo,IVA) "
            "values(40,4,1,2,0,'V1',0.8,0,50,10)");
        Rileggi();
        Vai("tblTariffe", "idTariffa", 4);
    }
    // The combo's list drops down and Enter takes the item shown as text.
    void Scegli(TTabSheet* page, const char* combo, const char* text) {
        auto* control = Fuoco<TZorvanComboBox>(page, combo);
        ASSERT_NE(control, nullptr);
        auto* qt = static_cast<QComboBox*>(control->Widget());
        qt->showPopup();
        const int item = qt->findText(QString::fromLatin1(text));
        ASSERT_GE(item, 0) << combo << " lists no " << text;
        QAbstractItemView* list = qt->view();
        list->setCurrentIndex(list->model()->index(item, 0));
        vcltest::SendKey(list, Qt::Key_Return, "\r");
        EXPECT_EQ(control->Text().Str(), text) << combo;
    }
};

// --- Choices on a page with no row ----------------------------------------------------------

TEST_F(Inserimento, OnAnApportionmentNotYetMadeEveryChoiceAndEntryIsKept) {
    Condominio();
    Sql("insert into Letture(idLettura,idCondominio,Data,UM) values(11,1,'01/07/2025','mc')");
    Rileggi();
    w->tblCondomini->First();
    w->cornice->MostraScheda(w->tbsRiparti);
    ASSERT_EQ(Data("tblRiparti")->GetRowCount(), 0);

    Scegli(w->tbsRiparti, "cmbLetturaIniziale", "01/01/2025");
    Scegli(w->tbsRiparti, "cmbLetturaFinale", "01/07/2025");
    Fuoco<TZorvanEdit>(w->tbsRiparti, "txtNumero");
    Digita("F12");
    Tasto(Qt::Key_Tab, "\t");

    EXPECT_EQ(Count("select * from Riparti where idCondominio=1"), 1) << "one apportionment";
    EXPECT_EQ(Int("select idLetturaIniziale from Riparti"), 10);
    EXPECT_EQ(Int("select idLetturaFinale from Riparti"), 11);
    EXPECT_EQ(Text("select Numero from Riparti"), "F12");
    EXPECT_EQ(w->Find<TZorvanComboBox>("cmbLetturaIniziale")->Text().Str(), "01/01/2025");
    EXPECT_EQ(w->Find<TZorvanComboBox>("cmbLetturaFinale")->Text().Str(), "01/07/2025");
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(Inserimento, OnAUnitNotYetMadeThePersonChosenAndTheNumberTypedAreKept) {
    Condominio();
    Sql("insert into Condomini(idCondominio,Nome,Comune) values(2,'Betulle','Pavia')");
    Sql("insert into Persone(idPersona,idCondominio,Nominativo) values(6,2,'Viola')");
    Rileggi();
    Vai("tblCondomini", "idCondominio", 2);
    w->cornice->MostraScheda(w->tbsInterni);
    ASSERT_EQ(Data("tblInterni")->GetRowCount(), 0);

    Scegli(w->tbsInterni, "lkcmbPersonaInterno", "Viola");
    Fuoco<TZorvanEdit>(w->tbsInterni, "txtInterno");
    Digita("7B");
    Tasto(Qt::Key_Tab, "\t");

    EXPECT_EQ(Count("select * from Interni where idCondominio=2"), 1) << "one unit";
    EXPECT_EQ(Int("select idPersona from Interni where idCondominio=2"), 6);
    EXPECT_EQ(Text("select Interno from Interni where idCondominio=2"), "7B");
    EXPECT_EQ(w->Find<TZorvanComboBox>("lkcmbPersonaInterno")->Text().Str(), "Viola");
    EXPECT_TRUE(script.messages.empty());
}

// A template's name typed in the list over another template's is refused
// in the words the copy's name box says, the text kept for another try.
// Before, it was taken: two templates of one name.
TEST_F(Inserimento, ATemplateNameInUseTypedInTheListIsRefused) {
    w->cornice->MostraScheda(w->tbsStampe);
    auto* grid = w->Find<TZorvanGrid>("grdModuli");
    TZorvanDataSet* moduli = Data("tblModuli");
    ASSERT_GE(moduli->FindRowByStrName("Nome", "Tabella di riparto", TZorvanDataSet::dsFindFirst), 0);
    const int nome = ColonnaNome(*grid, *moduli);
    QApplication::setActiveWindow(w->Widget());
    grid->SetFocus();
    grid->SetSelection({nome, grid->Row(), nome, grid->Row()});
    grid->ShowEditor();
    ASSERT_TRUE(grid->EditorMode());
    vcltest::TypeText(grid->InplaceEditor(), "Bollettini postali");
    vcltest::SendKey(grid->InplaceEditor(), Qt::Key_Return, "\r");
    EXPECT_EQ(script.messages, (std::vector<std::string>{
                                   "Il campo \"Nome\" non accetta \"Bollettini postali\": vi si "
                                   "scrive un nome che nessun altro modulo di stampa ha: \"Bollettini "
                                   "postali\" c'\xE8 gi\xE0."}));
    EXPECT_TRUE(grid->EditorMode()) << "the text stays for another try";
    vcltest::SendKey(grid->InplaceEditor(), Qt::Key_Escape, "\x1B");
    EXPECT_EQ(Count("select * from ZSYSMODULI where Nome='Bollettini postali'"), 1);
    EXPECT_EQ(Count("select * from ZSYSMODULI where Nome='Tabella di riparto'"), 1);
}

TEST_F(Inserimento, ARowTheUserDeclinesToMakeIsToldNamingTheFieldAndNothingIsStored) {
    Sql("delete from ZSYSMODULI");
    Rileggi();
    w->cornice->MostraScheda(w->tbsStampe);
    auto* grid = w->Find<TZorvanGrid>("grdModuli");
    TZorvanDataSet* moduli = Data("tblModuli");
    ASSERT_EQ(moduli->GetRowCount(), 0);
    const int nome = ColonnaNome(*grid, *moduli);
    script.shots = "inserimento-non-scritto";
    // No to the question of the key typed, and to that of the text taken.
    script.answers = {IDNO, IDNO};
    QApplication::setActiveWindow(w->Widget());
    grid->SetFocus();
    grid->SetSelection({nome, 1, nome, 1});
    grid->ShowEditor();
    ASSERT_TRUE(grid->EditorMode());
    vcltest::TypeText(grid->InplaceEditor(), "M");
    vcltest::SendKey(grid->InplaceEditor(), Qt::Key_Return, "\r");
    EXPECT_EQ(script.messages,
              (std::vector<std::string>{
                  "Vuoi creare un nuovo modulo?", "Vuoi creare un nuovo modulo?",
                  "Il campo \"Nome\" non \xE8 stato scritto: Creazione modulo annullata."}));
    EXPECT_EQ(Count("select * from ZSYSMODULI"), 0);
    EXPECT_TRUE(grid->EditorMode()) << "the text stays for another try";
    vcltest::SendKey(grid->InplaceEditor(), Qt::Key_Escape, "\x1B");
}

// --- Numbers a field cannot take ----------------------------------------------------------

TEST_F(Inserimento, NumbersAFieldCannotTakeAreRefusedWhereTheyAreTypedNamingTheField) {
    Condominio();
    Sql("insert into Riparti(idRiparto,idCondominio,Numero,Totale) values(1,1,'F1',100)");
    Rileggi();
    w->tblCondomini->First();
    Vai("tblTariffe", "idTariffa", 1); // its item: Prezzo 0.8, Minimo 0, Massimo 30, IVA 10
    script.shots = "inserimento-avvisi";
    struct Case {
        TTabSheet* page;
        const char* control;
        const char* typed;
        const char* stored; // the query's answer, before and after
        const char* query;
        const char* told;
    } cases[] = {
        {w->tbsVoci, "txtVociIVA", "120", "10", "select IVA from Voci where idVoce=1",
         "Il campo \"Aliquota IVA in %\" non accetta \"120\": vi si scrive un numero da 0 a 100."},
        {w->tbsVoci, "txtVociIVA", "1.500", "10", "select IVA from Voci where idVoce=1",
         // Fifteen hundred is beyond a rate: only the other reading is offered.
         "Il campo \"Aliquota IVA in %\" non accetta \"1.500\", che si legge in due modi. Scrivi 1,5."},
        {w->tbsVoci, "txtVociPrezzo", "-0,5", "0.8", "select Prezzo from Voci where idVoce=1",
         "Il campo \"Prezzo\" non accetta \"-0,5\": vi si scrive un numero non negativo."},
        {w->tbsVoci, "txtVociMinimo", "-1", "0", "select Minimo from Voci where idVoce=1",
         "Il campo \"Minimo fascia\" non accetta \"-1\": vi si scrive un numero non negativo."},
        {w->tbsVoci, "txtVociMassimo", "-30", "30", "select Massimo from Voci where idVoce=1",
         "Il campo \"Massimo fascia\" non accetta \"-30\": vi si scrive un numero non negativo."},
        {w->tbsRiparti, "txtTotale", "1.500", "100", "select Totale from Riparti",
         "Il campo \"Importo da ripartire\" non accetta \"1.500\", che si legge in due modi. Scrivi 1500 "
         "oppure 1,5."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " <- " + c.typed);
        ASSERT_EQ(Text(c.query), c.stored);
        auto* edit = Fuoco<TZorvanEdit>(c.page, c.control);
        ASSERT_NE(edit, nullptr);
        script.messages.clear();
        testsupport::Type(*edit, c.typed);
        Tasto(Qt::Key_Tab, "\t");
        EXPECT_EQ(script.messages, std::vector<std::string>{c.told});
        EXPECT_EQ(Text(c.query), c.stored);
        // Back on the text for correction; Escape shows the stored value.
        EXPECT_TRUE(edit->Focused());
        EXPECT_EQ(edit->Text().Str(), c.typed);
        Tasto(Qt::Key_Escape);
        EXPECT_NE(edit->Text().Str(), c.typed);
    }

    // The same in the items' grid.
    w->cornice->MostraScheda(w->tbsVoci);
    auto* grid = w->Find<TZorvanGrid>("grdVoci");
    // The grid's column of IVA: the fields before it less the hidden ones.
    TZorvanDataSet* voci = Data("tblVoci");
    const std::string hidden = ",idVoce,idTariffa,Ordine,";
    int iva = grid->FixedCols();
    for (int f = 0; f < voci->GetFieldColumn("IVA"); ++f)
        if (hidden.find("," + voci->GetFieldName(f).ToStd() + ",") == std::string::npos) ++iva;
    script.messages.clear();
    grid->SetFocus();
    grid->SetSelection({iva, 1, iva, 1});
    grid->ShowEditor();
    ASSERT_TRUE(grid->EditorMode());
    vcltest::TypeText(grid->InplaceEditor(), "150");
    vcltest::SendKey(grid->InplaceEditor(), Qt::Key_Return, "\r");
    // The grid names the field by the form's label, as every message does.
    EXPECT_EQ(script.messages,
              std::vector<std::string>{"Il campo \"Aliquota IVA in %\" non accetta \"150\": vi si "
                                       "scrive un numero da 0 a 100."});
    EXPECT_EQ(Text("select IVA from Voci where idVoce=1"), "10");
    EXPECT_TRUE(grid->EditorMode()) << "the editor stays on the text";
    vcltest::SendKey(grid->InplaceEditor(), Qt::Key_Escape, "\x1B");
    EXPECT_EQ(Text("select IVA from Voci where idVoce=1"), "10");
}

// As found, "Numero Persone" took -5 and 99999999999 without a word. A
// unit's persons are a whole number up to the bound the refusal states.
TEST_F(Inserimento, AUnitsPersonsAreAWholeNumberWithinTheirBound) {
    Condominio();
    const std::string query = "select NumPersone from Interni where idInterno=3";
    for (const char* typed : {"-5", "99999999999", "1000", "2,5", "1.500"}) {
        SCOPED_TRACE(typed);
        auto* edit = Fuoco<TZorvanEdit>(w->tbsInterni, "txtPersone");
        ASSERT_NE(edit, nullptr);
        Vai("tblInterni", "idInterno", 3);
        script.messages.clear();
        testsupport::Type(*edit, typed);
        Tasto(Qt::Key_Tab, "\t");
        EXPECT_EQ(script.messages,
                  std::vector<std::string>{"Il campo \"Numero Persone\" non accetta \"" +
                                           std::string(typed) +
                                           "\": vi si scrive un numero intero da 0 a 999."});
        EXPECT_EQ(Text(query), "1") << "as it was";
        Tasto(Qt::Key_Escape);
    }
    for (const char* typed : {"0", "999", "4"}) {
        auto* edit = Fuoco<TZorvanEdit>(w->tbsInterni, "txtPersone");
        testsupport::Type(*edit, typed);
        Tasto(Qt::Key_Tab, "\t");
        EXPECT_EQ(Text(query), typed);
    }
    // Whoever writes the row: a command's write is refused too.
    TZorvanDataSet* interni = Data("tblInterni");
    Vai("tblInterni", "idInterno", 3);
    EXPECT_FALSE(interni->SetDoubleFieldByName("NumPersone", -5, kCurrentRow, kPlainField));
    EXPECT_FALSE(interni->SetDoubleFieldByName("NumPersone", 2.5, kCurrentRow, kPlainField));
    EXPECT_EQ(Text(query), "4");
}

// Every count and amount of the tables the window shows (their number and
// money fields) has a range: a negative number is refused where it is
// written, and so are the bounds past what a unit, a share or a rate holds.
TEST_F(Inserimento, EveryCountAndAmountOfTheWindowsTablesHasItsRange) {
    Condominio();
    int fields = 0;
    for (const mainnimbra::DataSetRow& row : mainnimbra::kDataSets) {
        const char* name = row.dataSet;
        TZorvanDataSet* dataSet = Data(name);
        ASSERT_NE(dataSet, nullptr) << name;
        for (int c = 0; c < dataSet->GetColCount(); ++c) {
            const char letter = dataSet->GetFieldTypeByColumn(c);
            if (letter != 'F' && letter != 'C') continue;
            ++fields;
            SCOPED_TRACE(std::string(name) + "." + dataSet->GetFieldName(c).ToStd());
            EXPECT_FALSE(dataSet->CheckInput(c, "-1").accepted) << "a negative number";
            EXPECT_TRUE(dataSet->CheckInput(c, "0").accepted);
        }
    }
    EXPECT_GT(fields, 0);
    const struct {
        const char* dataSet;
        const char* field;
        const char* refused;
        const char* taken;
    } bounds[] = {
        {"tblInterni", "NumPersone", "1000", "999"}, {"tblDettagli", "NumPersone", "1000", "2,5"},
        {"tblRate", "Percentuale", "100,5", "100"},  {"tblVoci", "IVA", "101", "100"},
    };
    for (const auto& b : bounds) {
        SCOPED_TRACE(std::string(b.dataSet) + "." + b.field);
        TZorvanDataSet* dataSet = Data(b.dataSet);
        const int c = dataSet->GetFieldColumn(b.field);
        EXPECT_FALSE(dataSet->CheckInput(c, b.refused).accepted);
        EXPECT_TRUE(dataSet->CheckInput(c, b.taken).accepted);
    }
}

// --- A new item over the values of the one before ----------------------------------------------

// The new item takes the values of the one before; that one keeps them,
// and its key, whatever order the copy puts the two in.
TEST_F(Inserimento, ANewItemLeavesTheItemItCopiesAsItWas) {
    TariffaConV1();
    w->cornice->MostraScheda(w->tbsVoci);
    Azione("actNew");
    const std::string v1 = " from Voci where idVoce=40";
    EXPECT_EQ(Count("select *" + v1), 1);
    EXPECT_EQ(Text("select Minimo" + v1), "0");
    EXPECT_EQ(Text("select Massimo" + v1), "50");
    EXPECT_EQ(Text("select Prezzo" + v1), "0.8");
    const std::string nuova = " from Voci where idTariffa=4 and idVoce<>40";
    ASSERT_EQ(Count("select *" + nuova), 1);
    EXPECT_EQ(Text("select Nome" + nuova), "V1");
    EXPECT_EQ(Text("select IVA" + nuova), "10");
    EXPECT_EQ(Text("select Minimo" + nuova), "50");
    EXPECT_EQ(Text("select Massimo" + nuova), "0");
    EXPECT_EQ(Text("select Prezzo" + nuova), "0");
    EXPECT_EQ(Data("tblVoci")->GetIntFieldByName("idVoce", kCurrentRow, kPlainField), Int("select idVoce" + nuova))
        << "the new item is the current one";
}

TEST_F(Inserimento, TypingIntoANewItemReplacesTheValuesItCopiedNeverAppends) {
    TariffaConV1();
    auto* nome = Fuoco<TZorvanEdit>(w->tbsVoci, "txtVociNome");
    ASSERT_NE(nome, nullptr);
    ASSERT_EQ(nome->Text().Str(), "V1");

    // The new item shows the values of V1 in the field that has the focus.
    Azione("actNew");
    ASSERT_EQ(Count("select * from Voci where idTariffa=4"), 2);
    ASSERT_TRUE(nome->Focused());
    ASSERT_EQ(nome->Text().Str(), "V1");
    Digita("V2");
    TabFino("txtVociPrezzo");
    Digita("1,2");
    TabFino("txtVociIVA");
    Digita("22");
    // Entered by a click, at the end of the text.
    Clicca(w->Find<TWinControl>("txtVociMinimo"));
    Digita("60");
    TabFino("txtVociMassimo");
    Digita("90");
    Tasto(Qt::Key_Tab, "\t");

    const std::string nuova = " from Voci where idTariffa=4 and idVoce<>40";
    EXPECT_EQ(Text("select Nome" + nuova), "V2");
    EXPECT_EQ(Text("select Prezzo" + nuova), "1.2");
    EXPECT_EQ(Text("select IVA" + nuova), "22");
    EXPECT_EQ(Text("select Minimo" + nuova), "60");
    EXPECT_EQ(Text("select Massimo" + nuova), "90");
    EXPECT_EQ(Text("select Nome from Voci where idVoce=40"), "V1");
    EXPECT_TRUE(script.messages.empty());
}

} // namespace
