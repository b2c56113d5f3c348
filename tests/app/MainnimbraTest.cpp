/*
 * Builds the program's main window inside a GoogleTest run, compares it with the row tables that
 * describe its pages, data sets, grids, actions, dialogs and fields, and then drives it as a user
 * does. A global environment makes the TApplication first and puts in a modal hook that fails a
 * test when a box goes unanswered. The fixture then points the settings and data folders at a
 * temporary directory, which must happen before a test constructs its window. Tests that need an
 * open archive show and activate the window, usually through Start, and close it again so that the
 * archive disconnects and the settings are written.
 */
#include "app/Cornice.h"
#include "app/Mainnimbra.h"
#include "app/Pagina.h"
#include "app/Paginastampe.h"

#include "app/Clsnimbra.h"
#include "app/Formati.h"
#include "app/Mainnimbracomuni.h"
#include "app/Splash.h"
#include "app/righe/Pagine.h"
#include "components/controls/Zorvancheckbox.h"
#include "components/controls/Zorvancombobox.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "components/controls/Zorvandatetimepicker.h"
#include "components/controls/Zorvanedit.h"
#include "components/controls/Zorvangrid.h"
#include "components/controls/Zorvanmemo.h"
#include "components/controls/Zorvanradiogroup.h"
#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Canvas.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Dialogs.h"
#include "platform/vcl/gui/Extctrls.h"
#include "platform/vcl/gui/Imglist.h"
#include "platform/vcl/gui/Menus.h"
#include "platform/vcl/gui/Scrollbox.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "print/Clsstampa.h"
#include "print/Quilgrid.h"
#include "print/Quilgridcontainer.h"
#include "remote/Zorvanclient.h"
#include "schema/Regole.h"
#include "tests/app/Qtmodale.h"
#include "tests/support/Input.h"
#include "tests/support/Shots.h"
#include "tests/support/TempDir.h"
#include "utilities/core/Utilitiescomuni.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <string_view>

namespace {

// The query reads all of the table, in some order or none.
bool LeggeLaTabella(const std::string& sql, const std::string& table) {
    // The trailing space keeps a table whose name merely begins the same from matching: for
    // "Voci", "select * from Voci order by Nome" passes and "select * from VociUso" does not.
    // Calling rfind from position 0 and comparing with 0 tests the start of the text without
    // searching the rest.
    const std::string all = "select * from " + table;
    return sql == all || sql.rfind(all + " ", 0) == 0;
}

} // namespace

namespace {

// The Qt form of the modal hook, kept for the tests that drive Qt's boxes.
TModalHook gQtHook;

// The one TApplication of the test program; modal boxes nobody answers fail
// the test that asked for them.
class ApplicationEnvironment : public ::testing::Environment {
public:
    // The order counts: the application exists before the forms are installed, and the hook is
    // replaced last, so that what SetModalHook hands back is the one in force once the application
    // is up.
    void SetUp() override {
        app_ = new TApplication();
        // As the program does at start (Nimbraentry).
        formati::InstallaForme();
        // SetModalHook returns the hook it replaces. That one goes to gQtHook, from where
        // QtModalHook lends it to tests that want real Qt boxes instead of this failing answer.
        gQtHook = SetModalHook([](TModalRequest& r) {
            ADD_FAILURE() << "A modal box nobody answers: " << r.Caption.Str() << ": "
                          << r.Text.Str();
            // ADD_FAILURE records the failure without leaving the lambda, so the caller still
            // needs an answer to go on: the default button for a message box, cancel for any other
            // kind of request.
            return r.Kind == mkMessageBox ? MessageBoxDefault(r.Flags) : IDCANCEL;
        });
    }
    // Both hooks are emptied before the application is deleted, so nothing can call into a hook
    // once the application it worked with is gone.
    void TearDown() override {
        SetModalHook(TModalHook());
        gQtHook = TModalHook();
        delete app_;
    }

private:
    // Owned by the environment from SetUp to TearDown, and so alive through all the tests between
    // them.
    TApplication* app_ = nullptr;
};

// The variable exists for its initialiser, which registers the environment before main runs the
// tests; nothing reads it, hence maybe_unused. GoogleTest takes ownership of the environment and
// deletes it, so no code here may do so.
[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// The key under which the tests read and plant the window's settings. It has to be the one the
// window itself uses, otherwise a read falls back to its default, such as "missing".
constexpr const char* kKey = "\\Software\\Quil\\Nimbra";

// A window whose settings and per-user data live in a folder of the test.
class MainWindow : public ::testing::Test {
protected:
    // GoogleTest calls this before the body of the test, so the folders are redirected by the time
    // the body constructs a window and the user's own settings and archive stay out of the run.
    void SetUp() override {
        for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            // getenv gives null for a variable that is not set, and a std::string must not be
            // built from null, so such a variable is kept as an empty string and TearDown puts it
            // back as empty.
            const char* old = std::getenv(var);
            saved_.emplace_back(var, old ? old : "");
        }
        // setenv copies its arguments, so the temporary string behind c_str may go at the end of
        // the statement. The final 1 overwrites a value already present; with 0 the user's own
        // folder would stay in force.
        setenv("XDG_CONFIG_HOME", dir_.File("config").c_str(), 1);
        setenv("XDG_DATA_HOME", dir_.File("data").c_str(), 1);
        std::filesystem::create_directories(dir_.File("config"));
        std::filesystem::create_directories(dir_.File("data"));
    }
    void TearDown() override {
        for (auto& [var, value] : saved_)
            setenv(var.c_str(), value.c_str(), 1);
        // A closed splash stays, hidden, with the application, as it would
        // for the rest of a run; the next test's window makes its own.
        delete Application->FindComponent("frmSplash");
    }
    // The frame reports the missing package library when it would download
    // the model file; the test answers it.
    TModalHookScope quiet_{[](TModalRequest& r) {
        // While the fixture lives, this answers in place of the environment's failing hook, so a
        // box in these tests does not fail them by itself. A test that cares what a box says sets
        // a further TModalHookScope of its own, as the one for the status bar does.
        return r.Kind == mkMessageBox ? MessageBoxDefault(r.Flags) : IDCANCEL;
    }};
    // GoogleTest makes a new fixture object for each test, so settings written by one test do not
    // reach the next. Two windows made within one test share the folder, which is how
    // ANewUserTypesACondominiumAndFindsItAtTheNextStart plays two starts of the program.
    testsupport::TempDir dir_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

} // namespace

namespace {

// The window as a start shows it: at once, without the splash's wait.
void Start(TfrmMainNimbra& w) {
    // The wait is set to zero before Show, because showing the window is what puts up the splash
    // and opens the archive. FormActivate is then called by hand, so closing the splash does not
    // depend on the window system activating the window.
    w.SplashMilliseconds = 0;
    w.Show();
    w.FormActivate(&w);
}

// The window closed as its close box does, and hidden.
void Stop(TfrmMainNimbra& w) {
    // Calling the handler directly runs the closing work, which saves the settings and disconnects
    // the archive, but does not act on the action it hands back; the window is therefore hidden
    // separately.
    TCloseAction action = caHide;
    w.FormClose(&w, action);
    w.Hide();
}

} // namespace

// Ties three things together for each page: the sheet, its Tag, and the data set found at that
// index in DataSetPagine. The frame picks the current data set through this Tag, so a wrong one
// would send commands to the wrong table.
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
    // Checked with ASSERT because the loop below indexes the list with the tags 0 to 8 and a
    // shorter list would be read past its end.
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
    // The state straight after construction: the current data set is already tblCondomini, tag 3,
    // although the first tab is tbsUsi, and the print page has no print, no cell and no mouse
    // position yet.
    EXPECT_EQ(w.cornice->DataSetCorrente, w.tblCondomini);
    EXPECT_EQ(w.Stampe().StampaCorrente, nullptr);
    EXPECT_EQ(w.Stampe().CellaCorrente, nullptr);
    EXPECT_EQ(w.Stampe().MouseX, -1);
    EXPECT_EQ(w.Stampe().MouseY, -1);
    EXPECT_FALSE(w.archivio->GetConnected()) << "construction connects nothing";
}

