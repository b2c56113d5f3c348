/*
 * Runs a modal dialog in which the user picks a row of a query or entries of a list, and hands the
 * choice back as a number. Both entries go the same way: a flag turns down a nested call,
 * EntryForm makes the form, a setup method fills it, and ShowModal waits until the ok or cancel
 * action has stored the result and closed the form. The grid and the list box share one panel; the
 * setup shows one of them, and the ok handler tells the two modes apart by whether the grid is
 * visible.
 */
#include "app/Sceltalista.h"

#include "QuilBase/Scopes.h"
#include "app/Immagini.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "components/controls/Zorvangrid.h"
#include "components/data/Zorvanarchive.h"
#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Extctrls.h"
#include "platform/vcl/gui/Imglist.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "query/Sqlstatements.h"
#include "utilities/core/Utilitiescomuni.h"

#include <type_traits>

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsString;

TfrmSceltaLista* frmSceltaLista = nullptr;

namespace {

// One flag for each entry, up while it runs: a second call of the same entry, made while its
// dialog is open, returns -1 at once.
bool gQueryRunning = false;
bool gListRunning = false;

// The form of the running entry: made by the entry, then gone however the
// entry ends, once its data set has let go of the archive (invariants 1 and
// 4). What the setup or the dialog raises goes on to the caller.
class EntryForm {
public:
    EntryForm() {
        try {
            Application->CreateForm(frmSceltaLista);
        } catch (...) {
            // A form that could not be made leaves the pointer null; the entries test it and
            // return -1 instead of raising.
            frmSceltaLista = nullptr;
        }
    }
    // A copy would delete the same form a second time.
    EntryForm(const EntryForm&) = delete;
    EntryForm& operator=(const EntryForm&) = delete;
    ~EntryForm() {
        if (!frmSceltaLista) return;
        // Letting go runs on the way out, also while an error unwinds: the
        // form goes either way.
        quilbase::Quietly([] { frmSceltaLista->tbl->SetZorvanArchive(nullptr); });
        delete frmSceltaLista;
        frmSceltaLista = nullptr;
    }
};

} // namespace

TfrmSceltaLista::TfrmSceltaLista(TComponent* owner) : TForm(owner) {
    SetName("frmSceltaLista");
    SetCaption("Scegli:");
    SetBounds(0, 0, 538, 494);
    Font()->SetName("Verdana");
    Font()->SetHeight(-13);
    SetPosition(poOwnerFormCenter);

    img = NewComponent<TImageList>(this, "img");
    imgNew = NewComponent<TImageList>(this, "imgNew");
    for (TImageList* list : {img, imgNew}) {
        list->SetWidth(64);
        list->SetHeight(64);
    }
    // The order of these two calls fixes the image indexes: the tick becomes 0 and the cross 1,
    // the numbers the ok and cancel actions use below.
    AddGlyph(imgNew, Glyph::Ok);
    AddGlyph(imgNew, Glyph::Cross);
    actDup = NewComponent<TActionList>(this, "actDup");
    actDup->SetImages(imgNew);
    actOk = NewComponent<TAction>(this, "actOk");
    actOk->SetCaption("ok");
    actOk->SetHint("conferma la scelta");
    actOk->SetImageIndex(0);
    actOk->OnExecute = [this](TObject* s) { actOkExecute(s); };
    actCancel = NewComponent<TAction>(this, "actCancel");
    actCancel->SetCaption("annulla");
    actCancel->SetHint("annulla");
    actCancel->SetImageIndex(1);
    actCancel->OnExecute = [this](TObject* s) { actCancelExecute(s); };
    for (TAction* a : {actOk, actCancel})
        a->SetActionList(actDup);

    tlb = NewComponent<TToolBar>(this, "tlb", this);
    tlb->SetAlign(alRight);
    tlb->SetWidth(71);
    tlb->SetFlat(true);
    tlb->SetShowCaptions(true);
    tlb->SetButtonWidth(71);
    tlb->SetButtonHeight(87);
    tlb->SetImages(imgNew);
    cmdOk = NewComponent<TToolButton>(this, "cmdOk", tlb);
    cmdOk->SetAction(actOk);
    cmdCancel = NewComponent<TToolButton>(this, "cmdCancel", tlb);
    cmdCancel->SetAction(actCancel);

    panMain = NewComponent<TPanel>(this, "panMain", this);
    panMain->SetAlign(alClient);
    panMain->SetBevelOuter(bvNone);
    txtFiltro = NewComponent<TCustomEdit>(this, "txtFiltro", panMain);
    txtFiltro->SetAlign(alTop);
    txtFiltro->SetHeight(24);
    txtFiltro->SetHint("filtro per la ricerca: scrivi qualcosa e le righe verranno filtrate");
    txtFiltro->OnChange = [this](TObject* s) { txtFiltroChange(s); };
    panOptions = NewComponent<TPanel>(this, "panOptions", panMain);
    panOptions->SetAlign(alBottom);
    panOptions->SetHeight(160);
    panOptions->SetBorderWidth(5);
    mem = NewComponent<TCustomMemo>(this, "mem", panOptions);
    mem->SetAlign(alClient);
    // Holds the prompt at first; in a list, a click replaces it with the clicked entry's
    // description.
    mem->SetReadOnly(true);
    mem->SetColor(RGB(255, 251, 230));
    panList = NewComponent<TPanel>(this, "panList", panMain);
    panList->SetAlign(alClient);
    panList->SetBevelOuter(bvNone);
    lst = NewComponent<TCustomListBox>(this, "lst", panList);
    lst->OnClick = [this](TObject* s) { lstClick(s); };
    lst->OnDblClick = [this](TObject* s) { lstDblClick(s); };

    tbl = NewComponent<TZorvanDataSet>(this, "tbl");
    tbl->SetReadOnly(true);
    tbl->SetNotifyEnabled(true);
    tbl->SetAutoConnect(true);
    dat = NewComponent<TZorvanDataSource>(this, "dat");
    dat->SetZorvanDataSet(tbl);
    grd = NewComponent<TZorvanGrid>(this, "grd", panList);
    grd->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine,
                                 goRangeSelect, goColSizing, goRowMoving, goColMoving, goRowSelect,
                                 goThumbTracking});
    grd->RowMovingField = "Ordine";
    grd->SetZorvanDataSource(dat);
}

