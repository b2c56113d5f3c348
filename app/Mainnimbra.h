// Mainnimbra: TfrmMainNimbra, the application's main window: the frame
// around its pages (the menu and tool bars, the status bar, the archive and
// its commands, the gate before every command, the close) and the window's
// life from construction to destruction. Each page has a controller of its
// own (Pagina*.h) that reaches the window only through the frame's services
// (Cornice.h); the window makes them and tells each when its page shows.
//
// The components are built from the rows of the pages (app/righe/Pagine.h)
// and of the frame (app/righe/*.def), which the tests read as well. Each
// component carries its name (FindComponent finds it).
// The window's files call downwards only: Mainnimbra.cpp (building, wiring,
// life, page changes) over Mainnimbradati.cpp (the record bar, the rows of
// the current page, general commands) over Mainnimbraarchivio.cpp (opening,
// saving and merging archives, the title, the settings).
//
// Invariants:
//   1. DataSetPagine holds the nine page data sets in the order of the Tags
//      of the main tab sheets (0 tbsTariffe ... 8 tbsStampe), not in their
//      tab order; it holds references only.
//   2. Construction connects nothing; FormShow reads the settings, shows the
//      splash, opens the archive and shows the page "Condomìni ".
//   3. After ApriArchivio the archive is connected at the current release
//      whenever a file could be made and upgraded: a first start without any
//      file makes a new archive at the per-user path; an upgrade that stops
//      says why and leaves the file as it was. Whatever stands at the
//      archive's path and is not an archive that loads whole (a file cut
//      short, damaged, of a newer release, no archive, empty; a folder in
//      its place, a folder of its path that is a file) is neither passed
//      over for the per-user archive, nor written: the window names it and
//      what could not be read, offers the backups beside it newest first
//      (NonApribile, ApriCopiaDiRiserva), or stays without an archive. Only
//      a path where nothing is takes the per-user archive.
//  12. An archive open that its file cannot take (read-only, its folder
//      read-only, held by another program when it opened or changed on the
//      disk since, its in-use mark not made, damaged) says so when it opens,
//      and the title says it with the path; its changes go under another
//      name (SalvaAltrove). A backup opened in place of its archive is said
//      as such, in the title too, and never written: its work goes to the
//      archive's own name, the file there kept aside as it was.
//   4. FormClose saves and disconnects a connected archive, then writes the
//      six settings, also when the archive was not connected.
//   5. Registry trouble never stops a start or a close: each value read or
//      written on its own, a failure skips that value only.
//   6. The window owns StampaCorrente: FormDestroy deletes it.
//   7. The print page shows the print of the current module, condominium and
//      apportionment or none: whenever a build makes no print, or one with
//      nothing to show (postal slips without instalments), or one whose
//      sheet cannot be drawn (too large, margins that leave no room), the
//      preview is hidden behind one line saying why (NessunaStampa), and
//      printing, PDF and copying the print refuse with that line. A print
//      on paper or to PDF that does not come out whole says why.
//   8. An archive that loaded only in part (the archive's GetDamagedFile)
//      is never saved over its file: opening it says what could not be read
//      and offers the backups beside it; what was read may be saved under
//      another name only. Confirmed work is never lost: whenever a save of
//      the archive's changes cannot go to its file (damaged, read-only,
//      held by another program, a save that fails), a close or a change of
//      archive offers another name. The close, whatever the answer, writes
//      the work to "<nome> (recuperato).dat" beside the file, or where that
//      folder cannot be written in the user's data folder, or failing that
//      in the temporary folder, says where, and
//      the next start opens it and says it again; at a session's end nobody
//      is asked. A change of archive answered No stays on the archive open,
//      with the work.
//   9. After any command that changed rows (the record bar's own moves and
//      entries aside), every data set reads its rows again on the row it
//      stood on, and the print page builds its print again: grids, panes
//      and preview show what the archive holds (Comando, MostraArchivio).
//  10. Every action of the list passes one gate before its handler
//      (ScriviDigitato, the list's OnExecute): what is being typed in the
//      focused field is written first, or refused with its warning and the
//      command does not run.
//  11. A new row its table refused for a missing value (an Obbligo of
//      schema/Colonne.def) stays in its form; leaving it (another row, another
//      page, a save, the program's end) drops it with a word, so it never
//      reaches the file nor another page's list (LasciaRigheIncomplete).
//
// The data panes' bound controls and the print page's components are built
// here too (from the pages' rows); the handlers of the pages' commands,
// buttons and data-set events are their controllers'.
#pragma once

