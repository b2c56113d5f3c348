// Every file a command of the main window writes goes through one gate, and
// the tests walk the commands that write (NIMBRA_WRITE of app/righe/Scritture.def).
// As found by hand: "Salva tariffe..." and "Esporta su file..." onto the
// open archive's Nimbra.dat replaced the season with a tariff file or a
// text, which the next start opened without a word; "Esporta modulo..." of
// a name typed without extension made "altro.dat" and replaced another
// archive, with a bare "Fatto!".
#include "app/Paginastampe.h"
#include "app/Cornice.h"
#include "QuilBase/Basesettings.h"
#include "QuilBase/Settingsfile.h"
#include "archive/Clsarchivio.h"
#include "platform/vcl/core/Modal.h"
#include "tests/app/Finestra.h"
#include "tests/app/Passi.h"
#include "tests/app/Qtmodale.h"
#include "tests/support/Fileprinter.h"
#include "tests/support/Loopbackserver.h"
#include "tests/support/Openerrecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/Webscope.h"

#include <QAbstractButton>
#include <QWidget>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using apptest::CondominiNelFile;
using Rows = std::vector<std::string>;

// A command that writes a file, as app/righe/Scritture.def lists it.
struct Scrittura {
    const char* azione;
    std::string dialogo;
    // It writes an archive of the application: the archive's own save and a
    // new archive.
    bool archivio;
    const char* cosa;
};

