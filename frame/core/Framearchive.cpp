// Clsvclapplication (archive handling): the frame's archive slots, the default
// data file of a first start and the deletion of orphaned rows.
//
// The frame never reports archive failures itself: the component tells its
// listeners when a load fails, the saves and PrepareArchive answer through
// their results (the component keeps why a save failed: GetSaveError).
// The one exception is the model file of a first start that could not be
// copied: only PrepareArchive knows why, so it tells the person.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsfile.h"
#include "QuilBase/Filereplace.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"
#include "frame/core/Clsvclapplication.h"
#include "platform/vcl/core/Sysutils.h"
#include "utilities/core/Utilitiescomuni.h"

using quilbase::clsString;

namespace {

// Below this size a file at the component's path is no usable archive.
constexpr std::int64_t kSmallestArchive = 1000;

// The folder of a path, without its trailing separator.
clsString FolderOf(const clsString& path) {
    return ToCls(ExcludeTrailingPathDelimiter(ExtractFilePath(ToAnsi(path))));
}

} // namespace

void clsVCLApplication::SetArchive(TZorvanArchive* archive) {
    archive_ = archive;
}

// An archive without changes is saved as it is: a file that cannot be
// written then keeps nobody from closing it.
bool clsVCLApplication::SaveArchive() {
    if (!archive_ || !archive_->GetConnected() || !archive_->GetModified()) return true;
    return archive_->Save(false);
}

// What is not saved is not dropped: the archive stays open with it. A file
// that loaded only in part is never saved over (the window asks what to do
// with it first), so closing it has nothing to save.
bool clsVCLApplication::CloseArchive() {
    if (!archive_ || !archive_->GetConnected()) return true;
    if (!archive_->WouldOverwriteDamaged(archive_->GetArchive()) && !SaveArchive()) return false;
    archive_->SetConnected(false);
    return true;
}

// A first load that fails leaves the component disconnected, so connecting
// afterwards reads the file once more.
void clsVCLApplication::OpenArchive(const clsString& path) {
    if (!archive_ || !CloseArchive()) return;
    archive_->SetArchive(path);
    archive_->Reload(true);
    archive_->SetConnected(true);
}

// The blob side files go beside the new archive: the program's folder is
// read-only once installed.
bool clsVCLApplication::NewArchive(const clsString& path) {
    if (!archive_ || !CloseArchive() || !archive_->New(path, FolderOf(path))) return false;
    const bool made = CreateArchive() && archive_->Save(false);
    archive_->SetArchive(path);
    return made;
}

bool clsVCLApplication::CreateArchive() {
    return true;
}

int clsVCLApplication::UpgradeArchive() {
    return 0;
}

bool clsVCLApplication::PrepareArchive() {
    if (!archive_) return false;
    if (quilbase::FileSize(archive_->GetArchive()) < kSmallestArchive) {
        const clsString folder = GetEnvVar("APPDATA") + "/QUIL/" + name_;
        ForceDirectories(ToAnsi(folder));
        const clsString defaultFile = folder + "/" + name_ + ".dat";
        // Why a model that is there could not be copied; told when no
        // download makes up for it.
        clsString copyFailure;
        // A folder in the data file's place, a file in its folder's, or a
        // link to nothing (a disk not mounted) takes nothing: the caller
        // tells of what stands there.
        const quilbase::ReplaceBlock block = quilbase::BlockOf(defaultFile);
        const bool inTheWay = block == quilbase::ReplaceBlock::folderAtPath ||
                              block == quilbase::ReplaceBlock::folderIsFile ||
                              block == quilbase::ReplaceBlock::folderMissing ||
                              block == quilbase::ReplaceBlock::linkToNothing;
        if (!inTheWay && !FileExists(ToAnsi(defaultFile))) {
            const clsString model = ToCls(ProgramFolder()) + "Modelli/" + name_ + ".dat";
            clsString why;
            if (!CopyFileVerify(ToAnsi(model), ToAnsi(defaultFile), {.verify = false}, &why) &&
                FileExists(ToAnsi(model)))
                copyFailure = "Non riesco a copiare l'archivio modello " + model + " in " +
                              defaultFile + ": " +
                              (why.IsEmpty() ? clsString("la copia non \xE8 riuscita") : why) + ".";
        }
        const bool downloaded = !inTheWay && !FileExists(ToAnsi(defaultFile)) &&
                                Download(quilbase::GetWebSettings().host +
                                             "/download-dat.php?type=archive&dat=" + name_,
                                         defaultFile, {}, clsString(), clsString());
        if (!copyFailure.IsEmpty() && !downloaded) AppWarning(ToAnsi(copyFailure));
        archive_->SetArchive(defaultFile);
    }
    return FileExists(ToAnsi(archive_->GetArchive()));
}

// One statement deletes every orphan: "K=4;9" reads as K=4 or K=9. The query
// is closed here rather than left to the end of the archive user's session.
// Whether no orphan is left: false when the archive refused the query or the
// deletion; true without a component, which holds none.
bool clsVCLApplication::DeleteOrphans(const clsString& table, const clsString& keyField,
                                      const clsString& parentTable, const clsString& linkField,
                                      const clsString& extraCondition) {
    if (!archive_) return true;
    clsString sql = "select * from " + table + " left join " + parentTable + " on " + table + "." +
                    linkField + "=" + parentTable + "." + linkField + " where " + parentTable +
                    "." + linkField + "=0";
    if (!extraCondition.IsEmpty()) sql += " and " + extraCondition;
    const TZorvanQueryHandle query(*archive_, sql, clsString());
    if (!query.Valid()) return false;
    const clsString key = table + "." + keyField;
    clsString statement = "delete from " + table + " where " + keyField + "=";
    bool found = false;
    while (!archive_->SqlEof(query.Get())) {
        if (found) statement += ";";
        statement = statement + archive_->SqlGetIntFieldByName(query.Get(), key, kPlainField);
        found = true;
        if (archive_->SqlNext(query.Get()) < 0) break;
    }
    return !found || archive_->SqlExecute(statement) == 1;
}
