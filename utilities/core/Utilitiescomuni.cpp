/*
 * Gathers free functions for the shell, text, dates, files, the registry, message boxes and mail.
 * Larger jobs are built from smaller ones: a copy reads the source into memory, writes it and
 * reads it back through the same file helpers, and a mail becomes a text saved under a temporary
 * name that is handed to the shell opener. File helpers report failure as a null buffer, false or
 * empty text, while RegWriteStringChecked raises when the settings file does not read and
 * RegWriteString turns that into false and a reason.
 */
#include "utilities/core/Utilitiescomuni.h"

#include "QuilBase/Clsrandom.h"
#include "QuilBase/Numbertext.h"
#include "QuilBase/Paths.h"
#include "QuilBase/Scopes.h"
#include "platform/vcl/core/Classes.h"
#include "platform/vcl/core/Dates.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/core/Streams.h"
#include "platform/vcl/core/Sysutils.h"
#include "win/Winenv.h"
#include "win/Winpath.h"
#include "win/Winshell.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <sys/stat.h>

using quilbase::clsString;

AnsiString ToAnsi(const clsString& text) {
    return AnsiString(text.View());
}

clsString ToCls(const AnsiString& text) {
    return clsString(text.View());
}

AnsiString CountText(double count) {
    return ToAnsi(quilbase::KindText(quilbase::NumberKind::kCount, count));
}

namespace {

// 01/01/1901: DateToText shows nothing earlier when asked to.
double EarliestDate() {
    // Worked out on the first call and kept for later ones.
    static const double earliest = EncodeDate(1901, 1, 1);
    return earliest;
}

// The values a TDateTime can hold: 01/01/0001 .. 31/12/9999 (a negative value
// counts its fraction forward from the whole day).
constexpr double kFirstDay = -693593.0;
// Both limits leave room for a time of day. 2958465 is 31/12/9999, so any value below 2958466 is
// still on that day. At the other end -693593.75 is 01/01/0001 at 18:00, so the lower check in
// DateToText is against kFirstDay - 1, not kFirstDay.
constexpr double kAfterLastDay = 2958466.0;

} // namespace

// --- Shell and classes --------------------------------------------------------

bool ShellOpen(const AnsiString& file, const AnsiString& parameters, int /*waitMs*/,
               const char* verb) {
    // ShellExecute answers a number above 32 on success and an error code otherwise, so 32 itself
    // is a failure.
    return ShellExecute(nullptr, verb, file.c_str(), parameters.c_str(), nullptr, SW_SHOWDEFAULT) >
           32;
}

bool InheritsFromName(const AnsiString& className, TObject* object) {
    if (!object) return false;
    // Starts at the object's own class and climbs one parent at a time; the root class has no
    // parent, which ends the loop.
    for (TClass c = object->ClassType(); c; c = TObject::ClassParentOf(c))
        if (TObject::ClassNameOf(c) == className) return true;
    return false;
}

// --- Text ---------------------------------------------------------------------

AnsiString ReplaceAll(const AnsiString& text, const AnsiString& what, const AnsiString& with) {
    // An empty what would be found at every position without moving from forward, and the loop
    // below would never end.
    if (what.IsEmpty()) return text;
    const std::string& s = text.Str();
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = s.find(what.Str()); at != std::string::npos;
         at = s.find(what.Str(), from)) {
        out.append(s, from, at - from);
        out += with.Str();
        // The search goes on in the source text just past the match, so matches never overlap:
        // replacing "aa" by "b" in "aaa" finds one match at 0, goes on from 2 and gives "ba".
        from = at + what.Str().size();
    }
    out.append(s, from, std::string::npos);
    return AnsiString(std::move(out));
}

AnsiString LeftStr(const AnsiString& text, int count) {
    if (count < 1) return AnsiString();
    return text.SubString(1, count);
}

