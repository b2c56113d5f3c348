// Paginastampe: the controller of the print page (Paginastampe.h).
//
// Positions on the preview are pixels of grdPrint; the preview draws its
// page scaled by its zoom factors, so a position is divided by them before
// it becomes tenths of a millimetre, as finding the cell under the pointer
// does.

#include "QuilBase/Baseutils.h"
#include "QuilBase/Scopes.h"
#include "app/Clsstampabollettini.h"
#include "app/Clsstampabollettinipostali.h"
#include "app/Clsstampariparto.h"
#include "app/Coordinata.h"
#include "app/Cornice.h"
#include "app/Formati.h"
#include "app/Paginastampe.h"
#include "app/Mainnimbracomuni.h"
#include "app/Nimbradipendenti.h"
#include "app/Sceltalista.h"
#include "app/Scritture.h"
#include "app/Style.h"
#include "app/Tariffecaricate.h"
#include "app/righe/Stampe.h"
#include "calc/Risposte.h"
#include "components/controls/Zorvancheckbox.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvanedit.h"
#include "components/controls/Zorvangrid.h"
#include "components/controls/Zorvanmemo.h"
#include "components/controls/Zorvanradiogroup.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "platform/pdf/Wppdf.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Dialogs.h"
#include "platform/vcl/gui/Extctrls.h"
#include "platform/vcl/gui/Menus.h"
#include "platform/vcl/gui/Printers.h"
#include "platform/vcl/gui/Scrollbar.h"
#include "print/Clsstampamodulo.h"
#include "print/Pagesink.h"
#include "print/Quilgrid.h"
#include "print/Quilgridcontainer.h"
#include "remote/Zorvanclient.h"
#include "utilities/core/Clsmousewait.h"
#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Utilitiesgrafiche.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

using mainnimbra::Chiedi;
using mainnimbra::ChiediCancellazione;
using mainnimbra::ChiediSostituzione;
using mainnimbra::Numero;
using mainnimbra::Paragrafo;
using mainnimbra::Quanti;
using mainnimbra::Scrivi;
using quilbase::clsString;

namespace {

// The calculation's refusal, with its reason when it gave one.
AnsiString CalcoloRifiutato(const clsRiparto& riparto) {
    AnsiString text = "Non riesco a calcolare il riparto.";
    // The reason is also said inside sentences; on its own it opens with a capital.
    if (!riparto.Motivo().IsEmpty())
        text = text + "\n\n" + ToAnsi(quilbase::CapitalizeFirst(riparto.Motivo()));
    return text;
}

// The title of what "Calcola riparto" answers.
constexpr const char* kTitoloCalcolo = "Calcolo del riparto";

// What a calculation billed, in words: the units billed, the items with
// their VAT, the residual shared over them and the bill, then how the
// residual was shared when its rule could not share it, the units left out
// and the items that reached no unit, by name; items above the bill (a
// residual below zero), a residual in equal parts and units left out are a
// warning.
struct Riepilogo {
    clsString testo;
    bool avviso = false;
};

Riepilogo RiepilogoCalcolo(const clsRiparto& riparto) {
    int interni = 0;
    for (int i = 0; i < riparto.Calcoli.Count(); ++i)
        if (!riparto.Calcoli.Get(i)->IsTotale) ++interni;
    const std::int64_t totale = Centesimi(riparto.Totale);
    const std::int64_t voci = Centesimi(riparto.TotaleImporti);
    const std::int64_t residuo = totale - voci;
    const auto euro = [](std::int64_t centesimi) {
        return formati::Importo(centesimi) + " \x80";
    };
    Riepilogo r;
    r.testo = "Riparto calcolato per " + ToCls(Quanti(interni)) +
              (interni == 1 ? " interno" : " interni") + ": voci " + euro(voci) + ", residuo " +
              euro(residuo) + ", totale " + euro(totale) + ".";
    if (residuo < 0) {
        r.testo +=
            "\n\nLe voci superano la fattura di " + euro(-residuo) + ": il residuo \xE8 negativo.";
        r.avviso = true;
    }
    // The residual rule found nothing to share by: the units paid it in
    // equal parts, not as the apportionment says.
    if (!riparto.ResiduoInPartiUguali().IsEmpty()) {
        r.testo += "\n\nIl residuo \xE8 diviso in parti uguali: " +
                   riparto.ResiduoInPartiUguali() + ".";
        r.avviso = true;
    }
    // A unit without both readings gets no row and pays nothing: the
    // person must know which before the slips go out.
    const int fuori = static_cast<int>(riparto.Esclusi.size());
    if (interni > 0 && fuori > 0) {
        // One beside the sentence, several a line each.
        r.testo += "\n\n" + ToCls(Quanti(fuori)) +
                   (fuori == 1 ? " interno senza le due letture non \xE8 nel riparto: "
                               : " interni senza le due letture non sono nel riparto:\n") +
                   riparto.ElencoEsclusi() + ".";
        r.avviso = true;
    }
    // A formula that could not be worked out for some units billed them 0:
    // the person must know which before the slips go out.
    if (const int fallite = static_cast<int>(riparto.FormuleFallite.size()); fallite > 0) {
        r.testo += fallite == 1
                       ? "\n\nUna formula non si calcola per alcuni interni, che per quella voce "
                         "pagano 0: "
                       : "\n\nAlcune formule non si calcolano per alcuni interni, che per quelle "
                         "voci pagano 0:\n";
        r.testo += riparto.ElencoFormuleFallite() + ".";
        r.avviso = true;
    }
    // An item of a use no billed unit has bills nobody: its amount is not
    // among the items above. Said, not warned of: a tariff's items for uses
    // the condominium lacks are no fault.
    if (const int senzaInterni = riparto.ContaVociSenzaInterni(); interni > 0 && senzaInterni > 0)
        r.testo += "\n\n" + ToCls(Quanti(senzaInterni)) +
                   (senzaInterni == 1 ? " voce non si applica a nessun interno: "
                                      : " voci non si applicano a nessun interno: ") +
                   riparto.ElencoVociSenzaInterni() + ".";
    // Without a final reading the calculation pairs no unit: the bill stays
    // whole in the residual with nobody to pay it.
    if (interni == 0) {
        r.testo += "\n\nNessun interno ha sia la lettura iniziale sia quella finale: la fattura "
                   "resta tutta nel residuo, senza interni a cui ripartirla.";
        r.avviso = true;
    }
    return r;
}

// A print that did not come out: what failed, then where and why when the
// reason was kept.
void AvvisaStampaFallita(const AnsiString& cosa, const AnsiString& dove, const AnsiString& motivo) {
    const AnsiString perche = AfterColon(WithoutFinalStops(motivo));
    AppWarning(perche.IsEmpty() ? cosa + "." : cosa + dove + ": " + perche + ".",
               Application->Title());
}

// The zoom factor of one direction; a factor of 0 counts as none.
double Fattore(double zoom) {
    return zoom > 0 ? zoom : 1.0;
}

int Dividi(int pixels, double zoom) {
    return static_cast<int>(std::lround(pixels / Fattore(zoom)));
}

int Moltiplica(int pixels, double zoom) {
    return static_cast<int>(std::lround(pixels * Fattore(zoom)));
}

// The variables a print offers as cell macros: its first variable set.
const quilbase::clsStrings* PrimoInsieme(clsStampa* stampa) {
    const quilbase::clsCollection<quilbase::clsStrings, int>* sets = nullptr;
    if (auto* b = dynamic_cast<clsStampaBollettini*>(stampa)) sets = &b->Sets();
    if (auto* p = dynamic_cast<clsStampaBollettiniPostali*>(stampa)) sets = &p->Sets();
    if (!sets || sets->Count() == 0) return nullptr;
    return sets->GetValue(0);
}

// The room a template cell has on the preview's page, in dmm, as the
// template print places it (clsStampaModulo::CellRoom): from the corner of
// the left and top margins, into the right and bottom ones (the default
// slips' last frame reaches there), never past the sheet as it lies, and
// down a page of several slips, within the cell's slip.
struct Spazio {
    int larghezza, altezza;
    // Down the page the room is the slip's.
    bool schede;
};

Spazio SpazioDellaPagina(const TQuilGrid& g) {
    const clsStampaModulo::Room room = clsStampaModulo::CellRoom(g);
    return {room.width, room.height, room.banded};
}

// Where a cell's room along one side ends, for a sentence, inside it or out
// of it: "nel foglio (dal margine sinistro, ", "dalla sua scheda (dal suo
// inizio, ".
clsString Confine(const Spazio& spazio, bool orizzontale, bool dentro) {
    if (!orizzontale && spazio.schede)
        return dentro ? "nella sua scheda (dal suo inizio, " : "dalla sua scheda (dal suo inizio, ";
    return clsString(dentro ? "nel foglio (" : "dal foglio (") +
           (orizzontale ? "dal margine sinistro, " : "dal margine superiore, ");
}

// A position along one side that keeps a cell of that size on the page;
// one larger than the page starts at its edge.
int DentroLaPagina(int posizione, int misura, int spazio) {
    return std::clamp(posizione, 0, std::max(0, spazio - misura));
}

// What a cell's place or size takes for the cell to stay on the page of the
// print shown, the other field of its side as the current row holds it, in
// the words a refusal says after "vi si scrive"; empty when the typed value
// keeps it there, or while no print is shown.
clsString FuoriPagina(PaginaStampe& f, const std::string& campo, const clsString& testo) {
    if (!f.StampaCorrente) return clsString();
    const bool orizzontale = campo == "X" || campo == "W";
    const bool posizione = campo == "X" || campo == "Y";
    const char* altro = campo == "X" ? "W" : campo == "W" ? "X" : campo == "Y" ? "H" : "Y";
    const Spazio spazio = SpazioDellaPagina(*f.grdPrint);
    const int lato = orizzontale ? spazio.larghezza : spazio.altezza;
    const int resto =
        f.Telaio().Find<TZorvanDataSet>("tblCelleModulo")->GetIntFieldByName(altro, kCurrentRow, kPlainField);
    const std::int64_t valore = quilbase::Atol32(testo.c_str());
    if (valore + resto <= lato) return clsString();
    const auto limite = [](int v) { return formati::Testo(formati::Formato::Limite, v); };
    const clsString cella = posizione ? clsString(orizzontale ? "larga " : "alta ") + limite(resto)
                                      : clsString("a ") + altro + " " + limite(resto);
    return "un numero da 0 a " + limite(std::max(0, lato - resto)) + ", perch\xE9 la cella, " +
           cella + ", resti " + Confine(spazio, orizzontale, true) + limite(lato) +
           " decimi di mm)";
}

// A point of the preview on the step's grid: in tenths of a millimetre, cut
// to a multiple of the step in "allinea" (none when it is not a number), and
// back in pixels of the preview.
struct Agganciato {
    int xd, yd, xp, yp;
};

Agganciato Aggancia(PaginaStampe& f, int x, int y) {
    const int step = StrToIntDef(f.txtRound->Text(), 0);
    TQuilGrid& g = *f.grdPrint;
    const double zw = g.PageZoomWidth(), zh = g.PageZoomHeight();
    Agganciato a{};
    a.xd = g.PixelToDmmX(Dividi(x, zw), step);
    a.yd = g.PixelToDmmY(Dividi(y, zh), step);
    a.xp = Moltiplica(g.DmmToPixelX(a.xd, 0), zw);
    a.yp = Moltiplica(g.DmmToPixelY(a.yd, 0), zh);
    return a;
}

// Drawing cells belongs to the designer: "disegna celle" counts only while
// "configura modulo" shows it.
bool InDisegno(const PaginaStampe& f) {
    return f.ckConfiguraModulo->State() == cbChecked && f.ckDisegnaCelle->State() == cbChecked;
}

// What a template's name must be, in the words after "vi si scrive": a
// template is known by its name, so none is empty and none is another's.
// Empty when nome may name the template whose key is chiave (0: one still
// to be made).
clsString NomeModuloRifiutato(TZorvanArchive& archive, const clsString& nome, int chiave) {
    clsString n = nome;
    n.TrimBlanks();
    if (n.IsEmpty()) return "un nome: un modulo di stampa si riconosce dal suo nome";
    if (NomeInUso(archive, kModuliNominati, n, chiave))
        return "un nome che nessun altro modulo di stampa ha: \"" + n + "\" c'\xE8 gi\xE0";
    return clsString();
}

} // namespace

