#include "app/Mainnimbra.h"

#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsrecord.h"
#include "QuilBase/Filereplace.h"
#include "QuilBase/Scopes.h"
#include "app/Clsnimbra.h"
#include "app/Cornice.h"
#include "app/Formati.h"
#include "app/Immagini.h"
#include "app/Mainnimbracomuni.h"
#include "app/Modello.h"
#include "app/Paginastampe.h"
#include "app/Paginainterni.h"
#include "app/Paginaletture.h"
#include "app/Paginariparti.h"
#include "app/Paginatariffe.h"
#include "app/Paginausi.h"
#include "app/righe/Pagine.h"
#include "app/Sceltalista.h"
#include "app/Splash.h"
#include "app/Tariffecaricate.h"
#include "archive/Clsarchivio.h"
#include "calc/Risposte.h"
#include "components/controls/Zorvancheckbox.h"
#include "frame/core/Clsvclapplication.h"
#include "components/controls/Zorvancombobox.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "components/controls/Zorvandatetimepicker.h"
#include "components/controls/Zorvanedit.h"
#include "components/controls/Zorvangrid.h"
#include "components/controls/Zorvaninput.h"
#include "components/controls/Zorvanmemo.h"
#include "components/controls/Zorvanradiogroup.h"
#include "platform/pdf/Wppdf.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/core/Settings.h"
#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Canvas.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Dialogs.h"
#include "platform/vcl/gui/Extctrls.h"
#include "platform/vcl/gui/Grids.h"
#include "platform/vcl/gui/Imglist.h"
#include "platform/vcl/gui/Menus.h"
#include "platform/vcl/gui/Scrollbar.h"
#include "platform/vcl/gui/Scrollbox.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "print/Clsstampa.h"
#include "print/Quilgrid.h"
#include "print/Quilgridcontainer.h"
#include "print/Quilstyle.h"
#include "remote/Zorvanclient.h"
#include "schema/Regole.h"
#include "schema/Regoleresiduo.h"
#include "schema/Tipivoce.h"
#include "table/Fieldinput.h"
#include "utilities/core/Clsmousewait.h"
#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Utilitiesgrafiche.h"
#include "win/Winfile.h"
#include "win/Winpath.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

using mainnimbra::Chiedi;
using mainnimbra::FieldRow;
using mainnimbra::kFields;
using namespace mainnimbra::tipi;
using mainnimbra::Numero;
using mainnimbra::Paragrafo;
using mainnimbra::TestoInSospeso;
using mainnimbra::Quanti;
using quilbase::clsString;

TfrmMainNimbra* frmMainNimbra = nullptr;

namespace {

// A status panel's room beside its text: its frame and the text's indent.
constexpr int kMarginePannello = 12;
// The status panels as designed: the program or what the print misses, the
// designer's pointer, the preview's page.
constexpr int kLarghezzePannelli[] = {200, 160, 50};

// The left part of a page, the heading over the grids, until the page is
// laid out (CedeSpazio).
constexpr int kListWidth = 560;
// How narrow it gets when the window is too small for it and the data pane.
constexpr int kListMinWidth = 200;

// Data panes: a label column, then the control; rows kRowHeight apart.
constexpr int kMargin = 8;
constexpr int kLabelWidth = 200;
constexpr int kFieldWidth = 250;
constexpr int kRowHeight = 26;
constexpr int kFieldHeight = 22;
constexpr int kMemoHeight = 80;
constexpr int kBesideWidth = 26;
// The room of a data pane whose fields all show side by side with their
// labels: the rows, a margin each side, the pane's frame and a scroll bar.
constexpr int kPaneWidth = kMargin + kLabelWidth + kFieldWidth + kMargin + 4 + 20;

// The panel left of a main page's data pane, which holds its heading and
// grids: "panUsi" for "tbsUsi".
std::string PannelloDi(std::string_view sheet) {
    return "pan" + std::string(sheet.substr(3));
}

// The pieces of a '|'-separated list.
std::vector<std::string> Pieces(const std::string& list) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at <= list.size();) {
        std::size_t end = std::min(list.find('|', at), list.size());
        out.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// The items of a radio group, in value order ('|'-separated); "" for none.
const char* ItemsOf(std::string_view name) {
    for (const mainnimbra::ItemsRow& row : mainnimbra::kItems)
        if (name == row.control) return row.items();
    return "";
}

} // namespace

// The frame's services and the pages' controllers. The window's first
// component, so its owner frees it last: an event the other components
// raise as they go still finds them.
class TfrmMainNimbra::Custode : public TComponent {
public:
    using TComponent::TComponent;
    ~Custode() override {
        // The pages before the frame they stand in.
        pagine.clear();
        cornice.reset();
    }
    template <class P> P* Aggiungi(std::unique_ptr<P> pagina) {
        P* fatta = pagina.get();
        pagine.push_back(std::move(pagina));
        return fatta;
    }
    std::unique_ptr<Cornice> cornice;
    std::vector<std::unique_ptr<Pagina>> pagine;
};

std::vector<const Pagina*> TfrmMainNimbra::ControlloriDi(const TTabSheet* sheet) const {
    std::vector<const Pagina*> controllori;
    for (const std::unique_ptr<Pagina>& pagina : custode_->pagine)
        if (pagina->Tiene(sheet)) controllori.push_back(pagina.get());
    return controllori;
}