#include "QuilBase/Clsstring.h"
// The pages' rows name the schema's columns through it.
#include "platform/vcl/gui/Controls.h"
#include "platform/vcl/gui/Forms.h"
#include "schema/Tabelle.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class TAction;
class TActionList;
class TButton;
class TToolButton;
class TImageList;
class TMainMenu;
class TOpenDialog;
class TPageControl;
class TPageScroller;
class TProgressBar;
class TSaveDialog;
class TStatusBar;
class TTabSheet;
class TToolBar;
class TZorvanClient;
class Cornice;
class Pagina;
class PaginaStampe;
class PaginaTariffe;
class PaginaUsi;
class PaginaInterni;
class PaginaLetture;
class TZorvanDataSet;
class TZorvanDataSource;
class TZorvanGrid;
namespace quilbase {
class clsCInts;
}

class TfrmMainNimbra : public TForm {
public:
    explicit TfrmMainNimbra(TComponent* owner);
    ~TfrmMainNimbra() override;

    // --- Components (the ones the window's own members use) ---
    TPageScroller* PageScroller1 = nullptr;
    TToolBar* tlb = nullptr;
    TToolBar* tlbRecord = nullptr;
    TProgressBar* barStato = nullptr;
    TPageControl* pag = nullptr;
    TStatusBar* lblStato = nullptr;
    TZorvanClient* archivio = nullptr;
    TZorvanClient* merge = nullptr;
    TActionList* act = nullptr;
    TMainMenu* MainMenu1 = nullptr;
    TImageList* img = nullptr;
    TImageList* imgSchede = nullptr;
    TImageList* imgVit = nullptr;
    TImageList* imgToolBar = nullptr;
    TOpenDialog* dlgOpen = nullptr;
    TSaveDialog* dlgSave = nullptr;
    TOpenDialog* dlgLoadTxt = nullptr;
    TSaveDialog* dlgSaveTxt = nullptr;
    TSaveDialog* dlgSavePDF = nullptr;
    TOpenDialog* dlgTariffe = nullptr;
    TSaveDialog* dlgExport = nullptr;
    TOpenDialog* dlgImport = nullptr;
    TTabSheet* tbsUsi = nullptr;
    TTabSheet* tbsTariffe = nullptr;
    TTabSheet* tbsVoci = nullptr;
    TTabSheet* tbsCondomini = nullptr;
    TTabSheet* tbsPersone = nullptr;
    TTabSheet* tbsInterni = nullptr;
    TTabSheet* tbsLetture = nullptr;
    TTabSheet* tbsRiparti = nullptr;
    TTabSheet* tbsStampe = nullptr;
    TZorvanDataSet* tblCondomini = nullptr;
    TPageControl* pagDatiTariffe = nullptr;

    // Buttons of the data panes; their clicks come with their pages' units.
    TButton* cmdAccorpaUsi = nullptr;
    TButton* cmdAiuto = nullptr;
    TButton* cmdIntPer = nullptr;
    TButton* cmdIntUsi = nullptr;
    TButton* cmdCreaLetture = nullptr; // runs actCreaLetture
    TToolBar* tlbParametri = nullptr;
    TToolButton* cmdParametro = nullptr;


    // --- Members ---
    // What the pages share of the window (owned by it).
    Cornice* cornice = nullptr;
    // The pages' controllers (the window owns them).
    PaginaStampe& Stampe() const { return *stampe_; }
    PaginaTariffe& Tariffe() const { return *tariffe_; }
    PaginaUsi& Usi() const { return *usi_; }
    PaginaInterni& Interni() const { return *interni_; }
    PaginaLetture& Letture() const { return *letture_; }
    // The controllers that stand over the main page sheet.
    std::vector<const Pagina*> ControlloriDi(const TTabSheet* sheet) const;
    std::vector<TZorvanDataSet*> DataSetPagine;

    // The component of that name and class, or null.
    template <class T> T* Find(const char* name) const {
        return dynamic_cast<T*>(FindComponent(name));
    }