PaginaStampe::PaginaStampe(Cornice& cornice)
    : Pagina(cornice, {&mainnimbra::righe::kStampe}),
      grdPrint(cornice.Find<TQuilGrid>("grdPrint")),
      panAnteprima(cornice.Find<TPanel>("panAnteprima")),
      lblNessunaStampa(cornice.Find<TLabel>("lblNessunaStampa")),
      scbAnteprimaO(cornice.Find<TScrollBar>("scbAnteprimaO")),
      scbAnteprimaV(cornice.Find<TScrollBar>("scbAnteprimaV")),
      shp(cornice.Find<TShape>("shp")),
      newShape(cornice.Find<TShape>("newShape")),
      hline(cornice.Find<TShape>("hline")),
      vline(cornice.Find<TShape>("vline")),
      tlbAnteprima(cornice.Find<TToolBar>("tlbAnteprima")),
      cmdPrimaPagina(cornice.Find<TToolButton>("cmdPrimaPagina")),
      cmdPaginaPrecedente(cornice.Find<TToolButton>("cmdPaginaPrecedente")),
      cmdPaginaSeguente(cornice.Find<TToolButton>("cmdPaginaSeguente")),
      cmdUltimaPagina(cornice.Find<TToolButton>("cmdUltimaPagina")),
      cmdRefresh(cornice.Find<TToolButton>("cmdRefresh")),
      cmdZoom(cornice.Find<TToolButton>("cmdZoom")),
      lgcModulo(cornice.Find<TQuilGridContainer>("lgcModulo")),
      lgcMacro(cornice.Find<TQuilGridContainer>("lgcMacro")),
      cmdMacro(cornice.Find<TButton>("cmdMacro")),
      cmdSfondo(cornice.Find<TButton>("cmdSfondo")),
      txtTestoCella(cornice.Find<TZorvanMemo>("txtTestoCella")),
      ckConfiguraModulo(cornice.Find<TZorvanCheckBox>("ckConfiguraModulo")),
      panConfiguraModulo(cornice.Find<TPanel>("panConfiguraModulo")),
      rdgSubKey(cornice.Find<TZorvanRadioGroup>("rdgSubKey")),
      ckDisegnaCelle(cornice.Find<TZorvanCheckBox>("ckDisegnaCelle")),
      ckRuler(cornice.Find<TZorvanCheckBox>("ckRuler")),
      txtRound(cornice.Find<TZorvanEdit>("txtRound")),
      popCelle(cornice.Find<TPopupMenu>("popCelle")),
      pdf(cornice.Find<TWPPDFPrinter>("pdf")),
      prnt(cornice.Find<TPrintDialog>("prnt")),
      prntSetup(cornice.Find<TPrinterSetupDialog>("prntSetup")),
      risposte_(std::make_unique<clsRisposte>()),
      merge_(cornice.Find<TZorvanClient>("merge")),
      dlgImport_(cornice.Find<TOpenDialog>("dlgImport")),
      dlgSavePDF_(cornice.Find<TSaveDialog>("dlgSavePDF")) {
    Collega();
}

PaginaStampe::~PaginaStampe() {
    delete StampaCorrente;
}

void PaginaStampe::Mostrata(TTabSheet*) {
    CreaStampa();
}

