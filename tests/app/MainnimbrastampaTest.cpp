// The main window's print page over a small apportionment: the print built
// for the selected module, PDF, paper and clipboard, and the designer that
// draws, moves, duplicates and deletes module cells on the preview, with
// the module commands.
#include "app/Clsstampabollettini.h"
#include "app/Clsstampabollettinipostali.h"
#include "app/Clsstampariparto.h"
#include "app/Cornice.h"
#include "app/Mainnimbra.h"
#include "app/Paginastampe.h"
#include "app/Sceltalista.h"
#include "app/Style.h"
#include "components/controls/Fieldtext.h"
#include "components/controls/Zorvancheckbox.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvanedit.h"
#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Canvas.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Dialogs.h"
#include "platform/vcl/gui/Extctrls.h"
#include "platform/vcl/gui/Forms.h"
#include "platform/vcl/gui/Menus.h"
#include "platform/vcl/gui/Scrollbar.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "print/Clsstampa.h"
#include "print/Quilgrid.h"
#include "print/Quilgridcontainer.h"
#include "print/Quilstyle.h"
#include "remote/Zorvanclient.h"
#include "tests/app/Passi.h"
#include "tests/app/Qtmodale.h"
#include "tests/app/Stampe.h"
#include "tests/support/EnvScope.h"
#include "tests/support/Fileprinter.h"
#include "tests/support/NoRootFileRights.h"
#include "tests/support/Openerrecorder.h"
#include "tests/support/Pdfpages.h"
#include "tests/support/Shots.h"
#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Utilitiesgrafiche.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QInputDialog>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

using quilbase::clsString;

namespace {

// What the window asked; message boxes answered by answer(), dialogs by
// the file name given for their kind.
struct Richieste {
    std::vector<std::string> boxes;
    std::function<int(const TModalRequest&)> answer = [](const TModalRequest& r) {
        return MessageBoxDefault(r.Flags);
    };
    std::string saveAs;
    // The name and the filter each save dialog offered.
    std::vector<std::string> offered, filters;
    std::string open;
    std::function<int(TModalRequest&)> other;
};

class PaginaStampe : public apptest::RipartoArchive {
protected:
    void SetUp() override {
        RipartoArchive::SetUp();
        Esempio();
        // A condominium without apportionments.
        Riga("Condomini", "idCondominio,Nome", "2,'Vuoto'");
        w = FinestraSullArchivio();
        ASSERT_TRUE(w->archivio->GetConnected());
        moduli = w->Find<TZorvanDataSet>("tblModuli");
        celle = w->Find<TZorvanDataSet>("tblCelleModulo");
        riparti = w->Find<TZorvanDataSet>("tblRiparti");
        w->tblCondomini->FindRowByIntName("idCondominio", 1, TZorvanDataSet::dsFindFirst);
        riparti->First();
        ASSERT_EQ(riparti->GetIntFieldByName("idRiparto", kCurrentRow, kPlainField), 1);
    }
    void TearDown() override {
        if (w) {
            TCloseAction action = caHide;
            w->FormClose(w.get(), action);
            w.reset();
        }
    }

    // The window past its first, skipped build, on the page Stampe.
    void Stampe() {
        w->Stampe().CreaStampa();
        w->cornice->MostraScheda(w->tbsStampe);
    }
    // Selects the module of that name, which builds its print.
    void Scegli(const char* nome) {
        ASSERT_GE(moduli->FindRowByStrName("Nome", nome, TZorvanDataSet::dsFindFirst), 0) << nome;
        ASSERT_EQ(moduli->GetTextFieldByName("Nome", kCurrentRow, kPlainField).ToStd(), nome);
        w->Stampe().CreaStampa();
        ASSERT_NE(w->Stampe().StampaCorrente, nullptr) << nome;
    }
    // Whether the print was built again since Segna shows in the grid, which a
    // build fills anew. The print's address tells nothing: the allocator may
    // give a new print the address of the one just deleted.
    void Segna() { w->Stampe().grdPrint->Row(0)->Cell(0)->Text = "segno"; }
    bool Ricostruita() const { return w->Stampe().grdPrint->Row(0)->Cell(0)->Text != "segno"; }
    int Conta(const std::string& sql) { return w->archivio->QueryInt(sql.c_str(), -1); }
    // The rows of a query (the engine's SQL has no aggregates).
    int Righe(const std::string& sql) {
        TZorvanDataSet d(nullptr);
        d.SetName("righe");
        d.SetZorvanArchive(w->archivio);
        d.SetSql(sql.c_str());
        d.Reload(true);
        return d.GetRowCount();
    }
    int UltimaCella() {
        TZorvanDataSet d(nullptr);
        d.SetName("ultima");
        d.SetZorvanArchive(w->archivio);
        d.SetSql("select idCellaModulo from ZSYSCELLEMODULO");
        d.Reload(true);
        int last = 0;
        for (int r = 0; r < d.GetRowCount(); ++r)
            last = std::max(last, d.GetIntFieldByName("idCellaModulo", r, kPlainField));
        return last;
    }
    std::string Cella(const char* field, int id) {
        return w->archivio
            ->QueryStr((std::string("select ") + field +
                        " from ZSYSCELLEMODULO where idCellaModulo=" + std::to_string(id))
                           .c_str(),
                       "<missing>")
            .ToStd();
    }
    // The preview at its natural size, rebuilt.
    void Naturale() {
        w->Stampe().grdPrint->SetPageZoomWidth(1.0);
        w->Stampe().grdPrint->SetPageZoomHeight(1.0);
        w->Stampe().CreaStampa();
    }
    // Drawing mode, reached as a person reaches it: "configura modulo", then
    // "disegna celle" on the designer's panel.
    void Disegno() {
        w->Stampe().ckConfiguraModulo->SetState(cbChecked);
        w->Stampe().ckConfiguraModuloClick(w->Stampe().ckConfiguraModulo);
        w->Stampe().ckDisegnaCelle->SetState(cbChecked);
        w->Stampe().ckDisegnaCelleClick(w->Stampe().ckDisegnaCelle);
    }
    // The preview shows perche in place of the print; drawn into the shot.
    void AlPostoDellaStampa(const std::string& perche, const std::string& shot) {
        EXPECT_EQ(w->Find<TLabel>("lblNessunaStampa")->Caption().Str(), perche);
        EXPECT_TRUE(w->Find<TLabel>("lblNessunaStampa")->Visible());
        Application->ProcessMessages();
        w->Widget()->grab().toImage().save(
            QString::fromStdString(testsupport::ShotPath(shot + ".png")));
    }
    // Paper, PDF and both copies refuse with perche alone, their dialogs
    // answered OK: neither printer, file, viewer nor clipboard sees a page.
    void NienteEsce(const std::string& perche, testsupport::OpenerRecorder& opener) {
        int printDialogs = 0;
        const auto before = asked.other;
        asked.other = [&](TModalRequest& r) {
            if (r.Kind == mkPrintDialog) ++printDialogs;
            return IDOK;
        };
        asked.saveAs = File("rifiutata.pdf");
        QGuiApplication::clipboard()->setText("prima");
        {
            testsupport::FilePrinter printer(File("carta.pdf"), 150);
            for (const char* action : {"actStampa", "actPDF", "actCopia", "actCopiaStampa"}) {
                asked.boxes.clear();
                w->Find<TAction>(action)->Execute();
                EXPECT_EQ(asked.boxes, (std::vector<std::string>{perche})) << action;
            }
        }
        asked.other = before;
        asked.saveAs.clear();
        EXPECT_EQ(printDialogs, 0);
        EXPECT_FALSE(std::filesystem::exists(File("carta.pdf")));
        EXPECT_FALSE(std::filesystem::exists(File("rifiutata.pdf")));
        EXPECT_TRUE(opener.Drain().empty());
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "prima");
    }
    // The first drawn cell of the module print on the shown page.
    GTableCell* PrimaCella() {
        auto* list = w->Stampe().grdPrint->FreeCells(w->Stampe().grdPrint->Page() + 1);
        for (int i = 0; list && i < list->Count(); ++i)
            if (list->Get(i)->SourceId > 0) return list->Get(i);
        return nullptr;
    }
    // The first drawn cell of the module print on the shown page that has
    // room to move to the right: not the slip's frame, as wide as the page.
    GTableCell* CellaMobile() {
        auto* list = w->Stampe().grdPrint->FreeCells(w->Stampe().grdPrint->Page() + 1);
        for (int i = 0; list && i < list->Count(); ++i)
            if (list->Get(i)->SourceId > 0 && list->Get(i)->Rect.Width() < w->Stampe().grdPrint->Width() / 2)
                return list->Get(i);
        return nullptr;
    }
    // A point of the preview with no cell under it, nor 60 x 40 pixels
    // further, where a cell drawn stays on the sheet. The preview is the
    // page, drawn at its zoom: the slips fill its width but for the right
    // margin.
    TPoint Vuoto() {
        const TQuilGrid& g = *w->Stampe().grdPrint;
        const int height = static_cast<int>(g.Height() * g.PageZoomHeight());
        const int width = static_cast<int>(g.Width() * g.PageZoomWidth());
        for (int y = height - 50; y > 0; y -= 7)
            for (int x = 60; x < width - 70; x += 7)
                if (!w->Stampe().grdPrint->GetCellAt(x, y) && !w->Stampe().grdPrint->GetCellAt(x + 60, y + 40))
                    return TPoint(x, y);
        return TPoint(-1, -1);
    }

    TModalHookScope hook_{[this](TModalRequest& r) {
        switch (r.Kind) {
        case mkMessageBox:
            asked.boxes.push_back(r.Text.Str());
            return asked.answer(r);
        case mkSaveDialog:
            asked.offered.push_back(r.Value.Str());
            asked.filters.push_back(r.Text.Str());
            if (asked.saveAs.empty()) return IDCANCEL;
            r.Value = asked.saveAs.c_str();
            return IDOK;
        case mkOpenDialog:
            if (asked.open.empty()) return IDCANCEL;
            r.Value = asked.open.c_str();
            return IDOK;
        default:
            return asked.other ? asked.other(r) : IDCANCEL;
        }
    }};
    Richieste asked;
    std::unique_ptr<TfrmMainNimbra> w;
    TZorvanDataSet* moduli = nullptr;
    TZorvanDataSet* celle = nullptr;
    TZorvanDataSet* riparti = nullptr;
};

