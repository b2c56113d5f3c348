// Clsnimbra: clsNimbra, the application frame made into the water-bill
// apportionment application, and Applicazione, its one global object.
//
// clsNimbra names the frame "Nimbra" (registry key, default data file,
// update section, message captions) with the tag "NBX", and fills the
// frame's two schema hooks: CreateArchive defines the sixteen tables of a
// new archive (Nimbraschema.def) and stamps release 38; UpgradeArchive takes
// an opened archive through the release steps 27 to 43 and stamps 44.
//
// Invariants:
//   1. clsNimbra adds no data members and replaces only three slots of the
//      frame: the destructor, CreateArchive and UpgradeArchive.
//   2. Applicazione is built before main, so it is the frame's global
//      instance; building it only reads (the settings file, the registry's
//      INI files, the command line) and needs no Qt application.
//   3. An archive's release only grows. UpgradeArchive stamps 44 and saves
//      once; an archive at 44 or later, and one that is not connected (its
//      file did not load), is neither changed nor saved; one whose step did
//      not hold is neither stamped nor saved (UpgradeError says why).
//   4. While UpgradeArchive runs, the archive component's hub delivers
//      nothing; the hold ends on every way out, exceptions included.
//   5. An upgraded archive has every table and field the schema declares:
//      what it lacks is made (a table or field that is there already is
//      left, so an archive upgraded again changes nothing of it). A write
//      the archive refuses stops the upgrade after its release.
//
// Main thread only. The program's main (Nimbra.cpp) comes with the main
// window it creates.
#pragma once

#include "QuilBase/Clsstring.h"
#include "frame/core/Clsvclapplication.h"
#include "schema/Tabelle.h"

#include <vector>

class TZorvanArchive;

// The tables of the schema, in their order of creation.
enum class NimbraTable : int {
#define NIMBRA_TABLE(name, fields, key, index, linked) name,
#include "schema/Nimbraschema.def"
#undef NIMBRA_TABLE
};

inline constexpr int kNimbraTableCount = 0
#define NIMBRA_TABLE(name, fields, key, index, linked) +1
#include "schema/Nimbraschema.def"
#undef NIMBRA_TABLE
    ;

// The table's name as the archive knows it, and its linked-field text.
const char* NimbraTableName(NimbraTable table);
const char* NimbraTableLinks(NimbraTable table);
// Passes the table's definition to the component's CreateTable; its answer
// (false when a table of that name exists).
[[nodiscard]] bool CreateNimbraTable(TZorvanArchive& archive, NimbraTable table);
// Inserts the eight destinations of use, Ordine 1 to 8 ("Ogni uso" first):
// in an empty Usi they take the keys 1 to 8. False at the first insert the
// archive refuses.
[[nodiscard]] bool InserisciUsi(TZorvanArchive& archive);
// The tables whose rows name a use, and the field that names it: a use
// merged into another moves them first.
inline constexpr tabelle::Colonna kUsoDi[] = {COLONNA(Voci, idUso), COLONNA(Interni, idUso)};

class clsNimbra : public clsVCLApplication {
public:
    // The release a new archive carries, the first and last upgrade step,
    // and the release an upgrade stamps.
    static constexpr int kNewRelease = 38;
    static constexpr int kFirstStep = 27;
    static constexpr int kLastStep = 43;
    static constexpr int kCurrentRelease = 44;

    clsNimbra();
    ~clsNimbra() override;

    // --- Schema (Clsnimbra.cpp) ---
    // Called by the frame's NewArchive on the new, connected archive; false
    // when a table could not be made.
    [[nodiscard, gnu::warn_unused_result]] bool CreateArchive() override;

    // --- Upgrades (Nimbraupgrade.cpp) ---
    // 1 when the steps ran and the archive was stamped and saved; 0 when
    // there was nothing to run; -1 when a step did not hold or the save
    // failed (UpgradeError says why).
    [[nodiscard, gnu::warn_unused_result]] int UpgradeArchive() override;
    // Uses of exactly equal names become the first one met: Voci and then
    // Interni are repointed to it and the others deleted, under the
    // hourglass. False without an archive or at the first write refused.
    [[nodiscard]] bool UnisciUsiOmonimi();

    // --- Uses on request (Nimbrausi.cpp) ---
    // Uses whose names are equal ignoring case, neighbours in name order,
    // become the first of their run: Voci and Interni are repointed to it
    // and the others deleted. Uses of empty name merge among themselves,
    // never into "no use" (key 0). False when the archive is not connected
    // or a statement was refused. merged, when given, gets for each use that
    // took others its name and the names of those it took, in name order.
    struct UsiAccorpati {
        int chiave;
        quilbase::clsString nome;
        std::vector<quilbase::clsString> doppi;
    };
    bool AccorpaUsi(std::vector<UsiAccorpati>* merged = nullptr);
};

extern clsNimbra Applicazione;
