/*
 * Prints a template once for each band of variables, and explains in words why a formula or a page
 * layout would not work. Print has Prepare fill the bands, then for each one opens a variable
 * scope, defines the band's values and lets PrintCells evaluate the template's cells and place
 * them on the grid. PrintCells calls itself for cells that refer to another template, passing its
 * position down and sharing the page counters. Cursors stay open in a cache for the whole print,
 * and the rows read through them are kept beside them, so later bands only evaluate formulas
 * again. PageRefusal and WhyUnreadable draw nothing and answer an empty text when they find no
 * fault.
 */
#include "print/Clsstampamodulo.h"

#include "QuilBase/Numbertext.h"
#include "QuilBase/Scopes.h"
#include "components/data/Formulaletta.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"
#include "expr/Clsparser.h"
#include "platform/vcl/core/Sysutils.h"
#include "print/Quilgrid.h"
#include "utilities/core/Utilitiescomuni.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <exception>
#include <string>

using quilbase::clsString;
using quilbase::clsStrings;
using quilbase::Decimal;

namespace {

// Closes every cursor of the cache when the print leaves, by any way.
class CursorsClosed {
public:
    // Keeps references only, so the archive and the cache must both outlive the guard.
    CursorsClosed(TZorvanArchive& archive, clsStampaModulo::CursorCache& cache)
        : archive_(archive), cache_(cache) {}
    ~CursorsClosed() {
        for (int i = 0; i < cache_.Count(); ++i) {
            const int* handle = cache_.GetValue(i);
            if (!handle) continue;
            quilbase::Quietly([&] { archive_.SqlClose(*handle); });
        }
        cache_.Clear(true);
    }
    CursorsClosed(const CursorsClosed&) = delete;
    CursorsClosed& operator=(const CursorsClosed&) = delete;

private:
    TZorvanArchive& archive_;
    clsStampaModulo::CursorCache& cache_;
};

// A position as the grid takes it: the nearest int.
int Clamped(std::int64_t value) {
    // Callers add in 64 bits and come back to int here: 2147483600 + 100 becomes 2147483647, where
    // an int sum would overflow.
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// A length or a count within a sentence, grouped: "2.050".
clsString Count(int value) {
    return quilbase::KindText(quilbase::NumberKind::kCount, value);
}

// The archive's value of the formula; an evaluation error gives the empty text.
clsString Evaluate(TZorvanArchive& archive, const clsString& formula) {
    // One formula that fails leaves its own cell without text instead of ending the print. For a
    // reference to another template the empty text reads as key 0, so nothing is nested.
    try {
        return archive.Compute(formula);
    } catch (const std::exception&) {
        return clsString();
    }
}

// The variables of a band where it stands: its page and its place on the
// page (both from 1), then its own, in the scope the caller holds.
void DefineBand(TZorvanArchive& archive, int page, int slot, const clsStrings* band) {
    archive.AddVariable2("_page", Decimal(page));
    archive.AddVariable2("_band", Decimal(slot));
    // A null band defines only the two positions; a variable without a value is defined as empty
    // text, not left out.
    for (int v = 0; band && v < band->Count(); ++v) {
        const clsString* value = band->GetValue(v);
        archive.AddVariable2(band->KeyAt(v), value ? *value : clsString());
    }
}

} // namespace

// Reads the text with the band's variables in place, as if it stood first on page 1, and turns the
// reading's error code into a sentence. Empty means nothing to object to.
clsString clsStampaModulo::WhyUnreadable(TZorvanArchive& archive, const clsStrings* band,
                                         const clsString& text) {
    clsString blank(text);
    // Besides letting blank cells pass, this guarantees that t below has at least one character,
    // without which the clamp would have an upper bound of -1.
    if (blank.Trim().IsEmpty()) return clsString();
    TZorvanArchive::ExpressionReading reading;
    {
        // The trial variables live only in this block, while reading is declared outside it so
        // that the result outlasts them.
        TZorvanVariableScope scope(&archive);
        DefineBand(archive, 1, 1, band);
        reading = archive.ReadExpression(text);
    }
    const std::string t = text.ToStd();
    // An error reported at the end of the text is moved back onto its last character: for five
    // characters, position 5 becomes 4, and the sentence, which counts from 1, says 5.
    const auto at = static_cast<std::size_t>(
        std::clamp(reading.position, 0, static_cast<int>(t.size()) - 1));
    clsString why;
    if (reading.code == zorvan::kErrUnknownVariable) {
        // Without a band there is no list of names to judge by, so an unknown variable is not
        // reported.
        if (!band) return clsString();
        why = "\"" + clsString(formule::NomeIn(t, at).c_str()) +
              "\" non \xE8 una variabile della stampa (un testo va scritto tra apici)";
    } else {
        why = formule::PercheNonSiLegge(reading.code, t, at);
        // Read to its end: whatever else fails depends on a band's values.
        if (why.IsEmpty()) return clsString();
    }
    return "una formula che la stampa sa leggere, e questa si interrompe al carattere " +
           Decimal(static_cast<int>(at) + 1) + ", dove " + why;
}

clsStampaModulo::~clsStampaModulo() = default;

// Measures from the top and left margins to the far edges of the sheet. The height is that of the
// tightest band, which is the last one, since it has only what the others leave.
clsStampaModulo::Room clsStampaModulo::CellRoom(const TQuilPrinter& page) {
    Room r;
    r.width = std::max(0, page.RealPageWidth() - page.PageLeftMargin());
    r.sheetHeight = std::max(0, page.RealPageHeight() - page.PageTopMargin());
    r.height = r.sheetHeight;
    const std::int64_t bands = page.PageVerticalBands(), band = page.PageVerticalBandDmm();
    r.banded = bands > 1 && band > 0;
    // With 3 bands of 900 on a height of 2500, the last band has 2500 - 1800 = 700, so 700 is the
    // height; on 2800 it would have 1000 and the band's own 900 decides. Bands that start past the
    // sheet give 0.
    if (r.banded)
        r.height = Clamped(std::clamp<std::int64_t>(
            std::min(band, r.sheetHeight - (bands - 1) * band), 0, r.sheetHeight));
    return r;
}

namespace {

// A template cell as the person wrote it: its text, a quoted text without
// its quotes; its place follows the name.
clsString TemplateCellName(const clsString& testo) {
    std::string t = testo.ToStd();
    // Only a single quoted text loses its quotes: 'Totale' becomes Totale, while 'a'+'b' has a
    // quote in the middle and is kept whole.
    if (t.size() >= 2 && t.front() == '\'' && t.back() == '\'' &&
        t.find('\'', 1) == t.size() - 1)
        t = t.substr(1, t.size() - 2);
    const clsString name = CellTextName(clsString(t.c_str()));
    return name.IsEmpty() ? clsString("senza testo") : name;
}

} // namespace

// Checks the template's own cells against the page of the attached grid and returns up to three
// paragraphs: cells too wide, cells too low, and a last band cut by the sheet. Cells of templates
// reached by reference are not looked at.
clsString clsStampaModulo::PageRefusal() {
    if (!Printer || !Archive || idModulo == 0) return clsString();
    const Room room = CellRoom(*Printer);
    const int bands = Printer->PageVerticalBands(), band = Printer->PageVerticalBandDmm();
    // The first cell of each fault, and how many more have it.
    struct Fault {
        clsString first;
        int others = -1;
        void Add(const clsString& why) {
            // Starting from -1, the first fault brings the count to 0 and keeps its text; a third
            // one brings it to 2, said as "e altre 2 celle".
            if (++others == 0) first = why;
        }
        clsString Said() const {
            if (others < 0) return clsString();
            return first + (others == 0 ? clsString(".")
                                         : " (e altre " + Count(others) +
                                               (others == 1 ? " cella)." : " celle)."));
        }
    } across, down;
    int lowest = 0;
    const int h = Archive->SqlQuery(
        clsString("select * from ZSYSCELLEMODULO where idModulo=") + Decimal(idModulo), clsString());
    if (h < 0) return clsString();
    for (Archive->SqlFirst(h); !Archive->SqlEof(h); Archive->SqlNext(h)) {
        const auto read = [&](const char* field) {
            return Archive->SqlGetIntFieldByName(h, field, kPlainField);
        };
        const int x = read("X"), y = read("Y"), w = read("W"), height = read("H");
        // A cell with neither width nor height covers no area, so it cannot leave the sheet.
        if (w <= 0 && height <= 0) continue;
        const clsString name =
            TemplateCellName(Archive->SqlGetTextFieldByName(h, "Testo", kPlainField));
        // A cell may end exactly on the edge: with a room of 2000, X 1400 and W 600 pass, X 1500
        // and W 600 do not. The sum is made in 64 bits so that large stored values cannot wrap and
        // pass.
        if (x < 0 || std::int64_t(x) + w > room.width)
            across.Add("La cella " + name + " (X " + Count(x) + ", larga " + Count(w) +
                       ") uscirebbe dal foglio, che dal margine sinistro \xE8 largo " +
                       Count(room.width) + " decimi di mm");
        const std::int64_t bottom = std::int64_t(y) + height;
        lowest = Clamped(std::max<std::int64_t>(lowest, bottom));
        // In its band: the last band's place is said once, below.
        const int within = room.banded ? band : room.sheetHeight;
        if (y < 0 || bottom > within)
            down.Add("La cella " + name + " (Y " + Count(y) + ", alta " + Count(height) + ") " +
                     (room.banded ? "uscirebbe dalla sua scheda, alta " + Count(band)
                                  : clsString("uscirebbe dal foglio, che dal margine superiore "
                                              "\xE8 alto ") +
                                        Count(room.sheetHeight)) +
                     " decimi di mm");
    }
    quilbase::Quietly([&] { Archive->SqlClose(h); });
    clsString why = across.Said();
    const auto paragraph = [&why](const clsString& more) {
        if (more.IsEmpty()) return;
        why += (why.IsEmpty() ? "" : "\n\n") + more;
    };
    paragraph(down.Said());
    // The bands of a page whose cells fit the band: the last that reaches
    // past the sheet is cut on every page.
    if (room.banded && lowest > 0 && lowest <= band &&
        (std::int64_t(bands) - 1) * band + lowest > room.sheetHeight) {
        // With 3 bands of 900, a sheet of 2500 and cells down to 800, the third band would end at
        // 2600. (2500 - 800) / 900 + 1 gives 2 bands that fit, so the sentence names band 3.
        const int fit =
            lowest > room.sheetHeight ? 0 : (room.sheetHeight - lowest) / band + 1;
        paragraph("La scheda " + Count(fit + 1) + " di ogni pagina uscirebbe dal foglio: "
                  "dal margine superiore il foglio \xE8 alto " + Count(room.sheetHeight) +
                  " decimi di mm e tiene " + Count(fit) + (fit == 1 ? " scheda" : " schede") +
                  " delle " + Count(bands) + " a " + Count(band) +
                  " decimi di mm l'una dall'altra, con le celle del modulo alte fino a " +
                  Count(lowest) + ".");
    }
    return why;
}

// The bands must be filled by Prepare before they are counted, and Preview comes last, when all
// cells are placed. Without a template key or an archive the band loop is skipped, but Prepare and
// Preview still run and the answer is true.
bool clsStampaModulo::Print(int id) {
    if (!Printer) return false;
    Printer->SetHeader(clsString(), -1, clsString(), 0, AnsiString(), ppStretch, 0, 0);
    Printer->SetFooter(clsString(), -1, AnsiString(), ppStretch, 0, 0);
    Bands.Clear(true);
    // A print left by an exception skips the clearing at its end, so the rows it had read are
    // dropped here.
    cursorCells_.clear();
    Printer->ShowFirstPage();
    Prepare(id);
    if (idModulo != 0 && Archive) {
        const int perPage = Printer->PageVerticalBands();
        const int bandHeight = Printer->PageVerticalBandDmm();
        int slot = 0;
        int page = 0;
        CursorCache cache(true);
        // Declared after the cache so that it is destroyed first: its destructor still needs the
        // handles the cache holds.
        CursorsClosed closed(*Archive, cache);
        const int count = Bands.Count();
        for (int j = 0; j < count; ++j) {
            int lastPagina = 0;
            // Asked before the band's variable scope opens. A refusal ends the loop, and the bands
            // already placed are still shown.
            if (!AcceptBand(j + 1, count)) break;
            // One scope for each band, opened before DefineBand, keeps one band's variables from
            // reaching the next.
            TZorvanVariableScope scope(Archive);
            clsStrings* band = Bands.GetValue(j);
            DefineBand(*Archive, page + 1, slot + 1, band);
            if (band) {
                const int* key = Bands.GetKey(j);
                // The band's key travels to the grid on an empty cell without size, in the
                // argument that PrintCells fills with 0.
                if (key && *key != 0)
                    Printer->AddFreeCell(clsString(), page, 0, TRect(0, 0, 0, 0), 0, 0, *key,
                                         clsString());
                PrintCells(cache, idModulo, 0, 0, Clamped(std::int64_t(slot) * bandHeight),
                           lastPagina, page);
            }
            // A non-zero lastPagina means the band ended on a numbered page of its template, so
            // the next band starts on a new page. Otherwise bands fill the page first: with 3 per
            // page, the fourth goes to slot 0 of the next one. A null band prints nothing but
            // still takes its slot.
            if (lastPagina != 0) {
                ++page;
            } else if (++slot >= perPage) {
                slot = 0;
                ++page;
            }
        }
    }
    cursorCells_.clear();
    Printer->Preview();
    return true;
}

// Finds the kept rows of a cursor, or starts an empty set with its columns looked up by name. A
// cursor just opened gets a new set even when its number is known, because the archive may have
// given out an old number again.
clsStampaModulo::CursorCells& clsStampaModulo::CellsOf(int handle, bool opened) {
    auto known = std::find_if(cursorCells_.begin(), cursorCells_.end(),
                              [handle](const auto& entry) { return entry->handle == handle; });
    if (known != cursorCells_.end() && !opened) return **known;
    auto fresh = std::make_unique<CursorCells>();
    fresh->handle = handle;
    // As the archive finds a column by its name: letter case aside.
    clsStrings names;
    clsString letters;
    Archive->SqlGetFields(handle, names, letters);
    const auto find = [&names](const char* name) {
        for (int i = 0; i < names.Count(); ++i)
            if (names.ValueAt(i).Compare(name, false) == 0) return i;
        return -1;
    };
    // The list fills the columns by position, so its order has to follow the members of
    // CellColumns. A column the result lacks is -1.
    fresh->columns = {
        find("X"),     find("Y"),     find("W"),      find("H"),         find("idCellaModulo"),
        find("Stile"), find("Testo"), find("Sfondo"), find("Caratteri"), find("Pagina")};
    if (known != cursorCells_.end()) {
        *known = std::move(fresh);
        return **known;
    }
    // The entries are held by pointer, so a reference returned earlier stays good when the list
    // grows. PrintCells relies on this, holding its own set while a nested call adds another.
    cursorCells_.push_back(std::move(fresh));
    return *cursorCells_.back();
}

// Returns the kept row, or reads it from the cursor and appends it. The cursor must stand on that
// row, and rows must be asked for in order from 0, since the index is compared with the number
// already kept.
const clsStampaModulo::TemplateCell& clsStampaModulo::ReadCell(CursorCells& cells, int row) {
    if (row < static_cast<int>(cells.rows.size())) return cells.rows[static_cast<std::size_t>(row)];
    const int h = cells.handle;
    const CellColumns& columns = cells.columns;
    const auto read = [this, h](int column) {
        return Archive->SqlGetIntFieldByColumn(h, column, kPlainField);
    };
    const auto text = [this, h](int column) {
        return Archive->SqlGetTextFieldByColumn(h, column, kPlainField);
    };
    TemplateCell cell;
    cell.x = read(columns.x);
    cell.y = read(columns.y);
    cell.w = read(columns.w);
    cell.h = read(columns.h);
    cell.key = read(columns.key);
    // Answers from the values just read. The first letter is enough to tell X, Y, W and H apart.
    const auto field = [&cell](const char* column) {
        switch (column[0]) {
        case 'X':
            return cell.x;
        case 'Y':
            return cell.y;
        case 'W':
            return cell.w;
        case 'H':
            return cell.h;
        default:
            return cell.key;
        }
    };
    // Thrown before the row is kept, so an oversized cell never enters the set.
    if (const clsString why = OversizeCell(field); !why.IsEmpty())
        throw Exception(ToAnsi(clsString("Modulo \xAB") + ModuleName() + "\xBB: " + why + "."));
    const clsString stile = text(columns.stile);
    cell.testo = text(columns.testo);
    cell.background = text(columns.sfondo);
    static const clsString kExe("%EXE%");
    if (cell.background.Contains(kExe, false))
        cell.background.Replace(kExe, clsString(ProgramFolder().c_str()), {.caseSensitive = false});
    cell.caratteri = read(columns.caratteri);
    cell.style = NeedCellStyle(stile);
    cell.pagina = read(columns.pagina);
    cells.rows.push_back(std::move(cell));
    return cells.rows.back();
}

// Places every cell of one template, shifted by dx, dy and bandOffset. page and lastPagina are
// shared with the caller, so page steps made in a nested template carry on in the outer one. False
// means the template was already being printed.
bool clsStampaModulo::PrintCells(CursorCache& cache, int key, int dx, int dy, int bandOffset,
                                 int& lastPagina, int& page) {
    if (!Printer || !Archive) return true; // nothing to draw on or read from
    int* cursor = cache.Get(key);
    // A cursor not at its end is still being walked further up the chain, so this stops circular
    // references: if 5 refers to 8 and 8 back to 5, the second call for 5 returns here. A finished
    // cursor is at its end and can be walked again for the next band.
    if (cursor && !Archive->SqlEof(*cursor)) return false;
    const bool opened = !cursor;
    if (!cursor) {
        // Sorting by Pagina keeps the cells of one page together; mixed, each change back and
        // forth would step the page below.
        const int handle = Archive->SqlQuery(
            clsString("select * from ZSYSCELLEMODULO where idModulo=") + Decimal(key) +
                " order by idModulo,Pagina,Ordine,Y,X,idCellaModulo",
            clsString());
        if (handle < 0) return true;
        cursor = new int(handle);
        cache.Add(key, cursor);
    }
    const int h = *cursor;
    // The cursor's rows are the same for every band: read once, kept with
    // the cursor.
    CursorCells& cells = CellsOf(h, opened);
    int row = 0;
    for (Archive->SqlFirst(h); !Archive->SqlEof(h); Archive->SqlNext(h), ++row) {
        const TemplateCell& cell = ReadCell(cells, row);
        // Within the sheet each; their sums, in a chain of references, may
        // not be (invariant 5).
        const int x = Clamped(std::int64_t(cell.x) + dx);
        const int y = Clamped(std::int64_t(cell.y) + dy + bandOffset);
        const int w = cell.w;
        const int height = cell.h;
        const int pagina = cell.pagina;
        clsString background = cell.background;
        // Starting on page 0, cells with Pagina 0, 1, 1, 2 land on pages 0, 1, 1, 2: the page
        // moves when the number changes, not by its size.
        if (pagina != lastPagina) {
            ++page;
            lastPagina = pagina;
        }
        // Comes after the page step, so the page rotated is the one this cell is on. What remains
        // after the mark is used as the background.
        if (!background.IsEmpty() && background[0] == '*') {
            Printer->SetPageRotate(page);
            background.TrimLeft('*');
        } else if (!background.IsEmpty() && background[0] == ':') {
            clsString formula = background;
            formula.DropLeft(1);
            // Read as far as it is decimal: a text that is no number is no key.
            const int other = quilbase::Atol32(Evaluate(*Archive, formula).c_str());
            // x and y already include the band's offset, so the nested call gets 0 for it. A
            // reference at Y 100 in a band at 1800 passes 1900, and a nested cell at Y 50 lands at
            // 1950.
            if (other != 0) PrintCells(cache, other, x, y, 0, lastPagina, page);
            background.Truncate(0);
        }
        // The row is kept as a formula and evaluated for each band, since its variables change.
        clsString text = Evaluate(*Archive, cell.testo);
        text.Pad(' ', cell.caratteri);
        // A cell with no size, text or background adds nothing. That is how a bare reference
        // leaves no cell of its own, its background having been emptied above.
        if (w != 0 || height != 0 || !text.IsEmpty() || !background.IsEmpty())
            Printer->AddFreeCell(
                text, page, pagina,
                TRect(x, y, Clamped(std::int64_t(x) + w), Clamped(std::int64_t(y) + height)),
                cell.style, cell.key, 0, background);
    }
    return true;
}
