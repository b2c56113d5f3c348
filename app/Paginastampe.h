// Paginastampe: the controller of the print page ("Stampe"): the print of
// the selected template for the current apportionment in the preview, its
// paging and zoom, printing on paper, PDF and the clipboard, the style
// dialog, and the designer that draws, moves, duplicates and deletes the
// template's cells on the preview, with the template commands (duplicate,
// export, import).
//
// Invariants:
//   1. The page shows the print of the current template, condominium and
//      apportionment or none: whenever a build makes no print, or one with
//      nothing to show (postal slips without instalments), or one whose
//      sheet cannot be drawn (too large, margins that leave no room), the
//      preview is hidden behind one line saying why (NessunaStampa), and
//      printing, PDF and copying the print refuse with that line. A print
//      on paper or to PDF that does not come out whole says why; one that
//      leaves cells out of its pages (a bar code it cannot draw, a cell the
//      sheet's edge cuts) says which, as the preview's status line does.
//   2. The page owns StampaCorrente: its destructor deletes it.
//   3. The print is built only while the page is shown, once after the
//      frame read the rows again (Cornice::DopoRilettura), and never while a
//      calculation it runs asks its questions.
//   4. A template's page keeps its cells on it: the style dialog does not
//      save a page that would leave a cell off the sheet or out of its slip.
//   5. The print shown, and what paper, PDF and "Copia" send, is of the
//      template the list highlights, for the condominium and bill the
//      frame stands on, in the archive as last loaded: after every command
//      (Cornice::DopoComando) and before each of those sends, a print of
//      anything else is built again (Allinea).
#pragma once

#include "QuilBase/Clsstring.h"
#include "app/Pagina.h"
#include "platform/vcl/core/Ansistring.h"
#include "platform/vcl/gui/Controls.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

class GTableCell;
class TButton;
class TLabel;
class TPanel;
class TPopupMenu;
class TPrintDialog;
class TPrinterSetupDialog;
class TQuilGrid;
class TQuilGridContainer;
class TQuilStyle;
class TScrollBar;
class TShape;
class TToolBar;
class TToolButton;
class TWPPDFPrinter;
class TZorvanCheckBox;
class TZorvanEdit;
class TZorvanMemo;
class TZorvanRadioGroup;
class clsRiparto;
class clsRisposte;
class clsStampa;
class TOpenDialog;
class TSaveDialog;
class TZorvanClient;

class PaginaStampe : public Pagina {
public:
    // Over the window's print page, built from its rows: finds its
    // components and gives them, its commands and its data sets their
    // handlers.
    explicit PaginaStampe(Cornice& cornice);
    ~PaginaStampe() override;

    // Builds the print (CreaStampa).
    void Mostrata(TTabSheet* foglio) override;

    // The print page: preview, designer and printing. The preview keeps the
    // page's size inside panAnteprima; the bars scroll a page larger than it.
    TQuilGrid* grdPrint = nullptr;
    TPanel* panAnteprima = nullptr;
    // Stands in the preview's place, saying why, while no print is built.
    TLabel* lblNessunaStampa = nullptr;
    TScrollBar* scbAnteprimaO = nullptr;
    TScrollBar* scbAnteprimaV = nullptr;
    TShape* shp = nullptr;
    TShape* newShape = nullptr;
    TShape* hline = nullptr;
    TShape* vline = nullptr;
    TToolBar* tlbAnteprima = nullptr;
    TToolButton* cmdPrimaPagina = nullptr;
    TToolButton* cmdPaginaPrecedente = nullptr;
    TToolButton* cmdPaginaSeguente = nullptr;
    TToolButton* cmdUltimaPagina = nullptr;
    TToolButton* cmdRefresh = nullptr;
    TToolButton* cmdZoom = nullptr;
    TQuilGridContainer* lgcModulo = nullptr;
    TQuilGridContainer* lgcMacro = nullptr;
    TButton* cmdMacro = nullptr;
    TButton* cmdSfondo = nullptr;
    TZorvanMemo* txtTestoCella = nullptr;
    TZorvanCheckBox* ckConfiguraModulo = nullptr;
    TPanel* panConfiguraModulo = nullptr;
    TZorvanRadioGroup* rdgSubKey = nullptr;
    TZorvanCheckBox* ckDisegnaCelle = nullptr;
    TZorvanCheckBox* ckRuler = nullptr;
    TZorvanEdit* txtRound = nullptr;
    TPopupMenu* popCelle = nullptr;
    TWPPDFPrinter* pdf = nullptr;
    TPrintDialog* prnt = nullptr;
    TPrinterSetupDialog* prntSetup = nullptr;

    clsStampa* StampaCorrente = nullptr;
    GTableCell* CellaCorrente = nullptr;
    int MouseX = -1;
    int MouseY = -1;

