// Remotekinds: a value of every kind the remote command table names, found
// by the kind's name, for tests and fuzz harnesses that build requests by
// the table or read them by it: written as its type's default, or as a
// sample with text in every place the kind holds text, and read back.
#pragma once

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstrings.h"
#include "remote/Clstcppacket.h"
#include "remote/Zorvancommands.h"
#include "table/Clsmaster.h"
#include "table/Clstableinfo.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace testsupport {

struct KindIo {
    std::function<void(qsockets::clsTcpPacket&)> pack;   // the type's default value
    std::function<void(qsockets::clsTcpPacket&)> sample; // a value holding text where it can
    std::function<void(qsockets::clsTcpPacket&)> unpack; // fails on anything but a whole value
    bool holdsText = false;                              // the kind has text in it
};

namespace remotekinds {

// A value whose texts, cut anywhere, read as another request: a statement
// that would delete rows when cut after its table, names that would be
// other names.
template <class T> void Sample(T& value) {
    using quilbase::clsString;
    if constexpr (std::is_same_v<T, clsString>) {
        value = "delete from Clienti where Eta=30";
    } else if constexpr (std::is_same_v<T, quilbase::clsStrings>) {
        value.Put("Nome", "Zeno");
        value.Put("Eta", "30");
    } else if constexpr (std::is_same_v<T, quilbase::clsCStrings>) {
        value.AddValue("Zeno", 1);
        value.AddValue("30", 1);
    } else if constexpr (std::is_same_v<T, quilbase::clsIntegers>) {
        value.Put("Eta", 30);
    } else if constexpr (std::is_same_v<T, qsockets::clsRecordList>) {
        auto record = std::make_unique<quilbase::clsStrings>();
        record->Put("Nome", "Zeno");
        if (value.Add(record.get()) >= 0) record.release();
    } else if constexpr (std::is_same_v<T, zorvan::clsMaster>) {
        value = zorvan::clsMaster(0, "Nome", "Nome");
    } else if constexpr (std::is_same_v<T, zorvan::clsTableInfo>) {
        value.Assign(zorvan::clsTableInfo(nullptr, {.name = "Clientela",
                                                    .fields = "Nome,Eta",
                                                    .letters = "TL",
                                                    .keyFields = "Nome",
                                                    .autoIncColumn = -1}));
    }
}

template <class T> constexpr bool kHoldsText =
    std::is_same_v<T, quilbase::clsString> || std::is_same_v<T, quilbase::clsStrings> ||
    std::is_same_v<T, quilbase::clsCStrings> || std::is_same_v<T, quilbase::clsIntegers> ||
    std::is_same_v<T, qsockets::clsRecordList> || std::is_same_v<T, zorvan::clsMaster> ||
    std::is_same_v<T, zorvan::clsTableInfo>;

template <class T> KindIo IoOf() {
    using qsockets::clsTcpPacket;
    return {[](clsTcpPacket& p) {
                qsockets::RemoteSlot<T> slot;
                qsockets::RemoteValue<T>::Pack(p, slot.value);
            },
            [](clsTcpPacket& p) {
                qsockets::RemoteSlot<T> slot;
                Sample(slot.value);
                qsockets::RemoteValue<T>::Pack(p, slot.value);
            },
            [](clsTcpPacket& p) {
                qsockets::RemoteSlot<T> slot;
                qsockets::RemoteValue<T>::Unpack(p, slot.value);
            },
            kHoldsText<T>};
}

template <class... T> std::map<std::string, KindIo> KindsOf() {
    return {{qsockets::RemoteKindName(qsockets::RemoteValue<T>::kKind), IoOf<T>()}...};
}

} // namespace remotekinds

// Every kind of the command table by its name.
inline const std::map<std::string, KindIo>& RemoteKinds() {
    static const std::map<std::string, KindIo> kinds = remotekinds::KindsOf<
        char, int, unsigned int, bool, double, std::uint64_t, quilbase::tagStringCompare,
        quilbase::clsString, quilbase::clsStrings, quilbase::clsCStrings, quilbase::clsCInts,
        quilbase::clsIntegers, qsockets::clsRecordList, zorvan::clsTableInfo, zorvan::clsMaster,
        quilbase::clsCurrency, quilbase::clsDateTime>();
    return kinds;
}

// The kinds of a table row's text ("int, strings&"), the marks dropped.
inline std::vector<std::string> KindList(const std::string& text) {
    std::vector<std::string> kinds;
    if (text == "-") return kinds;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find(", ", at);
        if (end == std::string::npos) end = text.size();
        std::string kind = text.substr(at, end - at);
        if (!kind.empty() && kind.back() == '&') kind.pop_back();
        kinds.push_back(kind);
        at = end + 2;
    }
    return kinds;
}

// Whether the values of the kinds follow whole from the packet's position;
// the position moves past what was read.
inline bool ReadsWhole(qsockets::clsTcpPacket& packet, const std::string& kinds) {
    try {
        for (const std::string& kind : KindList(kinds)) {
            const auto found = RemoteKinds().find(kind);
            if (found == RemoteKinds().end()) return false;
            found->second.unpack(packet);
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

} // namespace testsupport