void PaginaStampe::Collega() {
    Comanda<PaginaStampe>({
        {"actRicalcola", &PaginaStampe::actRicalcolaExecute},
        {"actImpostaStampante", &PaginaStampe::actImpostaStampanteExecute},
        {"actStampa", &PaginaStampe::actStampaExecute},
        {"actPDF", &PaginaStampe::actPDFExecute},
        {"actCopiaStampa", &PaginaStampe::actCopiaStampaExecute},
        {"actDuplicaModulo", &PaginaStampe::actDuplicaModuloExecute},
        {"actEsportaModulo", &PaginaStampe::actEsportaModuloExecute},
        {"actImportaModulo", &PaginaStampe::actImportaModuloExecute},
        {"actStileModulo", &PaginaStampe::actStileModuloExecute},
    });
    auto* moduli = cornice_.Find<TZorvanDataSet>("tblModuli");
    moduli->OnCursorChanged = [this](TObject* s) { tblModuliCursorChanged(s); };
    moduli->OnBeforeNewRecord = [this](TObject* s) { tblModuliBeforeNewRecord(s); };
    // A name typed or pasted in the list, or in any field of it.
    moduli->SetInputCheck("Nome", [this](const clsString& nome, const TZorvanDataSet::RowValue& riga) {
        return NomeModuloRifiutato(cornice_.Archivio(), nome, riga("idModulo").ToInt());
    });
    // The rows read again after a command: the print shown is built once,
    // after them, and a refused calculation is said by its line alone.
    cornice_.DopoRilettura([this] {
        if (cornice_.PaginaAttiva() != Foglio()) return;
        const quilbase::clsFlagScope tace(stampaTace_);
        CreaStampa();
    });
    // A command that moved the list's cursor, the condominium or the bill
    // without a build (a list read again, another archive opened).
    cornice_.DopoComando([this] { Allinea(); });
    grdPrint->OnClickCell = [this](TObject* s, GTableCell* c) { grdPrintClickCell(s, c); };
    grdPrint->OnDblClickCell = [this](TObject* s, GTableCell* c) { grdPrintDblClickCell(s, c); };
    grdPrint->OnSelectPage = [this](TObject* s, int page) { grdPrintSelectPage(s, page); };
    grdPrint->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        imgPrintMouseDown(s, b, sh, x, y);
    };
    grdPrint->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) {
        imgPrintMouseMove(s, sh, x, y);
    };
    grdPrint->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        imgPrintMouseUp(s, b, sh, x, y);
    };
    // Disabled as built: a press on the cell cursor reaches the preview.
    for (TShape* s : {shp, newShape}) {
        s->OnMouseDown = [this](TObject* o, TMouseButton b, TShiftState sh, int x, int y) {
            shpMouseDown(o, b, sh, x, y);
        };
    }

    // The preview scrolls its page through the view's bars, and keeps them
    // to the page's size and the view's; Ctrl+wheel zooms as cmdZoom does.
    grdPrint->SetScrollBars(scbAnteprimaO, scbAnteprimaV);
    panAnteprima->OnResize = [this](TObject*) { grdPrint->UpdateView(); };
    grdPrint->OnZoom = [this](TObject*) { cmdZoom->SetDown(grdPrint->AutoZoom()); };

    cmdPrimaPagina->OnClick = [this](TObject*) { grdPrint->ShowFirstPage(); };
    cmdPaginaPrecedente->OnClick = [this](TObject*) { grdPrint->ShowPreviousPage(); };
    cmdPaginaSeguente->OnClick = [this](TObject*) { grdPrint->ShowNextPage(); };
    cmdUltimaPagina->OnClick = [this](TObject*) { grdPrint->ShowLastPage(); };
    cmdRefresh->OnClick = [this](TObject*) { CreaStampa(); };
    cmdZoom->OnClick = [this](TObject*) {
        grdPrint->ZoomToFit(cmdZoom->Down());
        CreaStampa();
    };

    ckConfiguraModulo->OnClick = [this](TObject* s) { ckConfiguraModuloClick(s); };
    ckDisegnaCelle->OnClick = [this](TObject* s) { ckDisegnaCelleClick(s); };
    ckRuler->OnClick = [this](TObject* s) { ckRulerClick(s); };
    cmdMacro->OnClick = [this](TObject* s) { cmdMacroClick(s); };
    for (const char* item : {"cmnDuplicaCellaSotto", "cmnDuplicaCellaDestra",
                             "cmnDuplicaCellaSopra", "cmnDuplicaCellaSinistra"})
        cornice_.Find<TMenuItem>(item)->OnClick = [this](TObject* s) { cmnDuplicaCellaSottoClick(s); };
    cornice_.Find<TMenuItem>("cmnEliminaCella")->OnClick = [this](TObject* s) { cmnEliminaCellaClick(s); };

    // A cell edited in the designer's fields shows in the preview once the
    // field is left (the edits write their field as they lose the focus).
    cornice_.Find<TZorvanDataSet>("tblCelleModulo")->OnAfterSaveField = [this](TObject*, const clsString&) {
        celleCambiate_ = true;
    };
    // Enter confirms a field as Tab does: the next field takes the focus.
    for (TQuilGridContainer* strip : {lgcModulo, lgcMacro})
        for (int i = 0; i < strip->ControlCount(); ++i)
            if (auto* edit = dynamic_cast<TZorvanEdit*>(strip->Controls(i))) {
                edit->OnExit = [this](TObject*) { CellaConfermata(); };
                edit->OnKeyDown = [this, edit](TObject*, WORD& key, TShiftState shift) {
                    if (key != VK_RETURN || shift.Contains(ssShift) || shift.Contains(ssCtrl) ||
                        shift.Contains(ssAlt))
                        return;
                    key = 0;
                    cornice_.Finestra().SelectNext(edit, true, true);
                };
            }
    txtTestoCella->OnExit = [this](TObject*) { CellaConfermata(); };
    // A cell's text typed anywhere (its field, its memo, the cells' grid) is
    // refused when the print could not read it.
    cornice_.Find<TZorvanDataSet>("tblCelleModulo")->SetInputCheck("Testo", [this](const clsString& testo) {
        return clsStampaModulo::WhyUnreadable(
            cornice_.Archivio(), StampaCorrente ? PrimoInsieme(StampaCorrente) : nullptr, testo);
    });
    // A cell's place and size typed anywhere keep it on the page of the
    // print shown.
    for (const char* campo : {"X", "W", "Y", "H"})
        cornice_.Find<TZorvanDataSet>("tblCelleModulo")
            ->SetInputCheck(campo, [this, campo](const clsString& testo) {
                return FuoriPagina(*this, campo, testo);
            });
}

void PaginaStampe::CellaConfermata() {
    if (celleCambiate_) CreaStampa();
}

// --- The print ---------------------------------------------------------------------