TEST_F(PaginaStampe, TheFirstBuildWaitsAndLaterOnesFollowTheModuleAndTheApportionment) {
    // The first call of the window's life does nothing, not even hide the cursor.
    w->Stampe().shp->SetVisible(true);
    EXPECT_EQ(w->Stampe().CreaStampa(), 0);
    EXPECT_TRUE(w->Stampe().shp->Visible());
    // The module is chosen on another page: nothing is built there.
    ASSERT_GE(moduli->FindRowByStrName("Nome", "Tabella di riparto", TZorvanDataSet::dsFindFirst),
              0);
    EXPECT_FALSE(w->Stampe().shp->Visible());
    EXPECT_EQ(w->Stampe().StampaCorrente, nullptr);
    w->cornice->MostraScheda(w->tbsStampe);
    ASSERT_NE(w->Stampe().StampaCorrente, nullptr);
    const int pages = w->Stampe().grdPrint->TotalPages();
    EXPECT_GT(pages, 0);
    bool found = false;
    for (int r = 0; r < w->Stampe().grdPrint->GetRows(); ++r)
        for (const std::string& text : apptest::Testi(*w->Stampe().grdPrint, r))
            found = found || text == "B1";
    EXPECT_TRUE(found) << "the last unit in the table";

    // Another page: the print stays, only the cursor and the cell go.
    clsStampa* stampa = w->Stampe().StampaCorrente;
    Segna();
    w->cornice->MostraScheda(w->tbsRiparti);
    w->Stampe().shp->SetVisible(true);
    w->Stampe().CellaCorrente = w->Stampe().grdPrint->Row(0)->Cell(0);
    ASSERT_NE(w->Stampe().CellaCorrente, nullptr);
    EXPECT_EQ(w->Stampe().CreaStampa(), 1);
    EXPECT_FALSE(w->Stampe().shp->Visible());
    EXPECT_EQ(w->Stampe().CellaCorrente, nullptr);
    EXPECT_EQ(w->Stampe().StampaCorrente, stampa);
    EXPECT_FALSE(Ricostruita());

    // No apportionment row: nothing built, and the last print's pages give
    // way to the line saying why.
    EXPECT_TRUE(w->Stampe().NessunaStampa().IsEmpty());
    w->tblCondomini->FindRowByIntName("idCondominio", 2, TZorvanDataSet::dsFindFirst);
    EXPECT_EQ(riparti->GetRowCount(), 0);
    w->cornice->MostraScheda(w->tbsStampe);
    EXPECT_EQ(w->Stampe().StampaCorrente, nullptr);
    EXPECT_FALSE(w->Stampe().grdPrint->Visible());
    EXPECT_EQ(w->Stampe().NessunaStampa().Str(), "Il condominio Vuoto non ha riparti da stampare.");
    w->tblCondomini->FindRowByIntName("idCondominio", 1, TZorvanDataSet::dsFindFirst);
    riparti->First();
    w->Stampe().CreaStampa();
    ASSERT_NE(w->Stampe().StampaCorrente, nullptr);
    EXPECT_TRUE(w->Stampe().grdPrint->Visible());
    EXPECT_TRUE(w->Stampe().NessunaStampa().IsEmpty());

    // Each rebuild stores the previous print's configuration in its row.
    const int key = moduli->GetIntFieldByName("idModulo", kCurrentRow, kPlainField);
    w->Stampe().grdPrint->SetVarStr("nota_prova", "scritta");
    w->Stampe().CreaStampa();
    EXPECT_NE(w->archivio
                  ->QueryStr(("select Configurazione from ZSYSMODULI where idModulo=" +
                              std::to_string(key))
                                 .c_str(),
                             "")
                  .ToStd()
                  .find("scritta"),
              std::string::npos);

    // A kind of print the page does not know: nothing built.
    ASSERT_TRUE(moduli->SetIntFieldByName("idSubKey", 3, kCurrentRow, kPlainField));
    w->Stampe().CreaStampa();
    EXPECT_EQ(w->Stampe().StampaCorrente, nullptr);
    EXPECT_FALSE(w->Stampe().grdPrint->Visible());
    EXPECT_EQ(w->Stampe().NessunaStampa().Str().rfind("Il modulo Tabella di riparto non \xE8 di un tipo", 0),
              0u)
        << w->Stampe().NessunaStampa().Str();
    EXPECT_TRUE(asked.boxes.empty());
}

// The commands the window offers on the print page: every action of its
// menus and of its tool bars, as the rows that build them list them.
std::vector<std::string> ComandiDelMenu() {
    std::vector<std::string> comandi;
    const auto aggiungi = [&](const std::string& elenco) {
        std::size_t at = 0;
        while (at <= elenco.size()) {
            const std::size_t end = std::min(elenco.find(',', at), elenco.size());
            std::string item = elenco.substr(at, end - at);
            item = item.substr(0, item.find(':'));
            if (item != "-" && !item.empty() && item != "barStato" &&
                std::find(comandi.begin(), comandi.end(), item) == comandi.end())
                comandi.push_back(item);
            at = end + 1;
        }
    };
#define NIMBRA_MENU(caption, items) aggiungi(items);
#include "app/righe/Menu.def"
#undef NIMBRA_MENU
#define NIMBRA_TOOLBUTTON(bar, button, action) aggiungi(action);
#include "app/righe/Pulsanti.def"
#undef NIMBRA_TOOLBUTTON
    return comandi;
}

// The preview shows the print of the template the list highlights, for the
// bill the window stands on, after every command of the window: before,
// "Esporta modulo...", another archive opened or a new one refused moved
// the list to its first template under the print of the one chosen, and
// "Stampa su PDF" wrote it under the other's name.
TEST_F(PaginaStampe, ThePreviewIsOfTheHighlightedTemplateAfterEveryCommand) {
    testsupport::OpenerRecorder opener(File("opener"));
    Stampe();
    const auto comeScelto = [&](const std::string& dopo) {
        SCOPED_TRACE("after " + dopo);
        clsStampa* stampa = w->Stampe().StampaCorrente;
        ASSERT_NE(stampa, nullptr);
        EXPECT_TRUE(w->Stampe().NessunaStampa().IsEmpty()) << w->Stampe().NessunaStampa().Str();
        EXPECT_EQ(stampa->IdModulo(), moduli->GetIntFieldByName("idModulo", kCurrentRow, kPlainField))
            << moduli->GetTextFieldByName("Nome", kCurrentRow, kPlainField).ToStd();
        const clsRiparto* riparto = nullptr;
        if (auto* t = dynamic_cast<clsStampaRiparto*>(stampa)) riparto = &t->Riparto();
        if (auto* b = dynamic_cast<clsStampaBollettini*>(stampa)) riparto = &b->Riparto();
        if (auto* p = dynamic_cast<clsStampaBollettiniPostali*>(stampa)) riparto = &p->Riparto();
        ASSERT_NE(riparto, nullptr);
        EXPECT_EQ(riparto->idRiparto, riparti->GetIntFieldByName("idRiparto", kCurrentRow, kPlainField));
        EXPECT_EQ(riparto->idCondominio, w->cornice->CondominioScelto());
    };
    // Questions answered No, dialogs cancelled: each command acts as far as
    // it can without the person.
    asked.answer = [](const TModalRequest& r) {
        const unsigned buttons = r.Flags & 0xF;
        return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDNO : MessageBoxDefault(r.Flags);
    };
    // Those that reach outside the program (the remote assistance, the
    // program's update) show nothing of the page.
    const std::vector<std::string> fuori = {"actAssistenzaRemota", "actAggiornaNimbra"};
    for (const std::string& comando : ComandiDelMenu()) {
        if (std::find(fuori.begin(), fuori.end(), comando) != fuori.end()) continue;
        Scegli("Tabella di riparto");
        // The ones that move the list when they write or read a file.
        asked.saveAs = comando == "actEsportaModulo" ? File("moduli.mom") : std::string();
        w->Find<TAction>(comando.c_str())->Execute();
        // One that showed another page builds on the print page when it is
        // shown again.
        if (w->cornice->PaginaAttiva() != w->tbsStampe) w->cornice->MostraScheda(w->tbsStampe);
        comeScelto(comando);
    }
    asked.saveAs.clear();

    // A new archive refused (its folder is a file) reopens the one open.
    testsupport::WriteWholeFile(File("cartella"), "un file");
    Scegli("Tabella di riparto");
    asked.saveAs = File("cartella") + "/nuovo.dat";
    w->Find<TAction>("actNuovo")->Execute();
    asked.saveAs.clear();
    comeScelto("a new archive refused");

    // Another archive: its own condominium on the slips, not the last one's.
    std::filesystem::copy_file(File("riparti.dat"), File("altro.dat"));
    archive.SetArchive(File("altro.dat").c_str());
    archive.SetConnected(true);
    ASSERT_EQ(archive.SqlExecute("update Condomini set Nome='Condominio Borea' where idCondominio=1"), 1);
    ASSERT_TRUE(archive.Save(false));
    archive.SetConnected(false);
    Scegli("Bollettini generici");
    const auto sulleStampe = [&](const std::string& cercato) {
        for (int r = 0; r < w->Stampe().grdPrint->GetRows(); ++r)
            for (const std::string& text : apptest::Testi(*w->Stampe().grdPrint, r))
                if (text.find(cercato) != std::string::npos) return true;
        auto* libere = w->Stampe().grdPrint->FreeCells(1);
        for (int i = 0; libere && i < libere->Count(); ++i)
            if (libere->Get(i)->Text.ToStd().find(cercato) != std::string::npos) return true;
        return false;
    };
    ASSERT_TRUE(sulleStampe("Aurora"));
    asked.open = File("altro.dat");
    w->Find<TAction>("actCarica")->Execute();
    asked.open.clear();
    ASSERT_EQ(w->archivio->GetArchive().ToStd(), File("altro.dat"));
    comeScelto("another archive opened");
    EXPECT_TRUE(sulleStampe("Borea"));
    EXPECT_FALSE(sulleStampe("Aurora"));

    // Another condominium chosen by whatever way: the next command shows it,
    // and a print sent before any command is built for it first.
    w->tblCondomini->FindRowByIntName("idCondominio", 2, TZorvanDataSet::dsFindFirst);
    w->cornice->Comando([] {});
    EXPECT_EQ(w->Stampe().StampaCorrente, nullptr);
    EXPECT_EQ(w->Stampe().NessunaStampa().Str(), "Il condominio Vuoto non ha riparti da stampare.");
    w->tblCondomini->FindRowByIntName("idCondominio", 1, TZorvanDataSet::dsFindFirst);
    riparti->First();
    asked.boxes.clear();
    asked.saveAs = File("borea.pdf");
    w->Stampe().actPDFExecute(nullptr);
    asked.saveAs.clear();
    comeScelto("another condominium, then \"Stampa su PDF\"");
    EXPECT_TRUE(sulleStampe("Borea"));
    EXPECT_TRUE(std::filesystem::exists(File("borea.pdf")));
}

TEST_F(PaginaStampe, ThePagesAreNumberedInTheStatusBarAndTheToolBarMovesThem) {
    Stampe();
    Scegli("Bollettini generici");
    w->Stampe().grdPrint->SetPageVerticalBands(1); // one slip a page
    w->Stampe().CreaStampa();
    ASSERT_EQ(w->Stampe().grdPrint->TotalPages(), 3);
    w->Stampe().cmdUltimaPagina->Click();
    EXPECT_EQ(w->lblStato->Panels(2)->Text, "pagina 3/3");
    w->lblStato->SetPanelText(2, "");
    w->Stampe().cmdPaginaSeguente->Click();
    EXPECT_EQ(w->Stampe().grdPrint->Page(), 2);
    EXPECT_EQ(w->lblStato->Panels(2)->Text, "") << "past the last page nothing is selected";
    w->Stampe().cmdPrimaPagina->Click();
    EXPECT_EQ(w->lblStato->Panels(2)->Text, "pagina 1/3");
    w->Stampe().cmdZoom->Click();
    EXPECT_TRUE(w->Stampe().cmdZoom->Down());
    EXPECT_TRUE(w->Stampe().grdPrint->AutoZoom());
    w->Stampe().cmdZoom->Click();
    EXPECT_FALSE(w->Stampe().grdPrint->AutoZoom());
    EXPECT_EQ(w->Stampe().grdPrint->PageZoomWidth(), 1.0);
}

