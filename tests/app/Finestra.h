// Finestra: the main window over its first-start archive in a folder of the
// test, a script that answers the window's boxes, dialogs and chooser, and
// a small condominium typed in through the archive's statements.
//
//   Condomini  1 Aurora
//   Persone    1 Rossi, 2 Bianchi, 3 Verdi (with units), 4 Neri, 5 Gialli
//   Interni    1 "1" Rossi   Ordine 3  2 persons
//              2 "2" Bianchi Ordine 1  2.5 persons
//              3 "3" Verdi   Ordine 2  1 person
//   Letture    10 of 01/01/2025
//   Tariffe    1 "Acqua": item 1, a band to 30 of use 2 (Domestico)
//              2 "Cinque voci": items 21..25, Ordine 1..5
//              3 "Usi": items 31..33 of use 3, Ordine 10..12; 34 of use 4,
//                Ordine 5
//   Usi        the eight of a new archive, keys 1..8
#pragma once

#include "QuilBase/Clsstring.h"
#include "app/Clsnimbra.h"
#include "app/Cornice.h"
#include "app/Mainnimbra.h"
#include "app/Sceltalista.h"
#include "app/Splash.h"
#include "archive/Clsarchivio.h"
#include "components/controls/Zorvandataset.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Forms.h"
#include "platform/vcl/gui/Menus.h"
#include "remote/Zorvanclient.h"
#include "tests/support/Shots.h"
#include "tests/support/TempDir.h"
#include "utilities/core/Utilitiescomuni.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace apptest {

// A file dialog's entry that takes the name the dialog offers, as Enter does.
inline constexpr const char* kInvio = "\n";
// A question's answer that takes its default button, as Return does.
inline constexpr int kPredefinita = -1;

// Answers the boxes as the test says and keeps the texts shown. Questions
// (Yes, No and Cancel, or Yes and No) take the next answer, Yes when none is left; file
// dialogs and input boxes take the next entry and cancel when none is left
// (an empty file name or nullopt cancels too); the chooser runs choose, or
// is cancelled.
class Copione {
public:
    Copione() : scope_([this](TModalRequest& r) { return Answer(r); }) {}

    std::vector<std::string> messages;
    // The flags and the title of each message box, in the order of messages.
    std::vector<int> flags;
    std::vector<std::string> captions;
    std::deque<int> answers;
    std::deque<std::string> files;
    // The name each file dialog offered, in order.
    std::vector<std::string> offered;
    std::deque<std::optional<std::string>> inputs;
    std::function<void(TfrmSceltaLista&)> choose;
    int choosers = 0;

    // When set, each message box is also drawn as a box of the screen would
    // show it, into the shots as "<shots>-<n>.png", so a person can read it.
    std::string shots;

    // Forgets the boxes shown and the names offered so far, so that a test
    // reads only what its own steps show.
    void Dimentica() {
        messages.clear();
        flags.clear();
        captions.clear();
        offered.clear();
    }

    bool Showed(const std::string& text) const {
        for (const std::string& m : messages)
            if (m == text) return true;
        return false;
    }

private:
    int Answer(TModalRequest& r) {
        switch (r.Kind) {
        case mkMessageBox: {
            messages.push_back(r.Text.Str());
            flags.push_back(r.Flags);
            captions.push_back(r.Caption.Str());
            if (!shots.empty()) Disegna(r);
            if (!Domanda(r.Flags)) return MessageBoxDefault(r.Flags);
            if (answers.empty()) return IDYES;
            const int a = answers.front();
            answers.pop_front();
            return a == kPredefinita ? MessageBoxDefault(r.Flags) : a;
        }
        case mkOpenDialog:
        case mkSaveDialog: {
            offered.push_back(r.Value.Str());
            if (files.empty()) return IDCANCEL;
            const std::string f = files.front();
            files.pop_front();
            if (f.empty()) return IDCANCEL;
            if (f == kInvio) return IDOK;
            r.Value = f.c_str();
            return IDOK;
        }
        case mkInputBox: {
            if (inputs.empty()) return IDCANCEL;
            const std::optional<std::string> v = inputs.front();
            inputs.pop_front();
            if (!v) return IDCANCEL;
            r.Value = v->c_str();
            return IDOK;
        }
        case mkForm: {
            auto* form = dynamic_cast<TfrmSceltaLista*>(r.Form);
            if (!form) return IDCANCEL;
            ++choosers;
            if (!choose) return IDCANCEL;
            choose(*form);
            return form->ModalResult() ? form->ModalResult() : int(mrCancel);
        }
        default:
            return IDCANCEL;
        }
    }
    // Yes, No and Cancel, or Yes and No.
    static bool Domanda(int flags) { return (flags & 0xF) == 3 || (flags & 0xF) == 4; }

