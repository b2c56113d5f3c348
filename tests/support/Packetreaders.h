// Packetreaders: every reader of a remote packet once, each into a fresh
// target, for tests and fuzz harnesses that push damaged bytes through them.
#pragma once

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clscurrency.h"
#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clsstrings.h"
#include "remote/Clstcppacket.h"
#include "table/Clsmaster.h"
#include "table/Clstableinfo.h"

#include <functional>

namespace testsupport {

using PacketReader = std::function<void(qsockets::clsTcpPacket&)>;

// Each entry builds its target inside the call, so no target carries anything over from one
// damaged packet to the next, and what the call returns or fills is dropped. An exception raised
// while reading leaves through the entry uncaught, so the calling test or harness has to expect
// it. Entries have no name and are told apart by position alone: one put in the middle shifts the
// index of those after it, one added at the end leaves them as they were.
inline const PacketReader kPacketReaders[] = {
    [](qsockets::clsTcpPacket& p) { p.UnPack_byte(); },
    [](qsockets::clsTcpPacket& p) { p.UnPack_int(); },
    [](qsockets::clsTcpPacket& p) {
        unsigned int u;
        p.UnPack_uint(u);
    },
    [](qsockets::clsTcpPacket& p) {
        quilbase::clsString s;
        p.UnPack_string(s);
    },
    [](qsockets::clsTcpPacket& p) {
        quilbase::clsStrings l;
        p.UnPack_strings(l);
    },
    [](qsockets::clsTcpPacket& p) {
        quilbase::clsCStrings l;
        p.UnPack_cstrings(l);
    },
    [](qsockets::clsTcpPacket& p) {
        zorvan::clsMaster m;
        p.UnPack_master(m);
    },
    [](qsockets::clsTcpPacket& p) {
        zorvan::clsTableInfo t;
        p.UnPack_tableinfo(t);
    },
    [](qsockets::clsTcpPacket& p) {
        quilbase::clsIntegers l;
        p.UnPack_integers(l);
    },
    [](qsockets::clsTcpPacket& p) {
        quilbase::clsCInts l;
        p.UnPack_cints(l);
    },
    [](qsockets::clsTcpPacket& p) {
        bool b;
        p.UnPack_bool(b);
    },
    [](qsockets::clsTcpPacket& p) {
        quilbase::clsCurrency c;
        p.UnPack_currency(c);
    },
    [](qsockets::clsTcpPacket& p) {
        // A plain int stands in for the enumeration, so this entry depends on no particular enum
        // type.
        int e;
        p.UnPack_enum(e);
    },
    [](qsockets::clsTcpPacket& p) { p.UnPack_double(); },
    [](qsockets::clsTcpPacket& p) {
        quilbase::clsDateTime d;
        p.UnPack_datetime(d);
    },
    [](qsockets::clsTcpPacket& p) {
        qsockets::clsRecordList l(true);
        p.UnPack_records(l);
    },
    [](qsockets::clsTcpPacket& p) { p.UnPack_int64(); },
};

} // namespace testsupport