// What a data page's heading says while no archive is open.
constexpr const char* kSenzaArchivio = "Nessun archivio aperto: aprine uno o creane uno nuovo.";

// Walks the row tables the window is built from and looks up a component by name for each row, so
// a row added later is checked here without a new line. A missing component stops the test at
// once, because the checks that follow use its pointer.
TEST_F(MainWindow, ComponentsFollowTheirTables) {
    TfrmMainNimbra w(nullptr);
    int pages = 0;
    for (const mainnimbra::PageRow& page : mainnimbra::kPages) {
        auto* s = w.Find<TTabSheet>(page.sheet);
        ASSERT_NE(s, nullptr) << page.sheet;
        // The rows are also the tab order: the counter starts at 0 and goes up by one per row, so
        // moving a row in kPages moves its tab.
        EXPECT_EQ(s->PageIndex(), pages++) << page.sheet;
        EXPECT_EQ(s->Caption(), page.caption);
        ASSERT_NE(w.Find<TLabel>(page.label), nullptr) << page.label;
        // With no archive open, each data page says so instead; the headings of
        // an open archive's pages have a test of their own.
        EXPECT_EQ(w.Find<TLabel>(page.label)->Caption(), std::string_view(page.sheet) == "tbsStampe"
                                                             ? AnsiString(page.labelCaption)
                                                             : AnsiString(kSenzaArchivio));
        ASSERT_NE(w.Find<TPageControl>(page.pane), nullptr) << page.pane;
    }
    for (const mainnimbra::DataSetRow& row : mainnimbra::kDataSets) {
        auto* d = w.Find<TZorvanDataSet>(row.dataSet);
        ASSERT_NE(d, nullptr) << row.dataSet;
        EXPECT_EQ(d->GetSql(), row.query.Testo().c_str());
        // A data set that keeps a table's rules reads that table.
        if (row.tabella) {
            EXPECT_TRUE(LeggeLaTabella(d->GetSql().Str(), std::string(tabelle::Nome(*row.tabella))))
                << row.dataSet;
        }
        EXPECT_EQ(d->GetZorvanArchive(), w.archivio) << row.dataSet;
        EXPECT_EQ(d->GetMasterSource(), w.Find<TZorvanDataSet>(row.master)) << row.dataSet;
        EXPECT_EQ(d->MasterFields, row.masterFields);
        EXPECT_TRUE(d->GetNotifyEnabled()) << row.dataSet;
        EXPECT_TRUE(d->GetAutoConnect()) << row.dataSet;
        ASSERT_NE(w.Find<TZorvanDataSource>(row.source), nullptr) << row.source;
        EXPECT_EQ(w.Find<TZorvanDataSource>(row.source)->GetZorvanDataSet(), d) << row.source;
    }
    for (const mainnimbra::GridRow& row : mainnimbra::kGrids) {
        auto* g = w.Find<TZorvanGrid>(row.name);
        ASSERT_NE(g, nullptr) << row.name;
        EXPECT_EQ(g->GetHiddenColumns(), row.hidden.Testo().c_str());
        EXPECT_TRUE(g->Options().Contains(goEditing)) << row.name;
        EXPECT_EQ(g->RowMovingField, row.rowMoving);
        EXPECT_EQ(g->GetZorvanDataSource(), w.Find<TZorvanDataSource>(row.source)) << row.name;
    }
// Azioni.def is a list of NIMBRA_ACTION entries, and including it here turns each one into a block
// of checks. #name makes the component's name out of the token, the braces keep the variable local
// to its entry, and the #undef afterwards leaves the macro free for another use.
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
#include "app/righe/Azioni.def"
#undef NIMBRA_ACTION
// Save dialogs are found as TOpenDialog too, and the dynamic_cast then tells the two kinds apart.
// The options are pasted right after the type name, so an entry in Dialoghi.def has to write them
// as an initialiser of TOpenOptions; the temporary made from them is compared bit by bit.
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
#include "app/righe/Dialoghi.def"
#undef NIMBRA_DIALOG
    EXPECT_EQ(pages, 9);
}

// Expected values are written out by hand here, unlike in ComponentsFollowTheirTables, so a change
// to a row that alters a key, a menu or the layout shows up as a difference to be confirmed.
TEST_F(MainWindow, ShortCutsMenusAndRegionsAreTheDesignedOnes) {
    TfrmMainNimbra w(nullptr);
    struct Key {
        const char* action;
        const char* text;
    } keys[] = {{"actOk", "F10"},   {"actFirst", "Ctrl+F11"}, {"actPrevious", "F11"},
                {"actNext", "F12"}, {"actLast", "Ctrl+F12"},  {"actNew", "Ins"},
                {"actDelete", "Ctrl+Canc"}, {"actRefresh", ""}};
    // The shortcut is compared as the text a menu shows, with the Italian name "Canc" for the
    // delete key. An action without a shortcut gives an empty text, as actRefresh does.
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
         {"Nuovo record", "Cancella scheda", "Ok", "-", "Copia", "Incolla dati", "-",
          "Esporta su file...", "Importa da file...", "-", "Crea interni da persone",
          "Crea letture"}},
        {"&Tariffe",
         {"Carica tariffe...", "Salva tariffe...", "Scarica tariffe...", "-", "Duplica Tariffa...",
          "Duplica voci uso..."}},
        {"&Riparti", {"Calcola riparto", "Stampa su carta"}},
        {"&Stampe",
         {"Imposta stampante...", "Stampa su carta", "Stampa su PDF", "-",
          "Copia stampa negli appunti", "Duplica modulo di stampa", "Esporta modulo...",
          "Importa modulo...", "Stile del modulo..."}},
        {"M&ostra", {"Mostra/Nasconde scheda dati"}},
        {"&Aiuto", {"Manuale", "Assistenza remota", "Aggiorna Nimbra..."}},
    };
    TMenuItem* root = w.MainMenu1->Items();
    // The loop below reads seven menus by index from both the window and the list, so a different
    // count has to stop the test first.
    ASSERT_EQ(root->Count(), 7);
    for (int m = 0; m < 7; ++m) {
        TMenuItem* top = root->Items(m);
        EXPECT_EQ(top->Caption(), menus[m].caption);
        // The captions are gathered before being compared, so one check catches a missing item, an
        // extra one and a changed order, and a failure prints both lists whole.
        std::vector<std::string> got;
        for (int i = 0; i < top->Count(); ++i)
            got.push_back(top->Items(i)->Caption().Str());
        EXPECT_EQ(got, menus[m].items) << menus[m].caption;
    }
    EXPECT_EQ(w.Menu(), w.MainMenu1);

    // Other tests lean on this size: EachPageShowsItsGridOnTheOpenedArchive expects pictures of
    // 1118 by 727, and the top bar's buttons have to fit in this width.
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

