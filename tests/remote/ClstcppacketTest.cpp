/*
 * Checks the packet's wire format from both sides: writers append tagged values after a header,
 * and readers take them back in the same order or raise. A table of golden cases pairs a writer
 * with its exact bytes and a read-back check, and the same table feeds the tests that cut the
 * bytes short and mutate them. Writing leaves the read position alone, so a test that has written
 * a packet calls Rewind and ReadHeader before reading its values. Bytes given through SetData
 * replace the packet whole, header included, so a test that passes bare values reads them from
 * position 0.
 */
#include "remote/Clstcppacket.h"

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clscurrency.h"
#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsstrings.h"
#include "table/Clsmaster.h"
#include "table/Clstableinfo.h"
#include "tests/support/Hex.h"
#include "tests/support/Packetreaders.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

namespace {

using qsockets::clsRecordList;
using qsockets::clsTcpPacket;
using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsIntegers;
using quilbase::clsString;
using quilbase::clsStrings;
using testsupport::BytesOfHex;
using testsupport::HexOf;

// Compared as a whole with what the readers raise, so a change to the wording in clsTcpPacket has
// to be made here too. A flag reader has a message of its own, "UnPack_bool failed!".
const char* const kCheckCodeFailed = "clsTcpPacket::CheckCode failed!";

// The packet's bytes after its header.
std::string Body(const clsTcpPacket& packet) {
    // The header ends in a date for which no test fixes a value, so byte comparisons leave it out.
    // substr throws when the packet is shorter than the header; the callers pass packets that
    // still have theirs.
    return std::string(packet.View().substr(clsTcpPacket::kHeaderLength));
}

// The message of what reading raises; empty when nothing is raised.
std::string Raised(const std::function<void()>& read) {
    // Only exceptions derived from std::exception are turned into text; anything else passes
    // through and fails the test. Statements in the callable after the one that raises do not run.
    try {
        read();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

clsStrings Pairs(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    clsStrings list;
    for (const auto& [key, value] : pairs)
        list.Put(key, value, false, false);
    return list;
}

// Keeps the list's order and shows an empty value as nothing after the equals sign, so {a:1, b:""}
// gives "a=1;b=;". One comparison thus covers count, order, keys and values.
std::string Text(const clsStrings& list) {
    std::string text;
    for (int i = 0; i < list.Count(); ++i)
        text += list.KeyAt(i).ToStd() + "=" + list.ValueAt(i).ToStd() + ";";
    return text;
}

// The definition of the tag-10 row: two fields, the first auto-numbered.
void DefineTable(zorvan::clsTableInfo& info) {
    // Both widths are below 128, so each fits in one number byte: 40 is 28 and 120 is 78 in the
    // golden bytes.
    const int widths[] = {40, 120};
    // Designated initializers must follow the order in which the struct declares its members, so
    // an entry cannot be moved freely. On the wire the order is another one, and filterOn goes as
    // the int 1 (02 01) while removeDeleted goes as a flag (0F).
    info.Set(nullptr, {.name = "T",
                       .fields = "Id,Nome",
                       .letters = "LT",
                       .keyFields = "Id",
                       .defaultOrder = "Nome",
                       .filter = "Id>0",
                       .filterOn = true,
                       .widths = widths,
                       .folder = 2,
                       .autoIncColumn = 0,
                       .autoIncCounter = 5,
                       .removeDeleted = true,
                       .odbcDatabase = "db",
                       .extraFields = "Extra",
                       .extraText = "note",
                       .formulas = "Tot=1"});
}

// One writer with its bytes after the header, and its read-back check.
struct GoldenCase {
    const char* what;
    // Must only append to the packet: the tests expect the read position to be still 0 afterwards,
    // and they take what follows the header as this writer's bytes.
    std::function<void(clsTcpPacket&)> write;
    const char* hex;
    // Must consume the value to its last byte, because the golden test compares the position with
    // the packet's length. The cut test runs it on incomplete bytes too, where the read raises
    // before the checks on the value are reached.
    std::function<void(clsTcpPacket&)> readBack;
};

// Numbers go in groups of seven bits, lowest first, with the top bit set on a byte when another
// follows. 300 is 2 * 128 + 44, so it gives AC (44 with the top bit) and 02. A negative int goes
// as its unsigned 32-bit pattern, hence five bytes for -1. Composite values are built from tagged
// values: a text is 04, a tagged int for its length, then its bytes. A new entry here also enters
// the cut and mutation tests.
const GoldenCase kGolden[] = {
    {"text abc", [](clsTcpPacket& p) { p.Pack_string("abc"); }, "04 02 03 61 62 63",
     [](clsTcpPacket& p) {
         // The target starts with other content, so the check fails if the reader leaves it
         // untouched. The flag and date cases below start from an opposite or filled value for the
         // same reason.
         clsString s("old");
         p.UnPack_string(s);
         EXPECT_EQ(s.ToStd(), "abc");
     }},
    {"int -1", [](clsTcpPacket& p) { p.Pack_int(-1); }, "02 FF FF FF FF 0F",
     [](clsTcpPacket& p) { EXPECT_EQ(p.UnPack_int(), -1); }},
    {"int 127", [](clsTcpPacket& p) { p.Pack_int(127); }, "02 7F",
     [](clsTcpPacket& p) { EXPECT_EQ(p.UnPack_int(), 127); }},
    {"int 128", [](clsTcpPacket& p) { p.Pack_int(128); }, "02 80 01",
     [](clsTcpPacket& p) {
         int v = 0;
         p.UnPack_int(v);
         EXPECT_EQ(v, 128);
     }},
    {"int 300", [](clsTcpPacket& p) { p.Pack_int(300); }, "02 AC 02",
     [](clsTcpPacket& p) { EXPECT_EQ(p.UnPack_int(), 300); }},
    {"empty text", [](clsTcpPacket& p) { p.Pack_string(""); }, "04 02 00",
     [](clsTcpPacket& p) {
         clsString s("old");
         p.UnPack_string(s);
         EXPECT_TRUE(s.IsEmpty());
     }},
    {"true", [](clsTcpPacket& p) { p.Pack_bool(true); }, "0F",
     [](clsTcpPacket& p) {
         bool b = false;
         p.UnPack_bool(b);
         EXPECT_TRUE(b);
     }},
    {"false", [](clsTcpPacket& p) { p.Pack_bool(false); }, "0E",
     [](clsTcpPacket& p) {
         bool b = true;
         p.UnPack_bool(b);
         EXPECT_FALSE(b);
     }},
    {"money 12.34 with 2 decimals", [](clsTcpPacket& p) { p.Pack_currency(clsCurrency(12.34, 2)); },
     "10 15 D2 09 02 02",
     [](clsTcpPacket& p) {
         // The amount is a scaled integer, not a fraction: 12.34 with 2 decimals is 1234, sent as
         // an int64 (15 D2 09, since 9 * 128 + 82 = 1234), followed by the decimals as an int (02
         // 02).
         clsCurrency c;
         p.UnPack_currency(c);
         EXPECT_EQ(c.Mantissa(), 1234);
         EXPECT_EQ(c.Decimals(), 2);
     }},
    {"double 0.5", [](clsTcpPacket& p) { p.Pack_double(0.5); }, "12 04 02 03 30 2E 35",
     [](clsTcpPacket& p) { EXPECT_EQ(p.UnPack_double(), 0.5); }},
    {"double 3", [](clsTcpPacket& p) { p.Pack_double(3); }, "12 04 02 01 33",
     [](clsTcpPacket& p) {
         // A double travels as decimal text inside a tagged text, so 3 is the single character 33
         // with no decimal point.
         double d = 0;
         p.UnPack_double(d);
         EXPECT_EQ(d, 3.0);
     }},
    {"date without a date", [](clsTcpPacket& p) { p.Pack_datetime(clsDateTime()); }, "13 04 02 00",
     [](clsTcpPacket& p) {
         clsDateTime d;
         d.SetNow();
         p.UnPack_datetime(d);
         EXPECT_TRUE(d.PackedText().IsEmpty());
     }},
    // Year big-endian, month, day, hour, minute, milliseconds big-endian.
    {"date 5/3/2024 10:20:01.500",
     [](clsTcpPacket& p) {
         clsDateTime d;
         // Seconds have no argument of their own: 1500 milliseconds stand for 1 second and 500
         // milliseconds, which gives the last two bytes 05 DC. The year 2024 gives 07 E8.
         d.Set(2024, 3, 5, 10, 20, 1500);
         p.Pack_datetime(d);
     },
     "13 04 02 08 07 E8 03 05 0A 14 05 DC",
     [](clsTcpPacket& p) {
         clsDateTime d;
         p.UnPack_datetime(d);
         EXPECT_EQ(HexOf(d.PackedText().View()), "07 E8 03 05 0A 14 05 DC");
     }},
    {"int64 2^63", [](clsTcpPacket& p) { p.Pack_int64(INT64_MIN); },
     "15 80 80 80 80 80 80 80 80 80 01",
     [](clsTcpPacket& p) { EXPECT_EQ(p.UnPack_int64(), INT64_MIN); }},
    {"byte L", [](clsTcpPacket& p) { p.Pack_byte('L'); }, "01 4C",
     [](clsTcpPacket& p) { EXPECT_EQ(p.UnPack_byte(), 'L'); }},
    {"uint 4000000000", [](clsTcpPacket& p) { p.Pack_uint(4000000000u); }, "03 80 D0 AC F3 0E",
     [](clsTcpPacket& p) {
         // 4000000000 is above the largest signed int, 2147483647, so a detour through int on
         // either side would show here.
         unsigned int u = 0;
         p.UnPack_uint(u);
         EXPECT_EQ(u, 4000000000u);
     }},
    {"enum 3", [](clsTcpPacket& p) { p.Pack_enum(3); }, "11 02 03",
     [](clsTcpPacket& p) {
         int e = 0;
         p.UnPack_enum(e);
         EXPECT_EQ(e, 3);
     }},
    {"two keyed texts",
     [](clsTcpPacket& p) {
         EXPECT_EQ(p.Pack_strings(Pairs({{"a", "1"}, {"b", ""}})), 2);
     },
     "07 02 02 04 02 01 61 04 02 01 31 04 02 01 62 04 02 00",
     [](clsTcpPacket& p) {
         // The reader empties the list first.
         clsStrings list = Pairs({{"old", "x"}});
         EXPECT_EQ(p.UnPack_strings(list), 2);
         EXPECT_EQ(Text(list), "a=1;b=;");
     }},
    {"two lines",
     [](clsTcpPacket& p) {
         clsCStrings lines;
         lines.AddValue("x", 1);
         lines.AddValue("", 1);
         EXPECT_EQ(p.Pack_cstrings(lines), 2);
     },
     "08 02 02 04 02 01 78 04 02 00",
     [](clsTcpPacket& p) {
         clsCStrings lines;
         // This reader replaces what the list holds, as the keyed texts' reader does: with "old"
         // already in it, the count afterwards is 2 and not 3.
         lines.AddValue("old", 1);
         EXPECT_EQ(p.UnPack_cstrings(lines), 2);
         ASSERT_EQ(lines.Count(), 2);
         EXPECT_EQ(lines.ValueAt(0).ToStd(), "x");
         EXPECT_TRUE(lines.ValueAt(1).IsEmpty());
     }},
    {"master link", [](clsTcpPacket& p) { p.Pack_master(zorvan::clsMaster(5, "a", "b")); },
     "09 02 05 04 02 01 61 04 02 01 62",
     [](clsTcpPacket& p) {
         zorvan::clsMaster m;
         p.UnPack_master(m);
         EXPECT_EQ(m.GetMasterHandle(), 5);
         EXPECT_EQ(m.GetMasterField().ToStd(), "a");
         EXPECT_EQ(m.GetDetailField().ToStd(), "b");
     }},
    {"keyed ints",
     [](clsTcpPacket& p) {
         clsIntegers ints;
         ints.Put("a", 1);
         ints.Put("b", -1);
         EXPECT_EQ(p.Pack_integers(ints), 2);
     },
     "0B 02 02 04 02 01 61 02 01 04 02 01 62 02 FF FF FF FF 0F",
     [](clsTcpPacket& p) {
         // The reader appends to what the list holds.
         clsIntegers ints;
         ints.Put("z", 9);
         EXPECT_EQ(p.UnPack_integers(ints), 2);
         ASSERT_EQ(ints.Count(), 3);
         EXPECT_EQ(ints.ValueOf("z"), 9);
         EXPECT_EQ(ints.ValueOf("b"), -1);
     }},
    {"ints",
     [](clsTcpPacket& p) {
         clsCInts ints;
         ints.AddValue(1, 1);
         ints.AddValue(300, 1);
         p.Pack_cints(ints);
     },
     "0C 02 02 02 01 02 AC 02",
     [](clsTcpPacket& p) {
         clsCInts ints;
         // Here the reader appends, unlike the one for lines: 7 stays at index 0 while 1 and 300
         // take 1 and 2. The return value counts only what was read, 2, although the list then
         // holds 3.
         ints.AddValue(7, 1);
         EXPECT_EQ(p.UnPack_cints(ints), 2);
         ASSERT_EQ(ints.Count(), 3);
         EXPECT_EQ(ints.ValueAt(0), 7);
         EXPECT_EQ(ints.ValueAt(2), 300);
     }},
    {"three records",
     [](clsTcpPacket& p) {
         clsRecordList records(true);
         // The list is built with true and so owns the records handed to it with new. The key
         // given here is not part of the bytes, which is why GetKey gives nullptr after reading.
         records.Add(clsString("not sent"), new clsStrings(Pairs({{"a", "1"}})));
         records.Add(new clsStrings(Pairs({{"b", "2"}})));
         records.Add(new clsStrings(Pairs({{"c", "3"}})));
         EXPECT_EQ(p.Pack_records(records), 3);
     },
     "14 02 03"
     " 07 02 01 04 02 01 61 04 02 01 31"
     " 07 02 01 04 02 01 62 04 02 01 32"
     " 07 02 01 04 02 01 63 04 02 01 33",
     [](clsTcpPacket& p) {
         clsRecordList records(true);
         records.Add(new clsStrings(Pairs({{"old", "0"}})));
         EXPECT_EQ(p.UnPack_records(records), 3);
         ASSERT_EQ(records.Count(), 3);
         const char* expected[] = {"a=1;", "b=2;", "c=3;"};
         for (int i = 0; i < 3; ++i) {
             EXPECT_EQ(records.GetKey(i), nullptr);
             EXPECT_EQ(Text(*records.GetValue(i)), expected[i]);
         }
     }},
    // Row count, folder, auto-increment column before its counter, damaged;
    // name, fields, extra fields, letters, order, key, filter, filter on;
    // widths as a count and plain ints; remove-deleted flag, ODBC database,
    // ODBC flag, linked fields, extra text, formulas.
    {"table definition",
     [](clsTcpPacket& p) {
         zorvan::clsTableInfo info;
         DefineTable(info);
         p.Pack_tableinfo(info);
     },
     "0A 02 00 02 02 02 00 02 05 02 00"
     " 04 02 01 54 04 02 07 49 64 2C 4E 6F 6D 65 04 02 05 45 78 74 72 61"
     " 04 02 02 4C 54 04 02 04 4E 6F 6D 65 04 02 02 49 64 04 02 04 49 64 3E 30 02 01"
     " 02 02 02 28 02 78 0F 04 02 02 64 62 0E 04 02 00 04 02 04 6E 6F 74 65"
     " 04 02 05 54 6F 74 3D 31",
     [](clsTcpPacket& p) {
         zorvan::clsTableInfo info;
         p.UnPack_tableinfo(info);
         zorvan::clsTableInfo expected;
         DefineTable(expected);
         // Two definitions are compared by packing both again, so a field that the writer leaves
         // out would not show a difference. The width is also checked directly on the object that
         // was read.
         clsTcpPacket again;
         again.Pack_tableinfo(info);
         clsTcpPacket model;
         model.Pack_tableinfo(expected);
         EXPECT_EQ(HexOf(Body(again)), HexOf(Body(model)));
         EXPECT_EQ(info.GetWidth(1), 120);
     }},
};

TEST(ClstcppacketTest, EveryWriterGivesItsBytesAndReadsBack) {
    for (const GoldenCase& c : kGolden) {
        SCOPED_TRACE(c.what);
        clsTcpPacket packet;
        c.write(packet);
        EXPECT_EQ(HexOf(Body(packet)), HexOf(BytesOfHex(c.hex)));
        EXPECT_EQ(packet.Position(), 0);
        packet.Rewind();
        packet.ReadHeader();
        c.readBack(packet);
        // A reader that stopped early or went too far would make the next value in a real packet
        // start at the wrong byte, even if its own value looked right.
        EXPECT_EQ(packet.Position(), packet.Length());
    }
}

TEST(ClstcppacketTest, HeaderIsFourteenBytesAndResetKeepsTheUserId) {
    clsTcpPacket packet;
    ASSERT_EQ(packet.Length(), clsTcpPacket::kHeaderLength);
    EXPECT_EQ(HexOf(packet.View().substr(0, 6)), "02 61 13 04 02 08");
    EXPECT_EQ(packet.Position(), 0);
    EXPECT_GE(packet.Capacity(), clsTcpPacket::kReserve);
    clsDateTime stamp;
    // The six fixed bytes are the int 97 (02 61) and the start of a date whose text is 8 bytes
    // long. Those 8 bytes complete the fourteen and must be accepted as a packed date.
    EXPECT_TRUE(stamp.SetPackedText(clsString(packet.View().substr(6))));

    packet.SetUserId(7);
    packet.Pack_int(1);
    // No header was read first, so this takes the header's own int and moves the position to 2.
    // Without it the check that Reset returns the position to 0 would prove nothing.
    packet.UnPack_int();
    packet.Reset();
    EXPECT_EQ(packet.Length(), clsTcpPacket::kHeaderLength);
    EXPECT_EQ(packet.Position(), 0);
    packet.SetData("abc");
    EXPECT_EQ(packet.View(), "abc");
    EXPECT_EQ(packet.Position(), 0);
    // Release drops the header as well, leaving length 0, whereas Reset leaves a packet with a
    // header. The user id set above outlasts Reset, SetData and Release.
    packet.Release();
    EXPECT_EQ(packet.Length(), 0);
    EXPECT_EQ(packet.UserId(), 7);
}

TEST(ClstcppacketTest, ReadHeaderRefusesWhatIsNoHeader) {
    const char* cases[] = {
        "02 62 13 04 02 08 00 00 00 00 00 00 00 00", // int 98
        "02 61 13 04 02 07 00 00 00 00 00 00 00",    // date of 7 bytes
        "02 61 13 04 02 08 00 00 00",                // cut short
        "04 02 00",                                  // a text first
        "",
    };
    for (const char* hex : cases) {
        SCOPED_TRACE(hex);
        clsTcpPacket packet;
        packet.SetData(clsString(BytesOfHex(hex)));
        EXPECT_EQ(Raised([&] { packet.ReadHeader(); }), kCheckCodeFailed);
    }
}

// A reader that fails leaves the read position after the offending byte and
// keeps what it read before.
TEST(ClstcppacketTest, FailuresLeavePositionAndTargetsAsRead) {
    struct Case {
        const char* what;
        const char* hex;
        std::function<void(clsTcpPacket&)> read;
        const char* message;
        int position;
    };
    clsString text("kept");
    bool flag = true;
    // Shared by the cases below, which run in order. The last one leaves "a=1;" because its first
    // pair is complete; the key "b" was read but has no value, so it is not added.
    clsStrings list;
    const Case cases[] = {
        {"true read as an int", "0F", [](clsTcpPacket& p) { p.UnPack_int(); }, kCheckCodeFailed, 1},
        {"an int read as a flag", "02 01", [&](clsTcpPacket& p) { p.UnPack_bool(flag); },
         "UnPack_bool failed!", 1},
        {"past the end", "", [](clsTcpPacket& p) { p.UnPack_int(); }, kCheckCodeFailed, 0},
        {"flag past the end", "", [&](clsTcpPacket& p) { p.UnPack_bool(flag); },
         "UnPack_bool failed!", 0},
        {"negative text length", "04 02 FF FF FF FF 0F 61",
         [&](clsTcpPacket& p) { p.UnPack_string(text); }, kCheckCodeFailed, 7},
        {"count beyond the bytes", "07 02 FF FF FF FF 07 04 02 00",
         [&](clsTcpPacket& p) { p.UnPack_strings(list); }, kCheckCodeFailed, 7},
        {"negative count", "0C 02 FF FF FF FF 0F",
         [](clsTcpPacket& p) {
             // A count of -1 is refused as soon as it is read: tag, int tag and five number bytes
             // make position 7.
             clsCInts ints;
             p.UnPack_cints(ints);
         },
         kCheckCodeFailed, 7},
        {"second pair cut", "07 02 02 04 02 01 61 04 02 01 31 04 02 01 62 02",
         [&](clsTcpPacket& p) { p.UnPack_strings(list); }, kCheckCodeFailed, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsTcpPacket packet;
        packet.SetData(clsString(BytesOfHex(c.hex)));
        EXPECT_EQ(Raised([&] { c.read(packet); }), c.message);
        EXPECT_EQ(packet.Position(), c.position);
    }
    // It began as true, and no case carries a valid flag: a failed flag read leaves its target
    // false, while the failed text read keeps the old text.
    EXPECT_FALSE(flag);
    EXPECT_EQ(text.ToStd(), "kept");
    EXPECT_EQ(Text(list), "a=1;");
}

// A value the packet cuts short is no value. As found over a real socket: a
// text declared 31 bytes that carried 17 was read as the 17, and the server
// ran "delete from Righe" for "delete from Righe where T0='t7'". Every
// writer's bytes, cut at every length inside them, make its reader raise
// the CheckCode failure (a flag's, its own); a text's target keeps what it
// held.
TEST(ClstcppacketTest, AValueCutShortIsNeverRead) {
    for (const GoldenCase& c : kGolden) {
        clsTcpPacket whole;
        c.write(whole);
        const std::string bytes(whole.View());
        // Starts one byte into the value and stops one short of its end, so a value of a single
        // byte, such as a lone flag, gets no cut at all.
        for (std::size_t cut = clsTcpPacket::kHeaderLength + 1; cut < bytes.size(); ++cut) {
            SCOPED_TRACE(std::string(c.what) + " cut to " + std::to_string(cut));
            clsTcpPacket packet;
            packet.SetData(clsString(bytes.substr(0, cut)));
            packet.ReadHeader();
            // A flag cut off fails as a flag reader does.
            const std::string raised = Raised([&] { c.readBack(packet); });
            // The flag message comes from the table definition, which has flags among its fields;
            // a cut just before one of them ends in the flag reader.
            EXPECT_TRUE(raised == kCheckCodeFailed || raised == "UnPack_bool failed!") << raised;
            EXPECT_LE(packet.Position(), packet.Length());
        }
    }
    clsTcpPacket whole;
    whole.Pack_string("delete from Righe where T0='t7'");
    const std::string bytes(whole.View());
    clsTcpPacket packet;
    // The length still declares 31 bytes while 17 remain, and those 17 would form a complete
    // statement by themselves.
    packet.SetData(clsString(bytes.substr(0, bytes.size() - 14)));
    packet.ReadHeader();
    clsString target("kept");
    EXPECT_EQ(Raised([&] { packet.UnPack_string(target); }), kCheckCodeFailed);
    EXPECT_EQ(target.ToStd(), "kept");
}

// As a hostile tester found over a socket: a text whose length was written
// as 2^32 + 38 carried 38 bytes and was read whole, since a number was cut
// to its low 32 bits (a count, a number and a command number alike); the
// text of a double was read as far as it was a number ("12abc" as 12,
// "abc" as 0), a date's packed bytes whatever they were. Each is no value
// of its kind: the reader raises the CheckCode failure. What the writers
// write at the edges of each kind still reads.
TEST(ClstcppacketTest, AValueNotOfItsKindIsNeverRead) {
    const struct {
        const char* what;
        std::string hex;
        std::function<void(clsTcpPacket&)> read;
        // True when the bytes are a proper value and nothing may be raised; false when the
        // CheckCode failure is expected.
        bool whole;
    } cases[] = {
        {"an int of 2^32 + 38", "02a680808010", [](clsTcpPacket& p) { p.UnPack_int(); }, false},
        {"an int in 11 groups", "028080808080808080808000",
         [](clsTcpPacket& p) { p.UnPack_int(); }, false},
        {"an int of 2^32 - 1", "02ffffffff0f", [](clsTcpPacket& p) { p.UnPack_int(); }, true},
        {"a uint of 2^32", "038080808010",
         [](clsTcpPacket& p) {
             // Four groups carry 28 bits, so the fifth has room for 4 more and may be at most 0F;
             // the 10 here would be 2^32. For an int64 nine groups carry 63 bits, so the tenth may
             // be at most 1. An eleventh group is refused even if it adds only zero.
             unsigned int u;
             p.UnPack_uint(u);
         },
         false},
        {"an int64 in 11 groups", "158080808080808080808000",
         [](clsTcpPacket& p) { p.UnPack_int64(); }, false},
        {"an int64 of a tenth group above 1", "1580808080808080808002",
         [](clsTcpPacket& p) { p.UnPack_int64(); }, false},
        {"an int64 of 2^64 - 1", "15ffffffffffffffffff01",
         [](clsTcpPacket& p) { p.UnPack_int64(); }, true},
        {"a text of 2^32 + 3 bytes that carries 3", "0402838080801041424344",
         [](clsTcpPacket& p) {
             clsString t;
             p.UnPack_string(t);
         },
         false},
        {"a double of \"abc\"", "12040203616263", [](clsTcpPacket& p) { p.UnPack_double(); },
         false},
        {"a double of no text", "1204020 0", [](clsTcpPacket& p) { p.UnPack_double(); }, false},
        {"a double of \"12abc\"", "120402053132616263", [](clsTcpPacket& p) { p.UnPack_double(); },
         false},
        {"a double of \"1e999\"", "120402053165393939", [](clsTcpPacket& p) { p.UnPack_double(); },
         false},
        {"a double of \"-1.5\"", "120402042d312e35", [](clsTcpPacket& p) { p.UnPack_double(); },
         true},
        {"a date of two bytes", "130402027878",
         [](clsTcpPacket& p) {
             clsDateTime d;
             p.UnPack_datetime(d);
         },
         false},
        {"a date of eight bytes of 0xFF", "130402 08ffffffffffffffff",
         [](clsTcpPacket& p) {
             // The length of eight is right here, so the refusal has to come from the content.
             clsDateTime d;
             p.UnPack_datetime(d);
         },
         false},
        {"no date", "13040200",
         [](clsTcpPacket& p) {
             // An empty text is the written form of a clsDateTime without a date, so it must be
             // read without failure, unlike other wrong lengths.
             clsDateTime d;
             p.UnPack_datetime(d);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string hex = c.hex;
        // Some of the strings above have a space inside a pair of digits, so the spaces go before
        // the digits are paired into bytes.
        hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
        clsTcpPacket p;
        p.SetData(clsString(BytesOfHex(hex)));
        EXPECT_EQ(Raised([&] { c.read(p); }), c.whole ? std::string() : kCheckCodeFailed);
    }
    // The numbers and dates the writers write read back.
    clsTcpPacket written;
    // These cover the limits of the text form: 1/3 comes back only within 1e-10 because its digits
    // are limited, while infinity must survive although the text "1e999" is refused as out of
    // range.
    for (const double v : {-1e300, 1.0 / 3, std::numeric_limits<double>::infinity(), 0.0})
        written.Pack_double(v);
    clsDateTime oggi;
    oggi.SetNow();
    written.Pack_datetime(oggi);
    written.Rewind();
    written.ReadHeader();
    EXPECT_EQ(written.UnPack_double(), -1e300);
    EXPECT_NEAR(written.UnPack_double(), 1.0 / 3, 1e-10);
    EXPECT_EQ(written.UnPack_double(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(written.UnPack_double(), 0.0);
    clsDateTime letta;
    written.UnPack_datetime(letta);
    EXPECT_EQ(letta.PackedText().ToStd(), oggi.PackedText().ToStd());
}

TEST(ClstcppacketTest, RecordsGoOnlyIntoAListThatOwnsThem) {
    clsTcpPacket packet;
    clsRecordList written(true);
    written.Add(new clsStrings(Pairs({{"a", "1"}})));
    packet.Pack_records(written);
    packet.Rewind();
    packet.ReadHeader();
    // The reader allocates the records it adds. A list built with false would not free them, so
    // reading into it is refused before anything is added.
    clsRecordList borrowing(false);
    EXPECT_EQ(Raised([&] { packet.UnPack_records(borrowing); }), kCheckCodeFailed);
    EXPECT_EQ(borrowing.Count(), 0);
}

// The traffic log keeps a login request's header and command only: its
// texts are credentials.
TEST(ClstcppacketTest, TrafficLogRecordsAndLeavesCredentialsOut) {
    testsupport::TempDir dir;
    const std::string path = dir.File("traffic.bin");
    clsTcpPacket login;
    // The first int after the header is the command, and 25 is the one whose texts are held back.
    // The query below, with command 3, is logged whole.
    login.Pack_int(25);
    login.Pack_string("user");
    login.Pack_string("secret");
    clsTcpPacket query;
    query.Pack_int(3);
    query.Pack_string("select");
    // Read from position 0, this is the header's int and not the command, so the position becomes
    // 2, the value checked after logging.
    query.UnPack_int(); // the log keeps the read position
    {
        quilbase::clsFile file;
        ASSERT_TRUE(file.Open(clsString(path.c_str()), "a+b"));
        EXPECT_TRUE(login.WriteToLog(file));
        EXPECT_TRUE(query.WriteToLog(file));
        // Closing before the file is read back makes sure that buffered bytes have reached it.
        file.Close();
    }
    EXPECT_EQ(query.Position(), 2);
    // The login keeps 16 bytes: 14 of header and 2 for the command. The query's length fits the
    // single byte used here: 14 + 2 + 9 = 25, where "select" takes 3 bytes of tags and length plus
    // 6 characters.
    const std::string expected =
        BytesOfHex("01 01 01 01 10") + std::string(login.View().substr(0, 16)) +
        BytesOfHex("01 02 01 01 01 02") + static_cast<char>(query.Length()) + query.ToStd() +
        BytesOfHex("01 02");
    const std::string bytes = testsupport::ReadWholeFile(path);
    EXPECT_EQ(HexOf(bytes), HexOf(expected));
    EXPECT_EQ(bytes.find("secret"), std::string::npos);

    quilbase::clsFile closed;
    EXPECT_FALSE(query.WriteToLog(closed));
}

// Seeded mutations of every golden value through every reader: the readers
// may fail, but never read or allocate out of bounds.
TEST(ClstcppacketTest, MutatedPacketsThroughEveryReaderRunClean) {
    // The fixed seed gives the same mutations on each run, so a failure can be repeated. The
    // sequence runs on across the cases, so adding or moving a golden entry changes the mutations
    // of those after it.
    std::mt19937 random(20261212);
    // One packet for every read: SetData rewinds it and takes the bytes whole.
    clsTcpPacket packet;
    for (const GoldenCase& c : kGolden) {
        SCOPED_TRACE(c.what);
        clsTcpPacket model;
        c.write(model);
        const std::string original = Body(model);
        for (int round = 0; round < 200; ++round) {
            std::string bytes = original;
            const int edits = 1 + static_cast<int>(random() % 4);
            // A cut at index 0 empties the bytes; the loop then ends, since the modulo by the size
            // would divide by zero.
            for (int e = 0; e < edits && !bytes.empty(); ++e) {
                const std::size_t at = random() % bytes.size();
                switch (random() % 3) {
                case 0:
                    bytes[at] = static_cast<char>(random());
                    break;
                case 1:
                    bytes.resize(at);
                    break;
                default:
                    // The top bit is forced on, so when the byte lands in a number it reads as a
                    // group with more to follow. That stretches lengths and counts and shifts the
                    // bytes behind it.
                    bytes.insert(at, 1, static_cast<char>(0x80 | random()));
                    break;
                }
            }
            // The mutated bytes go through the readers of other kinds too, not just the one
            // matching the golden case. They carry no header, so reading starts at the value
            // itself.
            for (const auto& read : testsupport::kPacketReaders) {
                packet.SetData(clsString(bytes));
                try {
                    // Two values in a row, as a request holds them.
                    read(packet);
                    read(packet);
                } catch (const std::exception&) {
                }
                // Holds after a failure as well as after success: a reader must not move the
                // position beyond the bytes it was given.
                EXPECT_LE(packet.Position(), packet.Length());
            }
        }
    }
}

} // namespace
