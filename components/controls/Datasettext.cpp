// Datasettext: rows of TZorvanDataSet in and out as text: a text file, a
// list of lines, the clipboard (declared in Zorvandataset.h). The lines are
// the table engine's: values separated by TAB (or ";"), read and written by
// the engine; the data set adds its guards, its field rules (every line
// checked before any is merged) and the reload after a merge.
//
// A paste reads the clipboard's text, where lines end with CR LF (the
// layer's clipboard gives a text without CR its CR LFs), and cuts it there
// and at a byte 0x01, which stands for the break while the text is cut; a
// lone CR or LF inside a value stays in its line:
//
//   clipboard text    header "H"          lines handed to MergeFromList
//   "a\tb\r\nc"       none                "a\tb", "c"
//   "a\tb\r\nc"       "H"                 "H", "a\tb", "c"
//   "a\r\n\r\nb\r\n"  none                "a", "", "b" (a break at the end
//                                         adds no line)
//   ""                any                 nothing: false
#include "components/controls/Zorvandataset.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "utilities/core/Utilitiescomuni.h"

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsString;
using quilbase::clsStrings;

namespace {

// The line break of the clipboard's text, and the byte that stands for it.
const char* const kCrLf = "\r\n";
constexpr char kLineMark = '\x01';
const char kLineMarkText[] = {kLineMark, '\0'};

} // namespace

bool TZorvanDataSet::MergeFromTxt(const clsString& path, zorvan::TextMergeOptions options) {
    // A file that does not read, or was cut short (its last line has no
    // line end), is the engine's to refuse whole. The lines of one that
    // reads go to the engine as the field rules read them.
    FMergeRefusal = AnsiString();
    clsString text;
    if (!CanChangeRows() || text.LoadFromFile(path) <= 0 || text.View().back() != '\n')
        return WriteAndReload([&] {
            return FZorvanArchive->SqlMergeFromTxt(Handle(), path, options.trim,
                                                   options.withHeader, options.clearFirst,
                                                   options.unpivot);
        });
    clsCStrings read;
    FMergeRefusal = LinesRefusal(clsCStrings(text), options, "file", &read);
    if (!FMergeRefusal.IsEmpty()) return false;
    return WriteAndReload([&] {
        return FZorvanArchive->SqlMergeFromList(Handle(), read, options.trim, options.withHeader,
                                                options.clearFirst, options.unpivot);
    });
}

bool TZorvanDataSet::MergeFromList(const clsCStrings& lines, zorvan::TextMergeOptions options) {
    FMergeRefusal = AnsiString();
    if (!CanChangeRows()) return false;
    clsCStrings read;
    FMergeRefusal = LinesRefusal(lines, options, "testo", &read);
    if (!FMergeRefusal.IsEmpty()) return false;
    return WriteAndReload([&] {
        return FZorvanArchive->SqlMergeFromList(Handle(), read, options.trim, options.withHeader,
                                                options.clearFirst, options.unpivot);
    });
}

bool TZorvanDataSet::MergeFromClipboard(bool trim, bool unpivot, const clsString& header) {
    TClipboard* clipboard = Clipboard();
    if (!clipboard->HasFormat(CF_TEXT)) return false;
    clsString text = ToCls(clipboard->AsText());
    if (text.IsEmpty()) return false;
    // Joined with the clipboard's own line break, the header is a line of
    // its own; with a bare LF it would swallow the first data line.
    if (!header.IsEmpty()) text = header + kCrLf + text;
    text.Replace(kCrLf, kLineMarkText);
    const clsCStrings lines(text, kLineMark);
    if (lines.Count() < 1) return false;
    return MergeFromList(lines, {.trim = trim, .unpivot = unpivot || !header.IsEmpty()});
}

bool TZorvanDataSet::SaveToTxt(const clsString& path, TextExportOptions o,
                               const clsCInts& rows) const {
    if (!FZorvanArchive || !GetConnected()) return false;
    return FZorvanArchive->SqlSaveToTxt(Handle(), path, o.trim, o.mode, o.listedOnly, rows,
                                        o.header);
}

bool TZorvanDataSet::SaveToList(clsStrings& out, TextExportOptions o, const clsCInts& rows) const {
    if (!FZorvanArchive || !GetConnected()) return false;
    return FZorvanArchive->SqlSaveToList(Handle(), out, o.trim, o.mode, o.listedOnly, rows,
                                         o.header);
}
