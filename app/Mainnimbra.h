// Mainnimbra: TfrmMainNimbra, the application's main window: tabbed pages
// over the archive's tables, the tool bars, the menu and the status bar, and
// the window's life from construction to destruction.
//
// The components are built from the rows of Mainnimbra.def, which the tests
// read as well. Each component carries its name (FindComponent finds it).
//
// Invariants:
//   1. DataSetPagine holds the nine page data sets in the order of the Tags
//      of the main tab sheets (0 tbsTariffe ... 8 tbsStampe), not in their
//      tab order; it holds references only.
//   2. Construction connects nothing; FormShow reads the settings, shows the
//      splash, opens the archive and shows the page "Condomìni ".
//   3. After ApriArchivio the archive is connected at the current release
//      whenever a file could be made: a first start without any file makes
//      a new archive at the per-user path.
//   4. FormClose saves and disconnects a connected archive, then writes the
//      six settings, also when the archive was not connected.
//   5. Registry trouble never stops a start or a close: each value read or
//      written on its own, a failure skips that value only.
//
// The page handlers, the print page and the bound controls of the data
// panes come with the units that give them their behaviour.
#pragma once

#include "platform/vcl/Forms.h"

#include <memory>
#include <vector>

class TAction;
class TActionList;
class TImageList;
class TMainMenu;
class TOpenDialog;
class TPageControl;
class TPageScroller;
class TPanel;
class TProgressBar;
class TSaveDialog;
class TStatusBar;
class TTabSheet;
class TToolBar;
class TZorvanClient;
class TZorvanDataSet;
class TZorvanDataSource;
class TZorvanGrid;
class clsStampa;
class GTableCell;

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

    // --- Members ---
    std::vector<TZorvanDataSet*> DataSetPagine;
    TZorvanDataSet* DataSetCorrente = nullptr;
    // The current print, owned by the window.
    clsStampa* StampaCorrente = nullptr;
    GTableCell* CellaCorrente = nullptr;
    int MouseX = -1;
    int MouseY = -1;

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

    void AggiornaTitolo();
    void ChiudiArchivio();
    void ApriArchivio();
    void MostraScheda(TTabSheet* sheet);
    void ScriviStato(const AnsiString& text, int panel);
    void LeggiImpostazioni();
    void SalvaImpostazioni();

    // How long the splash stays before the archive opens, in milliseconds.
    int SplashMilliseconds = 1000;

private:
    void BuildFrame();
    void BuildPages();
    void BuildActions();
    void BuildMenu();
    void BuildDialogs();
};

extern TfrmMainNimbra* frmMainNimbra;
