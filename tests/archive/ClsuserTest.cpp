/*
 * Checks sessions built directly instead of through Login: what a new one reports about itself,
 * and how it registers row sets and finds them by name. The row sets are mere addresses in local
 * buffers, compared but never followed. Registration answers an entry number, and lookups ignore
 * case.
 */
#include "archive/Clsuser.h"

#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "expr/Clsparser.h"

#include <cstddef>
#include <gtest/gtest.h>

using zorvan::clsArchivio;
using zorvan::clsRowSet;
using zorvan::clsUser;

namespace {

// Distinct row-set pointers: registration only keeps and hands back pointers.
clsRowSet* Token(unsigned char* slot) {
    return reinterpret_cast<clsRowSet*>(slot);
}

} // namespace

TEST(ClsUser, ASessionIsAParserOfItsArchive) {
    clsArchivio archive;
    // The index is taken as given, although the new archive has only slots 0 and 1.
    clsUser user(&archive, 7);
    EXPECT_EQ(user.GetUserIndex(), 7);
    EXPECT_EQ(user.GetArchive(), &archive);
    EXPECT_EQ(user.GetScopeCount(), 2);
    EXPECT_EQ(user.GetLevel(), 0);
    EXPECT_EQ(user.FtField().ToStd(), "@0");
}

TEST(ClsUser, ANameIsRegisteredOnce) {
    alignas(std::max_align_t) unsigned char slots[2][sizeof(std::max_align_t)] = {};
    // Registering and finding names works without an archive, so null will do.
    clsUser user(nullptr, 0);
    const int first = user.RegisterRowSet("Readings", Token(slots[0]));
    EXPECT_GE(first, 0);
    // A taken name keeps its first row set and answers its entry.
    EXPECT_EQ(user.RegisterRowSet("READINGS", Token(slots[1])), first);
    EXPECT_EQ(user.FindRowSet("readings"), Token(slots[0]));
    EXPECT_EQ(user.FindRowSet("Reading"), nullptr);
    EXPECT_EQ(user.FindRowSet(""), nullptr);
}

TEST(ClsUser, LookupsFindEveryNameOfALongList) {
    alignas(std::max_align_t) unsigned char slots[12][sizeof(std::max_align_t)] = {};
    // Deliberately unsorted, with names of very different length, so a lookup that relied on the
    // order of registration would miss some.
    const char* names[] = {"Tariffe",   "Voci", "Interni",  "Letture",   "Riparti",    "Rate",
                           "Condomini", "Usi",  "Dettagli", "Parametri", "TotaliRate", "A"};
    clsUser user(nullptr, 0);
    for (int i = 0; i < 12; ++i)
        user.RegisterRowSet(names[i], Token(slots[i]));
    // The first lookup sorts the names; the later ones halve the search.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(user.FindRowSet(quilbase::UpperCase(names[i])), Token(slots[i])) << names[i];
    // Only the beginning of "TotaliRate", which must not count as a match.
    EXPECT_EQ(user.FindRowSet("Totali"), nullptr);
}
