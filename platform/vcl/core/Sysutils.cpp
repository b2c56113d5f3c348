/*
 * Takes file names apart, tests and creates folders, unifies line ends, words errno codes in
 * Italian and reads the process's command line. The splitting functions work on the text alone,
 * through two private helpers that find where the name starts and where its extension dot is.
 * Paths handed to stat, mkdir or std::filesystem are converted by OsPath first, and paths or
 * arguments received from the system come back through FromOsPath. The folder and file tests
 * report failure by their return value.
 */
#include "platform/vcl/core/Sysutils.h"

#include "QuilBase/Numbertext.h"

#include "win/Winfile.h"
#include "win/Winkernel.h"
#include "win/Winpath.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

TFormatSettings FormatSettings;

void CheckMainThread(const char* what) {
    if (GetCurrentThreadId() != MainThreadId())
        throw EInvalidOperation(AnsiString(what) + " is only allowed on the main thread");
}

void Abort() {
    throw EAbort("Operation aborted");
}

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// 0-based index just past the last separator (0 when there is none).
int NameStart(const AnsiString& fileName) {
    // Walks back from the end until the character before i is a separator: "dir/a.txt" gives 4, a
    // bare "a.txt" gives 0.
    int i = fileName.Length();
    while (i > 0 && !IsSeparator(fileName.View()[static_cast<std::size_t>(i - 1)]))
        --i;
    return i;
}

// 0-based index of the extension's dot inside the name part, or -1.
int ExtensionDot(const AnsiString& fileName) {
    // Searching only the name part keeps a dot in a folder from counting: "v1.2/readme" gives -1.
    // A leading dot does count, so the whole of ".profile" is an extension.
    int start = NameStart(fileName);
    std::string_view name = fileName.View().substr(static_cast<std::size_t>(start));
    std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? -1 : start + static_cast<int>(dot);
}

// stat follows links, so a link to a folder counts as a folder. Any failure of stat, not just a
// missing path, answers false.
bool StatIs(const AnsiString& path, mode_t kind) {
    struct stat st {};
    return stat(OsPath(path.View()).c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

// The arguments in the file are separated by zero bytes, and empty ones are kept: "a", zero, zero,
// "b", zero gives three arguments, the middle one empty. A file that cannot be read gives an empty
// list.
std::vector<AnsiString> CommandLine() {
    std::vector<AnsiString> args;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\0', start);
        // The last argument may lack its zero byte; it then runs to the end of the data.
        if (end == std::string::npos) end = all.size();
        args.emplace_back(FromOsPath(std::string_view(all).substr(start, end - start)));
        start = end + 1;
    }
    return args;
}

} // namespace

AnsiString AdjustLineBreaks(const AnsiString& text) {
    std::string_view in = text.View();
    std::string out;
    out.reserve(in.size() + in.size() / 8);
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c != '\r' && c != '\n') {
            out += c;
            continue;
        }
        out += "\r\n";
        // Only the opposite character completes a pair, so LF LF stays two line ends while CR LF
        // is one. CR CR LF gives two: the first CR stands alone and the second takes the LF.
        char pair = c == '\r' ? '\n' : '\r';
        if (i + 1 < in.size() && in[i + 1] == pair) ++i;
    }
    return AnsiString(std::move(out));
}

AnsiString ExtractFilePath(const AnsiString& fileName) {
    return fileName.SubString(1, NameStart(fileName));
}

// NameStart counts from 0 and SubString from 1, hence the + 1: for "dir/a.txt" the start is 4, the
// path is the first 4 characters and the name begins at character 5.
AnsiString ExtractFileName(const AnsiString& fileName) {
    return fileName.SubString(NameStart(fileName) + 1, fileName.Length());
}

AnsiString ExtractFileExt(const AnsiString& fileName) {
    int dot = ExtensionDot(fileName);
    return dot < 0 ? AnsiString() : fileName.SubString(dot + 1, fileName.Length());
}

// The 0-based dot index serves as a count that stops just before the dot: "a.txt" has its dot at 1
// and keeps "a". The new extension must therefore bring its own dot, and an empty one strips the
// old.
AnsiString ChangeFileExt(const AnsiString& fileName, const AnsiString& extension) {
    int dot = ExtensionDot(fileName);
    return (dot < 0 ? fileName : fileName.SubString(1, dot)) + extension;
}

AnsiString IncludeTrailingPathDelimiter(const AnsiString& path) {
    if (!path.IsEmpty() && IsSeparator(path.View().back())) return path;
    return path + "/";
}