// At full size a sheet is larger than the view: scroll bars reach its right
// and bottom edges, and go when the sheet fits.
TEST_F(PaginaStampe, AtFullSizeScrollBarsReachTheEdgesOfALargerPage) {
    w->SetBounds(0, 0, 700, 520);
    Stampe();
    auto* anteprima = w->Find<TTabSheet>("tbsAnteprima");
    anteprima->PageControl()->SetActivePage(anteprima);
    auto* across = w->Find<TScrollBar>("scbAnteprimaO");
    auto* down = w->Find<TScrollBar>("scbAnteprimaV");
    auto* view = w->Find<TPanel>("panAnteprima");
    ASSERT_NE(across, nullptr);
    ASSERT_NE(down, nullptr);
    ASSERT_NE(view, nullptr);
    const struct {
        const char* modulo;
        const char* shot;
    } cases[] = {
        {"Tabella di riparto", "preview-table"},
        {"Bollettini generici", "preview-slips"},
        {"Bollettini postali", "preview-postal"},
    };
    for (const auto& [modulo, shot] : cases) {
        SCOPED_TRACE(modulo);
        Scegli(modulo);
        Naturale();
        TQuilGrid& page = *w->Stampe().grdPrint;
        ASSERT_GT(page.Width(), view->ClientWidth());
        ASSERT_GT(page.Height(), view->ClientHeight());
        EXPECT_TRUE(across->Visible());
        EXPECT_TRUE(down->Visible());
        EXPECT_EQ(across->Max(), page.Width() - view->ClientWidth());
        EXPECT_EQ(down->Max(), page.Height() - view->ClientHeight());
        across->SetPosition(across->Max());
        down->SetPosition(down->Max());
        EXPECT_EQ(page.Left() + page.Width(), view->ClientWidth()) << "the right edge in view";
        EXPECT_EQ(page.Top() + page.Height(), view->ClientHeight()) << "the bottom edge in view";
        auto foto = [&](const char* where) {
            Application->ProcessMessages();
            w->Widget()->grab().toImage().save(QString::fromStdString(
                testsupport::ShotPath(std::string(shot) + "-" + where + ".png")));
        };
        foto("bottom-right");
        across->SetPosition(0);
        down->SetPosition(0);
        EXPECT_EQ(page.Left(), 0);
        EXPECT_EQ(page.Top(), 0);
        foto("top-left");
    }

    // At a tenth of its size the sheet fits: no bars, the page at the corner.
    w->Stampe().grdPrint->SetPageZoomWidth(0.1);
    w->Stampe().grdPrint->SetPageZoomHeight(0.1);
    w->Stampe().CreaStampa();
    EXPECT_FALSE(across->Visible());
    EXPECT_FALSE(down->Visible());
    EXPECT_EQ(w->Stampe().grdPrint->Left(), 0);
    EXPECT_EQ(w->Stampe().grdPrint->Top(), 0);
}

TEST_F(PaginaStampe, EachDefaultTemplateBecomesAPdfWithTheGridsNamesAndAmounts) {
    testsupport::OpenerRecorder opener(File("opener"));
    Stampe();
    const struct {
        const char* modulo;
        const char* file;
        std::vector<std::string> words;
    } cases[] = {
        {"Tabella di riparto",
         "tabella",
         {"Condominio Aurora", "A1", "A2", "B1", "66,00", "24,75", "121,00", "211,75"}},
        {"Bollettini generici",
         "bollettini",
         {"Condominio Aurora", "A1", "A2", "B1", "Rossi Mario", "Bianchi Anna", "Verdi Luca",
          "66,00", "24,75", "121,00"}},
        // Each unit's total in two instalments of half.
        {"Bollettini postali",
         "postali",
         {"Condominio Aurora", "A1", "A2", "B1", "Rossi Mario", "33,00", "12,38", "60,50"}},
    };
    for (const auto& c : cases) {
        Scegli(c.modulo);
        // Typed with another extension: the file takes ".pdf" after it.
        asked.saveAs = File((std::string(c.file) + ".txt").c_str());
        w->Find<TAction>("actPDF")->Execute();
        const std::string pdf = File((std::string(c.file) + ".txt.pdf").c_str());
        ASSERT_TRUE(std::filesystem::exists(pdf)) << c.modulo;
        EXPECT_EQ(opener.Next(), pdf);
        const std::string text = testsupport::PdfText(pdf);
        for (const std::string& word : c.words)
            EXPECT_NE(text.find(word), std::string::npos) << c.modulo << ": " << word;
        EXPECT_FALSE(
            testsupport::PdfPagesToPng(pdf, std::string("apportionment-") + c.file, 60).empty());
    }
    EXPECT_TRUE(asked.boxes.empty());
}

// "Stampa su PDF" from another page leads to the page Stampe and writes the
// print it shows there. Its dialog starts in the user's documents with a
// name of the print and the condominium; the next one in the folder chosen
// last.
TEST_F(PaginaStampe, APdfFromAnotherPageGoesToThePrintsAndStartsInTheDocuments) {
    testsupport::OpenerRecorder opener(File("opener"));
    std::filesystem::create_directories(File("casa/Documents"));
    testsupport::EnvScope casa("HOME", File("casa").c_str());
    Stampe();
    Scegli("Tabella di riparto");
    w->cornice->MostraScheda(w->tbsCondomini);
    asked.saveAs = File("scelto/riparto.pdf");
    std::filesystem::create_directories(File("scelto"));
    w->Find<TAction>("actPDF")->Execute();
    EXPECT_EQ(w->pag->ActivePage(), w->tbsStampe);
    EXPECT_TRUE(asked.boxes.empty()) << asked.boxes.front();
    EXPECT_EQ(asked.offered,
              (std::vector<std::string>{File("casa/Documents") +
                                        "/Tabella di riparto Condominio Aurora.pdf"}));
    EXPECT_EQ(asked.filters,
              (std::vector<std::string>{"Documenti PDF (*.pdf)|*.pdf|Tutti i file (*.*)|*.*"}));
    EXPECT_TRUE(std::filesystem::exists(File("scelto/riparto.pdf")));
    EXPECT_EQ(opener.Next(), File("scelto/riparto.pdf"));

    asked.saveAs.clear();
    Scegli("Bollettini postali");
    w->Find<TAction>("actPDF")->Execute();
    ASSERT_EQ(asked.offered.size(), 2u);
    EXPECT_EQ(asked.offered[1], File("scelto") + "/Bollettini postali Condominio Aurora.pdf");
}

// A PDF written that nothing can show is said to be there.
TEST_F(PaginaStampe, APdfThatNothingOpensIsSaidToBeWritten) {
    testsupport::OpenerRecorder opener(File("opener"), 3);
    Stampe();
    Scegli("Tabella di riparto");
    asked.saveAs = File("riparto.pdf");
    w->Find<TAction>("actPDF")->Execute();
    EXPECT_EQ(opener.Next(), File("riparto.pdf"));
    EXPECT_EQ(asked.boxes,
              (std::vector<std::string>{"Ho scritto il file PDF " + File("riparto.pdf") +
                                        ", ma non riesco ad aprirlo: nessun "
                                        "programma per i PDF."}));
}

// The warning names the file and the system's reason, as the paper print
// does; before, it said only "Non riesco a creare il file PDF." and the next
// dialog opened in the folder that took nothing.
TEST_F(PaginaStampe, APdfThatCannotBeWrittenIsReportedAndNothingIsOpened) {
    testsupport::OpenerRecorder opener(File("opener"));
    Stampe();
    Scegli("Tabella di riparto");
    // A first PDF, whose folder the dialogs start in.
    asked.saveAs = File("riparto.pdf");
    w->Find<TAction>("actPDF")->Execute();
    EXPECT_EQ(opener.Next(), File("riparto.pdf"));
    std::filesystem::create_directories(File("sola lettura"));
    std::filesystem::permissions(File("sola lettura"), std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::owner_exec);
    const struct {
        const char* file;
        const char* why;
        bool asUser; // root writes into a read-only folder
    } cases[] = {
        {"manca/riparto.pdf", "la cartella non esiste", false},
        {"sola lettura/riparto.pdf", "il file o la sua cartella sono in sola lettura", true},
    };
    for (const auto& c : cases) {
        asked.boxes.clear();
        asked.offered.clear();
        asked.saveAs = File(c.file);
        {
            std::optional<testsupport::NoRootFileRights> user;
            if (c.asUser) user.emplace();
            w->Find<TAction>("actPDF")->Execute();
        }
        EXPECT_FALSE(std::filesystem::exists(File(c.file)));
        EXPECT_EQ(asked.boxes, (std::vector<std::string>{"Non riesco a creare il file PDF " +
                                                         File(c.file) + ": " + c.why + "."}));
        EXPECT_TRUE(opener.Drain().empty());
        // The next dialog starts where the last PDF went.
        asked.saveAs.clear();
        w->Find<TAction>("actPDF")->Execute();
        ASSERT_EQ(asked.offered.size(), 2u);
        EXPECT_EQ(asked.offered[1], File("Tabella di riparto Condominio Aurora.pdf"));
    }
    std::filesystem::permissions(File("sola lettura"), std::filesystem::perms::owner_all);

    // A second try to a good name works as usual: the first PDF, replaced
    // after the question.
    asked.boxes.clear();
    asked.saveAs = File("riparto.pdf");
    asked.answer = [](const TModalRequest&) { return IDYES; };
    w->Find<TAction>("actPDF")->Execute();
    EXPECT_EQ(asked.boxes, (std::vector<std::string>{"Il file " + File("riparto.pdf") +
                                                     " esiste gi\xE0.\r\rVuoi sostituirlo?"}));
    EXPECT_EQ(opener.Next(), File("riparto.pdf"));
}