    void Disegna(const TModalRequest& r) {
        const bool question = Domanda(r.Flags);
        const bool information = (r.Flags & MB_ICONMASK) == MB_ICONINFORMATION;
        QMessageBox box(question      ? QMessageBox::Question
                        : information ? QMessageBox::Information
                                      : QMessageBox::Warning,
                        ToQString(r.Caption), ToQString(r.Text));
        if (question) {
            box.addButton(QString::fromLatin1("S\xEC"), QMessageBox::AcceptRole);
            QPushButton* no = box.addButton("No", QMessageBox::NoRole);
            if ((r.Flags & 0xF) == 3) box.addButton("Annulla", QMessageBox::RejectRole);
            if ((r.Flags & MB_DEFMASK) == MB_DEFBUTTON2) box.setDefaultButton(no);
        } else {
            box.addButton("OK", QMessageBox::AcceptRole);
        }
        // A real box gives the activation back to its window when it closes.
        QWidget* active = QApplication::activeWindow();
        box.show();
        QApplication::processEvents();
        box.grab().toImage().save(QString::fromStdString(
            testsupport::ShotPath(shots + "-" + std::to_string(++drawn_) + ".png")));
        box.hide();
        if (active) QApplication::setActiveWindow(active);
    }

    TModalHookScope scope_;
    int drawn_ = 0;
};

// The condominiums an archive file holds, read from the disk as the next
// start reads them; "<non si apre>" when it does not load.
inline std::vector<std::string> CondominiNelFile(const std::string& file) {
    zorvan::clsArchivio saved;
    if (saved.Open(file.c_str()) != zorvan::clsArchivio::kLoadOk) return {"<non si apre>"};
    std::vector<std::string> names;
    const int h = saved.SqlQuery("select Nome from Condomini", zorvan::QueryRows::All);
    for (; h >= 0 && !saved.SqlEof(h); saved.SqlNext(h))
        names.push_back(saved.SqlGetTextFieldByColumn(h, 0, kPlainField).ToStd());
    if (h >= 0) saved.SqlClose(h);
    return names;
}

// An item of the window's main menu, by the captions a person reads; null
// when there is none.
inline TMenuItem* VoceDiMenu(TfrmMainNimbra& w, const char* menu, const char* caption) {
    TMenuItem* root = w.MainMenu1->Items();
    for (int m = 0; m < root->Count(); ++m) {
        TMenuItem* top = root->Items(m);
        if (top->Caption() != menu) continue;
        for (int i = 0; i < top->Count(); ++i)
            if (top->Items(i)->Caption() == caption) return top->Items(i);
    }
    return nullptr;
}

// Picks the chooser's row whose key field is key, then OK.
inline std::function<void(TfrmSceltaLista&)> Scegli(const char* keyField, int key) {
    return [keyField, key](TfrmSceltaLista& f) {
        EXPECT_GE(f.tbl->FindRowByIntName(keyField, key, TZorvanDataSet::dsFindFirst), 0) << key;
        f.actOk->Execute();
    };
}