int PaginaStampe::CreaStampa() {
    if (stampaIniziale_) {
        stampaIniziale_ = false;
        return 0;
    }
    if (cornice_.Rileggendo() || calcolando_) return 0;
    shp->SetVisible(false);
    CellaCorrente = nullptr;
    if (cornice_.PaginaAttiva() != Foglio()) return 1;
    celleCambiate_ = false;
    costruita_ = Scelto();
    try {
        delete StampaCorrente;
        StampaCorrente = nullptr;
        auto* moduli = cornice_.Find<TZorvanDataSet>("tblModuli");
        const int idSubKey = moduli->GetIntFieldByName("idSubKey", kCurrentRow, kPlainField);
        const int idModulo = costruita_->modulo;
        const int idRiparto = costruita_->riparto;
        if (idModulo == 0) {
            SvuotaAnteprima(NessunModulo());
            return 1;
        }
        if (idRiparto == 0) {
            const AnsiString condominio = ToAnsi(
                cornice_.Find<TZorvanDataSet>("tblCondomini")->GetTextFieldByName(CAMPO(Condomini, Nome), kCurrentRow, kPlainField));
            SvuotaAnteprima(
                condominio.IsEmpty()
                    ? AnsiString("Nessun condominio scelto: non c'\xE8 niente da stampare.")
                    : "Il condominio " + condominio + " non ha riparti da stampare.");
            return 1;
        }
        clsRiparto* riparto = nullptr;
        const clsStampaBollettiniPostali* postali = nullptr;
        switch (idSubKey) {
        case 0: {
            auto* s = new clsStampaRiparto(&cornice_.Archivio(), idModulo, idRiparto);
            StampaCorrente = s;
            riparto = &s->Riparto();
            break;
        }
        case 1: {
            auto* s = new clsStampaBollettini(&cornice_.Archivio(), idModulo, idRiparto);
            StampaCorrente = s;
            riparto = &s->Riparto();
            break;
        }
        case 2: {
            auto* s = new clsStampaBollettiniPostali(&cornice_.Archivio(), idModulo, idRiparto);
            StampaCorrente = s;
            riparto = &s->Riparto();
            postali = s;
            break;
        }
        default:
            SvuotaAnteprima(
                "Il modulo " + ToAnsi(moduli->GetTextFieldByName("Nome", kCurrentRow, kPlainField)) +
                " non \xE8 di un tipo che so stampare: sceglilo in \"Tipo di modulo\".");
            return 1;
        }
        // A refused calculation prints nothing: a print over it would bill
        // amounts that do not add up to the bill.
        riparto->Risposte = risposte_.get();
        bool calcolato = false;
        {
            const quilbase::clsFlagScope calcolando(calcolando_);
            calcolato = riparto->Calcola();
        }
        if (!calcolato) {
            const AnsiString perche = CalcoloRifiutato(*riparto);
            if (!stampaTace_ && !riparto->RispostaRicordata())
                AppWarning(perche, Application->Title());
            SvuotaAnteprima(perche);
            return 1;
        }
        StampaCorrente->AttachPrinter(grdPrint, false, clsString(), 0);
        StampaCorrente->Print(idRiparto);
        // Postal slips without one slip would be a blank page. A calculation
        // that went through bills its positive total over the instalments,
        // the last taking what is left, so only an apportionment without
        // instalments has none.
        if (postali && postali->Sets().Count() == 0) {
            SvuotaAnteprima("Il riparto non ha rate: aggiungi almeno una rata.");
            return 1;
        }
        MostraAnteprima();
        AvvisaCoordinata(*riparto);
        // Another print is read from its start; the same one built again (a
        // cell edited, the zoom, the refresh) stays where it was scrolled to.
        if (stampaMostrata_ != std::pair(idModulo, idRiparto)) grdPrint->ScrollView(0, 0);
        stampaMostrata_ = {idModulo, idRiparto};
        // A sheet no device can draw (too large, margins that leave it no
        // room) shows the line saying why in the preview's place, never the
        // picture of another print, and paper and PDF refuse with it; the
        // print stays, so its style can still be opened and put right.
        if (const clsString perche = grdPrint->SheetRefusal(); !perche.IsEmpty()) {
            // No cell is there to double-click: the way to the page is named.
            NascondiAnteprima(ToAnsi(perche) +
                              "\n\nLa pagina e i suoi margini si cambiano con \"" +
                              cornice_.Find<TAction>("actStileModulo")->Caption() + "\" nel menu Stampe.");
        } else if (!grdPrint->DrawFailure().IsEmpty()) {
            // One the screen alone cannot show (no memory for its picture)
            // may still go to paper or PDF.
            AppWarning("Non riesco a mostrare la stampa: " + AfterColon(ToAnsi(grdPrint->DrawFailure())),
                       Application->Title());
        }
    } catch (const Exception& e) {
        // A print cut short by an error would show part of a bill.
        const AnsiString perche = "Si \xE8 verificato un errore!\n\n" + e.Message();
        AppWarning(perche, Application->Title());
        SvuotaAnteprima(perche);
    }
    return 1;
}

void PaginaStampe::AvvisaCoordinata(const clsRiparto& riparto) {
    const clsString iban = riparto.Variabili.ValueOf("cond_IBAN");
    const clsString avviso =
        coordinata::Avviso(riparto.Variabili.ValueOf("cond_Nome"), iban);
    if (avviso.IsEmpty() || !ibanDetti_.emplace(riparto.idCondominio, iban.ToStd()).second) return;
    AppWarning(ToAnsi(avviso), Application->Title());
}

void PaginaStampe::SvuotaAnteprima(const AnsiString& motivo) {
    // Its destructor stores the module's configuration, as every rebuild
    // does, and raises nothing.
    delete StampaCorrente;
    StampaCorrente = nullptr;
    NascondiAnteprima(motivo);
}

void PaginaStampe::NascondiAnteprima(const AnsiString& motivo) {
    nessunaStampa_ = motivo;
    grdPrint->SetVisible(false);
    lblNessunaStampa->SetCaption(motivo);
    lblNessunaStampa->SetVisible(true);
    stampaMostrata_ = {0, 0};
    grdPrint->UpdateView();
    cornice_.ScriviStato(AnsiString(), 2);
    ScriviStatoStampa(clsString());
}

void PaginaStampe::MostraAnteprima() {
    nessunaStampa_ = AnsiString();
    lblNessunaStampa->SetVisible(false);
    grdPrint->SetVisible(true);
    grdPrint->UpdateView();
    // A picture the print names that cannot be drawn (not there, of a kind
    // not read, not decoded) is drawn as nothing: the status line says why,
    // once, not a box at every build (paper and PDF stop on it with the
    // same words).
    // So is a bar code cell that draws no bars: its text holds what Code 39
    // has not, or the cell has no room for them.
    // So is a cell the sheet's edge cuts. A bar code that writes small
    // letters as capitals is drawn, and said when nothing is missing.
    const clsString immagine = grdPrint->PictureFailure();
    AnsiString celle = FirstToken(CelleLasciateFuori(), '\n');
    if (const clsString maiuscole = grdPrint->BarCodeCapitals();
        celle.IsEmpty() && !maiuscole.IsEmpty())
        celle = "Codice a barre in maiuscole: " + ToAnsi(maiuscole) + ".";
    ScriviStatoStampa(immagine, immagine.IsEmpty() ? celle : AnsiString());
}

void PaginaStampe::ScriviStatoStampa(const clsString& immagine, const AnsiString& celle) {
    const AnsiString testo = cornice_.TestoStato(immagine, celle);
    if (cornice_.Stato(0) != testo) cornice_.ScriviStato(testo, 0);
}

AnsiString PaginaStampe::NessunModulo() const {
    // An empty list has nothing to choose from: the ways to one are named.
    if (cornice_.Find<TZorvanDataSet>("tblModuli")->GetRowCount() <= 0)
        return "Non c'\xE8 nessun modulo di stampa: creane uno con \"" +
               cornice_.Find<TAction>("actNew")->Caption() +
               "\" o importane uno con \"" +
               cornice_.Find<TAction>("actImportaModulo")->Caption() + "\".";
    return "Nessun modulo di stampa scelto: scegline uno dall'elenco.";
}

PaginaStampe::Soggetto PaginaStampe::Scelto() const {
    const auto chiave = [this](const char* dataSet, const char* campo) {
        return cornice_.Find<TZorvanDataSet>(dataSet)->GetIntFieldByName(campo, kCurrentRow, kPlainField);
    };
    return {chiave("tblModuli", "idModulo"), cornice_.CondominioScelto(),
            chiave("tblRiparti", CAMPO(Riparti, idRiparto)), cornice_.Archivio().GetLoadCount()};
}

void PaginaStampe::Allinea() {
    if (cornice_.PaginaAttiva() == Foglio() && costruita_ != Scelto()) CreaStampa();
}

AnsiString PaginaStampe::CelleLasciateFuori() {
    AnsiString detto;
    for (const TQuilGrid::TLeftOut& fuori : grdPrint->LeftOut()) {
        const char* cosa = fuori.kind == TQuilGrid::TLeftOut::kBarCode
                               ? "Codice a barre non disegnato: "
                               : "Cella tagliata: ";
        AnsiString frase = cosa + ToAnsi(fuori.why) + ".";
        if (fuori.others > 0)
            frase += " Come questa, " +
                     (fuori.others == 1 ? AnsiString("un'altra cella")
                                        : "altre " + Quanti(fuori.others) + " celle") +
                     ".";
        detto += (detto.IsEmpty() ? "" : "\n") + frase;
    }
    return detto;
}