// "Stampa su PDF" through Qt's own dialog and box, as a person writes one:
// the file written is the name typed, ".pdf" added when it does not end so,
// and only that file is asked about and replaced. Before, "Riparto 1.5"
// beside "Riparto 1.pdf" asked nothing and wrote over "Riparto 1.pdf"; the
// dialog asked about "Riparto 1.5", a file the print never touches.
TEST_F(PaginaStampe, APdfReplacesOnlyTheFileOfTheNameTypedAndAsksAboutThatOne) {
    testsupport::OpenerRecorder opener(File("opener"));
    Stampe();
    Scegli("Tabella di riparto");
    const TModalHookScope qt(apptest::QtModalHook());
    const struct {
        const char* what;
        std::vector<std::string> there; // before, each holding "vecchio"
        const char* answer;             // to the question; null when none is asked
        bool written;                   // "Riparto 1.5.pdf" written
    } cases[] = {
        {"beside another PDF", {"Riparto 1.pdf"}, nullptr, true},
        {"beside a file of the name typed", {"Riparto 1.5"}, nullptr, true},
        {"over its own PDF, No", {"Riparto 1.5.pdf", "Riparto 1.pdf"}, "No", false},
        {"over its own PDF, S\xEC", {"Riparto 1.5.pdf", "Riparto 1.pdf"}, "S\xC3\xAC", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = File(("pdf-" + std::to_string(++n)).c_str());
        std::filesystem::create_directories(folder);
        for (const std::string& f : c.there)
            testsupport::WriteWholeFile(folder + "/" + f, "vecchio");
        const std::string pdf = folder + "/Riparto 1.5.pdf";
        std::vector<std::string> said;
        std::deque<apptest::Passi::Passo> steps{apptest::NomeNelDialogo(folder, "Riparto 1.5")};
        if (c.answer) steps.push_back(apptest::Bottone(c.answer, &said));
        // No offers the dialog again: left with Escape.
        if (c.answer && !c.written) steps.push_back(apptest::Escape());
        {
            apptest::Passi passi(std::move(steps));
            w->Find<TAction>("actPDF")->Execute();
            EXPECT_TRUE(passi.Finiti());
        }
        if (c.answer) {
            ASSERT_EQ(said.size(), 1u);
            EXPECT_NE(said[0].find(pdf), std::string::npos) << said[0];
            EXPECT_NE(said[0].find("esiste gi"), std::string::npos) << said[0];
        }
        for (const std::string& f : c.there) {
            if (folder + "/" + f == pdf && c.written) continue;
            EXPECT_TRUE(testsupport::ReadWholeFile(folder + "/" + f) == "vecchio")
                << f << " was written over";
        }
        if (c.written) {
            EXPECT_GT(testsupport::PdfPageCount(pdf), 0);
            EXPECT_EQ(opener.Next(), pdf);
        } else {
            EXPECT_TRUE(testsupport::ReadWholeFile(pdf) == "vecchio") << "written over";
            EXPECT_TRUE(opener.Drain().empty());
        }
        // Nothing else was written beside them.
        const bool added = c.written && !c.answer;
        EXPECT_EQ(testsupport::FilesIn(folder).size(), c.there.size() + (added ? 1 : 0));
    }
}

TEST_F(PaginaStampe, APageRangeWithCopiesReachesThePrinterAndAMissingPrinterIsTold) {
    Stampe();
    Scegli("Bollettini generici");
    w->Stampe().grdPrint->SetPageVerticalBands(1);
    w->Stampe().CreaStampa();
    ASSERT_EQ(w->Stampe().grdPrint->TotalPages(), 3);
    TModalPrint offered;
    asked.other = [&](TModalRequest& r) {
        if (r.Kind != mkPrintDialog) return IDCANCEL;
        offered = r.Print;
        r.Print.Range = prPageNums;
        r.Print.FromPage = 2;
        r.Print.ToPage = 3;
        r.Print.Copies = 2;
        return IDOK;
    };
    {
        // No printer: said, and nothing else.
        auto none = testsupport::NoPrinter();
        TPrinter* before = SetPrinter(none.get());
        w->Find<TAction>("actStampa")->Execute();
        SetPrinter(before);
        EXPECT_EQ(asked.boxes,
                  (std::vector<std::string>{"Non riesco a stampare: nessuna stampante disponibile."}));
    }
    {
        asked.boxes.clear();
        testsupport::FilePrinter printer(File("carta.pdf"), 150);
        w->Find<TAction>("actStampa")->Execute();
        EXPECT_EQ(printer.Printer()->Copies(), 2) << "the copies asked reach the printer";
        EXPECT_EQ(offered.FromPage, 1);
        EXPECT_EQ(offered.MinPage, 1);
        EXPECT_EQ(offered.ToPage, 3);
        EXPECT_EQ(offered.MaxPage, 3);
        EXPECT_EQ(offered.Options & 2, 2) << "page numbers offered";
    }
    // The print after the failure works, and says where its file went.
    EXPECT_EQ(asked.boxes,
              std::vector<std::string>{"Ho scritto la stampa nel file " + File("carta.pdf") + "."});
    // A file is written once by its device: the range comes twice.
    ASSERT_EQ(testsupport::PdfPageCount(File("carta.pdf")), 4) << "pages 2 and 3, twice";
    const std::string text = testsupport::PdfText(File("carta.pdf"));
    // Slips 2 and 3 are those of A2 and B1; the first slip is not printed.
    EXPECT_EQ(text.find("Rossi Mario"), std::string::npos);
    EXPECT_NE(text.find("Bianchi Anna"), std::string::npos);
    EXPECT_NE(text.find("Verdi Luca"), std::string::npos);
    EXPECT_FALSE(testsupport::PdfPagesToPng(File("carta.pdf"), "apportionment-paper", 40).empty());
}

TEST_F(PaginaStampe, CopyPutsTheDetailsOrAnEmptyHeaderOnTheClipboard) {
    w->Stampe().CreaStampa();
    w->cornice->MostraScheda(w->tbsLetture);
    auto* letture = w->Find<TZorvanDataSet>("tblLetture");
    letture->FindRowByIntName("idLettura", 10, TZorvanDataSet::dsFindFirst);
    w->Find<TAction>("actCopia")->Execute();
    const std::string text = QGuiApplication::clipboard()->text().toStdString();
    EXPECT_EQ(text.find('\r'), std::string::npos);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
    std::vector<std::string> lines;
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 4u) << "the header and the reading's three units";
    EXPECT_EQ(lines[0].substr(0, 1), "\"");
    EXPECT_NE(lines[0].find("\"Lettura\""), std::string::npos);
    EXPECT_NE(lines[0].find('\t'), std::string::npos);
    EXPECT_NE(lines[3].find("1234.5"), std::string::npos);
    ASSERT_EQ(asked.boxes.size(), 1u);
    EXPECT_EQ(asked.boxes[0].substr(0, 38), "Ho copiato la tabella di dati negli ap");

    // The apportionments of a condominium without any: the header alone.
    w->tblCondomini->FindRowByIntName("idCondominio", 2, TZorvanDataSet::dsFindFirst);
    w->cornice->MostraScheda(w->tbsRiparti);
    w->Find<TAction>("actCopia")->Execute();
    const std::string header = QGuiApplication::clipboard()->text().toStdString();
    EXPECT_EQ(header.find('\n'), std::string::npos);
    EXPECT_NE(header.find("\"idRiparto\""), std::string::npos);
}

TEST_F(PaginaStampe, ThePrintIsCopiedAfterAYesAndTheSetupOrTheRulerRebuildIt) {
    Stampe();
    Scegli("Tabella di riparto");
    QGuiApplication::clipboard()->setText("prima");
    asked.answer = [](const TModalRequest&) { return IDNO; };
    w->Find<TAction>("actCopiaStampa")->Execute();
    EXPECT_EQ(asked.boxes, (std::vector<std::string>{"Copio la stampa negli appunti?"}));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "prima");
    asked.answer = [](const TModalRequest&) { return IDYES; };
    w->Find<TAction>("actCopiaStampa")->Execute();
    const std::string copied = QGuiApplication::clipboard()->text().toStdString();
    EXPECT_NE(copied.find("Bianchi Anna"), std::string::npos);
    EXPECT_NE(copied.find('\t'), std::string::npos);
    // "Copia" on this page copies the print too, and says so.
    asked.boxes.clear();
    QGuiApplication::clipboard()->setText("prima");
    w->Find<TAction>("actCopia")->Execute();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), copied);
    ASSERT_EQ(asked.boxes.size(), 1u);
    EXPECT_EQ(asked.boxes[0].substr(0, 34), "Ho copiato la stampa negli appunti");

    // A confirmed printer setup, and the ruler, build the print again.
    Segna();
    asked.other = [](TModalRequest& r) { return r.Kind == mkPrinterSetupDialog ? IDOK : IDCANCEL; };
    w->Find<TAction>("actImpostaStampante")->Execute();
    EXPECT_NE(w->Stampe().StampaCorrente, nullptr);
    EXPECT_TRUE(Ricostruita());
    Segna();
    asked.other = nullptr;
    w->Find<TAction>("actImpostaStampante")->Execute();
    EXPECT_FALSE(Ricostruita()) << "a cancelled setup builds nothing";
    w->Stampe().ckRuler->SetState(cbChecked);
    w->Stampe().ckRulerClick(w->Stampe().ckRuler);
    EXPECT_TRUE(w->Stampe().grdPrint->DrawRuler());
    EXPECT_NE(w->Stampe().StampaCorrente, nullptr);
    EXPECT_TRUE(Ricostruita());
}

// The copy of every kind of template holds what the page shows: the
// table's rows, or a line for each slip with its cells' texts, read by a
// spreadsheet as the table's are; it says so only then. The "Celle del
// Modulo" tab copies the same print.
TEST_F(PaginaStampe, EveryTemplateIsCopiedWithItsTextsOrTheCopySaysItHasNone) {
    struct Caso {
        const char* modulo;
        bool celle; // from the "Celle del Modulo" tab
        // Each slip's line holds its words; a table's copy, these somewhere.
        std::vector<std::vector<std::string>> righe;
        bool tabella;
    };
    const std::string aurora = "Condominio Aurora";
    const Caso casi[] = {
        {"Tabella di riparto", false,
         {{"Rossi Mario", "Bianchi Anna", "Verdi Luca", "66,00", "24,75", "121,00"}}, true},
        {"Bollettini generici", false,
         {{aurora, "Rossi Mario", "A1", "66,00"},
          {aurora, "Bianchi Anna", "A2", "24,75"},
          {aurora, "Verdi Luca", "B1", "121,00"}},
         false},
        {"Bollettini generici", true,
         {{aurora, "Rossi Mario", "66,00"},
          {aurora, "Bianchi Anna", "24,75"},
          {aurora, "Verdi Luca", "121,00"}},
         false},
        {"Bollettini postali", false,
         {{aurora, "Rossi Mario", "33,00"},
          {aurora, "Rossi Mario", "33,00"},
          {aurora, "Bianchi Anna"},
          {aurora, "Bianchi Anna"},
          {aurora, "Verdi Luca", "60,50"},
          {aurora, "Verdi Luca", "60,50"}},
         false},
    };
    Stampe();
    auto* fogli = w->Find<TPageControl>("pagStampe");
    for (const Caso& caso : casi) {
        SCOPED_TRACE(std::string(caso.modulo) + (caso.celle ? " (Celle del Modulo)" : ""));
        Scegli(caso.modulo);
        if (caso.celle) {
            w->Stampe().ckConfiguraModulo->SetState(cbChecked);
            w->Stampe().ckConfiguraModuloClick(w->Stampe().ckConfiguraModulo);
            fogli->SetActivePage(w->Find<TTabSheet>("tbsPersonalizza"));
        }
        QGuiApplication::clipboard()->setText("prima");
        asked.boxes.clear();
        w->Find<TAction>("actCopia")->Execute();
        ASSERT_EQ(asked.boxes.size(), 1u);
        EXPECT_EQ(asked.boxes[0].substr(0, 34), "Ho copiato la stampa negli appunti");
        const std::string copia = QGuiApplication::clipboard()->text().toStdString();
        std::vector<std::string> righe;
        for (std::size_t at = 0; at < copia.size();) {
            const std::size_t end = copia.find("\r\n", at);
            ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
            righe.push_back(copia.substr(at, end - at));
            at = end + 2;
        }
        if (caso.tabella) {
            for (const std::string& parola : caso.righe[0])
                EXPECT_NE(copia.find(parola), std::string::npos) << parola;
        } else {
            ASSERT_EQ(righe.size(), caso.righe.size()) << copia;
            for (std::size_t i = 0; i < righe.size(); ++i) {
                EXPECT_NE(righe[i].find('\t'), std::string::npos);
                for (const std::string& parola : caso.righe[i])
                    EXPECT_NE(righe[i].find(parola), std::string::npos) << i << ": " << parola;
            }
        }
        if (caso.celle) {
            w->Stampe().ckConfiguraModulo->SetState(cbUnchecked);
            w->Stampe().ckConfiguraModuloClick(w->Stampe().ckConfiguraModulo);
        }
    }

    // A template whose cells write nothing: both copies say so and leave
    // the clipboard as it was.
    const int generici = w->archivio->QueryInt(
        "select idModulo from ZSYSMODULI where Nome='Bollettini generici'", 0);
    ASSERT_GT(generici, 0);
    const std::string svuota =
        "update ZSYSCELLEMODULO set Testo='' where idModulo=" + std::to_string(generici);
    ASSERT_GT(w->archivio->SqlExecute(svuota.c_str()), 0);
    Scegli("Bollettini generici");
    const std::string nessuno = "Non ho copiato la stampa negli appunti: non ha testo da copiare.";
    QGuiApplication::clipboard()->setText("prima");
    asked.boxes.clear();
    w->Find<TAction>("actCopia")->Execute();
    EXPECT_EQ(asked.boxes, std::vector<std::string>{nessuno});
    asked.boxes.clear();
    asked.answer = [](const TModalRequest&) { return IDYES; };
    w->Find<TAction>("actCopiaStampa")->Execute();
    EXPECT_EQ(asked.boxes, (std::vector<std::string>{"Copio la stampa negli appunti?", nessuno}));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "prima");
}

