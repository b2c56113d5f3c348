// The print page in "configura modulo" on the screen: a cell's field edited
// in the designer's strip and confirmed as a person does (typed, then left),
// and the page count the status bar gives for each print built.
#include "app/Clsstampabollettini.h"
#include "app/Cornice.h"
#include "app/Mainnimbra.h"
#include "app/Paginastampe.h"
#include "app/Sceltalista.h"
#include "app/Style.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvanedit.h"
#include "components/controls/Zorvanmemo.h"
#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Extctrls.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "print/Quilgrid.h"
#include "tests/app/Finestra.h"
#include "tests/app/Finestrastampe.h"
#include "tests/support/Hangbound.h"
#include "tests/support/Shots.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using apptest::Clicca;
using apptest::WindowOf;

class ConfiguraModulo : public apptest::FinestraStampe {
protected:
    void SetUp() override {
        FinestraStampe::SetUp();
        Designer();
        celle = w->Find<TZorvanDataSet>("tblCelleModulo");
        QApplication::setActiveWindow(w->Widget());
        ASSERT_TRUE(QTest::qWaitForWindowActive(WindowOf(w->Widget()), testsupport::kHangBoundMs));
    }

    // The drawn cell of the module cell id on the page shown, or null.
    GTableCell* Disegnata(int id) {
        auto* list = w->Stampe().grdPrint->FreeCells(w->Stampe().grdPrint->Page() + 1);
        for (int i = 0; list && i < list->Count(); ++i)
            if (list->Get(i)->SourceId == id) return list->Get(i);
        return nullptr;
    }
    int Chiave() { return celle->GetIntFieldByName("idCellaModulo", kCurrentRow, kPlainField); }
    // Clicks the drawn cell of the module cell id, as a person does.
    void Scegli(int id) {
        GTableCell* cell = Disegnata(id);
        ASSERT_NE(cell, nullptr) << id;
        QWidget* preview = w->Stampe().grdPrint->Widget();
        QTest::mouseClick(
            WindowOf(preview), Qt::LeftButton, Qt::NoModifier,
            preview->mapTo(preview->window(), QPoint(cell->Rect.Left + 2, cell->Rect.Top + 2)));
        ASSERT_EQ(Chiave(), id);
    }
    std::string Testo(int id) {
        const std::string sql =
            "select Testo from ZSYSCELLEMODULO where idCellaModulo=" + std::to_string(id);
        return w->archivio->QueryStr(sql.c_str(), "<fail>").ToStd();
    }
    // The value the first slip gives a variable of the print.
    std::string Valore(const char* name) {
        auto* slips = dynamic_cast<clsStampaBollettini*>(w->Stampe().StampaCorrente);
        if (!slips || slips->Sets().Count() == 0) return "<no slips>";
        const quilbase::clsStrings* set = slips->Sets().GetValue(0);
        for (int i = 0; i < set->Count(); ++i)
            if (set->GetKey(i) && set->GetKey(i)->ToStd() == name)
                return set->GetValue(i) ? set->GetValue(i)->ToStd() : std::string();
        return "<no " + std::string(name) + ">";
    }
    // Types the text into the focused field, replacing what it holds.
    void Scrivi(TZorvanEdit* edit, const std::string& text) {
        Clicca(edit);
        ASSERT_EQ(QApplication::focusWidget(), edit->Widget());
        QTest::keyClick(WindowOf(edit->Widget()), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(WindowOf(edit->Widget()), Qt::Key_Delete);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(text.c_str()));
    }
    std::string Stato() { return w->lblStato->Panels(2)->Text.Str(); }
    // The module cell whose text (a formula) is testo; 0 when none is.
    int CellaDi(const std::string& testo) {
        for (celle->First(); !celle->Eof(); celle->Next())
            if (celle->GetTextFieldByName("Testo", kCurrentRow, kPlainField).ToStd() == testo)
                return Chiave();
        return 0;
    }
    int Campo(const char* field, int id) {
        return w->archivio->QueryInt((std::string("select ") + field +
                                      " from ZSYSCELLEMODULO where idCellaModulo=" +
                                      std::to_string(id))
                                         .c_str(),
                                     -99999);
    }
    // A point of the drawn cell of the module cell id, (dx, dy) pixels from
    // its top-left corner as the preview shows it (at its zoom).
    QPoint Su(int id, int dx, int dy) {
        GTableCell* cell = Disegnata(id);
        EXPECT_NE(cell, nullptr) << id;
        if (!cell) return QPoint();
        return QPoint(static_cast<int>(cell->Rect.Left * w->Stampe().grdPrint->PageZoomWidth()) + dx,
                      static_cast<int>(cell->Rect.Top * w->Stampe().grdPrint->PageZoomHeight()) + dy);
    }
    // The point of the preview nearest to the place (fx, fy) of the drawn
    // cell of the module cell id (in parts of its width and height) where
    // that cell is the one under the pointer; (-1, -1) when none is.
    QPoint Punto(int id, double fx, double fy) {
        const GTableCell* cell = Disegnata(id);
        if (!cell) return QPoint(-1, -1);
        const double zw = w->Stampe().grdPrint->PageZoomWidth(), zh = w->Stampe().grdPrint->PageZoomHeight();
        const TRect& r = cell->Rect;
        const QPoint wanted(static_cast<int>((r.Left + fx * r.Width()) * zw),
                            static_cast<int>((r.Top + fy * r.Height()) * zh));
        QPoint best(-1, -1);
        for (int y = static_cast<int>(r.Top * zh); y < r.Bottom * zh; ++y)
            for (int x = static_cast<int>(r.Left * zw); x < r.Right * zw; ++x) {
                const GTableCell* under = w->Stampe().grdPrint->GetCellAt(x, y);
                if (!under || under->SourceId != id) continue;
                if (best.x() < 0 ||
                    (QPoint(x, y) - wanted).manhattanLength() < (best - wanted).manhattanLength())
                    best = QPoint(x, y);
            }
        return best;
    }
    // Pressed at from, moved there in steps and let go at to, as a person
    // drags on the preview (points of the preview).
    void Trascina(QPoint from, QPoint to) {
        QWidget* preview = w->Stampe().grdPrint->Widget();
        QWindow* window = WindowOf(preview);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier,
                          preview->mapTo(preview->window(), from));
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(window, preview->mapTo(preview->window(), from + (to - from) * i / 4));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier,
                            preview->mapTo(preview->window(), to));
        Application->ProcessMessages();
    }
    // Drawing mode ticked as a person ticks it, the step 10.
    void Disegno() {
        Clicca(w->Stampe().ckDisegnaCelle);
        ASSERT_EQ(w->Stampe().ckDisegnaCelle->State(), cbChecked);
        w->Stampe().txtRound->SetText("10");
    }
    // The window as shown, into the shots as name.png.
    void Foto(const std::string& name) {
        Application->ProcessMessages();
        w->Widget()->grab().toImage().save(
            QString::fromStdString(testsupport::ShotPath(name + ".png")));
    }
    // The room of a cell on the page shown: the sheet from the corner of
    // its left and top margins.
    int Larghezza() {
        const TQuilGrid& g = *w->Stampe().grdPrint;
        return g.RealPageWidth() - g.PageLeftMargin();
    }
    int Altezza() {
        const TQuilGrid& g = *w->Stampe().grdPrint;
        return g.RealPageHeight() - g.PageTopMargin();
    }

    TZorvanDataSet* celle = nullptr;
};

