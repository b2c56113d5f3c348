// Clsnimbra (uses on request): clsNimbra::AccorpaUsi.
#include "QuilBase/Clsstring.h"
#include "app/Clsnimbra.h"
#include "app/Tariffecaricate.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"
#include "schema/Tabelle.h"

#include <vector>

using quilbase::clsString;
using quilbase::Decimal;

// Walks the uses in order of name, so rows of one name stand together. The first row of each run
// is the leader; each later one has its items and units moved to the leader's key and is deleted
// afterwards. With keys 2 and 9 both named "Domestico" and 2 met first, rows holding 9 get 2 and
// use 9 goes. merged may be null.
bool clsNimbra::AccorpaUsi(std::vector<UsiAccorpati>* merged) {
    TZorvanArchive* archive = Archive();
    if (!archive || !archive->GetConnected()) return false;
    bool ok = true;
    auto run = [&](const clsString& sql) {
        if (archive->SqlExecute(sql) != 1) ok = false;
    };
    // No leader before the first use: a run of empty names keeps its first
    // row instead of losing its items and units to "no use".
    bool haveLeader = false;
    clsString leaderName;
    int leaderKey = 0;
    std::vector<int> duplicates;
    {
        const TZorvanQueryHandle query(
            *archive, tabelle::SelezionaTutto(tabelle::Tabella::Usi, {COLONNA(Usi, Nome)}));
        if (!query.Valid()) return false;
        for (; !archive->SqlEof(query.Get()); archive->SqlNext(query.Get())) {
            const int key =
                archive->SqlGetIntFieldByName(query.Get(), CAMPO(Usi, idUso), kPlainField);
            // A key of 0 neither leads nor merges: as a duplicate it would move every row whose
            // use column holds 0 to the leader.
            if (key == 0) continue;
            const clsString name =
                archive->SqlGetTextFieldByName(query.Get(), CAMPO(Usi, Nome), kPlainField);
            if (!haveLeader || !StessoNome(name, leaderName)) {
                haveLeader = true;
                leaderName = name;
                leaderKey = key;
                continue;
            }
            duplicates.push_back(key);
            if (merged) {
                // The leader's first duplicate opens an entry and the later ones join it, so a use
                // without duplicates is not reported.
                if (merged->empty() || merged->back().chiave != leaderKey)
                    merged->push_back({leaderKey, leaderName, {}});
                merged->back().doppi.push_back(name);
            }
            for (const tabelle::Colonna uso : kUsoDi)
                run(tabelle::Aggiorna(uso, Decimal(leaderKey)) + tabelle::Dove(uso, key));
        }
    }
    // The deletions wait until the query above is closed, so no row goes from the table while it
    // is walked.
    for (int key : duplicates)
        run(tabelle::Cancella(COLONNA(Usi, idUso), key));
    return ok;
}