// Calls FormShow and FormActivate one after the other instead of Start, to look at the splash
// between the two. With empty folders there is no archive to reopen, so the window has to make
// one, connect to it and show the condominiums.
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
        // The path has to begin with the test's own folder, which shows that the redirected XDG
        // variables reached the window and that the new archive was not made among the user's
        // files.
        EXPECT_EQ(path.rfind(dir_.Path(), 0), 0u) << path;
        EXPECT_EQ(path.find('\\'), std::string::npos) << path << ": \"/\" between the parts";
        EXPECT_EQ(w.pag->ActivePage(), w.tbsCondomini);
        EXPECT_EQ(w.Caption(),
                  "Nimbra " + ProgramVersion(true) + " - " + ToAnsi(w.archivio->GetArchive()));
        TCloseAction action = caHide;
        w.FormClose(&w, action);
        EXPECT_FALSE(w.archivio->GetConnected());
        // The default "missing" tells a value that was not written from one written as empty. The
        // archive keeps its path after disconnecting, so it can still be compared here.
        EXPECT_EQ(RegReadString(kKey, "Archive", "missing"), w.archivio->GetArchive());
        // Dialogs nobody used are written too, with an empty name: the result must be "" and not
        // the default "missing".
        for (const char* name : {"dlgOpen", "dlgSave", "dlgLoadTxt", "dlgSaveTxt", "dlgSavePDF"})
            EXPECT_EQ(RegReadString(kKey, (std::string(name) + ":FileName").c_str(), "missing"), "")
                << name;
    }
}

// No archive is opened in this test. It shows that FormClose writes the settings even so, both the
// value read by LeggiImpostazioni and a path changed after that.
TEST_F(MainWindow, ClosingDisconnectedStillWritesTheSettings) {
    RegWriteString(kKey, "dlgSave:FileName", "/tmp/kept.dat");
    TfrmMainNimbra w(nullptr);
    w.LeggiImpostazioni();
    EXPECT_EQ(w.dlgSave->FileName(), "/tmp/kept.dat");
    EXPECT_EQ(w.dlgOpen->FileName(), "") << "a missing value empties the design-time name";
    // The folder does not have to exist: the path is a text that goes into the settings, and
    // closing must store it as it stands.
    w.archivio->SetArchive("/tmp/nowhere/Nimbra.dat");
    TCloseAction action = caHide;
    w.FormClose(&w, action);
    EXPECT_EQ(RegReadString(kKey, "Archive", "missing"), "/tmp/nowhere/Nimbra.dat");
    EXPECT_EQ(RegReadString(kKey, "dlgSave:FileName", "missing"), "/tmp/kept.dat");
}

// A path an earlier version stored with "\" reads with "/".
TEST_F(MainWindow, AStoredArchivePathReadsWithSlashes) {
    // In the source each "\\" is one backslash, so the stored path mixes both separators, and each
    // backslash must come back as a slash.
    RegWriteString(kKey, "Archive", "/tmp/data\\QUIL\\Nimbra\\Nimbra.dat");
    TfrmMainNimbra w(nullptr);
    w.LeggiImpostazioni();
    EXPECT_EQ(w.archivio->GetArchive(), "/tmp/data/QUIL/Nimbra/Nimbra.dat");
}

TEST_F(MainWindow, EachPageShowsItsGridOnTheOpenedArchive) {
    TfrmMainNimbra w(nullptr);
    Start(w);
    ASSERT_TRUE(w.archivio->GetConnected());
    for (int i = 0; i < w.pag->PageCount(); ++i) {
        TTabSheet* sheet = w.pag->Pages(i);
        // i is the tab's position, which is not the sheet's Tag: position 0 is tbsUsi, whose Tag
        // is 1. The data set is therefore looked up by Tag below.
        w.cornice->MostraScheda(sheet);
        EXPECT_EQ(w.pag->ActivePage(), sheet);
        EXPECT_EQ(w.cornice->DataSetCorrente, w.DataSetPagine[static_cast<std::size_t>(sheet->Tag())])
            << "the page's data set by its Tag";
        EXPECT_TRUE(sheet->Visible());
        // grab draws the widget into a picture without reading the screen. Its size is in device
        // pixels, so the comparison below holds with a device pixel ratio of 1.
        QImage picture = w.Widget()->grab().toImage();
        EXPECT_EQ(picture.size(), QSize(1118, 727));
        picture.save(
            QString::fromStdString(testsupport::ShotPath("main-" + sheet->Name().Str() + ".png")));
    }
    // The loop changes pages through the frame; this goes the other way round, from the tab
    // control to the frame, as a click on a tab does.
    w.pag->TabPicked(0); // the user picks "Usi", whose data set has Tag 1
    EXPECT_EQ(w.cornice->DataSetCorrente, w.Find<TZorvanDataSet>("tblUsi"));
    Stop(w);
}

TEST_F(MainWindow, ANewUserTypesACondominiumAndFindsItAtTheNextStart) {
    {
        // The inner block ends the first window before the second is made, so the second finds
        // only what was saved: the path of the archive in the settings and the row in the archive
        // itself.
        TfrmMainNimbra w(nullptr);
        Start(w);
        ASSERT_EQ(w.pag->ActivePage(), w.tbsCondomini);
        auto* grid = w.Find<TZorvanGrid>("grdCondomini");
        ASSERT_EQ(w.tblCondomini->GetRowCount(), 0);
        grid->SetCol(1); // the first shown column: Nome
        // The key goes to the grid, not to an editor: it opens the in-place editor and becomes its
        // first letter. The remaining "urora" is typed into the editor, which gives "Aurora", and
        // Return then stores it and makes the row, taking the count from 0 to 1.
        vcltest::SendKey(grid, 'A', "A", Qt::ShiftModifier);
        ASSERT_TRUE(grid->EditorMode());
        vcltest::TypeText(grid->InplaceEditor(), "urora");
        vcltest::SendKey(grid->InplaceEditor(), Qt::Key_Return, "\r");
        EXPECT_EQ(w.tblCondomini->GetRowCount(), 1);
        w.Close();
        EXPECT_FALSE(w.archivio->GetConnected()) << "closed and saved";
    }
    TfrmMainNimbra again(nullptr);
    Start(again);
    ASSERT_TRUE(again.archivio->GetConnected());
    ASSERT_EQ(again.tblCondomini->GetRowCount(), 1);
    EXPECT_EQ(again.tblCondomini->GetTextFieldByName("Nome", 0, 0).ToStd(), "Aurora");
    again.Close();
}