TEST_F(ConfiguraModulo, AConfirmedCellEditRedrawsThePreviewAndStaysOnTheCell) {
    // Each field typed as its value plus a step, in tenths of a millimetre.
    const struct {
        const char* edit;
        const char* field;
        int step;
        // How the drawn cell shows the new value.
        std::function<int(const GTableCell&)> drawn;
    } cases[] = {
        {"txtRigheX", "X", 100, [](const GTableCell& c) { return c.Rect.Left; }},
        {"txtRigheY", "Y", 50, [](const GTableCell& c) { return c.Rect.Top; }},
        {"txtRigheLarghezza", "W", 200, [](const GTableCell& c) { return c.Rect.Width(); }},
        {"txtRigheAltezza", "H", 30, [](const GTableCell& c) { return c.Rect.Height(); }},
    };
    const struct {
        const char* how;
        std::function<void(TfrmMainNimbra&)> leave;
    } confirms[] = {
        {"Tab", [](TfrmMainNimbra& f) { QTest::keyClick(WindowOf(f.Widget()), Qt::Key_Tab); }},
        {"Enter", [](TfrmMainNimbra& f) { QTest::keyClick(WindowOf(f.Widget()), Qt::Key_Return); }},
        {"a click on the preview's round field", [](TfrmMainNimbra& f) { Clicca(f.Stampe().txtRound); }},
    };
    // The steps go one way and back in turn, so the cell (the total, at the
    // page's right margin) stays on the page: first to the left and smaller.
    int sign = -1;
    for (const auto& confirm : confirms) {
        sign = -sign;
        for (const auto& c : cases) {
            const std::string label = std::string(c.field) + " left by " + confirm.how;
            // A cell that is not the first of the list, chosen on the preview.
            celle->Last();
            const int id = Chiave();
            celle->First();
            ASSERT_NE(Chiave(), id) << "the last cell is not the first";
            GTableCell* cell = Disegnata(id);
            ASSERT_NE(cell, nullptr) << label;
            const int before = c.drawn(*cell);
            {
                SCOPED_TRACE(label + ": the click makes the cell current");
                ASSERT_NO_FATAL_FAILURE(Scegli(id));
            }
            const std::string sql =
                "select " + std::string(c.field) +
                " from ZSYSCELLEMODULO where idCellaModulo=" + std::to_string(id);
            const int value = w->archivio->QueryInt(sql.c_str(), -1) - sign * c.step;
            const std::string typed = std::to_string(value);

            auto* edit = w->Find<TZorvanEdit>(c.edit);
            Clicca(edit);
            ASSERT_EQ(QApplication::focusWidget(), edit->Widget()) << label;
            QTest::keyClick(WindowOf(edit->Widget()), Qt::Key_A, Qt::ControlModifier);
            for (const char digit : typed)
                QTest::keyClick(WindowOf(edit->Widget()), digit);
            confirm.leave(*w);

            EXPECT_EQ(w->archivio->QueryInt(sql.c_str(), -1), value) << label << ": written";
            EXPECT_EQ(Chiave(), id) << label << ": the fields stay on the edited cell";
            EXPECT_EQ(edit->Text().Str(), typed) << label;
            GTableCell* redrawn = Disegnata(id);
            ASSERT_NE(redrawn, nullptr) << label;
            EXPECT_NE(c.drawn(*redrawn), before) << label << ": the preview shows the new value";
        }
    }
    Foto("configura-modulo-cella-modificata");
}

