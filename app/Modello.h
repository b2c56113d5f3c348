// Modello: the default content of a new archive, the same for the model
// data file that the build writes beside the program and for a first start
// that finds no model file: the eight destinations of use and three print
// templates, one of each kind the print build tells apart.
//
//   template               kind  page                       cells
//   "Tabella di riparto"   0     A4 landscape               none
//   "Bollettini generici"  1     A4, 3 bands of 990 dmm     the unit's slip
//   "Bollettini postali"   2     A4, 3 bands of 990 dmm     receipt and slip
//
// Each template's Configurazione (page, styles, print variables) is written
// by the print of its kind through the engine's configuration export, so a
// template prints the same on its first build as on any later one.
//
// Invariants:
//   1. CreaModello writes only into an archive without uses and templates
//      (a new one, upgraded to the current release); it never deletes.
//   2. The content is a function of nothing but the code: two runs give
//      equal tables (keys included), so every first start gets the same
//      archive.
//   3. Cell texts are formulas over the slip variables; labels are quoted
//      texts. A number prints as the table of formats writes it: the cell
//      shows the variable of its text ("somma_testo"), amounts "1.234,56",
//      readings "1234,5", counts without decimals.
//   4. AggiornaModelli changes only the texts of a slip template whose cells
//      all hold, in their order, exactly the texts one earlier release wrote:
//      a template the user changed keeps its own formulas.
#pragma once

#include "QuilBase/Clsstring.h"

class TZorvanArchive;
class clsNimbra;

// The kinds of template (ZSYSMODULI.idSubKey) the print build tells apart.
enum enmTipoModulo : int {
    tmTabella = 0,
    tmBollettini = 1,
    tmBollettiniPostali = 2,
};

// The uses and the three templates into the connected archive; false when
// the archive is not connected or a row was refused. Needs the GUI layer's
// application object (the configurations are made on a print grid).
bool CreaModello(TZorvanArchive& archive);

// A new archive at path through the application's frame (created, opened,
// upgraded), given the default content, saved with the archive-key setting
// and closed; false when any of it failed (no file is left then).
bool CreaFileModello(clsNimbra& application, TZorvanArchive& archive,
                     const quilbase::clsString& path);

// The slip templates of an archive written by an earlier release, still as
// they came, get today's cell texts (invariant 4); true when one changed.
bool AggiornaModelli(TZorvanArchive& archive);
