/*
 * Turns the numbers of the remote protocol into text and builds the list of commands a client may
 * name. The error words serve people, while the kind names feed the rows that describe each
 * request and reply. Those rows come from the archive interface at compile time: the .def file is
 * expanded once per operation, the member's type yields its parameters, and the route decides
 * whether a row exists. The finished table is built on first use and shared afterwards.
 */
#include "remote/Zorvancommands.h"

namespace qsockets {

const char* RemoteKindName(RemoteKind kind) {
    switch (kind) {
    case RemoteKind::Byte:
        return "byte";
    case RemoteKind::Int:
        return "int";
    case RemoteKind::UInt:
        return "uint";
    case RemoteKind::String:
        return "string";
    case RemoteKind::Strings:
        return "strings";
    case RemoteKind::CStrings:
        return "cstrings";
    case RemoteKind::Master:
        return "master";
    case RemoteKind::TableInfo:
        return "tableinfo";
    case RemoteKind::IntMap:
        return "intmap";
    case RemoteKind::CInts:
        return "cints";
    case RemoteKind::Bool:
        return "bool";
    case RemoteKind::Currency:
        return "currency";
    case RemoteKind::Int32:
        return "int32";
    case RemoteKind::Double:
        return "double";
    case RemoteKind::DateTime:
        return "datetime";
    case RemoteKind::StringsList:
        return "stringslist";
    case RemoteKind::Int64:
        return "int64";
    }
    // Reached only by a value that matches no enumerator. With no default case above, a compiler
    // can warn when a new kind has no name.
    return "?";
}

// An unlisted code keeps the initial words, so 42 gives "il server ha risposto con un errore
// sconosciuto (errore 42)". The accented letter is the single byte 0xE8, not UTF-8.
std::string RemoteErrorText(int code, const std::string& detail) {
    const char* words = "il server ha risposto con un errore sconosciuto";
    switch (code) {
    case kRemoteOk:
        words = "nessun errore";
        break;
    case kRemoteUnknownCommand:
        words = "il server non conosce il comando";
        break;
    case kRemoteNotLoggedIn:
        words = "il collegamento non ha fatto l'accesso al server";
        break;
    case kRemoteRefused:
        words = "il server non esegue questa richiesta da remoto";
        break;
    case kRemoteFailed:
        words = "il server non ha potuto eseguire la richiesta";
        break;
    case kRemoteNoArchive:
        words = "il server non ha un archivio aperto";
        break;
    case kRemoteLoginRefused:
        words = "il server ha rifiutato l'accesso";
        break;
    case kRemoteServerFull:
        words = "il server \xE8 pieno";
        break;
    case kClientNoConnection:
        words = "non c'\xE8 collegamento con il server";
        break;
    case kClientServerClosed:
        words = "il server ha chiuso la connessione";
        break;
    case kClientNoReply:
        words = "il server non ha risposto in tempo";
        break;
    case kClientDamagedReply:
        words = "la risposta del server \xE8 danneggiata";
        break;
    case kClientLocalOnly:
        words = "l'operazione non si fa su un archivio remoto";
        break;
    case kClientBadAddress:
        words = "l'indirizzo del server non si legge";
        break;
    }
    return std::string(words) + (detail.empty() ? "" : ": " + detail) + " (errore " +
           std::to_string(code) + ")";
}

namespace {

// The tuple pointer exists only so that P can be deduced; it is null and never read. R has to be
// named by the caller.
template <class R, class... P>
RemoteCommandRow MakeRow(int command, const char* name, std::tuple<P...>*) {
    return {command, name, RemoteRequestKinds<P...>(), RemoteReplyKinds<R, P...>()};
}

template <int Position, auto Member>
void AddCommand(std::vector<RemoteCommandRow>& rows, const char* name) {
    constexpr int command = ZorvanRemoteCommand(Position);
    // The body must stay inside if constexpr: for a discarded position it is not instantiated, so
    // parameter types without a RemoteValue still compile.
    if constexpr (HasCommand(RouteOf(Position))) {
        using Signature = RemoteSignature<decltype(Member)>;
        rows.push_back(MakeRow<RemoteResult<Position, typename Signature::Result>>(
            command, name, static_cast<typename Signature::Params*>(nullptr)));
    }
}

// Rows are not sorted: the hook comes first with "intmap&, strings&" and "int, intmap&, strings&",
// then the operations in .def order.
std::vector<RemoteCommandRow> BuildTable() {
    std::vector<RemoteCommandRow> rows;
    // The server's own hook: not an archive operation.
    rows.push_back(MakeRow<int>(
        kCommandVirtualFunction, "VirtualFunction",
        static_cast<std::tuple<quilbase::clsIntegers&, quilbase::clsStrings&>*>(nullptr)));
#define ZORVAN_OP(pos, id, name, result, args, qual, kind)                                         \
    AddCommand<pos, static_cast<result(TZorvanArchive::*) args qual>(&TZorvanArchive::name)>(      \
        rows, #name);
#include "components/data/Zorvanarchiveops.def"
#undef ZORVAN_OP
    // Appends to the existing text, so a row without reply values would read "-, string".
    for (RemoteCommandRow& row : rows)
        if (CarriesSaveReason(row.command)) row.reply += ", string";
    return rows;
}

} // namespace

const std::vector<RemoteCommandRow>& RemoteCommandTable() {
    // Initialised once, even when several threads make the first call.
    static const std::vector<RemoteCommandRow> rows = BuildTable();
    return rows;
}

} // namespace qsockets