TfrmSceltaLista::~TfrmSceltaLista() {
    DoDestroy();
}

// --- Entries --------------------------------------------------------------------

int TfrmSceltaLista::Scegli(TZorvanArchive* archive, const clsString& caption,
                            const clsString& prompt, const clsString& sql,
                            const clsString& keyField, const clsString& hidden) {
    if (gQueryRunning) return -1;
    // Declared before the form, so it is destroyed after it: the entry opens again only once the
    // old form is gone.
    quilbase::clsFlagScope running(gQueryRunning);
    const EntryForm form;
    if (!frmSceltaLista) return -1;
    // A query that does not connect ends here with -1, and no dialog is shown.
    if (!frmSceltaLista->ImpostaQuery(archive, caption, prompt, sql, keyField, hidden)) return -1;
    // ShowModal raises an error on a form that is already visible, so the form is hidden first.
    frmSceltaLista->SetVisible(false);
    frmSceltaLista->ShowModal();
    // The result is read before the locals are destroyed, while the form still exists.
    return frmSceltaLista->chosen_;
}

int TfrmSceltaLista::ScegliDaLista(const clsString& caption, const clsString& prompt,
                                   const clsCStrings& items, bool multiSelect, clsCInts* selected) {
    if (gListRunning) return -1;
    quilbase::clsFlagScope running(gListRunning);
    const EntryForm form;
    if (!frmSceltaLista) return -1;
    frmSceltaLista->ImpostaLista(caption, prompt, items, multiSelect, selected);
    frmSceltaLista->SetVisible(false);
    frmSceltaLista->ShowModal();
    // With multiple selection and a list to fill, the result is how many rows were picked: two
    // rows give 2, and a cancel gives 0 because the list is emptied. Otherwise it is the index of
    // the row, or -1 for none.
    return multiSelect && selected ? selected->Count() : frmSceltaLista->chosen_;
}

// --- Setups ---------------------------------------------------------------------

bool TfrmSceltaLista::ImpostaQuery(TZorvanArchive* archive, const clsString& caption,
                                   const clsString& prompt, const clsString& sql,
                                   const clsString& keyField, const clsString& hidden) {
    SetCaption(ToAnsi(caption));
    mem->SetText(ToAnsi(prompt));
    // Set before the dialog opens, so closing the window without either action counts as a cancel.
    chosen_ = -1;
    lst->SetVisible(false);
    grd->SetVisible(true);
    grd->SetAlign(alClient);
    // Kept without any filter: each change of the filter text starts again from this statement.
    baseQuery_ = sql;
    tbl->SetSql(ToAnsi(sql));
    keyField_ = keyField;
    grd->SetHiddenColumns(ToAnsi(hidden));
    // The archive and the connection come last, when the statement and the hidden columns are
    // already in place.
    tbl->SetZorvanArchive(archive);
    tbl->SetConnected(true);
    return tbl->GetConnected();
}

