// The default content of a new archive: the eight uses and the three
// templates CreaModello writes, the model data file the build's program
// writes (it opens under the archive key at the current release and holds
// exactly what CreaModello makes), the file routine's failure, and the
// first start without a model file that gets the same content.
#include "app/Modello.h"

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsxml.h"
#include "app/Clsnimbra.h"
#include "app/Clsstampabollettini.h"
#include "app/Mainnimbra.h"
#include "platform/vcl/core/Modal.h"
#include "print/Quilgrid.h"
#include "remote/Zorvanclient.h"
#include "table/Clstableinfo.h"
#include "tests/app/Support.h"
#include "tests/support/EnvScope.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <vector>

using apptest::AppArchive;
using quilbase::clsString;

namespace {

// Every row of the table, one line each: its fields as texts, in order.
std::vector<std::string> Righe(TZorvanArchive& archive, const char* table) {
    std::vector<std::string> rows;
    zorvan::clsTableInfo info;
    if (!archive.GetTableInfo(table, info)) return rows;
    const int h = archive.SqlQuery(clsString("select * from ") + table, clsString());
    for (; h >= 0 && !archive.SqlEof(h); archive.SqlNext(h)) {
        std::string line;
        for (int f = 0; f < info.GetFieldCount(); ++f)
            line +=
                archive.SqlGetTextFieldByName(h, info.GetFieldName(f), kPlainField).ToStd() + "|";
        rows.push_back(line);
    }
    if (h >= 0) archive.SqlClose(h);
    return rows;
}

// The number of rows the statement selects.
int Conta(TZorvanArchive& archive, const clsString& sql) {
    const int h = archive.SqlQuery(sql, clsString());
    int n = 0;
    for (; h >= 0 && !archive.SqlEof(h); archive.SqlNext(h))
        ++n;
    if (h >= 0) archive.SqlClose(h);
    return n;
}

constexpr const char* kTabelle[] = {"Usi", "ZSYSMODULI", "ZSYSCELLEMODULO"};

class ModelloTest : public AppArchive {
protected:
    void Nuovo() {
        NewAndOpen(File("nuovo.dat"));
        EXPECT_GE(nimbra.UpgradeArchive(), 0);
        ASSERT_EQ(archive.GetUserRelease(), clsNimbra::kCurrentRelease);
    }
    clsString Configurazione(int tipo) {
        return archive.QueryStr(clsString("select Configurazione from ZSYSMODULI where idSubKey=") +
                                    clsString().SetInt(tipo),
                                clsString());
    }
    // The text of element name under Module/Page of the configuration.
    std::string Pagina(int tipo, const char* name) {
        quilbase::clsXML document;
        document.Parse(Configurazione(tipo));
        quilbase::clsXML* module = document.Child("Module");
        quilbase::clsXML* page = module ? module->Child("Page") : nullptr;
        return page ? page->ChildText(name).ToStd() : "<none>";
    }
};

TEST_F(ModelloTest, ANewArchiveGetsTheEightUsesAndThreeTemplates) {
    Nuovo();
    ASSERT_TRUE(CreaModello(archive));
    const char* usi[] = {
        "Ogni uso",   "Domestico",        "Commerciale", "Artigianale",
        "Zootecnico", "Utenze pubbliche", "Altri usi",   "Domestico non residente"};
    for (int i = 0; i < 8; ++i) {
        const clsString where = clsString(" from Usi where idUso=") + clsString().SetInt(i + 1);
        EXPECT_EQ(archive.QueryStr(clsString("select Nome") + where, "").ToStd(), usi[i]);
        EXPECT_EQ(archive.QueryInt(clsString("select Ordine") + where, -1), i + 1);
    }
    struct Atteso {
        int tipo;
        const char* nome;
        int celle;
    };
    for (const Atteso& a : {Atteso{tmTabella, "Tabella di riparto", 0},
                            Atteso{tmBollettini, "Bollettini generici", 49},
                            Atteso{tmBollettiniPostali, "Bollettini postali", 47}}) {
        SCOPED_TRACE(a.nome);
        const int key = archive.QueryInt(
            clsString("select idModulo from ZSYSMODULI where Nome=") + quilbase::Quote(a.nome), 0);
        ASSERT_GT(key, 0);
        EXPECT_EQ(archive.QueryInt(clsString("select idSubKey from ZSYSMODULI where idModulo=") +
                                       clsString().SetInt(key),
                                   -1),
                  a.tipo);
        EXPECT_EQ(Conta(archive, clsString("select * from ZSYSCELLEMODULO where idModulo=") +
                                     clsString().SetInt(key)),
                  a.celle);
        EXPECT_TRUE(Configurazione(a.tipo).Contains("STILE_TITOLI", true));
    }
    EXPECT_EQ(Pagina(tmTabella, "Orientation"), "1");
    EXPECT_TRUE(Configurazione(tmTabella).Contains("<LarghezzaColonne>100<", true));
    EXPECT_TRUE(Configurazione(tmTabella).Contains("STILE_NUMPERSONE", true));
    // Small enough for the narrow columns: the table's styles only.
    {
        TQuilGrid grid(nullptr);
        quilbase::clsXML document;
        document.Parse(Configurazione(tmTabella));
        ASSERT_TRUE(grid.LoadConfiguration(&document, "Tabella di riparto"));
        EXPECT_EQ(grid.GetStyleP(clsString("STILE_DATE"))->Font()->Size(), 7);
        EXPECT_EQ(grid.GetStyleP(clsString("STILE_TITOLI"))->Font()->Size(), 7);
        EXPECT_EQ(grid.GetStyleP(clsString("STILE_HEADER"))->Font()->Size(), 10);
        EXPECT_EQ(grid.GetStyleP(clsString("STILE_DATE"))->Frame, 0x1154);
        // The header's lines stack: a wrapped name never lies under the next.
        for (const char* name : {"STILE_HEADER", "STILE_HEADER0"})
            EXPECT_EQ(grid.GetStyleP(clsString(name))->Frame, 0x1F4) << name;
    }
    for (int tipo : {tmBollettini, tmBollettiniPostali}) {
        EXPECT_EQ(Pagina(tipo, "Orientation"), "0");
        EXPECT_EQ(Pagina(tipo, "VerticalBands"), "3");
        EXPECT_EQ(Pagina(tipo, "VerticalBandDmm"), "990");
        EXPECT_TRUE(Configurazione(tipo).Contains("\"ETICHETTA\"", true));
    }
    // Slip cells name the slip variables; labels are quoted texts.
    // The generic slip has a line for each of the print's lines, no more.
    const clsString righe = clsString().SetInt(clsStampaBollettini::kRighe);
    const clsString ultima = clsString().SetInt(clsStampaBollettini::kRighe - 1);
    // Numbers as the table of formats writes them.
    EXPECT_EQ(Conta(archive, "select * from ZSYSCELLEMODULO where Testo='riga_importo" + ultima +
                                 "_testo'"),
              1);
    EXPECT_EQ(Conta(archive, "select * from ZSYSCELLEMODULO where Testo='riga_importo" + righe +
                                 "_testo'"),
              0);
    EXPECT_EQ(Conta(archive, "select * from ZSYSCELLEMODULO where Testo='ratanetta_99'"), 2);
}

TEST_F(ModelloTest, ADisconnectedArchiveGetsNothing) {
    EXPECT_FALSE(CreaModello(archive));
}

TEST_F(ModelloTest, TheModelFileOpensUnderTheKeyAndHoldsWhatCreaModelloMakes) {
    // The program the build runs, here into a folder of the test (the file
    // beside the program belongs to the build and to the program's tests).
    const std::string file = File("Modelli/Nimbra.dat");
    for (const char* folder : {"Modelli", "config", "data"})
        std::filesystem::create_directories(File(folder));
    const std::string command = "env XDG_CONFIG_HOME='" + File("config") + "' XDG_DATA_HOME='" +
                                File("data") +
                                "' QT_QPA_PLATFORM=offscreen '" NIMBRA_MODELLO "' '" + file +
                                "' > '" + File("output.txt") + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << testsupport::ReadWholeFile(File("output.txt"));
    ASSERT_TRUE(std::filesystem::exists(file));
    Nuovo();
    ASSERT_TRUE(CreaModello(archive));
    std::vector<std::vector<std::string>> attese;
    for (const char* t : kTabelle)
        attese.push_back(Righe(archive, t));
    EXPECT_TRUE(nimbra.CloseArchive());

    TZorvanArchive modello(nullptr);
    modello.SetName("Modello");
    EXPECT_EQ(modello.Key, quilbase::GetArchiveSettings().defaultKey);
    modello.SetArchive(file.c_str());
    modello.SetConnected(true);
    ASSERT_TRUE(modello.GetConnected());
    EXPECT_EQ(modello.GetUserRelease(), clsNimbra::kCurrentRelease);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kTabelle[i]);
        EXPECT_FALSE(attese[static_cast<std::size_t>(i)].empty());
        EXPECT_EQ(Righe(modello, kTabelle[i]), attese[static_cast<std::size_t>(i)]);
    }
    modello.SetConnected(false);
}