TEST_F(PaginaStampe, ADragOutsideDrawingModePansThePreviewAndAMoveWithoutButtonsOnlyTells) {
    Stampe();
    Scegli("Tabella di riparto");
    w->Stampe().txtRound->SetText("");
    const int left = w->Stampe().grdPrint->Left(), top = w->Stampe().grdPrint->Top();
    w->Stampe().imgPrintMouseMove(w->Stampe().grdPrint, TShiftState(), 40, 30);
    EXPECT_EQ(w->Stampe().grdPrint->Left(), left);
    EXPECT_EQ(w->Stampe().grdPrint->Top(), top);
    EXPECT_EQ(w->lblStato->Panels(1)->Text.Str().substr(0, 2), "x=");
    w->Stampe().imgPrintMouseDown(w->Stampe().grdPrint, mbLeft, TShiftState(), 100, 100);
    EXPECT_FALSE(w->Stampe().newShape->Visible()) << "no outline outside drawing mode";
    w->Stampe().imgPrintMouseMove(w->Stampe().grdPrint, TShiftState{ssLeft}, 130, 90);
    // Snapped back from tenths of a millimetre, the pointer moves about as far.
    EXPECT_NEAR(w->Stampe().grdPrint->Left(), left + 30, 1);
    EXPECT_NEAR(w->Stampe().grdPrint->Top(), top - 10, 1);
    w->Stampe().imgPrintMouseUp(w->Stampe().grdPrint, mbLeft, TShiftState(), 130, 90);
    EXPECT_EQ(w->Stampe().MouseX, -1);
}

TEST_F(PaginaStampe, TheCalculationReportsAMissingApportionment) {
    w->Find<TAction>("actRicalcola")->Execute();
    EXPECT_EQ(asked.boxes, (std::vector<std::string>{"Riparto calcolato per 3 interni: voci "
                                                     "211,75 \x80, residuo 0,00 \x80, totale "
                                                     "211,75 \x80."}));
    asked.boxes.clear();
    w->tblCondomini->FindRowByIntName("idCondominio", 2, TZorvanDataSet::dsFindFirst);
    w->Find<TAction>("actRicalcola")->Execute();
    // It says what to do, not a bare "Non riesco a calcolare il riparto.".
    EXPECT_EQ(asked.boxes, (std::vector<std::string>{
                               "Non c'\xE8 un riparto da calcolare: aggiungine uno con + e "
                               "scegline la tariffa e le letture."}));
}

TEST_F(PaginaStampe, ARefusedCalculationSaysWhyAndPrintsNothing) {
    Stampe();
    Scegli("Tabella di riparto");
    ASSERT_TRUE(riparti->SetIntFieldByName("Totale", 0, kCurrentRow, kPlainField));
    asked.boxes.clear();
    w->Stampe().CreaStampa();
    const std::string perche = "Non riesco a calcolare il riparto.\n\nIl totale della bolletta "
                               "deve essere maggiore di zero";
    EXPECT_EQ(asked.boxes, (std::vector<std::string>{perche}));
    EXPECT_EQ(w->Stampe().StampaCorrente, nullptr);
    EXPECT_FALSE(w->Stampe().grdPrint->Visible()) << "the old pages no longer show";
    EXPECT_EQ(w->Stampe().NessunaStampa().Str(), perche);
    asked.boxes.clear();
    w->Find<TAction>("actRicalcola")->Execute();
    EXPECT_EQ(asked.boxes, (std::vector<std::string>{perche}));
}

// Without a print (here a refused calculation after a print was shown),
// nothing sends the old pages on: paper, PDF and both copies refuse with the
// line the preview shows, and neither printer, file nor clipboard sees a
// page.
TEST_F(PaginaStampe, WithoutAPrintPaperPdfAndCopiesRefuseWithTheReason) {
    testsupport::OpenerRecorder opener(File("opener"));
    Stampe();
    Scegli("Bollettini generici");
    // The person who pays unit 1 is deleted behind the window's back.
    ASSERT_EQ(w->archivio->SqlExecute("delete from Persone where idPersona=1"), 1);
    w->Stampe().CreaStampa();
    ASSERT_EQ(w->Stampe().StampaCorrente, nullptr);
    const std::string perche = w->Stampe().NessunaStampa().Str();
    ASSERT_EQ(perche.rfind("Non riesco a calcolare il riparto.\n\n", 0), 0u) << perche;
    EXPECT_NE(perche.find("persona che non esiste pi\xF9"), std::string::npos) << perche;
    AlPostoDellaStampa(perche, "apportionment-no-print");
    NienteEsce(perche, opener);
}

// An apportionment without instalments has no postal slip to print: the
// preview says why in place of an empty page, and paper, PDF and both copies
// refuse with that line. The generic slips and the table need no
// instalments and print as ever.
TEST_F(PaginaStampe, PostalSlipsWithoutInstalmentsSayWhyAndPrintNothing) {
    testsupport::OpenerRecorder opener(File("opener"));
    EXPECT_EQ(w->archivio->SqlExecute("delete from Rate where idRiparto=1"), 1);
    ASSERT_EQ(Righe("select * from Rate where idRiparto=1"), 0);
    Stampe();
    for (const char* modulo : {"Bollettini generici", "Tabella di riparto"}) {
        Scegli(modulo);
        EXPECT_GT(w->Stampe().grdPrint->TotalPages(), 0) << modulo;
        EXPECT_TRUE(w->Stampe().NessunaStampa().IsEmpty()) << modulo;
    }
    ASSERT_GE(moduli->FindRowByStrName("Nome", "Bollettini postali", TZorvanDataSet::dsFindFirst),
              0);
    w->Stampe().CreaStampa();
    const std::string perche = "Il riparto non ha rate: aggiungi almeno una rata.";
    EXPECT_EQ(w->Stampe().StampaCorrente, nullptr);
    EXPECT_EQ(w->Stampe().NessunaStampa().Str(), perche);
    EXPECT_FALSE(w->Stampe().grdPrint->Visible());
    EXPECT_TRUE(asked.boxes.empty()) << "the line says it, no box";
    AlPostoDellaStampa(perche, "postal-no-instalments");
    NienteEsce(perche, opener);

    // An instalment added, the slips show again.
    ASSERT_EQ(w->archivio->SqlExecute("insert into Rate(idRata,idRiparto,Data,Percentuale,Ordine) "
                                      "values(5,1,'31/07/2023',100,1)"),
              1);
    w->Stampe().CreaStampa();
    ASSERT_NE(w->Stampe().StampaCorrente, nullptr);
    EXPECT_TRUE(w->Stampe().NessunaStampa().IsEmpty());
    EXPECT_TRUE(w->Stampe().grdPrint->Visible());
    EXPECT_GT(w->Stampe().grdPrint->TotalPages(), 0);
}

TEST_F(PaginaStampe, TheDesignerSnapsItsPositionsToTheStep) {
    Stampe();
    Scegli("Bollettini generici");
    const struct {
        const char* step;
        int x, y;
        const char* status;
    } cases[] = {
        // 100 pixels at 96 dpi are 264.6 tenths of a millimetre.
        {"10", 100, 100, "x=260 y=260 decimi di mm"},
        {"50", 100, 190, "x=250 y=500 decimi di mm"},
        // Letters or nothing: no snapping.
        {"dieci", 100, 100, "x=265 y=265 decimi di mm"},
        {"", 100, 100, "x=265 y=265 decimi di mm"},
    };
    for (const auto& c : cases) {
        w->Stampe().txtRound->SetText(c.step);
        w->Stampe().imgPrintMouseMove(w->Stampe().grdPrint, TShiftState(), c.x, c.y);
        EXPECT_EQ(w->lblStato->Panels(1)->Text, c.status) << c.step;
    }
    // Far on a large page the position is long: its panel widens to show it whole.
    w->Stampe().imgPrintMouseMove(w->Stampe().grdPrint, TShiftState(), 4000, 4000);
    const TStatusPanel* panel = w->lblStato->Panels(1);
    EXPECT_EQ(panel->Text.Str().find("x=10"), 0u) << panel->Text.Str();
    TCanvas measure;
    measure.Font()->Assign(w->lblStato->Font());
    EXPECT_GE(panel->Width, measure.TextWidth(panel->Text) + 8);
}

