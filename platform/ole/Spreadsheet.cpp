/*
 * Answers late-bound automation calls through a chain of small objects, each reached by calling
 * Invoke on the one before: application, workbooks, workbook, worksheet, range. Every Invoke first
 * passes Resolve, which raises on a bad call and otherwise tells which listed member was meant.
 * One AppState follows the whole chain, while each opened workbook has one SheetData that its
 * worksheet and range objects share, so they see each other's formats and pastes. A paste runs
 * from the clipboard through PutText to WriteWorkbookFile and leaves the file's path in AppState.
 * Only a later put of Visible opens that file, so the paste has to come first.
 */
#include "platform/ole/Spreadsheet.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Paths.h"
#include "platform/ole/Comobj.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "win/Winenv.h"
#include "win/Winfile.h"
#include "win/Winpath.h"
#include "win/Winshell.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// What every object of one application shares.
struct AppState {
    // Kept for the get to answer. A paste made while it is true opens nothing by itself; the next
    // put of true does.
    bool visible = false;
    // The file of the last paste, until the opener has been handed it.
    AnsiString unshown;
};

// A number format put on a rectangle of cells (rows and columns from 0).
struct FormatArea {
    // All four bounds are inclusive: a single cell has top == bottom and left == right.
    int top;
    int left;
    int bottom;
    int right;
    AnsiString format;
};

// One per Workbook object, so asking twice for ActiveSheet gives two objects over the same cells.
struct SheetData {
    TSheetCells cells;
    // Later areas lie over earlier ones; a cell in none has kGeneralFormat.
    std::vector<FormatArea> formats;
};

constexpr const char* kGeneralFormat = "General";

// The number format of the cell.
const char* FormatAt(const std::vector<FormatArea>& formats, int row, int column) {
    // The search starts at the newest area, so the first hit is the one lying on top. The answer
    // points into that area's string and has to be used before formats changes.
    for (auto it = formats.rbegin(); it != formats.rend(); ++it) {
        if (row >= it->top && row <= it->bottom && column >= it->left && column <= it->right)
            return it->format.c_str();
    }
    return kGeneralFormat;
}

// How a member may be called. Declared members are known by name and fail.
enum class Access { Method, Get, GetPut, Declared };

// The argument bounds hold for gets and methods. A put ignores them and takes exactly one value.
struct Member {
    const char* name;
    Access access;
    int minArgs;
    int maxArgs;
};

// A call resolved against an object's members: which member, and whether it
// puts a value.
struct Resolved {
    // The position in the list handed to Resolve. Callers compare it with fixed numbers, so
    // reordering a list means changing those numbers too.
    int index;
    bool put;
};

// Checks a call against the members; raises what does not fit. Gets may be
// called as methods too, as automation servers let them.
Resolved Resolve(std::initializer_list<Member> members, const AnsiString& name, WORD kinds,
                 std::size_t argCount) {
    int index = 0;
    for (const Member& member : members) {
        if (!SameText(name, member.name)) {
            ++index;
            continue;
        }
        const int count = static_cast<int>(argCount);
        switch (member.access) {
        case Access::Declared:
            // Raised before the kind and the argument count are looked at, so a caller needs no
            // branch for a declared member.
            throw EOleError("Not implemented: " + name);
        case Access::Method:
            if (!(kinds & DISPATCH_METHOD)) throw EOleError("Member not found: " + name);
            break;
        case Access::GetPut:
            // A put is looked for first, so it wins when kinds carries several bits. NumberFormat
            // put with one value gives {1, true}, although its maxArgs is 0.
            if (kinds & DISPATCH_PROPERTYPUT) {
                if (count != 1) throw EOleError("Invalid number of parameters: " + name);
                return {index, true};
            }
            [[fallthrough]];
        case Access::Get:
            // A put on a member that is only a Get, such as Range, has no matching bit and ends
            // here.
            if (!(kinds & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)))
                throw EOleError("Member not found: " + name);
            break;
        }
        if (count < member.minArgs || count > member.maxArgs)
            throw EOleError("Invalid number of parameters: " + name);
        return {index, false};
    }
    throw EOleError("Unknown name: " + name);
}