TEST_F(ConfiguraModulo, TheStatusBarCountsThePagesOfEachPrintItShows) {
    auto* moduli = w->Find<TZorvanDataSet>("tblModuli");
    // The slips one a page give three pages, three a page one; each print is
    // built twice, and another module comes between.
    const struct {
        const char* module;
        int slipsPerPage; // 0: as the module keeps it
    } cases[] = {
        {"Bollettini generici", 1}, {"Bollettini generici", 0}, {"Bollettini generici", 3},
        {"Bollettini generici", 0}, {"Tabella di riparto", 0},  {"Bollettini generici", 1},
        {"Tabella di riparto", 0},  {"Bollettini postali", 0},  {"Bollettini postali", 0},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(c.module) + " " + std::to_string(c.slipsPerPage);
        ASSERT_GE(moduli->FindRowByStrName("Nome", c.module, TZorvanDataSet::dsFindFirst), 0);
        if (c.slipsPerPage > 0) w->Stampe().grdPrint->SetPageVerticalBands(c.slipsPerPage);
        w->Stampe().CreaStampa();
        ASSERT_NE(w->Stampe().StampaCorrente, nullptr) << label;
        EXPECT_EQ(Stato(), "pagina 1/" + std::to_string(w->Stampe().grdPrint->TotalPages())) << label;
    }
}