bool PaginaStampe::StampaPronta() {
    Allinea();
    if (StampaCorrente && nessunaStampa_.IsEmpty()) return true;
    AppWarning(nessunaStampa_.IsEmpty() ? AnsiString("La stampa non \xE8 ancora pronta.")
                                        : nessunaStampa_,
               Application->Title());
    return false;
}

void PaginaStampe::tblModuliCursorChanged(TObject*) {
    CreaStampa();
}

void PaginaStampe::actRicalcolaExecute(TObject*) {
    // An instalment left empty is no instalment.
    cornice_.TogliRigheVuote();
    const int id = cornice_.Find<TZorvanDataSet>("tblRiparti")
                       ->GetIntFieldByName(CAMPO(Riparti, idRiparto), kCurrentRow, kPlainField);
    if (id <= 0) {
        AppInformation("Non c'\xE8 un riparto da calcolare: aggiungine uno con + e scegline "
                       "la tariffa e le letture.",
                       kTitoloCalcolo);
        return;
    }
    // A calculation asked for asks its questions again.
    risposte_->Dimentica(id);
    clsRiparto riparto(&cornice_.Archivio(), id);
    riparto.Risposte = risposte_.get();
    bool calcolato = false;
    {
        const quilbase::clsFlagScope calcolando(calcolando_);
        calcolato = riparto.Calcola();
    }
    if (!calcolato) {
        // The preview behind the box shows the same refusal, not a table
        // built before.
        if (cornice_.PaginaAttiva() == Foglio()) {
            const quilbase::clsFlagScope tace(stampaTace_);
            CreaStampa();
        }
        AppWarning(CalcoloRifiutato(riparto), kTitoloCalcolo);
        return;
    }
    const Riepilogo riepilogo = RiepilogoCalcolo(riparto);
    if (riepilogo.avviso)
        AppWarning(ToAnsi(riepilogo.testo), kTitoloCalcolo);
    else
        AppInformation(ToAnsi(riepilogo.testo), kTitoloCalcolo);
}

void PaginaStampe::actImpostaStampanteExecute(TObject*) {
    if (prntSetup->Execute()) CreaStampa();
}

void PaginaStampe::actStampaExecute(TObject*) {
    // The print is the one the page Stampe shows: from another page, there first.
    if (cornice_.PaginaAttiva() != Foglio()) cornice_.MostraScheda(Foglio());
    if (!StampaPronta()) return;
    clsMouseWait wait;
    prnt->SetOptions(TPrintDialogOptions{poPageNums, poWarning});
    prnt->SetFromPage(1);
    prnt->SetMinPage(1);
    prnt->SetToPage(grdPrint->TotalPages());
    prnt->SetMaxPage(grdPrint->TotalPages());
    if (!prnt->Execute()) return;
    // A file chosen in place of a printer is written as any file is.
    const AnsiString file = Printer()->FileName();
    if (!file.IsEmpty() && !scritture::Ammessa(cornice_, "actStampa", file)) return;
    int from = 1, to = -1;
    switch (prnt->PrintRange()) {
    case prAllPages:
        break;
    case prPageNums:
        from = prnt->FromPage();
        to = prnt->ToPage();
        break;
    case prSelection: // not offered
        return;
    }
    // Why nothing or only part came out (no printer, a file that cannot be
    // written, a page that cannot be drawn), for the warning. The engine
    // raises for every page it could not print, so a print that answers
    // pages printed them all.
    AnsiString motivo;
    const bool stampato = quilbase::KeepingReason(false, motivo, [&] {
        return grdPrint->PrintAll(grdPrint->PrintTitle(), prnt->Copies(), false, from, to, nullptr,
                                  nullptr) > 0;
    });
    if (!stampato) {
        AvvisaStampaFallita("Non riesco a stampare", AnsiString(), motivo);
        return;
    }
    // A print that went to a file rather than to paper says where it is;
    // one that left cells out says which.
    const AnsiString dove = file.IsEmpty() ? AnsiString("Ho mandato la stampa alla stampante")
                                           : "Ho scritto la stampa nel file " + file;
    if (const AnsiString fuori = CelleLasciateFuori(); !fuori.IsEmpty())
        AppWarning(dove + ", ma senza queste celle:\n\n" + fuori, Application->Title());
    else if (!file.IsEmpty())
        AppInformation(dove + ".");
}

void PaginaStampe::actPDFExecute(TObject*) {
    // The print is the one the page Stampe shows: from another page, there first.
    if (cornice_.PaginaAttiva() != Foglio()) cornice_.MostraScheda(Foglio());
    if (!StampaPronta()) return;
    clsMouseWait wait;
    // The last PDF written, which the next dialog starts beside.
    const AnsiString ultimo = dlgSavePDF_->FileName();
    dlgSavePDF_->SetFileName(NomePdf());
    const AnsiString file = ScegliPdf();
    if (file.IsEmpty()) {
        dlgSavePDF_->SetFileName(ultimo);
        return;
    }
    pdf->SetFileName(file);
    // Why no file came out, for the warning: a file the PDF writer cannot
    // create says the system's reason (EPrinter).
    AnsiString motivo;
    const bool scritto = quilbase::KeepingReason(false, motivo, [&] {
        if (grdPrint->TotalPages() <= 0) return false;
        return grdPrint->PrintAll(pdf, 0, {}, nullptr, nullptr) > 0 &&
               FileExists(pdf->FileName());
    });
    if (!scritto) {
        AvvisaStampaFallita("Non riesco a creare il file PDF", " " + file, motivo);
        // The next dialog starts where the last PDF went, not in a folder
        // that took none.
        dlgSavePDF_->SetFileName(ultimo);
        return;
    }
    // A file short of cells says which before it is opened.
    if (const AnsiString fuori = CelleLasciateFuori(); !fuori.IsEmpty())
        AppWarning("Ho scritto il file PDF " + pdf->FileName() + ", ma senza queste celle:\n\n" +
                       fuori,
                   Application->Title());
    if (!ShellOpen(pdf->FileName()))
        AppInformation("Ho scritto il file PDF " + pdf->FileName() +
                           ", ma non riesco ad aprirlo: nessun programma per i PDF.",
                       Application->Title());
}

AnsiString PaginaStampe::ScegliPdf() {
    return scritture::Scegli(cornice_, "actPDF");
}

AnsiString PaginaStampe::NomePdf() {
    auto* moduli = cornice_.Find<TZorvanDataSet>("tblModuli");
    std::string nome = moduli->GetTextFieldByName("Nome", kCurrentRow, kPlainField).ToStd();
    const std::string condominio =
        cornice_.Find<TZorvanDataSet>("tblCondomini")->GetTextFieldByName(CAMPO(Condomini, Nome), kCurrentRow, kPlainField).ToStd();
    if (!condominio.empty()) nome += (nome.empty() ? "" : " ") + condominio;
    // A separator or a control character in the names would make another path.
    for (char& c : nome)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < ' ') c = '-';
    // The folder of the last PDF while it is there; else the dialog's own start.
    const AnsiString ultima = ExtractFilePath(dlgSavePDF_->FileName());
    const AnsiString cartella =
        !ultima.IsEmpty() && DirectoryExists(ultima) ? ultima : AnsiString();
    return cartella + AnsiString(nome.empty() ? std::string("Stampa") : nome) + ".pdf";
}

bool PaginaStampe::CopiaStampa() {
    bool copiata = false;
    {
        clsMouseWait wait;
        copiata = grdPrint->CopyToClipBoard();
    }
    if (!copiata)
        AppWarning("Non ho copiato la stampa negli appunti: non ha testo da copiare.",
                   Application->Title());
    return copiata;
}

void PaginaStampe::CopiaNegliAppunti() {
    if (!StampaPronta() || !CopiaStampa()) return;
    AppInformation(
        "Ho copiato la stampa negli appunti.\r\rPuoi usare 'incolla speciale' nel "
        "tuo foglio di calcolo, usando il carattere di tabulazione come separatore.");
}

