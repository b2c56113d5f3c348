// Archiveblobs: blobs of clsArchivio, long contents kept in side files.
//
// A blob is a row of ZSYSBLOBS (idBlob, Type, FileName, CryptCode, BlobID)
// and one side file in the archive's blob folder named
//
//   <archive id, 8 hex digits> "_" <idBlob, 8 hex digits> ".blb"
//
// both upper-case and zero-filled, so two archives sharing a blob folder
// never share a side file, and a name built from an id never leaves the
// folder. The side file holds
//
//   CryptCode   content
//   0           the data bytes as they are, no header
//   other       EncryptToHex of the data (two upper-case hex digits a byte)
//               under the key: decimal CryptCode + the blob pass-phrase
//
// The row changes in memory and reaches the disk with the next save; the side
// file is written (through ReplaceFileSafely, so a failed write never spoils
// the old content and leaves no temporary file) and deleted at once. Rows marked
// deleted are no blobs any more.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clszorvblob.h"
#include "QuilBase/Filereplace.h"
#include "QuilBase/Paths.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"

#include <cstdint>
#include <memory>
#include <new>

namespace zorvan {

using quilbase::clsFile;
using quilbase::clsString;
using quilbase::clsZorvBlob;

namespace {

constexpr const char* kBlobTable = "ZSYSBLOBS";

clsString CipherKey(int cryptCode) {
    clsString key;
    key.SetInt(cryptCode);
    key += quilbase::GetArchiveSettings().blobPassPhrase;
    return key;
}

// The first row of the blob that is not marked deleted, made current; -2
// when there is none.
int FindBlobRow(clsRowSet& blobs, int id) {
    for (int row = blobs.FindRowByIntName("idBlob", id, false, true); row >= 0;
         row = blobs.FindRowByIntName("idBlob", id, true, true))
        if (!blobs.IsRowDeleted(row)) return row;
    return clsRowSet::kAfterLast;
}

bool PathExists(const clsString& path) {
    clsFile probe;
    return probe.Stat(path);
}

bool IsHexText(const clsString& text) {
    if (text.Length() % 2 != 0) return false;
    for (int i = 0; i < text.Length(); ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

clsString clsArchivio::GetBlobPassPhrase() {
    return quilbase::GetArchiveSettings().blobPassPhrase;
}

void clsArchivio::SetBlobPassPhrase(const clsString& phrase) {
    quilbase::ArchiveSettings settings = quilbase::GetArchiveSettings();
    settings.blobPassPhrase = phrase;
    quilbase::SetArchiveSettings(settings);
}

clsString clsArchivio::GetBlobPath(int id) const {
    if (id < 0) return clsString();
    clsString name;
    name.SetHex(static_cast<std::uint32_t>(archiveId_), false, 8);
    clsString number;
    number.SetHex(static_cast<std::uint32_t>(id), false, 8);
    name += "_";
    name += number;
    name += ".blb";
    return quilbase::JoinPath(blobFolder_, name);
}

// --- Content hooks -------------------------------------------------------------

bool clsArchivio::WriteBlobContent(clsRowSet& blobs, const clsZorvBlob& blob) {
    const clsString path = GetBlobPath(blobs.GetIntFieldByName("idBlob"));
    if (path.IsEmpty()) return false;
    clsString bytes = blob.Data();
    const int code = blobs.GetIntFieldByName("CryptCode");
    if (code != 0) bytes.EncryptToHex(CipherKey(code));
    return quilbase::ReplaceFileSafely(
        path,
        [&bytes](clsFile& file) {
            return bytes.IsEmpty() || file.WriteBytes(bytes.c_str(), bytes.Length());
        },
        {}, folderSyncError_);
}

bool clsArchivio::ReadBlobContent(clsRowSet& blobs, const clsZorvBlob& /*blob*/, clsString& out) {
    out.Clear();
    const clsString path = GetBlobPath(blobs.GetIntFieldByName("idBlob"));
    if (path.IsEmpty()) return false;
    const std::int64_t size = quilbase::FileSize(path);
    // A side file that was never written (or removed by hand) reads empty;
    // one that is there and cannot be read whole is damaged.
    if (size < 0) return !PathExists(path);
    if (out.LoadFromFile(path) != size) {
        out.Clear();
        return false;
    }
    const int code = blobs.GetIntFieldByName("CryptCode");
    if (code == 0) return true;
    if (!IsHexText(out)) {
        out.Clear();
        return false;
    }
    out.DecryptFromHex(CipherKey(code));
    return true;
}

bool clsArchivio::DeleteBlobContent(clsRowSet& blobs) {
    const clsString path = GetBlobPath(blobs.GetIntFieldByName("idBlob"));
    if (path.IsEmpty()) return false;
    // A side file that is already gone leaves nothing to keep the row for.
    if (!quilbase::RemoveFile(path) && PathExists(path)) return false;
    SetModified();
    blobs.DeleteRow(kCurrentRow, false);
    return true;
}

// --- Blobs ---------------------------------------------------------------------

int clsArchivio::SetBlob(clsZorvBlob& blob) {
    clsRowSet* blobs = FindRowSet(kBlobTable);
    if (!blobs) return 0;
    int row = blob.Id() > 0 ? FindBlobRow(*blobs, blob.Id()) : clsRowSet::kAfterLast;
    const bool added = row < 0;
    if (added) row = blobs->NewRow(false);
    if (row < 0) return 0;
    const int id = blobs->GetIntFieldByName("idBlob");
    const int oldType = blobs->GetIntFieldByName("Type");
    const clsString oldName = blobs->GetTextFieldByName("FileName");
    const int oldCode = blobs->GetIntFieldByName("CryptCode");
    blobs->SetIntFieldByName("Type", blob.Type());
    blobs->SetTextFieldByName("FileName", blob.FileName());
    blobs->SetIntFieldByName("CryptCode", blob.CryptCode());
    SetModified();
    if (!WriteBlobContent(*blobs, blob)) {
        if (added) {
            blobs->DeleteRow(row, true);
        } else {
            blobs->SetIntFieldByName("Type", oldType, row);
            blobs->SetTextFieldByName("FileName", oldName, row);
            blobs->SetIntFieldByName("CryptCode", oldCode, row);
        }
        return 0;
    }
    blob.SetId(id);
    return id;
}

clsZorvBlob* clsArchivio::GetBlob(int id) {
    clsRowSet* blobs = FindRowSet(kBlobTable);
    if (!blobs || FindBlobRow(*blobs, id) < 0) return nullptr;
    std::unique_ptr<clsZorvBlob> blob(new (std::nothrow) clsZorvBlob());
    if (!blob) return nullptr;
    blob->SetId(id);
    blob->SetType(blobs->GetIntFieldByName("Type"));
    blob->SetFileName(blobs->GetTextFieldByName("FileName"));
    blob->SetCryptCode(blobs->GetIntFieldByName("CryptCode"));
    clsString data;
    if (!ReadBlobContent(*blobs, *blob, data)) return nullptr;
    blob->SetData(data, false);
    return blob.release();
}

clsString clsArchivio::GetBlobFileName(int id) {
    clsRowSet* blobs = FindRowSet(kBlobTable);
    if (!blobs || FindBlobRow(*blobs, id) < 0) return clsString();
    return blobs->GetTextFieldByName("FileName");
}

bool clsArchivio::DeleteBlob(int id) {
    clsRowSet* blobs = FindRowSet(kBlobTable);
    if (!blobs || FindBlobRow(*blobs, id) < 0) return false;
    return DeleteBlobContent(*blobs);
}

} // namespace zorvan
