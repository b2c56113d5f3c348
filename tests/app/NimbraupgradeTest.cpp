// The schema upgrades over archives of older shapes that the tests build
// themselves, saved with an older release, opened through the frame as the
// main window opens them, upgraded, and read back from the saved file.
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "app/Clsnimbra.h"
#include "components/data/Zorvanarchive.h"
#include "platform/vcl/core/Modal.h"
#include "schema/Nimbraschema.h"
#include "schema/Tabelle.h"
#include "tests/app/Support.h"
#include "tests/support/Recorder.h"
#include "tests/support/Sessionmarks.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

using apptest::AppArchive;
using apptest::FieldsOf;
using quilbase::clsString;

namespace {

// The shapes an archive had at the releases the fixtures stand for.
enum class Shape {
    Oldest,     // uses as indexes (Uso), no Usi, DataRiferimento in Riparti
    OldestUsi,  // the same with a table Usi of its own
    Release33,  // Usi and idUso, still DataRiferimento, no Acconto yet
    Release34,  // the same with Acconto in Riparti
    Release38,  // after the merge of uses: no idCondominio in Dettagli yet
    NewArchive, // made by CreateArchive
};

// Groups of seven texts for CreateTables (name, fields, letters, key, index,
// widths, "+" for an auto-numbered first field).
void OldTable(quilbase::clsStrings& groups, const char* name, const char* fields,
              const char* letters, const char* key) {
    for (const char* text : {name, fields, letters, key, "", "", "+"})
        groups.Add(text);
}

// A table as an older release wrote it.
struct OldDefinition {
    const char* name;
    const char* fields;
    const char* letters;
    const char* key;
};

// The tables no step has changed, as every release wrote them, and those
// steps 27 to 32 made, as they made them; typed here, not taken from the
// schema, so that a column the schema gains is one the archives written
// before lack until a step adds it.
constexpr OldDefinition kUnchanged[] = {
    {"Moduli",
     "idModulo,idBanca,Nome,Note,Configurazione,Sistema,Sql,Rotture,Titolo,Ordine,Oggetto",
     "LLTTTLTTTLT", "idModulo"},
    {"CelleModulo", "idCellaModulo,idModulo,X,Y,W,H,Stile,Ordine,Testo,Caratteri", "LLLLLLTLTL",
     "idCellaModulo"},
    {"Tariffe", "idTariffa,Ordine,Nome,Data,Note", "LLTDT", "idTariffa"},
    {"Condomini",
     "idCondominio,Nome,Indirizzo,Indirizzo2,CAP,Comune,Provincia,Telefono,Fax,EMail,CF,Note,IBAN,"
     "TipoPagamento,Ordine",
     "LTTTTTTTTTTTTLL", "idCondominio"},
    {"Persone",
     "idPersona,idCondominio,Nominativo,Indirizzo,Indirizzo2,CAP,Comune,Provincia,Telefono,"
     "Cellulare,Fax,EMail,CF,Note,IBAN,Ordine,TipoPagamento",
     "LLTTTTTTTTTTTTTLL", "idPersona"},
    {"Letture", "idLettura,idCondominio,Data,UM,Note,Ordine", "LLDTTL", "idLettura"},
    {"Valori", "idValore,idRiparto,idInterno,idFascia,Valore,Ordine", "LLLLFL", "idValore"},
};
constexpr OldDefinition kUsi = {"Usi", "idUso,Nome,Note,Ordine", "LTTL", "idUso"};
constexpr OldDefinition kFrom27To32[] = {
    kUsi,
    {"NuoveTariffe", "idNuovaTariffa,File,Data,Dal,Al,Nome,Ordine", "LTDDDTL", "idNuovaTariffa"},
    {"Rate", "idRata,idRiparto,Data,Percentuale,Ordine", "LLDFL", "idRata"},
    {"Parametri", "idParametro,idInterno,Nome,Valore", "LLTT", "idParametro"},
};

constexpr const char* kOldVoci = "idVoce,idTariffa,Ordine,Nome,Tipo,Prezzo,Minimo,Massimo,Infinito";
constexpr const char* kOldRiparti =
    "idRiparto,idCondominio,idTariffa,idLetturaIniziale,idLetturaFinale,idLetturaResiduo,Numero,"
    "Data";

class Upgrade : public AppArchive {
protected:
    // Saves an archive of the shape at path, stamped with the release.
    void Build(const std::string& path, Shape shape, int release) {
        TZorvanArchive maker(nullptr);
        ASSERT_TRUE(maker.New(path.c_str(), dir.Path().c_str()));
        const auto row = [&](const std::string& sql) {
            ASSERT_EQ(maker.SqlExecute(sql.c_str()), 1) << sql;
        };
        if (shape == Shape::NewArchive) {
            clsNimbra creator;
            creator.SetArchive(&maker);
            EXPECT_TRUE(creator.CreateArchive());
        } else {
            const bool old = shape == Shape::Oldest || shape == Shape::OldestUsi;
            const bool is38 = shape == Shape::Release38;
            quilbase::clsStrings groups;
            const auto add = [&](const OldDefinition& t) {
                OldTable(groups, t.name, t.fields, t.letters, t.key);
            };
            for (const OldDefinition& t : kUnchanged)
                add(t);
            if (!old) {
                for (const OldDefinition& t : kFrom27To32)
                    add(t);
            }
            if (shape == Shape::OldestUsi) add(kUsi);
            const std::string voci = std::string(kOldVoci) +
                                     (old ? ",Uso,IVA,Formula" : ",IVA,Formula,idUso") +
                                     (is38 ? ",Riproporziona" : "");
            OldTable(groups, "Voci", voci.c_str(),
                     old    ? "LLLTLFFFLLFT"
                     : is38 ? "LLLTLFFFLFTLL"
                            : "LLLTLFFFLFTL",
                     "idVoce");
            OldTable(groups, "Interni",
                     old ? "idInterno,idCondominio,Ordine,Interno,Note,idPersona,Uso"
                         : "idInterno,idCondominio,Ordine,Interno,Note,idPersona,idUso",
                     "LLLTTLL", "idInterno");
            const std::string riparti =
                std::string(kOldRiparti) +
                (is38 ? ",Totale,TipoRiparto,TipoResiduo,Note,Ordine,Qta,DataInizio,DataFine"
                      : ",DataRiferimento,Totale,TipoRiparto,TipoResiduo,Note,Ordine") +
                (shape == Shape::Release34 ? ",Acconto" : "");
            OldTable(groups, "Riparti", riparti.c_str(),
                     is38                        ? "LLLLLLTDFLLTLFDD"
                     : shape == Shape::Release34 ? "LLLLLLTDDFLLTLL"
                                                 : "LLLLLLTDDFLLTL",
                     "idRiparto");
            OldTable(groups, "Dettagli",
                     is38 ? "idDettaglio,idLettura,Ordine,idInterno,Lettura,Data"
                          : "idDettaglio,idLettura,Ordine,idInterno,Lettura",
                     is38 ? "LLLLFD" : "LLLLF", "idDettaglio");
            ASSERT_TRUE(maker.CreateTables(groups));
            const char* use = old ? "Uso" : "idUso";
            // Old indexes 0 and 7; later keys that step 37 merges.
            const int voci1 = old ? 0 : 4, voci2 = old ? 7 : 12, interni1 = old ? 0 : 12,
                      interni2 = old ? 7 : 8, interni3 = old ? 1 : 5;
            row("insert into Voci(idVoce,Nome," + std::string(use) + ") values(1,'Quota'," +
                std::to_string(voci1) + ")");
            row("insert into Voci(idVoce,Nome," + std::string(use) + ") values(2,'Consumo'," +
                std::to_string(voci2) + ")");
            for (const auto& [key, unit] : std::vector<std::pair<int, std::string>>{
                     {interni1, "1,1,'A'"}, {interni2, "2,1,'B'"}, {interni3, "3,2,'C'"}})
                row("insert into Interni(idInterno,idCondominio,Interno," + std::string(use) +
                    ") values(" + unit + "," + std::to_string(key) + ")");
            if (is38) row("update Voci set Riproporziona=0");
            if (shape == Shape::OldestUsi) {
                row("insert into Usi(idUso,Nome,Ordine) values(1,'Casa',1)");
                row("insert into Usi(idUso,Nome,Ordine) values(2,'Bottega',2)");
            } else if (!old) {
                // Equal names keyed 9, 4 and 12 in this order; one that
                // differs only in case; two empty names.
                const char* usi[] = {"9,'Pozzo',1", "4,'Pozzo',2", "12,'Pozzo',3",
                                     "5,'pozzo',4", "7,'',5",      "8,'',6"};
                for (const char* u : usi)
                    row(std::string("insert into Usi(idUso,Nome,Ordine) values(") + u + ")");
            }
        }
        row("insert into Letture(idLettura,idCondominio) values(10,1)");
        row("insert into Letture(idLettura,idCondominio) values(20,2)");
        if (shape == Shape::NewArchive) {
            row("insert into Interni(idInterno,idCondominio,Interno) values(1,1,'A')");
            row("insert into Interni(idInterno,idCondominio,Interno) values(3,2,'C')");
            row("insert into Dettagli(idDettaglio,idCondominio,idLettura,idInterno,Lettura) "
                "values(1,0,10,1,100)");
            row("insert into Dettagli(idDettaglio,idCondominio,idLettura,idInterno,Lettura) "
                "values(4,5,99,1,400)");
        } else {
            // Unit and reading in one condominium; the unit in another one;
            // the unit gone; the reading gone.
            const char* details[] = {"1,10,1,100", "2,10,3,200", "3,10,99,300", "4,99,1,400"};
            for (const char* d : details)
                row(std::string("insert into Dettagli(idDettaglio,idLettura,idInterno,Lettura) "
                                "values(") +
                    d + ")");
        }
        for (const char* name : {"Tabella riparto", "Bollettini postali", "Lettera"})
            row(std::string("insert into ZSYSMODULI(Nome,idSubKey) values('") + name + "',5)");
        maker.SetUserRelease(release);
        ASSERT_TRUE(maker.Save(false));
    }

