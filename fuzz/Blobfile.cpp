// A blob's side file as the archive engine reads it back (GetBlob): a blob is
// stored, its side file then holds the input's bytes, and the blob is read.
// A side file that does not read (a ciphered blob's that is no hex text)
// gives no blob; one that reads gives the blob its data, which stored again
// reads back the same. Deleting the blob takes its side file.
//
//   option bits  meaning
//   0-2          the blob's CryptCode (0: the bytes as they are)
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clszorvblob.h"
#include "archive/Clsarchivio.h"
#include "fuzz/Fuzzing.h"

#include <cstdio>
#include <filesystem>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Input input(data, size);
    const int code = input.Byte() & 7;
    const std::string_view bytes = input.Rest();
    zorvan::clsArchivio archive;
    archive.SetBlobFolder(quilbase::clsString(fuzzing::TempFolder().c_str()));
    quilbase::clsZorvBlob blob(quilbase::clsString("prima"));
    blob.SetCryptCode(code);
    blob.SetFileName("nota.txt");
    const int id = archive.SetBlob(blob);
    if (id <= 0) return 0;
    const quilbase::clsString path = archive.GetBlobPath(id);
    {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) return 0;
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    std::unique_ptr<quilbase::clsZorvBlob> read(archive.GetBlob(id));
    if (read) {
        if (read->Id() != id || read->CryptCode() != code)
            fuzzing::Fail("the blob read is another");
        quilbase::clsZorvBlob again(read->Data());
        again.SetId(id);
        again.SetCryptCode(code);
        if (archive.SetBlob(again) != id) fuzzing::Fail("a blob read cannot be stored again");
        std::unique_ptr<quilbase::clsZorvBlob> reread(archive.GetBlob(id));
        if (!reread || reread->Data() != read->Data())
            fuzzing::Fail("a blob stored again does not read back the same");
    }
    if (!archive.DeleteBlob(id)) fuzzing::Fail("a blob was not deleted");
    if (std::filesystem::exists(path.c_str())) fuzzing::Fail("a deleted blob left its side file");
    return 0;
}