class Finestra : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR"}) {
            const char* old = std::getenv(var);
            saved_.emplace_back(var, old ? std::optional<std::string>(old) : std::nullopt);
        }
        for (const char* folder : {"config", "data", "tmp"})
            std::filesystem::create_directories(dir.File(folder));
        setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
        setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
        setenv("TMPDIR", dir.File("tmp").c_str(), 1);
        w = std::make_unique<TfrmMainNimbra>(nullptr);
        w->SplashMilliseconds = 0;
        w->Show();
        w->FormActivate(w.get());
        ASSERT_TRUE(w->archivio->GetConnected());
        script.messages.clear();
    }
    void TearDown() override {
        if (w) {
            TCloseAction action = caHide;
            w->FormClose(w.get(), action);
            w->Hide();
            w.reset();
        }
        for (auto& [var, value] : saved_)
            if (value)
                setenv(var.c_str(), value->c_str(), 1);
            else
                unsetenv(var.c_str());
    }

    void Sql(const std::string& sql) { ASSERT_EQ(w->archivio->SqlExecute(sql.c_str()), 1) << sql; }
    int Int(const std::string& sql) { return w->archivio->QueryInt(sql.c_str(), -99); }
    std::string Text(const std::string& sql) {
        return w->archivio->QueryStr(sql.c_str(), "<fail>").ToStd();
    }
    // The first field of every row, as text. The subset orders only by
    // fields it selects.
    std::vector<std::string> Column(const std::string& sql) {
        std::vector<std::string> out;
        TZorvanArchive& a = *w->archivio;
        const int h = a.SqlQuery(sql.c_str(), "");
        for (; h >= 0 && !a.SqlEof(h); a.SqlNext(h))
            out.push_back(a.SqlGetTextFieldByColumn(h, 0, kPlainField).ToStd());
        if (h >= 0) a.SqlClose(h);
        return out;
    }
    int Count(const std::string& sql) { return static_cast<int>(Column(sql).size()); }
    TZorvanDataSet* Data(const char* name) { return w->Find<TZorvanDataSet>(name); }
    void Rileggi() {
        for (int i = 0; i < w->ComponentCount(); ++i)
            if (auto* d = dynamic_cast<TZorvanDataSet*>(w->Components(i))) d->Reload(true);
    }
    // Makes the row with that key current.
    void Vai(const char* dataSet, const char* key, int value) {
        ASSERT_GE(Data(dataSet)->FindRowByIntName(key, value, TZorvanDataSet::dsFindFirst), 0)
            << dataSet << " " << value;
    }
    // Shows the page, makes the window active and puts the focus on its
    // control of that name; null when there is none.
    template <class T> T* Fuoco(TTabSheet* page, const char* name) {
        w->cornice->MostraScheda(page);
        QApplication::setActiveWindow(w->Widget());
        T* control = w->Find<T>(name);
        EXPECT_NE(control, nullptr) << name;
        if (control) control->SetFocus();
        return control;
    }
    // A key pressed and let go as a person does, where the focus is.
    void Premi(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(t, key, modifiers);
            QCoreApplication::sendEvent(QApplication::focusWidget(), &event);
        }
    }
    void Azione(const char* name) {
        auto* a = w->Find<TAction>(name);
        ASSERT_NE(a, nullptr) << name;
        a->Execute();
    }
    // "Duplica voci uso..." from the items' page, on that item of the
    // tariff, onto the use chosen; the boxes it shows drawn as
    // "<shots>-<n>.png".
    void DuplicaVociUso(int tariffa, int voce, int uso, const std::string& shots) {
        w->cornice->MostraScheda(w->tbsVoci);
        Vai("tblTariffe", "idTariffa", tariffa);
        Vai("tblVoci", "idVoce", voce);
        script.Dimentica();
        script.choose = Scegli("idUso", uso);
        script.shots = shots;
        Azione("actDuplicaVociUso");
        script.shots.clear();
    }
    // "Salva archivio" into file; the window holds that file afterwards.
    void SalvaCome(const std::string& file) {
        script.files = {file};
        Azione("actSalva");
        ASSERT_EQ(w->archivio->GetArchive().ToStd(), file);
    }
    void Foto(const std::string& name) {
        Application->ProcessMessages();
        w->Widget()->grab().toImage().save(
            QString::fromStdString(testsupport::ShotPath(name + ".png")));
    }

    void Condominio() {
        Sql("insert into Condomini(idCondominio,Nome,Comune) values(1,'Aurora','Pavia')");
        const char* persone[] = {"Rossi", "Bianchi", "Verdi", "Neri", "Gialli"};
        for (int i = 0; i < 5; ++i)
            Sql("insert into Persone(idPersona,idCondominio,Nominativo) values(" +
                std::to_string(i + 1) + ",1,'" + persone[i] + "')");
        const char* interno = "insert into Interni(idInterno,idCondominio,Interno,idPersona,"
                              "Ordine,NumPersone,idUso) values";
        Sql(std::string(interno) + "(1,1,'1',1,3,2,2)");
        Sql(std::string(interno) + "(2,1,'2',2,1,2.5,2)");
        Sql(std::string(interno) + "(3,1,'3',3,2,1,2)");
        Sql("insert into Letture(idLettura,idCondominio,Data,UM) values(10,1,'01/01/2025','mc')");
        Sql("insert into Tariffe(idTariffa,Ordine,Nome,Data) values(1,1,'Acqua','01/01/2025')");
        Sql("insert into Tariffe(idTariffa,Ordine,Nome,Data) values(2,2,'Cinque "
            "voci','01/01/2025')");
        Sql("insert into Tariffe(idTariffa,Ordine,Nome,Data) values(3,3,'Usi','01/01/2025')");
        const std::string voce =
            "insert into Voci(idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,Minimo,Massimo,IVA) "
            "values";
        Sql(voce + "(1,1,1,2,0,'Prima fascia',0.8,0,30,10)");
        for (int i = 1; i <= 5; ++i)
            Sql(voce + "(" + std::to_string(20 + i) + ",2," + std::to_string(i) + ",0,2,'Voce " +
                std::to_string(i) + "'," + std::to_string(i * 10) + ",0,0,22)");
        for (int i = 0; i < 3; ++i)
            Sql(voce + "(" + std::to_string(31 + i) + ",3," + std::to_string(10 + i) +
                ",3,1,'Commerciale " + std::to_string(i) + "',1.5,0,0,10)");
        Sql(voce + "(34,3,5,4,2,'Artigianale',7,0,0,10)");
        Rileggi();
        w->tblCondomini->First();
    }

    // The three units' apportionment below, read by the window with its
    // condominium chosen.
    void SuRipartoDiTreInterni() {
        RipartoDiTreInterni();
        Rileggi();
        w->tblCondomini->First();
    }
    // The condominium above with a second reading of its units on 31/03/2025
    // (120, 230, 310 after 100, 200, 300) and apportionment 1 over the two,
    // tariff "Acqua", period 01/01/2025 to 31/03/2025, a bill of 70,00 and
    // one instalment of 100 %. The caller reads the window again.
    void RipartoDiTreInterni() {
        Condominio();
        Sql("insert into Letture(idLettura,idCondominio,Data,UM) values(11,1,'31/03/2025','mc')");
        const int letture[][3] = {{100, 200, 300}, {120, 230, 310}};
        for (int l = 0; l < 2; ++l)
            for (int interno = 1; interno <= 3; ++interno)
                Sql("insert into Dettagli(idDettaglio,idCondominio,idLettura,idInterno,Lettura) "
                    "values(" +
                    std::to_string(100 + l * 10 + interno) + ",1," + std::to_string(10 + l) + "," +
                    std::to_string(interno) + "," + std::to_string(letture[l][interno - 1]) + ")");
        Sql("insert into Riparti(idRiparto,idCondominio,idTariffa,idLetturaIniziale,"
            "idLetturaFinale,Numero,DataInizio,DataFine,Totale) "
            "values(1,1,1,10,11,'F-1','01/01/2025','31/03/2025',70)");
        Sql("insert into Rate(idRata,idRiparto,Data,Percentuale) values(1,1,'30/04/2025',100)");
    }

    testsupport::TempDir dir;
    Copione script;
    std::unique_ptr<TfrmMainNimbra> w;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace apptest
