// Clsnimbra (uses on request): clsNimbra::AccorpaUsi.
#include "QuilBase/Clsstring.h"
#include "app/Clsnimbra.h"
#include "app/Tariffecaricate.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"

#include <string>
#include <vector>

using quilbase::clsString;

bool clsNimbra::AccorpaUsi(std::vector<UsiAccorpati>* merged) {
    TZorvanArchive* archive = Archive();
    if (!archive || !archive->GetConnected()) return false;
    bool ok = true;
    auto run = [&](const std::string& sql) {
        if (archive->SqlExecute(sql.c_str()) != 1) ok = false;
    };
    // No leader before the first use: a run of empty names keeps its first
    // row instead of losing its items and units to "no use".
    bool haveLeader = false;
    clsString leaderName;
    int leaderKey = 0;
    std::vector<int> duplicates;
    {
        const TZorvanQueryHandle query(*archive, "select * from Usi order by Nome");
        if (!query.Valid()) return false;
        for (; !archive->SqlEof(query.Get()); archive->SqlNext(query.Get())) {
            const int key = archive->SqlGetIntFieldByName(query.Get(), "idUso", kPlainField);
            if (key == 0) continue;
            const clsString name = archive->SqlGetTextFieldByName(query.Get(), "Nome", kPlainField);
            if (!haveLeader || !StessoNome(name, leaderName)) {
                haveLeader = true;
                leaderName = name;
                leaderKey = key;
                continue;
            }
            duplicates.push_back(key);
            if (merged) {
                if (merged->empty() || merged->back().chiave != leaderKey)
                    merged->push_back({leaderKey, leaderName, {}});
                merged->back().doppi.push_back(name);
            }
            const std::string set =
                "set idUso=" + std::to_string(leaderKey) + " where idUso=" + std::to_string(key);
            run("update Voci " + set);
            run("update Interni " + set);
        }
    }
    for (int key : duplicates)
        run("delete from Usi where idUso=" + std::to_string(key));
    return ok;
}