void PaginaStampe::actCopiaStampaExecute(TObject*) {
    // The print is the one the page Stampe shows: from another page, there first.
    if (cornice_.PaginaAttiva() != Foglio()) cornice_.MostraScheda(Foglio());
    if (!StampaPronta()) return;
    clsMouseWait wait;
    if (Chiedi("Copio la stampa negli appunti?")) CopiaStampa();
}

void PaginaStampe::grdPrintClickCell(TObject*, GTableCell* cell) {
    if (!cell || !StampaCorrente) return;
    cornice_.Find<TZorvanDataSet>("tblCelleModulo")
        ->FindRowByIntName("idCellaModulo", cell->SourceId, TZorvanDataSet::dsFindFirst);
}

void PaginaStampe::grdPrintDblClickCell(TObject*, GTableCell* cell) {
    if (!cell || !StampaCorrente) return;
    if (TQuilStyle* style = cell->GetStyleP()) ModificaStile(style);
}

void PaginaStampe::actStileModuloExecute(TObject*) {
    // The template is the one the page Stampe shows: from another page, there first.
    if (cornice_.PaginaAttiva() != Foglio()) cornice_.MostraScheda(Foglio());
    // A print whose sheet cannot be drawn is there all the same: its page
    // is what to put right.
    if (!StampaCorrente && !StampaPronta()) return;
    // Its page is reached through any style of it: a page whose margins
    // leave no room shows no cell to double-click.
    TQuilStyle* style = CellaCorrente ? CellaCorrente->GetStyleP() : nullptr;
    if (!style) style = grdPrint->GetStyleP(0);
    if (!style) {
        AppWarning("Il modulo " + ToAnsi(StampaCorrente->ModuleName()) + " non ha stili.",
                   Application->Title());
        return;
    }
    ModificaStile(style);
}

void PaginaStampe::ModificaStile(TQuilStyle* style) {
    if (!frmStyle) frmStyle = new TfrmStyle(Application);
    // Only "Salva" keeps what the dialog changed: closed any other way it
    // has given the style and the page back, and the preview shows them as
    // they were. What the dialog raises goes on to the event loop.
    // A template's page keeps its cells on it: one that would leave them
    // out is not saved.
    auto* modulo = dynamic_cast<clsStampaModulo*>(StampaCorrente);
    const TfrmStyle::TControlloPagina controllo =
        modulo ? TfrmStyle::TControlloPagina([modulo] { return modulo->PageRefusal(); })
               : TfrmStyle::TControlloPagina();
    if (!frmStyle->Modifica(grdPrint, style, controllo)) {
        grdPrint->Invalidate();
        return;
    }
    // Built again over the configuration stored with the module: the page
    // fields decide how the print falls into pages.
    if (!StampaCorrente->SaveConfiguration())
        AppWarning("Non riesco a salvare lo stile nel modulo " +
                   ToAnsi(StampaCorrente->ModuleName()) + ": l'archivio non l'ha accettato.");
    CreaStampa();
}

void PaginaStampe::grdPrintSelectPage(TObject*, int page) {
    cornice_.ScriviStato("pagina " + Numero(page + 1) + "/" + Numero(grdPrint->TotalPages()), 2);
}

void PaginaStampe::shpMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    grdPrint->ChangeClickedCell();
}

// --- The designer -------------------------------------------------------------------

void PaginaStampe::MuoviGuide(int x, int y) {
    vline->SetBounds(x + grdPrint->Left(), 0, 1, grdPrint->Height());
    hline->SetBounds(0, y + grdPrint->Top(), grdPrint->Width(), 1);
    if (!newShape->Visible()) return;
    if (CellaCorrente) {
        const double zw = grdPrint->PageZoomWidth(), zh = grdPrint->PageZoomHeight();
        const TRect& r = CellaCorrente->Rect;
        newShape->SetBounds(Moltiplica(r.Left, zw) + x - MouseX + grdPrint->Left(),
                            Moltiplica(r.Top, zh) + y - MouseY + grdPrint->Top(),
                            Moltiplica(r.Width(), zw), Moltiplica(r.Height(), zh));
    } else {
        newShape->SetBounds(MouseX + grdPrint->Left(), MouseY + grdPrint->Top(), x - MouseX,
                            y - MouseY);
    }
}

void PaginaStampe::imgPrintMouseDown(TObject*, TMouseButton, TShiftState, int x, int y) {
    CellaCorrente = grdPrint->GetCellAt(x, y);
    if (CellaCorrente) grdPrintClickCell(grdPrint, CellaCorrente);
    MouseX = x;
    MouseY = y;
    // A cell pressed in drawing mode goes the way the pointer goes on the
    // step's grid, from the press's place on it as from every move's: a
    // drag along one side does not move it a step along the other.
    if (CellaCorrente && InDisegno(*this)) {
        const Agganciato a = Aggancia(*this, x, y);
        MouseX = a.xp;
        MouseY = a.yp;
    }
    newShape->SetVisible(InDisegno(*this));
    MuoviGuide(x, y);
}

void PaginaStampe::imgPrintMouseMove(TObject*, TShiftState shift, int x, int y) {
    const Agganciato a = Aggancia(*this, x, y);
    const int xd = a.xd, yd = a.yd, xp = a.xp, yp = a.yp;
    if (InDisegno(*this)) {
        MuoviGuide(xp, yp);
    } else if (shift.Contains(ssLeft) && MouseX >= 0) {
        // A preview that fills its page cannot move: it lets go of its place first.
        if (grdPrint->Align() != alNone) grdPrint->SetAlign(alNone);
        grdPrint->SetBounds(xp + grdPrint->Left() - MouseX, yp + grdPrint->Top() - MouseY,
                            grdPrint->Width(), grdPrint->Height());
    }
    cornice_.ScriviStato("x=" + Numero(xd) + " y=" + Numero(yd) + " decimi di mm", 1);
}