AnsiString MidFrom(const AnsiString& text, int from) {
    if (from < 1 || from > text.Length()) return AnsiString();
    // Both ends count, hence the + 1: from 3 in a text of 5 characters leaves 5 - 3 + 1 = 3.
    return text.SubString(from, text.Length() - from + 1);
}

AnsiString NextToken(const AnsiString& text, const AnsiString& separator, int& pos) {
    // A caller starts with pos = 1 and calls again until pos is 0. With "a;b" and ";" the first
    // call gives "a" and pos 3, the second gives "b" and pos 0. Empty text does not mark the end,
    // since two separators in a row also give it.
    if (pos <= 0) return AnsiString();
    try {
        // Reached when the text ends with a separator: "a;" gives "a" and pos 3, then this call
        // gives one last empty token. An empty text ends here at once.
        if (pos > text.Length()) {
            pos = 0;
            return AnsiString();
        }
        const std::string& s = text.Str();
        std::size_t start = static_cast<std::size_t>(pos - 1);
        // An empty separator counts as not found, so the whole rest is one token.
        std::size_t at = separator.IsEmpty() ? std::string::npos : s.find(separator.Str(), start);
        if (at == std::string::npos) {
            pos = 0;
            return AnsiString(s.substr(start));
        }
        // at is 0-based and pos 1-based, hence the + 1 besides the separator's length.
        pos = static_cast<int>(at) + 1 + separator.Length();
        return AnsiString(s.substr(start, at - start));
    } catch (...) {
        // pos = 0 also ends the caller's loop after a failure; an unchanged pos would make it ask
        // for the same token again.
        pos = 0;
        return AnsiString();
    }
}

AnsiString FirstToken(const AnsiString& text, char separator) {
    std::size_t at = text.Str().find(separator);
    if (at == std::string::npos) return text;
    return AnsiString(text.Str().substr(0, at));
}

AnsiString LastToken(const AnsiString& text, char separator) {
    std::size_t at = text.Str().rfind(separator);
    if (at == std::string::npos) return text;
    return AnsiString(text.Str().substr(at + 1));
}

AnsiString WithoutFinalStops(const AnsiString& text) {
    // A text made only of stops has no last other character and gives empty text; in "fine.." the
    // last kept character is at 3, so 4 characters stay.
    const std::size_t kept = text.Str().find_last_not_of('.');
    return AnsiString(text.Str().substr(0, kept == std::string::npos ? 0 : kept + 1));
}

AnsiString AfterColon(const AnsiString& text) {
    std::string out = text.Str();
    // Windows-1252 capitals: A-Z, and the accented ones from 0xC0 (but the
    // multiplication sign); their small letters lie 0x20 above.
    const auto capital = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
    };
    if (out.empty() || !capital(static_cast<unsigned char>(out[0]))) return text;
    // The second character alone tells an acronym: "JPEG" stays as it is, while "Pagina" and a
    // single capital letter go on to be changed.
    if (out.size() > 1 && capital(static_cast<unsigned char>(out[1]))) return text;
    // The sum is made on the unsigned byte, as accented letters lie above 0x7F: 0x50 (P) becomes
    // 0x70 (p), and 0xC8 becomes 0xE8.
    out[0] = static_cast<char>(static_cast<unsigned char>(out[0]) + 0x20);
    return AnsiString(out);
}

// --- Dates --------------------------------------------------------------------

AnsiString DateToText(double date, bool checkMinimum) {
    // Values that are no date would make the formatter read garbage.
    if (!std::isfinite(date) || date == 0 || date <= kFirstDay - 1 || date >= kAfterLastDay)
        return AnsiString();
    // 01/01/1901 is day 367, so with the check 366.5 gives empty text and 367 is shown.
    if (checkMinimum && date < EarliestDate()) return AnsiString();
    return FormatDateTime("dd/mm/yyyy", date);
}