namespace {

// What a bound control of a pane reads: its source and field.
template <class C>
void ExpectBound(TComponent* c, const char* name, const char* source, const char* field,
                 TfrmMainNimbra& w) {
    // The cast gives null both for a missing component and for one of another class, so either is
    // reported here. ASSERT_NE leaves this helper and not the test that called it, which goes on
    // with its next check.
    auto* bound = dynamic_cast<C*>(c);
    ASSERT_NE(bound, nullptr) << name << " has the wrong class";
    EXPECT_EQ(bound->GetZorvanDataSource(), w.Find<TZorvanDataSource>(source)) << name;
    EXPECT_EQ(bound->GetFieldName(), field) << name;
}

// The rules of a field of the data set under a data source.
tabelle::Regola RegolaDelCampo(TfrmMainNimbra& w, const char* source, const char* field) {
    // Goes from the source to its data set, from the data set's name to its row in kDataSets, and
    // from there to the table whose rules hold the field. A data set whose row names no table
    // cannot answer.
    const AnsiString dataSet = w.Find<TZorvanDataSource>(source)->GetZorvanDataSet()->Name();
    for (const mainnimbra::DataSetRow& d : mainnimbra::kDataSets)
        if (dataSet == d.dataSet && d.tabella) return tabelle::RegolaDi(*d.tabella, field);
    // Reached when no row matched. The failure is recorded, and a rule without content is returned
    // so that the caller has a value to work with.
    ADD_FAILURE() << source << " writes no table of the schema";
    return tabelle::SenzaRegole({tabelle::Tabella::Usi, "", 0});
}

} // namespace

// Takes the rows of kFields one by one and checks the control each has made: its place, its class,
// its binding and its caption, according to the row's kind. Combo views, radio items and a few
// hints are checked after the loop.
TEST_F(MainWindow, DataPanesHoldTheirBoundControlsAndButtons) {
    TfrmMainNimbra w(nullptr);
    int fields = 0;
    for (const mainnimbra::FieldRow& row : mainnimbra::kFields) {
        using namespace mainnimbra::tipi;
        const char* name = row.name;
        const char* field = row.field;
        // A bound control's label comes from its column's rules, as the data set
        // under its source keeps them.
        const bool bound = std::string_view(row.source) != "none";
        // Three cases: a control bound to nothing takes the label of its row, a hidden memo has
        // none, and a bound control takes the label in its column's rules. A label is thus changed
        // in the rules, and not in the row, once the control is bound.
        const std::string label = !bound ? row.label
                                  : row.kind == fkHidden
                                      ? ""
                                      : RegolaDelCampo(w, row.source, field).etichetta;
        ++fields;
        TComponent* c = w.FindComponent(name);
        ASSERT_NE(c, nullptr) << name;
        if (auto* control = dynamic_cast<TControl*>(c)) {
            // In the scroll box of its pane sheet (buttons and labels too).
            ASSERT_NE(control->Parent(), nullptr) << name;
            // Two steps up: the parent is the scroll box and the parent of that is the pane's
            // sheet. A control placed straight on the sheet would fail here.
            EXPECT_EQ(control->Parent()->Parent(), w.Find<TTabSheet>(row.sheet)) << name;
        } else {
            ADD_FAILURE() << name << " is no control";
        }
        switch (row.kind) {
        case fkEdit:
            ExpectBound<TZorvanEdit>(c, name, row.source, field, w);
            // The label's name is "lbl" followed by the whole name of the edit, so txtCondNome has
            // lbltxtCondNome. The check goes both ways: a label for a text that is not empty, and
            // no label for an empty one.
            EXPECT_EQ(w.Find<TLabel>(("lbl" + std::string(name)).c_str()) != nullptr,
                      !label.empty())
                << name;
            break;
        case fkMemo:
            ExpectBound<TZorvanMemo>(c, name, row.source, field, w);
            EXPECT_GT(w.Find<TZorvanMemo>(name)->Height(), 0) << name;
            break;
        case fkHidden:
            ExpectBound<TZorvanMemo>(c, name, row.source, field, w);
            // The height of zero is what makes the memo invisible while it stays bound to its
            // field. TabNeverStopsOnAMemoThatShowsNothing checks the other half, that the keyboard
            // does not reach it.
            EXPECT_EQ(w.Find<TZorvanMemo>(name)->Height(), 0) << name << " shows nothing";
            break;
        case fkCheck:
            ExpectBound<TZorvanCheckBox>(c, name, row.source, field, w);
            EXPECT_EQ(w.Find<TZorvanCheckBox>(name)->Caption(), label.c_str());
            break;
        case fkRadio:
            ExpectBound<TZorvanRadioGroup>(c, name, row.source, field, w);
            break;
        case fkDate:
            ExpectBound<TZorvanDateTimePicker>(c, name, row.source, field, w);
            break;
        case fkCombo: {
            auto* combo = w.Find<TZorvanComboBox>(name);
            ASSERT_NE(combo, nullptr) << name;
            EXPECT_EQ(combo->GetZorvanDataSource(), w.Find<TZorvanDataSource>(row.source)) << name;
            EXPECT_EQ(combo->FieldName, field) << name;
            // It lists the table its column's rule names, by the column it names.
            const tabelle::Regola regola = RegolaDelCampo(w, row.source, field);
            // An ASSERT because the next two lines read through scelta, which a column without a
            // list to choose from leaves empty.
            ASSERT_TRUE(regola.scelta) << name;
            EXPECT_EQ(combo->ViewFieldName, regola.scelta->mostrata.nome) << name;
            EXPECT_EQ(combo->ViewKeyFieldName, regola.scelta->Chiave().nome) << name;
            break;
        }
        case fkButton:
        case fkBeside:
            ASSERT_NE(w.Find<TButton>(name), nullptr) << name;
            if (!label.empty()) {
                EXPECT_EQ(w.Find<TButton>(name)->Caption(), label.c_str());
            }
            break;
        case fkNote:
            ASSERT_NE(w.Find<TLabel>(name), nullptr) << name;
            EXPECT_EQ(w.Find<TLabel>(name)->Caption(), label.c_str());
            break;
        }
    }
    // Guards against an empty kFields, with which the loop would check nothing and the test would
    // still pass.
    EXPECT_GT(fields, 0);
    for (const mainnimbra::ViewRow& row : mainnimbra::kViews) {
        auto* c = w.Find<TZorvanComboBox>(row.control);
        ASSERT_NE(c, nullptr) << row.control;
        EXPECT_EQ(c->GetViewDataSource(), w.Find<TZorvanDataSource>(row.view)) << row.control;
    }

    // Items in value order: the stored number picks the item.
    struct Items {
        const char* group;
        std::vector<std::string> items;
    } radios[] = {
        {"optVociTipo",
         {"A fascia di consumo", "A lettura", "Importo fisso", "Variabile in parti uguali",
          "Variabile proporzionale al consumo", "Formula", "Per persona"}},
        {"optTipoResiduo",
         {"Proporzionale al Consumo", "Proporzionale all'Importo del calcolo a fasce",
          "In base a Millesimi o altra Lettura"}},
        {"rdgSubKey", {"Riparto", "Bollettini generici", "Bollettini postali"}},
    };
    // Positions count from 0, so Tipo 2 is "Importo fisso", the value ScreenshotsOverACondominium
    // stores for "Quota fissa". Moving an item would change the meaning of the numbers already
    // stored in archives.
    for (const Items& r : radios) {
        auto* group = w.Find<TZorvanRadioGroup>(r.group);
        ASSERT_NE(group, nullptr) << r.group;
        std::vector<std::string> got;
        for (int i = 0; i < group->Items()->Count(); ++i)
            got.push_back(group->Items()->Strings(i).Str());
        EXPECT_EQ(got, r.items) << r.group;
    }
    EXPECT_EQ(w.Find<TControl>("ckVociInfinito")->Hint(),
              "indica l'ultima fascia, senza limite massimo");
    // The accented letter is written as one Latin-1 byte. A hex escape takes in as many hex digits
    // as follow it, so the space after E0 is what ends it here.
    EXPECT_EQ(w.Find<TControl>("txtUMLetture")->Hint(), "Unit\xE0 di misura (solitamente mc)");
    // The units' print order is set by dragging their rows: the grid says so.
    EXPECT_EQ(w.Find<TControl>("grdInterni")->Hint(),
              "Per cambiare l'ordine degli interni, anche nelle stampe, trascina la riga dalla "
              "casella grigia a sinistra");
    EXPECT_EQ(w.cmdCreaLetture->Caption(), "Crea letture") << "the button shows its action";
    EXPECT_EQ(w.cmdParametro->Caption(), "aggiungi parametro");
    EXPECT_EQ(w.cmdParametro->Parent()->Parent(), w.Find<TTabSheet>("tbsParametri"));

    // Every data set stands on no row before the archive opens.
    for (const mainnimbra::DataSetRow& row : mainnimbra::kDataSets)
        EXPECT_EQ(w.Find<TZorvanDataSet>(row.dataSet)->GetCurrentRow(), kNoRow) << row.dataSet;
}

