#include "app/Mainnimbra.h"

#include "app/Clsnimbra.h"
#include "app/Splash.h"
#include "components/Zorvandataset.h"
#include "components/Zorvandatasource.h"
#include "components/Zorvangrid.h"
#include "platform/vcl/Actnlist.h"
#include "platform/vcl/Comctrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Menus.h"
#include "remote/Zorvanclient.h"
#include "tests/support/Shots.h"
#include "tests/support/TempDir.h"
#include "tests/vcl/Input.h"
#include "utilities/Utilitiescomuni.h"

#include <QImage>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

// The one TApplication of the test program; modal boxes nobody answers fail
// the test that asked for them.
class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        app_ = new TApplication();
        SetModalHook([](TModalRequest& r) {
            ADD_FAILURE() << "A modal box nobody answers: " << r.Caption.Str() << ": "
                          << r.Text.Str();
            return r.Kind == mkMessageBox ? MessageBoxDefault(r.Flags) : IDCANCEL;
        });
    }
    void TearDown() override {
        SetModalHook(TModalHook());
        delete app_;
    }

private:
    TApplication* app_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

constexpr const char* kKey = "\\Software\\Quil\\Nimbra";

// A window whose settings and per-user data live in a folder of the test.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* old = std::getenv(var);
            saved_.emplace_back(var, old ? old : "");
        }
        setenv("XDG_CONFIG_HOME", dir_.File("config").c_str(), 1);
        setenv("XDG_DATA_HOME", dir_.File("data").c_str(), 1);
        std::filesystem::create_directories(dir_.File("config"));
        std::filesystem::create_directories(dir_.File("data"));
    }
    void TearDown() override {
        for (auto& [var, value] : saved_)
            setenv(var.c_str(), value.c_str(), 1);
    }
    // The frame reports the missing package library when it would download
    // the model file; the test answers it.
    TModalHookScope quiet_{[](TModalRequest& r) {
        return r.Kind == mkMessageBox ? MessageBoxDefault(r.Flags) : IDCANCEL;
    }};
    testsupport::TempDir dir_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

} // namespace

TEST_F(MainWindow, PagesCarryTheTagsOfTheirDataSets) {
    TfrmMainNimbra w(nullptr);
    struct Case {
        const char* sheet;
        int tag;
        const char* dataSet;
    } cases[] = {
        // Tags follow the list's order, not the tabs': Usi is the first tab.
        {"tbsTariffe", 0, "tblTariffe"}, {"tbsUsi", 1, "tblUsi"},
        {"tbsVoci", 2, "tblVoci"},       {"tbsCondomini", 3, "tblCondomini"},
        {"tbsPersone", 4, "tblPersone"}, {"tbsInterni", 5, "tblInterni"},
        {"tbsLetture", 6, "tblLetture"}, {"tbsRiparti", 7, "tblRiparti"},
        {"tbsStampe", 8, "tblModuli"},
    };
    ASSERT_EQ(w.DataSetPagine.size(), 9u);
    for (const Case& c : cases) {
        auto* sheet = w.Find<TTabSheet>(c.sheet);
        ASSERT_NE(sheet, nullptr) << c.sheet;
        EXPECT_EQ(sheet->Tag(), c.tag) << c.sheet;
        EXPECT_EQ(w.DataSetPagine[static_cast<std::size_t>(c.tag)],
                  w.Find<TZorvanDataSet>(c.dataSet))
            << c.sheet;
    }
    EXPECT_EQ(w.pag->Pages(0), w.tbsUsi);
    EXPECT_EQ(w.DataSetCorrente, w.tblCondomini);
    EXPECT_EQ(w.StampaCorrente, nullptr);
    EXPECT_EQ(w.CellaCorrente, nullptr);
    EXPECT_EQ(w.MouseX, -1);
    EXPECT_EQ(w.MouseY, -1);
    EXPECT_FALSE(w.archivio->GetConnected()) << "construction connects nothing";
}

