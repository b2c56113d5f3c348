#include "app/Mainnimbra.h"

#include "app/Clsnimbra.h"
#include "app/Modello.h"
#include "app/Splash.h"
#include "components/Zorvandataset.h"
#include "components/Zorvandatasource.h"
#include "components/Zorvangrid.h"
#include "platform/vcl/Actnlist.h"
#include "platform/vcl/Comctrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Extctrls.h"
#include "platform/vcl/Imglist.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Stdctrls.h"
#include "remote/Zorvanclient.h"
#include "utilities/Utilitiescomuni.h"

#include <chrono>
#include <thread>

TfrmMainNimbra* frmMainNimbra = nullptr;

namespace {

constexpr const char* kSettingsKey = "\\Software\\Quil\\Nimbra";

// The left part of a page: the heading over the grids.
constexpr int kListWidth = 560;

} // namespace

TfrmMainNimbra::TfrmMainNimbra(TComponent* owner) : TForm(owner) {
    SetName("frmMainNimbra");
    BeginLoading();
    BuildFrame();
    BuildActions();
    BuildPages();
    BuildMenu();
    BuildDialogs();
    EndLoading();

    DataSetCorrente = tblCondomini;
    TTabSheet* byTag[] = {tbsTariffe, tbsUsi,     tbsVoci,    tbsCondomini, tbsPersone,
                          tbsInterni, tbsLetture, tbsRiparti, tbsStampe};
    const char* dataSets[] = {"tblTariffe",   "tblUsi",     "tblVoci",
                              "tblCondomini", "tblPersone", "tblInterni",
                              "tblLetture",   "tblRiparti", "tblModuli"};
    for (std::size_t i = 0; i < std::size(byTag); ++i) {
        byTag[i]->SetTag(static_cast<int>(DataSetPagine.size()));
        DataSetPagine.push_back(Find<TZorvanDataSet>(dataSets[i]));
    }
    AggiornaTitolo();
    ScriviStato("Nimbra " + ProgramVersion(true), 0);
}

TfrmMainNimbra::~TfrmMainNimbra() {
    DoDestroy();
    if (frmMainNimbra == this) frmMainNimbra = nullptr;
}

void TfrmMainNimbra::BuildFrame() {
    SetBounds(0, 0, 1118, 727);
    SetPosition(poScreenCenter);
    Font()->SetName("Verdana");
    Font()->SetHeight(-13);
    SetShowHint(true);
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    OnShow = [this](TObject* s) { FormShow(s); };

    archivio = NewComponent<TZorvanClient>(this, "archivio");
    merge = NewComponent<TZorvanClient>(this, "merge");
    for (TZorvanClient* a : {archivio, merge}) {
        a->BackupOnSaving = true;
        a->SetUserRelease(-1);
    }
    archivio->VerifyOnSave = true;
    merge->VerifyOnSave = false;

    img = NewComponent<TImageList>(this, "img");
    img->SetWidth(32);
    img->SetHeight(32);
    imgSchede = NewComponent<TImageList>(this, "imgSchede");
    imgVit = NewComponent<TImageList>(this, "imgVit");
    imgToolBar = NewComponent<TImageList>(this, "imgToolBar");

    lblStato = NewComponent<TStatusBar>(this, "lblStato");
    lblStato->SetParent(this);
    for (int width : {200, 160, 50})
        lblStato->AddPanel()->Width = width;
    lblStato->Panels(1)->Alignment = taCenter;

    PageScroller1 = NewComponent<TPageScroller>(this, "PageScroller1");
    PageScroller1->SetParent(this);
    PageScroller1->SetAlign(alTop);
    PageScroller1->SetHeight(70);
    tlb = NewComponent<TToolBar>(this, "tlb");
    tlb->SetButtonWidth(71);
    tlb->SetButtonHeight(70);
    tlb->SetFlat(true);
    tlb->SetWrapable(false);
    tlb->SetShowCaptions(true);
    tlb->SetImages(img);
    PageScroller1->SetControl(tlb);

    tlbRecord = NewComponent<TToolBar>(this, "tlbRecord");
    tlbRecord->SetParent(this);
    tlbRecord->SetAlign(alLeft);
    tlbRecord->SetWidth(71);
    tlbRecord->SetButtonWidth(71);
    tlbRecord->SetButtonHeight(70);
    tlbRecord->SetFlat(true);
    tlbRecord->SetShowCaptions(true);
    tlbRecord->SetImages(img);

    pag = NewComponent<TPageControl>(this, "pag");
    pag->SetParent(this);
    pag->SetAlign(alClient);
    pag->SetTabPosition(tpBottom);
    pag->SetHotTrack(true);
    pag->SetImages(imgSchede);
    pag->OnChange = [this](TObject* s) { pagChange(s); };
}