// Page settings "Salva" writes in the style dialog lay the preview out
// again: the slips a page change its page count, and the status bar tells it.
TEST_F(ConfiguraModulo, PageSettingsSavedInTheStyleDialogLayThePreviewOutAgain) {
    w->Stampe().grdPrint->SetPageVerticalBands(3);
    w->Stampe().CreaStampa();
    ASSERT_EQ(w->Stampe().grdPrint->TotalPages(), 1);
    auto* list = w->Stampe().grdPrint->FreeCells(1);
    ASSERT_TRUE(list && list->Count() > 0);
    GTableCell* cell = list->Get(0);
    for (const int slips : {1, 3}) {
        TModalHookScope answer{[slips](TModalRequest& r) {
            auto* form = dynamic_cast<TfrmStyle*>(r.Form);
            if (r.Kind != mkForm || !form) return int(IDCANCEL);
            form->txtSaltoPagina->SetText(IntToStr(slips));
            form->cmdSalva->Click();
            return form->ModalResult();
        }};
        w->Stampe().grdPrintDblClickCell(w->Stampe().grdPrint, cell);
        EXPECT_EQ(w->Stampe().grdPrint->PageVerticalBands(), slips);
        EXPECT_EQ(w->Stampe().grdPrint->TotalPages(), slips == 1 ? 3 : 1) << slips;
        EXPECT_EQ(Stato(), "pagina 1/" + std::to_string(w->Stampe().grdPrint->TotalPages())) << slips;
        cell = w->Stampe().grdPrint->FreeCells(1)->Get(0);
    }
}

// A macro chosen with "..." is the cell's text at once: the Testo field and
// the cell's memo show it, the preview draws its value, and Ok after it
// leaves it as it is.
TEST_F(ConfiguraModulo, AChosenMacroShowsInTheTextFieldAtOnce) {
    apptest::Copione script;
    celle->Last();
    const int id = Chiave();
    celle->First();
    Scegli(id);
    auto* testo = w->Find<TZorvanEdit>("txtRigheTesto");
    const std::string prima = Testo(id);
    ASSERT_NE(prima, "persona");
    // The field has the focus when the button is pressed, as after a look at it.
    Clicca(testo);
    script.choose = [](TfrmSceltaLista& f) {
        for (int i = 0; i < f.lst->Items()->Count(); ++i)
            if (f.lst->Items()->Strings(i) == "persona") f.lst->SetItemIndex(i);
        ASSERT_GE(f.lst->ItemIndex(), 0);
        f.actOk->Execute();
    };
    Clicca(w->Stampe().cmdMacro);
    ASSERT_EQ(script.choosers, 1);
    EXPECT_EQ(Testo(id), "persona");
    EXPECT_EQ(testo->Text().Str(), "persona") << "the field shows the chosen macro";
    EXPECT_EQ(w->Stampe().txtTestoCella->Text().Str(), "persona");
    EXPECT_EQ(Chiave(), id);
    GTableCell* drawn = Disegnata(id);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->Text.ToStd(), Valore("persona")) << "the preview draws the macro";
    // Ok writes what the field shows: the macro stays.
    Clicca(testo);
    w->Find<TAction>("actOk")->Execute();
    EXPECT_EQ(Testo(id), "persona");
    EXPECT_TRUE(script.messages.empty()) << script.messages.front();
}

