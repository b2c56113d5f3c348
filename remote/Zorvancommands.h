// Zorvancommands: the remote archive's commands as data, shared by the
// client (Zorvanclient) and the dispatcher (Zorvanserver).
//
// Nothing here lists the commands a second time: the archive interface
// (components/data/Zorvanarchiveops.def) gives every operation its position, name
// and parameter types, ZorvanRemoteCommand its number, and RemoteValue below
// the kind of each type. A request body is the command number, then one value
// per parameter in declaration order; a reply body is the error code, then
// the result (when the operation has one), then every parameter that the
// operation fills (a non-const reference), in order.
//
//   | type                                  | kind        | tag |
//   |---------------------------------------|-------------|-----|
//   | char                                  | byte        | 1   |
//   | int                                   | int         | 2   |
//   | unsigned int                          | uint        | 3   |
//   | clsString                             | string      | 4   |
//   | clsStrings                            | strings     | 7   |
//   | clsCStrings                           | cstrings    | 8   |
//   | clsMaster                             | master      | 9   |
//   | clsTableInfo                          | tableinfo   | 10  |
//   | clsIntegers                           | intmap      | 11  |
//   | clsCInts                              | cints       | 12  |
//   | bool                                  | bool        | 14/15 |
//   | clsCurrency                           | currency    | 16  |
//   | tagStringCompare                      | int32       | 17  |
//   | double                                | double      | 18  |
//   | clsDateTime                           | datetime    | 19  |
//   | clsCollection<clsStrings, clsString>  | stringslist | 20  |
//   | std::uint64_t                         | int64       | 21  |
//   | zorvan::TableListOptions              | bool, bool  | 14/15 each |
//
// Error codes of a reply (the first value of its body):
//
//   | code | meaning                                                        |
//   |------|----------------------------------------------------------------|
//   | 0    | served; the result and the filled parameters follow            |
//   | 1    | no such command, or one the client never sends (0, 1, 4..11,   |
//   |      | outside 2..208)                                                |
//   | 2    | not logged in: only 25 (login) and 3 (connected?) come first   |
//   | 3    | refused for remote requests (a path on the server, ODBC, the   |
//   |      | debug log, ending a session other than the connection's own)   |
//   | 4    | the request could not be evaluated (damaged values, an error  |
//   |      | of the operation)                                              |
//   | 5    | the server serves no archive component                         |
//   | 6    | login refused; the server then closes the connection           |
//   | 7    | the server is full: no place for a new connection, or for one  |
//   |      | more login of the user name; the server then closes the        |
//   |      | connection. A newcomer at the cap gets it before it asks       |
//   |      | anything, as the reply to its first request                    |
//
// Invariants:
//   1. A type has one kind, or a fixed row of kinds that its members
//      travel as (kKinds); a type without one does not compile into a
//      command, so the operations that never travel (positions 13..20) are
//      never instantiated as commands.
//   2. Readers of object kinds replace the target's content, except cints
//      and intmap, which append, and tableinfo, whose key list appends.
//   3. A save's reply ends with a string of its own (CarriesSaveReason); the
//      command table lists it after the operation's values.
#pragma once

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clscurrency.h"
#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "components/data/Zorvanarchive.h"
#include "remote/Clstcppacket.h"
#include "table/Clsmaster.h"
#include "table/Clstableinfo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace qsockets {

// --- Commands and error codes ----------------------------------------------------

constexpr int kCommandVirtualFunction = 2;
constexpr int kCommandReload = ZorvanRemoteCommand(static_cast<int>(ZorvanOp::Reload));
constexpr int kCommandEnableDebugLog =
    ZorvanRemoteCommand(static_cast<int>(ZorvanOp::EnableDebugLog));
constexpr int kCommandLogin = ZorvanRemoteCommand(static_cast<int>(ZorvanOp::Login));
constexpr int kCommandRemoveUser = ZorvanRemoteCommand(static_cast<int>(ZorvanOp::RemoveUser));
constexpr int kCommandRemovePeerUser =
    ZorvanRemoteCommand(static_cast<int>(ZorvanOp::RemovePeerUser));