void TfrmMainNimbra::BuildActions() {
    act = NewComponent<TActionList>(this, "act");
    act->SetImages(img);
#define NIMBRA_ACTION(name, category, caption, hint, shortCut)                                     \
    {                                                                                              \
        TAction* a = NewComponent<TAction>(this, #name);                                                   \
        a->SetActionList(act);                                                                     \
        a->SetCategory(category);                                                                  \
        a->SetCaption(caption);                                                                    \
        a->SetHint(hint);                                                                          \
        a->SetShortCut(static_cast<TShortCut>(shortCut));                                          \
    }
#include "app/Mainnimbra.def"
#undef NIMBRA_ACTION

    barStato = NewComponent<TProgressBar>(this, "barStato");
    barStato->SetMin(0);
    barStato->SetMax(100);
    barStato->SetSmooth(true);
    barStato->SetWidth(150);
    barStato->SetHeight(20);
#define NIMBRA_TOOLBUTTON(bar, button, action)                                                     \
    {                                                                                              \
        std::string_view what = action;                                                            \
        if (what == "barStato") {                                                                  \
            barStato->SetParent(bar);                                                              \
        } else {                                                                                   \
            auto* b = NewComponent<TToolButton>(this, #button);                                            \
            /* Captions fit the 71-pixel buttons at this size. */                                  \
            b->Font()->SetName("Verdana");                                                         \
            b->Font()->SetSize(6);                                                                 \
            if (what.empty())                                                                      \
                b->SetStyle(tbsSeparator);                                                         \
            else                                                                                   \
                b->SetAction(Find<TAction>(action));                                               \
            b->SetParent(bar);                                                                     \
        }                                                                                          \
    }
#include "app/Mainnimbra.def"
#undef NIMBRA_TOOLBUTTON
    tlb->ArrangeButtons();
    tlbRecord->ArrangeButtons();
}

void TfrmMainNimbra::BuildPages() {
    // Main pages: on the left a panel with the heading and the grids, a
    // splitter, and the data pane filling the rest.
#define NIMBRA_PAGE(sheet, caption, label, labelCaption, pane, dataSet)                            \
    {                                                                                              \
        auto* s = NewComponent<TTabSheet>(this, #sheet);                                                   \
        s->SetCaption(caption);                                                                    \
        s->SetPageControl(pag);                                                                    \
        sheet = s;                                                                                 \
        std::string panelName = std::string(#sheet) == "tbsStampe"                                 \
                                    ? std::string("panStampe")                                     \
                                    : "pan" + std::string(#sheet).substr(3);                       \
        auto* p = NewComponent<TPanel>(this, panelName.c_str());                                           \
        p->SetParent(s);                                                                           \
        p->SetAlign(alLeft);                                                                       \
        p->SetWidth(std::string(#sheet) == "tbsStampe" ? 200 : kListWidth);                        \
        p->SetBevelOuter(bvNone);                                                                  \
        auto* l = NewComponent<TLabel>(this, #label);                                                      \
        l->SetParent(p);                                                                           \
        l->SetAlign(alTop);                                                                        \
        l->SetHeight(24);                                                                          \
        l->SetCaption(labelCaption);                                                               \
        l->Font()->SetStyle(TFontStyles{fsBold});                                                  \
        auto* split = NewComponent<TSplitter>(this, ("spl" + std::string(#sheet).substr(3)).c_str());      \
        split->SetParent(s);                                                                       \
        split->SetLeft(p->Width());                                                                \
        split->SetMinSize(20);                                                                     \
        auto* d = NewComponent<TPageControl>(this, #pane);                                                 \
        d->SetParent(s);                                                                           \
        d->SetAlign(alClient);                                                                     \
        d->SetImages(imgVit);                                                                      \
    }
#include "app/Mainnimbra.def"
#undef NIMBRA_PAGE
    Find<TPageControl>("pagStampe")->SetMultiLine(true);
    Find<TPanel>("panStampe")->SetWidth(200);

#define NIMBRA_PANE_SHEET(pane, sheet, caption)                                                    \
    {                                                                                              \
        auto* s = NewComponent<TTabSheet>(this, #sheet);                                                   \
        s->SetCaption(caption);                                                                    \
        s->SetPageControl(Find<TPageControl>(#pane));                                              \
    }
#include "app/Mainnimbra.def"
#undef NIMBRA_PANE_SHEET

#define NIMBRA_DATASET(name, sheet, sql, master, masterFields, source)                             \
    {                                                                                              \
        auto* d = NewComponent<TZorvanDataSet>(this, #name);                                               \
        d->SetZorvanArchive(archivio);                                                             \
        d->SetSql(sql);                                                                            \
        d->SetNotifyEnabled(true);                                                                 \
        d->SetAutoConnect(true);                                                                   \
        d->MasterFields = masterFields;                                                            \
        if (*master) d->SetMasterSource(Find<TZorvanDataSet>(master));                             \
        auto* src = NewComponent<TZorvanDataSource>(this, #source);                                        \
        src->SetZorvanDataSet(d);                                                                  \
    }
#include "app/Mainnimbra.def"
#undef NIMBRA_DATASET
    tblCondomini = Find<TZorvanDataSet>("tblCondomini");

    // Grids fill the left panel of their page under the heading; a second
    // grid of a page, and the grids of pane sheets, take their sheet.
#define NIMBRA_GRID(name, sheet, source, hidden)                                                   \
    {                                                                                              \
        auto* g = NewComponent<TZorvanGrid>(this, #name);                                                  \
        auto* onPage = Find<TTabSheet>(#sheet);                                                    \
        TWinControl* host = onPage;                                                                \
        if (onPage->PageControl() == pag)                                                          \
            host = Find<TPanel>(std::string(#sheet) == "tbsStampe"                                 \
                                    ? "panStampe"                                                  \
                                    : ("pan" + std::string(#sheet).substr(3)).c_str());            \
        g->SetParent(host);                                                                        \
        g->SetAlign(std::string(#name) == "grdDettagli" ? alBottom : alClient);                    \
        if (std::string(#name) == "grdDettagli") g->SetHeight(260);                                \
        g->SetOptions(g->Options() + TGridOptions{goEditing, goRowSizing, goColSizing,             \
                                                  goRowMoving, goColMoving, goRangeSelect,         \
                                                  goThumbTracking});                               \
        /* Rows move by rewriting Ordine; Parametri has none. */                                   \
        if (std::string(#name) != "grdParametri") g->RowMovingField = "Ordine";                    \
        g->SetZorvanDataSource(Find<TZorvanDataSource>(#source));                                  \
        g->SetHiddenColumns(hidden);                                                               \
    }
#include "app/Mainnimbra.def"
#undef NIMBRA_GRID
}

void TfrmMainNimbra::BuildMenu() {
    MainMenu1 = NewComponent<TMainMenu>(this, "MainMenu1");
    MainMenu1->SetImages(img);
    int n = 0;
#define NIMBRA_MENU(caption, items)                                                                \
    {                                                                                              \
        auto* top = NewComponent<TMenuItem>(this, ("mnu" + std::to_string(++n)).c_str());                  \
        top->SetCaption(caption);                                                                  \
        MainMenu1->Items()->Add(top);                                                              \
        std::string list = items;                                                                  \
        for (std::size_t at = 0; at <= list.size();) {                                             \
            std::size_t end = std::min(list.find(',', at), list.size());                           \
            std::string item = list.substr(at, end - at);                                          \
            auto* m = NewComponent<TMenuItem>(this, ("mnu" + std::to_string(++n)).c_str());                \
            if (item == "-")                                                                       \
                m->SetCaption("-");                                                                \
            else                                                                                   \
                m->SetAction(Find<TAction>(item.c_str()));                                         \
            top->Add(m);                                                                           \
            at = end + 1;                                                                          \
        }                                                                                          \
    }
#include "app/Mainnimbra.def"
#undef NIMBRA_MENU
    SetMenu(MainMenu1);
}

void TfrmMainNimbra::BuildDialogs() {
#define NIMBRA_DIALOG(name, save, ext, file, filter, options)                                      \
    {                                                                                              \
        TOpenDialog* d = save ? NewComponent<TSaveDialog>(this, #name) : NewComponent<TOpenDialog>(this, #name);   \
        d->SetDefaultExt(ext);                                                                     \
        d->SetFileName(file);                                                                      \
        d->SetFilter(filter);                                                                      \
        d->SetOptions(options);                                                                    \
    }
#include "app/Mainnimbra.def"
#undef NIMBRA_DIALOG
    dlgOpen = Find<TOpenDialog>("dlgOpen");
    dlgSave = Find<TSaveDialog>("dlgSave");
    dlgLoadTxt = Find<TOpenDialog>("dlgLoadTxt");
    dlgSaveTxt = Find<TSaveDialog>("dlgSaveTxt");
    dlgSavePDF = Find<TSaveDialog>("dlgSavePDF");
    dlgTariffe = Find<TOpenDialog>("dlgTariffe");
    dlgExport = Find<TSaveDialog>("dlgExport");
    dlgImport = Find<TOpenDialog>("dlgImport");
}

// --- Life -----------------------------------------------------------------------

void TfrmMainNimbra::FormShow(TObject*) {
    LeggiImpostazioni();
    if (!frmSplash) {
        try {
            frmSplash = new TfrmSplash(Application);
        } catch (...) {
            frmSplash = nullptr;
        }
    }
    if (frmSplash) {
        try {
            frmSplash->Show();
            frmSplash->Repaint();
            Application->ProcessMessages();
        } catch (...) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(SplashMilliseconds));
    }
    ApriArchivio();
    MostraScheda(tbsCondomini);
}

void TfrmMainNimbra::FormActivate(TObject*) {
    TfrmSplash* splash = frmSplash;
    frmSplash = nullptr;
    if (!splash) return;
    try {
        splash->Close();
    } catch (...) {
    }
}

void TfrmMainNimbra::FormClose(TObject*, TCloseAction&) {
    ChiudiArchivio();
    SalvaImpostazioni();
}

void TfrmMainNimbra::FormDestroy(TObject*) {}

void TfrmMainNimbra::AggiornaTitolo() {
    AnsiString caption = "Nimbra " + ProgramVersion(true);
    if (archivio->GetConnected()) caption += " - " + ToAnsi(archivio->GetArchive());
    SetCaption(caption);
}

void TfrmMainNimbra::ChiudiArchivio() {
    if (!archivio->GetConnected()) return;
    archivio->Save(false);
    archivio->SetConnected(false);
}

void TfrmMainNimbra::ApriArchivio() {
    Applicazione.SetArchive(archivio);
    const bool found = Applicazione.PrepareArchive();
    // The path the frame prepared: a new archive and the opening both start from it.
    const quilbase::clsString path = archivio->GetArchive();
    const bool nuovo = !found && !path.IsEmpty();
    if (nuovo)
        // No model file and no download: a first start still ends on an
        // archive of its own rather than a window over nothing.
        Applicazione.NewArchive(path);
    Applicazione.OpenArchive(path);
    Applicazione.UpgradeArchive();
    // The content the model file would have brought.
    if (nuovo && CreaModello(*archivio)) Applicazione.SaveArchive();
    AggiornaTitolo();
}

void TfrmMainNimbra::MostraScheda(TTabSheet* sheet) {
    pag->SetActivePage(sheet);
    if (pag->OnChange) pag->OnChange(pag);
}

void TfrmMainNimbra::pagChange(TObject*) {
    TTabSheet* page = pag->ActivePage();
    const int tag = page ? page->Tag() : -1;
    DataSetCorrente = tag >= 0 && tag < static_cast<int>(DataSetPagine.size())
                          ? DataSetPagine[static_cast<std::size_t>(tag)]
                          : nullptr;
    // The print page builds its print instead, with the print unit.
    if (page == tbsStampe || !DataSetCorrente) return;
    DataSetCorrente->Refresh(nmCursorChanged);
    if (page == tbsVoci) Find<TZorvanDataSet>("tblUsiView")->Reload(true);
    if (page == tbsInterni) Find<TZorvanGrid>("grdInterni")->ShowData();
}

void TfrmMainNimbra::ScriviStato(const AnsiString& text, int panel) {
    lblStato->SetPanelText(panel, text);
    lblStato->Repaint();
    if (Application) Application->ProcessMessages();
}

namespace {

// The dialogs whose file names the window keeps, in the order it keeps them.
constexpr const char* kKeptDialogs[] = {"dlgOpen", "dlgSave", "dlgLoadTxt", "dlgSaveTxt",
                                        "dlgSavePDF"};

} // namespace

void TfrmMainNimbra::LeggiImpostazioni() {
    for (const char* name : kKeptDialogs) {
        try {
            std::string value = std::string(name) + ":FileName";
            Find<TOpenDialog>(name)->SetFileName(
                ToAnsi(RegReadString(kSettingsKey, value.c_str(), "")));
        } catch (...) {
        }
    }
    try {
        archivio->SetArchive(RegReadString(kSettingsKey, "Archive", dlgOpen->FileName().c_str()));
    } catch (...) {
    }
}

void TfrmMainNimbra::SalvaImpostazioni() {
    for (const char* name : kKeptDialogs) {
        try {
            std::string value = std::string(name) + ":FileName";
            RegWriteString(kSettingsKey, value.c_str(), ToCls(Find<TOpenDialog>(name)->FileName()));
        } catch (...) {
        }
    }
    try {
        RegWriteString(kSettingsKey, "Archive", archivio->GetArchive());
    } catch (...) {
    }
}
