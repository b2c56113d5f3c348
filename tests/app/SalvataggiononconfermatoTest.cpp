// A save whose file is in place but whose folder the system could not sync
// is a save all the same: the person is told once, in plain words and with
// why, that a power cut now could still lose it, and the file holds the work.
#include "tests/app/Finestra.h"
#include "tests/support/FolderNotSynced.h"

#include <algorithm>
#include <filesystem>
#include <string>

using apptest::Finestra;

namespace {

std::string NonConfermato(const std::string& path) {
    return "L'archivio " + path +
           " \xE8 salvato, ma il sistema non ha potuto confermare che sia scritto sul disco: ci "
           "sono troppi file aperti. Se ora va via la corrente, questo salvataggio potrebbe "
           "andare perso.";
}

// The archive's file as the system takes it.
std::string OnDisk(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The name of condominium id in the file at path.
std::string CondominioSalvato(const std::string& path, int id) {
    TZorvanArchive letto(nullptr);
    letto.SetName("Letto");
    letto.SetArchive(path.c_str());
    letto.SetConnected(true);
    const std::string nome =
        letto
            .QueryStr(
                ("select Nome from Condomini where idCondominio=" + std::to_string(id)).c_str(),
                "<nessuno>")
            .ToStd();
    letto.SetConnected(false);
    return nome;
}

struct Caso {
    const char* what;
    const char* shots;
    // Whether the save is "Salva archivio..." onto the open archive, or the
    // save of its changes before another archive opens (the last case: the
    // window then shows the other archive).
    bool salvaCome;
    int condominio; // typed in before the save
};

const Caso kCasi[] = {
    {"save as onto the open archive", "salvataggio-non-confermato", true, 7},
    {"the save before another archive opens", "salvataggio-non-confermato-carica", false, 8},
};

TEST_F(Finestra, ASaveTheSystemCouldNotConfirmOnTheDiskIsToldOnceWithWhy) {
    const std::string aperto = w->archivio->GetArchive().ToStd();
    const std::string altro = dir.File("altro.dat");
    std::filesystem::copy_file(OnDisk(aperto), altro);
    for (const Caso& c : kCasi) {
        SCOPED_TRACE(c.what);
        const std::string nome = "Salvato " + std::to_string(c.condominio);
        Sql("insert into Condomini(idCondominio,Nome) values(" + std::to_string(c.condominio) +
            ",'" + nome + "')");
        script.messages.clear();
        script.shots = c.shots;
        script.files = {c.salvaCome ? aperto : altro};
        {
            testsupport::FolderNotSynced unsynced;
            Azione(c.salvaCome ? "actSalva" : "actCarica");
            EXPECT_GE(unsynced.Moves(), 1);
        }
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_EQ(script.messages[0], NonConfermato(aperto));
        EXPECT_EQ(CondominioSalvato(OnDisk(aperto), c.condominio), nome);
    }
}

} // namespace