    // Builds the print of the selected module for the current apportionment;
    // 0 for the first call of the window's life, which builds nothing. A
    // build that makes no print empties the preview (invariant 1).
    int CreaStampa();
    // Why no print is shown, in the words the preview shows; empty while a
    // print is shown.
    const AnsiString& NessunaStampa() const { return nessunaStampa_; }
    void actRicalcolaExecute(TObject* sender);
    void actImpostaStampanteExecute(TObject* sender);
    void actStampaExecute(TObject* sender);
    void actPDFExecute(TObject* sender);
    // The print shown to the clipboard, or why none is shown ("Copia" on
    // this page).
    void CopiaNegliAppunti();
    void actCopiaStampaExecute(TObject* sender);
    void grdPrintClickCell(TObject* sender, GTableCell* cell);
    void grdPrintDblClickCell(TObject* sender, GTableCell* cell);
    void grdPrintSelectPage(TObject* sender, int page);
    void shpMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void imgPrintMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void imgPrintMouseMove(TObject* sender, TShiftState shift, int x, int y);
    void imgPrintMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    // Guides through (x, y), pixels of grdPrint, and the outline drawn.
    void MuoviGuide(int x, int y);
    void ckDisegnaCelleClick(TObject* sender);
    void ckRulerClick(TObject* sender);
    void ckConfiguraModuloClick(TObject* sender);
    void cmdMacroClick(TObject* sender);
    void cmnDuplicaCellaSottoClick(TObject* sender);
    void cmnEliminaCellaClick(TObject* sender);
    void actDuplicaModuloExecute(TObject* sender);
    void actEsportaModuloExecute(TObject* sender);
    void actImportaModuloExecute(TObject* sender);
    // The style dialog of the template shown, beside the double click on a
    // cell: on the style of the cell last pressed, else the print's first;
    // it reaches the page's margins also when no cell is on the page.
    void actStileModuloExecute(TObject* sender);

    // Builds the print again when the one shown is not of what the page
    // stands on (invariant 5).
    void Allinea();

    void tblModuliCursorChanged(TObject* sender);
    void tblModuliBeforeNewRecord(TObject* sender);

private:
    // Cleared by the first CreaStampa: the window's first build waits for
    // the archive and the page.
    bool stampaIniziale_ = true;
    // See NessunaStampa.
    AnsiString nessunaStampa_;
    // Deletes the print and leaves in the preview's place the line saying why.
    void SvuotaAnteprima(const AnsiString& motivo);
    // The line saying why in the preview's place; the print, if any, stays.
    void NascondiAnteprima(const AnsiString& motivo);
    // The preview again, over the print just built.
    void MostraAnteprima();
    // The first status panel over the print shown: why its picture is
    // missing, what the print says of its cells, or the program again
    // (TestoStato).
    void ScriviStatoStampa(const quilbase::clsString& immagine,
                           const AnsiString& celle = AnsiString());
    // The cells the print shown leaves out of its pages (a bar code it
    // cannot draw, a cell the sheet's edge cuts), a sentence each kind,
    // for the command that printed it to say; empty when none.
    AnsiString CelleLasciateFuori();
    // Why no template is there to act on: none chosen, or none at all.
    AnsiString NessunModulo() const;
    // True when there is a print to send on; else says why no print is shown.
    bool StampaPronta();
    // The print shown to the clipboard; false, said and the clipboard as it
    // was, when it holds no text to copy.
    bool CopiaStampa();
    // The style dialog over the preview and the print's style, whatever
    // opened it; what "Salva" kept is stored with the template and built.
    void ModificaStile(TQuilStyle* style);
    // The PDF's name offered for the print on the page: the template's and
    // the condominium's names, in the folder of the last PDF.
    AnsiString NomePdf();
    // The file "Stampa su PDF" writes, empty when its dialog is cancelled:
    // the name confirmed, ".pdf" added when it does not end so. A file of
    // that name is replaced only after Yes; No offers the dialog again.
    AnsiString ScegliPdf();
    // Template and apportionment of the print shown (0, 0 for none): a print
    // of another one opens at the top-left corner of its page.
    std::pair<int, int> stampaMostrata_{0, 0};
    // What a print is of (invariant 5): the template highlighted, the
    // condominium and bill, and the archive's load.
    struct Soggetto {
        int modulo = 0, condominio = 0, riparto = 0;
        std::uint64_t caricamento = 0;
        bool operator==(const Soggetto&) const = default;
    };
    Soggetto Scelto() const;
    // What the last build was of, whatever it made; none before the first.
    std::optional<Soggetto> costruita_;
    // A module cell was written since the print shown was built.
    bool celleCambiate_ = false;
    // The bank coordinates that failed the IBAN check and were said once, by
    // condominium and text: the prints over them show them whole.
    std::set<std::pair<int, std::string>> ibanDetti_;
    // Says once what is wrong with the coordinate of the print's
    // condominium, when anything is.
    void AvvisaCoordinata(const clsRiparto& riparto);
    // Set while the print is built after the frame read the rows again
    // (Cornice::DopoRilettura): a refused calculation is said by the
    // preview's line alone, as the command that changed the rows said what
    // it did.
    bool stampaTace_ = false;
    // The answers to the calculation's questions, so that a print built
    // again over the same data asks nothing again.
    std::unique_ptr<clsRisposte> risposte_;
    // Set while a calculation runs: a box it shows (its questions) shows the
    // rows as they are, but builds no print, whose calculation would ask
    // the same question under it; the print is built after the command.
    bool calcolando_ = false;
    // A cell's field left in the designer: the print again when a cell
    // changed (the cell stays current: a build moves no cursor).
    void CellaConfermata();
    // Gives the components, commands and data sets their handlers.
    void Collega();
    // The archive a template is imported from, and the dialogs of the files
    // the page reads and writes.
    TZorvanClient* merge_;
    TOpenDialog* dlgImport_;
    TSaveDialog* dlgSavePDF_;
};