    // Builds the shape at path, opens it as the main window does and
    // upgrades it, the fields added and the statements run recorded from the
    // opening on; saved then reads what the upgrade saved, as a component
    // of its own.
    void Upgraded(const std::string& path, Shape shape, int release, TZorvanArchive& saved) {
        ASSERT_NO_FATAL_FAILURE(Build(path, shape, release));
        archive.added.clear();
        archive.executed.clear();
        nimbra.OpenArchive(path.c_str());
        ASSERT_TRUE(archive.GetConnected());
        ASSERT_EQ(nimbra.UpgradeArchive(), 1);
        saved.SetArchive(path.c_str());
        saved.SetConnected(true);
        ASSERT_TRUE(saved.GetConnected());
    }

    // What a probe finds in the upgraded archive: "fields:T" the fields of a
    // table, "links:T" its linked fields, "added" the fields the upgrade
    // added, "deleted" the uses it deleted, "release", or the first field of
    // a query over the saved file.
    std::string Probe(TZorvanArchive& saved, const std::string& probe) {
        const auto joined = [](const std::vector<std::string>& items, const char* prefix) {
            std::string text;
            for (const std::string& item : items)
                if (item.rfind(prefix, 0) == 0) text += (text.empty() ? "" : "|") + item;
            return text;
        };
        if (probe.rfind("fields:", 0) == 0) return FieldsOf(saved, probe.substr(7).c_str());
        if (probe.rfind("links:", 0) == 0)
            return saved.GetLinkedFields(probe.substr(6).c_str()).ToStd();
        if (probe == "added") return joined(archive.added, "");
        if (probe == "deleted") return joined(archive.executed, "delete");
        if (probe == "release") return std::to_string(saved.GetUserRelease());
        return saved.QueryStr(probe.c_str(), "<refused>").ToStd();
    }
};

struct Case {
    Shape shape;
    int release;
    const char* probe;
    const char* expected;
};

constexpr const char* kVociAfter =
    "idVoce,idTariffa,Ordine,Nome,Tipo,Prezzo,Minimo,Massimo,Infinito,IVA,Formula,idUso,"
    "Riproporziona,PerNumPersone,Minimi,Massimi";
constexpr const char* kRipartiAfter =
    "idRiparto,idCondominio,idTariffa,idLetturaIniziale,idLetturaFinale,idLetturaResiduo,Numero,"
    "Data,Totale,TipoRiparto,TipoResiduo,Note,Ordine,Qta,DataInizio,DataFine";

// clang-format off
const Case kCases[] = {
    // Nothing stored and 27 run every step.
    {Shape::Oldest, -1, "release", "44"},
    {Shape::Oldest, -1, "fields:Voci", kVociAfter},
    {Shape::Oldest, -1, "fields:Interni",
     "idInterno,idCondominio,Ordine,Interno,Note,idPersona,idUso,NumPersone"},
    {Shape::Oldest, -1, "fields:Riparti", kRipartiAfter},
    {Shape::Oldest, -1, "fields:Dettagli",
     "idDettaglio,idLettura,Ordine,idInterno,Lettura,Data,idCondominio,NumPersone"},
    {Shape::Oldest, -1, "fields:TotaliRate",
     "idTotaleRata,idRiparto,idInterno,idPersona,Data,Importo,Ordine"},
    {Shape::Oldest, -1, "fields:NuoveTariffe", "idNuovaTariffa,File,Data,Dal,Al,Nome,Ordine"},
    {Shape::Oldest, -1, "fields:Parametri", "idParametro,idInterno,Nome,Valore"},
    {Shape::Oldest, -1, "fields:Rate", "idRata,idRiparto,Data,Percentuale,Ordine"},
    // Use index 0 is "Ogni uso" (key 1), index 7 "Domestico non residente" (key 8).
    {Shape::Oldest, -1, "select idUso from Voci where idVoce=1", "1"},
    {Shape::Oldest, -1, "select idUso from Voci where idVoce=2", "8"},
    {Shape::Oldest, 27, "select idUso from Interni where idInterno=1", "1"},
    {Shape::Oldest, 27, "select idUso from Interni where idInterno=2", "8"},
    {Shape::Oldest, 27, "select idUso from Interni where idInterno=3", "2"},
    {Shape::Oldest, 27, "select Nome from Usi where idUso=1", "Ogni uso"},
    {Shape::Oldest, 27, "select Nome from Usi where idUso=2", "Domestico"},
    {Shape::Oldest, 27, "select Nome from Usi where idUso=8", "Domestico non residente"},
    {Shape::Oldest, 27, "select Ordine from Usi where idUso=8", "8"},
    {Shape::Oldest, 27, "deleted", ""},
    // Old items are rescaled yearly and by persons; old units and details
    // count one person.
    {Shape::Oldest, -1, "select Riproporziona from Voci where idVoce=1", "1"},
    {Shape::Oldest, -1, "select PerNumPersone from Voci where idVoce=2", "1"},
    {Shape::Oldest, -1, "select NumPersone from Interni where idInterno=3", "1"},
    {Shape::Oldest, -1, "select NumPersone from Dettagli where idDettaglio=2", "1"},
    // Templates by name: apportionment tables 0, postal slips 2, others kept.
    {Shape::Oldest, -1, "select idSubKey from ZSYSMODULI where Nome='Tabella riparto'", "0"},
    {Shape::Oldest, -1, "select idSubKey from ZSYSMODULI where Nome='Bollettini postali'", "2"},
    {Shape::Oldest, -1, "select idSubKey from ZSYSMODULI where Nome='Lettera'", "5"},
    {Shape::Oldest, -1, "links:Interni",
     "idCondominio=Condomini.idCondominio:Nome,idPersona=Persone.idPersona?idCondominio=#"
     "idCondominio#:Nominativo,idUso=Usi.idUso:Nome"},
    {Shape::Oldest, -1, "links:Voci", NimbraTableLinks(NimbraTable::Voci)},
    {Shape::Oldest, -1, "links:Dettagli", NimbraTableLinks(NimbraTable::Dettagli)},
    // Step 38: the detail takes its reading's condominium; a unit of another
    // condominium, a unit gone or a reading gone leave it with no unit.
    {Shape::Oldest, -1, "select idCondominio from Dettagli where idDettaglio=1", "1"},
    {Shape::Oldest, -1, "select idInterno from Dettagli where idDettaglio=1", "1"},
    {Shape::Oldest, -1, "select idCondominio from Dettagli where idDettaglio=2", "1"},
    {Shape::Oldest, -1, "select idInterno from Dettagli where idDettaglio=2", "0"},
    {Shape::Oldest, -1, "select idInterno from Dettagli where idDettaglio=3", "0"},
    {Shape::Oldest, -1, "select idCondominio from Dettagli where idDettaglio=4", "0"},
    {Shape::Oldest, -1, "select idInterno from Dettagli where idDettaglio=4", "0"},
    {Shape::Oldest, -1, "select Lettura from Dettagli where idDettaglio=3", "300"},
    // An existing Usi keeps its rows and gains the eight after them; the old
    // indexes still become index + 1, as the step has always done.
    {Shape::OldestUsi, 27, "select Nome from Usi where idUso=2", "Bottega"},
    {Shape::OldestUsi, 27, "select idUso from Usi where Nome='Ogni uso'", "3"},
    {Shape::OldestUsi, 27, "select idUso from Usi where Nome='Domestico non residente'", "10"},
    {Shape::OldestUsi, 27, "select idUso from Voci where idVoce=1", "1"},
    // Acconto goes at 34.
    // Acconto, which 33 brought and 34 took away, is never made.
    {Shape::Release33, 33, "added",
     "Voci.Riproporziona|Dettagli.Data|Riparti.Qta|Riparti.DataInizio|"
     "Riparti.DataFine|Dettagli.idCondominio|Dettagli.NumPersone|Interni.NumPersone|"
     "Voci.PerNumPersone|Voci.Minimi|Voci.Massimi"},
    {Shape::Release33, 33, "fields:Riparti", kRipartiAfter},
    {Shape::Release34, 34, "fields:Riparti", kRipartiAfter},
    {Shape::Release34, 34, "select idSubKey from ZSYSMODULI where Nome='Lettera'", "5"},
    // Step 37: of the names "Pozzo" keyed 9, 4, 12 the first met (9) stays;
    // "pozzo" differs; the two empty names merge into the first of them.
    {Shape::Release34, 34, "deleted",
     "delete from Usi where idUso=4|delete from Usi where idUso=12|delete from Usi where idUso=8"},
    {Shape::Release34, 34, "select idUso from Usi where Nome='Pozzo'", "9"},
    {Shape::Release34, 34, "select Nome from Usi where idUso=5", "pozzo"},
    {Shape::Release34, 34, "select idUso from Usi where idUso=4", ""},
    {Shape::Release34, 34, "select idUso from Voci where idVoce=1", "9"},
    {Shape::Release34, 34, "select idUso from Voci where idVoce=2", "9"},
    {Shape::Release34, 34, "select idUso from Interni where idInterno=1", "9"},
    {Shape::Release34, 34, "select idUso from Interni where idInterno=2", "7"},
    {Shape::Release34, 34, "select idUso from Interni where idInterno=3", "5"},
    // From 38 on: no merge, no template change; items keep their own
    // Riproporziona, the new per-person flag is 1.
    {Shape::Release38, 38, "added",
     "Dettagli.idCondominio|Dettagli.NumPersone|Interni.NumPersone|Voci.PerNumPersone|"
     "Voci.Minimi|Voci.Massimi"},
    {Shape::Release38, 38, "deleted", ""},
    {Shape::Release38, 38, "select idUso from Voci where idVoce=1", "4"},
    {Shape::Release38, 38, "select Riproporziona from Voci where idVoce=1", "0"},
    {Shape::Release38, 38, "select PerNumPersone from Voci where idVoce=1", "1"},
    {Shape::Release38, 38, "select NumPersone from Dettagli where idDettaglio=1", "1"},
    {Shape::Release38, 38, "select idInterno from Dettagli where idDettaglio=2", "0"},
    {Shape::Release38, 38, "select idCondominio from Dettagli where idDettaglio=3", "1"},
    {Shape::Release38, 38, "fields:Riparti", kRipartiAfter},
    {Shape::Release38, 38, "fields:TotaliRate",
     "idTotaleRata,idRiparto,idInterno,idPersona,Data,Importo,Ordine"},
    // A release inside a step of several runs that whole step.
    {Shape::Release33, 30, "links:Interni",
     "idCondominio=Condomini.idCondominio:Nome,idPersona=Persone.idPersona?idCondominio=#"
     "idCondominio#:Nominativo,idUso=Usi.idUso:Nome"},
    // What the archive lacks is made, whatever its release says.
    {Shape::Release38, 41, "added",
     "Dettagli.idCondominio|Dettagli.NumPersone|Interni.NumPersone|Voci.PerNumPersone|Voci.Minimi|Voci.Massimi"},
    // A new archive: every field is there; a detail whose reading is gone
    // keeps its condominium but loses its unit.
    {Shape::NewArchive, 38, "added", ""},
    {Shape::NewArchive, 38, "release", "44"},
    {Shape::NewArchive, 38, "links:Interni", NimbraTableLinks(NimbraTable::Interni)},
    {Shape::NewArchive, 38, "select idCondominio from Dettagli where idDettaglio=1", "1"},
    {Shape::NewArchive, 38, "select idCondominio from Dettagli where idDettaglio=4", "5"},
    {Shape::NewArchive, 38, "select idInterno from Dettagli where idDettaglio=4", "0"},
};
// clang-format on

TEST_F(Upgrade, EveryReleaseEndsWithTheCurrentSchemaAndItsData) {
    std::map<std::pair<Shape, int>, std::vector<const Case*>> byFixture;
    for (const Case& c : kCases)
        byFixture[{c.shape, c.release}].push_back(&c);
    int n = 0;
    for (const auto& [fixture, cases] : byFixture) {
        const std::string path = File(("vecchio" + std::to_string(++n) + ".qvx").c_str());
        SCOPED_TRACE("fixture " + std::to_string(static_cast<int>(fixture.first)) + " at " +
                     std::to_string(fixture.second));
        TZorvanArchive saved(nullptr);
        ASSERT_NO_FATAL_FAILURE(Upgraded(path, fixture.first, fixture.second, saved));
        for (const Case* c : cases)
            EXPECT_EQ(Probe(saved, c->probe), c->expected) << c->probe;
    }
}

// A table's fields and their type letters, in the order of their names: a
// step appends a field where an archive made today has it elsewhere.
using Campi = std::map<std::string, char>;

Campi CampiSalvati(TZorvanArchive& archive, std::string_view table) {
    zorvan::clsTableInfo info;
    Campi campi;
    if (!archive.GetTableInfo(clsString(std::string(table).c_str()), info)) return campi;
    for (int i = 0; i < info.GetFieldCount(); ++i)
        campi[info.GetFieldName(i).ToStd()] = info.GetFieldTypeByName(info.GetFieldName(i));
    return campi;
}

Campi CampiDichiarati(const tabelle::Dichiarazione& t) {
    Campi campi;
    const auto tabella = static_cast<tabelle::Tabella>(&t - tabelle::kTabelle);
    for (std::size_t i = 0; i < tabelle::NumeroCampi(tabella); ++i)
        campi[std::string(tabelle::Campo(tabella, i))] = t.lettere[i];
    return campi;
}

// Whatever release an archive was written by, the upgrade leaves every table
// the schema declares with the fields the schema declares, of its types,
// and no other: each archive of an older release the tests hold (every
// shape at every release the cases stamp it with) is compared with the
// schema after upgrading.
TEST_F(Upgrade, EveryReleaseEndsWithTheTablesTheSchemaDeclares) {
    std::set<std::pair<Shape, int>> fixtures;
    for (const Case& c : kCases)
        fixtures.insert({c.shape, c.release});
    int n = 0;
    for (const auto& [shape, release] : fixtures) {
        const std::string path = File(("schema" + std::to_string(++n) + ".qvx").c_str());
        SCOPED_TRACE("fixture " + std::to_string(static_cast<int>(shape)) + " at " +
                     std::to_string(release));
        TZorvanArchive saved(nullptr);
        ASSERT_NO_FATAL_FAILURE(Upgraded(path, shape, release, saved));
        for (const tabelle::Dichiarazione& t : tabelle::kTabelle)
            EXPECT_EQ(CampiSalvati(saved, t.nome), CampiDichiarati(t)) << t.nome;
    }
}

// The file's bytes and the names in its folder, to see whether a save
// happened.
struct OnDisk {
    std::string bytes;
    std::vector<std::string> files;
    bool operator==(const OnDisk&) const = default;
};

class UpgradeRun : public Upgrade {
protected:
    OnDisk Disk(const std::string& path) const {
        return {testsupport::ReadWholeFile(path), testsupport::FilesIn(dir.Path())};
    }
    // Hears the archive component's hub from now on.
    void Listen() { listener.LinkTo(&archive, archive.GetNotify()); }

