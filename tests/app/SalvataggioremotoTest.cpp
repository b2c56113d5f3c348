// A save of an archive served by a remote server that fails says why in the
// window, as a save of the archive beside the program does: the reason comes
// from the server with the save's answer. Before, the window could show only
// its generic text, "il salvataggio non è riuscito". A server that has no
// place for the window says so in the window too.
#include "QuilBase/Basesettings.h"
#include "remote/Quiltcpclient.h"
#include "tests/app/Finestra.h"
#include "tests/support/Remoteserver.h"

#include <algorithm>
#include <filesystem>
#include <string>

using apptest::Finestra;
using quilbase::clsString;

namespace {

namespace fs = std::filesystem;

TEST_F(Finestra, ARemoteSaveThatFailsSaysWhyInTheWindow) {
    // The server serves a copy of the window's own archive, so the window's
    // pages read the tables they know when its archive turns remote.
    std::string own = w->archivio->GetArchive().ToStd();
    std::replace(own.begin(), own.end(), '\\', '/');
    fs::create_directories(dir.File("servito"));
    const std::string served = dir.File("servito/archivio.dat");
    fs::copy_file(own, served);
    testsupport::RemoteLoginScope login;
    testsupport::RemoteServer server(served);
    TQuilTcpClient tcp(nullptr);
    ASSERT_TRUE(w->archivio->ImpostaClient(&tcp, clsString(server.Address().c_str()),
                                           testsupport::kRemoteUser,
                                           testsupport::kRemotePassword));
    script.messages.clear();
    fs::permissions(served, fs::perms::owner_read);
    const bool saved = w->archivio->Save(false);
    fs::permissions(served, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(saved);
    // The file the server keeps, which here is on this machine too.
    if (!saved) w->cornice->AvvisaSalvataggioFallito(served.c_str());
    // The window works on its own archive again.
    w->archivio->SetQuilTcpClient(nullptr);
    w->archivio->SetConnected(false);
    w->archivio->SetConnected(true);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0], "Non riesco a salvare l'archivio " + served +
                                      ": il file o la sua cartella sono in sola lettura. Il file "
                                      "resta com'era.");
}

// Before, the refusal of a full server arrived as the client's own error
// pointer, which the window's handler showed as "Unknown exception" (and
// leaked); now its box says that the server is full.
TEST_F(Finestra, AFullServerSaysSoInTheWindow) {
    testsupport::RemoteLoginScope login;
    quilbase::RemoteSettings settings = quilbase::GetRemoteSettings();
    settings.connectionCap = 1;
    settings.loginShare = 1;
    settings.userShare = 1;
    quilbase::SetRemoteSettings(settings);
    testsupport::RemoteServer server(w->archivio->GetArchive().ToStd());
    TQuilTcpClient first(nullptr);
    TZorvanClient holder(nullptr);
    ASSERT_TRUE(holder.ImpostaClient(&first, clsString(server.Address().c_str()),
                                     testsupport::kRemoteUser, testsupport::kRemotePassword));
    TQuilTcpClient tcp(nullptr);
    script.messages.clear();
    try {
        w->archivio->ImpostaClient(&tcp, clsString(server.Address().c_str()),
                                   testsupport::kRemoteUser, testsupport::kRemotePassword);
        ADD_FAILURE() << "the full server let the window in";
    } catch (...) {
        Application->HandleException(w.get());
    }
    holder.SetQuilTcpClient(nullptr);
    EXPECT_EQ(w->archivio->GetQuilTcpClient(), nullptr);
    w->archivio->SetConnected(true);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0], "il server \xE8 pieno (errore 7)");
}

} // namespace
