// Archivefile: the archive file of clsArchivio, read whole and written whole.
//
// Every number of the frame is a varint (Clsfile.h); a 32-bit value is
// written unsigned, so a negative one takes five bytes:
//
//   #   field               written                      read
//   1   magic               0x11AA22BB                   else: not an archive (7)
//   2   format version      38                           > 38: newer engine needed;
//                                                        < 26: older date form
//   3   user release        the archive's                stored
//   4   incremental release stored + 1 (changes-only: =) stored
//   5   archive id          32-bit id                    stored, text rebuilt
//   6   deleted count N     entries of the list          checked against the bytes left
//   7   N deleted ids       object ids                   -1 skipped
//   8   (version < 10)      never written                one varint, ignored
//   9   table count T       owner's named row sets       upper bound of the blocks
//   10  encrypted flag      0 or 1                       0: the key becomes 0
//   11  table blocks        block or placeholder         until T or the end marker
//   12  end marker          0x33774400                   other value: corrupted
//   13  trailers            never written                read while they begin; one
//                                                        not well formed: cut (4)
//
//   trailer   03, then records 05 | varint table id | delta records, then 04
//
// Codes at a table position: 0x12435687 a block (registered), 0x78685A4B a
// placeholder (a table left out), 0xBACDFE00 a stray block end, 0x33774400
// the end marker; anything else is damage.
//
// Invariants:
//   1. The archive file is open only inside a load or a save.
//   2. A save never loses the previous good file: it goes through
//      ReplaceFileSafely (Filereplace.h), which writes a synced temporary
//      file in the same folder and only then moves it over the file name
//      (after the old file was given its backup name as a second link when
//      backups are on), so the file name never stands empty. Any failure
//      leaves the old file where it was and no temporary.
//   3. A load answers kLoadOk only when the file was read to its end marker
//      (or was read whole with a bad end marker, which marks it corrupted)
//      and every trailer after it was whole; every other answer leaves the
//      file name empty.
//   4. Counts read from the file are checked against the bytes that remain;
//      a hostile count never allocates beyond the file.
//   5. The file is read and written in blocks (clsFile::UseBlocks): a load
//      reads kLoadBlockBytes at a time and the rows take their fields from
//      that memory; a save gathers the tables' bytes into kSaveBlockBytes
//      and writes them out block by block, all of them before the file is
//      synced.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Baseutils.h"
#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "QuilBase/Filereplace.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "win/Winfile.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

using quilbase::clsFile;
using quilbase::clsString;
using quilbase::clsStrings;
using quilbase::Decimal;