double ParseDateTime(const clsString& source) {
    // Leaves one separator for the date and one for the time: "05-03-24 14.30" becomes "05/03/24
    // 14:30", read as day 5, month 3, year 2024, 14 hours and 30 minutes. Since a dot becomes a
    // colon, it can separate only the parts of the time.
    clsString text = source.ReplaceChar('.', ':').ReplaceChar('-', '/');
    text.Trim(' ');
    if (text.IsEmpty()) return 0;
    // Shared by all calls of next, each of which goes on where the last one stopped. The fields
    // must therefore be read in the order they are written.
    int pos = 0;
    auto next = [&](char separator) {
        return quilbase::Atol32(quilbase::GetToken(text, separator, pos).c_str());
    };
    int day = next('/');
    int month = next('/');
    int year = next(' ');
    // Years 1 to 99 fall in 2001 to 2099, so 99 is 2099 and not 1999; year 0 stays 0 and is
    // refused below.
    if (year > 0 && year < 100) year += 2000;
    int hours = next(':');
    int minutes = next(':');
    int seconds = next(':');
    int milliseconds = next(':');
    if (day == 0 || month == 0 || year == 0) return 0;
    // Fields that make no real date or time answer "no date", not an exception.
    TDateTime date = 0, time = 0;
    if (!TryEncodeDate(year, month, day, date) ||
        !TryEncodeTime(hours, minutes, seconds, milliseconds, time))
        return 0;
    // The time is a fraction of a day, so 06:00 adds 0.25. This also holds before day 0, where the
    // fraction counts forward from the whole day.
    return date + time;
}

// --- Files and folders --------------------------------------------------------

std::unique_ptr<char[]> ReadFileData(const AnsiString& path, int& size) {
    size = 0;
    try {
        // A folder opens for reading on Linux, but holds no data.
        if (DirectoryExists(path)) return nullptr;
        // Denies nothing to others, so a file that another program holds open can still be read.
        TFileStream stream(path, fmOpenRead | fmShareDenyNone);
        std::int64_t length = stream.Size();
        // Room for the data, two zero bytes and the rounding must fit an int.
        if (length < 0 || length > INT_MAX - 32) return nullptr;
        int wanted = static_cast<int>(length);
        // Always leaves more than two bytes after the data: 13 bytes get 15 / 16 * 16 + 16 = 16,
        // and 14 bytes get 16 / 16 * 16 + 16 = 32. The empty brackets of the new below set them
        // all to zero, so text can be read up to its closing zero.
        int room = (wanted + 2) / 16 * 16 + 16;
        std::unique_ptr<char[]> buffer(new char[static_cast<std::size_t>(room)]());
        int done = 0;
        // One Read may give fewer bytes than asked for, so reading goes on until the data is
        // complete or nothing more comes.
        while (done < wanted) {
            int n = stream.Read(buffer.get() + done, wanted - done);
            if (n <= 0) break;
            done += n;
        }
        // The bytes really read, which are fewer than wanted if the file got shorter meanwhile. An
        // empty file gives a buffer with size 0; only a null buffer means failure.
        size = done;
        return buffer;
    } catch (...) {
        size = 0;
        return nullptr;
    }
}

bool WriteFileData(const AnsiString& path, const void* data, int count, bool createFolder,
                   clsString* why) {
    clsString raised;
    const bool written = count >= 0 && quilbase::KeepingReason(false, raised, [&] {
        // Belongs to the lambda, so the file is closed before WriteFileData returns and
        // CopyFileVerify can read it back.
        std::unique_ptr<TFileStream> stream;
        try {
            stream = std::make_unique<TFileStream>(path, fmCreate);
        } catch (const EFCreateError& e) {
            // Only a failed creation leads here. When no folder may be made, or making it fails,
            // the reason kept is that of the first attempt; an error of the second attempt goes
            // out to KeepingReason.
            if (!createFolder || !ForceDirectories(ExtractFilePath(path))) {
                raised = e.what();
                return false;
            }
            stream = std::make_unique<TFileStream>(path, fmCreate);
        }
        // A short write answers false without raising, so the reason stays empty. With null data
        // or a count of 0 the file is created, or emptied, and nothing is written.
        if (data && count > 0 && stream->Write(data, count) != count) return false;
        return true;
    });
    // Set on success too, so an old text in why never outlasts the call.
    if (why) *why = raised;
    return written;
}

