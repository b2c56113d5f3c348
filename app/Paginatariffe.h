// Paginatariffe: the controller of the pages of tariffs ("Tariffe") and of
// the selected tariff's items ("Voci"): the items' heading naming the
// tariff, a new item continuing the last one, the kinds' help, duplicating a
// tariff or a use's items, and the tariff files saved, loaded and downloaded.
//
// Invariants:
//   1. A tariff never leaves its items behind: deleting one deletes them
//      first, and a tariff whose items stay is not deleted.
//   2. A tariff file adds its rows beside the archive's own (a loaded
//      tariff of a name already there gets a name of its own); nothing of
//      the archive's rows changes.
#pragma once

#include "QuilBase/Clscstrings.h"
#include "app/Pagina.h"
#include "platform/vcl/core/Ansistring.h"

class TObject;
class TOpenDialog;
class TZorvanClient;

class PaginaTariffe : public Pagina {
public:
    // Over the window's pages "Tariffe" and "Voci": gives their commands,
    // buttons and data sets their handlers.
    explicit PaginaTariffe(Cornice& cornice);

    // On "Voci": the uses its items pick from read again, the heading
    // naming the tariff.
    void Mostrata(TTabSheet* foglio) override;

    // The heading of the items names the tariff they belong to.
    void tblTariffeCursorChanged(TObject* sender);
    void tblTariffeBeforeDelete(TObject* sender, quilbase::clsCInts& records, bool& cancel);
    void tblVociNewRecord(TObject* sender);
    // The kinds of item with their help; the one chosen is written.
    void cmdAiutoClick(TObject* sender);
    void actDuplicaTariffaExecute(TObject* sender);
    void actDuplicaVociUsoExecute(TObject* sender);
    void actSalvaTariffeExecute(TObject* sender);
    void actCaricaTariffeExecute(TObject* sender);
    void actScaricaTariffeExecute(TObject* sender);
    // Loads the tariffs, items and uses of a tariff file as new rows.
    void CaricaFileTariffe(const AnsiString& path);

private:
    // The archive a tariff file is read from, and the dialog that names it.
    TZorvanClient* merge_;
    TOpenDialog* dlgTariffe_;
};
