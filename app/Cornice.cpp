// Cornice: the frame's services to the main window's pages (Cornice.h).
#include "app/Cornice.h"
#include "app/righe/Pagine.h"

#include "QuilBase/Scopes.h"
#include "app/Mainnimbracomuni.h"
#include "app/Nimbradipendenti.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "components/controls/Zorvangrid.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Canvas.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Forms.h"
#include "platform/vcl/gui/Grids.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "remote/Zorvanclient.h"
#include "schema/Regole.h"
#include "table/Clstableinfo.h"
#include "utilities/core/Utilitiescomuni.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

using mainnimbra::ChiediCancellazione;
using mainnimbra::FieldRow;
using mainnimbra::kFields;
using mainnimbra::TestoInSospeso;
using namespace mainnimbra::tipi;
using quilbase::clsString;

namespace {

// A status panel's room beside its text: its frame and the text's indent.
constexpr int kMarginePannello = 12;
// The status panels as designed: the program or what the print misses, the
// designer's pointer, the preview's page.
constexpr int kLarghezze[] = {200, 160, 50};

// Runs work; each message box it shows is announced to prima, then answered
// by the hook that was there.
void AscoltaLeFinestre(const std::function<void()>& work, const std::function<void()>& prima) {
    const TModalHook fuori = SetModalHook(TModalHook());
    SetModalHook(fuori);
    const TModalHookScope ascolta([&](TModalRequest& r) {
        if (r.Kind == mkMessageBox) prima();
        const TModalHookScope risponde(fuori);
        return ModalAnswer(r);
    });
    work();
}

// The descendant of root with the focus, the deepest one.
TWinControl* FocusedIn(TWinControl* root) {
    for (int i = 0; i < root->ControlCount(); ++i) {
        auto* child = dynamic_cast<TWinControl*>(root->Controls(i));
        if (!child) continue;
        if (TWinControl* found = FocusedIn(child)) return found;
        if (child->Focused()) return child;
    }
    return nullptr;
}

// Whether the data set writes a table whose new rows are kept only with a
// value (schema/Colonne.def).
bool ConObblighi(const mainnimbra::DataSetRow& d) {
    return d.tabella && tabelle::HaObblighi(*d.tabella);
}


// The row is a field a person types in, bound to a column of dataSet.
bool CampoDi(const Cornice& w, const FieldRow& row, const TZorvanDataSet* dataSet) {
    if (row.kind == fkButton || row.kind == fkBeside || row.kind == fkNote ||
        row.kind == fkHidden)
        return false;
    TZorvanDataSource* source = w.Sorgente(row.source);
    return source && source->GetZorvanDataSet() == dataSet;
}

// The focus to the row's control, its sheet of the pane shown; false when
// its pane is hidden or it takes no focus.
bool FuocoSu(const Cornice& w, const FieldRow& row) {
    auto* sheet = w.Find<TTabSheet>(row.sheet);
    auto* field = w.Find<TWinControl>(row.name);
    TPageControl* pane = sheet ? sheet->PageControl() : nullptr;
    if (!field || !pane || !pane->Visible()) return false;
    pane->SetActivePage(sheet);
    if (!field->CanFocus()) return false;
    field->SetFocus();
    return true;
}

} // namespace

Cornice::Cornice(TForm& finestra, TZorvanClient& archivio, TPageControl& pagine,
                 TToolBar& barraRecord, TStatusBar& stato)
    : finestra_(finestra), archivio_(archivio), pagine_(pagine), barraRecord_(barraRecord),
      stato_(stato) {}

Cornice::Digitato Cornice::DigitatoIn(TWinControl* attivo) {
    Digitato d;
    if (auto* editor = dynamic_cast<TInplaceEdit*>(attivo)) {
        d.testo = editor->Text();
        if (auto* grid = dynamic_cast<TZorvanGrid*>(editor->Grid()))
            d.campo = grid->ColumnFieldName(editor->EditCol());
        return d;
    }
    for (TControl* c = attivo; c && d.campo.IsEmpty(); c = c->Parent())
        for (const FieldRow& row : kFields)
            if (c->Name() == row.name && *row.label) {
                d.campo = row.label;
                if (auto* edit = dynamic_cast<TCustomEdit*>(c)) d.testo = edit->Text();
                if (auto* combo = dynamic_cast<TCustomComboBox*>(c)) d.testo = combo->Text();
                if (auto* date = dynamic_cast<TDateTimePicker*>(c))
                    d.testo = date->Typing() ? date->TypedText() : date->Text();
                if (auto* memo = dynamic_cast<TCustomMemo*>(c)) d.testo = memo->Text();
            }
    return d;
}