// The highest number an operation of the archive interface has.
constexpr int kLastCommand = [] {
    int last = -1;
    for (const int position : kZorvanPositions)
        last = ZorvanRemoteCommand(position) > last ? ZorvanRemoteCommand(position) : last;
    return last;
}();
constexpr int kCommandSave = ZorvanRemoteCommand(static_cast<int>(ZorvanOp::Save));

// After the values of its operation, a Save's reply carries a string: why the
// save failed, as the archive component keeps it (GetSaveError; empty after a
// save that succeeded), so a client shows the reason as a program beside the
// archive would. A client that reads only the operation's values reads the
// reply as before.
constexpr bool CarriesSaveReason(int command) {
    return command == kCommandSave;
}

enum RemoteError : int {
    kRemoteOk = 0,
    kRemoteUnknownCommand = 1,
    kRemoteNotLoggedIn = 2,
    kRemoteRefused = 3,
    kRemoteFailed = 4,
    kRemoteNoArchive = 5,
    kRemoteLoginRefused = 6,
    kRemoteServerFull = 7,
    // What the client met on its side, never sent by a server.
    kClientNoConnection = 100, // no connection to send on
    kClientServerClosed = 101, // the server ended the connection
    kClientNoReply = 102,      // no reply within the receive time-out
    kClientDamagedReply = 103, // a reply whose values are not whole
    kClientLocalOnly = 104,    // an operation that does not travel
    kClientBadAddress = 105,   // an address the client cannot read
};

// The words of an error code for a person, what it concerns after a colon
// when given, the code last: "il server \xE8 pieno (errore 7)", "l'indirizzo
// del server non si legge: la porta 70000 non \xE8 tra 1 e 65535 (errore
// 105)"; a code the protocol does not have is called unknown.
std::string RemoteErrorText(int code, const std::string& detail = std::string());

// --- Which operations travel ----------------------------------------------------------

// How an operation of the archive interface travels. The one table below
// gives every operation that does not travel plainly its route; the client
// (which runs, sends or refuses), the dispatcher (which answers, serves or
// refuses), the command table and the tests all read it.
enum class RemoteRoute : char {
    Plain,       // sent by the client, served through the dispatcher's generic frame
    LocalOnly,   // works on the archive file or on objects of the client's process:
                 // the client raises in TCP mode and never sends it; the server
                 // answers kRemoteUnknownCommand
    Unnumbered,  // has no command number (kZorvanUnnumbered, beside the archive
                 // interface): the client always runs it on its own archive
    KeptLocal,   // has a number, but the client runs it on its own archive; the
                 // server refuses it (the debug log writes every session's
                 // statements into a file in the server's folder)
    Refused,     // sent by the client, refused by the server (kRemoteRefused): it
                 // names a path on the server or reaches out through ODBC
    Probe,       // the connection check: answered before any login, in a frame of its own
    Login,       // the login: a frame of its own
    OwnSession,  // ends a session: served only when it names the connection's own
};

struct RemoteRouteRow {
    ZorvanOp op;
    RemoteRoute route;
};

// Every operation with a number whose route is not Plain, in the order of
// the archive interface; an operation without a number is Unnumbered, and
// one that is in neither list is Plain, as a row added to the interface is.
inline constexpr RemoteRouteRow kRemoteRoutes[] = {
    {ZorvanOp::Reload, RemoteRoute::Probe},
    {ZorvanOp::FindRowSet, RemoteRoute::LocalOnly},
    {ZorvanOp::DiscardChanges, RemoteRoute::LocalOnly},
    {ZorvanOp::New, RemoteRoute::LocalOnly},
    {ZorvanOp::SaveAs, RemoteRoute::LocalOnly},
    {ZorvanOp::CopyToQvx, RemoteRoute::LocalOnly},
    {ZorvanOp::AddRow, RemoteRoute::LocalOnly},
    {ZorvanOp::MergeArchive, RemoteRoute::LocalOnly},
    {ZorvanOp::ImportArchive, RemoteRoute::LocalOnly},
    {ZorvanOp::EnableDebugLog, RemoteRoute::KeptLocal},
    {ZorvanOp::Login, RemoteRoute::Login},
    {ZorvanOp::ExportArchive, RemoteRoute::Refused},
    {ZorvanOp::LinkODBC, RemoteRoute::Refused},
    {ZorvanOp::RemoveUser, RemoteRoute::OwnSession},
    {ZorvanOp::RemovePeerUser, RemoteRoute::OwnSession},
    {ZorvanOp::SqlMergeFromTxt, RemoteRoute::Refused},
    {ZorvanOp::SqlSaveToTxt, RemoteRoute::Refused},
};