TEST_F(PaginaStampe,
       ANewCellIsMeasuredFromTheMarginsInStepsAndKeepsNoTextWhenTheChooserIsCancelled) {
    Stampe();
    Scegli("Bollettini generici");
    // One slip a page: the sheet under it is free to draw on (three fill it
    // to its bottom edge).
    w->Stampe().grdPrint->SetPageVerticalBands(1);
    Naturale();
    Disegno();
    EXPECT_TRUE(w->Stampe().hline->Visible());
    const TPoint at = Vuoto();
    ASSERT_GE(at.x, 0);
    const int before = celle->GetRowCount();
    int chooser = 0;
    asked.other = [&](TModalRequest& r) {
        if (r.Kind == mkForm && dynamic_cast<TfrmSceltaLista*>(r.Form)) ++chooser;
        return IDCANCEL;
    };
    w->Stampe().txtRound->SetText("10");
    w->Stampe().imgPrintMouseDown(w->Stampe().grdPrint, mbLeft, TShiftState(), at.x, at.y);
    EXPECT_EQ(w->Stampe().CellaCorrente, nullptr);
    EXPECT_TRUE(w->Stampe().newShape->Visible());
    w->Stampe().imgPrintMouseMove(w->Stampe().grdPrint, TShiftState{ssLeft}, at.x + 57, at.y + 33);
    w->Stampe().imgPrintMouseUp(w->Stampe().grdPrint, mbLeft, TShiftState(), at.x + 57, at.y + 33);
    EXPECT_FALSE(w->Stampe().newShape->Visible());
    EXPECT_EQ(w->Stampe().MouseX, -1);
    EXPECT_EQ(chooser, 1);
    ASSERT_EQ(celle->GetRowCount(), before + 1);
    const int id = UltimaCella();
    auto campo = [&](const char* f) {
        return Conta(std::string("select ") + f +
                     " from ZSYSCELLEMODULO where idCellaModulo=" + std::to_string(id));
    };
    TCanvas* canvas = w->Stampe().grdPrint->Canvas();
    EXPECT_EQ(campo("X"), PixelsToDmm(canvas, at.x, 10) - w->Stampe().grdPrint->PageLeftMargin());
    EXPECT_EQ(campo("Y"), PixelsToDmm(canvas, at.y, 10) - w->Stampe().grdPrint->PageTopMargin());
    EXPECT_EQ(campo("W"), PixelsToDmm(canvas, 57, 10));
    EXPECT_EQ(campo("H"), PixelsToDmm(canvas, 33, 10));
    EXPECT_EQ(campo("W") % 10 + campo("H") % 10, 0) << "sizes in steps";
    EXPECT_GE(campo("H"), 10);
    EXPECT_EQ(Cella("Testo", id), "");
    EXPECT_EQ(Cella("Stile", id), "testo");

    // On a preview drawn at half the size the pixels count twice.
    w->Stampe().grdPrint->SetPageZoomWidth(0.5);
    w->Stampe().grdPrint->SetPageZoomHeight(0.5);
    w->Stampe().CreaStampa();
    const TPoint twice = Vuoto();
    ASSERT_GE(twice.x, 0);
    w->Stampe().imgPrintMouseDown(w->Stampe().grdPrint, mbLeft, TShiftState(), twice.x, twice.y);
    w->Stampe().imgPrintMouseUp(w->Stampe().grdPrint, mbLeft, TShiftState(), twice.x + 57, twice.y + 33);
    const int big = UltimaCella();
    EXPECT_EQ(Cella("W", big), std::to_string(PixelsToDmm(canvas, 114, 10)));
    EXPECT_EQ(Cella("H", big), std::to_string(PixelsToDmm(canvas, 66, 10)));
    EXPECT_EQ(Cella("X", big),
              std::to_string(PixelsToDmm(canvas, twice.x * 2, 10) - w->Stampe().grdPrint->PageLeftMargin()));
    Naturale();

    // Too small a cell is not made.
    w->Stampe().imgPrintMouseDown(w->Stampe().grdPrint, mbLeft, TShiftState(), at.x, at.y);
    w->Stampe().imgPrintMouseUp(w->Stampe().grdPrint, mbLeft, TShiftState(), at.x + 1, at.y + 30);
    EXPECT_EQ(celle->GetRowCount(), before + 2) << "the two cells above only";

    // Drawn past the sheet's right edge, from its right margin, the cell
    // ends at the edge.
    const int edge = w->Stampe().grdPrint->Width() - 10;
    ASSERT_EQ(w->Stampe().grdPrint->GetCellAt(edge, at.y), nullptr);
    w->Stampe().imgPrintMouseDown(w->Stampe().grdPrint, mbLeft, TShiftState(), edge, at.y);
    w->Stampe().imgPrintMouseUp(w->Stampe().grdPrint, mbLeft, TShiftState(), edge + 100, at.y + 30);
    ASSERT_EQ(celle->GetRowCount(), before + 3);
    const int cut = UltimaCella();
    EXPECT_EQ(std::stoi(Cella("X", cut)) + std::stoi(Cella("W", cut)),
              w->Stampe().grdPrint->RealPageWidth() - w->Stampe().grdPrint->PageLeftMargin());
}

TEST_F(PaginaStampe, AMacroChosenForANewCellBecomesItsText) {
    Stampe();
    Scegli("Bollettini generici");
    // One slip a page: the sheet under it is free to draw on.
    w->Stampe().grdPrint->SetPageVerticalBands(1);
    Naturale();
    Disegno();
    const TPoint at = Vuoto();
    ASSERT_GE(at.x, 0);
    const auto* slip = dynamic_cast<clsStampaBollettini*>(w->Stampe().StampaCorrente);
    ASSERT_NE(slip, nullptr);
    ASSERT_GT(slip->Sets().Count(), 0);
    const std::string third = slip->Sets().GetValue(0)->GetKey(2)->ToStd();
    asked.other = [&](TModalRequest& r) {
        auto* form = dynamic_cast<TfrmSceltaLista*>(r.Form);
        if (r.Kind != mkForm || !form) return IDCANCEL;
        EXPECT_EQ(form->Caption(), "Scelta macro");
        form->lst->SetItemIndex(2);
        form->actOk->Execute();
        return form->ModalResult() ? form->ModalResult() : int(mrCancel);
    };
    w->Stampe().imgPrintMouseDown(w->Stampe().grdPrint, mbLeft, TShiftState(), at.x, at.y);
    w->Stampe().imgPrintMouseUp(w->Stampe().grdPrint, mbLeft, TShiftState(), at.x + 60, at.y + 40);
    const int id = UltimaCella();
    EXPECT_EQ(Cella("Testo", id), third) << "the third variable of the first slip";
    EXPECT_NE(w->Stampe().StampaCorrente, nullptr) << "rebuilt with the new cell";
}

TEST_F(PaginaStampe, MovingACellKeepsAZeroDragAndSnapsARealOne) {
    Stampe();
    Scegli("Bollettini generici");
    Naturale();
    Disegno();
    GTableCell* cell = CellaMobile();
    ASSERT_NE(cell, nullptr);
    const int id = cell->SourceId;
    auto campo = [&](const char* f) {
        return Conta(std::string("select ") + f +
                     " from ZSYSCELLEMODULO where idCellaModulo=" + std::to_string(id));
    };
    const int x = campo("X"), y = campo("Y");
    const int px = cell->Rect.Left + 2, py = cell->Rect.Top + 2;
    w->Stampe().txtRound->SetText("10");
    w->Stampe().imgPrintMouseDown(w->Stampe().grdPrint, mbLeft, TShiftState(), px, py);
    ASSERT_EQ(w->Stampe().CellaCorrente, cell);
    EXPECT_EQ(celle->GetIntFieldByName("idCellaModulo", kCurrentRow, kPlainField), id) << "its row is current";
    w->Stampe().imgPrintMouseUp(w->Stampe().grdPrint, mbLeft, TShiftState(), px, py);
    EXPECT_EQ(campo("X"), x);
    EXPECT_EQ(campo("Y"), y);

    cell = CellaMobile();
    ASSERT_NE(cell, nullptr);
    w->Stampe().imgPrintMouseDown(w->Stampe().grdPrint, mbLeft, TShiftState(), cell->Rect.Left + 2,
                         cell->Rect.Top + 2);
    w->Stampe().imgPrintMouseMove(w->Stampe().grdPrint, TShiftState{ssLeft}, cell->Rect.Left + 2 + 40,
                         cell->Rect.Top + 2);
    w->Stampe().imgPrintMouseUp(w->Stampe().grdPrint, mbLeft, TShiftState(), cell->Rect.Left + 42,
                       cell->Rect.Top + 2);
    EXPECT_EQ(campo("Y"), y) << "not moved downwards";
    EXPECT_GT(campo("X"), x);
    EXPECT_EQ(campo("X") % 10, 0);
}

TEST_F(PaginaStampe, ADoubleClickedCellsStyleIsEditedAndStoredWithTheModule) {
    Stampe();
    Scegli("Bollettini generici");
    Naturale();
    GTableCell* cell = PrimaCella();
    ASSERT_NE(cell, nullptr);
    TQuilStyle* style = cell->GetStyleP();
    ASSERT_NE(style, nullptr);
    const int frame = style->Frame;
    const int key = moduli->GetIntFieldByName("idModulo", kCurrentRow, kPlainField);
    auto configurazione = [&] {
        return w->archivio
            ->QueryStr(
                ("select Configurazione from ZSYSMODULI where idModulo=" + std::to_string(key))
                    .c_str(),
                "")
            .ToStd();
    };
    const std::string before = configurazione();
    int shown = 0;
    asked.other = [&](TModalRequest& r) {
        auto* form = dynamic_cast<TfrmStyle*>(r.Form);
        if (r.Kind != mkForm || !form) return IDCANCEL;
        ++shown;
        EXPECT_EQ(form->Style(), style);
        EXPECT_EQ(form->Printer(), w->Stampe().grdPrint);
        form->Shape5->OnMouseDown(form->Shape5, mbLeft, TShiftState(), 1, 1);
        // Only "Salva" keeps the edit.
        form->cmdSalva->Click();
        return form->ModalResult();
    };
    w->Stampe().shp->SetVisible(true);
    const clsString name = style->Name;
    w->Stampe().grdPrintDblClickCell(w->Stampe().grdPrint, cell);
    EXPECT_EQ(shown, 1);
    // The print is built again over the stored configuration: its style of
    // that name holds the edit.
    ASSERT_NE(w->Stampe().grdPrint->GetStyleP(name), nullptr);
    EXPECT_EQ(w->Stampe().grdPrint->GetStyleP(name)->Frame, frame ^ 8);
    EXPECT_FALSE(w->Stampe().shp->Visible());
    EXPECT_NE(configurazione(), before) << "stored at once with the module";
    w->Stampe().grdPrintDblClickCell(w->Stampe().grdPrint, nullptr);
    EXPECT_EQ(shown, 1) << "no cell, no dialog";
}

TEST_F(PaginaStampe, DuplicatingACellShiftsTheCopyByItsOwnSizeWithinThePage) {
    Stampe();
    Scegli("Bollettini generici");
    // One slip a page: a cell's room down is the sheet's.
    w->Stampe().grdPrint->SetPageVerticalBands(1);
    // The sheet from the corner of its left and top margins.
    const int larga = w->Stampe().grdPrint->RealPageWidth() - w->Stampe().grdPrint->PageLeftMargin();
    const int alta = w->Stampe().grdPrint->RealPageHeight() - w->Stampe().grdPrint->PageTopMargin();
    const std::string sinistro = " e uscirebbe dal foglio (dal margine sinistro, ";
    const std::string superiore = " e uscirebbe dal foglio (dal margine superiore, ";
    const struct {
        const char* item;
        int x0, y0;
        // The copy's place; what is said instead when it is not made.
        int x, y;
        std::string says;
    } cases[] = {
        {"cmnDuplicaCellaSinistra", 300, 50, 0, 50, ""},
        {"cmnDuplicaCellaDestra", 0, 50, 300, 50, ""},
        {"cmnDuplicaCellaSotto", 0, 50, 0, 90, ""},
        {"cmnDuplicaCellaSopra", 0, 50, 0, 10, ""},
        // Past an edge the copy would be cut on every print: it is not made.
        {"cmnDuplicaCellaSinistra", 0, 50, 0, 0,
         "Non duplico la cella: la copia andrebbe da X -300 a 0" + sinistro +
             std::to_string(larga) + " decimi di mm)."},
        {"cmnDuplicaCellaDestra", larga - 400, 50, 0, 0,
         "Non duplico la cella: la copia andrebbe da X " + std::to_string(larga - 100) + " a " +
             std::to_string(larga + 200) + sinistro + std::to_string(larga) + " decimi di mm)."},
        {"cmnDuplicaCellaSopra", 0, 30, 0, 0,
         "Non duplico la cella: la copia andrebbe da Y -10 a 30" + superiore +
             std::to_string(alta) + " decimi di mm)."},
        {"cmnDuplicaCellaSotto", 0, alta - 60, 0, 0,
         "Non duplico la cella: la copia andrebbe da Y " + std::to_string(alta - 20) + " a " +
             std::to_string(alta + 20) + superiore + std::to_string(alta) + " decimi di mm)."},
    };
    for (const auto& c : cases) {
        celle->First();
        const int original = celle->GetIntFieldByName("idCellaModulo", kCurrentRow, kPlainField);
        ASSERT_TRUE(celle->SetIntFieldByName("X", c.x0, kCurrentRow, kPlainField));
        ASSERT_TRUE(celle->SetIntFieldByName("Y", c.y0, kCurrentRow, kPlainField));
        ASSERT_TRUE(celle->SetIntFieldByName("W", 300, kCurrentRow, kPlainField));
        ASSERT_TRUE(celle->SetIntFieldByName("H", 40, kCurrentRow, kPlainField));
        const int count = celle->GetRowCount();
        const int last = UltimaCella();
        asked.boxes.clear();
        w->Find<TMenuItem>(c.item)->Click();
        if (!c.says.empty()) {
            EXPECT_EQ(asked.boxes, (std::vector<std::string>{c.says})) << c.item;
            EXPECT_EQ(celle->GetRowCount(), count) << c.item << ": no copy";
            EXPECT_EQ(UltimaCella(), last) << c.item;
            continue;
        }
        EXPECT_TRUE(asked.boxes.empty()) << c.item << ": " << asked.boxes.front();
        EXPECT_EQ(celle->GetRowCount(), count + 1) << c.item;
        const int copy = UltimaCella();
        EXPECT_NE(copy, original);
        EXPECT_EQ(
            Conta("select X from ZSYSCELLEMODULO where idCellaModulo=" + std::to_string(copy)), c.x)
            << c.item;
        EXPECT_EQ(
            Conta("select Y from ZSYSCELLEMODULO where idCellaModulo=" + std::to_string(copy)), c.y)
            << c.item;
    }
}