TfrmMainNimbra::TfrmMainNimbra(TComponent* owner)
    : TForm(owner), custode_(NewComponent<Custode>(this, "")) {
    SetName("frmMainNimbra");
    BeginLoading();
    BuildFrame();
    BuildActions();
    BuildPages();
    BuildPanes();
    DrawImages();
    BuildPrintPage();
    BuildMenu();
    BuildDialogs();
    // The pages' controllers give their components their handlers; the
    // window's wiring wraps what a data set's cursor does after them.
    usi_ = custode_->Aggiungi(std::make_unique<PaginaUsi>(*cornice));
    tariffe_ = custode_->Aggiungi(std::make_unique<PaginaTariffe>(*cornice));
    // The condominiums' and persons' pages do nothing of their own.
    for (const mainnimbra::PageRow* righe :
         {&mainnimbra::righe::kCondomini, &mainnimbra::righe::kPersone})
        custode_->Aggiungi(std::make_unique<Pagina>(*cornice, std::initializer_list{righe}));
    interni_ = custode_->Aggiungi(std::make_unique<PaginaInterni>(*cornice));
    letture_ = custode_->Aggiungi(std::make_unique<PaginaLetture>(*cornice));
    custode_->Aggiungi(std::make_unique<PaginaRiparti>(*cornice));
    stampe_ = custode_->Aggiungi(std::make_unique<PaginaStampe>(*cornice));
    AssegnaComandi();
    EndLoading();

    cornice->DataSetCorrente = tblCondomini;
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
    cornice->ScriviStato(cornice->TestoStato(), 0);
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
    // The archive the person works on is marked as in use, so a second
    // program on it is told and reads it only.
    archivio->MarkInUse = true;
    // Only the user's own archive links its databases; merge reads files
    // from outside (merges, templates, tariff files).
    archivio->LinkOdbc = true;
    merge->LinkOdbc = false;

    img = NewComponent<TImageList>(this, "img");
    img->SetWidth(32);
    img->SetHeight(32);
    imgSchede = NewComponent<TImageList>(this, "imgSchede");
    imgVit = NewComponent<TImageList>(this, "imgVit");
    imgToolBar = NewComponent<TImageList>(this, "imgToolBar");

    lblStato = NewComponent<TStatusBar>(this, "lblStato");
    lblStato->SetParent(this);
    lblStato->SetAlign(alBottom);
    lblStato->OnDblClick = [this](TObject* s) { lblStatoDblClick(s); };
    for (int width : kLarghezzePannelli)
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
    tlb->OnDblClick = [this](TObject* s) { tlbDblClick(s); };

    // The record bar down the left side scrolls when the window is lower
    // than its buttons, so the last of them (delete) stays within reach.
    auto* sinistra = NewComponent<TPageScroller>(this, "PageScroller2");
    sinistra->SetParent(this);
    sinistra->SetAlign(alLeft);
    sinistra->SetWidth(71);
    sinistra->SetOrientation(soVertical);
    sinistra->SetIncrement(70);
    tlbRecord = NewComponent<TToolBar>(this, "tlbRecord");
    tlbRecord->SetWidth(71);
    tlbRecord->SetButtonWidth(71);
    tlbRecord->SetButtonHeight(70);
    tlbRecord->SetFlat(true);
    // Pictures and hints: most of these actions have no caption of their own.
    tlbRecord->SetShowCaptions(false);
    tlbRecord->SetImages(img);

    pag = NewComponent<TPageControl>(this, "pag");
    pag->SetParent(this);
    pag->SetAlign(alClient);
    pag->SetTabPosition(tpBottom);
    pag->SetHotTrack(true);
    pag->SetImages(imgSchede);
    pag->OnChange = [this](TObject* s) { pagChange(s); };
    // Another page is reached only through the gate the commands pass: a
    // refused entry keeps the page, selected for correction.
    pag->OnChanging = [this](TObject*, bool& allow) { allow = cornice->ScriviDigitato(); };

    custode_->cornice = std::make_unique<Cornice>(*this, *archivio, *pag, *tlbRecord, *lblStato);
    cornice = custode_->cornice.get();
    cornice->Riapri = [this] { ApriArchivio(); };
}

