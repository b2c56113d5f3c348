// A package file extracted into an empty folder, with the empty key text or
// a key text (option bit 0) that the package may have been scrambled with.
// Whatever the file holds, every output path listed lies inside that folder,
// the walk answers an offset within the file, and the folder holds only
// plain files that were listed (subfolders are never made); it is emptied
// after.
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "frame/core/Clspackage.h"
#include "fuzz/Fuzzing.h"
#include "win/Winpath.h"

#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Input input(data, size);
    const std::uint8_t options = input.Byte();
    const std::string_view bytes = input.Rest();
    const std::string package = fuzzing::WriteTemp("input.pkg", bytes);
    const fs::path folder = fs::path(fuzzing::TempFolder()) / "out";
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directory(folder);

    quilbase::clsCStrings extracted;
    const int reached =
        clsPackage::Extract(quilbase::clsString(package), quilbase::clsString(folder.string()),
                            (options & 1) ? "chiave" : "", &extracted);
    if (reached > static_cast<long>(bytes.size()))
        fuzzing::Fail("the walk reached " + std::to_string(reached) + ", past the file");

    std::set<std::string> listed;
    for (int i = 0; i < extracted.Count(); ++i) {
        // Listed as the system's text; the file system holds its own form.
        const fs::path out = fs::path(OsPath(extracted.ValueAt(i).View())).lexically_normal();
        const fs::path inside = out.lexically_relative(folder);
        if (inside.empty() || *inside.begin() == "..")
            fuzzing::Fail("an output outside the folder: " + out.string());
        listed.insert(out.string());
    }
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error) || entry.is_symlink(error))
            fuzzing::Fail("not a plain file: " + entry.path().string());
        if (!listed.count(entry.path().lexically_normal().string()))
            fuzzing::Fail("written but not listed: " + entry.path().string());
    }
    fs::remove_all(folder, error);
    return 0;
}
