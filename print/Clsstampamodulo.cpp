#include "print/Clsstampamodulo.h"

#include "QuilBase/Scopes.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"
#include "platform/vcl/core/Sysutils.h"
#include "print/Quilgrid.h"
#include "utilities/core/Utilitiescomuni.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <exception>

using quilbase::clsString;
using quilbase::clsStrings;
using quilbase::Decimal;

namespace {

// Closes every cursor of the cache when the print leaves, by any way.
class CursorsClosed {
public:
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
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// The archive's value of the formula; an evaluation error gives the empty text.
clsString Evaluate(TZorvanArchive& archive, const clsString& formula) {
    try {
        return archive.Compute(formula);
    } catch (const std::exception&) {
        return clsString();
    }
}

} // namespace

clsStampaModulo::~clsStampaModulo() = default;

bool clsStampaModulo::Print(int id) {
    if (!Printer) return false;
    Printer->SetHeader(clsString(), -1, clsString(), 0, AnsiString(), ppStretch, 0, 0);
    Printer->SetFooter(clsString(), -1, AnsiString(), ppStretch, 0, 0);
    Bands.Clear(true);
    Printer->ShowFirstPage();
    Prepare(id);
    if (idModulo != 0 && Archive) {
        const int perPage = Printer->PageVerticalBands();
        const int bandHeight = Printer->PageVerticalBandDmm();
        int slot = 0;
        int page = 0;
        CursorCache cache(true);
        CursorsClosed closed(*Archive, cache);
        const int count = Bands.Count();
        for (int j = 0; j < count; ++j) {
            int lastPagina = 0;
            if (!AcceptBand(j + 1, count)) break;
            TZorvanVariableScope scope(Archive);
            Archive->AddVariable2("_page", Decimal(page + 1));
            Archive->AddVariable2("_band", Decimal(slot + 1));
            if (clsStrings* band = Bands.GetValue(j)) {
                const int* key = Bands.GetKey(j);
                if (key && *key != 0)
                    Printer->AddFreeCell(clsString(), page, 0, TRect(0, 0, 0, 0), 0, 0, *key,
                                         clsString());
                for (int v = 0; v < band->Count(); ++v) {
                    const clsString* value = band->GetValue(v);
                    Archive->AddVariable2(band->KeyAt(v), value ? *value : clsString());
                }
                PrintCells(cache, idModulo, 0, 0, Clamped(std::int64_t(slot) * bandHeight),
                           lastPagina, page);
            }
            if (lastPagina != 0) {
                ++page;
            } else if (++slot >= perPage) {
                slot = 0;
                ++page;
            }
        }
    }
    Printer->Preview();
    return true;
}

bool clsStampaModulo::PrintCells(CursorCache& cache, int key, int dx, int dy, int bandOffset,
                                 int& lastPagina, int& page) {
    if (!Printer || !Archive) return true; // nothing to draw on or read from
    int* cursor = cache.Get(key);
    if (cursor && !Archive->SqlEof(*cursor)) return false;
    if (!cursor) {
        const int handle = Archive->SqlQuery(
            clsString("select * from ZSYSCELLEMODULO where idModulo=") + Decimal(key) +
                " order by idModulo,Pagina,Ordine,Y,X,idCellaModulo",
            clsString());
        if (handle < 0) return true;
        cursor = new int(handle);
        cache.Add(key, cursor);
    }
    const int h = *cursor;
    const clsString folder = ProgramFolder().c_str();
    for (Archive->SqlFirst(h); !Archive->SqlEof(h); Archive->SqlNext(h)) {
        const auto field = [this, h](const char* column) {
            return Archive->SqlGetIntFieldByName(h, column, -1);
        };
        if (const clsString why = OversizeCell(field); !why.IsEmpty())
            throw Exception(ToAnsi(clsString("Modulo \xAB") + ModuleName() + "\xBB: " + why + "."));
        const int cellKey = field("idCellaModulo");
        // Within the sheet each; their sums, in a chain of references, may
        // not be (invariant 5).
        const int x = Clamped(std::int64_t(field("X")) + dx);
        const int y = Clamped(std::int64_t(field("Y")) + dy + bandOffset);
        const int w = field("W");
        const int height = field("H");
        const clsString stile = Archive->SqlGetTextFieldByName(h, "Stile", -1);
        const clsString testo = Archive->SqlGetTextFieldByName(h, "Testo", -1);
        clsString background = Archive->SqlGetTextFieldByName(h, "Sfondo", -1);
        background.Replace("%EXE%", folder, false, false);
        const int caratteri = Archive->SqlGetIntFieldByName(h, "Caratteri", -1);
        const int style = NeedCellStyle(stile);
        const int pagina = Archive->SqlGetIntFieldByName(h, "Pagina", -1);
        if (pagina != lastPagina) {
            ++page;
            lastPagina = pagina;
        }
        if (!background.IsEmpty() && background[0] == '*') {
            Printer->SetPageRotate(page);
            background.TrimLeft('*');
        } else if (!background.IsEmpty() && background[0] == ':') {
            clsString formula = background;
            formula.DropLeft(1);
            // Read as far as it is decimal: a text that is no number is no key.
            const int other = quilbase::Atol32(Evaluate(*Archive, formula).c_str());
            if (other != 0) PrintCells(cache, other, x, y, 0, lastPagina, page);
            background.Truncate(0);
        }
        clsString text = Evaluate(*Archive, testo);
        text.Pad(' ', caratteri);
        if (w != 0 || height != 0 || !text.IsEmpty() || !background.IsEmpty())
            Printer->AddFreeCell(
                text, page, pagina,
                TRect(x, y, Clamped(std::int64_t(x) + w), Clamped(std::int64_t(y) + height)), style,
                cellKey, 0, background);
    }
    return true;
}