AnsiString ExpandFileName(const AnsiString& fileName) {
    if (fileName.IsEmpty()) return fileName;
    std::error_code error;
    std::filesystem::path path(OsPath(fileName.View()));
    if (path.is_relative()) {
        const std::filesystem::path absolute = std::filesystem::absolute(path, error);
        // If the working folder cannot be determined, the path stays relative and is still
        // normalised below.
        if (!error) path = absolute;
    }
    // Works on the text alone, without looking at the disk: "/a/b/../c" becomes "/a/c" even if b
    // is a link.
    return AnsiString(FromOsPath(path.lexically_normal().string()));
}

AnsiString ExcludeTrailingPathDelimiter(const AnsiString& path) {
    // A lone separator is kept, as removing it would turn the root into an empty path. Only one is
    // removed, so "a//" becomes "a/".
    if (path.Length() > 1 && IsSeparator(path.View().back()))
        return path.SubString(1, path.Length() - 1);
    return path;
}

bool FileExists(const AnsiString& fileName) {
    return StatIs(fileName, S_IFREG);
}

bool DirectoryExists(const AnsiString& folder) {
    return StatIs(folder, S_IFDIR);
}

bool ForceDirectories(const AnsiString& folder) {
    AnsiString path = ExcludeTrailingPathDelimiter(folder);
    if (path.IsEmpty()) return false;
    if (DirectoryExists(path)) return true;
    AnsiString parent = ExcludeTrailingPathDelimiter(ExtractFilePath(path));
    // Creates parents first by recursion: "a/b/c" goes down to "a", whose parent is empty, then
    // makes each level on the way back. The root is its own parent, so the comparison with path
    // stops the recursion there.
    if (!parent.IsEmpty() && parent != path && !ForceDirectories(parent)) return false;
    // mkdir also fails when another process has just made the folder; the second look counts that
    // as success.
    return mkdir(OsPath(path.View()).c_str(), 0777) == 0 || DirectoryExists(path);
}

bool DeleteFile(const AnsiString& fileName) {
    return OsDeleteFile(fileName.View());
}

// The accented letters are single Windows-1252 bytes. A hex escape swallows every hex digit after
// it, so a letter from a to f directly after one needs a split string literal.
AnsiString SysErrorMessage(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return "il file o la sua cartella sono in sola lettura";
    case ENOSPC:
    case EDQUOT:
        return "il disco \xE8 pieno";
    case EFBIG:
        return "il file supererebbe la dimensione che il sistema consente";
    case ENOENT:
        return "la cartella non esiste";
    case ENOTDIR:
        return "una cartella del suo percorso \xE8 un file";
    case EISDIR:
        return "al suo posto c'\xE8 una cartella";
    case EMFILE:
    case ENFILE:
        return "ci sono troppi file aperti";
    case EIO:
        return "il disco ha dato un errore";
    case ENAMETOOLONG:
        return "il nome \xE8 troppo lungo";
    case ELOOP:
        return "il percorso passa per troppi collegamenti";
    case ENOLINK:
        return "\xE8 un collegamento a un file che non c'\xE8 (forse su un disco non collegato)";
    case ESTALE:
        return "il file \xE8 stato cambiato sul disco da un altro programma";
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
        return "il file \xE8 in uso";
    case EEXIST:
        return "un file con quel nome esiste gi\xE0";
    case ENOMEM:
        return "la memoria non basta";
    case EXDEV:
        return "la destinazione \xE8 su un altro disco";
    case EINVAL:
    case ENOTSUP:
        return "il disco non lo consente";
    default:
        // The system's own text is English: its code is what it can be
        // looked up by.
        return "il sistema ha risposto con l'errore " +
               AnsiString(quilbase::KindText(quilbase::NumberKind::kKey, error).ToStd());
    }
}

AnsiString ParamStr(int index) {
    if (index == 0) {
        char buffer[4096];
        // readlink adds no terminating zero, so the text takes its length from n. If the link
        // cannot be read, the first entry of the command line answers instead.
        ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (n > 0)
            return AnsiString(FromOsPath(std::string_view(buffer, static_cast<std::size_t>(n))));
    }
    std::vector<AnsiString> args = CommandLine();
    if (index < 0 || index >= static_cast<int>(args.size())) return AnsiString();
    return args[static_cast<std::size_t>(index)];
}

int ParamCount() {
    // The program's own entry is not counted. An unreadable command line would give -1, which is
    // answered as 0.
    int n = static_cast<int>(CommandLine().size()) - 1;
    return n > 0 ? n : 0;
}