TEST_F(PaginaStampe, DeletingAsksOnlyForAnExistingCell) {
    Stampe();
    ASSERT_EQ(w->archivio->SqlExecute(
                  "insert into ZSYSMODULI(idSubKey,Nome,Titolo) values(1,'Senza celle','x')"),
              1);
    const int vuoto = Conta("select idModulo from ZSYSMODULI where Nome='Senza celle'");
    moduli->Reload(true);
    Scegli("Senza celle");
    ASSERT_EQ(moduli->GetIntFieldByName("idModulo", kCurrentRow, kPlainField), vuoto);
    ASSERT_EQ(celle->GetRowCount(), 0);
    w->Find<TMenuItem>("cmnEliminaCella")->Click();
    EXPECT_TRUE(asked.boxes.empty()) << "nothing to delete, nothing asked";

    Scegli("Bollettini generici");
    const int count = celle->GetRowCount();
    asked.answer = [](const TModalRequest&) { return IDNO; };
    w->Find<TMenuItem>("cmnEliminaCella")->Click();
    EXPECT_EQ(asked.boxes, (std::vector<std::string>{"Cancello la cella \xAB''\xBB a x=0 y=0?"}));
    EXPECT_EQ(celle->GetRowCount(), count);
    asked.answer = [](const TModalRequest&) { return IDYES; };
    w->Find<TMenuItem>("cmnEliminaCella")->Click();
    EXPECT_EQ(celle->GetRowCount(), count - 1);
}

// A copy of a module is offered the next free number of the name it
// copies, a copy of a copy too; the name typed in the box is the copy's.
TEST_F(PaginaStampe, ACopyOfAModuleTakesTheNextFreeNumber) {
    Stampe();
    std::vector<std::string> offered;
    std::vector<std::string> typed;
    asked.answer = [](const TModalRequest&) { return IDYES; };
    asked.other = [&](TModalRequest& r) {
        if (r.Kind != mkInputBox) return IDCANCEL;
        offered.push_back(r.Value.Str());
        // OK on the name offered.
        if (typed.empty()) return IDOK;
        r.Value = typed.front().c_str();
        typed.erase(typed.begin());
        return IDOK;
    };
    const auto copia = [&](const char* nome) {
        Scegli(nome);
        const int cells = celle->GetRowCount();
        w->Find<TAction>("actDuplicaModulo")->Execute();
        // The copy is current, its cells shown beside it.
        EXPECT_EQ(celle->GetRowCount(), cells) << nome;
        return moduli->GetTextFieldByName("Nome", kCurrentRow, kPlainField).ToStd();
    };
    EXPECT_EQ(copia("Tabella di riparto"), "Tabella di riparto (2)");
    EXPECT_EQ(copia("Tabella di riparto"), "Tabella di riparto (3)");
    EXPECT_EQ(copia("Tabella di riparto (2)"), "Tabella di riparto (4)");
    typed = {"Tabella mia"};
    EXPECT_EQ(copia("Tabella di riparto (3)"), "Tabella mia");
    EXPECT_EQ(offered, (std::vector<std::string>{"Tabella di riparto (2)", "Tabella di riparto (3)",
                                                 "Tabella di riparto (4)",
                                                 "Tabella di riparto (5)"}));
}

// "Duplica modulo di stampa" through Qt's own box and input box: S\xEC, then
// the name box left with Annulla or with Escape makes nothing. Before, a
// cancelled box answered the name it offered, and "Bollettini generici (2)"
// was made with all its cells.
TEST_F(PaginaStampe, ACancelledNameDuplicatesNoModule) {
    Stampe();
    Scegli("Bollettini generici");
    const TModalHookScope qt(apptest::QtModalHook());
    const int modules = Righe("select * from ZSYSMODULI");
    const int cells = Righe("select * from ZSYSCELLEMODULO");
    const int current = moduli->GetIntFieldByName("idModulo", kCurrentRow, kPlainField);
    const char* const copia = "select * from ZSYSMODULI where Nome='Bollettini generici (2)'";
    for (const char* how : {"Annulla", "Escape"}) {
        SCOPED_TRACE(how);
        std::vector<std::string> said;
        apptest::Passi passi({apptest::Bottone("S\xC3\xAC", &said),
                              std::string(how) == "Escape" ? apptest::Escape()
                                                           : apptest::Bottone(how, &said)});
        w->Find<TAction>("actDuplicaModulo")->Execute();
        EXPECT_TRUE(passi.Finiti());
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said[0], "Duplico il Modulo Bollettini generici?");
        EXPECT_EQ(Righe("select * from ZSYSMODULI"), modules);
        EXPECT_EQ(Righe("select * from ZSYSCELLEMODULO"), cells);
        EXPECT_EQ(Righe(copia), 0);
        EXPECT_EQ(moduli->GetIntFieldByName("idModulo", kCurrentRow, kPlainField), current);
    }
    // The box's words come as UTF-8. A name emptied, left blank or another
    // template's, and OK: said, and
    // the name box again, for another name; Annulla there makes nothing.
    // Before, an empty name ended the command silently, and one in use made
    // a second template of that name.
    struct Rifiutato {
        const char* nome;
        std::string detto;
    };
    const std::string vuoto = "Scrivi un nome: un modulo di stampa si riconosce dal suo nome.";
    for (const Rifiutato& r : {Rifiutato{"", vuoto}, Rifiutato{"   ", vuoto},
                               Rifiutato{"Bollettini postali",
                                         "Scrivi un nome che nessun altro modulo di stampa ha: "
                                         "\"Bollettini postali\" c'\xC3\xA8 gi\xC3\xA0."},
                               // Names are told apart ignoring case.
                               Rifiutato{"  bollettini GENERICI ",
                                         "Scrivi un nome che nessun altro modulo di stampa ha: "
                                         "\"bollettini GENERICI\" c'\xC3\xA8 gi\xC3\xA0."}}) {
        SCOPED_TRACE(std::string("\"") + r.nome + "\"");
        const auto scrivi = [](const char* nome) {
            return [nome](QWidget* modal) {
                auto* box = qobject_cast<QInputDialog*>(modal);
                ASSERT_NE(box, nullptr);
                box->setTextValue(QString::fromLatin1(nome));
                QTimer::singleShot(0, box, [box] { box->accept(); });
            };
        };
        std::vector<std::string> said;
        apptest::Passi passi({apptest::Bottone("S\xC3\xAC", nullptr), scrivi(r.nome),
                              apptest::Bottone("OK", &said), apptest::Bottone("Annulla", nullptr)});
        w->Find<TAction>("actDuplicaModulo")->Execute();
        EXPECT_TRUE(passi.Finiti());
        EXPECT_EQ(said, (std::vector<std::string>{r.detto}));
        EXPECT_EQ(Righe("select * from ZSYSMODULI"), modules);
        EXPECT_EQ(Righe("select * from ZSYSCELLEMODULO"), cells);
        EXPECT_EQ(moduli->GetIntFieldByName("idModulo", kCurrentRow, kPlainField), current);
    }
    // OK on the name offered makes the copy, with every cell.
    const int itsCells =
        Righe("select * from ZSYSCELLEMODULO where idModulo=" + std::to_string(current));
    apptest::Passi passi({apptest::Bottone("S\xC3\xAC", nullptr), apptest::Bottone("OK", nullptr)});
    w->Find<TAction>("actDuplicaModulo")->Execute();
    EXPECT_TRUE(passi.Finiti());
    EXPECT_EQ(Righe(copia), 1);
    EXPECT_EQ(Righe("select * from ZSYSCELLEMODULO"), cells + itsCells);
}

// A template's name is its own on every path that writes it: typed in the
// list's editor or in any field, pasted or read as a line, on any row; a
// template keeps its own name, re-cased too. Before, a name typed over
// another template's was taken.
TEST_F(PaginaStampe, ANameAnotherTemplateHasIsRefusedOnEveryRow) {
    Stampe();
    const int nome = moduli->GetFieldColumn("Nome");
    struct Caso {
        const char* riga;
        const char* scritto;
        bool preso;
    };
    const Caso casi[] = {
        {"Tabella di riparto", "Bollettini postali", false},
        {"Tabella di riparto", "  bollettini POSTALI", false},
        {"Bollettini postali", "Tabella di riparto", false},
        {"Tabella di riparto", "Tabella di riparto", true},
        {"Tabella di riparto", "TABELLA DI RIPARTO", true},
        {"Tabella di riparto", "Tabella nuova", true},
        {"Bollettini generici", "Bollettini postali (2)", true},
        {"Tabella di riparto", "", false},
        {"Tabella di riparto", "   ", false},
    };
    for (const Caso& c : casi)
        for (const auto from : {TZorvanDataSet::TTextFrom::Typed, TZorvanDataSet::TTextFrom::Line}) {
            SCOPED_TRACE(std::string(c.riga) + " <- \"" + c.scritto + "\"" +
                         (from == TZorvanDataSet::TTextFrom::Line ? " (line)" : " (typed)"));
            // The row written need not be the current one (a paste of lines).
            moduli->First();
            const int riga = moduli->FindRowByStrName("Nome", c.riga, TZorvanDataSet::dsFindFirst);
            ASSERT_GE(riga, 0);
            moduli->First();
            const TZorvanDataSet::TFieldText judged = JudgeFieldText(
                *moduli, nome, c.scritto, {.from = from, .rowValue = moduli->ValuesAt(riga)});
            EXPECT_EQ(judged.accepted, c.preso) << judged.refusal.Str();
        }

}