// A name for the next workbook in the temporary folder, made as an empty
// file so that no other file can have it.
AnsiString NewWorkbookPath() {
    const std::string folder = GetTempFolder();
    AnsiString path;
    // Starting at EEXIST lets the first try run. After that only a name already taken leads to
    // another try, up to 16; any other reason, such as a missing folder, ends the loop at once.
    int error = EEXIST;
    for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt) {
        path = AnsiString(folder + quilbase::UniqueFileName("xlsx").ToStd());
        // O_EXCL makes the check for an existing file and the creation one step, so two programs
        // cannot both get the name. Mode 0600 keeps the file to its owner.
        const int fd =
            open(OsPath(path.View()).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // The empty file goes on holding the name; WriteWorkbookFile opens it again by path.
            close(fd);
            return path;
        }
        error = errno;
    }
    // The name of the last try, with why the system refused it.
    throw EWorkbookError(path, std::strerror(error));
}

// A failing clipboard is turned into EOleError, the error automation callers expect. A clipboard
// without text is no failure here: it gives an empty string, which PasteSpecial then refuses.
AnsiString ClipboardText() {
    try {
        if (Clipboard()->HasFormat(CF_TEXT)) return Clipboard()->AsText();
    } catch (const std::exception& e) {
        throw EOleError(AnsiString("The clipboard cannot be read: ") + e.what());
    }
    return AnsiString();
}

// Puts the pieces of text (lines at LF, cells at TAB) into cells from the
// top-left cell.
void PutText(std::string_view text, int top, int left, const std::vector<FormatArea>& formats,
             TSheetCells& cells) {
    int row = top;
    // The loop ends once nothing is left, so a closing LF starts no extra row: "a\n" fills one
    // row, while "a\n\nb" takes three and clears a cell in the middle one.
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The limits are checked as the text is walked, so a throw can leave cells partly changed.
        // The caller therefore passes a copy.
        if (row >= kSheetRows) throw EOleError("The pasted text has more rows than the sheet");
        int column = left;
        // There is no end condition because even an empty line has one piece. From column 2,
        // "A\t\tB" puts A in column 2, clears 3 and puts B in 4.
        for (std::size_t start = 0;; ++column) {
            const std::size_t tab = line.find('\t', start);
            // Without a further TAB the count is larger than the line, and substr cuts it to the
            // line's end.
            const std::string_view piece = line.substr(start, tab - start);
            if (column >= kSheetColumns)
                throw EOleError("The pasted text has more columns than the sheet");
            if (piece.size() > static_cast<std::size_t>(kCellTextLimit))
                throw EOleError("A pasted text is longer than a cell holds");
            if (piece.empty()) {
                cells.erase({row, column});
            } else {
                TSheetCell cell{AnsiString(piece)};
                // The format is asked first, so under "@" the text is never parsed: "007" stays
                // text there and becomes 7 elsewhere.
                cell.isNumber = std::strcmp(FormatAt(formats, row, column), kTextFormat) != 0 &&
                                ReadPlainNumber(piece, cell.number);
                cells[{row, column}] = std::move(cell);
            }
            if (tab == std::string_view::npos) break;
            start = tab + 1;
        }
        ++row;
    }
}

class Range : public IDispatch {
public:
    Range(std::shared_ptr<AppState> app, std::shared_ptr<SheetData> sheet, FormatArea area)
        : app_(std::move(app)), sheet_(std::move(sheet)), area_(std::move(area)) {}

