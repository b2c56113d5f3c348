// A tariff that names uses bills each unit by the items of the unit's own
// use: over the worked apportionment 7 (units Scala B, Negozio and Scala A
// in that order; Domestico has Eccedenza, Commerciale Per persona, four
// items are of every use), a unit whose use has no item of its own is
// refused, naming the use, the unit and the tariff.
#include "calc/Clsriparto.h"
#include "platform/vcl/core/Modal.h"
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
};

std::ostream& operator<<(std::ostream& out, const Caso& c) {
    return out << c.perche;
}

class UsiTariffa : public calctest::ArchivioCalcolo, public ::testing::WithParamInterface<Caso> {};

TEST_P(UsiTariffa, AUnitWhoseUseHasNoItemIsRefusedNamingIt) {
    const Caso& c = GetParam();
    Esempio();
    for (const char* sql : c.modifiche)
        ASSERT_GE(archivio->SqlExecute(sql), 1) << sql;
    const TModalHookScope modale{[](TModalRequest& r) { return MessageBoxDefault(r.Flags); }};
    clsRiparto riparto(archivio.get(), 7);
    const bool calcolato = riparto.Calcola();
    if (c.motivo) {
        EXPECT_FALSE(calcolato);
        EXPECT_EQ(riparto.Motivo().ToStd(), c.motivo);
        EXPECT_EQ(riparto.Calcoli.Count(), 0);
    } else {
        EXPECT_TRUE(calcolato) << riparto.Motivo().ToStd();
        EXPECT_EQ(riparto.Calcoli.Count(), 4);
    }
}

const Caso kCasi[] = {
    {"every use has items of its own", {}, nullptr},
    // As after a tariff file loaded: the item went to a copy of the use.
    {"the item of a use moved to a copy of it",
     {"insert into Usi(idUso,Nome) values(9,'Commerciale')",
      "update Voci set idUso=9 where idVoce=5"},
     "L'uso Commerciale dell'interno Negozio non ha voci nella tariffa Tariffa 2023: accorpa "
     "gli usi duplicati o scegli un'altra tariffa"},
    // Scala B comes first in the units' order.
    {"two units of a use without items",
     {"update Voci set idUso=2 where idVoce=2"},
     "L'uso Domestico dell'interno Scala B non ha voci nella tariffa Tariffa 2023: accorpa gli "
     "usi duplicati o scegli un'altra tariffa"},
    {"a unit of a use that is gone",
     {"update Interni set idUso=7 where idInterno=3"},
     "L'uso n. 7 dell'interno Negozio non ha voci nella tariffa Tariffa 2023: accorpa gli usi "
     "duplicati o scegli un'altra tariffa"},
    {"a tariff without a name",
     {"update Voci set idUso=1 where idVoce=5", "update Tariffe set Nome='' where idTariffa=3"},
     "L'uso Commerciale dell'interno Negozio non ha voci nella tariffa n. 3: accorpa gli usi "
     "duplicati o scegli un'altra tariffa"},
    // Items of every use are the items of a unit without a use.
    {"a unit without a use, items of every use",
     {"update Interni set idUso=0 where idInterno=3"},
     nullptr},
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