// The route of the operation at a position.
constexpr RemoteRoute RouteOf(int position) {
    if (ZorvanRemoteCommand(position) < 0) return RemoteRoute::Unnumbered;
    for (const RemoteRouteRow& row : kRemoteRoutes)
        if (static_cast<int>(row.op) == position) return row.route;
    return RemoteRoute::Plain;
}

// The position of the operation each command number names, from 0 to
// kLastCommand; -1 for a number no operation has.
inline constexpr auto kCommandPositions = [] {
    std::array<int, kLastCommand + 1> positions{};
    positions.fill(-1);
    for (const int position : kZorvanPositions)
        if (const int command = ZorvanRemoteCommand(position); command >= 0)
            positions[static_cast<std::size_t>(command)] = position;
    return positions;
}();

// The position of the operation a command number names; -1 for a number no
// operation has (the server's own hook 2 among them).
constexpr int PositionOfCommand(int command) {
    return command >= 0 && command <= kLastCommand
               ? kCommandPositions[static_cast<std::size_t>(command)]
               : -1;
}

// The route of the operation a command number names; Plain for the server's
// own hook, LocalOnly for a number no operation has.
constexpr RemoteRoute RouteOfCommand(int command) {
    if (command == kCommandVirtualFunction) return RemoteRoute::Plain;
    const int position = PositionOfCommand(command);
    return position < 0 ? RemoteRoute::LocalOnly : RouteOf(position);
}

// The client sends the operation in TCP mode.
constexpr bool ClientSends(RemoteRoute route) {
    return route != RemoteRoute::LocalOnly && route != RemoteRoute::Unnumbered &&
           route != RemoteRoute::KeptLocal;
}

// The operation has a command number a client may name (the command table's
// rows): every one the client sends, and those it keeps local.
constexpr bool HasCommand(RemoteRoute route) {
    return route != RemoteRoute::LocalOnly && route != RemoteRoute::Unnumbered;
}

// The server refuses the command for remote requests (kRemoteRefused).
constexpr bool RefusedRemotely(RemoteRoute route) {
    return route == RemoteRoute::Refused || route == RemoteRoute::KeptLocal;
}

// The dispatcher serves the operation through its generic frame.
constexpr bool ServedFramed(RemoteRoute route) {
    return route == RemoteRoute::Plain || route == RemoteRoute::OwnSession;
}

// The table agrees with the command numbers of the archive interface: a row
// names an operation that has a number and no other route than Unnumbered,
// and every number leads back to its operation.
constexpr bool RoutesAgreeWithNumbers() {
    for (const RemoteRouteRow& row : kRemoteRoutes)
        if (ZorvanRemoteCommand(static_cast<int>(row.op)) < 0 ||
            row.route == RemoteRoute::Unnumbered)
            return false;
    for (const int position : kZorvanPositions) {
        const int command = ZorvanRemoteCommand(position);
        if (command >= 0 && PositionOfCommand(command) != position) return false;
    }
    return true;
}
static_assert(RoutesAgreeWithNumbers());
static_assert(RouteOf(static_cast<int>(ZorvanOp::Reload)) == RemoteRoute::Probe &&
              RouteOf(static_cast<int>(ZorvanOp::Login)) == RemoteRoute::Login);