    void FormShow(TObject* sender);
    void FormActivate(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void FormDestroy(TObject* sender);
    // The page changed (by the user, or through MostraScheda): the page's
    // data set becomes the current one and shows its cursor afresh.
    void pagChange(TObject* sender);

    // The heading of a page was clicked: shows or hides the data pane of
    // the page "Tariffe", whichever heading it was.
    void IntestazioneClick(TObject* sender);
    // Asks for one statement and runs it on the archive, showing its result.
    void lblStatoDblClick(TObject* sender);
    // A snapshot of the window, opened by the shell.
    void tlbDblClick(TObject* sender);
    // Progress of a download: the caption shows the bytes when the sender
    // reports them; the bar always advances.
    void barStatoEnter(TObject* sender);
    // The same for the frame's transfers, which report the bytes done and
    // expected (0 when not known yet).
    void barStatoEnter(std::int64_t done, std::int64_t total);
    // The bar cycles through 1 .. its maximum.
    void AvanzaBarra();

    // The title names the archive open; without one, the pages over its
    // tables take no typing and say why (MostraSenzaArchivio).
    void AggiornaTitolo();
    // Saves the open archive's changes; a save that fails (a file made
    // read-only, a full disk) leaves the file as it was, says so with the
    // reason the archive gives and answers false; one written but not
    // confirmed on the disk says that too.
    bool SalvaArchivio();
    // The save dialog, then the save to the file chosen; true when written.
    // An archive its file cannot take is offered a name of its own in a
    // folder this program can write; a backup opened in place of its
    // archive is offered the archive's own name.
    bool SalvaConNome();
    // The archive's work that its file cannot take (motivo says why) goes
    // under another name (invariant 8): the question offers "Salva
    // archivio...". At the close, whatever the answer (at a session's end
    // without the question) the work is written by SalvaRecuperato; before
    // another archive opens, No keeps this one open with the work. True
    // when the work was written.
    bool SalvaAltrove(const AnsiString& motivo);
    // At the close, the archive's work goes to "<nome> (recuperato).dat"
    // beside its file, or in the first of the user's data folder and the
    // temporary folder that takes it; a box says where (none at a
    // session's end), and the next start opens it and says it again.
    // motivo: why its own file could not take it, empty for a damaged
    // archive.
    bool SalvaRecuperato(const AnsiString& motivo);
    // A save that wrote its file but could not have it confirmed on the disk
    // (the archive's GetUnconfirmedSave): said once, with why.
    void AvvisaSalvataggioNonConfermato(const AnsiString& path);
    void ChiudiArchivio();
    // Opens the archive at its path; nuovo when the file was just made
    // empty, which then gets the content of a first start. True when the
    // window ends on that file, or on a backup of it the person chose.
    // altrimenti names the archive the caller opens again when this one
    // cannot be opened (empty: none).
    bool ApriArchivio(bool nuovo = false, const AnsiString& altrimenti = AnsiString());
    // Says what an archive that loaded only in part lacks and offers the
    // backups beside its file; true when one of them was opened instead.
    bool ApriCopiaDiRiserva();
    // Says detto of the file at path, which is not open (it did not load
    // whole, or cannot be opened at all), and offers the backups beside it,
    // newest first; with none, and no archive open nor one to open again
    // (altrimenti), a new archive or another one. Nothing is written over
    // the file. True when a backup of it was opened.
    bool NonApribile(const AnsiString& path, const AnsiString& detto,
                     const AnsiString& altrimenti = AnsiString());
    // What a person is told of the file at path before it is read, when it
    // cannot be an archive (a folder in its place, its folder a file, no
    // archive, empty); empty when it may be one, or nothing is there.
    static AnsiString NonArchivio(const AnsiString& path);
    // Says that the archive just opened cannot be written over, and why
    // (invariant 12); nothing for one that can, or that is damaged (said
    // already).
    void DiciSolaLettura();
    void LeggiImpostazioni();
    void SalvaImpostazioni();

    // How long the splash stays before the archive opens, in milliseconds.
    int SplashMilliseconds = 1000;

    // --- Archive commands (Mainnimbraarchivio.cpp) ---
    void actNuovoExecute(TObject* sender);
    // From the window itself with a path set, opens that path at once.
    void actCaricaExecute(TObject* sender);
    void actSalvaExecute(TObject* sender);
    void actUnisciExecute(TObject* sender);
    void actMostraArchivioExecute(TObject* sender);

    // --- The current page's rows, general actions (Mainnimbradati.cpp) ---
    void actNewExecute(TObject* sender);
    void actFirstExecute(TObject* sender);
    void actPreviousExecute(TObject* sender);
    void actNextExecute(TObject* sender);
    void actLastExecute(TObject* sender);
    void actDeleteExecute(TObject* sender);
    void actRefreshExecute(TObject* sender);
    void actEsportaSuFileExecute(TObject* sender);
    void actImportaDaFileExecute(TObject* sender);
    // Copies the print shown on the print page, else the rows of the grid
    // with the focus (TabellaDaCopiare).
    void actCopiaExecute(TObject* sender);
    void actIncollaExecute(TObject* sender);
    // The paste into the grid, told: what it changed and added, or why it
    // did nothing.
    void Incolla(TZorvanGrid* grid);
    void actCancellaRigaExecute(TObject* sender);
    // Deletes the grid's current row as the page's delete does (the question
    // naming the rows that depend on it, those rows with it); the grid's own
    // delete on its title row or without a data set.
    void CancellaRiga(TZorvanGrid* grid);
    void actMostraExecute(TObject* sender);
    void actManualeExecute(TObject* sender);
    void actHelpExecute(TObject* sender);
    void actAggiornaNimbraExecute(TObject* sender);
    void actAssistenzaRemotaExecute(TObject* sender);
    // The update's status texts: the caption of the window, while it lives.
    static void ImpostaTitolo(const quilbase::clsString& text);
    // The rows "Copia" writes and "Incolla dati" takes back: those of the
    // grid with the focus (its cell editor's too), else the page's own
    // (the readings' values on Letture).
    TZorvanDataSet* TabellaDaCopiare();
    // The pages' panes and grids take typing only over an open archive;
    // without one each page's heading says why.
    void MostraSenzaArchivio();
    // The gate's second half: a command that acts on the archive's data
    // runs only over an open archive, else it says why; true when it may.
    bool ArchivioPerComando(const TAction* action);
    // Ins in a grid: in a detail's grid (an apportionment's instalments, a
    // reading's values, a unit's parameters) a row of that grid; in the
    // page's own grid "Nuovo", whose "+" and menu item always make a row of
    // the page's own table.
    void InserisciRiga(TZorvanGrid* grid);
    // The record bar's moves: what is being typed is written to the row it
    // was typed on first; a refused entry keeps the cursor there for
    // correction. Then the page's listeners hear the cursor changed.
    void MuoviScheda(int (TZorvanDataSet::*move)());


    void actOkExecute(TObject* sender);


private:
    // The actions, buttons and data-set events of the pages' units.
    void AssegnaComandi();
    // The window over a backup in place of the archive at originale, which
    // is closed first; true when it could be. The backup itself is never
    // written: the window says which file is open, and its work goes to
    // originale at the first save (SalvaNellOriginale).
    bool ApriCopia(const quilbase::clsString& copia, const AnsiString& originale);
    // The work of a backup opened in place of its archive goes to the
    // archive's own name; the file that stands there (what could not be
    // read) stays beside it as it was, as "<nome> (danneggiato).dat". True
    // when the work was written, and said; else motivo says why.
    bool SalvaNellOriginale(AnsiString& motivo);
    // The engine's change count when an archive that loaded only in part
    // had opened: what the opening added is no change of the person's.
    std::uint64_t cambiAperto_ = 0;
    // The archive whose changes SalvaRecuperato saved at the close, and why
    // its file could not take them (empty: it was damaged), for the settings
    // to tell the next start; empty when none.
    AnsiString recuperatoDa_;
    AnsiString recuperatoMotivo_;
    // Set while the close saves: what is saved elsewhere then is told again
    // at the next start.
    bool chiudendo_ = false;
    // The archive DiciSolaLettura last told of; empty once one that can be
    // written opened.
    AnsiString solaLetturaDetta_;
    // The next start's word on where the changes of a damaged archive went.
    void DiciRecuperato();
    // At start, one word on the settings file's lines that could not be
    // used, each with what is used instead.
    void DiciImpostazioniNonUsate();
    // The page pagChange last showed: shown again, it is not left.
    TTabSheet* paginaMostrata_ = nullptr;

    // Holds the frame's services and the pages (Mainnimbra.cpp).
    class Custode;
    Custode* custode_;
    PaginaStampe* stampe_ = nullptr;
    PaginaTariffe* tariffe_ = nullptr;
    PaginaUsi* usi_ = nullptr;
    PaginaInterni* interni_ = nullptr;
    PaginaLetture* letture_ = nullptr;

    void BuildFrame();
    void BuildPages();
    void BuildPanes();
    void BuildPrintPage();
    void DrawImages();
    void BuildActions();
    void BuildMenu();
    void BuildDialogs();
};

extern TfrmMainNimbra* frmMainNimbra;