bool FileMatchesData(const void* data, int size, const AnsiString& path) {
    if (!data || size < 0) return false;
    int fileSize = 0;
    std::unique_ptr<char[]> bytes = ReadFileData(path, fileSize);
    // The null check keeps an unreadable file apart from an empty one: both have size 0, but only
    // the empty one matches data of size 0.
    return bytes && fileSize == size &&
           std::memcmp(bytes.get(), data, static_cast<std::size_t>(size)) == 0;
}

bool CopyFileVerify(const AnsiString& src, const AnsiString& dst, CopyOptions options,
                    clsString* why) {
    int size = 0;
    // The whole source is in memory before the target is opened, since opening it for writing
    // empties it. When this read fails the target is not touched, and neither is why.
    std::unique_ptr<char[]> data = ReadFileData(src, size);
    if (!data) return false;
    if (options.skipIfSame && FileMatchesData(data.get(), size, dst)) return true;
    if (!WriteFileData(dst, data.get(), size, options.createFolder, why)) return false;
    // A failed comparison answers false but leaves the written file in place, with no reason in
    // why.
    return !options.verify || FileMatchesData(data.get(), size, dst);
}

AnsiString ProgramFolder() {
    return ExtractFilePath(ParamStr(0));
}

clsString UniqueName() {
    clsString stamp, tail;
    // One unit is a ten-thousandth of a day, 8.64 seconds, so names made within the same unit
    // differ only by their random tail.
    stamp.SetInt64(Now() * 10000.0, 26, 8);
    tail.SetInt(quilbase::GlobalRandom().Next(0, 32768), 26, 6);
    return stamp + tail;
}

clsString TempFolder(bool newSubfolder) {
    AnsiString root = AnsiString(GetTempFolder());
    if (root.IsEmpty()) return clsString();
    if (!newSubfolder) return ToCls(ExcludeTrailingPathDelimiter(root));
    // mkdir below makes only the last folder of a path, so the root must already be there.
    if (!ForceDirectories(root)) return clsString();
    // Two names drawn in the same tick can meet: the folder must be a new one,
    // so a name already there is drawn again.
    for (int attempt = 0; attempt < 16; ++attempt) {
        AnsiString folder = IncludeTrailingPathDelimiter(root) + ToAnsi(UniqueName());
        // mkdir fails on a name that exists, so success proves that this call made the folder; a
        // separate check beforehand could be overtaken by another program. Mode 0700 opens it to
        // its owner only.
        if (mkdir(OsPath(folder.View()).c_str(), 0700) == 0) return ToCls(folder);
        // Any other error would come back for the next name too, so only a name already taken is
        // worth another attempt.
        if (errno != EEXIST) break;
    }
    return clsString();
}

clsString TempFileName(const char* prefix, const char* extension, bool newFolder) {
    // With newFolder the folder is really created here, although the file itself is not.
    clsString folder = TempFolder(newFolder);
    if (folder.IsEmpty()) return clsString();
    clsString name = folder + "/";
    if (prefix && *prefix) name = name + prefix + ".";
    return name + quilbase::UniqueFileName(extension ? extension : "");
}

// --- Version, registry, environment -------------------------------------------

AnsiString ReadVersionString(const AnsiString& name) {
    return AnsiString(FileVersionString(name.View()));
}

AnsiString ProgramVersion(bool full) {
    AnsiString version = ReadVersionString("FileVersion");
    if (full) return version;
    return FirstToken(version, '.') + "." + LastToken(version, '.');
}