// A cell's text the template print cannot read is refused where it is
// confirmed, with a message that says where the formula breaks; the cell
// keeps its text and the field the typed one, for correction. A formula the
// print reads is written and drawn.
TEST_F(ConfiguraModulo, ACellTextThatDoesNotParseIsRefusedSayingWhereItBreaks) {
    apptest::Copione script;
    script.shots = "formula-rifiutata";
    celle->Last();
    const int id = Chiave();
    celle->First();
    auto* testo = w->Find<TZorvanEdit>("txtRigheTesto");
    const struct {
        const char* typed;
        // What the message says, or null when the text is taken.
        std::vector<std::string> says;
        bool enter; // confirmed by Enter, else by Ok
    } cases[] = {
        {"'Avviso' & pippo(", {"al carattere 12,", "\"pippo\""}, false},
        {"'Avviso' X", {"al carattere 10,", "\"X\""}, true},
        {"'Avviso' & (persona", {"al carattere 12,", "parentesi"}, false},
        {"'Avviso & persona", {"al carattere 1,", "apice"}, true},
        {"persona 'Avviso'", {"al carattere 9,", "operatore"}, false},
        // Letters right after a closed text: before, taken and printed
        // "TEST", the X dropped.
        {"'TEST'X", {"al carattere 7,", "operatore"}, true},
        // Its mirror: taken, and printed "TEST" without the X.
        {"X'TEST'", {"al carattere 2,", "operatore"}, false},
        {"'Avviso ' & persona", {}, false},
        {"", {}, true},
    };
    for (const auto& c : cases) {
        const std::string label = std::string("\"") + c.typed + "\"";
        Scegli(id);
        const std::string prima = Testo(id);
        script.messages.clear();
        Scrivi(testo, c.typed);
        if (c.enter)
            QTest::keyClick(WindowOf(testo->Widget()), Qt::Key_Return);
        else
            w->Find<TAction>("actOk")->Execute();
        if (c.says.empty()) {
            EXPECT_TRUE(script.messages.empty()) << label << ": " << script.messages.front();
            EXPECT_EQ(Testo(id), c.typed) << label;
            continue;
        }
        ASSERT_EQ(script.messages.size(), 1u) << label;
        const std::string& m = script.messages.front();
        EXPECT_NE(m.find("\"Testo\""), std::string::npos) << m;
        for (const std::string& part : c.says)
            EXPECT_NE(m.find(part), std::string::npos) << label << ": " << m;
        EXPECT_EQ(Testo(id), prima) << label << ": the cell keeps its text";
        EXPECT_EQ(testo->Text().Str(), c.typed) << label << ": the typed text stays to correct";
        // Escape gives the field back the cell's text.
        QTest::keyClick(WindowOf(testo->Widget()), Qt::Key_Escape);
        Clicca(w->Stampe().txtRound);
    }
    // The accepted formula is what the preview draws.
    Scegli(id);
    Scrivi(testo, "'Avviso ' & persona");
    QTest::keyClick(WindowOf(testo->Widget()), Qt::Key_Return);
    GTableCell* drawn = Disegnata(id);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->Text.ToStd(), "Avviso " + Valore("persona"));
}

// The cell chosen on the preview is framed, and its text stays readable
// under the frame.
TEST_F(ConfiguraModulo, TheChosenCellKeepsItsTextVisible) {
    // A cell with a label of its own.
    int id = 0;
    for (celle->First(); !celle->Eof(); celle->Next())
        if (celle->GetTextFieldByName("Testo", kCurrentRow, kPlainField).ToStd() ==
            "'Avviso di pagamento'")
            id = Chiave();
    ASSERT_NE(id, 0);
    GTableCell* cell = Disegnata(id);
    ASSERT_NE(cell, nullptr);
    const TRect r = cell->Rect;
    QWidget* preview = w->Stampe().grdPrint->Widget();
    // What the screen shows: the window's pixels as painted, not drawn afresh.
    const auto schermo = [&] {
        Application->ProcessMessages();
        QWidget* window = w->Widget()->window();
        return QGuiApplication::primaryScreen()
            ->grabWindow(window->winId(), 0, 0, window->width(), window->height())
            .toImage();
    };
    const auto scuri = [&] {
        const QImage image = schermo();
        const QPoint at = preview->mapTo(w->Widget()->window(), QPoint(r.Left, r.Top));
        int dark = 0;
        // Inside the frame lines: the text alone.
        for (int y = at.y() + 3; y < at.y() + r.Height() - 3; ++y)
            for (int x = at.x() + 3; x < at.x() + r.Width() - 3; ++x)
                if (qGray(image.pixel(x, y)) < 100) ++dark;
        return dark;
    };
    const int prima = scuri();
    ASSERT_GT(prima, 20) << "the cell's text is drawn";
    // The pointer comes over the cell: the cursor frames it.
    QTest::mouseMove(WindowOf(preview),
                     preview->mapTo(preview->window(), QPoint(r.Left + 4, r.Top + 4)));
    EXPECT_TRUE(w->Stampe().shp->Visible()) << "the cell under the pointer is framed";
    const int sotto = scuri();
    EXPECT_GE(sotto, prima * 9 / 10) << "the text under the frame: " << sotto << " of " << prima;
    schermo().save(
        QString::fromStdString(testsupport::ShotPath("configura-modulo-cella-sotto.png")));
    // Clicked, it is the current cell and its text still shows.
    Scegli(id);
    const int dopo = scuri();
    EXPECT_GE(dopo, prima * 9 / 10) << "the chosen cell's text: " << dopo << " of " << prima;
    schermo().save(
        QString::fromStdString(testsupport::ShotPath("configura-modulo-cella-scelta.png")));
}

