// Scritture: the gate of the files the main window's commands write (see
// Scritture.h).
#include "app/Scritture.h"

#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "QuilBase/Fileinuse.h"
#include "app/Cornice.h"
#include "app/Mainnimbracomuni.h"
#include "archive/Clsarchivio.h"
#include "components/data/Zorvanarchive.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Dialogs.h"
#include "print/Pagesink.h"
#include "remote/Zorvanclient.h"
#include "utilities/core/Utilitiescomuni.h"
#include "win/Winpath.h"

#include <filesystem>
#include <string>
#include <system_error>

using quilbase::clsString;

namespace scritture {

namespace {

constexpr Scrittura kScritture[] = {
#define NIMBRA_WRITE(action, dialog, kind, what) {#action, #dialog, Scritto::kind, what},
#include "app/righe/Scritture.def"
#undef NIMBRA_WRITE
};

bool ScriveArchivio(Scritto scritto) {
    return scritto == Scritto::Archivio || scritto == Scritto::NuovoArchivio;
}

// The same folder, the one of each path.
bool StessaCartella(const clsString& a, const clsString& b) {
    const std::filesystem::path pa(OsPath(a.View())), pb(OsPath(b.View()));
    std::error_code error;
    const std::filesystem::path fa = pa.has_parent_path() ? pa.parent_path() : ".";
    const std::filesystem::path fb = pb.has_parent_path() ? pb.parent_path() : ".";
    return std::filesystem::equivalent(fa, fb, error);
}

// Why path belongs to the open archive (invariant 1), as the end of a
// sentence that names it; empty when it does not.
AnsiString DellArchivio(TZorvanArchive& archivio, const AnsiString& path) {
    const clsString aperto = archivio.GetArchive();
    const clsString file = ToCls(path);
    if (aperto.IsEmpty() || file.IsEmpty()) return AnsiString();
    // A file at the archive's path that a start could not open is the
    // archive's all the same, though none is open.
    const bool connesso = archivio.GetConnected();
    if (StessoFile(file, aperto))
        return connesso ? "\xE8 l'archivio aperto"
                        : "\xE8 il file dell'archivio, che non si \xE8 potuto aprire";
    const AnsiString copia = connesso ? "\xE8 una copia di riserva dell'archivio aperto"
                                      : "\xE8 una copia di riserva dell'archivio " + ToAnsi(aperto);
    quilbase::clsStrings copie;
    zorvan::clsArchivio::ListBackups(aperto, copie);
    for (int i = 0; i < copie.Count(); ++i)
        if (StessoFile(file, copie.ValueAt(i))) return copia;
    // A name a backup of it would take: no backup, and not called one.
    if (zorvan::clsArchivio::IsBackupName(aperto, file) && StessaCartella(file, aperto))
        return connesso ? "ha il nome che prende una copia di riserva dell'archivio aperto"
                        : "ha il nome che prende una copia di riserva dell'archivio " +
                              ToAnsi(aperto);
    return AnsiString();
}

// The rows of a table of the archive read; 0 when it has none.
int Righe(zorvan::clsArchivio& archivio, const char* tabella) {
    const int h = archivio.SqlQuery("select * from " + clsString(tabella), zorvan::QueryRows::All);
    if (h < 0) return 0;
    int n = 0;
    for (; !archivio.SqlEof(h); archivio.SqlNext(h))
        ++n;
    archivio.SqlClose(h);
    return n;
}

// What the archive at path holds of the application's data, as a question
// names it ("un archivio con 3 condom\xECni"); empty for a file that is no
// archive, or an archive without such rows (a tariff file, a template's).
AnsiString ArchivioConDati(const AnsiString& path) {
    if (!zorvan::clsArchivio::IsArchiveFile(ToCls(path))) return AnsiString();
    // What loaded, also of a file that loads only in part.
    zorvan::clsArchivio letto;
    letto.Open(ToCls(path));
    static constexpr struct {
        const char* tabella;
        const char* uno;
        const char* molti;
    } kDati[] = {
        {"Condomini", "condominio", "condom\xECni"},
        {"Persone", "persona", "persone"},
        {"Letture", "lettura", "letture"},
    };
    for (const auto& d : kDati)
        if (const int n = Righe(letto, d.tabella); n > 0)
            return "un archivio con " + mainnimbra::Quanti(n) + " " + (n == 1 ? d.uno : d.molti);
    return AnsiString();
}

// The question before an archive that holds data is replaced by what the
// command writes; true only for Yes.
bool ChiediArchivio(const Scrittura& s, const AnsiString& path, const AnsiString& dati) {
    return mainnimbra::Chiedi(path + " \xE8 " + dati + ": lo sostituisco con " + s.cosa + "?",
                              true);
}

// The question before path, which exists, is replaced (invariant 3).
bool Sostituisci(const Scrittura& s, const AnsiString& path) {
    const AnsiString dati = ScriveArchivio(s.scritto) ? AnsiString() : ArchivioConDati(path);
    return dati.IsEmpty() ? mainnimbra::ChiediSostituzione(path) : ChiediArchivio(s, path, dati);
}

// Invariant 2.
AnsiString ConEstensione(const TOpenDialog& dialogo, Scritto scritto) {
    const AnsiString nome = dialogo.FileName();
    if (nome.IsEmpty()) return nome;
    if (scritto == Scritto::Pdf) return ToAnsi(PdfFileName(ToCls(nome)));
    if (!ExtractFileExt(nome).IsEmpty() || dialogo.DefaultExt().IsEmpty()) return nome;
    return nome + "." + dialogo.DefaultExt();
}

// Why the command may not write path chosen in its dialog, in full; empty
// when it may.
AnsiString Rifiuto(TZorvanArchive& archivio, const Scrittura& s, const AnsiString& path) {
    if (ScriveArchivio(s.scritto) && archivio.WouldOverwriteDamaged(ToCls(path)))
        return "Il file " + path +
               " \xE8 l'archivio danneggiato: salvando sopra di esso si perderebbe quello che non "
               "si \xE8 potuto leggere. Scegli un altro nome.";
    // An archive another program holds open is its work: no archive of
    // this one goes over it (as found: "Nuovo archivio..." emptied it).
    quilbase::InUseHolder chi;
    if (ScriveArchivio(s.scritto) && !StessoFile(ToCls(path), archivio.GetArchive()) &&
        quilbase::clsInUseMark::HeldByOther(ToCls(path), &chi))
        return "Il file " + path + " \xE8 aperto in un altro programma (" +
               ToAnsi(TZorvanArchive::HolderText(chi)) +
               "): sostituendolo se ne perderebbe il lavoro. Scegli un altro nome.";
    const AnsiString perche = DellArchivio(archivio, path);
    // The backups of a file that did not load whole are what may bring it
    // back: not even the archive's own save goes over them.
    if (s.scritto == Scritto::Archivio) {
        if (perche.IsEmpty() || archivio.GetDamagedFile().IsEmpty() ||
            StessoFile(ToCls(path), archivio.GetArchive()))
            return AnsiString();
        return FileExists(path)
                   ? "Il file " + path +
                         " \xE8 una copia di riserva dell'archivio danneggiato: serve a "
                         "ritrovare quello che non si \xE8 potuto leggere. Scegli un altro nome."
                   : "Il nome " + path +
                         " \xE8 quello che prende una copia di riserva dell'archivio "
                         "danneggiato: scegli un altro nome.";
    }
    if (perche.IsEmpty()) return perche;
    if (s.scritto == Scritto::NuovoArchivio && StessoFile(ToCls(path), archivio.GetArchive()))
        return archivio.GetConnected()
                   ? "Il file " + path +
                         " \xE8 l'archivio aperto: il nuovo archivio lo svuoterebbe. Scegli un "
                         "altro nome."
                   : "Il file " + path +
                         " \xE8 quello che non si \xE8 potuto aprire come archivio: il nuovo "
                         "archivio lo sostituirebbe. Scegli un altro nome.";
    return path + " " + perche + ": scegli un altro nome.";
}

} // namespace

bool StessoFile(const clsString& a, const clsString& b) {
    std::error_code error;
    return std::filesystem::equivalent(OsPath(a.View()), OsPath(b.View()), error);
}

const Scrittura& Di(const char* azione) {
    for (const Scrittura& s : kScritture)
        if (std::string(s.azione) == azione) return s;
    throw Exception("Il comando " + AnsiString(azione) + " non scrive file.");
}

AnsiString Scegli(Cornice& w, const char* azione) {
    const Scrittura& s = Di(azione);
    auto* dialogo = w.Find<TOpenDialog>(s.dialogo);
    if (!dialogo) throw Exception("Il comando " + AnsiString(azione) + " non ha il suo dialogo.");
    TZorvanArchive& archivio = w.Archivio();
    const AnsiString offerto = dialogo->FileName();
    for (;;) {
        if (!dialogo->Execute()) return AnsiString();
        const AnsiString path = ExpandFileName(ConEstensione(*dialogo, s.scritto));
        if (path.IsEmpty()) return path;
        if (const AnsiString perche = Rifiuto(archivio, s, path); !perche.IsEmpty()) {
            AppWarning(perche);
            dialogo->SetFileName(offerto);
            continue;
        }
        // The archive's own save onto its file is its ordinary save; so is
        // a backup's onto the archive it stands for (the file there is kept).
        if (s.scritto == Scritto::Archivio &&
            (StessoFile(ToCls(path), archivio.GetArchive()) ||
             (!w.CopiaDi().IsEmpty() && StessoFile(ToCls(path), ToCls(w.CopiaDi())))))
            return path;
        if (!FileExists(path) || Sostituisci(s, path)) return path;
    }
}

bool Ammessa(Cornice& w, const char* azione, const AnsiString& path) {
    const Scrittura& s = Di(azione);
    if (s.scritto != Scritto::Archivio) {
        if (const AnsiString perche = DellArchivio(w.Archivio(), path); !perche.IsEmpty()) {
            AppWarning(path + " " + perche + ": non lo scrivo.");
            return false;
        }
    }
    if (ScriveArchivio(s.scritto) || !FileExists(path)) return true;
    // A file the command names itself replaces an ordinary file as it has
    // always done (the print dialog asks of its own).
    const AnsiString dati = ArchivioConDati(path);
    return dati.IsEmpty() || ChiediArchivio(s, path, dati);
}

} // namespace scritture