TEST_F(PaginaStampe, ModulesAreConfirmedDuplicatedExportedAndImported) {
    Stampe();
    const int modules = Righe("select * from ZSYSMODULI");
    const int cells = Righe("select * from ZSYSCELLEMODULO");
    ASSERT_EQ(modules, 3);

    // A new module needs a Yes.
    asked.answer = [](const TModalRequest& r) {
        EXPECT_EQ(r.Flags & MB_DEFBUTTON2, MB_DEFBUTTON2) << "No is the default";
        return IDNO;
    };
    try {
        EXPECT_GE(moduli->NewDataRow({.move = true}), 0);
        ADD_FAILURE() << "the refused module raises";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Creazione modulo annullata.");
    }
    EXPECT_EQ(Righe("select * from ZSYSMODULI"), modules);

    // Duplicating: OK on the name offered.
    Scegli("Bollettini postali");
    const int postali = moduli->GetIntFieldByName("idModulo", kCurrentRow, kPlainField);
    const int itsCells =
        Righe("select * from ZSYSCELLEMODULO where idModulo=" + std::to_string(postali));
    asked.answer = [](const TModalRequest&) { return IDYES; };
    asked.other = [](TModalRequest& r) { return r.Kind == mkInputBox ? IDOK : IDCANCEL; };
    w->Find<TAction>("actDuplicaModulo")->Execute();
    asked.other = nullptr;
    EXPECT_EQ(asked.boxes.back(), "Duplico il Modulo Bollettini postali?");
    const int copy = Conta("select idModulo from ZSYSMODULI where Nome='Bollettini postali (2)'");
    ASSERT_GT(copy, 0);
    EXPECT_NE(copy, postali);
    EXPECT_EQ(Righe("select * from ZSYSCELLEMODULO where idModulo=" + std::to_string(copy)),
              itsCells);

    // Export writes every module; importing twice adds them twice, each
    // time under free names, and says which. Before, every template came
    // again under the same name and the import said only "Fatto!".
    asked.boxes.clear();
    asked.saveAs = File("moduli.mom");
    w->Find<TAction>("actEsportaModulo")->Execute();
    // It says what it wrote, and where.
    EXPECT_EQ(asked.boxes,
              (std::vector<std::string>{"Ho esportato " + std::to_string(modules + 1) +
                                        " moduli di stampa nel file " + File("moduli.mom") + "."}));
    ASSERT_TRUE(std::filesystem::exists(File("moduli.mom")));
    asked.open = File("moduli.mom");
    const std::string portati = "Ho importato 4 moduli di stampa: Tabella di riparto, Bollettini "
                                "generici, Bollettini postali e Bollettini postali (2).\n\nCon un "
                                "nome che c'era gi\xE0, ora si chiamano ";
    asked.boxes.clear();
    w->Find<TAction>("actImportaModulo")->Execute();
    EXPECT_EQ(asked.boxes, (std::vector<std::string>{
                               portati + "Tabella di riparto (2), Bollettini generici (2), "
                                         "Bollettini postali (3) e Bollettini postali (4)."}));
    asked.boxes.clear();
    w->Find<TAction>("actImportaModulo")->Execute();
    EXPECT_EQ(asked.boxes, (std::vector<std::string>{
                               portati + "Tabella di riparto (3), Bollettini generici (3), "
                                         "Bollettini postali (5) e Bollettini postali (6)."}));
    EXPECT_EQ(Righe("select * from ZSYSMODULI"), 3 * (modules + 1));
    EXPECT_EQ(Righe("select * from ZSYSCELLEMODULO"), 3 * (cells + itsCells));
    // No two templates share a name, and each copy of the duplicate holds
    // its cells: the cells follow the new ids.
    for (const char* nome : {"Bollettini postali (2)", "Bollettini postali (4)", "Bollettini postali (6)"}) {
        SCOPED_TRACE(nome);
        const std::string dove = std::string(" where Nome='") + nome + "'";
        ASSERT_EQ(Righe("select * from ZSYSMODULI" + dove), 1);
        EXPECT_EQ(Righe("select * from ZSYSCELLEMODULO where idModulo=" +
                        std::to_string(Conta("select idModulo from ZSYSMODULI" + dove))),
                  itsCells);
    }
    TZorvanDataSet tutti(nullptr);
    tutti.SetName("tutti");
    tutti.SetZorvanArchive(w->archivio);
    tutti.SetSql("select Nome from ZSYSMODULI");
    tutti.Reload(true);
    std::set<std::string> nomi;
    for (int r = 0; r < tutti.GetRowCount(); ++r)
        EXPECT_TRUE(nomi.insert(tutti.GetTextFieldByName("Nome", r, kPlainField).ToStd()).second)
            << tutti.GetTextFieldByName("Nome", r, kPlainField).ToStd();

    // An archive file with no template (one of tariffs): said, nothing added.
    ASSERT_TRUE(w->archivio->ExportArchive(File("tariffe.mom").c_str(), "Tariffe,Voci,Usi"));
    asked.boxes.clear();
    asked.open = File("tariffe.mom");
    w->Find<TAction>("actImportaModulo")->Execute();
    EXPECT_EQ(asked.boxes, (std::vector<std::string>{"Non ho importato nulla: il file " +
                                                     File("tariffe.mom") +
                                                     " non ha moduli di stampa."}));
    EXPECT_EQ(Righe("select * from ZSYSMODULI"), 3 * (modules + 1));

    // A file that is no archive: told, nothing added.
    asked.boxes.clear();
    {
        FILE* junk = fopen(File("rotto.mom").c_str(), "w");
        ASSERT_NE(junk, nullptr);
        fputs("niente", junk);
        fclose(junk);
    }
    asked.open = File("rotto.mom");
    w->Find<TAction>("actImportaModulo")->Execute();
    EXPECT_EQ(asked.boxes, (std::vector<std::string>{"Non riesco a leggere il file del modulo " +
                                                     File("rotto.mom") + "."}));
    EXPECT_EQ(Righe("select * from ZSYSMODULI"), 3 * (modules + 1));

    // The module file cut short at any point: told, nothing added.
    const std::string whole = testsupport::ReadWholeFile(File("moduli.mom"));
    for (const std::size_t cut : {std::size_t{16}, whole.size() / 3, whole.size() / 2,
                                  whole.size() - 40, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        testsupport::WriteWholeFile(File("tagliato.mom"), whole.substr(0, cut));
        asked.boxes.clear();
        asked.open = File("tagliato.mom");
        w->Find<TAction>("actImportaModulo")->Execute();
        EXPECT_EQ(asked.boxes,
                  (std::vector<std::string>{"Non riesco a leggere il file del modulo " +
                                            File("tagliato.mom") + "."}));
        EXPECT_EQ(Righe("select * from ZSYSMODULI"), 3 * (modules + 1));
        EXPECT_EQ(Righe("select * from ZSYSCELLEMODULO"), 3 * (cells + itsCells));
    }

    // A whole file holding a template the print would refuse: named, nothing added.
    ASSERT_GT(w->archivio->SqlExecute("update ZSYSMODULI set Configurazione='<Printer><Module "
                                      "Name=\"x\">' where Nome='Bollettini postali (2)'"),
              0);
    asked.boxes.clear();
    asked.saveAs = File("guasto.mom");
    w->Find<TAction>("actEsportaModulo")->Execute();
    asked.boxes.clear();
    asked.open = File("guasto.mom");
    w->Find<TAction>("actImportaModulo")->Execute();
    ASSERT_EQ(asked.boxes.size(), 1u);
    EXPECT_NE(asked.boxes[0].find("Non riesco a importare il modulo. File \xAB"), std::string::npos)
        << asked.boxes[0];
    EXPECT_NE(asked.boxes[0].find("Bollettini postali (2)"), std::string::npos) << asked.boxes[0];
    EXPECT_EQ(Righe("select * from ZSYSMODULI"), 3 * (modules + 1));
    EXPECT_EQ(Righe("select * from ZSYSCELLEMODULO"), 3 * (cells + itsCells));

    // No template at all: the commands over one say so, the export writes
    // no file (one of none would replace a file of templates), and the
    // preview names the ways to one. Before, "Duplica" said nothing and the
    // export wrote "0 moduli di stampa" over the file offered.
    ASSERT_GT(w->archivio->SqlExecute("delete from ZSYSMODULI"), 0);
    w->cornice->MostraArchivio();
    ASSERT_EQ(moduli->GetRowCount(), 0);
    const std::string nessuno = "Non c'\xE8 nessun modulo di stampa: creane uno con \"Nuovo\" o "
                                "importane uno con \"Importa modulo...\".";
    EXPECT_EQ(w->Stampe().NessunaStampa().Str(), nessuno);
    const std::uintmax_t size = std::filesystem::file_size(File("guasto.mom"));
    for (const char* comando : {"actDuplicaModulo", "actEsportaModulo"}) {
        SCOPED_TRACE(comando);
        asked.boxes.clear();
        asked.saveAs = File("guasto.mom");
        w->Find<TAction>(comando)->Execute();
        EXPECT_EQ(asked.boxes, (std::vector<std::string>{
                                   std::string(comando) == "actEsportaModulo"
                                       ? "Non ho esportato nulla: " + nessuno
                                       : nessuno}));
        EXPECT_EQ(std::filesystem::file_size(File("guasto.mom")), size);
    }
}

TEST_F(PaginaStampe, TheDesignerOnScreen) {
    // Shown, the window opens the archive its settings name: this one.
    RegWriteString("\\Software\\Quil\\Nimbra", "Archive", File("riparti.dat").c_str());
    w->SplashMilliseconds = 0;
    w->Show();
    w->FormActivate(w.get());
    ASSERT_TRUE(w->archivio->GetConnected());
    w->tblCondomini->FindRowByIntName("idCondominio", 1, TZorvanDataSet::dsFindFirst);
    riparti->First();
    Stampe();
    w->Stampe().ckConfiguraModulo->SetState(cbChecked);
    w->Stampe().ckConfiguraModuloClick(w->Stampe().ckConfiguraModulo);
    EXPECT_TRUE(w->Stampe().lgcModulo->Visible());
    // The strip's fields side by side: each after the one before.
    for (int i = 1; i < w->Stampe().lgcModulo->ControlCount(); ++i)
        EXPECT_GT(w->Stampe().lgcModulo->Controls(i)->Left(), w->Stampe().lgcModulo->Controls(i - 1)->Left())
            << w->Stampe().lgcModulo->Controls(i)->Name().Str();
    EXPECT_TRUE(w->Stampe().panConfiguraModulo->Visible());
    EXPECT_EQ(w->Find<TTabSheet>("tbsPersonalizza")->PageControl(),
              w->Find<TPageControl>("pagStampe"));
    Scegli("Bollettini generici");
    w->Stampe().ckDisegnaCelle->SetState(cbChecked);
    w->Stampe().ckDisegnaCelleClick(w->Stampe().ckDisegnaCelle);
    GTableCell* cell = PrimaCella();
    ASSERT_NE(cell, nullptr);
    w->Stampe().imgPrintMouseDown(w->Stampe().grdPrint, mbLeft, TShiftState(), cell->Rect.Left + 3,
                         cell->Rect.Top + 3);
    w->Stampe().imgPrintMouseMove(w->Stampe().grdPrint, TShiftState{ssLeft}, cell->Rect.Left + 43,
                         cell->Rect.Top + 23);
    Application->ProcessMessages();
    QImage picture = w->Widget()->grab().toImage();
    picture.save(QString::fromStdString(testsupport::ShotPath("main-designer.png")));
    w->Stampe().imgPrintMouseUp(w->Stampe().grdPrint, mbLeft, TShiftState(), cell->Rect.Left + 43,
                       cell->Rect.Top + 23);

    w->Stampe().ckConfiguraModulo->SetState(cbUnchecked);
    w->Stampe().ckConfiguraModuloClick(w->Stampe().ckConfiguraModulo);
    EXPECT_FALSE(w->Stampe().lgcModulo->Visible());
    EXPECT_EQ(w->Find<TTabSheet>("tbsPersonalizza")->PageControl(), nullptr);
    w->Hide();
}

} // namespace
