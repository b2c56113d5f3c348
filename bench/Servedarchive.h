// Servedarchive: an archive file of a benchmark served by a remote archive
// server of the same process on 127.0.0.1, for the clients the benchmark
// logs in as "bench" with the password "bench".
#pragma once

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "components/data/Zorvanarchive.h"
#include "remote/Zorvanserver.h"

#include <string>

namespace benchsupport {

// The one login the servers of the benchmarks accept.
inline constexpr const char* kBenchUser = "bench";
inline constexpr const char* kBenchPassword = "bench";

// Opens the archive file at path (its blobs in folder) and serves it on
// 127.0.0.1 at a port the system chooses; the remote settings then accept
// kBenchUser with kBenchPassword. Answers the address a client connects to,
// "127.0.0.1:<port>".
inline quilbase::clsString ServeOnLoopback(TZorvanArchive& archive, TZorvanServer& server,
                                           const std::string& folder, const std::string& path) {
    quilbase::RemoteSettings settings = quilbase::GetRemoteSettings();
    settings.acceptedUser = kBenchUser;
    settings.passwordSalt = quilbase::clsString();
    settings.passwordDigest = RemotePasswordDigest(kBenchPassword);
    quilbase::SetRemoteSettings(settings);
    archive.BlobFolder = quilbase::clsString(folder.c_str());
    archive.SetArchive(quilbase::clsString(path.c_str()));
    archive.SetConnected(true);
    server.SetZorvanArchive(&archive);
    server.SetHost("127.0.0.1");
    server.SetPort(0);
    server.SetConnected(true);
    return quilbase::clsString(("127.0.0.1:" + std::to_string(server.GetPort())).c_str());
}

} // namespace benchsupport