// Looks at the print page as construction leaves it: the size and margins of the sheet, the
// designer's shapes still hidden and disabled, its two grids out of sight, and the edits bound to
// the cells of the module.
TEST_F(MainWindow, ThePrintPageHoldsThePreviewAndTheDesigner) {
    TfrmMainNimbra w(nullptr);
    auto* anteprima = w.Find<TTabSheet>("tbsAnteprima");
    ASSERT_NE(w.Stampe().grdPrint, nullptr);
    // In a view of its own on the page, which scrolls a larger sheet.
    ASSERT_NE(w.Stampe().grdPrint->Parent(), nullptr);
    EXPECT_EQ(w.Stampe().grdPrint->Parent()->Name(), "panAnteprima");
    EXPECT_EQ(w.Stampe().grdPrint->Parent()->Parent(), anteprima);
    EXPECT_EQ(w.Stampe().grdPrint->Align(), alNone) << "the preview keeps the page's size";
    EXPECT_EQ(w.Stampe().grdPrint->PageWidthDmm(), 2100);
    EXPECT_EQ(w.Stampe().grdPrint->PageHeightDmm(), 2970);
    EXPECT_EQ(w.Stampe().grdPrint->PageLeftMargin(), 100);
    EXPECT_EQ(w.Stampe().grdPrint->PageBottomMargin(), 100);
    EXPECT_EQ(w.Stampe().grdPrint->TitleRows(), 1);
    EXPECT_EQ(w.Stampe().grdPrint->GridTopDmm(), 10);
    EXPECT_EQ(w.Stampe().grdPrint->HideZeroFrom(), -1);
    EXPECT_EQ(w.Stampe().grdPrint->HideZeroTo(), -1);
    EXPECT_FALSE(w.Stampe().grdPrint->AutoZoom()) << "switched off at construction";
    EXPECT_EQ(w.Stampe().grdPrint->CellCursor(), w.Stampe().shp);
    EXPECT_EQ(w.Stampe().grdPrint->PopupMenu(), w.Stampe().popCelle);
    for (TShape* s : {w.Stampe().shp, w.Stampe().newShape, w.Stampe().hline, w.Stampe().vline}) {
        EXPECT_FALSE(s->Visible()) << s->Name().Str();
        EXPECT_FALSE(s->Enabled()) << s->Name().Str();
    }
    EXPECT_EQ(w.Stampe().hline->Pen()->Style(), psDot);
    EXPECT_EQ(w.Stampe().shp->Hint(), "fai doppio click per cambiare lo stile");

    std::vector<std::string> captions;
    for (TToolButton* b : {w.Stampe().cmdPrimaPagina, w.Stampe().cmdPaginaPrecedente, w.Stampe().cmdPaginaSeguente,
                           w.Stampe().cmdUltimaPagina, w.Stampe().cmdRefresh, w.Stampe().cmdZoom}) {
        EXPECT_EQ(b->Parent(), w.Stampe().tlbAnteprima);
        captions.push_back(b->Caption().Str());
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"inizio", "indietro", "avanti", "ultima",
                                                  "rileggi", "zoom"}));
    EXPECT_EQ(w.Stampe().cmdZoom->Style(), tbsCheck);

    EXPECT_EQ(w.Stampe().lgcModulo->ColumnCount(), 14);
    EXPECT_FALSE(w.Stampe().lgcModulo->Visible());
    EXPECT_EQ(w.Stampe().lgcMacro->ColumnCount(), 3);
    EXPECT_FALSE(w.Stampe().lgcMacro->Visible());
    struct Cell {
        const char* edit;
        const char* field;
    } cells[] = {
        {"txtRigheX", "X"},       {"txtRigheY", "Y"},           {"txtRigheLarghezza", "W"},
        {"txtRigheAltezza", "H"}, {"txtRigheOrdine", "Ordine"}, {"txtRigheCaratteri", "Caratteri"},
        {"txtStile", "Stile"},    {"txtRigheTesto", "Testo"},   {"txtRigheSfondo", "Sfondo"}};
    for (const Cell& c : cells)
        ExpectBound<TZorvanEdit>(w.FindComponent(c.edit), c.edit, "datCelleModulo", c.field, w);
    // The style box shows a style's name whole.
    {
        auto* stile = static_cast<TControl*>(w.FindComponent("txtStile"));
        // A canvas of the test's own, given the edit's font, measures the text as wide as the edit
        // would draw it. The 8 pixels added below leave room beside the text inside the box.
        TCanvas measure;
        measure.Font()->Assign(stile->Font());
        EXPECT_GT(stile->Width(), measure.TextWidth("STILE_IMPONIBILI") + 8);
    }
    ExpectBound<TZorvanMemo>(w.Stampe().txtTestoCella, "txtTestoCella", "datCelleModulo", "Testo", w);
    ExpectBound<TZorvanRadioGroup>(w.Stampe().rdgSubKey, "rdgSubKey", "datModuli", "idSubKey", w);
    EXPECT_EQ(w.Stampe().txtRound->Text(), "10");
    EXPECT_EQ(w.Stampe().ckConfiguraModulo->Caption(), "configura modulo");

    std::vector<std::string> items;
    for (int i = 0; i < w.Stampe().popCelle->Items()->Count(); ++i)
        items.push_back(w.Stampe().popCelle->Items()->Items(i)->Caption().Str());
    EXPECT_EQ(items, (std::vector<std::string>{"duplica al di sotto", "duplica a destra",
                                               "duplica al di sopra", "duplica a sinistra", "-",
                                               "elimina la cella"}));
    EXPECT_NE(w.Stampe().pdf, nullptr);
    EXPECT_NE(w.Stampe().prnt, nullptr);
    EXPECT_NE(w.Stampe().prntSetup, nullptr);
}