clsString RegReadString(const char* key, const char* valueName, const char* defaultValue,
                        HKEY root) {
    // Reading raises nothing: a missing key or value, or a file that does not
    // read, answers the default.
    clsString fallback(defaultValue ? defaultValue : "");
    TRegistry registry(KEY_READ);
    registry.SetRootKey(root);
    if (!registry.OpenKeyReadOnly(key)) return fallback;
    // Keeps a missing value, which gives the default, apart from one stored as empty text, which
    // is answered as empty.
    if (!registry.ValueExists(valueName)) return fallback;
    return ToCls(registry.ReadString(valueName));
}

clsString RegReadStringDefault(const char* key, const char* fallbackKey, const char* valueName,
                               const char* defaultValue, HKEY root) {
    clsString value = RegReadString(key, valueName, defaultValue, root);
    // Decided by the text alone, so a value stored as empty text also leads to fallbackKey.
    if (value.IsEmpty()) value = RegReadString(fallbackKey, valueName, defaultValue, root);
    return value;
}

bool RegWriteString(const char* key, const char* valueName, const clsString& value, HKEY root,
                    clsString* why) {
    // A registry that cannot be written leaves the setting as it was, and a
    // settings file that does not read is left as it is (TRegistry refuses
    // the write), so the user's settings are never replaced by the defaults.
    clsString reason;
    const bool written = quilbase::KeepingReason(false, reason, [&] {
        if (RegWriteStringChecked(key, valueName, value, root)) return true;
        // A key that does not open raises nothing, so this case has to supply its own reason.
        reason = "la chiave non si apre";
        return false;
    });
    // Unlike in WriteFileData, why keeps the caller's text when the write succeeds.
    if (why && !written) *why = reason;
    return written;
}

bool RegWriteStringChecked(const char* key, const char* valueName, const clsString& value,
                           HKEY root) {
    TRegistry registry;
    registry.SetRootKey(root);
    if (!registry.OpenKey(key, true)) return false;
    // Said here in the person's words: the registry's own refusal names its
    // value, which tells nobody what to do.
    if (!registry.FileReads())
        throw Exception("il file delle impostazioni non si legge e resta com'era");
    registry.WriteString(valueName, ToAnsi(value));
    registry.CloseKey();
    return true;
}

clsString GetEnvVar(const char* name) {
    std::string value;
    // A null name, a missing variable and one set to empty text all give the same answer.
    if (!name || !ReadEnvironment(name, value)) return clsString();
    return clsString(value);
}

// --- Message boxes ------------------------------------------------------------

int AppMessageBox(const AnsiString& text, bool secondButtonDefault, int flags,
                  const AnsiString& caption) {
    // The default button is a number held in a group of bits, so the old one is cleared first:
    // MB_DEFBUTTON3 (0x200) joined with MB_DEFBUTTON2 (0x100) would give 0x300, the fourth button.
    if (secondButtonDefault) flags = (flags & ~MB_DEFMASK) | MB_DEFBUTTON2;
    return ModalMessageBox(text, caption.IsEmpty() ? ApplicationTitle() : caption, flags);
}

int AppWarning(const AnsiString& text, const AnsiString& caption) {
    // No button flag means MB_OK, whose value is 0, so the box has a single OK button.
    return AppMessageBox(text, false, MB_ICONEXCLAMATION, caption);
}

int AppInformation(const AnsiString& text, const AnsiString& caption) {
    return AppMessageBox(text, false, MB_ICONINFORMATION, caption);
}

// --- Mail ---------------------------------------------------------------------

