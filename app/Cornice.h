// Cornice: what the main window's pages share of the frame around them: the
// archive, the current page and its data set, the gate every command passes,
// the run of a command that shows the archive again after it, the status
// line, and the chosen condominium and tariff. The window (TfrmMainNimbra)
// makes one over its components and hands it to each page's controller; a
// page reaches another page only through it, never by calling into it.
//
// Invariants:
//   1. The frame outlives every page: the window makes it before the pages
//      and deletes it after them.
//   2. DataSetCorrente is the data set of the page shown (the window sets it
//      as the page changes), null on a page without one.
//   3. Comando shows the archive again (MostraArchivio) after a command that
//      changed rows, and before each box the command shows over them; the
//      data sets are read again masters first, each on the row it stood on;
//      then whoever asked for it (DopoRilettura) hears it, once. Whoever
//      asked (DopoComando) hears the end of every command.
//   4. ScriviDigitato answers false only after the person was told why: the
//      focused field refused its text, or holds one it did not take.
//   5. Rows dropped by TogliRigheVuote and LasciaRigheIncomplete are only
//      rows made for a person and left as made, or without a value their
//      table requires; nothing goes while the focused field holds a refused
//      entry.
#pragma once

#include "QuilBase/Clsstring.h"
#include "platform/vcl/core/Ansistring.h"

#include <functional>
#include <string>
#include <vector>

class TComponent;
class TForm;
class TPageControl;
class TStatusBar;
class TTabSheet;
class TToolBar;
class TWinControl;
class TZorvanClient;
class TZorvanDataSet;
class TZorvanDataSource;
class TZorvanGrid;

class Cornice {
public:
    // Over the window's components, which outlive it.
    Cornice(TForm& finestra, TZorvanClient& archivio, TPageControl& pagine,
            TToolBar& barraRecord, TStatusBar& stato);
    Cornice(const Cornice&) = delete;
    Cornice& operator=(const Cornice&) = delete;

    // The window's component of that name and class, or null.
    template <class T> T* Find(const char* name) const {
        return dynamic_cast<T*>(Componente(name));
    }
    TForm& Finestra() const { return finestra_; }
    TZorvanClient& Archivio() const { return archivio_; }
    // The data source a row of the window's tables names; null for "none".
    TZorvanDataSource* Sorgente(const char* source) const;
    // The table a data set's rows come from, as the engine knows its query;
    // empty when it knows none.
    std::string TabellaDi(const TZorvanDataSet& dataSet) const;

    // The archive whose backup is open in place of it, empty when the file
    // open is the archive itself or one its work went to (also once closed:
    // the settings then name the archive, not its backup).
    AnsiString CopiaDi() const;
    // The window opened the backup copia in place of the archive originale.
    void CopiaAperta(const quilbase::clsString& copia, const AnsiString& originale);

    // Says that saving the archive to path failed, and why.
    void AvvisaSalvataggioFallito(const AnsiString& path) const;
    // Opens the archive at its path again, as the window opens it (set by
    // the window).
    std::function<void()> Riapri;

    // --- The pages ---
    // The page shown, or null.
    TTabSheet* PaginaAttiva() const;
    // Shows the page as a click on its tab does (the window hears the change).
    void MostraScheda(TTabSheet* sheet);
    // The data set of the page shown (invariant 2).
    TZorvanDataSet* DataSetCorrente = nullptr;
    // The condominium and the tariff their pages stand on: their keys, 0 for
    // none.
    int CondominioScelto() const;
    int TariffaScelta() const;

    // --- Commands ---
    // Runs a command; when it changed rows, MostraArchivio (invariant 3).
    void Comando(const std::function<void()>& run);
    // Every data set read again on its row, masters first, then the
    // listeners of DopoRilettura.
    void MostraArchivio();
    // Called after each MostraArchivio, in the order they were given.
    void DopoRilettura(std::function<void()> ascolta);
    // Called at the end of every command, whatever it changed (a cursor
    // moved, another archive opened), after the rows were shown again.
    void DopoComando(std::function<void()> ascolta);
    // Tells them a command ended that shows its rows itself (the record
    // bar's), as Comando does at its end.
    void FineComando();
    // Set while MostraArchivio reads the rows again.
    bool Rileggendo() const { return rileggendo_; }

    // --- The gate ---
    // What is being typed in the focused control is written as leaving it
    // writes it; false when the control refused it (invariant 4).
    bool ScriviDigitato();
    // The focused bound control writes what is being typed, as leaving it
    // does: the focus goes to the record bar and comes back. The control.
    TWinControl* ScriviControlloAttivo();
    // The window's control that has the keyboard focus, or null.
    TWinControl* ControlloAttivo() const;
    // Says again that the control holds a text it did not take, naming the
    // field and the text.
    void DiciInSospeso(TWinControl* attivo);
    // What the control holds and has not written: the field, by the label
    // its form shows (a grid's cell: the column's title), and the text.
    struct Digitato {
        AnsiString campo;
        AnsiString testo;
    };
    static Digitato DigitatoIn(TWinControl* attivo);

    // --- Rows left by the person ---
    // The rows made for a person and left as made go; tranne and the data
    // sets it stands under keep theirs (invariant 5).
    void TogliRigheVuote(TZorvanDataSet* tranne = nullptr);
    // The rows made for a person that lack a value their table requires go,
    // with the rows that depend on them, and the person is told of each;
    // soloDi: only that data set's, the row its cursor stands on kept.
    void LasciaRigheIncomplete(TZorvanDataSet* soloDi = nullptr);
    // A detail whose master stands on no row takes no new row: says so and
    // answers true.
    bool SenzaRigaMadre(TZorvanDataSet& dataSet) const;

    // --- Focus ---
    // The focus to the form's control bound to the field of the data set,
    // its sheet of the pane shown; nowhere when no control shown takes it.
    void FuocoSulCampo(TZorvanDataSet& dataSet, const quilbase::clsString& campo);
    // The focus to the first field of the current page's form that takes
    // it, its sheet of the pane shown; with no form shown, to the page's grid.
    void FuocoNelModulo();

    // --- The status line ---
    void ScriviStato(const AnsiString& text, int panel);
    // The panel says text, as it is: no room made for it, nothing shown
    // before the next paint.
    void SegnaStato(const AnsiString& text, int panel);
    // What the status panel says.
    AnsiString Stato(int panel) const;
    // What the first status panel says: why a picture of the print on the
    // preview is missing, when one is, else what the print says of its
    // cells (a sentence: one left out of its pages, one written otherwise),
    // else the program and its version.
    static AnsiString TestoStato(const quilbase::clsString& immagine = quilbase::clsString(),
                                 const AnsiString& celle = AnsiString());
    // The room of the status panels as designed, in pixels.
    static std::vector<int> LarghezzePannelli();

private:
    TComponent* Componente(const char* name) const;

    TForm& finestra_;
    TZorvanClient& archivio_;
    TPageControl& pagine_;
    TToolBar& barraRecord_;
    TStatusBar& stato_;
    std::vector<std::function<void()>> dopoRilettura_;
    std::vector<std::function<void()>> dopoComando_;
    // The backup the window last opened in place of its archive, and that
    // archive's path (CopiaDi).
    quilbase::clsString copiaAperta_;
    AnsiString originaleDellaCopia_;
    bool rileggendo_ = false;
    // Set while LasciaRigheIncomplete drops rows: their own cursor moves are
    // no person's leaving.
    bool lasciando_ = false;
};