// An action or page added without a picture fails here, because the loops go over what the window
// holds and not over a list of names.
TEST_F(MainWindow, EveryActionWithAPictureDrawsOneAndTheFormFontReachesTheControls) {
    TfrmMainNimbra w(nullptr);
    for (int i = 0; i < w.act->ActionCount(); ++i) {
        TAction* a = w.act->Actions(i);
        EXPECT_GE(a->ImageIndex(), 0) << a->Name().Str();
        EXPECT_FALSE(w.img->Image(a->ImageIndex()).isNull()) << a->Name().Str();
    }
    for (int i = 0; i < w.pag->PageCount(); ++i) {
        const int picture = w.pag->Pages(i)->ImageIndex();
        EXPECT_FALSE(w.imgSchede->Image(picture).isNull()) << w.pag->Pages(i)->Name().Str();
    }
    EXPECT_EQ(w.Find<TZorvanEdit>("txtCondNome")->Font()->Name(), "Verdana");
    // In the VCL a negative height is that of the characters without the leading above them, so
    // the sign is part of the value. The font comes from the form, and this one edit stands for
    // the controls that inherit it.
    EXPECT_EQ(w.Find<TZorvanEdit>("txtCondNome")->Font()->Height(), -13);
    EXPECT_FALSE(w.tlbRecord->ShowCaptions()) << "the navigator shows pictures and hints";
}

TEST_F(MainWindow, HeadingsToggleTheTariffPaneAndTheBarCycles) {
    TfrmMainNimbra w(nullptr);
    auto* pane = w.Find<TPageControl>("pagDatiTariffe");
    ASSERT_TRUE(pane->Visible());
    // Any of the seven headings, always the pane of "Tariffe".
    w.Find<TLabel>("lblUsi")->OnClick(w.Find<TLabel>("lblUsi"));
    EXPECT_FALSE(pane->Visible());
    w.Find<TLabel>("lblStampe")->OnClick(w.Find<TLabel>("lblStampe"));
    EXPECT_TRUE(pane->Visible());
    // Two of the nine headings have no handler, which leaves the seven that toggle the pane. Both
    // handlers tried above act on the same pane, so the second click undoes the first.
    EXPECT_FALSE(w.Find<TLabel>("lblVoci")->OnClick);
    EXPECT_FALSE(w.Find<TLabel>("lblLetture")->OnClick);

    std::vector<int> positions;
    // Starting at 98, the four steps give 99, 100, 1 and 2: after 100 the bar starts again at 1
    // and not at 0.
    w.barStato->SetPosition(98);
    for (int i = 0; i < 4; ++i) {
        w.barStato->OnEnter(w.barStato);
        positions.push_back(w.barStato->Position());
    }
    EXPECT_EQ(positions, (std::vector<int>{99, 100, 1, 2}));

    // The counts are in bytes and the caption shows KB: 5120 of 20480 gives "5/20 KB" and 25%.
    w.barStatoEnter(5 * 1024, 20 * 1024);
    EXPECT_EQ(w.Caption(), "byte trasferiti: 5/20 KB - 25%");
    // A total of 0 stands for one that is not known, so the caption leaves out both the total and
    // the percentage, which would mean dividing by zero.
    w.barStatoEnter(3 * 1024, 0);
    EXPECT_EQ(w.Caption(), "byte trasferiti: 3 KB") << "a total not known yet";
}

// A double click on the status bar asks for a statement, runs it and shows the result in a box.
// The hook below plays the user: it answers the input box with the text of the current case and
// collects the texts of the message boxes.
TEST_F(MainWindow, TheStatusBarRunsOneStatementAndShowsItsResult) {
    TfrmMainNimbra w(nullptr);
    std::string typed;
    std::vector<std::string> shown;
    // The lambda captures by reference, so changing typed and clearing shown before a case is
    // enough and the hook stays in place for the whole test.
    TModalHookScope answer{[&](TModalRequest& r) {
        if (r.Kind == mkInputBox) {
            EXPECT_EQ(r.Caption, "Nimbra");
            EXPECT_EQ(r.Text, "Comando?");
            // The text "<cancel>" is a mark of this test and does not reach the window: it makes
            // the hook cancel the box. An empty text is confirmed with OK instead, and both must
            // end without a result box.
            if (typed == "<cancel>") return IDCANCEL;
            r.Value = typed.c_str();
            return IDOK;
        }
        if (r.Kind == mkMessageBox) shown.push_back(r.Text.Str());
        return IDOK;
    }};
    struct Case {
        const char* what;
        const char* statement;
        bool connected;
        std::vector<std::string> shown;
    } cases[] = {
        {"nothing typed", "", false, {}},
        {"cancelled", "<cancel>", false, {}},
        {"no archive", "delete from Condomini", false, {"Esito: -1"}},
        {"executed", "delete from Condomini", true, {"Esito: 1"}},
        {"refused", "this is no statement", true, {"Esito: 0"}},
    };
    for (const Case& c : cases) {
        // The archive is opened at the first case that needs it and stays open, so the cases that
        // expect it closed have to come before those. The same delete gives -1 when closed and 1
        // when open, where 1 means that it ran and is not a count of rows.
        if (c.connected && !w.archivio->GetConnected()) {
            w.SplashMilliseconds = 0;
            w.FormShow(&w);
            w.FormActivate(&w);
            ASSERT_TRUE(w.archivio->GetConnected());
        }
        typed = c.statement;
        // Cleared after the archive has been opened, so boxes shown during the opening are not
        // counted among those of the case.
        shown.clear();
        w.lblStato->OnDblClick(w.lblStato);
        EXPECT_EQ(shown, c.shown) << c.what;
    }
    TCloseAction action = caHide;
    w.FormClose(&w, action);
}

TEST_F(MainWindow, TheSplashShowsWhileTheArchiveOpensAndTheWindowFreesItsPrint) {
    TfrmMainNimbra w(nullptr);
    w.SplashMilliseconds = 0;
    bool splashWhenConnected = false;
    // The handler looks at the splash at the very moment the data set connects, which a check
    // after FormShow could not do. frmSplash is tested for null first, because it is null when no
    // splash is up.
    w.tblCondomini->OnConnectedChanged = [&](TObject*) {
        if (w.tblCondomini->GetConnected()) splashWhenConnected = frmSplash && frmSplash->Visible();
    };
    w.FormShow(&w);
    EXPECT_TRUE(splashWhenConnected) << "shown before the archive opens";
    ASSERT_NE(frmSplash, nullptr);
    EXPECT_TRUE(frmSplash->Visible()) << "still up after the opening";
    w.FormActivate(&w);
    EXPECT_EQ(frmSplash, nullptr) << "closed and forgotten at the first activation";
    // The handler writes to a local declared after the window, which is therefore destroyed before
    // it. Taken off here, the handler cannot run while the window closes and goes away.
    w.tblCondomini->OnConnectedChanged = nullptr;
    // The window owns its print: the leak check of the test run sees it go.
    w.Stampe().StampaCorrente = new clsStampa(w.archivio, -1);
    TCloseAction action = caHide;
    w.FormClose(&w, action);
}

