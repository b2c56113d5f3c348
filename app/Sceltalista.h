// Sceltalista: TfrmSceltaLista, the modal dialog with which the main window
// lets the user pick one thing out of many: the rows of an archive query
// (Scegli, which answers the chosen row's key) or a list of texts
// (ScegliDaLista, which answers the chosen index, or with multiple selection
// the number of chosen items and their indices).
//
// Invariants:
//   1. A form exists only during an entry call: made, set up, shown through
//      the modal hook, destroyed. frmSceltaLista points at it meanwhile.
//   2. Each entry is not re-entrant: a second call while one runs answers
//      -1 at once, without a dialog.
//   3. The filter always starts again from the caller's query: each change
//      of the filter text replaces the previous condition. The text goes into
//      the statement between single quotes with every quote in it doubled,
//      so whatever the user types stays one pattern.
//   4. The data set is detached from the archive before the form goes, also
//      after a failed setup.
#pragma once

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "platform/vcl/gui/Forms.h"

class TAction;
class TActionList;
class TCustomEdit;
class TCustomListBox;
class TCustomMemo;
class TImageList;
class TPanel;
class TToolBar;
class TToolButton;
class TZorvanArchive;
class TZorvanDataSet;
class TZorvanDataSource;
class TZorvanGrid;

class TfrmSceltaLista : public TForm {
public:
    explicit TfrmSceltaLista(TComponent* owner);
    ~TfrmSceltaLista() override;

    // Query mode: the SQL selects the key first and the shown text second.
    static int Scegli(TZorvanArchive* archive, const quilbase::clsString& caption,
                      const quilbase::clsString& prompt, const quilbase::clsString& sql,
                      const quilbase::clsString& keyField, const quilbase::clsString& hidden);
    // List mode: each item is name TAB description (further TABs are line
    // breaks in the description).
    static int ScegliDaLista(const quilbase::clsString& caption, const quilbase::clsString& prompt,
                             const quilbase::clsCStrings& items, bool multiSelect,
                             quilbase::clsCInts* selected);

    bool ImpostaQuery(TZorvanArchive* archive, const quilbase::clsString& caption,
                      const quilbase::clsString& prompt, const quilbase::clsString& sql,
                      const quilbase::clsString& keyField, const quilbase::clsString& hidden);
    bool ImpostaLista(const quilbase::clsString& caption, const quilbase::clsString& prompt,
                      const quilbase::clsCStrings& items, bool multiSelect,
                      quilbase::clsCInts* selected);

    void actOkExecute(TObject* sender);
    void actCancelExecute(TObject* sender);
    void lstClick(TObject* sender);
    void lstDblClick(TObject* sender);
    void txtFiltroChange(TObject* sender);

    // The statement the filter text makes of the base query.
    static quilbase::clsString FilteredQuery(const quilbase::clsString& base,
                                             const quilbase::clsString& column,
                                             const quilbase::clsString& text);

    TToolBar* tlb = nullptr;
    TToolButton* cmdOk = nullptr;
    TToolButton* cmdCancel = nullptr;
    TPanel* panMain = nullptr;
    TCustomEdit* txtFiltro = nullptr;
    TPanel* panList = nullptr;
    TCustomListBox* lst = nullptr;
    TZorvanGrid* grd = nullptr;
    TZorvanDataSet* tbl = nullptr;
    TZorvanDataSource* dat = nullptr;
    TPanel* panOptions = nullptr;
    TCustomMemo* mem = nullptr;
    TActionList* actDup = nullptr;
    TAction* actOk = nullptr;
    TAction* actCancel = nullptr;
    TImageList* img = nullptr;
    TImageList* imgNew = nullptr;

    int Chosen() const { return chosen_; }

private:
    quilbase::clsCStrings items_;
    quilbase::clsString keyField_;
    quilbase::clsString baseQuery_;
    int chosen_ = -1;
    quilbase::clsCInts* selected_ = nullptr;
};

extern TfrmSceltaLista* frmSceltaLista;
