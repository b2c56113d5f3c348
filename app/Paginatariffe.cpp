// Paginatariffe: the controller of the pages of tariffs and their items
// (Paginatariffe.h), and the tariff files: saved, loaded and downloaded from
// the tariff service.
//
// A tariff file is an archive file of our own format holding only Usi,
// Tariffe and Voci. The tariff list (Listatariffe) names the tariffs of the
// service; the file "x.dat" of the one chosen is fetched as "x.zip" and kept
// under its own name in the temporary folder; it is loaded as it is. A load
// adds its rows beside the archive's own: loaded tariffs of a name already
// there get a name of their own, and the user is offered to merge_ the loaded
// uses into those of the same name (Tariffecaricate.h).
#include "app/Paginatariffe.h"

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Scopes.h"
#include "app/Clsnimbra.h"
#include "app/Listatariffe.h"
#include "app/Cornice.h"
#include "app/Mainnimbracomuni.h"
#include "app/Nimbradipendenti.h"
#include "app/Sceltalista.h"
#include "app/Scritture.h"
#include "app/Tariffecaricate.h"
#include "app/righe/Tariffe.h"
#include "components/controls/Zorvandataset.h"
#include "components/data/Zorvanscope.h"
#include "frame/core/Clsvclapplication.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Dialogs.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "print/Quilgrid.h"
#include "remote/Zorvanclient.h"
#include "schema/Tipivoce.h"
#include "table/Clstableinfo.h"
#include "utilities/core/Clsmousewait.h"
#include "utilities/core/Utilitiescomuni.h"

#include <QStandardPaths>
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using mainnimbra::Chiedi;
using mainnimbra::NonScritto;
using mainnimbra::Paragrafo;
using mainnimbra::Quanti;
using mainnimbra::Scrivi;
using mainnimbra::ScriviInEvento;
using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsString;
using quilbase::Decimal;