TEST_F(MainWindow, ScreenshotsOverACondominium) {
    TfrmMainNimbra w(nullptr);
    Start(w);
    ASSERT_TRUE(w.archivio->GetConnected());
    // A small condominium typed in through the archive's statements.
    const char* statements[] = {
        "insert into Usi (Nome) values ('Domestico')",
        "insert into Usi (Nome) values ('Commerciale')",
        "insert into Tariffe (Nome, Data) values ('Tariffa 2025', '01/01/2025')",
        "insert into Voci (idTariffa, Nome, Tipo, Prezzo, Minimo, Massimo) values (1, 'Prima "
        "fascia', 0, 0.5, 0, 80)",
        "insert into Voci (idTariffa, Nome, Tipo, Prezzo) values (1, 'Quota fissa', 2, 20)",
        "insert into Condomini (Nome, Indirizzo, CAP, Comune, Provincia) values ('Aurora', 'Via "
        "dei Mille 12', '20100', 'Milano', 'MI')",
        "insert into Persone (idCondominio, Nominativo, Telefono) values (1, 'Rossi Mario', '02 "
        "1234567')",
        "insert into Persone (idCondominio, Nominativo, Telefono) values (1, 'Bianchi Anna', '02 "
        "7654321')",
        "insert into Interni (idCondominio, Interno, idPersona, idUso, NumPersone) values (1, "
        "'A1', 1, 1, 3)",
        "insert into Interni (idCondominio, Interno, idPersona, idUso, NumPersone) values (1, "
        "'A2', 2, 1, 2)",
        "insert into Letture (idCondominio, Data, UM) values (1, '31/12/2025', 'mc')",
        "insert into Riparti (idCondominio, idTariffa, Numero, Totale) values (1, 1, 'F-12', 850)",
    };
    // The order counts, because later rows name earlier ones by number: unit A2 has idPersona 2,
    // the second person inserted, and the bill refers to condominium 1 and tariff 1. This relies
    // on the numbering of a new archive.
    for (const char* sql : statements)
        EXPECT_EQ(w.archivio->SqlExecute(sql), 1) << sql;
    // Every data set reads them, the combos' views too.
    for (int i = 0; i < w.ComponentCount(); ++i)
        if (auto* d = dynamic_cast<TZorvanDataSet*>(w.Components(i))) d->Reload(true);
    for (int i = 0; i < w.pag->PageCount(); ++i) {
        TTabSheet* sheet = w.pag->Pages(i);
        w.cornice->MostraScheda(sheet);
        // Puts the data set on its first row, so that the pane beside the grid has a record to
        // show in the picture.
        w.cornice->DataSetCorrente->First();
        QImage picture = w.Widget()->grab().toImage();
        picture.save(QString::fromStdString(
            testsupport::ShotPath("main-condominium-" + sheet->Name().Str() + ".png")));
    }
    EXPECT_EQ(w.tblCondomini->GetTextFieldByName("Nome", 0, 0).ToStd(), "Aurora");
    Stop(w);
}

// Checks two things for each button: that it lies within the visible width of the bar, and that
// its caption, broken into lines, fits the space below the picture.
TEST_F(MainWindow, EveryButtonOfTheTopBarShowsWholeAtTheDefaultSize) {
    TfrmMainNimbra w(nullptr);
    Start(w);
    ASSERT_EQ(w.Width(), 1118);
    const int room = w.PageScroller1->ClientWidth();
    EXPECT_LE(w.tlb->Width(), room);
    EXPECT_FALSE(w.PageScroller1->Arrow(true)->isVisibleTo(w.Widget())) << "nothing to scroll";
    for (int i = 0; i < w.tlb->ControlCount(); ++i) {
        auto* b = dynamic_cast<TToolButton*>(w.tlb->Controls(i));
        if (!b || b->Style() == tbsSeparator) continue;
        const std::string name = b->Caption().Str();
        EXPECT_TRUE(b->Visible()) << name;
        EXPECT_EQ(b->Width(), 71) << name;
        // A button's Left counts from the bar and the bar's Left from the scroller, so their sum
        // is the place in the visible area, which runs from 0 to room.
        EXPECT_GE(w.tlb->Left() + b->Left(), 0) << name;
        EXPECT_LE(w.tlb->Left() + b->Left() + b->Width(), room) << name;
        // Every line of the caption inside the button's frame, below the picture.
        auto* qt = static_cast<QToolButton*>(b->Widget());
        const int frame = qt->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, qt);
        const QFontMetrics metrics(qt->font());
        const QStringList lines = qt->text().split(QLatin1Char('\n'));
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), 71 - 2 * frame) << name;
        const int count = static_cast<int>(lines.size());
        // n lines take n - 1 line spacings and one full height. The room is the bar's height of 70
        // less the frame above and below, the picture and 4 pixels: with a frame of 2 and a
        // picture 32 high it would be 70 - 4 - 36 = 30.
        EXPECT_LE((count - 1) * metrics.lineSpacing() + metrics.height(),
                  70 - 2 * frame - (w.img->Height() + 4))
            << name;
        // Breaking a caption puts a line break where a space stood, so both are removed before
        // comparing: "Stampa" over "su PDF" and the caption "Stampa su PDF" both become
        // "StampasuPDF". A word cut off or shortened would still differ.
        EXPECT_EQ(QString(qt->text()).remove(QLatin1Char('\n')).remove(QLatin1Char(' ')),
                  QString::fromLatin1(name.c_str()).remove(QLatin1Char(' ')))
            << name << ": every word shown";
    }
    w.Widget()->grab().toImage().save(
        QString::fromStdString(testsupport::ShotPath("main-toolbar.png")));
    Stop(w);
}

namespace {

// Tab or Shift+Tab typed as a person types: the key goes where the focus is.
void TypeToFocus(int key) {
    // Qt delivers Shift+Tab as a key of its own, Key_Backtab, with the shift modifier set, so the
    // caller passes that key and the modifier follows from it.
    const Qt::KeyboardModifiers shift = key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
    for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(t, key, shift, key == Qt::Key_Tab ? QStringLiteral("\t") : QString());
        // The focused widget is asked for again at each event: the press moves the focus, so the
        // release goes to the widget that has just received it, as with a real keyboard. Some
        // widget must have the focus before the call.
        QCoreApplication::sendEvent(QApplication::focusWidget(), &event);
    }
}

} // namespace

TEST_F(MainWindow, TabAndShiftTabMoveThroughTheCondominiumPaneInItsOrder) {
    TfrmMainNimbra w(nullptr);
    Start(w);
    ASSERT_TRUE(w.archivio->GetConnected());
    ASSERT_EQ(w.archivio->SqlExecute("insert into Condomini (Nome) values ('Aurora')"), 1);
    w.tblCondomini->Reload(true);
    ASSERT_EQ(w.pag->ActivePage(), w.tbsCondomini);
    // Qt gives the keyboard focus to a widget only in the active window, so without this SetFocus
    // would have no effect that Focused could see.
    QApplication::setActiveWindow(w.Widget());
    // The return type is written out because the two returns differ, one a std::string and the
    // other a literal, and it could not be deduced from them.
    auto focused = [&w]() -> std::string {
        for (int i = 0; i < w.ComponentCount(); ++i)
            if (auto* c = dynamic_cast<TWinControl*>(w.Components(i)); c && c->Focused())
                return c->Name().Str();
        return "(none)";
    };
    // The pane's controls in the order they stand, top to bottom.
    const std::vector<std::string> pane = {
        "txtCondNome",   "txtCondIndirizzo", "txtCondIndirizzo2", "txtCondCAP",
        "txtCondComune", "txtCondProvincia", "txtCondTelefono",   "txtCondFax",
        "txtCondEMail",  "txtCondCF",        "txtCondIBAN",       "memNoteCondominio",
    };
    struct Case {
        std::string from;
        int key;
        std::string to;
    };
    std::vector<Case> cases;
    // Each pair of neighbours is tried in both directions: 12 controls make 11 pairs and 22 cases,
    // and the two ends added below bring them to 24.
    for (std::size_t i = 0; i + 1 < pane.size(); ++i) {
        cases.push_back({pane[i], Qt::Key_Tab, pane[i + 1]});
        cases.push_back({pane[i + 1], Qt::Key_Backtab, pane[i]});
    }
    // Out of the pane at its ends: after the notes the page control of the
    // pages, before the name the pane's own page control.
    cases.push_back({"memNoteCondominio", Qt::Key_Tab, "pag"});
    cases.push_back({"txtCondNome", Qt::Key_Backtab, "pagDatiCondomini"});
    for (const Case& c : cases) {
        // Each case sets its own starting point instead of going on from the last one, so one
        // wrong step does not make the cases after it fail as well.
        w.Find<TWinControl>(c.from.c_str())->SetFocus();
        ASSERT_EQ(focused(), c.from);
        TypeToFocus(c.key);
        EXPECT_EQ(focused(), c.to)
            << (c.key == Qt::Key_Tab ? "Tab" : "Shift+Tab") << " from " << c.from;
    }
    Stop(w);
}