void PaginaStampe::imgPrintMouseUp(TObject*, TMouseButton, TShiftState, int x, int y) {
    // The preview keeps the press and the moves of a gesture whose handler
    // raised, and why: told once, as the gesture ends.
    const AnsiString motivo = ToAnsi(grdPrint->TakeMouseError());
    if (!motivo.IsEmpty())
        AppWarning("Il clic o il trascinamento sull'anteprima non \xE8 riuscito: " + motivo + ".");
    auto* celle = cornice_.Find<TZorvanDataSet>("tblCelleModulo");
    if (InDisegno(*this) && MouseX >= 0) {
        const int step = StrToIntDef(txtRound->Text(), 0);
        const double zw = grdPrint->PageZoomWidth(), zh = grdPrint->PageZoomHeight();
        TCanvas* canvas = grdPrint->Canvas();
        newShape->SetVisible(false);
        // The cell pressed is the one that moves, wherever the pointer was let
        // go: the release's click has made the row of the cell under it
        // current. A cell of no row of the template (a referenced
        // template's, a table's) does not move.
        if (CellaCorrente) {
            const TRect r = CellaCorrente->Rect;
            const int cella = CellaCorrente->SourceId;
            const bool riga =
                cella > 0 && celle->FindRowByIntName("idCellaModulo", cella,
                                                     TZorvanDataSet::dsFindFirst) >= 0;
            // The distance the outline was dragged; a cell that did not move
            // keeps its place whatever the step.
            const int dx = newShape->Left() - grdPrint->Left() - Moltiplica(r.Left, zw);
            const int dy = newShape->Top() - grdPrint->Top() - Moltiplica(r.Top, zh);
            auto distanza = [&](int pixels, double zoom) {
                const int d = PixelsToDmm(canvas, std::abs(Dividi(pixels, zoom)), 0);
                return pixels < 0 ? -d : d;
            };
            // Snapped, then kept on the page: a cell dragged past an edge
            // stops at it.
            const Spazio spazio = SpazioDellaPagina(*grdPrint);
            auto dove = [&](const char* posizione, const char* misura, int pixels, double zoom,
                            int room) {
                return DentroLaPagina(
                    quilbase::Snap(
                        celle->GetIntFieldByName(posizione, kCurrentRow, kPlainField) +
                            distanza(pixels, zoom),
                        step),
                    celle->GetIntFieldByName(misura, kCurrentRow, kPlainField), room);
            };
            // A move the cell's row refuses is told, and the cell stays.
            const bool mossa =
                riga && (dx != 0 || dy != 0) &&
                (dx == 0 || Scrivi(*celle, "X", dove("X", "W", dx, zw, spazio.larghezza))) &&
                (dy == 0 || Scrivi(*celle, "Y", dove("Y", "H", dy, zh, spazio.altezza)));
            if (mossa) CreaStampa();
        } else {
            const int x0 =
                PixelsToDmm(canvas, Dividi(MouseX, zw), step) - grdPrint->PageLeftMargin();
            const int y0 =
                PixelsToDmm(canvas, Dividi(MouseY, zh), step) - grdPrint->PageTopMargin();
            const int w = PixelsToDmm(canvas, Dividi(x - MouseX, zw), step);
            const int h = PixelsToDmm(canvas, Dividi(y - MouseY, zh), step);
            // Drawn from a margin or past the page's edge, the cell starts
            // and ends on the page.
            const Spazio spazio = SpazioDellaPagina(*grdPrint);
            const int left = std::clamp(x0, 0, spazio.larghezza);
            const int top = std::clamp(y0, 0, spazio.altezza);
            const int width = std::min(x0 + w, spazio.larghezza) - left;
            const int height = std::min(y0 + h, spazio.altezza) - top;
            // Drawn wholly past the page or its slip, nothing of it would
            // print: it is not made, and the person hears why.
            if (w > 2 && h > 2 && (width <= 2 || height <= 2)) {
                const bool orizzontale = width <= 2;
                AppWarning("Non disegno la cella: cadrebbe fuori " +
                           ToAnsi(Confine(spazio, orizzontale, false)) +
                           Numero(orizzontale ? spazio.larghezza : spazio.altezza) +
                           " decimi di mm).");
            } else if (width > 2 && height > 2 && celle->NewDataRow({.move = true}) >= 0) {
                // A cell whose place the archive refuses is told and goes.
                if (Scrivi(*celle, "X", left) && Scrivi(*celle, "Y", top) &&
                    Scrivi(*celle, "W", width) && Scrivi(*celle, "H", height) &&
                    Scrivi(*celle, "Stile", clsString("testo"))) {
                    celle->First();
                    celle->Last();
                    cmdMacroClick(cmdMacro);
                } else {
                    quilbase::AfterFailure(celle->DeleteRow(celle->GetCurrentRow()));
                }
            }
        }
    }
    MouseX = -1;
    MouseY = -1;
    shp->SetVisible(false);
    celle->Refresh(nmDataChanged);
}

void PaginaStampe::ckDisegnaCelleClick(TObject*) {
    const bool on = InDisegno(*this);
    hline->SetVisible(on);
    vline->SetVisible(on);
    MuoviGuide(0, 0);
}

void PaginaStampe::ckRulerClick(TObject*) {
    grdPrint->SetDrawRuler(ckRuler->State() == cbChecked);
    CreaStampa();
}

void PaginaStampe::ckConfiguraModuloClick(TObject*) {
    const bool on = ckConfiguraModulo->State() == cbChecked;
    lgcModulo->SetVisible(on);
    lgcMacro->SetVisible(on);
    // The strips lay their fields out when resized, and were filled after
    // their first size: a resize there and back places them.
    for (TQuilGridContainer* strip : {lgcModulo, lgcMacro}) {
        if (!on) continue;
        strip->SetHeight(strip->Height() + 1);
        strip->SetHeight(strip->Height() - 1);
    }
    panConfiguraModulo->SetVisible(on);
    // The designer's marks go with it: the cell cursor that follows the
    // pointer, the drawing guides and the outline.
    grdPrint->SetCellCursor(on ? shp : nullptr);
    if (!on) {
        shp->SetVisible(false);
        newShape->SetVisible(false);
    }
    ckDisegnaCelleClick(ckDisegnaCelle);
    auto* personalizza = cornice_.Find<TTabSheet>("tbsPersonalizza");
    auto* stampe = cornice_.Find<TPageControl>("pagStampe");
    // The cells' tab is there only while the designer is.
    if (on && personalizza->PageControl() != stampe) personalizza->SetPageControl(stampe);
    if (!on && personalizza->PageControl()) {
        if (stampe->ActivePage() == personalizza) stampe->SetActivePageIndex(0);
        personalizza->SetPageControl(nullptr);
        personalizza->SetParent(stampe);
        personalizza->SetVisible(false);
    }
    CreaStampa();
}

void PaginaStampe::cmdMacroClick(TObject*) {
    if (!StampaCorrente) return;
    const quilbase::clsStrings* variabili = PrimoInsieme(StampaCorrente);
    if (!variabili) return;
    quilbase::clsCStrings voci;
    for (int i = 0; i < variabili->Count(); ++i) {
        const clsString* name = variabili->GetKey(i);
        const clsString* value = variabili->GetValue(i);
        clsString voce = name ? *name : clsString();
        voce += "\t";
        if (value) voce += *value;
        voci.AddValue(voce, 1);
    }
    const int scelta = TfrmSceltaLista::ScegliDaLista(
        "Scelta macro", "Scegli la macro da aggiungere al testo della cella", voci, false, nullptr);
    if (scelta < 0 || scelta >= voci.Count()) return;
    const std::string testo = voci.Get(scelta)->ToStd();
    auto* celle = cornice_.Find<TZorvanDataSet>("tblCelleModulo");
    if (!Scrivi(*celle, "Testo", clsString(testo.substr(0, testo.find('\t')).c_str()))) return;
    // The cell's fields show the macro at once, so none of them writes the
    // old text back.
    celle->Refresh(nmDataChanged);
    CreaStampa();
}

void PaginaStampe::cmnDuplicaCellaSottoClick(TObject* sender) {
    auto* celle = cornice_.Find<TZorvanDataSet>("tblCelleModulo");
    const auto* item = dynamic_cast<TComponent*>(sender);
    const std::string name = item ? item->Name().Str() : "cmnDuplicaCellaSotto";
    const bool verticale = name == "cmnDuplicaCellaSotto" || name == "cmnDuplicaCellaSopra";
    const int segno = name == "cmnDuplicaCellaSopra" || name == "cmnDuplicaCellaSinistra" ? -1 : 1;
    const char* posizione = verticale ? "Y" : "X";
    const char* misura = verticale ? "H" : "W";
    // A copy past the sheet's edge would be cut on every print: it is not made.
    if (StampaCorrente) {
        const Spazio spazio = SpazioDellaPagina(*grdPrint);
        const int lato = verticale ? spazio.altezza : spazio.larghezza;
        const int m = celle->GetIntFieldByName(misura, kCurrentRow, kPlainField);
        const int da = celle->GetIntFieldByName(posizione, kCurrentRow, kPlainField) + segno * m;
        if (da < 0 || da + m > lato) {
            AppWarning(AnsiString("Non duplico la cella: la copia andrebbe da ") + posizione + " " +
                       Numero(da) + " a " + Numero(da + m) + " e uscirebbe " +
                       ToAnsi(Confine(spazio, !verticale, false)) + Numero(lato) +
                       " decimi di mm).");
            return;
        }
    }
    if (celle->DuplicateRow(kCurrentRow, {.reload = true}) < 0) return;
    // A copy that cannot move would lie on its cell, unseen: it goes.
    if (!Scrivi(*celle, posizione,
                celle->GetIntFieldByName(posizione, kCurrentRow, kPlainField) +
                    segno * celle->GetIntFieldByName(misura, kCurrentRow, kPlainField)))
        quilbase::AfterFailure(celle->DeleteRow(celle->GetCurrentRow()));
    CreaStampa();
}