    Variant Invoke(const AnsiString& name, WORD kinds, const std::vector<Variant>& args,
                   LCID) override {
        const Resolved call = Resolve(
            {{"PasteSpecial", Access::Method, 0, 0}, {"NumberFormat", Access::GetPut, 0, 0}}, name,
            kinds, args.size());
        if (call.index == 1) {
            if (!call.put)
                return Variant(WideString(FormatAt(sheet_->formats, area_.top, area_.left)));
            // Resolve lets a put through only with exactly one argument, so args[0] exists.
            PutFormat(args[0].AsText().ToAnsi());
            return Variant();
        }
        const AnsiString text = ClipboardText();
        if (text.IsEmpty()) throw EOleError("The clipboard holds no text to paste");
        // PutText and the file writing can both throw, so they work on a copy, which replaces the
        // sheet's cells only once the file is written.
        TSheetCells cells = sheet_->cells;
        PutText(text.View(), area_.top, area_.left, sheet_->formats, cells);
        // Made after PutText has accepted the text, so a refused paste leaves no empty file
        // behind.
        const AnsiString path = NewWorkbookPath();
        WriteWorkbookFile(path, cells);
        sheet_->cells = std::move(cells);
        // This replaces the path of an earlier paste not yet shown. Each file holds the whole
        // sheet, so the newest one also has what the earlier pastes left.
        app_->unshown = path;
        return Variant();
    }

private:
    // The areas that the new one covers whole are dropped: they show nowhere.
    void PutFormat(const AnsiString& format) {
        // Formatting the same range again and again thus keeps one area. An old area that is only
        // partly covered stays, since its other cells still show its format.
        std::erase_if(sheet_->formats, [this](const FormatArea& old) {
            return old.top >= area_.top && old.bottom <= area_.bottom && old.left >= area_.left &&
                   old.right <= area_.right;
        });
        FormatArea area = area_;
        area.format = format;
        sheet_->formats.push_back(std::move(area));
    }

    std::shared_ptr<AppState> app_;
    std::shared_ptr<SheetData> sheet_;
    FormatArea area_; // no format of its own
};

class Worksheet : public IDispatch {
public:
    Worksheet(std::shared_ptr<AppState> app, std::shared_ptr<SheetData> sheet)
        : app_(std::move(app)), sheet_(std::move(sheet)) {}

    Variant Invoke(const AnsiString& name, WORD kinds, const std::vector<Variant>& args,
                   LCID) override {
        Resolve({{"Range", Access::Get, 1, 2}}, name, kinds, args.size());
        // The bounds start inside out, so the first cell sets all four and the corners may come in
        // either order: "C5" and "A2" give rows 1 to 4 and columns 0 to 2. One argument gives a
        // single cell.
        FormatArea area{kSheetRows, kSheetColumns, -1, -1, AnsiString()};
        for (const Variant& arg : args) {
            const AnsiString address = arg.AsText().ToAnsi();
            int row = 0;
            int column = 0;
            // Each argument is one cell; "A1:B2" in a single text is refused at the colon.
            if (!ReadCellAddress(address, row, column))
                throw EOleError("Range: \"" + address + "\" is not a cell");
            area.top = std::min(area.top, row);
            area.left = std::min(area.left, column);
            area.bottom = std::max(area.bottom, row);
            area.right = std::max(area.right, column);
        }
        return Variant(std::make_shared<Range>(app_, sheet_, std::move(area)));
    }

private:
    std::shared_ptr<AppState> app_;
    std::shared_ptr<SheetData> sheet_;
};

class Workbook : public IDispatch {
public:
    explicit Workbook(std::shared_ptr<AppState> app)
        : app_(std::move(app)), sheet_(std::make_shared<SheetData>()) {}

    Variant Invoke(const AnsiString& name, WORD kinds, const std::vector<Variant>& args,
                   LCID) override {
        // The result is not needed: SaveAs and Close raise inside Resolve, so a return means
        // ActiveSheet.
        Resolve({{"ActiveSheet", Access::Get, 0, 0},
                 {"SaveAs", Access::Declared, 0, 0},
                 {"Close", Access::Declared, 0, 0}},
                name, kinds, args.size());
        return Variant(std::make_shared<Worksheet>(app_, sheet_));
    }

private:
    std::shared_ptr<AppState> app_;
    std::shared_ptr<SheetData> sheet_;
};

class Workbooks : public IDispatch {
public:
    explicit Workbooks(std::shared_ptr<AppState> app) : app_(std::move(app)) {}

    Variant Invoke(const AnsiString& name, WORD kinds, const std::vector<Variant>& args,
                   LCID) override {
        Resolve({{"Open", Access::Method, 1, 1}, {"Add", Access::Declared, 0, 0}}, name, kinds,
                args.size());
        const AnsiString path = args[0].AsText().ToAnsi();
        OsFileInfo info;
        if (!OsStat(path.View(), info) || !info.isFile)
            throw EOleError("Open: \"" + path + "\" could not be found");
        // Each Open makes a workbook with its own sheet, even for the same path.
        return Variant(std::make_shared<Workbook>(app_));
    }

private:
    std::shared_ptr<AppState> app_;
};