    testsupport::Recorder listener{"Ascolto"};
};

TEST_F(UpgradeRun, ASecondUpgradeNeitherChangesNorSaves) {
    archive.BackupOnSaving = true;
    const std::string path = File("nuovo.qvx");
    NewAndOpen(path);
    const OnDisk created = Disk(path);
    ASSERT_EQ(nimbra.UpgradeArchive(), 1);
    const OnDisk upgraded = Disk(path);
    EXPECT_NE(upgraded.bytes, created.bytes);
    // The previous file is kept whole under its backup name.
    ASSERT_EQ(upgraded.files.size(), created.files.size() + 1);
    for (const std::string& name : upgraded.files) {
        if (std::find(created.files.begin(), created.files.end(), name) == created.files.end()) {
            EXPECT_EQ(testsupport::ReadWholeFile(dir.File(name)), created.bytes) << name;
        }
    }

    EXPECT_EQ(nimbra.UpgradeArchive(), 0);
    EXPECT_EQ(Disk(path), upgraded);
    EXPECT_EQ(archive.GetUserRelease(), clsNimbra::kCurrentRelease);
}

// Releases beyond the last step are left alone, even unknown later ones.
TEST_F(UpgradeRun, ALaterReleaseIsLeftAsItIs) {
    const std::string path = File("futuro.qvx");
    ASSERT_NO_FATAL_FAILURE(Build(path, Shape::Oldest, 51));
    nimbra.OpenArchive(path.c_str());
    const OnDisk before = Disk(path);
    EXPECT_EQ(nimbra.UpgradeArchive(), 0);
    EXPECT_EQ(Disk(path), before);
    EXPECT_TRUE(archive.added.empty());
    EXPECT_EQ(FieldsOf(archive, "Voci"),
              "idVoce,idTariffa,Ordine,Nome,Tipo,Prezzo,Minimo,Massimo,Infinito,Uso,IVA,Formula");
}

TEST_F(UpgradeRun, AListenerOnTheHubHearsNothingWhileItRuns) {
    const std::string path = File("vecchio.qvx");
    ASSERT_NO_FATAL_FAILURE(Build(path, Shape::Oldest, -1));
    Listen();
    nimbra.OpenArchive(path.c_str());
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"Archivio:2:0:0"}));
    listener.seen.clear();
    const int handles = testsupport::MarksOf(*archive.GetEngine()).handles;

    ASSERT_EQ(nimbra.UpgradeArchive(), 1);
    EXPECT_TRUE(listener.seen.empty());
    EXPECT_TRUE(archive.GetNotify()->IsIdle());
    EXPECT_EQ(testsupport::MarksOf(*archive.GetEngine()).handles, handles); // queries closed
    // Heard again once it ended.
    archive.AddField("Voci", "Nota", 'T', "");
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"Archivio:512:0:0"}));
}

