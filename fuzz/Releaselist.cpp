// The program update's release list, as downloaded: the first line of the
// input is the section header looked for ("[Nimbra]"), the rest the list. A
// release that is taken names a setup file, never a path, so the setup is
// written inside the folder the update chose; the list is deleted once read.
#include "QuilBase/Clsstring.h"
#include "frame/core/Clsvclapplication.h"
#include "fuzz/Fuzzing.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Input input(data, size);
    std::string_view rest = input.Rest();
    const std::size_t end = rest.find('\n');
    const std::string_view header = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const std::string path = fuzzing::WriteTemp("release.txt", rest);

    UpdateRelease release;
    const bool taken =
        ReadReleaseList(quilbase::clsString(path), quilbase::clsString(header), release);
    if (::access(path.c_str(), F_OK) == 0) {
        std::fprintf(stderr, "the list was not deleted\n");
        std::abort();
    }
    if (!taken) return 0;
    const std::string_view setup = release.setup.View();
    if (setup.empty() || setup == "." || setup == ".." ||
        setup.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
        std::fprintf(stderr, "the setup name is a path: %.*s\n", static_cast<int>(setup.size()),
                     setup.data());
        std::abort();
    }
    return 0;
}