TComponent* Cornice::Componente(const char* name) const {
    return finestra_.FindComponent(name);
}

TZorvanDataSource* Cornice::Sorgente(const char* source) const {
    return std::string_view(source) == "none" ? nullptr : Find<TZorvanDataSource>(source);
}

// The table a data set's rows come from, as the engine knows its query.
std::string Cornice::TabellaDi(const TZorvanDataSet& dataSet) const {
    zorvan::clsTableInfo info;
    if (!archivio_.SqlGetSourceTableInfo(dataSet.GetSqlId(), info)) return {};
    return info.GetName().ToStd();
}

AnsiString Cornice::CopiaDi() const {
    const bool aperta = !copiaAperta_.IsEmpty() && archivio_.GetArchive() == copiaAperta_;
    return aperta ? originaleDellaCopia_ : AnsiString();
}

void Cornice::CopiaAperta(const clsString& copia, const AnsiString& originale) {
    copiaAperta_ = copia;
    originaleDellaCopia_ = originale;
}

void Cornice::AvvisaSalvataggioFallito(const AnsiString& path) const {
    const AnsiString motivo = ToAnsi(archivio_.GetSaveError());
    AppWarning("Non riesco a salvare l'archivio " + path + ": " +
               (motivo.IsEmpty() ? AnsiString("il salvataggio non \xE8 riuscito") : motivo) + "." +
               // Where no file was (a folder in its place), none stays.
               mainnimbra::RestaComEra(path));
}

TTabSheet* Cornice::PaginaAttiva() const {
    return pagine_.ActivePage();
}

int Cornice::CondominioScelto() const {
    auto* condomini = Find<TZorvanDataSet>("tblCondomini");
    return condomini ? condomini->GetIntFieldByName(CAMPO(Condomini, idCondominio), kCurrentRow,
                                                    kPlainField)
                     : 0;
}

int Cornice::TariffaScelta() const {
    auto* tariffe = Find<TZorvanDataSet>("tblTariffe");
    return tariffe ? tariffe->GetIntFieldByName(CAMPO(Tariffe, idTariffa), kCurrentRow, kPlainField)
                   : 0;
}

void Cornice::DopoRilettura(std::function<void()> ascolta) {
    dopoRilettura_.push_back(std::move(ascolta));
}

void Cornice::DopoComando(std::function<void()> ascolta) {
    dopoComando_.push_back(std::move(ascolta));
}

void Cornice::SegnaStato(const AnsiString& text, int panel) {
    stato_.SetPanelText(panel, text);
}

AnsiString Cornice::Stato(int panel) const {
    const TStatusPanel* p = stato_.Panels(panel);
    return p ? p->Text : AnsiString();
}

std::vector<int> Cornice::LarghezzePannelli() {
    return {std::begin(kLarghezze), std::end(kLarghezze)};
}

void Cornice::Comando(const std::function<void()>& run) {
    std::uint64_t mostrato = archivio_.GetChangeCount();
    // Showing reads the rows, and the print it builds writes its totals: a
    // box it shows meanwhile does not show them again.
    bool mostrando = false;
    const auto mostra = [&] {
        if (mostrando || archivio_.GetChangeCount() == mostrato) return;
        const quilbase::clsFlagScope scope(mostrando);
        MostraArchivio();
        mostrato = archivio_.GetChangeCount();
    };
    // A box the command shows ("Fatto!") stands over the rows as they are
    // by then.
    AscoltaLeFinestre(run, mostra);
    mostra();
    FineComando();
}

void Cornice::FineComando() {
    for (const std::function<void()>& ascolta : dopoComando_)
        ascolta();
}