TEST_F(UpgradeRun, AStepThatThrowsStillReleasesTheHubAndSavesNothing) {
    const std::string path = File("vecchio.qvx");
    ASSERT_NO_FATAL_FAILURE(Build(path, Shape::Oldest, 27));
    Listen();
    nimbra.OpenArchive(path.c_str());
    listener.seen.clear();
    const OnDisk before = Disk(path);
    archive.failAt = "Riproporziona"; // step 34

    EXPECT_THROW(std::ignore = nimbra.UpgradeArchive(), std::runtime_error);
    EXPECT_TRUE(archive.GetNotify()->IsIdle());
    EXPECT_TRUE(listener.seen.empty());
    EXPECT_EQ(archive.GetUserRelease(), 27);
    EXPECT_EQ(Disk(path), before);
    archive.SetConnected(false);
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"Archivio:1:0:0"}));
}

// A write the archive refuses stops the upgrade at its step: the release is
// not stamped, nothing is saved, and no later step runs. Before, the steps
// went on and the archive was stamped and saved as upgraded.
TEST_F(UpgradeRun, AStepTheArchiveRefusesStopsTheUpgradeUnstampedAndUnsaved) {
    const std::string path = File("vecchio.qvx");
    ASSERT_NO_FATAL_FAILURE(Build(path, Shape::Oldest, 27));
    nimbra.OpenArchive(path.c_str());
    ASSERT_TRUE(archive.GetConnected());
    const OnDisk before = Disk(path);
    archive.refuseAt = "Riproporziona"; // step 34

    EXPECT_EQ(nimbra.UpgradeArchive(), -1);
    EXPECT_EQ(nimbra.UpgradeError().ToStd(),
              "il campo Riproporziona della tabella Voci non si pu\xF2 aggiungere");
    EXPECT_EQ(archive.GetUserRelease(), 27);
    EXPECT_EQ(Disk(path), before);
    EXPECT_EQ(std::count(archive.added.begin(), archive.added.end(), "Dettagli.Data"), 0)
        << "step 35 did not run";
    EXPECT_TRUE(archive.GetNotify()->IsIdle());

    // The refusal gone, the next upgrade runs every step again and says
    // nothing more.
    archive.refuseAt.clear();
    EXPECT_EQ(nimbra.UpgradeArchive(), 1);
    EXPECT_TRUE(nimbra.UpgradeError().IsEmpty());
    EXPECT_EQ(archive.GetUserRelease(), clsNimbra::kCurrentRelease);
}