// --- Kinds -------------------------------------------------------------------------

// The tag of each kind: the packet's own (a bool is named by its false tag).
enum class RemoteKind : char {
    Byte = clsTcpPacket::kTagByte,
    Int = clsTcpPacket::kTagInt,
    UInt = clsTcpPacket::kTagUInt,
    String = clsTcpPacket::kTagString,
    Strings = clsTcpPacket::kTagStrings,
    CStrings = clsTcpPacket::kTagCStrings,
    Master = clsTcpPacket::kTagMaster,
    TableInfo = clsTcpPacket::kTagTableInfo,
    IntMap = clsTcpPacket::kTagIntegers,
    CInts = clsTcpPacket::kTagCInts,
    Bool = clsTcpPacket::kTagFalse,
    Currency = clsTcpPacket::kTagCurrency,
    Int32 = clsTcpPacket::kTagEnum,
    Double = clsTcpPacket::kTagDouble,
    DateTime = clsTcpPacket::kTagDateTime,
    StringsList = clsTcpPacket::kTagRecords,
    Int64 = clsTcpPacket::kTagInt64,
};

const char* RemoteKindName(RemoteKind kind);

// RemoteValue<T>: the kind of a (decayed) parameter or result type, its
// writer and its reader. Slot is what the dispatcher reads a value into.
template <class T> struct RemoteValue;

#define QSOCKETS_REMOTE_VALUE(Type, Kind, pack, unpack)                                            \
    template <> struct RemoteValue<Type> {                                                         \
        static constexpr RemoteKind kKind = RemoteKind::Kind;                                      \
        static void Pack(clsTcpPacket& p, const Type& v) { p.pack; }                               \
        static void Unpack(clsTcpPacket& p, Type& v) { p.unpack; }                                 \
    }

QSOCKETS_REMOTE_VALUE(char, Byte, Pack_byte(v), UnPack_byte(v));
QSOCKETS_REMOTE_VALUE(int, Int, Pack_int(v), UnPack_int(v));
QSOCKETS_REMOTE_VALUE(unsigned int, UInt, Pack_uint(v), UnPack_uint(v));
QSOCKETS_REMOTE_VALUE(bool, Bool, Pack_bool(v), UnPack_bool(v));
QSOCKETS_REMOTE_VALUE(double, Double, Pack_double(v), UnPack_double(v));
QSOCKETS_REMOTE_VALUE(std::uint64_t, Int64, Pack_int64(static_cast<std::int64_t>(v)),
                      UnPack_int64(reinterpret_cast<std::int64_t&>(v)));
QSOCKETS_REMOTE_VALUE(quilbase::tagStringCompare, Int32, Pack_enum(v), UnPack_enum(v.value));
QSOCKETS_REMOTE_VALUE(quilbase::clsString, String, Pack_string(v), UnPack_string(v));
QSOCKETS_REMOTE_VALUE(quilbase::clsStrings, Strings, Pack_strings(v), UnPack_strings(v));
QSOCKETS_REMOTE_VALUE(quilbase::clsCStrings, CStrings, Pack_cstrings(v), UnPack_cstrings(v));
QSOCKETS_REMOTE_VALUE(quilbase::clsCInts, CInts, Pack_cints(v), UnPack_cints(v));
QSOCKETS_REMOTE_VALUE(quilbase::clsIntegers, IntMap, Pack_integers(v), UnPack_integers(v));
QSOCKETS_REMOTE_VALUE(clsRecordList, StringsList, Pack_records(v), UnPack_records(v));
QSOCKETS_REMOTE_VALUE(zorvan::clsTableInfo, TableInfo, Pack_tableinfo(v), UnPack_tableinfo(v));
QSOCKETS_REMOTE_VALUE(zorvan::clsMaster, Master, Pack_master(v), UnPack_master(v));
QSOCKETS_REMOTE_VALUE(quilbase::clsCurrency, Currency, Pack_currency(v), UnPack_currency(v));
QSOCKETS_REMOTE_VALUE(quilbase::clsDateTime, DateTime, Pack_datetime(v), UnPack_datetime(v));