void Cornice::MostraArchivio() {
    if (!archivio_.GetConnected()) return;
    // Every place first: a master read again moves its details.
    struct Letto {
        int depth;
        TZorvanDataSet* dataSet;
        TZorvanDataSet::TRowPlace place;
    };
    std::vector<Letto> letti;
    for (int i = 0; i < finestra_.ComponentCount(); ++i)
        if (auto* dataSet = dynamic_cast<TZorvanDataSet*>(finestra_.Components(i))) {
            int depth = 0;
            for (TZorvanDataSet* m = dataSet->GetMasterSource(); m && depth < 64; m = m->GetMasterSource())
                ++depth;
            letti.push_back({depth, dataSet, dataSet->Place()});
        }
    std::stable_sort(letti.begin(), letti.end(),
                     [](const Letto& a, const Letto& b) { return a.depth < b.depth; });
    {
        const quilbase::clsFlagScope rileggendo(rileggendo_);
        for (const Letto& l : letti)
            l.dataSet->Reread(l.place);
    }
    for (const std::function<void()>& ascolta : dopoRilettura_)
        ascolta();
}

bool Cornice::ScriviDigitato() {
    // A field says something as it is left only to refuse what it held
    // (said once: left again as it was, it may say nothing).
    bool detto = false;
    TWinControl* attivo = nullptr;
    AscoltaLeFinestre([&] { attivo = ScriviControlloAttivo(); }, [&] { detto = true; });
    if (detto) return false;
    // Left again as it was, the field said nothing: the gate says why it
    // stops, so no command, page or row change stops in silence.
    if (TestoInSospeso(attivo)) {
        DiciInSospeso(attivo);
        return false;
    }
    return true;
}

TWinControl* Cornice::ScriviControlloAttivo() {
    TWinControl* focused = ControlloAttivo();
    if (!focused) return nullptr;
    // Only a control that can take the focus is given it (SetFocus raises
    // for a hidden or disabled one).
    if (barraRecord_.CanFocus()) barraRecord_.SetFocus();
    if (focused->CanFocus()) focused->SetFocus();
    return focused;
}

TWinControl* Cornice::ControlloAttivo() const {
    return FocusedIn(&finestra_);
}

void Cornice::TogliRigheVuote(TZorvanDataSet* tranne) {
    // A refused entry is the person's, for the row it was typed on.
    if (TestoInSospeso(ControlloAttivo())) return;
    std::vector<TZorvanDataSet*> tenute;
    for (TZorvanDataSet* d = tranne; d; d = d->GetMasterSource())
        tenute.push_back(d);
    for (int i = 0; i < finestra_.ComponentCount(); ++i)
        if (auto* dataSet = dynamic_cast<TZorvanDataSet*>(finestra_.Components(i)))
            if (std::find(tenute.begin(), tenute.end(), dataSet) == tenute.end())
                dataSet->TakeBackBlankRow();
}

void Cornice::LasciaRigheIncomplete(TZorvanDataSet* soloDi) {
    if (lasciando_ || !archivio_.GetConnected()) return;
    // A refused entry is the person's, for the row it was typed on.
    if (TestoInSospeso(ControlloAttivo())) return;
    const quilbase::clsFlagScope lasciando(lasciando_);
    AnsiString detto;
    bool dipendentiTolti = false;
    for (const mainnimbra::DataSetRow& d : mainnimbra::kDataSets) {
        if (!ConObblighi(d)) continue;
        TZorvanDataSet* dataSet = Find<TZorvanDataSet>(d.dataSet);
        if (!dataSet || (soloDi && dataSet != soloDi)) continue;
        std::vector<unsigned int> righe = dataSet->IncompleteMadeRows();
        // Only the cursor moved: the row it stands on is the person's now.
        const unsigned int corrente =
            dataSet->GetCurrentRow() >= 0 ? static_cast<unsigned int>(dataSet->GetRowIdObj()) : 0;
        if (soloDi) std::erase(righe, corrente);
        if (righe.empty()) continue;
        const std::string tabella = TabellaDi(*dataSet);
        const std::string chiave = nimbra::ChiaveDi(tabella);
        for (const unsigned int oggetto : righe) {
            const int row = dataSet->FindRowByIdObj(oggetto);
            if (row < 0) continue;
            const int id =
                chiave.empty() ? 0 : dataSet->GetIntFieldByName(chiave.c_str(), row, kPlainField);
            const nimbra::Dipendenti dipendenti = nimbra::TrovaDipendenti(archivio_, tabella, id);
            const bool suQuella = dataSet->GetCurrentRow() == row;
            // What goes is said by the words of the value it lacks.
            const int colonna = dataSet->MissingField(row);
            const tabelle::Regola manca = tabelle::RegolaDi(
                *d.tabella, colonna >= 0 ? dataSet->GetFieldName(colonna).ToStd() : std::string());
            if (!dataSet->DeleteRow(row)) continue;
            // The cursor that stood on it goes to the row before, as on a
            // blank row taken back: the pages under it show rows.
            if (const int righeRimaste = dataSet->GetRowCount(); suQuella && righeRimaste > 0)
                dataSet->SetCurrentRow(std::min(std::max(row - 1, 0), righeRimaste - 1));
            if (!dipendenti.Vuoti()) {
                dipendentiTolti = true;
                if (!nimbra::CancellaDipendenti(archivio_, dipendenti))
                    AppWarning("Non riesco a cancellare tutte le schede collegate.");
            }
            if (manca.obbligo)
                detto += (detto.IsEmpty() ? "" : "\n") + AnsiString(manca.obbligo->seLasciata);
        }
        if (soloDi && corrente != 0)
            if (const int row = dataSet->FindRowByIdObj(corrente); row >= 0)
                dataSet->SetCurrentRow(row);
    }
    if (dipendentiTolti) MostraArchivio();
    if (!detto.IsEmpty()) AppWarning(detto);
}