namespace zorvan {

namespace {

constexpr int kTrailerStart = 3;
// Big enough that the calls into the system, and the batches a block's end
// cuts short, cost little beside the bytes (with blocks of 64 KiB they took
// a twentieth of a load here); small beside what the loaded rows take, and
// well within a core's second-level cache, where the rows read it from.
constexpr int kLoadBlockBytes = 256 * 1024;
constexpr int kSaveBlockBytes = 1024 * 1024;
constexpr int kTrailerEnd = 4;
constexpr int kTrailerRecord = 5;
constexpr int kOlderDatesBelow = 26;
constexpr int kExtraFieldBelow = 10;

// Folder codes of the partial save.
enum class PartialForm { kWhole, kPlaceholder, kDefinition };

PartialForm PartialFormOf(int folder) {
    switch (folder) {
    case 0:
    case 1:
    case 4:
        return PartialForm::kWhole;
    case 2:
    case 5:
        return PartialForm::kPlaceholder;
    default:
        return PartialForm::kDefinition;
    }
}

// A file of a format newer than this engine: the load answers
// kLoadNewerFormat. The message is the one the engine always gave.
class NewerFormatError : public std::runtime_error {
public:
    NewerFormatError() : std::runtime_error("Needs new Zorvan engine!") {}
};

// Reads a varint or raises: a header or frame cut off stops the load.
int NeedVarInt(clsFile& file) {
    int value = 0;
    if (!file.ReadVarInt(value)) quilbase::ThrowError("Archive file cut off");
    return value;
}

int KeyHigh(int key) {
    return key < 0 ? -1 : 0;
}

// The name's bytes as names compare: a-z folded, every byte kept.
std::string FoldedName(const clsString& name) {
    std::string folded(name.View());
    for (char& c : folded)
        c = static_cast<char>(quilbase::FoldUpper(static_cast<unsigned char>(c)));
    return folded;
}

} // namespace

// --- Loading ---------------------------------------------------------------------

int clsArchivio::Open(const clsString& path) {
    clsLoadArchive options;
    options.archiveKey = quilbase::GetArchiveSettings().defaultKey;
    options.createSystemTables = true;
    return LoadArchive(path, options);
}

bool clsArchivio::IsArchiveFile(const clsString& path) {
    clsFile file;
    if (!file.Open(path, "rb")) return false;
    int magic = 0;
    const bool read = file.ReadVarInt(magic);
    file.Close();
    return read && magic == kArchiveMagic;
}

int clsArchivio::LoadArchive(const clsString& pathRef, const clsLoadArchive& options) {
    // The path may be the archive's own file name, which is cleared below.
    const clsString path = pathRef;
    try {
        return LoadArchiveFrom(path, options);
    } catch (const std::exception&) {
        // A refusal outside the reading itself (sessions, the row-set list):
        // the load failed, and nothing may be saved over the file.
        file_.Close();
        corrupted_ = true;
        fileName_.Clear();
        return kLoadDamaged;
    }
}

int clsArchivio::LoadArchiveFrom(const clsString& path, const clsLoadArchive& options) {
    cutShort_ = false;
    Reset();
    if (path.IsEmpty()) {
        version_ = kFormatVersion;
        FinishLoad(options);
        fileName_.Clear();
        return kLoadNoFile;
    }
    blobFolder_ = options.blobFolder;
    ClearUsers();
    rowSets_.Clear({.deleteItems = true});
    Reset();
    deletedObjects_.Clear();
    archiveKey_ = options.archiveKey;
    useTrash_ = options.useTrash;
    fileName_.Clear();

    int result = kLoadOk;
    quilbase::FileStamp stamp;
    if (!file_.Open(path, "rb")) {
        version_ = kFormatVersion;
        result = kLoadNoFile;
    } else {
        // The file as it was when its reading began: a change made while it
        // is read counts as one made after.
        quilbase::StampOf(file_, stamp);
        file_.UseBlocks(kLoadBlockBytes);
        try {
            result = ReadArchiveFile(options);
        } catch (const NewerFormatError&) {
            result = kLoadNewerFormat;
        } catch (const std::exception&) {
            // A cut-off file: what was read so far stays.
            result = kLoadCut;
            cutShort_ = true;
        }
        file_.Close();
    }
    // What was there, whole or not: a later save over it, of this archive or
    // of a backup read after it, must find it as it was.
    RememberStamp(path, stamp);
    if (result == kLoadDamaged || result == kLoadNotArchive) return result;
    try {
        FinishLoad(options);
    } catch (const std::exception&) {
        corrupted_ = true;
        fileName_.Clear();
        return kLoadDamaged;
    }
    fileName_ = result == kLoadOk ? path : clsString();
    return result;
}

int clsArchivio::ReadArchiveFile(const clsLoadArchive& options) {
    if (NeedVarInt(file_) != kArchiveMagic) return kLoadNotArchive;
    const int version = NeedVarInt(file_);
    if (version > kFormatVersion) {
        version_ = version;
        throw NewerFormatError();
    }
    version_ = version;
    file_.SetOlderDateForm(version < kOlderDatesBelow);
    const int userRelease = NeedVarInt(file_);
    const int incrementalRelease = NeedVarInt(file_);
    const int archiveId = NeedVarInt(file_);
    userRelease_ = userRelease;
    incrementalRelease_ = incrementalRelease;
    SetArchiveId(archiveId);
    const int deleted = NeedVarInt(file_);
    // Every id takes at least one byte: a larger count is a cut-off file.
    if (deleted > 0 && file_.Remaining(deleted) < deleted)
        quilbase::ThrowError("Archive file cut off");
    for (int i = 0; i < deleted; ++i) {
        const int id = NeedVarInt(file_);
        if (id == -1) continue;
        const auto value = static_cast<unsigned int>(id);
        if (deletedObjects_.Add(&value) < 0)
            quilbase::ThrowError("Allocation error loading archive!");
    }
    if (version < kExtraFieldBelow) NeedVarInt(file_);
    // The header's state survives the second reset; only sessions go.
    Reset();
    const int tableCount = NeedVarInt(file_);
    if (NeedVarInt(file_) == 0) archiveKey_ = 0;
    const int keyB = KeyHigh(archiveKey_);

    // The names the tables were registered under, folded. While the owner
    // names those alone, a name not among them is new to it and is not
    // looked up: over the owner's names, unsorted as they come, a look-up
    // would compare it with every table before it.
    std::unordered_set<std::string> registered;
    // Room for every table, each of which takes a byte at least.
    if (const std::int64_t room =
            tableCount > 0 ? std::min<std::int64_t>(tableCount, file_.Remaining(tableCount)) : 0;
        room > 0)
        registered.reserve(static_cast<std::size_t>(room));
    int code = 0;
    for (int i = 0; i < tableCount && code != kArchiveEnd; ++i) {
        // The codes that carry no block are judged here: the table reader
        // answers 0 for any code that ends the file, the end marker included.
        const std::int64_t at = file_.Tell();
        code = NeedVarInt(file_);
        if (code == clsRowSet::kPlaceholder || code == clsRowSet::kEndMarker || code == kArchiveEnd)
            continue;
        if (code != clsRowSet::kBeginMarker || !file_.Seek(at)) {
            corrupted_ = true;
            return kLoadDamaged;
        }
        std::unique_ptr<clsRowSet> table(new (std::nothrow) clsRowSet(this, clsRowSet::kKindTable));
        if (!table) quilbase::ThrowError("Allocation error loading archive!");
        code = table->ReadTable(file_, archiveKey_, keyB, version, options.recover);
        const clsString name = table->GetName();
        if (code != clsRowSet::kBeginMarker || name.IsEmpty()) {
            corrupted_ = true;
            // A block that ends with the file: the file was cut there.
            cutShort_ = file_.Remaining() <= 0;
            return kLoadDamaged;
        }
        UpgradeTableWhileLoading(*table);
        bool skip = false;
        if (options.veto) options.veto(table.get(), skip, options.vetoContext);
        if (skip) continue;
        const NamedRowSets* owned = owner_ ? owner_->GetNamedRowSets() : nullptr;
        const bool mirrored = table->GetKind() == clsRowSet::kKindTable && owned &&
                              owned->Count() == static_cast<int>(registered.size());
        if (mirrored && registered.insert(FoldedName(name)).second)
            AddNamedRowSet(name, table.release(), NameTaken::kNo);
        else
            AddNamedRowSet(name, table.release());
    }
    if (code != kArchiveEnd && NeedVarInt(file_) != kArchiveEnd) corrupted_ = true;
    // A trailer that begins and does not end well was cut or damaged: its
    // changes are half applied, so the file did not load.
    for (;;) {
        const std::int64_t at = file_.Tell();
        if (file_.GetChar() != kTrailerStart || !file_.Seek(at)) break;
        if (!ReadIncrementalTrailer()) quilbase::ThrowError("Archive file cut off");
    }
    return kLoadOk;
}

bool clsArchivio::ReadIncrementalTrailer() {
    if (file_.GetChar() != kTrailerStart) return false;
    int tag = file_.GetChar();
    const int keyB = KeyHigh(archiveKey_);
    while (tag == kTrailerRecord) {
        int id = 0;
        if (!file_.ReadVarInt(id)) return false;
        if (clsRowSet* table = FindRowSetById(id))
            if (!table->ReadDelta(file_, archiveKey_, keyB)) return false;
        tag = file_.GetChar();
    }
    return tag == kTrailerEnd;
}

void clsArchivio::FinishLoad(const clsLoadArchive& options) {
    // The options as the file stored them, in force until the next load.
    LoadOptions();
    if (options.createSystemTables) CreateSystemTables();
    UpgradeAfterLoading();
    LoadArraySeparator();
    LoadMacros();
    InitUserVariables();
    if (options.linkOdbc)
        LinkODBC();
    else
        UnlinkODBC();
}

void clsArchivio::LoadArraySeparator() {
    const clsString text =
        QueryStr("select Value from ZSYSOPTIONS where Name='ARRAY_SEPARATOR'", clsString());
    const int code = (text.IsEmpty() ? 10 : text.ToInt()) & 0xFF;
    arraySeparator_.Clear();
    arraySeparator_ += code == 0 ? '\n' : static_cast<char>(code);
}

// --- Saving --------------------------------------------------------------------

namespace {

// The name a save of path writes: the path as written, or for a link the
// file it leads to, so backups go beside that file.
clsString WrittenFile(const clsString& path) {
    return quilbase::LinkTarget(path).IsEmpty() ? path : quilbase::FileBehind(path);
}

clsString BackupNameOf(const clsString& path, int release, int n) {
    clsString name = WrittenFile(path);
    name.SetExtension(".~" + Decimal(release) + "_" + Decimal(n));
    return name;
}

} // namespace

clsString clsArchivio::BackupName(int n) const {
    return BackupNameOf(fileName_, incrementalRelease_, n);
}

const clsArchivio::SeenFile* clsArchivio::Seen(const clsString& path) const {
    const clsString behind = quilbase::FileBehind(path);
    const SeenFile* found = nullptr;
    for (const SeenFile& seen : seenFiles_) {
        // By the name it was reached by first: a link may lead elsewhere now.
        if (seen.name == path) return &seen;
        if (seen.name == behind) found = &seen;
    }
    return found;
}

void clsArchivio::RememberStamp(const clsString& path, const quilbase::FileStamp& stamp) {
    const std::time_t now = std::time(nullptr);
    const clsString behind = quilbase::FileBehind(path);
    // Every name that reaches this file now sees it so: a link to it too.
    for (SeenFile& seen : seenFiles_)
        if (seen.name == path || seen.name == behind || quilbase::FileBehind(seen.name) == behind)
            seen = {seen.name, stamp, now};
    for (const clsString& name : {path, behind}) {
        const bool kept = std::any_of(seenFiles_.begin(), seenFiles_.end(),
                                      [&](const SeenFile& seen) { return seen.name == name; });
        if (!kept && !stamp.IsEmpty()) seenFiles_.push_back({name, stamp, now});
    }
}

bool clsArchivio::ChangedOnDisk(const clsString& path, std::time_t* modified) const {
    const SeenFile* seen = Seen(path);
    quilbase::FileStamp now;
    if (!seen || seen->stamp.IsEmpty() || !quilbase::StampOf(path, now) || now == seen->stamp)
        return false;
    if (modified) {
        const std::time_t at = quilbase::ModifiedAt(path);
        *modified = at >= seen->seenAt ? at : 0;
    }
    return true;
}

namespace {

// Where the backups of the file at path lie and how their names begin, as
// BackupName makes them up to their numbers: "<name>.~".
struct BackupPrefix {
    std::string folder;
    std::string start;
    bool inFolder = false; // the path has a folder part
};

BackupPrefix BackupPrefixOf(const clsString& path) {
    clsString prefix = path.ReplaceChar('\\', '/');
    prefix.SetExtension(".~");
    const std::string text = prefix.ToStd();
    const std::size_t slash = text.rfind('/');
    BackupPrefix p;
    p.inFolder = slash != std::string::npos;
    p.folder = !p.inFolder ? std::string(".") : text.substr(0, slash == 0 ? 1 : slash);
    p.start = !p.inFolder ? text : text.substr(slash + 1);
    return p;
}

// What follows the prefix in a backup's name: "<release>_<n>", both decimal.
bool BackupNumbers(std::string_view rest) {
    const std::size_t bar = rest.find('_');
    const auto digits = [](std::string_view d) {
        return !d.empty() && d.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return bar != std::string_view::npos && digits(rest.substr(0, bar)) &&
           digits(rest.substr(bar + 1));
}

// The names a file's backups may stand under: beside it, and for a link
// beside the file it leads to as well.
std::vector<clsString> BackupPlaces(const clsString& path) {
    std::vector<clsString> places{path};
    if (const clsString written = WrittenFile(path); written != path) places.push_back(written);
    return places;
}

} // namespace

void clsArchivio::ListBackups(const clsString& path, clsStrings& backups) {
    backups.Clear(true);
    std::vector<std::pair<std::time_t, std::string>> found;
    for (const clsString& place : BackupPlaces(path)) {
        const BackupPrefix p = BackupPrefixOf(place);
        std::vector<std::string> names;
        if (p.start.size() <= 2 || !OsListFolder(p.folder, p.start, names)) continue;
        for (const std::string& name : names) {
            if (!BackupNumbers(std::string_view(name).substr(p.start.size()))) continue;
            const std::string file = (p.inFolder ? p.folder + "/" : std::string()) + name;
            OsFileInfo info;
            if (OsStat(file, info) && info.isFile) found.emplace_back(info.modified, file);
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second > b.second;
    });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (const auto& [modified, file] : found)
        backups.Add(clsString(file.c_str()));
}

bool clsArchivio::IsBackupName(const clsString& path, const clsString& name) {
    const std::string text = name.ReplaceChar('\\', '/').ToStd();
    const std::size_t slash = text.rfind('/');
    const std::string_view base = slash == std::string::npos
                                      ? std::string_view(text)
                                      : std::string_view(text).substr(slash + 1);
    for (const clsString& place : BackupPlaces(path)) {
        const BackupPrefix p = BackupPrefixOf(place);
        if (p.start.size() > 2 && base.size() > p.start.size() &&
            base.substr(0, p.start.size()) == p.start &&
            BackupNumbers(base.substr(p.start.size())))
            return true;
    }
    return false;
}

bool clsArchivio::SaveAs(const clsString& path, int userRelease, int key, SaveOptions options,
                         const clsString& tableList) {
    const bool backup = options.backup;
    const bool partial = options.partial;
    const bool changesOnly = options.changesOnly;
    version_ = kFormatVersion;
    archiveKey_ = key;
    encrypted_ = key != 0 ? 1 : 0;
    if (!path.IsEmpty()) {
        fileName_ = path;
        userRelease_ = userRelease;
    }
    if (fileName_.IsEmpty()) return false;
    const clsString target = fileName_;

    quilbase::ReplaceOptions replace;
    if (!options.keepOldAs.IsEmpty()) {
        replace.backup = options.keepOldAs;
    } else if (backup) {
        const clsString written = WrittenFile(target);
        clsString candidate = written;
        for (int n = 1; quilbase::FileCanRead(candidate); ++n)
            candidate = BackupName(n);
        if (candidate != written) replace.backup = candidate;
    }
    // Another program's work in the file is never written over.
    if (const SeenFile* seen = Seen(target)) replace.unchangedSince = seen->stamp;
    quilbase::FileStamp stamp;
    replace.written = &stamp;
    const auto write = [&](clsFile& file) {
        try {
            // Every byte leaves the blocks before the file is synced.
            file.UseBlocks(kSaveBlockBytes);
            return WriteArchiveFile(partial, changesOnly, tableList) && file.Flush();
        } catch (const std::exception&) {
            return false;
        }
    };
    if (!quilbase::ReplaceFileSafely(target, file_, write, replace, folderSyncError_)) return false;
    RememberStamp(target, stamp);
    // A changes-only save takes the changes with it.
    if (changesOnly) modified_ = false;
    return true;
}

bool clsArchivio::WriteArchiveFile(bool partial, bool changesOnly, const clsString& tableList) {
    NamedRowSets* names = owner_ ? owner_->GetNamedRowSets() : nullptr;
    // The lookups sort the names: sorting here too makes every save of one
    // archive write its tables in the same order.
    if (names && !names->IsSorted()) names->Sort(nullptr);
    const int tableCount = names ? names->Count() : 0;
    const int deleted = deletedObjects_.Count();

    bool ok = file_.WriteVarInt(kArchiveMagic) > 0 && file_.WriteVarInt(kFormatVersion) > 0 &&
              file_.WriteVarInt(userRelease_) > 0 &&
              file_.WriteVarInt(changesOnly ? incrementalRelease_ : incrementalRelease_ + 1) > 0 &&
              file_.WriteVarInt(archiveId_) > 0 && file_.WriteVarInt(deleted) > 0;
    for (int i = 0; ok && i < deleted; ++i) {
        const unsigned int* id = deletedObjects_.ItemPointer(i);
        ok = file_.WriteVarInt(id ? static_cast<int>(*id) : -1) > 0;
    }
    ok = ok && file_.WriteVarInt(tableCount) > 0 && file_.WriteVarInt(encrypted_) > 0;

    clsStrings listed;
    if (!tableList.IsEmpty()) listed.Split(tableList, ',', clsStrings::kSplitValue, {.trim = true});
    for (int i = 0; ok && i < tableCount; ++i) {
        clsRowSet* table = names->GetValue(i);
        if (!table || table->GetKind() != clsRowSet::kKindTable) continue;
        PartialForm form = PartialForm::kWhole;
        if (partial) {
            form = PartialFormOf(table->GetFolder());
        } else if (table->IsDamaged() || table->GetName().IsEmpty() ||
                   (listed.Count() > 0 && listed.IndexOfText(table->GetName()) < 0)) {
            form = PartialForm::kPlaceholder;
        }
        if (form == PartialForm::kPlaceholder)
            ok = file_.WriteVarInt(clsRowSet::kPlaceholder) > 0;
        else
            ok = table->WriteTable(file_, archiveKey_, form == PartialForm::kDefinition,
                                   changesOnly);
    }
    return ok && file_.WriteVarInt(kArchiveEnd) > 0;
}

bool clsArchivio::CopyToQvx(const clsString& path, bool changesOnly) {
    const clsString fileName = fileName_;
    const bool modified = modified_;
    bool result = false;
    try {
        result = SaveAs(path, userRelease_, archiveKey_,
                        {.backup = true, .changesOnly = changesOnly}, clsString());
    } catch (const std::exception&) {
        result = false;
    }
    fileName_ = fileName;
    modified_ = modified;
    return result;
}

} // namespace zorvan