const Scrittura kScritture[] = {
#define NIMBRA_WRITE(action, dialog, kind, what)                                                   \
    {#action, #dialog, std::string_view(#kind).find("Archivio") != std::string_view::npos, what},
#include "app/righe/Scritture.def"
#undef NIMBRA_WRITE
};

// The box's text goes to said; then its OK is clicked, or S� when it has
// none: a question answered as it was when the fault was found.
apptest::Passi::Passo OkOSi(std::vector<std::string>* said) {
    return [said](QWidget* modal) {
        for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
            if (b->text().remove('&') == "OK") return apptest::Bottone("OK", said)(modal);
        apptest::Bottone("S\xC3\xAC", said)(modal);
    };
}

// The window over the season's archive, saved as Nimbra.dat in the
// temporary folder (where a downloaded tariff goes too) with a backup
// beside it, the print page showing the apportionment's table, a tariff
// service on a loopback server, and a PDF printer whose file the print
// dialog's answer names.
class Scritture : public apptest::Finestra {
protected:
    void SetUp() override {
        web_.emplace(NIMBRA_QUILCALL_LIBRARY, "");
        web_->SetTariffService(server.Url("/servizio/"));
        Finestra::SetUp();
        if (HasFatalFailure()) return;
        RipartoDiTreInterni();
        Sql("insert into Condomini(idCondominio,Nome) values(2,'Borea')");
        Sql("insert into Condomini(idCondominio,Nome) values(3,'Cirro')");
        Rileggi();
        w->tblCondomini->First();
        cartella = dir.File("tmp");
        archivio = cartella + "/Nimbra.dat";
        ASSERT_NO_FATAL_FAILURE(SalvaCome(archivio));
        // Another archive of the season, and a backup of this one.
        fs::copy_file(archivio, cartella + "/altro.dat");
        Sql("update Condomini set Comune='Lodi' where idCondominio=1");
        ASSERT_TRUE(w->SalvaArchivio());
        quilbase::clsStrings copie;
        zorvan::clsArchivio::ListBackups(archivio.c_str(), copie);
        ASSERT_EQ(copie.Count(), 1);
        copia = copie.ValueAt(0).ToStd();
        // The file the service gives: the archive's tariffs.
        ASSERT_TRUE(
            w->archivio->ExportArchive(dir.File("servita.dat").c_str(), "Usi,Tariffe,Voci"));
        w->Stampe().CreaStampa(); // the first build of a run waits
        w->cornice->MostraScheda(w->tbsStampe);
        ASSERT_NE(w->Stampe().StampaCorrente, nullptr);
        TModalHook copione = SetModalHook(TModalHook());
        SetModalHook(copione);
        stampa_.emplace([this, copione](TModalRequest& r) {
            if (r.Kind != mkPrintDialog) return copione(r);
            if (fileStampa.empty()) return int(IDCANCEL);
            r.Print.FileName = fileStampa.c_str();
            return int(IDOK);
        });
        script.Dimentica();
    }
    void TearDown() override {
        stampa_.reset();
        Finestra::TearDown();
        web_.reset();
    }

    // The command run so that the file it writes is named file: typed in
    // its dialog, chosen in the print dialog in place of a printer, or
    // named by the tariff service's list (the name in the temporary folder).
    void Scrivi(const Scrittura& s, const std::string& file) {
        if (s.dialogo == "prnt") {
            fileStampa = file;
        } else if (s.dialogo == "none") {
            const std::string nome = fs::path(file).filename().string();
            server.Serve("/servizio/tariffe.txt", 200, nome + "\t\t\t\tAcqua 2026\n");
            server.Serve("/servizio/" + fs::path(nome).stem().string() + ".zip", 200,
                         testsupport::ReadWholeFile(dir.File("servita.dat")));
            script.choose = [this](TfrmSceltaLista& f) {
                apptest::Scegli("idNuovaTariffa",
                                Int("select idNuovaTariffa from NuoveTariffe where Ordine=1"))(f);
            };
        } else {
            script.files = {file};
        }
        Azione(s.azione);
        fileStampa.clear();
        script.files.clear();
        script.choose = nullptr;
    }
    bool Detto(const std::string& text) const {
        for (const std::string& m : script.messages)
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
    std::string Tutto() const {
        std::string all;
        for (const std::string& m : script.messages)
            all += "[" + m + "]";
        return all;
    }

    testsupport::LoopbackServer server;
    testsupport::FilePrinter printer{dir.File("carta.pdf"), 72};
    testsupport::OpenerRecorder opener{dir.File("opener")};
    std::string cartella, archivio, copia;
    // The print dialog's file; cancelled when empty.
    std::string fileStampa;

private:
    std::optional<TModalHookScope> stampa_;
    std::optional<testsupport::WebScope> web_;
};

// Every command that writes a file refuses the open archive's file and its
// backups, saying so, and writes neither; a tariff dialog's name typed
// without extension is the archive's too. Only "Stampa su PDF" writes
// another file for those names: its name takes ".pdf" (Nimbra.dat.pdf).
TEST_F(Scritture, EveryCommandThatWritesAFileRefusesTheOpenArchiveAndItsBackups) {
    const std::string byteArchivio = testsupport::ReadWholeFile(archivio);
    const std::string byteCopia = testsupport::ReadWholeFile(copia);
    int scritture = 0;
    for (const Scrittura& s : kScritture) {
        // The archive's own save is the one that writes there.
        if (std::string(s.azione) == "actSalva") continue;
        ++scritture;
        // A name only shaped like a backup's is refused too, and not
        // called a backup.
        const std::string forma = cartella + "/Nimbra.~99_1";
        for (const std::string& file : {archivio, copia, forma, cartella + "/Nimbra"}) {
            SCOPED_TRACE(std::string(s.azione) + " " + file);
            const bool senzaEstensione = file == cartella + "/Nimbra";
            // Only a dialog names a file without its extension.
            if (senzaEstensione && (s.dialogo == "prnt" || s.dialogo == "none")) continue;
            script.Dimentica();
            const Rows prima = testsupport::FilesIn(cartella);
            Scrivi(s, file);
            const bool pdf = std::string(s.azione) == "actPDF";
            if (pdf) {
                const std::string scritto = file + ".pdf";
                EXPECT_EQ(testsupport::ReadWholeFile(scritto).rfind("%PDF", 0), 0u) << scritto;
                fs::remove(scritto);
                opener.Drain();
            } else if (senzaEstensione) {
                // ".txt" and ".mom" make other files; ".dat" the archive's name.
                if (Detto(archivio + " \xE8 l'archivio aperto")) continue;
                const Rows dopo = testsupport::FilesIn(cartella);
                for (const std::string& f : dopo)
                    if (std::find(prima.begin(), prima.end(), f) == prima.end())
                        fs::remove(cartella + "/" + f);
                EXPECT_NE(dopo, prima) << "neither refused nor written: " << Tutto();
            } else {
                EXPECT_TRUE(Detto(
                    file + (file == archivio ? " \xE8 l'archivio aperto"
                            : file == forma
                                ? " ha il nome che prende una copia di riserva dell'archivio aperto"
                                : " \xE8 una copia di riserva dell'archivio aperto")))
                    << Tutto();
                EXPECT_EQ(testsupport::FilesIn(cartella), prima) << "nothing else written";
            }
            EXPECT_TRUE(testsupport::ReadWholeFile(archivio) == byteArchivio) << "archive written";
            EXPECT_TRUE(testsupport::ReadWholeFile(copia) == byteCopia) << "backup written";
            EXPECT_EQ(w->archivio->GetArchive().ToStd(), archivio);
            ASSERT_TRUE(w->archivio->GetConnected());
        }
    }
    EXPECT_EQ(scritture, 7) << "the commands the walk went through";
    // What the season holds comes back at the next start.
    w->ChiudiArchivio();
    EXPECT_EQ(CondominiNelFile(archivio), (Rows{"Aurora", "Borea", "Cirro"}));
}

// The walk above goes through every command that writes a file a person
// names: any action of the window that opens a save dialog or the print
// dialog (which may name a file in place of a printer) is a row of
// NIMBRA_WRITE. Each action runs with every box answered No and every
// dialog cancelled.
TEST_F(Scritture, EveryActionThatOpensASaveOrPrintDialogIsAWriter) {
    std::vector<std::string> azioni;
#define NIMBRA_ACTION(name, category, caption, hint, shortcut) azioni.push_back(#name);
#include "app/righe/Azioni.def"
#undef NIMBRA_ACTION
    ASSERT_GT(azioni.size(), 30u);
    int dialoghi = 0;
    TModalHook sotto = SetModalHook(TModalHook());
    SetModalHook(sotto);
    const TModalHookScope guarda([&](TModalRequest& r) {
        if (r.Kind == mkSaveDialog || r.Kind == mkPrintDialog) ++dialoghi;
        if (r.Kind == mkMessageBox && (r.Flags & 0xF) != MB_OK) return int(IDNO);
        return r.Kind == mkMessageBox ? sotto(r) : int(IDCANCEL);
    });
    for (const std::string& azione : azioni) {
        SCOPED_TRACE(azione);
        w->cornice->MostraScheda(w->tbsStampe);
        dialoghi = 0;
        Azione(azione.c_str());
        const bool scrive = std::any_of(std::begin(kScritture), std::end(kScritture),
                                        [&](const Scrittura& s) { return azione == s.azione; });
        if (dialoghi > 0) {
            EXPECT_TRUE(scrive) << "a save or print dialog, and no row of NIMBRA_WRITE";
        }
    }
    opener.Drain();
}

// Replacing an archive that holds the application's data with what is no
// archive asks first, naming what it holds, No the default; the archive
// commands ask as for any file.
TEST_F(Scritture, AnArchiveWithDataIsReplacedOnlyAfterAQuestionThatNamesIt) {
    const std::string altro = cartella + "/altro.dat";
    const std::string byte = testsupport::ReadWholeFile(altro);
    for (const Scrittura& s : kScritture) {
        // "Stampa su PDF" writes altro.dat.pdf.
        if (std::string(s.azione) == "actPDF") continue;
        SCOPED_TRACE(s.azione);
        script.Dimentica();
        // A download asks first whether to download.
        const std::size_t at = s.dialogo == "none" ? 1 : 0;
        script.answers = {apptest::kPredefinita};
        if (at == 1) script.answers.push_front(IDYES);
        Scrivi(s, altro);
        ASSERT_GT(script.messages.size(), at);
        const std::string domanda =
            s.archivio ? "Il file " + altro + " esiste gi\xE0.\r\rVuoi sostituirlo?"
                       : altro + " \xE8 un archivio con 3 condom\xECni: lo sostituisco con " +
                             s.cosa + "?";
        EXPECT_EQ(script.messages[at], domanda);
        EXPECT_EQ(script.flags[at] & MB_DEFMASK, MB_DEFBUTTON2) << "No the default";
        EXPECT_TRUE(testsupport::ReadWholeFile(altro) == byte) << "replaced";
        EXPECT_EQ(w->archivio->GetArchive().ToStd(), archivio);
    }

    // Sì replaces it, and the command says what it wrote where.
    script.Dimentica();
    script.answers = {IDYES};
    script.files = {altro};
    Azione("actEsportaModulo");
    EXPECT_EQ(script.messages.size(), 2u);
    EXPECT_EQ(script.messages.back(), "Ho esportato 3 moduli di stampa nel file " + altro + ".");
    EXPECT_EQ(CondominiNelFile(altro), Rows{}) << "the template file holds no condominium";
}

// "Salva tariffe..." as found, through Qt's own dialog: Nimbra.dat picked
// in the archive's folder. Before, Qt's question "esiste già" and Sì made
// the archive a tariff file.
TEST_F(Scritture, TheTariffDialogRefusesTheOpenArchivePickedInIt) {
    const std::string byte = testsupport::ReadWholeFile(archivio);
    const TModalHookScope qt(apptest::QtModalHook());
    std::vector<std::string> said;
    {
        apptest::Passi passi(
            {apptest::NomeNelDialogo(cartella, "Nimbra.dat"), OkOSi(&said), apptest::Escape()});
        Azione("actSalvaTariffe");
        EXPECT_TRUE(passi.Finiti());
    }
    // Qt's box holds UTF-8.
    EXPECT_EQ(said, Rows{archivio + " \xC3\xA8 l'archivio aperto: scegli un altro nome."});
    EXPECT_TRUE(testsupport::ReadWholeFile(archivio) == byte);
    w->ChiudiArchivio();
    EXPECT_EQ(CondominiNelFile(archivio), (Rows{"Aurora", "Borea", "Cirro"}));
}

// "Esporta modulo..." with "altro" typed in Qt's own dialog beside the
// archive altro.dat: the name takes the kind the dialog shows, ".mom", and
// altro.dat stays. Before, it took ".dat" and replaced that archive.
TEST_F(Scritture, ATemplateNameTypedWithoutExtensionTakesMom) {
    const std::string altro = cartella + "/altro.dat";
    const std::string byte = testsupport::ReadWholeFile(altro);
    const TModalHookScope qt(apptest::QtModalHook());
    std::vector<std::string> said;
    {
        apptest::Passi passi({apptest::NomeNelDialogo(cartella, "altro"), OkOSi(&said)});
        Azione("actEsportaModulo");
        EXPECT_TRUE(passi.Finiti());
    }
    const std::string modulo = cartella + "/altro.mom";
    EXPECT_EQ(said, Rows{"Ho esportato 3 moduli di stampa nel file " + modulo + "."});
    EXPECT_TRUE(testsupport::ReadWholeFile(altro) == byte) << "the archive was replaced";
    zorvan::clsArchivio letto;
    ASSERT_EQ(letto.Open(modulo.c_str()), zorvan::clsArchivio::kLoadOk);
    EXPECT_EQ(
        letto.QueryStr("select Nome from ZSYSMODULI where Nome='Tabella di riparto'", "").ToStd(),
        "Tabella di riparto");
}

// Every write that fails names its file and says why. Before, "Salva
// tariffe..." said only "Non riesco a salvare le tariffe." and the
// template's export "Non riesco a esportare il modulo.", which drop what the
// archive said.
TEST_F(Scritture, EveryWriteThatFailsNamesTheFileAndWhy) {
    for (const Scrittura& s : kScritture) {
        // The service's file goes to the temporary folder, which is there.
        if (s.dialogo == "none") continue;
        SCOPED_TRACE(s.azione);
        const bool pdf = std::string(s.azione) == "actPDF";
        const std::string file = cartella + "/manca/scritto." + (pdf ? "pdf" : "dat");
        script.Dimentica();
        Scrivi(s, file);
        // The PDF's and the printer's reasons are the device's own, which
        // name the file.
        ASSERT_EQ(script.messages.size(), 1u) << Tutto();
        EXPECT_NE(script.messages[0].find(file), std::string::npos) << Tutto();
        if (!pdf && s.dialogo != "prnt") {
            EXPECT_TRUE(Detto(file + ": la cartella non esiste")) << Tutto();
        }
        EXPECT_FALSE(fs::exists(cartella + "/manca"));
        EXPECT_EQ(w->archivio->GetArchive().ToStd(), archivio);
    }
}

// "Assistenza remota" with no site set says so. Before, it tried to open
// "/index-assistenza-quil.php", a page of no site, and said it could not.
// "Aggiorna Nimbra..." said "Non riesco a scaricare il file dal server", as
// if the server had failed, and neither named the setting. Now each says
// that the maker's address is not set, or that the one set cannot be read,
// naming the setting and its file.
TEST_F(Scritture, ACommandWhoseAddressIsNotSetOrCannotBeReadSaysSoNamingTheSetting) {
    const std::string where =
        "[web] host nel file delle impostazioni " + quilbase::SettingsFilePath();
    const std::string nonImpostato =
        "l'indirizzo del sito del produttore non \xE8 impostato (" + where + ").";
    const std::string nonSiLegge =
        "l'indirizzo del sito del produttore scritto in " + where + " non si legge.";
    struct Caso {
        const char* azione;
        const char* host;
        std::string detto;
    };
    const std::string assistenza = "Software di Assistenza non disponibile: ";
    const std::string aggiorna = "Non riesco a scaricare il file dal server: ";
    const Caso casi[] = {
        {"actAssistenzaRemota", "", assistenza + nonImpostato},
        {"actAssistenzaRemota", "ftp://127.0.0.1/", assistenza + nonSiLegge},
        {"actAggiornaNimbra", "", aggiorna + nonImpostato},
        {"actAggiornaNimbra", "http://127.0.0.1/ sito", aggiorna + nonSiLegge},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(c.azione) + " " + c.host);
        quilbase::WebSettings web = quilbase::GetWebSettings();
        web.host = c.host;
        quilbase::SetWebSettings(web);
        script.Dimentica();
        script.answers = {IDYES};
        Azione(c.azione);
        ASSERT_FALSE(script.messages.empty());
        EXPECT_EQ(script.messages.back(), c.detto);
        EXPECT_TRUE(opener.Drain().empty()) << "nothing opened";
        EXPECT_TRUE(server.Requests().empty());
    }
}

} // namespace