bool TfrmSceltaLista::ImpostaLista(const clsString& caption, const clsString& prompt,
                                   const clsCStrings& items, bool multiSelect, clsCInts* selected) {
    SetCaption(ToAnsi(caption));
    mem->SetText(ToAnsi(prompt));
    chosen_ = -1;
    lst->SetVisible(true);
    grd->SetVisible(false);
    lst->SetAlign(alClient);
    lst->SetMultiSelect(multiSelect);
    // The entries are kept whole beside the list box, whose rows show only their first part; the
    // two match by index.
    items_ = items;
    lst->Items()->Clear();
    selected_ = selected;
    // Emptied so that the caller's list holds only the picks of this run, whatever it held before.
    if (selected_) selected_->Clear({.deleteItems = true});
    for (int i = 0; i < items_.Count(); ++i) {
        const clsString item = items_.ValueAt(i);
        const int tab = item.Find('\t');
        // An entry is a title, then optional description lines, parted by tabs. "Casa\tPiano
        // terra\tDue stanze" has its first tab at 4, so the row shows "Casa".
        lst->Items()->Add(ToAnsi(tab < 0 ? item : quilbase::Left(item, tab)));
    }
    return true;
}

// --- Handlers -------------------------------------------------------------------

void TfrmSceltaLista::actOkExecute(TObject*) {
    if (grd->Visible()) {
        // The key must be read before the data set is disconnected below. With no current row the
        // answer is 0, which the caller can tell from the -1 of a cancel.
        chosen_ = tbl->GetConnected() && tbl->GetRowCount() > 0 && tbl->GetCurrentRow() >= 0
                      ? tbl->GetIntFieldByName(keyField_, tbl->GetCurrentRow(), 0)
                      : 0;
        tbl->SetConnected(false);
    } else {
        chosen_ = lst->ItemIndex();
        // Picks go to the caller's list as row indexes, in the order of the rows and not of the
        // clicks.
        if (selected_)
            for (int i = 0; i < lst->Items()->Count(); ++i)
                if (lst->Selected(i)) selected_->AddValue(i, 1);
    }
    items_.Clear({.deleteItems = true});
    Close();
}

void TfrmSceltaLista::actCancelExecute(TObject*) {
    chosen_ = -1;
    // Drops any picks, so that a cancelled multiple selection returns a count of 0.
    if (selected_) selected_->Clear({.deleteItems = true});
    tbl->SetConnected(false);
    items_.Clear({.deleteItems = true});
    Close();
}

void TfrmSceltaLista::lstClick(TObject*) {
    const int index = lst->ItemIndex();
    const clsString item = index >= 0 ? items_.ValueAt(index) : clsString();
    const int tab = item.Find('\t');
    // Takes all that follows the first tab and turns the other tabs into line breaks: "Casa\tPiano
    // terra\tDue stanze" gives two lines. An entry without a tab empties the memo.
    clsString description = tab < 0 ? clsString() : quilbase::Rest(item, tab + 1);
    description.Replace("\t", "\r\n");
    mem->SetText(ToAnsi(description));
}

void TfrmSceltaLista::lstDblClick(TObject* sender) {
    actOkExecute(sender);
}

// Splits the statement into its clauses, adds the condition to the where clause and joins them
// again, so the order and other clauses of the base stay in their places. With the column Nome and
// the text l'orto, a where clause of Attivo=1 becomes Attivo=1 and Nome#'l''orto'.
clsString TfrmSceltaLista::FilteredQuery(const clsString& base, const clsString& column,
                                         const clsString& text) {
    quilbase::clsStrings clauses;
    zorvan::SplitStatement(base, clauses);
    // The text is one pattern whatever it holds: its quotes are doubled.
    const clsString condition = column + "#'" + quilbase::Replace(text, "'", "''") + "'";
    clsString where = clauses.ValueOf("where ");
    // A statement with no where clause gets the condition alone, without a leading "and".
    if (!where.IsEmpty()) where += " and ";
    where += condition;
    clauses.Put("where ", where, true);
    return zorvan::JoinStatement(clauses);
}

void TfrmSceltaLista::txtFiltroChange(TObject*) {
    // In a list the data set is never connected, so typing in the filter changes nothing there.
    if (!tbl->GetConnected() || baseQuery_.IsEmpty()) return;
    // The filter looks at the column of index 1. Building on the base statement, not on the one
    // last run, keeps conditions from piling up: deleting a letter widens the result again.
    tbl->SetSql(ToAnsi(FilteredQuery(baseQuery_, tbl->GetFieldName(1), ToCls(txtFiltro->Text()))));
    tbl->Reload(true);
}