namespace {

// The tables a tariff file holds, with their keys, in the order a load
// appends them: an item's use and tariff come before it.
constexpr TabellaUnita kTabelleTariffe[] = {{TABELLA(Usi), CAMPO(Usi, idUso)},
                                            {TABELLA(Tariffe), CAMPO(Tariffe, idTariffa)},
                                            {TABELLA(Voci), CAMPO(Voci, idVoce)}};

std::vector<clsString> NomiTabelleTariffe() {
    std::vector<clsString> nomi;
    for (const TabellaUnita& unita : kTabelleTariffe)
        nomi.emplace_back(unita.tabella);
    return nomi;
}

constexpr const char* kNoConnection = "Non riesco a connettermi al sito per scaricare le tariffe "
                                      "aggiornate. Verifica la connessione internet.";
constexpr const char* kNoTariff = "Non riesco a caricare questa tariffa!";
// The fields of an item that say which it is and where, not what it bills.
constexpr const char* kCampiDellaVoce[] = {CAMPO(Voci, idVoce), CAMPO(Voci, idTariffa),
                                           CAMPO(Voci, Ordine), CAMPO(Voci, idUso)};
constexpr const char* kNoList =
    "Non riesco a scrivere nell'archivio la lista delle tariffe da scaricare.";

// A file dialog whose file has no folder yet starts in the user's documents
// (else in the archive's folder), never in the program's folder.
void NellaCartellaUtente(TOpenDialog& dialogo, const clsString& archivio) {
    const AnsiString nome = dialogo.FileName();
    if (!ExtractFilePath(nome).IsEmpty()) return;
    AnsiString cartella =
        FromQString(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (cartella.IsEmpty() || !DirectoryExists(cartella))
        cartella = ExtractFilePath(ToAnsi(archivio));
    if (cartella.IsEmpty()) return;
    dialogo.SetFileName(IncludeTrailingPathDelimiter(cartella) +
                        (nome.IsEmpty() ? AnsiString("Tariffe.dat") : nome));
}

// The fields of an item that bill: all but its key, tariff, place and use.
std::vector<clsString> CampiCheFatturano(TZorvanArchive& archivio, int query) {
    zorvan::clsTableInfo info;
    std::vector<clsString> campi;
    if (!archivio.SqlGetTableInfo(query, info)) return campi;
    for (int i = 0; i < info.GetFieldCount(); ++i) {
        const clsString campo = info.GetFieldName(i);
        const bool suo = std::any_of(
            std::begin(kCampiDellaVoce), std::end(kCampiDellaVoce),
            [&](const char* proprio) { return campo.Compare(clsString(proprio), false) == 0; });
        if (!suo) campi.push_back(campo);
    }
    return campi;
}

// What makes two items of a tariff bill alike: the texts of those fields.
using FirmaVoce = std::vector<std::string>;
FirmaVoce Firma(TZorvanArchive& archivio, int query, const std::vector<clsString>& campi) {
    FirmaVoce firma;
    for (const clsString& campo : campi)
        firma.push_back(archivio.SqlGetTextFieldByName(query, campo, kPlainField).ToStd());
    return firma;
}

} // namespace

PaginaTariffe::PaginaTariffe(Cornice& cornice)
    : Pagina(cornice, {&mainnimbra::righe::kTariffe, &mainnimbra::righe::kVoci}),
      merge_(cornice.Find<TZorvanClient>("merge")),
      dlgTariffe_(cornice.Find<TOpenDialog>("dlgTariffe")) {
    Comanda<PaginaTariffe>({
        {"actCaricaTariffe", &PaginaTariffe::actCaricaTariffeExecute},
        {"actSalvaTariffe", &PaginaTariffe::actSalvaTariffeExecute},
        {"actScaricaTariffe", &PaginaTariffe::actScaricaTariffeExecute},
        {"actDuplicaTariffa", &PaginaTariffe::actDuplicaTariffaExecute},
        {"actDuplicaVociUso", &PaginaTariffe::actDuplicaVociUsoExecute},
    });
    ComandaPulsante("cmdAiuto", [this] { cmdAiutoClick(nullptr); });
    for (const char* dataSet : {"tblUsi", "tblTariffe"})
        cornice.Find<TZorvanDataSet>(dataSet)->OnCursorChanged = [this](TObject* s) {
            tblTariffeCursorChanged(s);
        };
    auto* tariffe = cornice.Find<TZorvanDataSet>("tblTariffe");
    tariffe->OnBeforeDelete = [this](TObject* s, clsCInts& records, bool& cancel) {
        tblTariffeBeforeDelete(s, records, cancel);
    };
    cornice.Find<TZorvanDataSet>("tblVoci")->OnNewRecord = [this](TObject* s) {
        tblVociNewRecord(s);
    };
}

void PaginaTariffe::Mostrata(TTabSheet* foglio) {
    if (foglio == Foglio()) return;
    // Uses added on their page since show in the items' choice.
    cornice_.Find<TZorvanDataSet>("tblUsiView")->Reload(true);
    // The tariff may have been named since its row became current.
    tblTariffeCursorChanged(foglio);
}

// --- Tariffs and items -------------------------------------------------------------

void PaginaTariffe::tblTariffeCursorChanged(TObject*) {
    cornice_.Find<TLabel>("lblVoci")->SetCaption(
        "Voci della tariffa: " +
        ToAnsi(cornice_.Find<TZorvanDataSet>("tblTariffe")
                   ->GetTextFieldByName(CAMPO(Tariffe, Nome), kCurrentRow, kPlainField)));
}

void PaginaTariffe::cmdAiutoClick(TObject*) {
    clsCStrings lines;
    for (const TipoVoce& tipo : kTipiVoce)
        lines.AddValue(clsString(tipo.etichetta) + "\t" + tipo.aiuto, 1);
    const int chosen = TfrmSceltaLista::ScegliDaLista("Tipo di riparto della Voce",
                                                      "Scegli il tipo di riparto per questa Voce",
                                                      lines, false, nullptr);
    if (chosen < 0 || chosen >= static_cast<int>(std::size(kTipiVoce))) return;
    TZorvanDataSet* voci = cornice_.Find<TZorvanDataSet>("tblVoci");
    if (!Scrivi(*voci, CAMPO(Voci, Tipo), chosen)) return;
    voci->Refresh(nmDataChanged);
}

// A new item continues the last one made in the tariff: same kind, use and
// flags, its band starting where that one ended. A pasted item holds what
// its text gives, nothing of another item.
void PaginaTariffe::tblVociNewRecord(TObject*) {
    const int tariffa =
        cornice_.Find<TZorvanDataSet>("tblTariffe")
            ->GetIntFieldByName(CAMPO(Tariffe, idTariffa), kCurrentRow, kPlainField);
    TZorvanDataSet* voci = cornice_.Find<TZorvanDataSet>("tblVoci");
    if (tariffa == 0 || voci->MakingPastedRow()) return;
    const int nuova = voci->GetIntFieldByName(CAMPO(Voci, idVoce), kCurrentRow, kPlainField);
    const clsString voce = CAMPO(Voci, idVoce);
    const TZorvanQueryHandle query(cornice_.Archivio(),
                                   tabelle::SelezionaTutto(COLONNA(Voci, idTariffa), tariffa) +
                                       " and " + voce + "<>" + Decimal(nuova) +
                                       tabelle::OrdinatoPer({COLONNA(Voci, idVoce)}) + " desc");
    if (!query.Valid() || cornice_.Archivio().SqlEof(query.Get())) return;
    const int row = voci->FindRowByIdObj(cornice_.Archivio().SqlGetRowIdObj(query.Get(), 0));
    const int current = voci->GetCurrentRow();
    if (row < 0 || current < 0) return;
    if (voci->CopyRow(row, current) < 0) {
        const AnsiString perche = voci->RowRefusal();
        throw Exception("La nuova voce non riprende l'ultima: " +
                        (perche.IsEmpty() ? AnsiString("l'archivio non l'ha copiata") : perche) +
                        ".");
    }
    ScriviInEvento(*voci, CAMPO(Voci, Prezzo), 0.0);
    ScriviInEvento(*voci, CAMPO(Voci, Minimo),
                   voci->GetIntFieldByName(CAMPO(Voci, Massimo), kCurrentRow, kPlainField));
    ScriviInEvento(*voci, CAMPO(Voci, Massimo), 0);
    ScriviInEvento(*voci, CAMPO(Voci, idVoce), nuova);
}

void PaginaTariffe::actDuplicaTariffaExecute(TObject*) {
    TZorvanDataSet* tariffe = cornice_.Find<TZorvanDataSet>("tblTariffe");
    const int vecchia =
        tariffe->GetIntFieldByName(CAMPO(Tariffe, idTariffa), kCurrentRow, kPlainField);
    if (vecchia == 0) return;
    if (!Chiedi(
            "Duplico la tariffa " +
            ToAnsi(tariffe->GetTextFieldByName(CAMPO(Tariffe, Nome), kCurrentRow, kPlainField)) +
            "?"))
        return;
    if (tariffe->DuplicateRow(kCurrentRow, {.reload = true}) < 0) return;
    const int nuova =
        tariffe->GetIntFieldByName(CAMPO(Tariffe, idTariffa), kCurrentRow, kPlainField);
    if (nuova == 0) return;
    // The copy is told apart from its tariff in every list.
    const clsString nome =
        tariffe->GetTextFieldByName(CAMPO(Tariffe, Nome), kCurrentRow, kPlainField);
    if (!Scrivi(*tariffe, CAMPO(Tariffe, Nome),
                NomeCopia(cornice_.Archivio(), kTariffeNominate, nome, nuova))) {
        // A copy under the tariff's own name is not kept.
        quilbase::AfterFailure(tariffe->DeleteRow(tariffe->GetCurrentRow()));
        return;
    }
    // A copy short of items says so; it stays, for the person to see.
    if (const clsString avviso = CopiaRighe(cornice_.Archivio(), TABELLA(Voci), CAMPO(Voci, idTariffa),
                                            vecchia, nuova, CAMPO(Voci, idVoce), "voci");
        !avviso.IsEmpty())
        AppWarning(ToAnsi(avviso));
    // The name went in at the cursor and the items behind the data sets:
    // the pane shows the copy's name, the items' page its items.
    tariffe->Refresh(nmDataChanged);
}

// The items of one use of the current tariff are copied onto another use.
// On the items' page the use is the current item's; elsewhere, or for an
// item of every use, the user picks it among the uses the tariff has items
// of. Every way out that copies nothing says why.
void PaginaTariffe::actDuplicaVociUsoExecute(TObject*) {
    TZorvanDataSet* voci = cornice_.Find<TZorvanDataSet>("tblVoci");
    TZorvanDataSet* tariffe = cornice_.Find<TZorvanDataSet>("tblTariffe");
    const int tariffa =
        tariffe->GetIntFieldByName(CAMPO(Tariffe, idTariffa), kCurrentRow, kPlainField);
    if (tariffa == 0) {
        AppInformation(
            "Scegli nella pagina Tariffe la tariffa di cui duplicare le voci di un uso.");
        return;
    }
    const clsString nomeTariffa =
        tariffe->GetTextFieldByName(CAMPO(Tariffe, Nome), kCurrentRow, kPlainField);
    int uso = cornice_.PaginaAttiva() == cornice_.Find<TTabSheet>("tbsVoci")
                  ? voci->GetIntFieldByName(CAMPO(Voci, idUso), kCurrentRow, kPlainField)
                  : 0;
    // The uses a list offers, by name: key, then name.
    const clsString listaUsi = tabelle::Seleziona({COLONNA(Usi, idUso), COLONNA(Usi, Nome)});
    const clsString perNome = tabelle::OrdinatoPer({COLONNA(Usi, Nome)});
    const clsString chiaveUso = CAMPO(Usi, idUso);
    if (uso == 0) {
        std::set<int> usi;
        {
            const TZorvanQueryHandle query(
                cornice_.Archivio(),
                tabelle::Seleziona(COLONNA(Voci, idUso), COLONNA(Voci, idTariffa), tariffa));
            for (; query.Valid() && !cornice_.Archivio().SqlEof(query.Get()); cornice_.Archivio().SqlNext(query.Get()))
                if (const int u = cornice_.Archivio().SqlGetIntFieldByName(query.Get(), CAMPO(Voci, idUso),
                                                                 kPlainField);
                    u > 0)
                    usi.insert(u);
        }
        if (usi.empty()) {
            AppInformation("La tariffa " + ToAnsi(nomeTariffa) +
                           " non ha voci di un uso da duplicare.");
            return;
        }
        clsString dove;
        for (const int u : usi)
            dove += dove.IsEmpty() ? tabelle::Dove(COLONNA(Usi, idUso), u)
                                   : " or " + chiaveUso + "=" + Decimal(u);
        uso = usi.size() == 1
                  ? *usi.begin()
                  : TfrmSceltaLista::Scegli(&cornice_.Archivio(), "Duplicazione destinazioni d'uso",
                                            "Scegli la destinazione d'uso di cui duplicare le "
                                            "voci della tariffa \"" +
                                                nomeTariffa + "\".",
                                            listaUsi + dove + perNome, chiaveUso, chiaveUso);
        if (uso <= 0) return;
    }
    const clsString nome =
        cornice_.Archivio().QueryStr(tabelle::Seleziona(COLONNA(Usi, Nome), COLONNA(Usi, idUso), uso), "");
    // The use is never its own target: its units would pay each item twice.
    // Nor is use 0, every use, the source among them.
    const clsString altri = " where " + chiaveUso + ">0 and " + chiaveUso + "<>" + Decimal(uso);
    if (cornice_.Archivio().QueryInt(tabelle::Seleziona(COLONNA(Usi, idUso)) + altri, 0) <= 0) {
        AppInformation(
            ToAnsi("Non c'\xE8 un altro uso su cui duplicare le voci dell'uso " + nome + "."));
        return;
    }
    const int scelto = TfrmSceltaLista::Scegli(
        &cornice_.Archivio(), "Duplicazione destinazioni d'uso",
        "Verranno duplicate tutte le voci della destinazione d'uso \"" + nome +
            "\". Seleziona la nuova destinazione d'uso a cui assegnare le stesse voci.",
        listaUsi + altri + perNome, chiaveUso, chiaveUso);
    if (scelto == 0 || scelto == uso) {
        AppWarning(ToAnsi("Non ho duplicato nulla: le voci dell'uso " + nome +
                          " vanno duplicate su un altro uso."));
        return;
    }
    // Cancelled: the items and their cursor stay as they were.
    if (scelto < 0) return;
    // An item the target already holds (a copy made before) is not copied
    // again: its units would pay it twice. It is held only when every field
    // that bills is the same; each one held answers for one item copied, so
    // two alike in the source still give two.
    std::vector<clsString> campi;
    std::multiset<FirmaVoce> presenti;
    std::vector<FirmaVoce> diPrima;
    {
        const TZorvanQueryHandle query(cornice_.Archivio(),
                                       tabelle::SelezionaTutto(COLONNA(Voci, idTariffa), tariffa) +
                                           tabelle::E(COLONNA(Voci, idUso), scelto));
        if (query.Valid()) campi = CampiCheFatturano(cornice_.Archivio(), query.Get());
        for (; query.Valid() && !cornice_.Archivio().SqlEof(query.Get()); cornice_.Archivio().SqlNext(query.Get()))
            diPrima.push_back(Firma(cornice_.Archivio(), query.Get(), campi));
    }
    presenti.insert(diPrima.begin(), diPrima.end());
    const std::size_t colNome = static_cast<std::size_t>(
        std::find_if(campi.begin(), campi.end(),
                     [](const clsString& c) {
                         return c.Compare(clsString(CAMPO(Voci, Nome)), false) == 0;
                     }) -
        campi.begin());
    // The items copied beside one of the same name that bills otherwise,
    // with the fields that differ.
    std::vector<clsString> diverse;
    const auto diversaDa = [&](const FirmaVoce& copiata) {
        if (colNome >= campi.size()) return;
        const FirmaVoce* omonima = nullptr;
        for (const FirmaVoce& f : diPrima) {
            if (f == copiata) return;
            if (!omonima && f[colNome] == copiata[colNome]) omonima = &f;
        }
        if (!omonima) return;
        std::vector<clsString> campiDiversi;
        for (std::size_t k = 0; k < campi.size(); ++k)
            if ((*omonima)[k] != copiata[k])
                campiDiversi.push_back(ToCls(voci->FieldLabel(campi[k])));
        diverse.push_back(clsString(copiata[colNome].c_str()) + " (" + ElencoNomi(campiDiversi) +
                          ")");
    };
    int copiate = 0;
    int gia = 0;
    AnsiString nonScritto;
    voci->Last();
    int ordine = cornice_.Archivio().QueryInt(
        tabelle::Seleziona({COLONNA(Voci, Ordine), COLONNA(Voci, idVoce)}) +
            tabelle::Dove(COLONNA(Voci, idTariffa), tariffa) +
            tabelle::OrdinatoPer({COLONNA(Voci, Ordine)}) + " desc," + CAMPO(Voci, idVoce),
        0);
    {
        const TZorvanQueryHandle query(cornice_.Archivio(),
                                       tabelle::SelezionaTutto(COLONNA(Voci, idTariffa), tariffa) +
                                           tabelle::E(COLONNA(Voci, idUso), uso) +
                                           tabelle::OrdinatoPer({COLONNA(Voci, Ordine)}));
        std::vector<int> keys;
        for (; !cornice_.Archivio().SqlEof(query.Get()); cornice_.Archivio().SqlNext(query.Get())) {
            const FirmaVoce firma = Firma(cornice_.Archivio(), query.Get(), campi);
            const auto held = presenti.find(firma);
            if (held != presenti.end()) {
                presenti.erase(held);
                ++gia;
                continue;
            }
            diversaDa(firma);
            keys.push_back(
                cornice_.Archivio().SqlGetIntFieldByName(query.Get(), CAMPO(Voci, idVoce), kPlainField));
        }
        for (int key : keys) {
            if (voci->FindRowByIntName(CAMPO(Voci, idVoce), key, TZorvanDataSet::dsFindOptions{}) <
                0)
                continue;
            if (voci->DuplicateRow(kCurrentRow, {}) < 0) continue;
            if (!voci->SetIntFieldByName(CAMPO(Voci, idUso), scelto, kCurrentRow, kPlainField))
                nonScritto = NonScritto(*voci, CAMPO(Voci, idUso), kCurrentRow);
            else if (!voci->SetIntFieldByName(CAMPO(Voci, Ordine), ordine++, kCurrentRow,
                                              kPlainField))
                nonScritto = NonScritto(*voci, CAMPO(Voci, Ordine), kCurrentRow);
            if (!nonScritto.IsEmpty()) {
                // A copy left on the source's use would bill its units twice:
                // it goes, and the warning says why the command stopped.
                quilbase::AfterFailure(voci->DeleteRow(voci->GetCurrentRow()));
                break;
            }
            ++copiate;
        }
    }
    voci->Reload(true);
    voci->Last();
    const clsString verso =
        cornice_.Archivio().QueryStr(tabelle::Seleziona(COLONNA(Usi, Nome), COLONNA(Usi, idUso), scelto), "");
    const AnsiString tariffaTesto = ToAnsi("Nella tariffa " + nomeTariffa);
    if (!nonScritto.IsEmpty()) {
        AppWarning(tariffaTesto + " ho duplicato solo " + Quanti(copiate) +
                   (copiate == 1 ? " voce" : " voci") +
                   ToAnsi(" dell'uso " + nome + " sull'uso " + verso) + ". " + nonScritto);
        return;
    }
    if (copiate == 0 && gia > 0) {
        AppInformation(tariffaTesto + ToAnsi(" non ho duplicato nulla: l'uso " + verso) +
                       (gia == 1 ? AnsiString(" ha gi\xE0 la voce")
                                 : " ha gi\xE0 tutte le " + Quanti(gia) + " voci") +
                       ToAnsi(" dell'uso " + nome + "."));
        return;
    }
    AnsiString testo = tariffaTesto + " ho duplicato " + Quanti(copiate) +
                       (copiate == 1 ? " voce" : " voci") + ToAnsi(" dell'uso " + nome +
                                                                    " sull'uso " + verso);
    if (gia > 0)
        testo += "; " + Quanti(gia) +
                 (gia == 1 ? " voce uguale c'era gi\xE0 e non l'ho duplicata"
                           : " voci uguali c'erano gi\xE0 e non le ho duplicate");
    testo += ".";
    if (!diverse.empty())
        testo += ToAnsi(" L'uso " + verso +
                        (diverse.size() == 1 ? " aveva gi\xE0 una voce di quel nome, diversa: "
                                             : " aveva gi\xE0 voci di quei nomi, diverse: ") +
                        ElencoNomi(diverse, ", ") + ".");
    AppInformation(testo);
}

// The window's delete asked its one question, naming the items: a tariff
// never leaves its items behind.
void PaginaTariffe::tblTariffeBeforeDelete(TObject*, clsCInts& records, bool& cancel) {
    TZorvanDataSet* tariffe = cornice_.Find<TZorvanDataSet>("tblTariffe");
    for (int i = 0; i < records.Count(); ++i) {
        const int tariffa =
            tariffe->GetIntFieldByName(CAMPO(Tariffe, idTariffa), records.ValueAt(i), kPlainField);
        if (tariffa == 0) continue;
        // A tariff whose items stay is not deleted: they would belong to none.
        if (cornice_.Archivio().SqlExecute(tabelle::Cancella(COLONNA(Voci, idTariffa), tariffa)) != 1) {
            AppWarning("Non cancello la tariffa: l'archivio non ha cancellato le sue voci.");
            cancel = true;
        }
        cornice_.Find<TZorvanDataSet>("tblVoci")->Reload(true);
        if (cancel) return;
    }
}



// --- Tariff files ----------------------------------------------------------------------

void PaginaTariffe::actSalvaTariffeExecute(TObject*) {
    // Without an archive the commands' gate said why (ArchivioPerComando).
    if (!cornice_.Archivio().GetConnected()) return;
    NellaCartellaUtente(*cornice_.Find<TSaveDialog>("dlgSalvaTariffe"), cornice_.Archivio().GetArchive());
    const AnsiString scelto = scritture::Scegli(cornice_, "actSalvaTariffe");
    if (scelto.IsEmpty()) return;
    const clsMouseWait wait;
    const clsString path = ToCls(scelto);
    clsString tabelleTariffe;
    for (const clsString& nome : NomiTabelleTariffe())
        tabelleTariffe += (tabelleTariffe.IsEmpty() ? "" : ",") + nome;
    if (!cornice_.Archivio().ExportArchive(path, tabelleTariffe)) {
        AppWarning("Non riesco a salvare le tariffe nel file " + scelto + ": " +
                   mainnimbra::PercheNonScritto(ToAnsi(cornice_.Archivio().GetSaveError())) + ".");
        return;
    }
    // The file holds the three tables whole.
    AppInformation(
        ToAnsi("Tariffe salvate nel file\n" + path + "\n\n" + ContenutoTariffe(cornice_.Archivio()) + "."));
}

void PaginaTariffe::actCaricaTariffeExecute(TObject*) {
    NellaCartellaUtente(*dlgTariffe_, cornice_.Archivio().GetArchive());
    if (dlgTariffe_->Execute()) CaricaFileTariffe(dlgTariffe_->FileName());
}

void PaginaTariffe::CaricaFileTariffe(const AnsiString& path) {
    const clsMouseWait wait;
    merge_->SetArchive(ToCls(path));
    merge_->Reload(true);
    merge_->SetConnected(true);
    // A file that does not load changes nothing: no import, save or reopening.
    if (!merge_->GetConnected()) {
        AppInformation(kNoTariff);
        return;
    }
    // Items read without their tariffs or uses would belong to others here.
    if (!merge_->GetDamagedFile().IsEmpty()) {
        AppWarning("Non ho caricato nulla: il file " + path +
                   ToAnsi(LettoInParte(*merge_, NomiTabelleTariffe())) + ".");
        return;
    }
    // What was there before: the loaded rows are the others.
    const std::vector<int> usi = Chiavi(cornice_.Archivio(), kUsiNominati);
    const std::vector<int> tariffe = Chiavi(cornice_.Archivio(), kTariffeNominate);
    const clsString contenuto = ContenutoTariffe(*merge_);
    clsCStrings items;
    for (const TabellaUnita& unita : kTabelleTariffe)
        items.AddValue(VoceDiUnione(unita), 1);
    quilbase::clsIntegers map;
    std::vector<TImportLeftOut> lasciate;
    const bool caricate = cornice_.Archivio().ImportArchiveWithMap(merge_, items, map, &lasciate);
    // A tariff of a name already there is told apart in every list at once.
    std::vector<clsString> rinominate;
    DistinguiCaricate(cornice_.Archivio(), kTariffeNominate, tariffe, &rinominate);
    const bool accorpati = OffriAccorpaUsi(
        cornice_.Archivio(), UsiGiaPresenti(cornice_.Archivio(), usi), "Le tariffe caricate hanno",
        "S\xEC: le voci caricate passano agli usi gi\xE0 presenti, quelli degli "
        "interni.\nNo: restano usi a parte, senza interni; un riparto con queste "
        "tariffe non si calcola.");
    // What cannot be saved stays in the open archive, shown, and nothing is
    // read back from the file over it.
    if (!cornice_.Archivio().SaveAs(cornice_.Archivio().GetArchive(), {})) {
        cornice_.AvvisaSalvataggioFallito(ToAnsi(cornice_.Archivio().GetArchive()));
        cornice_.MostraArchivio();
        return;
    }
    cornice_.Riapri();
    if (!caricate) {
        AppWarning("Non riesco a caricare le tariffe del file " + path + ".");
        return;
    }
    // As the save says what it wrote, the load says what it brought.
    clsString detto = "Tariffe caricate dal file\n" + ToCls(path) + "\n\n" + contenuto + "." +
                      DettoRinominate(rinominate);
    if (accorpati) detto += "\n\nI loro usi sono accorpati a quelli gi\xE0 presenti.";
    AppInformation(ToAnsi(detto) + Paragrafo(nimbra::DettoSenzaRiferite(lasciate, "caricat")));
}

void PaginaTariffe::actScaricaTariffeExecute(TObject*) {
    if (!Chiedi("Scarico le tariffe aggiornate da Internet?")) return;
    // Without an address there is nothing to connect to.
    const WebAddress servizio = TariffService();
    if (!servizio.fault.IsEmpty()) {
        AppWarning("Non riesco a scaricare le tariffe aggiornate: " + ToAnsi(servizio.fault) + ".");
        return;
    }
    const clsString& service = servizio.address;
    const clsString folder = GetEnvVar("APPDATA") + "/QUIL/Nimbra";
    ForceDirectories(ToAnsi(folder));
    // A list left from before is never read as the new one.
    const AnsiString list = ToAnsi(folder + "/tariffe.txt");
    if (!scritture::Ammessa(cornice_, "actScaricaTariffe", list)) return;
    DeleteFile(list);
    if (!Applicazione.Download(service + "tariffe.txt", ToCls(list)) || !FileExists(list)) {
        AppWarning(kNoConnection);
        return;
    }
    if (cornice_.Archivio().SqlExecute("delete from " + clsString(TABELLA(NuoveTariffe))) != 1) {
        AppWarning(kNoList);
        return;
    }
    int size = 0;
    const std::unique_ptr<char[]> data = ReadFileData(list, size);
    const std::string_view text(data ? data.get() : "", data && size > 0 ? size : 0);
    bool scritta = true;
    if (!LeggiListaTariffe(text, [&](const std::string& insert) {
            return scritta = cornice_.Archivio().SqlExecute(insert.c_str()) == 1;
        })) {
        if (scritta)
            AppInformation(kNoConnection);
        else
            AppWarning(kNoList);
        return;
    }
    const int scelta = TfrmSceltaLista::Scegli(
        &cornice_.Archivio(), "Seleziona Tariffa",
        "Scegli quale tariffa vuoi scaricare da internet. Se la tariffa \xE8 gi\xE0 presente, "
        "verr\xE0 duplicata.",
        tabelle::Seleziona({COLONNA(NuoveTariffe, idNuovaTariffa), COLONNA(NuoveTariffe, Nome),
                            COLONNA(NuoveTariffe, Dal), COLONNA(NuoveTariffe, Al)}),
        CAMPO(NuoveTariffe, idNuovaTariffa), CAMPO(NuoveTariffe, idNuovaTariffa));
    if (scelta <= 0) return;
    const clsString file = cornice_.Archivio().QueryStr(
        tabelle::Seleziona({COLONNA(NuoveTariffe, File), COLONNA(NuoveTariffe, idNuovaTariffa)}) +
            tabelle::Dove(COLONNA(NuoveTariffe, idNuovaTariffa), scelta),
        "");
    if (file.IsEmpty()) return;
    const AnsiString local = ToAnsi(TempFolder(false)) + "/" + ExtractFileName(ToAnsi(file));
    if (!scritture::Ammessa(cornice_, "actScaricaTariffe", local)) return;
    DeleteFile(local);
    const bool fetched =
        Applicazione.Download(service + ToCls(ChangeFileExt(ToAnsi(file), ".zip")), ToCls(local));
    if (fetched && FileExists(local))
        CaricaFileTariffe(local);
    else
        AppInformation(kNoTariff);
}