void TfrmMainNimbra::BuildActions() {
    act = NewComponent<TActionList>(this, "act");
    act->SetImages(img);
    // However a command is given (its tool button, the menu, its key),
    // what is being typed is taken first; a refused entry stops it there.
    act->OnExecute = [this](TAction* a, bool& handled) {
        handled = !cornice->ScriviDigitato() || !ArchivioPerComando(a);
    };
#define NIMBRA_ACTION(name, category, caption, hint, shortCut)                                     \
    {                                                                                              \
        TAction* a = NewComponent<TAction>(this, #name);                                           \
        a->SetActionList(act);                                                                     \
        a->SetCategory(category);                                                                  \
        a->SetCaption(caption);                                                                    \
        a->SetHint(hint);                                                                          \
        a->SetShortCut(static_cast<TShortCut>(shortCut));                                          \
    }
#include "app/righe/Azioni.def"
#undef NIMBRA_ACTION

    barStato = NewComponent<TProgressBar>(this, "barStato");
    barStato->SetMin(0);
    barStato->SetMax(100);
    barStato->SetSmooth(true);
    barStato->SetWidth(150);
    barStato->SetHeight(20);
    barStato->OnEnter = [this](TObject* s) { barStatoEnter(s); };
#define NIMBRA_TOOLBUTTON(bar, button, action)                                                     \
    {                                                                                              \
        std::string_view what = action;                                                            \
        if (what == "barStato") {                                                                  \
            barStato->SetParent(bar);                                                              \
        } else {                                                                                   \
            auto* b = NewComponent<TToolButton>(this, #button);                                    \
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
#include "app/righe/Pulsanti.def"
#undef NIMBRA_TOOLBUTTON
    // Given their bars once the buttons are on them, so they know their lengths.
    PageScroller1->SetControl(tlb);
    Find<TPageScroller>("PageScroller2")->SetControl(tlbRecord);
}

namespace {

// The list of a page takes the width its data pane leaves once the pane's
// fields all show, down to kListMinWidth on a narrow window. A width the
// person chose with the splitter stays while the window leaves room for it.
void CedeSpazio(TTabSheet* sheet, TPanel* list, TSplitter* split, TPageControl* pane) {
    auto chosen = std::make_shared<int>(0); // none yet
    split->OnMoved = [list, chosen](TObject*) { *chosen = list->Width(); };
    sheet->OnResize = [sheet, list, split, pane, chosen](TObject*) {
        if (list->Align() != alLeft || !pane->Visible()) return;
        const int room =
            std::max(kListMinWidth, sheet->ClientWidth() - split->Width() - kPaneWidth);
        list->SetWidth(*chosen > 0 ? std::min(*chosen, room) : room);
    };
}

// Gives a data set that writes table t the rules of t's columns.
void ApplicaRegole(TZorvanDataSet& dataSet, tabelle::Tabella t) {
    for (const tabelle::Regola& r : tabelle::kRegole) {
        if (r.colonna.tabella != t) continue;
        const clsString campo = r.colonna.nome;
        if (*r.etichetta) dataSet.SetFieldLabel(campo, r.etichetta);
        if (r.obbligo) dataSet.SetFieldRequired(campo, r.obbligo->seVuoto);
        if (const auto& i = r.intervallo)
            dataSet.SetInputRange(campo, zorvan::FieldRange{i->minimo, i->massimo, i->soloInteri});
        if (r.scelta && r.scelta->vuotaAmmessa) dataSet.SetEmptyLinkAllowed(campo);
        if (r.scelta && r.scelta->stesso) {
            const clsString stesso = r.scelta->stesso->nome;
            dataSet.SetLinkFilter(campo, stesso + "=#" + stesso + "#");
        }
        if (r.iban)
            dataSet.SetInputCheck(campo,
                                  [](const clsString& testo) { return quilbase::IbanRefusal(testo); });
    }
}

} // namespace

void TfrmMainNimbra::BuildPages() {
    // Main pages: on the left a panel with the heading and the grids, a
    // splitter, and the data pane filling the rest.
    for (const mainnimbra::PageRow& page : mainnimbra::kPages) {
        const std::string sheet = page.sheet;
        const bool stampe = sheet == "tbsStampe";
        auto* s = NewComponent<TTabSheet>(this, page.sheet);
        s->SetCaption(page.caption);
        s->SetPageControl(pag);
        auto* p = NewComponent<TPanel>(this, PannelloDi(page.sheet).c_str());
        p->SetParent(s);
        p->SetAlign(alLeft);
        p->SetWidth(stampe ? 200 : kListWidth);
        p->SetBevelOuter(bvNone);
        auto* l = NewComponent<TLabel>(this, page.label);
        l->SetParent(p);
        l->SetAlign(alTop);
        l->SetHeight(24);
        l->SetCaption(page.labelCaption);
        l->Font()->SetStyle(TFontStyles{fsBold});
        const std::string_view label = page.label;
        if (label != "lblVoci" && label != "lblLetture")
            l->OnClick = [this](TObject* sender) { IntestazioneClick(sender); };
        auto* split = NewComponent<TSplitter>(this, ("spl" + sheet.substr(3)).c_str());
        split->SetParent(s);
        split->SetLeft(p->Width());
        split->SetMinSize(20);
        auto* d = NewComponent<TPageControl>(this, page.pane);
        d->SetParent(s);
        d->SetAlign(alClient);
        d->SetImages(imgVit);
        d->OnChanging = [this](TObject*, bool& allow) { allow = cornice->ScriviDigitato(); };
        if (!stampe) CedeSpazio(s, p, split, d);
    }
    tbsUsi = Find<TTabSheet>("tbsUsi");
    tbsTariffe = Find<TTabSheet>("tbsTariffe");
    tbsVoci = Find<TTabSheet>("tbsVoci");
    tbsCondomini = Find<TTabSheet>("tbsCondomini");
    tbsPersone = Find<TTabSheet>("tbsPersone");
    tbsInterni = Find<TTabSheet>("tbsInterni");
    tbsLetture = Find<TTabSheet>("tbsLetture");
    tbsRiparti = Find<TTabSheet>("tbsRiparti");
    tbsStampe = Find<TTabSheet>("tbsStampe");
    pagDatiTariffe = Find<TPageControl>("pagDatiTariffe");
    Find<TPageControl>("pagStampe")->SetMultiLine(true);
    Find<TPanel>("panStampe")->SetWidth(200);

    for (const mainnimbra::PageRow& page : mainnimbra::kPages)
        for (const mainnimbra::PaneSheetRow& row : page.paneSheets) {
            auto* s = NewComponent<TTabSheet>(this, row.sheet);
            s->SetCaption(row.caption);
            s->SetPageControl(Find<TPageControl>(page.pane));
        }

    for (const mainnimbra::DataSetRow& row : mainnimbra::kDataSets) {
        auto* d = NewComponent<TZorvanDataSet>(this, row.dataSet);
        d->SetZorvanArchive(archivio);
        d->SetSql(row.query.Testo().c_str());
        d->SetNotifyEnabled(true);
        d->SetAutoConnect(true);
        d->MasterFields = row.masterFields;
        if (*row.master) d->SetMasterSource(Find<TZorvanDataSet>(row.master));
        auto* src = NewComponent<TZorvanDataSource>(this, row.source);
        src->SetZorvanDataSet(d);
    }
    tblCondomini = Find<TZorvanDataSet>("tblCondomini");

    // Each data set that writes a table of the schema keeps its columns'
    // rules, which every path that writes a field asks.
    for (const mainnimbra::DataSetRow& d : mainnimbra::kDataSets)
        if (d.tabella) ApplicaRegole(*Find<TZorvanDataSet>(d.dataSet), *d.tabella);
    constexpr bool kIntero = true;
#define NIMBRA_RANGE(dataSet, field, lowest, highest, whole)                                       \
    Find<TZorvanDataSet>(#dataSet)->SetInputRange(field, zorvan::FieldRange{lowest, highest, whole});
#include "app/righe/Stampelimiti.def"
#undef NIMBRA_RANGE
#define NIMBRA_LABEL(dataSet, field, label)                                                         \
    Find<TZorvanDataSet>(#dataSet)->SetFieldLabel(field, label);
#include "app/righe/Stampeetichette.def"
#undef NIMBRA_LABEL

    // Grids fill the left panel of their page under the heading; a second
    // grid of a page, and the grids of pane sheets, take their sheet.
    for (const mainnimbra::GridRow& row : mainnimbra::kGrids) {
        auto* g = NewComponent<TZorvanGrid>(this, row.name);
        auto* onPage = Find<TTabSheet>(row.sheet);
        TWinControl* host = onPage;
        if (onPage->PageControl() == pag) host = Find<TPanel>(PannelloDi(row.sheet).c_str());
        g->SetParent(host);
        g->SetAlign(row.heightAtBottom ? alBottom : alClient);
        if (row.heightAtBottom) g->SetHeight(row.heightAtBottom);
        g->SetOptions(g->Options() + TGridOptions{goEditing, goRowSizing, goColSizing, goRowMoving,
                                                  goColMoving, goRangeSelect, goThumbTracking});
        g->RowMovingField = row.rowMoving;
        if (row.tabAlongRow) g->SetOptions(g->Options() + TGridOptions{goTabs});
        g->SetZorvanDataSource(Find<TZorvanDataSource>(row.source));
        g->SetHiddenColumns(row.hidden.Testo().c_str());
    }
}

namespace {

// A radio group: a line for each item and its frame round them.
constexpr int kRadioItemHeight = 20;
constexpr int kRadioFrame = 26;
// A note: small print, about kNoteLineChars characters a line.
constexpr int kNoteFontSize = 7;
constexpr int kNoteLineChars = 80;
constexpr int kNoteLineHeight = 14;


template <class T> T* BoundField(TfrmMainNimbra& w, const FieldRow& row) {
    auto* c = NewComponent<T>(&w, row.name);
    c->SetZorvanDataSource(w.cornice->Sorgente(row.source));
    c->SetFieldName(row.field);
    return c;
}

// The control of a data pane's row, without parent or place; null for a
// note, which is a label alone.
TControl* MakeField(TfrmMainNimbra& w, const FieldRow& row) {
    switch (row.kind) {
    case fkEdit:
        return BoundField<TZorvanEdit>(w, row);
    case fkMemo:
    case fkHidden: {
        auto* c = BoundField<TZorvanMemo>(w, row);
        c->SetScrollBars(ssVertical);
        return c;
    }
    case fkDate:
        return BoundField<TZorvanDateTimePicker>(w, row);
    case fkCombo: {
        auto* c = NewComponent<TZorvanComboBox>(&w, row.name);
        c->SetZorvanDataSource(w.cornice->Sorgente(row.source));
        c->FieldName = row.field;
        c->ViewFieldName = row.scelta->mostrata.nome;
        c->ViewKeyFieldName = row.scelta->Chiave().nome;
        return c;
    }
    case fkCheck: {
        auto* c = BoundField<TZorvanCheckBox>(w, row);
        c->SetCaption(row.label);
        return c;
    }
    case fkRadio: {
        auto* c = BoundField<TZorvanRadioGroup>(w, row);
        c->SetCaption(row.label);
        for (const std::string& item : Pieces(ItemsOf(row.name)))
            c->Items()->Add(item.c_str());
        return c;
    }
    case fkButton:
    case fkBeside: {
        auto* c = NewComponent<TButton>(&w, row.name);
        c->SetCaption(row.label);
        return c;
    }
    case fkNote:
        break;
    }
    return nullptr;
}

// Places a row's control (made, on host) at y with its label, and moves y
// past it; last is the control a Beside button goes next to.
void LayField(TfrmMainNimbra& w, const FieldRow& row, TControl* made, TScrollBox* host, int& y,
              TControl*& last) {
    auto addLabel = [&](const char* prefix, int left, int width) {
        auto* l = NewComponent<TLabel>(&w, (prefix + std::string(row.name)).c_str());
        l->SetParent(host);
        l->SetWordWrap(true);
        l->SetCaption(row.label);
        l->SetBounds(left, y + 3, width, kFieldHeight);
        return l;
    };
    switch (row.kind) {
    case fkEdit:
    case fkDate:
    case fkCombo:
        if (*row.label) addLabel("lbl", kMargin, kLabelWidth - 4);
        made->SetBounds(kMargin + kLabelWidth, y, kFieldWidth, kFieldHeight);
        y += kRowHeight;
        break;
    case fkMemo:
        addLabel("lbl", kMargin, kLabelWidth - 4);
        made->SetBounds(kMargin + kLabelWidth, y, kFieldWidth, kMemoHeight);
        y += kMemoHeight + kRowHeight - kFieldHeight;
        break;
    case fkHidden:
        // Bound to a field shown above: no height, nothing shown, no Tab stop.
        made->SetBounds(kMargin, y, kLabelWidth + kFieldWidth, 0);
        static_cast<TWinControl*>(made)->SetTabStop(false);
        break;
    case fkCheck:
        made->SetBounds(kMargin, y, kLabelWidth + kFieldWidth, kFieldHeight);
        y += kRowHeight;
        break;
    case fkRadio: {
        const int items = static_cast<int>(Pieces(ItemsOf(row.name)).size());
        const int height = items * kRadioItemHeight + kRadioFrame;
        made->SetBounds(kMargin, y, kLabelWidth + kFieldWidth - kBesideWidth - 4, height);
        y += height + kRowHeight - kFieldHeight;
        break;
    }
    case fkButton:
        made->SetBounds(kMargin + kLabelWidth, y, kFieldWidth, kFieldHeight + 4);
        y += kRowHeight + 4;
        break;
    case fkBeside:
        // Right of the control above; narrows it when that is a field.
        if (last && last->Left() == kMargin + kLabelWidth)
            last->SetWidth(kFieldWidth - kBesideWidth - 4);
        made->SetBounds(last ? last->Left() + last->Width() + 4 : kMargin, last ? last->Top() : y,
                        kBesideWidth, kFieldHeight);
        break;
    case fkNote: {
        auto* note = addLabel("", kMargin, kLabelWidth + kFieldWidth);
        note->SetName(row.name);
        note->Font()->SetSize(kNoteFontSize);
        const int lines = 1 + static_cast<int>(std::string_view(row.label).size()) / kNoteLineChars;
        note->SetHeight(lines * kNoteLineHeight);
        y += lines * kNoteLineHeight + 4;
        break;
    }
    }
    if (made && row.kind != fkBeside) last = made;
}

} // namespace



void TfrmMainNimbra::BuildPanes() {
    // Each pane sheet fills from the top; y is where its next row starts.
    std::map<std::string, int> next;
    TControl* last = nullptr;
    // The fields of a sheet stand in a box of its own that scrolls them into
    // reach on a window smaller than they are.
    auto box = [this](const char* sheet) {
        const std::string name = std::string("sbx") + sheet;
        if (auto* b = Find<TScrollBox>(name.c_str())) return b;
        auto* b = NewComponent<TScrollBox>(this, name.c_str());
        b->SetParent(Find<TTabSheet>(sheet));
        b->SetBorderStyle(bsNone);
        b->SetAlign(alClient);
        return b;
    };
    for (const FieldRow& row : kFields) {
        TScrollBox* host = box(row.sheet);
        TControl* made = MakeField(*this, row);
        if (made) made->SetParent(host);
        LayField(*this, row, made, host, next.try_emplace(row.sheet, kMargin).first->second, last);
        // A button standing for an action: its caption, hint and run.
        if (row.kind == fkButton && *row.field)
            if (auto* action = Find<TAction>(row.field)) {
                auto* button = static_cast<TButton*>(made);
                button->SetCaption(action->Caption());
                button->SetHint(action->Hint());
                button->OnClick = [action](TObject*) { action->Execute(); };
            }
    }

    for (const mainnimbra::ViewRow& row : mainnimbra::kViews)
        Find<TZorvanComboBox>(row.control)->SetViewDataSource(Find<TZorvanDataSource>(row.view));

    cmdAccorpaUsi = Find<TButton>("cmdAccorpaUsi");
    cmdAiuto = Find<TButton>("cmdAiuto");
    cmdIntPer = Find<TButton>("cmdIntPer");
    cmdIntUsi = Find<TButton>("cmdIntUsi");
    cmdCreaLetture = Find<TButton>("cmdCreaLetture");

    for (const mainnimbra::PaneBarRow& row : mainnimbra::kPaneBars) {
        auto* bar = NewComponent<TToolBar>(this, row.bar);
        bar->SetParent(Find<TTabSheet>(row.sheet));
        bar->SetAlign(alTop);
        bar->SetHeight(30);
        bar->SetButtonHeight(28);
        bar->SetShowCaptions(true);
        bar->SetFlat(true);
        auto* button = NewComponent<TToolButton>(this, row.button);
        button->SetCaption(row.caption);
        button->SetParent(bar);
        bar->ArrangeButtons();
    }
    tlbParametri = Find<TToolBar>("tlbParametri");
    cmdParametro = Find<TToolButton>("cmdParametro");
}

namespace {

// Lays a strip of caption and field pairs out in as few rows as fit in room
// pixels, each column as wide as its widest child, so that no field of it
// is cut off on a narrow window.
void Avvolgi(TQuilGridContainer* strip, int room) {
    std::vector<TWinControl*> children;
    for (int i = 0; i < strip->ControlCount(); ++i)
        if (auto* child = dynamic_cast<TWinControl*>(strip->Controls(i))) children.push_back(child);
    std::stable_sort(children.begin(), children.end(),
                     [](TWinControl* a, TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
    const int n = static_cast<int>(children.size());
    if (n < 2) return;
    int columns = 2;
    for (int pairs = n / 2; pairs >= 1; --pairs) {
        std::vector<int> widths(static_cast<std::size_t>(2 * pairs), 0);
        for (int k = 0; k < n; ++k) {
            int& w = widths[static_cast<std::size_t>(k % (2 * pairs))];
            w = std::max(w, children[static_cast<std::size_t>(k)]->Width());
        }
        int width =
            strip->MarginLeft() + strip->MarginRight() + strip->MarginColumns() * (2 * pairs - 1);
        for (int w : widths)
            width += w;
        if (width <= room) {
            columns = 2 * pairs;
            break;
        }
    }
    const int rows = (n + columns - 1) / columns;
    int rowHeight = 0;
    for (TWinControl* child : children)
        rowHeight = std::max(rowHeight, child->Height());
    // A row as the strip had it: the fields and 8 pixels round them.
    const int height = 8 + rows * rowHeight + (rows - 1) * strip->MarginRows();
    if (columns == strip->ColumnCount() && rows == strip->RowCount()) return;
    strip->SetColumnCount(columns);
    strip->SetRowCount(rows);
    // The strip lays its fields out when resized.
    if (strip->Height() == height) strip->SetHeight(height + 1);
    strip->SetHeight(height);
}

// A row of NIMBRA_STRIP.
struct StripRow {
    const char* name;
    int columns;
    int height;
    int gap;   // between rows
    int spare; // the column that takes the spare width; -1 none
};

constexpr StripRow kStrips[] = {
#define NIMBRA_STRIP(strip, columns, height, gap, spare) {#strip, columns, height, gap, spare},
#include "app/righe/Stampestrisce.def"
#undef NIMBRA_STRIP
};

// A row of NIMBRA_STRIP_FIELD.
struct StripField {
    const char* strip;
    const char* captionPanel;
    const char* caption;
    const char* edit;
    const char* field;
    int width;
    const char* button; // "" none
};

constexpr StripField kStripFields[] = {
#define NIMBRA_STRIP_FIELD(strip, captionPanel, caption, edit, field, width, button)               \
    {#strip, #captionPanel, caption, #edit, field, width, button},
#include "app/righe/Stampestriscecampi.def"
#undef NIMBRA_STRIP_FIELD
};

enum PrintKind {
    pkScrollBar,
    pkVScrollBar,
    pkPanel,
    pkPreview,
    pkLabel,
    pkMark,
    pkGuide,
    pkMemo,
    pkRadio,
    pkCheck,
    pkEdit
};

// A row of NIMBRA_PRINT_CONTROL.
struct PrintControl {
    const char* parent;
    const char* name;
    PrintKind kind;
    TAlign align;
    int left;
    int top;
    int width;
    int height;
    const char* caption;
    const char* source; // "none" for none
    const char* field;
};

constexpr PrintControl kPrintControls[] = {
#define NIMBRA_PRINT_CONTROL(parent, name, kind, align, left, top, width, height, caption, source, \
                             field)                                                                \
    {#parent, #name, pk##kind, align, left, top, width, height, caption, #source, field},
#include "app/righe/Stampecontrolli.def"
#undef NIMBRA_PRINT_CONTROL
};

// The control of a print page's row, without parent or place.
TControl* MakePrintControl(TfrmMainNimbra& w, const PrintControl& row) {
    switch (row.kind) {
    case pkScrollBar:
    case pkVScrollBar: {
        auto* c = NewComponent<TScrollBar>(&w, row.name);
        if (row.kind == pkVScrollBar) c->SetKind(sbVertical);
        return c;
    }
    case pkPanel:
        return NewComponent<TPanel>(&w, row.name);
    case pkPreview:
        return NewComponent<TQuilGrid>(&w, row.name);
    case pkLabel:
        return NewComponent<TLabel>(&w, row.name);
    case pkMark:
    case pkGuide:
        return NewComponent<TShape>(&w, row.name);
    case pkMemo:
        return NewComponent<TZorvanMemo>(&w, row.name);
    case pkRadio:
        return NewComponent<TZorvanRadioGroup>(&w, row.name);
    case pkCheck:
        return NewComponent<TZorvanCheckBox>(&w, row.name);
    case pkEdit:
        return NewComponent<TZorvanEdit>(&w, row.name);
    }
    return nullptr;
}

// Gives a print page's control (made, on its parent) its place and what
// its kind shows.
void SetUpPrintControl(TfrmMainNimbra& w, const PrintControl& row, TControl* made) {
    if (row.align != alNone) {
        made->SetAlign(row.align);
        if (row.height > 0) made->SetHeight(row.height);
        if (row.width > 0) made->SetWidth(row.width);
    } else if (row.width > 0 || row.height > 0) {
        made->SetBounds(row.left, row.top, row.width, row.height);
    }
    TZorvanDataSource* source = w.cornice->Sorgente(row.source);
    switch (row.kind) {
    case pkScrollBar:
    case pkVScrollBar:
        made->SetVisible(false);
        break;
    case pkPanel:
        static_cast<TPanel*>(made)->SetBevelOuter(bvNone);
        break;
    case pkPreview:
        break;
    case pkLabel: {
        auto* l = static_cast<TLabel*>(made);
        l->SetCaption(row.caption);
        l->SetColor(made->Parent()->Color());
        break;
    }
    case pkMark:
    case pkGuide: {
        auto* s = static_cast<TShape*>(made);
        s->Brush()->SetStyle(bsClear);
        s->Pen()->SetColor(row.kind == pkMark ? clBlue : clRed);
        s->Pen()->SetStyle(row.kind == pkMark ? psSolid : psDot);
        s->SetVisible(false);
        s->SetEnabled(false);
        break;
    }
    case pkMemo: {
        auto* m = static_cast<TZorvanMemo*>(made);
        m->SetScrollBars(ssVertical);
        m->SetZorvanDataSource(source);
        m->SetFieldName(row.field);
        break;
    }
    case pkRadio: {
        auto* r = static_cast<TZorvanRadioGroup*>(made);
        r->SetCaption(row.caption);
        r->SetZorvanDataSource(source);
        r->SetFieldName(row.field);
        for (const std::string& item : Pieces(ItemsOf(row.name)))
            r->Items()->Add(item.c_str());
        break;
    }
    case pkCheck: {
        auto* c = static_cast<TZorvanCheckBox*>(made);
        c->SetCaption(row.caption);
        if (source) {
            c->SetZorvanDataSource(source);
            c->SetFieldName(row.field);
        }
        break;
    }
    case pkEdit: {
        auto* e = static_cast<TZorvanEdit*>(made);
        if (*row.caption) e->SetText(row.caption);
        if (source) {
            e->SetZorvanDataSource(source);
            e->SetFieldName(row.field);
        }
        break;
    }
    }
}

} // namespace

void TfrmMainNimbra::BuildPrintPage() {
    auto* anteprima = Find<TTabSheet>("tbsAnteprima");

    auto* tlbAnteprima = NewComponent<TToolBar>(this, "tlbAnteprima");
    tlbAnteprima->SetParent(anteprima);
    tlbAnteprima->SetAlign(alTop);
    tlbAnteprima->SetHeight(67);
    tlbAnteprima->SetButtonWidth(55);
    tlbAnteprima->SetButtonHeight(65);
    tlbAnteprima->SetShowCaptions(true);
    tlbAnteprima->SetFlat(true);
    tlbAnteprima->SetImages(imgToolBar);
    int image = 0;
#define NIMBRA_PREVIEW_BUTTON(button, caption, glyph, held)                                        \
    {                                                                                              \
        auto* button = NewComponent<TToolButton>(this, #button);                                   \
        button->SetCaption(caption);                                                               \
        button->SetImageIndex(image++);                                                            \
        button->SetParent(tlbAnteprima);                                                           \
        if (held) button->SetStyle(tbsCheck);                                                      \
    }
#include "app/righe/Stampeanteprima.def"
#undef NIMBRA_PREVIEW_BUTTON
    tlbAnteprima->ArrangeButtons();

    // The designer's strips: captions and edits of the current cell.
    auto* celle = Find<TZorvanDataSource>("datCelleModulo");
    for (const StripRow& s : kStrips) {
        auto* strip = NewComponent<TQuilGridContainer>(this, s.name);
        strip->SetParent(anteprima);
        strip->SetAlign(alTop);
        strip->SetColumnCount(s.columns);
        strip->SetResizeAtRuntime(true);
        strip->SetBevelOuter(bvNone);
        strip->SetHeight(s.height);
        strip->SetVisible(false);
        strip->SetMarginRows(s.gap);
        strip->SetAutoSizeColumn(s.spare);
        for (const StripField& f : kStripFields) {
            if (std::string_view(f.strip) != s.name) continue;
            auto* p = NewComponent<TPanel>(this, f.captionPanel);
            p->SetBevelOuter(bvNone);
            p->SetCaption(f.caption);
            // About 9 pixels a character and a margin.
            p->SetBounds(0, 0, 8 + 9 * static_cast<int>(std::string_view(f.caption).size()),
                         kFieldHeight);
            p->SetParent(strip);
            auto* e = NewComponent<TZorvanEdit>(this, f.edit);
            e->SetZorvanDataSource(celle);
            e->SetFieldName(f.field);
            // Messages name the field as its strip shows it: "Larghezza", not "W".
            celle->GetZorvanDataSet()->SetFieldLabel(f.field, f.caption);
            e->SetBounds(0, 0, f.width, kFieldHeight);
            e->SetParent(strip);
            if (!*f.button) continue;
            auto* b = NewComponent<TButton>(this, f.button);
            b->SetCaption("...");
            b->SetBounds(0, 0, kBesideWidth, kFieldHeight);
            b->SetParent(strip);
        }
    }
    // The sheet's width decides the rows of the cell's strip, and how wide
    // the line saying why no print shows wraps.
    anteprima->OnResize = [this, anteprima](TObject*) {
        Avvolgi(Find<TQuilGridContainer>("lgcModulo"), anteprima->ClientWidth());
        if (auto* nessunaStampa = Find<TLabel>("lblNessunaStampa"))
            nessunaStampa->SetWidth(std::clamp(anteprima->ClientWidth() - 32, 100, 560));
    };

    // The preview at the page's size in a view with scroll bars, the line
    // saying why none shows, the designer's marks; the template's settings.
    for (const PrintControl& row : kPrintControls) {
        TControl* made = MakePrintControl(*this, row);
        made->SetParent(Find<TWinControl>(row.parent));
        SetUpPrintControl(*this, row, made);
    }
    auto* grdPrint = Find<TQuilGrid>("grdPrint");
    auto* lblNessunaStampa = Find<TLabel>("lblNessunaStampa");

    grdPrint->SetPageWidthDmm(2100);
    grdPrint->SetPageHeightDmm(2970);
    for (auto set : {&TQuilGrid::SetPageLeftMargin, &TQuilGrid::SetPageRightMargin,
                     &TQuilGrid::SetPageTopMargin, &TQuilGrid::SetPageBottomMargin})
        (grdPrint->*set)(100);
    for (auto set : {&TQuilGrid::SetInsideMarginLeft, &TQuilGrid::SetInsideMarginTop,
                     &TQuilGrid::SetInsideMarginRight, &TQuilGrid::SetInsideMarginBottom})
        (grdPrint->*set)(4);
    grdPrint->SetPageZoomWidth(100);
    grdPrint->SetPageZoomHeight(100);
    grdPrint->SetBackImageShow(true);
    grdPrint->SetTitleRows(1);
    grdPrint->SetGridTopDmm(10);
    grdPrint->SetHideZeroFrom(-1);
    grdPrint->SetHideZeroTo(-1);
    // The preview keeps the zoom it is given.
    grdPrint->SetAutoZoom(false);
    grdPrint->SetCellCursor(Find<TShape>("shp"));
    lblNessunaStampa->SetWordWrap(true);
    lblNessunaStampa->Font()->SetSize(11);
    lblNessunaStampa->SetVisible(false);

    auto* popCelle = NewComponent<TPopupMenu>(this, "popCelle");
#define NIMBRA_POPUP(item, caption)                                                                \
    {                                                                                              \
        auto* m = NewComponent<TMenuItem>(this, #item);                                            \
        m->SetCaption(caption);                                                                    \
        popCelle->Items()->Add(m);                                                                 \
    }
#include "app/righe/Stampemenu.def"
#undef NIMBRA_POPUP
    grdPrint->SetPopupMenu(popCelle);

    for (const mainnimbra::HintRow& row : mainnimbra::kHints)
        Find<TControl>(row.control)->SetHint(row.hint);

    auto* pdf = NewComponent<TWPPDFPrinter>(this, "pdf");
    pdf->SetCanvasReference(wprefScreen);
    NewComponent<TPrintDialog>(this, "prnt");
    NewComponent<TPrinterSetupDialog>(this, "prntSetup");
}

namespace {

struct ActionGlyph {
    const char* action;
    Glyph glyph;
};

constexpr ActionGlyph kActionGlyphs[] = {
    {"actNuovo", Glyph::NewFile},
    {"actCarica", Glyph::Open},
    {"actUnisci", Glyph::Merge},
    {"actSalva", Glyph::Save},
    {"actMostraArchivio", Glyph::Folder},
    {"actOk", Glyph::Ok},
    {"actNew", Glyph::Plus},
    {"actFirst", Glyph::First},
    {"actPrevious", Glyph::Previous},
    {"actNext", Glyph::Next},
    {"actLast", Glyph::Last},
    {"actDelete", Glyph::Cross},
    {"actRefresh", Glyph::Refresh},
    {"actImpostazioni", Glyph::PrinterSetup},
    {"actHelp", Glyph::Help},
    {"actMostra", Glyph::Pane},
    {"actIncolla", Glyph::Paste},
    {"actCancellaRiga", Glyph::Cross},
    {"actEsportaSuFile", Glyph::Export},
    {"actImportaDaFile", Glyph::Import},
    {"actCreaInterniDaPersone", Glyph::People},
    {"actCreaLetture", Glyph::Readings},
    {"actCopia", Glyph::Copy},
    {"actPDF", Glyph::Pdf},
    {"actRicalcola", Glyph::Tariff},
    {"actStampa", Glyph::Printer},
    {"actImpostaStampante", Glyph::PrinterSetup},
    {"actCopiaStampa", Glyph::Copy},
    {"actDuplicaModulo", Glyph::Duplicate},
    {"actEsportaModulo", Glyph::Export},
    {"actImportaModulo", Glyph::Import},
    {"actStileModulo", Glyph::PrinterSetup},
    {"actCaricaTariffe", Glyph::Open},
    {"actSalvaTariffe", Glyph::Save},
    {"actScaricaTariffe", Glyph::Download},
    {"actDuplicaTariffa", Glyph::Duplicate},
    {"actDuplicaVociUso", Glyph::Duplicate},
    {"actManuale", Glyph::Book},
    {"actAssistenzaRemota", Glyph::Remote},
    {"actAggiornaNimbra", Glyph::Update},
};

} // namespace

void TfrmMainNimbra::DrawImages() {
    img->Clear();
    for (const ActionGlyph& a : kActionGlyphs)
        if (auto* action = Find<TAction>(a.action)) action->SetImageIndex(AddGlyph(img, a.glyph));
    // The preview's buttons, in their order on its tool bar.
    imgToolBar->SetWidth(32);
    imgToolBar->SetHeight(32);
#define NIMBRA_PREVIEW_BUTTON(button, caption, glyph, held) AddGlyph(imgToolBar, Glyph::glyph);
#include "app/righe/Stampeanteprima.def"
#undef NIMBRA_PREVIEW_BUTTON
    // The main tabs, each with the picture of what its page holds.
    const std::pair<TTabSheet*, Glyph> tabs[] = {
        {tbsUsi, Glyph::Pane},         {tbsTariffe, Glyph::Tariff}, {tbsVoci, Glyph::Copy},
        {tbsCondomini, Glyph::Folder}, {tbsPersone, Glyph::People}, {tbsInterni, Glyph::Open},
        {tbsLetture, Glyph::Readings}, {tbsRiparti, Glyph::Paste},  {tbsStampe, Glyph::Printer},
    };
    for (const auto& [sheet, glyph] : tabs)
        sheet->SetImageIndex(AddGlyph(imgSchede, glyph));
    // The data panes' tabs, as their rows say: a sheet of a record's fields,
    // a list, the print's preview.
    const int data = AddGlyph(imgVit, Glyph::Pane);
    const int list = AddGlyph(imgVit, Glyph::Copy);
    const int preview = AddGlyph(imgVit, Glyph::Printer);
    for (const mainnimbra::PaneSheetRow& row : mainnimbra::kPaneSheets) {
        using mainnimbra::Contenuto;
        Find<TTabSheet>(row.sheet)->SetImageIndex(row.contenuto == Contenuto::Anteprima ? preview
                                                  : row.contenuto == Contenuto::Elenco ? list
                                                                                       : data);
    }
}

void TfrmMainNimbra::BuildMenu() {
    MainMenu1 = NewComponent<TMainMenu>(this, "MainMenu1");
    MainMenu1->SetImages(img);
    int n = 0;
#define NIMBRA_MENU(caption, items)                                                                \
    {                                                                                              \
        auto* top = NewComponent<TMenuItem>(this, ("mnu" + std::to_string(++n)).c_str());          \
        top->SetCaption(caption);                                                                  \
        MainMenu1->Items()->Add(top);                                                              \
        std::string list = items;                                                                  \
        for (std::size_t at = 0; at <= list.size();) {                                             \
            std::size_t end = std::min(list.find(',', at), list.size());                           \
            std::string item = list.substr(at, end - at);                                          \
            auto* m = NewComponent<TMenuItem>(this, ("mnu" + std::to_string(++n)).c_str());        \
            const std::size_t named = item.find(':');                                              \
            if (item == "-") {                                                                     \
                m->SetCaption("-");                                                                \
            } else {                                                                               \
                m->SetAction(Find<TAction>(item.substr(0, named).c_str()));                        \
                if (named != std::string::npos) m->SetCaption(item.substr(named + 1).c_str());     \
            }                                                                                      \
            top->Add(m);                                                                           \
            at = end + 1;                                                                          \
        }                                                                                          \
    }
#include "app/righe/Menu.def"
#undef NIMBRA_MENU
    SetMenu(MainMenu1);
}

void TfrmMainNimbra::BuildDialogs() {
#define NIMBRA_DIALOG(name, save, ext, file, filter, options)                                      \
    {                                                                                              \
        TOpenDialog* d = save ? NewComponent<TSaveDialog>(this, #name)                             \
                              : NewComponent<TOpenDialog>(this, #name);                            \
        d->SetDefaultExt(ext);                                                                     \
        d->SetFileName(file);                                                                      \
        d->SetFilter(filter);                                                                      \
        d->SetOptions(options);                                                                    \
    }
#include "app/righe/Dialoghi.def"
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
        frmSplash->Show();
        frmSplash->Repaint();
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(SplashMilliseconds));
    }
    ApriArchivio();
    DiciRecuperato();
    DiciImpostazioniNonUsate();
    // The designer's controls as its box says, before the first page shows.
    stampe_->ckConfiguraModuloClick(stampe_->ckConfiguraModulo);
    cornice->MostraScheda(tbsCondomini);
}

void TfrmMainNimbra::FormActivate(TObject*) {
    TfrmSplash* splash = frmSplash;
    frmSplash = nullptr;
    if (!splash) return;
    splash->Close();
}


void TfrmMainNimbra::FormClose(TObject*, TCloseAction&) {
    // Closing is no command of the list, and nothing refuses it: what is
    // being typed is written with the work it saves, or, refused by its
    // field, said to be left out, with the field's own reason.
    AnsiString perche;
    TWinControl* attivo = nullptr;
    {
        const TModalHook fuori = SetModalHook(TModalHook());
        SetModalHook(fuori);
        const TModalHookScope ascolta([&](TModalRequest& r) {
            if (r.Kind == mkMessageBox && perche.IsEmpty()) {
                perche = r.Text;
                return MessageBoxDefault(r.Flags);
            }
            const TModalHookScope risponde(fuori);
            return ModalAnswer(r);
        });
        attivo = cornice->ScriviControlloAttivo();
    }
    if (!perche.IsEmpty() || TestoInSospeso(attivo)) {
        const Cornice::Digitato d = Cornice::DigitatoIn(attivo);
        // Refused before, the field said only that it does not go on.
        if (perche == HeldTextRefusal(d.campo, d.testo)) perche = AnsiString();
        const AnsiString cosa = d.campo.IsEmpty()
                                    ? AnsiString("il testo scritto")
                                    : "\"" + d.testo + "\", scritto nel campo \"" + d.campo + "\"";
        AppWarning("Chiudo senza tenere " + cosa + ", che il campo non accetta; il resto del "
                   "lavoro si salva." + Paragrafo(perche));
    }
    ChiudiArchivio();
    SalvaImpostazioni();
}

void TfrmMainNimbra::FormDestroy(TObject*) {
    delete stampe_->StampaCorrente;
    stampe_->StampaCorrente = nullptr;
}

// --- Wiring -------------------------------------------------------------------

void TfrmMainNimbra::AssegnaComandi() {
    struct Command {
        const char* action;
        void (TfrmMainNimbra::*run)(TObject*);
    };
    const Command commands[] = {
        {"actNuovo", &TfrmMainNimbra::actNuovoExecute},
        {"actCarica", &TfrmMainNimbra::actCaricaExecute},
        {"actUnisci", &TfrmMainNimbra::actUnisciExecute},
        {"actSalva", &TfrmMainNimbra::actSalvaExecute},
        {"actMostraArchivio", &TfrmMainNimbra::actMostraArchivioExecute},
        {"actOk", &TfrmMainNimbra::actOkExecute},
        {"actNew", &TfrmMainNimbra::actNewExecute},
        {"actFirst", &TfrmMainNimbra::actFirstExecute},
        {"actPrevious", &TfrmMainNimbra::actPreviousExecute},
        {"actNext", &TfrmMainNimbra::actNextExecute},
        {"actLast", &TfrmMainNimbra::actLastExecute},
        {"actDelete", &TfrmMainNimbra::actDeleteExecute},
        {"actRefresh", &TfrmMainNimbra::actRefreshExecute},
        {"actHelp", &TfrmMainNimbra::actHelpExecute},
        {"actCopia", &TfrmMainNimbra::actCopiaExecute},
        {"actMostra", &TfrmMainNimbra::actMostraExecute},
        {"actIncolla", &TfrmMainNimbra::actIncollaExecute},
        {"actCancellaRiga", &TfrmMainNimbra::actCancellaRigaExecute},
        {"actEsportaSuFile", &TfrmMainNimbra::actEsportaSuFileExecute},
        {"actImportaDaFile", &TfrmMainNimbra::actImportaDaFileExecute},
        {"actManuale", &TfrmMainNimbra::actManualeExecute},
        {"actAssistenzaRemota", &TfrmMainNimbra::actAssistenzaRemotaExecute},
        {"actAggiornaNimbra", &TfrmMainNimbra::actAggiornaNimbraExecute},
    };
    for (const Command& c : commands)
        if (auto* a = Find<TAction>(c.action)) {
            auto run = c.run;
            // The record bar's own moves and entries show their rows
            // themselves (a new row stays the person's to fill in).
            static constexpr std::string_view kBarra[] = {"actOk",   "actNew",  "actFirst",
                                                          "actPrevious", "actNext", "actLast",
                                                          "actRefresh"};
            if (std::find(std::begin(kBarra), std::end(kBarra), c.action) != std::end(kBarra))
                a->OnExecute = [this, run](TObject* s) {
                    (this->*run)(s);
                    cornice->FineComando();
                };
            else
                a->OnExecute = [this, run](TObject* s) { cornice->Comando([&] { (this->*run)(s); }); };
        }

    const Command buttons[] = {
    };
    for (const Command& c : buttons)
        if (auto* b = Find<TControl>(c.action)) {
            auto run = c.run;
            b->OnClick = [this, run](TObject* s) { cornice->Comando([&] { (this->*run)(s); }); };
        }

        // Ctrl+Canc in a grid deletes as the command does: after the question
        // naming the rows that depend on the row, and those rows with it.
        // Ctrl+V pastes as "Incolla dati" does, and says what it did. Ins in
        // a detail's grid adds a row there; in the page's own, "Nuovo".
    for (const mainnimbra::GridRow& row : mainnimbra::kGrids) {
        auto* grid = Find<TZorvanGrid>(row.name);
        grid->OnDeleteRow = [this](TObject* s) {
            cornice->Comando([&] { CancellaRiga(dynamic_cast<TZorvanGrid*>(s)); });
        };
        grid->OnPaste = [this](TObject* s) {
            cornice->Comando([&] { Incolla(dynamic_cast<TZorvanGrid*>(s)); });
        };
        grid->OnInsertRow = [this](TObject* s) { InserisciRiga(dynamic_cast<TZorvanGrid*>(s)); };
    }

    // A new row refused for a value its table requires stays in its form;
    // the cursor leaving it drops it.
    for (const mainnimbra::DataSetRow& d : mainnimbra::kDataSets) {
        if (!d.tabella || !tabelle::HaObblighi(*d.tabella)) continue;
        TZorvanDataSet* dataSet = Find<TZorvanDataSet>(d.dataSet);
        dataSet->OnCursorChanged = [this, dataSet, prima = dataSet->OnCursorChanged](TObject* s) {
            if (prima) prima(s);
            if (!dataSet->MakingRow()) cornice->LasciaRigheIncomplete(dataSet);
        };
    }
}

// --- The program's update ---

void TfrmMainNimbra::ImpostaTitolo(const clsString& text) {
    if (frmMainNimbra) frmMainNimbra->SetCaption(ToAnsi(text));
}

void TfrmMainNimbra::actAggiornaNimbraExecute(TObject*) {
    const clsMouseWait wait;
    if (!Chiedi("Vuoi aggiornare Nimbra?")) return;
    const clsString folder = GetEnvVar("APPDATA") + "/QUIL/Nimbra/Setups";
    ForceDirectories(ToAnsi(folder));
    clsVCLApplication* frame = GlobalApplication();
    if (!frame) return;
    const bool started = frame->UpdateProgram(
        "[Nimbra]", folder,
        [this](std::int64_t done, std::int64_t total) { barStatoEnter(done, total); },
        &TfrmMainNimbra::ImpostaTitolo);
    // The steps of the download were shown in the title: it names the
    // archive again, whatever the outcome.
    AggiornaTitolo();
    if (started) Close();
}

// --- Small handlers -----------------------------------------------------------------

void TfrmMainNimbra::IntestazioneClick(TObject*) {
    pagDatiTariffe->SetVisible(!pagDatiTariffe->Visible());
}

void TfrmMainNimbra::lblStatoDblClick(TObject*) {
    const AnsiString command = InputBox("Nimbra", "Comando?", "");
    if (command.IsEmpty()) return;
    const int result = archivio->GetConnected() ? archivio->SqlExecute(ToCls(command)) : -1;
    AppInformation("Esito: " + Numero(result));
}

void TfrmMainNimbra::tlbDblClick(TObject*) {
    SnapShot(this);
}




void TfrmMainNimbra::pagChange(TObject*) {
    cornice->TogliRigheVuote();
    TTabSheet* page = pag->ActivePage();
    // Shown again, a page is not left.
    if (page != paginaMostrata_) cornice->LasciaRigheIncomplete();
    paginaMostrata_ = page;
    const int tag = page ? page->Tag() : -1;
    cornice->DataSetCorrente = tag >= 0 && tag < static_cast<int>(DataSetPagine.size())
                          ? DataSetPagine[static_cast<std::size_t>(tag)]
                          : nullptr;
    // The middle panel tells about the page it was written on; the last
    // one, the preview's page number, about the preview only.
    lblStato->SetPanelText(1, AnsiString());
    if (page != tbsStampe) cornice->ScriviStato(AnsiString(), 2);
    // The page's controller hears it is shown: the lists its choices pick
    // from are read again, so rows added on other pages since show.
    for (const std::unique_ptr<Pagina>& pagina : custode_->pagine)
        if (pagina->Tiene(page)) pagina->Mostrata(page);
    if (page == tbsStampe || !cornice->DataSetCorrente) return;
    // Last: a grid built again above stands on its first row until told
    // where the cursor is.
    cornice->DataSetCorrente->Refresh(nmCursorChanged);
}
