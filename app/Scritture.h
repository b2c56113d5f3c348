// Scritture: the one gate of every file a command of the main window
// writes. The commands are the rows NIMBRA_WRITE of app/righe/Scritture.def: a file
// named in a save dialog passes Scegli, one named elsewhere (the print
// dialog's file in place of a printer, a download's) passes Ammessa.
//
// Invariants:
//   1. The open archive's file, through whatever spelling or link, and its
//      backups (those beside it, and any name of a backup's form there) are
//      written by no command but the archive's own save ("Salva
//      archivio..."); the refusal says why and names the file. A file that
//      is no archive, left at the archive's path by a start that could not
//      open it, counts as the open archive's file. The backups of an
//      archive that did not load whole are refused to its own save too:
//      they are what may bring back what could not be read.
//   2. A name chosen without an extension takes its dialog's, the kind the
//      dialog shows; a PDF's name takes ".pdf" when it does not end so.
//   3. A file that exists is replaced only after a question, No the
//      default; when it is an archive holding the application's data
//      (condominiums, people, readings) and the command writes no archive,
//      the question says what it holds and what replaces it. The open
//      archive saved onto itself asks nothing.
//   4. A name refused, or No to the question, offers the dialog again;
//      cancelling it ends the command with nothing written.
#pragma once

#include "QuilBase/Clsstring.h"
#include "platform/vcl/core/Ansistring.h"

class Cornice;

namespace scritture {

// What a command writes (NIMBRA_WRITE's third column).
enum class Scritto { Archivio, NuovoArchivio, Testo, Tariffe, Modulo, Pdf, Stampa, Scaricato };

struct Scrittura {
    const char* azione;
    // A save dialog of the window; "prnt" or "none" for a file named elsewhere.
    const char* dialogo;
    Scritto scritto;
    // What replaces a file, as the question says it ("il modulo").
    const char* cosa;
};

// Whether two paths name one file, also through another spelling or a link.
bool StessoFile(const quilbase::clsString& a, const quilbase::clsString& b);

// The row of the action; raises for an action that writes no file.
const Scrittura& Di(const char* azione);

// The file the action writes, chosen in its dialog (invariants 1 to 4);
// empty when the dialog is cancelled.
AnsiString Scegli(Cornice& w, const char* azione);

// Whether the action may write path, a name it did not take from its
// dialog: false after saying why it may not (invariant 1) or after No to
// the question about an archive that holds data (invariant 3).
bool Ammessa(Cornice& w, const char* azione, const AnsiString& path);

} // namespace scritture