// A memo bound to a field shown above it has no height: Tab passes over it,
// so nothing is typed into a field no one sees.
TEST_F(MainWindow, TabNeverStopsOnAMemoThatShowsNothing) {
    TfrmMainNimbra w(nullptr);
    Start(w);
    ASSERT_TRUE(w.archivio->GetConnected());
    QApplication::setActiveWindow(w.Widget());
    // page, pane, sheet of the pane: from the rows.
    std::map<std::string, std::string> pageOfPane, paneOfSheet;
    // The rows of the fields name just the sheet inside a pane. These two maps lead from that
    // sheet to its pane and from the pane to the page that must be shown first.
    for (const mainnimbra::PageRow& page : mainnimbra::kPages) {
        pageOfPane[page.pane] = page.sheet;
        for (const mainnimbra::PaneSheetRow& row : page.paneSheets)
            paneOfSheet[row.sheet] = page.pane;
    }
    std::vector<std::pair<std::string, std::string>> hidden; // sheet, memo
    for (const mainnimbra::FieldRow& row : mainnimbra::kFields)
        if (row.kind == mainnimbra::fkHidden) hidden.emplace_back(row.sheet, row.name);
    // Without a hidden memo in the rows the loop below would try nothing, and the test would pass
    // for no reason.
    ASSERT_FALSE(hidden.empty());
    for (const auto& [sheet, memo] : hidden) {
        SCOPED_TRACE(memo);
        const std::string pane = paneOfSheet[sheet];
        // The page comes before the pane's sheet: a control can take the focus only while
        // everything around it is visible, and the search for a starting point below depends on
        // CanFocus.
        w.cornice->MostraScheda(w.Find<TTabSheet>(pageOfPane[pane].c_str()));
        w.Find<TPageControl>(pane.c_str())->SetActivePage(w.Find<TTabSheet>(sheet.c_str()));
        // The fields of a pane sheet stand in its scroll box.
        auto* shown = w.Find<TScrollBox>(("sbx" + sheet).c_str());
        ASSERT_NE(shown, nullptr);
        // The starting point is the first control on the memo's own sheet that a Tab could reach.
        // From there the walk passes the place where the memo stands.
        TWinControl* first = nullptr;
        for (int i = 0; i < shown->ControlCount() && !first; ++i)
            if (auto* c = dynamic_cast<TWinControl*>(shown->Controls(i));
                c && c->Name() != memo.c_str() && c->CanFocus() && c->TabStop())
                first = c;
        ASSERT_NE(first, nullptr);
        first->SetFocus();
        // Round the whole window once and a half.
        for (int i = 0; i < 3 * w.ComponentCount() / 2; ++i) {
            TypeToFocus(Qt::Key_Tab);
            ASSERT_FALSE(w.Find<TWinControl>(memo.c_str())->Focused())
                << "after " << i + 1 << " Tab";
        }
    }
    Stop(w);
}

TEST_F(MainWindow, EveryButtonOfTheTopBarCanBeScrolledIntoView) {
    TfrmMainNimbra w(nullptr);
    w.SetWidth(600); // narrower than the bar
    ASSERT_EQ(w.PageScroller1->Control(), w.tlb);
    ASSERT_GT(w.tlb->Width(), w.PageScroller1->ClientWidth()) << "the bar is wider than the window";
    auto* last = w.Find<TToolButton>("ToolButton3"); // "Stampa su PDF", the last one
    ASSERT_NE(last, nullptr);
    // A lambda and not a value, because scrolling moves the bar's Left and the edge has to be
    // worked out anew after the clicks.
    auto rightEdge = [&] { return w.tlb->Left() + last->Left() + last->Width(); };
    EXPECT_GT(rightEdge(), w.PageScroller1->ClientWidth()) << "out of sight at first";
    // The right arrow goes away when nothing more is left to scroll, which ends the loop; the
    // limit of 50 clicks ends it if the arrow stays. isVisibleTo asks about the arrow's own state
    // within the window, so it answers even though this test does not show the window.
    for (int clicks = 0; clicks < 50 && w.PageScroller1->Arrow(true)->isVisibleTo(w.Widget());
         ++clicks)
        w.PageScroller1->Arrow(true)->click();
    EXPECT_LE(rightEdge(), w.PageScroller1->ClientWidth()) << "the right arrow reaches it";
    EXPECT_GE(w.tlb->Left() + w.Find<TToolButton>("ToolButton8")->Left(), 0)
        << "\"Calcola riparto\" on the way";
}

const TModalHook& apptest::QtModalHook() {
    // Returned by reference, and filled only between the environment's SetUp and TearDown, so it
    // has to be asked for while a test runs; earlier or later it is an empty hook.
    return gQtHook;
}

// A page's controller stands over sheets the window's rows make: one over a
// sheet they do not make stops the window being built, naming the sheet,
// instead of leaving a controller over nothing.
TEST_F(MainWindow, APageControllerStandsOnlyOverSheetsTheRowsMake) {
    TfrmMainNimbra w(nullptr);
    // Every page of the rows has one controller, and only one.
    for (const mainnimbra::PageRow& page : mainnimbra::kPages)
        EXPECT_EQ(w.ControlloriDi(w.Find<TTabSheet>(page.sheet)).size(), 1u) << page.sheet;
    // A controller may stand over more than one row: Foglio gives the sheet of the first, and
    // Tiene also accepts that of the second. A sheet of neither row is refused.
    const Pagina tariffe(*w.cornice, {&mainnimbra::righe::kTariffe, &mainnimbra::righe::kVoci});
    EXPECT_EQ(tariffe.Foglio(), w.tbsTariffe);
    EXPECT_TRUE(tariffe.Tiene(w.tbsVoci));
    EXPECT_FALSE(tariffe.Tiene(w.tbsUsi));
    try {
        // A row of the right shape whose sheet appears in no table of rows. It stands second,
        // after a valid one, which shows that the later rows are checked as well as the first.
        constexpr mainnimbra::PageRow kNessuna{"tbsNessuna", "", "", "", "", ""};
        const Pagina nessuna(*w.cornice, {&mainnimbra::righe::kTariffe, &kNessuna});
        ADD_FAILURE() << "a controller over a sheet the rows do not make was made";
    } catch (const EComponentError& e) {
        // Pos counts from 1 and gives 0 when the text is not found, so anything other than 0 means
        // that the message names the sheet.
        EXPECT_NE(e.Message().Pos("tbsNessuna"), 0) << e.Message().c_str();
    }
}
