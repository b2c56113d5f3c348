// Paginaletture: the controller of the readings' page ("Letture"): the
// values of a reading made for the units that have none, a new value row
// taking its unit and reading, a unit written into a value row bringing its
// persons along.
//
// Invariants:
//   1. "Crea letture" adds a value row for each unit of the condominium
//      that the reading lacks, and changes none it has.
#pragma once

#include "QuilBase/Clsstring.h"
#include "app/Pagina.h"

class TObject;

class PaginaLetture : public Pagina {
public:
    // Over the window's page "Letture": gives its command and the values'
    // data set their handlers.
    explicit PaginaLetture(Cornice& cornice);

    // The values' grid shown afresh over the reading chosen.
    void Mostrata(TTabSheet* foglio) override;

    void actCreaLettureExecute(TObject* sender);
    void tblDettagliNewRecord(TObject* sender);
    // A unit written into a value row brings its persons along.
    void tblDettagliAfterSaveField(TObject* sender, const quilbase::clsString& field);
    void tblDettagliCursorChanged(TObject* sender);
};