namespace {

// The field on one line: each line end becomes "|".
clsString OneLine(const clsString& field) {
    clsString out;
    const char* s = field.c_str();
    const int n = field.Length();
    // Runs by length and not up to a NUL, so a NUL inside the field does not cut it short.
    for (int i = 0; i < n; ++i) {
        if (s[i] == '\r' || s[i] == '\n') {
            // Skips the LF of a CR LF pair so that the pair gives one bar: "a\r\nb\n\nc" becomes
            // "a|b||c".
            if (s[i] == '\r' && i + 1 < n && s[i + 1] == '\n') ++i;
            out += '|';
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace

clsString MailCommandText(const clsString& to, const clsString& cc, const clsString& hiddenCc,
                          const clsString& subject, const clsString& body) {
    // The lines follow the command file's order, not the parameters': subject and body come before
    // the addresses. A new field must go through OneLine as well, or a line break in it would
    // start a line of its own.
    return "command=send\r\nsilent=true\r\nsubject=" + OneLine(subject) +
           "\r\nbody=" + OneLine(body) + "\r\nto=" + OneLine(to) + "\r\ncc=" + OneLine(cc) +
           "\r\nhidden_cc=" + OneLine(hiddenCc) + "\r\n";
}

bool SendMail(const clsString& to, const clsString& cc, const clsString& hiddenCc,
              const clsString& subject, const clsString& body) {
    AnsiString program = ProgramFolder() + kMailProgramName;
    // Checked before anything is written, so a missing mail program leaves no command file behind.
    if (!FileExists(program)) return false;
    clsString file = TempFileName("quil", "txt", false);
    if (file.IsEmpty()) return false;
    clsString text = MailCommandText(to, cc, hiddenCc, subject, body);
    if (!text.SaveToFile(file, true)) return false;
    // The quotes keep a path with blanks together as one argument. True means that the mail
    // program was started, not that the mail went out.
    return ShellOpen(program, ToAnsi(quilbase::Quote(file, '"')), 0, nullptr);
}

// --- Acceptance texts ---------------------------------------------------------

clsString AcceptanceText(int index) {
    switch (index) {
    case 0:
        // Accented letters are written as Windows-1252 bytes. A hex escape takes in every hex
        // digit that follows it, so a letter from a to f or a digit right after one needs the
        // literal to be split there.
        return "INFORMATIVA SULLA RISERVATEZZA E LIMITAZIONE DI RESPONSABILIT\xC0\r\n\r\n"
               "I dati inseriti nel programma (anagrafiche dei condomini, letture dei "
               "contatori, importi delle bollette) restano sul computer dell'utente e non "
               "vengono trasmessi a terzi senza una sua richiesta esplicita. L'utente \xE8 "
               "titolare del trattamento dei dati che inserisce ed \xE8 tenuto a raccoglierli "
               "e conservarli nel rispetto del Regolamento (UE) 2016/679 (GDPR).\r\n\r\n"
               "Il programma \xE8 fornito cos\xEC com'\xE8. I riparti calcolati vanno "
               "controllati dall'utente prima di essere comunicati: l'autore non risponde di "
               "danni diretti o indiretti derivanti dall'uso del programma, da errori nei "
               "dati inseriti o da risultati non verificati, salvo i casi di dolo o colpa "
               "grave previsti dalla legge.\r\n\r\n"
               "Per accettare premere il pulsante S\xEC; per rifiutare premere il pulsante No.";
    case 2:
        return "NOMINA A RESPONSABILE TEMPORANEO DEL TRATTAMENTO DEI DATI\r\n\r\n"
               "Ai sensi dell'articolo 28 del Regolamento (UE) 2016/679 (GDPR), l'utente, "
               "titolare del trattamento, nomina il tecnico che presta l'assistenza "
               "responsabile temporaneo del trattamento dei dati personali contenuti "
               "nell'archivio, limitatamente alla durata dell'assistenza remota e al "
               "controllo degli archivi inviati per la verifica.\r\n\r\n"
               "Il tecnico tratter\xE0 i dati al solo scopo di risolvere il problema "
               "segnalato, non li comunicher\xE0 a terzi, non ne conserver\xE0 copia oltre il "
               "tempo necessario e canceller\xE0 gli archivi ricevuti al termine del "
               "controllo.\r\n\r\n"
               "Per accettare premere il pulsante S\xEC; per rifiutare premere il pulsante No.";
    default:
        // Index 1 ends here too, as do negative numbers; callers can tell by the empty text that
        // there is nothing to accept.
        return clsString();
    }
}