TEST_F(MainWindow, ComponentsFollowTheirTables) {
    TfrmMainNimbra w(nullptr);
    int pages = 0;
#define NIMBRA_PAGE(sheet, caption, label, labelCaption, pane, dataSet)                            \
    {                                                                                              \
        auto* s = w.Find<TTabSheet>(#sheet);                                                       \
        ASSERT_NE(s, nullptr) << #sheet;                                                           \
        EXPECT_EQ(s->PageIndex(), pages++) << #sheet;                                              \
        EXPECT_EQ(s->Caption(), caption);                                                          \
        ASSERT_NE(w.Find<TLabel>(#label), nullptr) << #label;                                      \
        EXPECT_EQ(w.Find<TLabel>(#label)->Caption(), labelCaption);                                \
        ASSERT_NE(w.Find<TPageControl>(#pane), nullptr) << #pane;                                  \
    }
#include "app/Mainnimbra.def"
#undef NIMBRA_PAGE
#define NIMBRA_DATASET(name, sheet, sql, master, masterFields, source)                             \
    {                                                                                              \
        auto* d = w.Find<TZorvanDataSet>(#name);                                                   \
        ASSERT_NE(d, nullptr) << #name;                                                            \
        EXPECT_EQ(d->GetSql(), sql);                                                               \
        EXPECT_EQ(d->GetZorvanArchive(), w.archivio) << #name;                                     \
        EXPECT_EQ(d->GetMasterSource(), w.Find<TZorvanDataSet>(master)) << #name;                  \
        EXPECT_EQ(d->MasterFields, masterFields);                                                  \
        EXPECT_TRUE(d->GetNotifyEnabled()) << #name;                                               \
        EXPECT_TRUE(d->GetAutoConnect()) << #name;                                                 \
        ASSERT_NE(w.Find<TZorvanDataSource>(#source), nullptr) << #source;                         \
        EXPECT_EQ(w.Find<TZorvanDataSource>(#source)->GetZorvanDataSet(), d) << #source;           \
    }
#include "app/Mainnimbra.def"
#undef NIMBRA_DATASET
#define NIMBRA_GRID(name, sheet, source, hidden)                                                   \
    {                                                                                              \
        auto* g = w.Find<TZorvanGrid>(#name);                                                      \
        ASSERT_NE(g, nullptr) << #name;                                                            \
        EXPECT_EQ(g->GetHiddenColumns(), hidden);                                                  \
        EXPECT_TRUE(g->Options().Contains(goEditing)) << #name;                                    \
        EXPECT_EQ(g->RowMovingField, std::string(#name) == "grdParametri" ? "" : "Ordine");        \
        EXPECT_EQ(g->GetZorvanDataSource(), w.Find<TZorvanDataSource>(#source)) << #name;          \
    }
#include "app/Mainnimbra.def"
#undef NIMBRA_GRID
#define NIMBRA_ACTION(name, category, caption, hint, shortCut)                                     \
    {                                                                                              \
        auto* a = w.Find<TAction>(#name);                                                          \
        ASSERT_NE(a, nullptr) << #name;                                                            \
        EXPECT_EQ(a->ActionList(), w.act) << #name;                                                \
        EXPECT_EQ(a->Category(), category);                                                        \
        EXPECT_EQ(a->Caption(), caption);                                                          \
        EXPECT_EQ(a->Hint(), hint);                                                                \
        EXPECT_EQ(a->ShortCut(), static_cast<TShortCut>(shortCut)) << #name;                       \
    }
#include "app/Mainnimbra.def"
#undef NIMBRA_ACTION
#define NIMBRA_DIALOG(name, save, ext, file, filter, options)                                      \
    {                                                                                              \
        auto* d = w.Find<TOpenDialog>(#name);                                                      \
        ASSERT_NE(d, nullptr) << #name;                                                            \
        EXPECT_EQ(dynamic_cast<TSaveDialog*>(d) != nullptr, save) << #name;                        \
        EXPECT_EQ(d->DefaultExt(), ext);                                                           \
        EXPECT_EQ(d->FileName(), file);                                                            \
        EXPECT_EQ(d->Filter(), filter);                                                            \
        EXPECT_EQ(d->Options().Bits(), TOpenOptions options.Bits()) << #name;                      \
    }
#include "app/Mainnimbra.def"
#undef NIMBRA_DIALOG
    EXPECT_EQ(pages, 9);
}

TEST_F(MainWindow, ShortCutsMenusAndRegionsAreTheDesignedOnes) {
    TfrmMainNimbra w(nullptr);
    struct Key {
        const char* action;
        const char* text;
    } keys[] = {{"actOk", "F10"},   {"actFirst", "Ctrl+F11"}, {"actPrevious", "F11"},
                {"actNext", "F12"}, {"actLast", "Ctrl+F12"},  {"actNew", ""}};
    for (const Key& k : keys)
        EXPECT_EQ(ShortCutToText(w.Find<TAction>(k.action)->ShortCut()), k.text) << k.action;

    // Menus: captions of the items, "-" for separators.
    struct Menu {
        const char* caption;
        std::vector<std::string> items;
    } menus[] = {
        {"&File",
         {"Nuovo archivio...", "Apri archivio...", "Salva archivio...", "Mostra archivio", "-",
          "Unisci archivio..."}},
        {"&Modifica",
         {"Copia", "Incolla dati", "-", "Esporta su file...", "Importa da file...", "-",
          "Crea interni da persone", "Crea letture"}},
        {"&Tariffe",
         {"Carica tariffe...", "Salva tariffe...", "Scarica tariffe...", "-", "Duplica Tariffa...",
          "Duplica voci uso..."}},
        {"&Riparti", {"Calcola riparto", "Stampa su carta"}},
        {"&Stampe",
         {"Imposta stampante...", "Stampa su carta", "Stampa su PDF", "-",
          "Copia stampa negli appunti", "Duplica modulo di stampa", "Esporta modulo...",
          "Importa modulo..."}},
        {"M&ostra", {"Mostra/Nasconde scheda dati"}},
        {"&Aiuto", {"Manuale", "Assistenza remota", "Aggiorna Nimbra..."}},
    };
    TMenuItem* root = w.MainMenu1->Items();
    ASSERT_EQ(root->Count(), 7);
    for (int m = 0; m < 7; ++m) {
        TMenuItem* top = root->Items(m);
        EXPECT_EQ(top->Caption(), menus[m].caption);
        std::vector<std::string> got;
        for (int i = 0; i < top->Count(); ++i)
            got.push_back(top->Items(i)->Caption().Str());
        EXPECT_EQ(got, menus[m].items) << menus[m].caption;
    }
    EXPECT_EQ(w.Menu(), w.MainMenu1);

    EXPECT_EQ(w.Width(), 1118);
    EXPECT_EQ(w.Height(), 727);
    EXPECT_EQ(w.PageScroller1->Height(), 70);
    EXPECT_EQ(w.tlbRecord->Width(), 71);
    EXPECT_EQ(w.pag->TabPosition(), tpBottom);
    ASSERT_EQ(w.lblStato->PanelCount(), 3);
    EXPECT_EQ(w.lblStato->Panels(0)->Text, "Nimbra " + ProgramVersion(true));
    EXPECT_EQ(w.lblStato->Panels(1)->Alignment, taCenter);
    EXPECT_EQ(w.Caption(), "Nimbra " + ProgramVersion(true));
    EXPECT_EQ(w.archivio->Key, w.merge->Key) << "one archive key for both";
    EXPECT_TRUE(w.archivio->VerifyOnSave);
    EXPECT_FALSE(w.merge->VerifyOnSave);
}

TEST_F(MainWindow, FirstStartWithoutAnyFileMakesANewArchiveAtTheCurrentRelease) {
    {
        TfrmMainNimbra w(nullptr);
        w.SplashMilliseconds = 0;
        w.FormShow(&w);
        EXPECT_NE(frmSplash, nullptr) << "the splash stays until the window is activated";
        w.FormActivate(&w);
        EXPECT_EQ(frmSplash, nullptr);
        ASSERT_TRUE(w.archivio->GetConnected());
        EXPECT_EQ(w.archivio->GetUserRelease(), clsNimbra::kCurrentRelease);
        std::string path = ToAnsi(w.archivio->GetArchive()).Str();
        EXPECT_EQ(path.rfind(dir_.Path(), 0), 0u) << path;
        EXPECT_EQ(w.pag->ActivePage(), w.tbsCondomini);
        EXPECT_EQ(w.Caption(),
                  "Nimbra " + ProgramVersion(true) + " - " + ToAnsi(w.archivio->GetArchive()));
        TCloseAction action = caHide;
        w.FormClose(&w, action);
        EXPECT_FALSE(w.archivio->GetConnected());
        EXPECT_EQ(RegReadString(kKey, "Archive", "missing"), w.archivio->GetArchive());
        for (const char* name : {"dlgOpen", "dlgSave", "dlgLoadTxt", "dlgSaveTxt", "dlgSavePDF"})
            EXPECT_EQ(RegReadString(kKey, (std::string(name) + ":FileName").c_str(), "missing"), "")
                << name;
    }
}

TEST_F(MainWindow, ClosingDisconnectedStillWritesTheSettings) {
    RegWriteString(kKey, "dlgSave:FileName", "/tmp/kept.dat");
    TfrmMainNimbra w(nullptr);
    w.LeggiImpostazioni();
    EXPECT_EQ(w.dlgSave->FileName(), "/tmp/kept.dat");
    EXPECT_EQ(w.dlgOpen->FileName(), "") << "a missing value empties the design-time name";
    w.archivio->SetArchive("/tmp/nowhere/Nimbra.dat");
    TCloseAction action = caHide;
    w.FormClose(&w, action);
    EXPECT_EQ(RegReadString(kKey, "Archive", "missing"), "/tmp/nowhere/Nimbra.dat");
    EXPECT_EQ(RegReadString(kKey, "dlgSave:FileName", "missing"), "/tmp/kept.dat");
}

TEST_F(MainWindow, EachPageShowsItsGridOnTheOpenedArchive) {
    TfrmMainNimbra w(nullptr);
    w.SplashMilliseconds = 0;
    w.Show();
    w.FormActivate(&w);
    ASSERT_TRUE(w.archivio->GetConnected());
    for (int i = 0; i < w.pag->PageCount(); ++i) {
        TTabSheet* sheet = w.pag->Pages(i);
        w.MostraScheda(sheet);
        EXPECT_EQ(w.pag->ActivePage(), sheet);
        EXPECT_EQ(w.DataSetCorrente, w.DataSetPagine[static_cast<std::size_t>(sheet->Tag())])
            << "the page's data set by its Tag";
        EXPECT_TRUE(sheet->Visible());
        QImage picture = w.Widget()->grab().toImage();
        EXPECT_EQ(picture.size(), QSize(1118, 727));
        picture.save(
            QString::fromStdString(testsupport::ShotPath("main-" + sheet->Name().Str() + ".png")));
    }
    w.pag->TabPicked(0); // the user picks "Usi", whose data set has Tag 1
    EXPECT_EQ(w.DataSetCorrente, w.Find<TZorvanDataSet>("tblUsi"));
    TCloseAction action = caHide;
    w.FormClose(&w, action);
    w.Hide();
}

TEST_F(MainWindow, ANewUserTypesACondominiumAndFindsItAtTheNextStart) {
    {
        TfrmMainNimbra w(nullptr);
        w.SplashMilliseconds = 0;
        w.Show();
        w.FormActivate(&w);
        ASSERT_EQ(w.pag->ActivePage(), w.tbsCondomini);
        auto* grid = w.Find<TZorvanGrid>("grdCondomini2");
        ASSERT_EQ(w.tblCondomini->GetRowCount(), 0);
        grid->SetCol(1); // the first shown column: Nome
        vcltest::SendKey(grid, 'A', "A", Qt::ShiftModifier);
        ASSERT_TRUE(grid->EditorMode());
        vcltest::TypeText(grid->InplaceEditor(), "urora");
        vcltest::SendKey(grid->InplaceEditor(), Qt::Key_Return, "\r");
        EXPECT_EQ(w.tblCondomini->GetRowCount(), 1);
        w.Close();
        EXPECT_FALSE(w.archivio->GetConnected()) << "closed and saved";
    }
    TfrmMainNimbra again(nullptr);
    again.SplashMilliseconds = 0;
    again.Show();
    again.FormActivate(&again);
    ASSERT_TRUE(again.archivio->GetConnected());
    ASSERT_EQ(again.tblCondomini->GetRowCount(), 1);
    EXPECT_EQ(again.tblCondomini->GetTextFieldByName("Nome", 0, 0).ToStd(), "Aurora");
    again.Close();
}
