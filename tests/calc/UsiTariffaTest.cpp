// A unit is billed by the items of its own use and by those of every use:
// over the worked apportionment 7 (units Scala B, Negozio and Scala A in
// that order; Domestico has Eccedenza, Commerciale Per persona, four items
// are of every use), a unit is refused, naming the use, the unit and the
// tariff, only when its use has no item of its own and the tariff none of
// every use, or when its items went to a copy of its use by name.
#include "calc/Clsriparto.h"
#include "tests/calc/Support.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Caso {
    const char* perche;
    std::vector<const char*> modifiche; // statements before the calculation
    const char* motivo;                 // the refusal; none when it computes
    const char* senzaInterni = "";      // the items that bill nobody, when it computes
};

std::ostream& operator<<(std::ostream& out, const Caso& c) {
    return out << c.perche;
}

class UsiTariffa : public calctest::ArchivioCalcolo, public ::testing::WithParamInterface<Caso> {};

TEST_P(UsiTariffa, AUnitIsBilledByItsUsesItemsAndThoseOfEveryUse) {
    const Caso& c = GetParam();
    clsRiparto riparto(archivio.get(), 7);
    ASSERT_NO_FATAL_FAILURE(CalcolaEsempio(riparto, c.modifiche, c.motivo));
    if (!c.motivo) {
        EXPECT_EQ(riparto.Calcoli.Count(), 4);
        EXPECT_EQ(riparto.ElencoVociSenzaInterni().ToStd(), c.senzaInterni);
    }
}

const Caso kCasi[] = {
    {"every use has items of its own", {}, nullptr},
    // Items of every use and one surcharge: Scala A and B pay the common
    // items, Negozio those and its own.
    {"common items and a surcharge of Commerciale",
     {"update Voci set idUso=0 where idVoce=2"},
     nullptr},
    {"common items and a surcharge of a use no unit has",
     {"insert into Usi(idUso,Nome) values(3,'Artigianale')",
      "update Voci set idUso=0 where idVoce=2", "update Voci set idUso=3 where idVoce=5"},
     nullptr,
     "Per persona (uso Artigianale)"},
    // The model's use named "Ogni uso" is a use like any other, not every use.
    {"common items and a surcharge of the use named Ogni uso",
     {"insert into Usi(idUso,Nome) values(4,'Ogni uso')", "update Voci set idUso=0 where idVoce=2",
      "update Voci set idUso=4 where idVoce=5"},
     nullptr,
     "Per persona (uso Ogni uso)"},
    {"two units of a use without items of its own, common items",
     {"update Voci set idUso=2 where idVoce=2"},
     nullptr},
    // As after a tariff file loaded: the item went to a copy of the use.
    {"the item of a use moved to a copy of it",
     {"insert into Usi(idUso,Nome) values(9,'Commerciale')",
      "update Voci set idUso=9 where idVoce=5"},
     "L'uso Commerciale dell'interno Negozio non ha voci nella tariffa Tariffa 2023: accorpa "
     "gli usi duplicati o scegli un'altra tariffa"},
    // Its own items bill it, but the tariff's Domestico is another use of
    // that name, whose items would bill nobody: merging gives it them too.
    {"a copy of the unit's use has items too",
     {"insert into Usi(idUso,Nome) values(9,'Domestico')",
      "insert into Voci(idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo) "
      "values(7,3,7,9,2,'Nolo',3)"},
     "L'uso Domestico dell'interno Scala B ha un doppione con lo stesso nome e le voci della "
     "tariffa Tariffa 2023 sono divise fra i due: accorpa gli usi duplicati o scegli un'altra "
     "tariffa"},
    // Scala B comes first in the units' order.
    {"two units of a use without items, no items of every use",
     {"update Voci set idUso=2"},
     "L'uso Domestico dell'interno Scala B non ha voci nella tariffa Tariffa 2023, che non ne ha "
     "per ogni uso: aggiungi le voci di quell'uso o scegli un'altra tariffa"},
    {"a tariff without a name",
     {"update Voci set idUso=2", "update Tariffe set Nome='' where idTariffa=3"},
     "L'uso Domestico dell'interno Scala B non ha voci nella tariffa n. 3, che non ne ha per "
     "ogni uso: aggiungi le voci di quell'uso o scegli un'altra tariffa"},
    // A unit whose use is gone is billed by nothing the person chose.
    {"a unit of a use that is gone",
     {"update Interni set idUso=7 where idInterno=3"},
     "l'interno Negozio si riferisce a un uso che non esiste pi\xF9 (n. 7)"},
    // Items of every use are the items of a unit without a use.
    {"a unit without a use, items of every use",
     {"update Interni set idUso=0 where idInterno=3"},
     nullptr,
     "Per persona (uso Commerciale)"},
    {"a unit without a use, no items of every use",
     {"update Interni set idUso=0 where idInterno=3", "update Voci set idUso=2 where idUso=0"},
     "L'interno Negozio non ha un uso e la tariffa Tariffa 2023 non ha voci per ogni uso: "
     "scegli l'uso dell'interno o un'altra tariffa"},
    // A tariff that names no use bills every unit alike.
    {"items of every use only", {"update Voci set idUso=0"}, nullptr},
    {"a tariff without items", {"delete from Voci"}, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Casi, UsiTariffa, ::testing::ValuesIn(kCasi));

} // namespace