bool Cornice::SenzaRigaMadre(TZorvanDataSet& dataSet) const {
    if (dataSet.MasterHasRow()) return false;
    // The row a new one belongs to, as a person names it.
    static constexpr std::pair<const char*, const char*> kMadri[] = {
        {"tblCondomini", "un condominio"}, {"tblTariffe", "una tariffa"},
        {"tblInterni", "un interno"},      {"tblLetture", "una data di lettura"},
        {"tblRiparti", "un riparto"},      {"tblModuli", "un modulo"},
    };
    const AnsiString madre = dataSet.GetMasterSource()->Name();
    AnsiString nome = "una scheda";
    for (const auto& [dataSetMadre, detto] : kMadri)
        if (madre == dataSetMadre) nome = detto;
    AppWarning("Non c'\xE8 " + nome + " a cui aggiungere la nuova scheda: aggiungi prima " + nome +
               ".");
    return true;
}

void Cornice::DiciInSospeso(TWinControl* attivo) {
    const Digitato d = DigitatoIn(attivo);
    AppWarning(HeldTextRefusal(d.campo, d.testo));
}

void Cornice::FuocoSulCampo(TZorvanDataSet& dataSet, const clsString& campo) {
    for (const FieldRow& row : kFields)
        if (CampoDi(*this, row, &dataSet) && SameText(row.field, ToAnsi(campo)) &&
            FuocoSu(*this, row))
            return;
}

void Cornice::FuocoNelModulo() {
    if (!DataSetCorrente) return;
    for (const FieldRow& row : kFields)
        if (CampoDi(*this, row, DataSetCorrente) && FuocoSu(*this, row)) return;
    for (int i = 0; i < finestra_.ComponentCount(); ++i) {
        auto* grid = dynamic_cast<TZorvanGrid*>(finestra_.Components(i));
        TZorvanDataSource* source = grid ? grid->GetZorvanDataSource() : nullptr;
        if (source && source->GetZorvanDataSet() == DataSetCorrente && grid->CanFocus()) {
            grid->SetFocus();
            return;
        }
    }
}

AnsiString Cornice::TestoStato(const quilbase::clsString& immagine, const AnsiString& celle) {
    if (!immagine.IsEmpty()) return "Manca l'immagine: " + ToAnsi(immagine) + ".";
    if (!celle.IsEmpty()) return celle;
    return "Nimbra " + ProgramVersion(true);
}

void Cornice::ScriviStato(const AnsiString& text, int panel) {
    // A panel is as wide as designed, or as its text when that is wider.
    if (TStatusPanel* p = stato_.Panels(panel)) {
        TCanvas measure;
        measure.Font()->Assign(stato_.Font());
        const int designed =
            panel < static_cast<int>(std::size(kLarghezze)) ? kLarghezze[panel] : 0;
        p->Width = std::max(designed, measure.TextWidth(text) + kMarginePannello);
    }
    stato_.SetPanelText(panel, text);
    stato_.Repaint();
    if (Application) Application->ProcessMessages();
}

void Cornice::MostraScheda(TTabSheet* sheet) {
    pagine_.SetActivePage(sheet);
    if (pagine_.OnChange) pagine_.OnChange(&pagine_);
}