// The drawing guides belong to "configura modulo": leaving it takes them
// away and draws no cell, and coming back shows them again.
TEST_F(ConfiguraModulo, TheDrawingGuidesGoWithConfiguraModulo) {
    const auto clicca = [&](TZorvanCheckBox* box) { Clicca(box); };
    clicca(w->Stampe().ckDisegnaCelle);
    ASSERT_EQ(w->Stampe().ckDisegnaCelle->State(), cbChecked);
    EXPECT_TRUE(w->Stampe().hline->Visible());
    EXPECT_TRUE(w->Stampe().vline->Visible());
    clicca(w->Stampe().ckConfiguraModulo);
    ASSERT_EQ(w->Stampe().ckConfiguraModulo->State(), cbUnchecked);
    EXPECT_FALSE(w->Stampe().hline->Visible());
    EXPECT_FALSE(w->Stampe().vline->Visible());
    // A drag on the preview draws no cell while the designer is away.
    const int before = w->archivio->QueryInt("select count(*) from ZSYSCELLEMODULO", -1);
    QWidget* preview = w->Stampe().grdPrint->Widget();
    const QPoint from = preview->mapTo(preview->window(), QPoint(40, 40));
    const QPoint to = preview->mapTo(preview->window(), QPoint(140, 100));
    QTest::mousePress(WindowOf(preview), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(WindowOf(preview), to);
    QTest::mouseRelease(WindowOf(preview), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(w->archivio->QueryInt("select count(*) from ZSYSCELLEMODULO", -1), before);
    EXPECT_FALSE(w->Stampe().hline->Visible());
    EXPECT_FALSE(w->Stampe().newShape->Visible());
    w->cornice->MostraScheda(w->tbsStampe);
    w->Stampe().ckConfiguraModulo->SetState(cbChecked);
    w->Stampe().ckConfiguraModuloClick(w->Stampe().ckConfiguraModulo);
    EXPECT_TRUE(w->Stampe().hline->Visible()) << "drawing is still chosen";
    EXPECT_TRUE(w->Stampe().vline->Visible());
}

// "Avviso di pagamento" dragged to the left in drawing mode and let go over
// the condominium's name: the click the release makes picks the cell under
// the pointer, and the move went to that one (the name's X became -310, cut
// on every slip). The cell pressed is the one that moves; the other stays.
TEST_F(ConfiguraModulo, ADragMovesTheCellPressedWhereverItIsLetGo) {
    apptest::Copione script;
    ASSERT_NO_FATAL_FAILURE(Disegno());
    const int avviso = CellaDi("'Avviso di pagamento'");
    const int nome = CellaDi("cond_Nome");
    ASSERT_NE(avviso, 0);
    ASSERT_NE(nome, 0);
    ASSERT_EQ(Disegnata(nome)->Text.ToStd(), "Condominio Aurora");
    const int x = Campo("X", avviso), y = Campo("Y", avviso);
    const int altro[] = {Campo("X", nome), Campo("Y", nome), Campo("W", nome), Campo("H", nome)};
    for (int volta = 1; volta <= 2; ++volta) {
        SCOPED_TRACE("drag " + std::to_string(volta));
        const QPoint from = Su(avviso, 10, 8);
        const QPoint to = Su(nome, volta == 1 ? 200 : 20, 8);
        ASSERT_LT(to.x(), from.x());
        ASSERT_EQ(w->Stampe().grdPrint->GetCellAt(to.x(), to.y())->SourceId, nome) << "let go over the name";
        Trascina(from, to);
        EXPECT_LT(Campo("X", avviso), x) << "the cell pressed moved to the left";
        EXPECT_GE(Campo("X", avviso), 0);
        EXPECT_EQ(Campo("X", avviso) % 10, 0) << "in steps";
        EXPECT_EQ(Campo("Y", avviso), y) << "not up or down";
        EXPECT_EQ(Campo("X", nome), altro[0]) << "the cell under the pointer stays";
        EXPECT_EQ(Campo("Y", nome), altro[1]);
        EXPECT_EQ(Campo("W", nome), altro[2]);
        EXPECT_EQ(Campo("H", nome), altro[3]);
    }
    EXPECT_TRUE(script.messages.empty()) << script.messages.front();
    Foto("configura-modulo-trascinata");
}

// A cell dragged past an edge of the page stops at it: it never leaves the
// page, on any side. The pointer stays on the cell's first place: pressed
// near one side of the cell and moved towards it, most of the cell's width
// or height, from a place near that edge of the page.
TEST_F(ConfiguraModulo, ADraggedCellStopsAtTheEdgesOfThePage) {
    apptest::Copione script;
    ASSERT_NO_FATAL_FAILURE(Disegno());
    // One slip a page: a cell's room down is the sheet's.
    w->Stampe().grdPrint->SetPageVerticalBands(1);
    // At half its size the preview shows the first slip whole.
    w->Stampe().grdPrint->SetPageZoomWidth(0.5);
    w->Stampe().grdPrint->SetPageZoomHeight(0.5);
    const int nome = CellaDi("cond_Nome");   // 1300 x 70
    const int cornice = CellaDi("''");       // the slip's frame, 2000 x 940
    ASSERT_NE(nome, 0);
    ASSERT_NE(cornice, 0);
    const struct {
        const char* way;
        int cell;
        int x0, y0;
        // Where it is pressed, in parts of its width and height; how far it
        // is dragged, in parts of its drawn size.
        double px, py, dx, dy;
        int x, y;
    } cases[] = {
        {"to the left", nome, 600, 20, 0.9, 0.5, -0.85, 0, 0, 20},
        {"to the right", nome, 20, 20, 0.1, 0.5, 0.85, 0, Larghezza() - 1300, 20},
        {"up", cornice, 0, 500, 0.7, 0.9, 0, -0.85, 0, 0},
        {"down", cornice, 0, 1400, 0.7, 0.1, 0, 0.85, 0, Altezza() - 940},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        ASSERT_GE(celle->FindRowByIntName("idCellaModulo", c.cell, TZorvanDataSet::dsFindFirst), 0);
        ASSERT_TRUE(celle->SetIntFieldByName("X", c.x0, kCurrentRow, kPlainField));
        ASSERT_TRUE(celle->SetIntFieldByName("Y", c.y0, kCurrentRow, kPlainField));
        w->Stampe().CreaStampa();
        const QPoint from = Punto(c.cell, c.px, c.py);
        ASSERT_GE(from.x(), 0) << "a point of the cell itself";
        const GTableCell* cell = Disegnata(c.cell);
        const QPoint by(static_cast<int>(c.dx * cell->Rect.Width() * 0.5),
                        static_cast<int>(c.dy * cell->Rect.Height() * 0.5));
        Trascina(from, from + by);
        EXPECT_EQ(Campo("X", c.cell), c.x);
        EXPECT_EQ(Campo("Y", c.cell), c.y);
    }
    EXPECT_TRUE(script.messages.empty()) << script.messages.front();
    Foto("configura-modulo-bordo-pagina");
}

// A cell's place and size typed in the designer's strip: a size below
// nothing (the frame vanished at width -500) or one that takes the cell off
// the page is refused, naming the field as the strip shows it; the cell
// keeps what it had.
TEST_F(ConfiguraModulo, APlaceOrSizeOffThePageIsRefusedNamingTheField) {
    apptest::Copione script;
    script.shots = "configura-modulo-fuori-pagina";
    // One slip a page: a cell's room down is the sheet's.
    w->Stampe().grdPrint->SetPageVerticalBands(1);
    w->Stampe().CreaStampa();
    const int nome = CellaDi("cond_Nome"); // X 20, Y 20, W 1300, H 70
    ASSERT_NE(nome, 0);
    const int larga = Larghezza(), alta = Altezza();
    auto limite = [](int v) {
        std::string t = std::to_string(v);
        if (t.size() > 3) t.insert(t.size() - 3, ".");
        return t;
    };
    const std::string foglio = ", resti nel foglio (dal margine ";
    const struct {
        const char* edit;
        const char* field;
        std::string typed;
        // What the refusal says; empty when the value is written.
        std::string says;
    } cases[] = {
        {"txtRigheLarghezza", "W", "-500",
         "Il campo \"Larghezza\" non accetta \"-500\": vi si scrive un numero intero da 0 a "
         "50.000."},
        {"txtRigheAltezza", "H", "-1",
         "Il campo \"Altezza\" non accetta \"-1\": vi si scrive un numero intero da 0 a 50.000."},
        {"txtRigheX", "X", "-20",
         "Il campo \"X\" non accetta \"-20\": vi si scrive un numero intero da 0 a 50.000."},
        {"txtRigheLarghezza", "W", "5000",
         "Il campo \"Larghezza\" non accetta \"5000\": vi si scrive un numero da 0 a " +
             limite(larga - 20) + ", perch\xE9 la cella, a X 20" + foglio + "sinistro, " +
             limite(larga) + " decimi di mm)."},
        {"txtRigheX", "X", std::to_string(larga - 1299),
         "Il campo \"X\" non accetta \"" + std::to_string(larga - 1299) +
             "\": vi si scrive un numero da 0 a " + limite(larga - 1300) +
             ", perch\xE9 la cella, larga 1.300" + foglio + "sinistro, " + limite(larga) +
             " decimi di mm)."},
        {"txtRigheY", "Y", std::to_string(alta),
         "Il campo \"Y\" non accetta \"" + std::to_string(alta) +
             "\": vi si scrive un numero da 0 a " + limite(alta - 70) + ", perch\xE9 la cella, alta 70" +
             foglio + "superiore, " + limite(alta) + " decimi di mm)."},
        {"txtRigheAltezza", "H", std::to_string(alta - 19),
         "Il campo \"Altezza\" non accetta \"" + std::to_string(alta - 19) +
             "\": vi si scrive un numero da 0 a " + limite(alta - 20) + ", perch\xE9 la cella, a Y 20" +
             foglio + "superiore, " + limite(alta) + " decimi di mm)."},
        // To the edge is on the page.
        {"txtRigheLarghezza", "W", std::to_string(larga - 20), ""},
        {"txtRigheLarghezza", "W", "1300", ""},
        {"txtRigheX", "X", std::to_string(larga - 1300), ""},
        {"txtRigheX", "X", "20", ""},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(c.field) + " " + c.typed;
        Scegli(nome);
        const int prima = Campo(c.field, nome);
        script.messages.clear();
        auto* edit = w->Find<TZorvanEdit>(c.edit);
        Scrivi(edit, c.typed);
        QTest::keyClick(WindowOf(edit->Widget()), Qt::Key_Tab);
        if (c.says.empty()) {
            EXPECT_TRUE(script.messages.empty()) << label << ": " << script.messages.front();
            EXPECT_EQ(Campo(c.field, nome), std::stoi(c.typed)) << label;
            continue;
        }
        ASSERT_EQ(script.messages.size(), 1u) << label;
        EXPECT_EQ(script.messages.front(), c.says) << label;
        EXPECT_EQ(Campo(c.field, nome), prima) << label << ": the cell keeps its value";
        QTest::keyClick(WindowOf(edit->Widget()), Qt::Key_Escape);
        Clicca(w->Stampe().txtRound);
    }
}

} // namespace