class Application : public IDispatch {
public:
    Variant Invoke(const AnsiString& name, WORD kinds, const std::vector<Variant>& args,
                   LCID) override {
        const Resolved call = Resolve({{"Visible", Access::GetPut, 0, 0},
                                       {"Workbooks", Access::Get, 0, 0},
                                       {"Quit", Access::Declared, 0, 0}},
                                      name, kinds, args.size());
        // Quit never returns from Resolve, so past this line the member is Visible.
        if (call.index == 1) return Variant(std::make_shared<Workbooks>(app_));
        if (!call.put) return Variant(app_->visible);
        const Variant& value = args[0];
        // An integer counts as true when it is not 0, so both 1 and automation's usual -1 work.
        app_->visible = value.VType() == varInteger ? value.AsInt() != 0 : value.AsBool();
        if (app_->visible && !app_->unshown.IsEmpty()) Show();
        return Variant();
    }

private:
    void Show() {
        // ShellExecute reports success with a value above 32. The path is cleared only then, so
        // after a failure it stays and the next put of true tries again.
        const std::intptr_t answer =
            ShellExecute(nullptr, "open", app_->unshown.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        if (answer <= 32) throw EOleError("The workbook " + app_->unshown + " cannot be shown");
        app_->unshown = AnsiString();
    }

    std::shared_ptr<AppState> app_ = std::make_shared<AppState>();
};

} // namespace

std::shared_ptr<IDispatch> NewSpreadsheetApplication() {
    return std::make_shared<Application>();
}

// number is set only when the whole text converts; each false return leaves it as it was.
bool ReadPlainNumber(std::string_view text, double& number) {
    std::size_t i = text.starts_with('-') ? 1 : 0;
    const std::size_t whole = i;
    while (i < text.size() && quilbase::IsAsciiDigit(text[i]))
        ++i;
    // At least one digit has to stand before the point, so "", "-" and ".5" are refused; the check
    // below refuses "5." likewise.
    if (i == whole) return false;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fraction = ++i;
        while (i < text.size() && quilbase::IsAsciiDigit(text[i]))
            ++i;
        if (i == fraction) return false;
    }
    if (i != text.size()) return false;
    // Significant digits run from the first non-zero digit to the last one.
    const std::size_t first = text.find_first_of("123456789");
    if (first != std::string_view::npos) {
        const std::size_t last = text.find_last_of("123456789");
        std::size_t digits = last - first + 1;
        // A point between the two digits was counted with them: "1.25" spans 4 characters but has
        // 3 digits.
        if (text.find('.', first) < last) --digits;
        if (digits > 15) return false;
    }
    // from_chars ignores the locale, so '.' is the decimal point everywhere. A 1 followed by 400
    // zeros passes the digit count but fails here as out of range.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool ReadCellAddress(const AnsiString& address, int& row, int& column) {
    const std::string_view text = address.View();
    std::size_t i = 0;
    int letters = 0;
    for (; i < text.size(); ++i) {
        // Clearing this bit turns digits into codes below 'A', so they end the letters.
        const char c = static_cast<char>(text[i] & ~0x20); // ASCII upper case
        if (c < 'A' || c > 'Z') break;
        // Counts in base 26 without a zero: A is 1, Z is 26, AA is 27 and XFD is 16384, the last
        // column. Checking the limit at each letter keeps a long run from overflowing the int.
        letters = letters * 26 + (c - 'A' + 1);
        if (letters > kSheetColumns) return false;
    }
    if (i == 0) return false;
    const std::size_t digits = i;
    int number = 0;
    for (; i < text.size() && quilbase::IsAsciiDigit(text[i]); ++i) {
        number = number * 10 + (text[i] - '0');
        if (number > kSheetRows) return false;
    }
    // Refuses a missing row, anything after the digits, and row 0. "B3" passes and gives row 2,
    // column 1; both outputs are written only on success.
    if (i == digits || i != text.size() || number < 1) return false;
    row = number - 1;
    column = letters - 1;
    return true;
}