void PaginaStampe::cmnEliminaCellaClick(TObject*) {
    auto* celle = cornice_.Find<TZorvanDataSet>("tblCelleModulo");
    const int cella = celle->GetIntFieldByName("idCellaModulo", kCurrentRow, kPlainField);
    if (cella == 0) return;
    if (!ChiediCancellazione(nimbra::DomandaCancellazione(cornice_.Archivio(), "ZSYSCELLEMODULO", cella, {})))
        return;
    if (!celle->DeleteRow(kCurrentRow)) {
        const AnsiString perche = celle->RowRefusal();
        AppWarning("Non riesco a cancellare la cella: " +
                   (perche.IsEmpty() ? AnsiString("l'archivio non l'ha cancellata") : perche) +
                   ".");
        return;
    }
    CreaStampa();
}

// --- Modules ---------------------------------------------------------------------------

void PaginaStampe::tblModuliBeforeNewRecord(TObject*) {
    if (!Chiedi("Vuoi creare un nuovo modulo?", true))
        throw Exception("Creazione modulo annullata.");
}

void PaginaStampe::actDuplicaModuloExecute(TObject*) {
    auto* moduli = cornice_.Find<TZorvanDataSet>("tblModuli");
    const AnsiString nome = ToAnsi(moduli->GetTextFieldByName("Nome", kCurrentRow, kPlainField));
    const int vecchio = moduli->GetIntFieldByName("idModulo", kCurrentRow, kPlainField);
    if (vecchio == 0) {
        AppWarning(NessunModulo(), Application->Title());
        return;
    }
    if (!Chiedi("Duplico il Modulo " + nome + "?")) return;
    // The next free number of the name, as a tariff's copy takes. A
    // cancelled name makes nothing; an empty one or one in use is said and
    // asked again: a template is known by its name.
    AnsiString nuovoNome = ToAnsi(NomeCopia(cornice_.Archivio(), kModuliNominati, ToCls(nome), 0));
    for (;;) {
        if (!InputQuery("Duplicazione Modulo", "Nuovo nome del modulo?", nuovoNome)) return;
        nuovoNome = Trim(nuovoNome);
        const clsString perche = NomeModuloRifiutato(cornice_.Archivio(), ToCls(nuovoNome), 0);
        if (perche.IsEmpty()) break;
        AppWarning("Scrivi " + ToAnsi(perche) + ".", "Duplicazione Modulo");
    }
    if (moduli->DuplicateRow(kCurrentRow, {.reload = true}) < 0) return;
    const int nuovo = moduli->GetIntFieldByName("idModulo", kCurrentRow, kPlainField);
    if (nuovo == 0) return;
    if (!Scrivi(*moduli, "Nome", ToCls(nuovoNome))) {
        // A copy under the module's own name is not kept.
        quilbase::AfterFailure(moduli->DeleteRow(moduli->GetCurrentRow()));
        return;
    }
    // A copy short of cells says so; it stays, for the person to see.
    if (const clsString avviso = CopiaRighe(cornice_.Archivio(), "ZSYSCELLEMODULO", "idModulo", vecchio,
                                            nuovo, "idCellaModulo", "celle");
        !avviso.IsEmpty())
        AppWarning(ToAnsi(avviso));
    // The name went in at the cursor: the list shows the copy's own name.
    moduli->Refresh(nmDataChanged);
}

// The file holds every template of the archive with its cells.
void PaginaStampe::actEsportaModuloExecute(TObject*) {
    clsMouseWait wait;
    // A file of no template would replace one that holds them.
    if (ContaRighe(cornice_.Archivio(), kModuliNominati.tabella) == 0) {
        AppWarning("Non ho esportato nulla: " + NessunModulo(), Application->Title());
        return;
    }
    const AnsiString file = scritture::Scegli(cornice_, "actEsportaModulo");
    if (file.IsEmpty()) return;
    const bool fatto = cornice_.Archivio().ExportArchive(ToCls(file), "ZSYSMODULI,ZSYSCELLEMODULO");
    // Read again on the template the person chose.
    auto* moduli = cornice_.Find<TZorvanDataSet>("tblModuli");
    moduli->Reread(moduli->Place());
    if (!fatto) {
        AppWarning("Non riesco a esportare i moduli di stampa nel file " + file + ": " +
                       mainnimbra::PercheNonScritto(ToAnsi(cornice_.Archivio().GetSaveError())) + ".",
                   Application->Title());
        return;
    }
    const int n = ContaRighe(cornice_.Archivio(), "ZSYSMODULI");
    AppInformation("Ho esportato " + Quanti(n) +
                   (n == 1 ? " modulo di stampa" : " moduli di stampa") + " nel file " + file +
                   ".");
}

void PaginaStampe::actImportaModuloExecute(TObject*) {
    clsMouseWait wait;
    if (!dlgImport_->Execute()) return;
    merge_->SetArchive(ToCls(dlgImport_->FileName()));
    merge_->Reload(true);
    merge_->SetConnected(true);
    bool fatto = merge_->GetConnected();
    // Cells read without their template would belong to another here.
    if (fatto && !merge_->GetDamagedFile().IsEmpty()) {
        AppWarning("Non ho importato nulla: il file " + dlgImport_->FileName() +
                       ToAnsi(LettoInParte(*merge_, {"ZSYSMODULI", "ZSYSCELLEMODULO"})) + ".",
                   Application->Title());
        return;
    }
    // A template the print would refuse (a damaged configuration, a cell
    // beyond the largest page) is named and nothing of the file comes in.
    if (fatto && merge_->GetEngine()) {
        const clsString perche =
            clsStampa::ImportRefusal(*merge_->GetEngine(), ToCls(dlgImport_->FileName()));
        if (!perche.IsEmpty()) {
            AppWarning("Non riesco a importare il modulo. " + ToAnsi(perche), Application->Title());
            return;
        }
    }
    const AnsiString file = dlgImport_->FileName();
    // A file of other rows (a tariff file) holds no template to bring.
    if (fatto && ContaRighe(*merge_, kModuliNominati.tabella) == 0) {
        AppInformation("Non ho importato nulla: il file " + file + " non ha moduli di stampa.");
        return;
    }
    std::vector<TImportLeftOut> lasciate;
    TZorvanArchive& archivio = cornice_.Archivio();
    const std::vector<int> prima = Chiavi(archivio, kModuliNominati);
    if (fatto) {
        quilbase::clsCStrings items;
        items.AddValue(clsString("ZSYSMODULI,idModulo"), 1);
        items.AddValue(clsString("ZSYSCELLEMODULO,idCellaModulo"), 1);
        quilbase::clsIntegers map;
        fatto = archivio.ImportArchiveWithMap(merge_, items, map, &lasciate);
    }
    if (!fatto) {
        AppWarning("Non riesco a leggere il file del modulo " + file + ".", Application->Title());
        return;
    }
    // The templates brought, by the names the file gave them; one under a
    // name in use takes the next free number of it, as a copy does.
    std::vector<clsString> portati;
    for (const RigaNominata& r : RigheNominate(archivio, kModuliNominati))
        if (std::find(prima.begin(), prima.end(), r.chiave) == prima.end()) portati.push_back(r.nome);
    std::vector<clsString> rinominati;
    const bool distinti = DistinguiCaricate(archivio, kModuliNominati, prima, &rinominati) >= 0;
    const int n = static_cast<int>(portati.size());
    AnsiString detto = "Ho importato " + Quanti(n) +
                       (n == 1 ? " modulo di stampa: " : " moduli di stampa: ") +
                       ToAnsi(ElencoNomi(portati)) + "." + ToAnsi(DettoRinominate(rinominati));
    if (!distinti)
        detto += "\n\nAlcuni hanno il nome di un modulo che c'era gi\xE0: l'archivio non ha "
                 "accettato il nome nuovo, cambialo nell'elenco.";
    detto += Paragrafo(nimbra::DettoSenzaRiferite(lasciate, "importat"));
    if (distinti)
        AppInformation(detto);
    else
        AppWarning(detto, Application->Title());
}