#undef QSOCKETS_REMOTE_VALUE

// A value that travels as several, one of each kind of kKinds in turn: the
// options of a table listing go as the two bools the protocol has always
// sent, damagedOnly then withSubfolders.
template <> struct RemoteValue<zorvan::TableListOptions> {
    static constexpr RemoteKind kKinds[] = {RemoteKind::Bool, RemoteKind::Bool};
    static void Pack(clsTcpPacket& p, const zorvan::TableListOptions& v) {
        p.Pack_bool(v.damagedOnly);
        p.Pack_bool(v.withSubfolders);
    }
    static void Unpack(clsTcpPacket& p, zorvan::TableListOptions& v) {
        p.UnPack_bool(v.damagedOnly);
        p.UnPack_bool(v.withSubfolders);
    }
};

// The kinds a value of type T travels as, "int" or "bool, bool".
template <class T> std::string RemoteKindsOf() {
    if constexpr (requires { RemoteValue<T>::kKinds; }) {
        std::string text;
        for (const RemoteKind kind : RemoteValue<T>::kKinds)
            text += (text.empty() ? "" : ", ") + std::string(RemoteKindName(kind));
        return text;
    } else {
        return RemoteKindName(RemoteValue<T>::kKind);
    }
}

// A value the dispatcher reads a parameter into; a record list owns its
// records.
template <class T> struct RemoteSlot { T value{}; };
template <> struct RemoteSlot<clsRecordList> { clsRecordList value{true}; };

// A parameter the operation fills for its caller: a non-const lvalue
// reference. It travels both ways.
template <class P>
constexpr bool kIsFilled =
    std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>;

template <class P> using RemoteType = std::remove_cvref_t<P>;

// --- Signatures ----------------------------------------------------------------------

// The type a command's result travels as: the operation's own, except
// DeleteBlob's, which goes as an int (1 when the blob was there, else 0).
template <int Position, class R>
using RemoteResult = std::conditional_t<Position == static_cast<int>(ZorvanOp::DeleteBlob), int, R>;

// The wire value of a result.
template <class Wire, class R> Wire ToRemoteResult(const R& result) {
    if constexpr (std::is_same_v<Wire, R>)
        return result;
    else
        return static_cast<Wire>(result);
}

// The result and parameters of an archive operation, from its member pointer.
template <class M> struct RemoteSignature;
template <class R, class... P> struct RemoteSignature<R (TZorvanArchive::*)(P...)> {
    using Result = R;
    using Params = std::tuple<P...>;
};
template <class R, class... P> struct RemoteSignature<R (TZorvanArchive::*)(P...) const> {
    using Result = R;
    using Params = std::tuple<P...>;
};

// The kinds of a request's parameters as text, "int, string&" ("-" for
// none).
template <class... P> std::string RemoteRequestKinds() {
    std::string text;
    ((text += (text.empty() ? "" : ", ") + RemoteKindsOf<RemoteType<P>>() +
              (kIsFilled<P> ? "&" : "")),
     ...);
    return text.empty() ? "-" : text;
}

// The kinds of a reply after its error code: the result, then the filled
// parameters.
template <class R, class... P> std::string RemoteReplyKinds() {
    std::string text;
    if constexpr (!std::is_void_v<R>) text = RemoteKindsOf<RemoteType<R>>();
    ((text += kIsFilled<P> ? (text.empty() ? "" : ", ") + RemoteKindsOf<RemoteType<P>>() + "&"
                           : std::string()),
     ...);
    return text.empty() ? "-" : text;
}

// One command of the table: its number, operation, request kinds and reply
// kinds after the error code.
struct RemoteCommandRow {
    int command;
    std::string operation;
    std::string arguments;
    std::string reply;
};

// Every command from 2 to 208 that a client may send, in number order (the
// numbers 4 to 11 have none), drawn from the archive interface.
const std::vector<RemoteCommandRow>& RemoteCommandTable();

} // namespace qsockets