TEST_F(ModelloTest, TheFileRoutineLeavesNothingWhenItCannotWrite) {
    const std::string path = File("mancante/sotto/modello.dat");
    EXPECT_FALSE(CreaFileModello(nimbra, archive, path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(archive.GetConnected());
    const std::string ok = File("modello.dat");
    EXPECT_TRUE(CreaFileModello(nimbra, archive, ok.c_str()));
    EXPECT_TRUE(std::filesystem::exists(ok));
}

TEST_F(ModelloTest, AFirstStartWithoutAModelFileGetsTheSameContent) {
    testsupport::EnvScope config("XDG_CONFIG_HOME", File("config").c_str());
    testsupport::EnvScope data("XDG_DATA_HOME", File("data").c_str());
    std::filesystem::create_directories(File("config"));
    std::filesystem::create_directories(File("data"));
    TModalHookScope quiet{[](TModalRequest& r) {
        return r.Kind == mkMessageBox ? MessageBoxDefault(r.Flags) : IDCANCEL;
    }};
    std::vector<std::vector<std::string>> righe;
    {
        TfrmMainNimbra w(nullptr);
        w.SplashMilliseconds = 0;
        w.FormShow(&w);
        w.FormActivate(&w);
        ASSERT_TRUE(w.archivio->GetConnected());
        for (const char* t : kTabelle)
            righe.push_back(Righe(*w.archivio, t));
        TCloseAction action = caHide;
        w.FormClose(&w, action);
    }
    Nuovo();
    ASSERT_TRUE(CreaModello(archive));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(righe[static_cast<std::size_t>(i)], Righe(archive, kTabelle[i])) << kTabelle[i];
}

} // namespace
