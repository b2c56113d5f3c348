// The keys of the settings file are one table (QuilBase/Settingsfile.def);
// the two tables a person reads them in, the README's "The settings file"
// and the one at the head of platform/vcl/core/Settings.h, are checked
// against it here: a key added, renamed or dropped in one place and not in
// the others fails, naming it.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Chiavi = std::vector<std::pair<std::string, std::string>>;

// (group, key) of every row of the table, in its order.
Chiavi DallaTabella() {
    Chiavi chiavi;
#define SETTINGS_KEY(area, key, kind, member) chiavi.emplace_back(#area, #key);
#define SETTINGS_KEY64(area, key, low, high) chiavi.emplace_back(#area, #key);
#include "QuilBase/Settingsfile.def"
#undef SETTINGS_KEY64
#undef SETTINGS_KEY
    return chiavi;
}

std::string Spogliato(std::string s) {
    const auto blank = [](char c) { return c == ' ' || c == '`' || c == '[' || c == ']'; };
    while (!s.empty() && blank(s.front()))
        s.erase(s.begin());
    while (!s.empty() && blank(s.back()))
        s.pop_back();
    return s;
}

std::vector<std::string> Celle(const std::string& riga) {
    std::vector<std::string> celle;
    std::stringstream in(riga);
    std::string cella;
    while (std::getline(in, cella, '|'))
        celle.push_back(cella);
    return celle;
}

// The (group, key) pairs of a table whose rows are "| group | keys | ..."
// (prefix before each row's first '|'), from its header row (holding
// header) to the first line that is no row: a blank group cell is the
// group above, keys apart by commas, a blank key cell a line more of the
// row above.
Chiavi DaUnaTabella(const std::string& testo, const std::string& prefisso,
                    const std::string& intestazione) {
    Chiavi chiavi;
    std::stringstream in(testo);
    std::string riga;
    bool dentro = false;
    std::string gruppo;
    while (std::getline(in, riga)) {
        if (!dentro) {
            dentro = riga.rfind(prefisso + "|", 0) == 0 &&
                     riga.find(intestazione) != std::string::npos;
            continue;
        }
        if (riga.rfind(prefisso + "|", 0) != 0) break;
        const std::vector<std::string> celle = Celle(riga.substr(prefisso.size()));
        if (celle.size() < 3 || celle[1].find("---") != std::string::npos) continue;
        if (!Spogliato(celle[1]).empty()) gruppo = Spogliato(celle[1]);
        std::stringstream chiaviCella(celle[2]);
        std::string chiave;
        while (std::getline(chiaviCella, chiave, ','))
            if (!Spogliato(chiave).empty()) chiavi.emplace_back(gruppo, Spogliato(chiave));
    }
    return chiavi;
}

std::string Leggi(const char* relativo) {
    return testsupport::ReadWholeFile(std::string(NIMBRA_SOURCE_ROOT) + "/" + relativo);
}

std::string Elenco(const Chiavi& chiavi) {
    std::string testo;
    for (const auto& [gruppo, chiave] : chiavi)
        testo += "[" + gruppo + "] " + chiave + "\n";
    return testo;
}

TEST(SettingsKeys, TheReadmeAndTheHeaderListEveryKeyOfTheTableInItsOrder) {
    const Chiavi tabella = DallaTabella();
    ASSERT_GT(tabella.size(), 20u);
    const struct {
        const char* dove;
        Chiavi chiavi;
    } cases[] = {
        {"README.md", DaUnaTabella(Leggi("README.md"), "", "| group | key |")},
        {"platform/vcl/core/Settings.h",
         DaUnaTabella(Leggi("platform/vcl/core/Settings.h"), "//   ", "| group")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dove);
        EXPECT_EQ(Elenco(c.chiavi), Elenco(tabella));
    }
}

} // namespace