// An upgrade whose save fails says so with the save's reason, and the file
// keeps its release.
TEST_F(UpgradeRun, AnUpgradeThatCannotBeSavedSaysWhyAndLeavesTheFile) {
    const std::string path = File("vecchio.qvx");
    ASSERT_NO_FATAL_FAILURE(Build(path, Shape::Oldest, 27));
    nimbra.OpenArchive(path.c_str());
    ASSERT_TRUE(archive.GetConnected());
    const OnDisk before = Disk(path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    EXPECT_EQ(nimbra.UpgradeArchive(), -1);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write);
    EXPECT_EQ(nimbra.UpgradeError().ToStd(), "il file o la sua cartella sono in sola lettura");
    EXPECT_EQ(Disk(path), before);
}

// An archive whose file did not load stays disconnected: the upgrade neither
// claims to have run nor touches the file.
TEST_F(UpgradeRun, AnArchiveThatDidNotLoadIsLeftAlone) {
    const std::string path = File("rotto.qvx");
    testsupport::WriteWholeFile(path, std::string(2000, 'x'));
    Listen();
    nimbra.OpenArchive(path.c_str());
    ASSERT_FALSE(archive.GetConnected());
    listener.seen.clear();
    const OnDisk before = Disk(path);
    EXPECT_EQ(nimbra.UpgradeArchive(), 0);
    EXPECT_EQ(Disk(path), before);
    EXPECT_TRUE(listener.seen.empty());
    EXPECT_TRUE(archive.executed.empty());
}

// The kinds of item stored in every archive keep their numbers and names:
// releases 29 to 39 wrote the first six, later ones write all seven.
TEST(UpgradeWithoutArchive, TheItemKindsLinksReadAsTheirReleasesStoredThem) {
    EXPECT_STREQ(
        nimbraschema::CollegamentiVoci<tvPerPersona>().data(),
        "idTariffa=Tariffe.idTariffa:Nome,Tipo=|'0':'A fasce'|'1':'A lettura'|'2':'Fisso "
        "per interno'|'3':'Variabile parti uguali'|'4':'Variabile al consumo'|'5':'Formula',"
        "idUso=Usi.idUso:Nome");
    EXPECT_STREQ(NimbraTableLinks(NimbraTable::Voci),
                 nimbraschema::CollegamentiVoci<tvPerPersona + 1>().data());
    EXPECT_STREQ(nimbraschema::CollegamentiVoci<100>().data(),
                 nimbraschema::kCollegamentiVoci.data())
        << "no kind beyond the table";
}

TEST(UpgradeWithoutArchive, EveryHookDoesNothing) {
    clsNimbra nimbra;
    EXPECT_FALSE(nimbra.CreateArchive());
    EXPECT_FALSE(nimbra.UnisciUsiOmonimi());
    EXPECT_EQ(nimbra.UpgradeArchive(), 0);
}

TEST_F(UpgradeRun, TheMergeRunsUnderTheHourglass) {
    NewAndOpen(File("nuovo.qvx"));
    for (const char* name : {"'Pozzo'", "'Pozzo'"})
        ASSERT_EQ(
            archive.SqlExecute((std::string("insert into Usi(Nome) values(") + name + ")").c_str()),
            1);
    archive.executed.clear();
    std::vector<TCursor> shown;
    TCursorHook previous = SetCursorHook([&](TCursor c) { shown.push_back(c); });
    EXPECT_TRUE(nimbra.UnisciUsiOmonimi());
    SetCursorHook(std::move(previous));
    EXPECT_EQ(shown, (std::vector<TCursor>{crHourGlass, crDefault}));
    EXPECT_EQ(archive.executed, (std::vector<std::string>{"delete from Usi where idUso=2"}));
}

} // namespace
