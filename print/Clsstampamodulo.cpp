#include "print/Clsstampamodulo.h"

#include "components/Zorvanarchive.h"
#include "components/Zorvanscope.h"
#include "print/Quilgrid.h"
#include "utilities/Utilitiescomuni.h"

#include <exception>

using quilbase::clsString;
using quilbase::clsStrings;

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
            try {
                archive_.SqlClose(*handle);
            } catch (...) {
            }
        }
        cache_.Clear(true);
    }
    CursorsClosed(const CursorsClosed&) = delete;
    CursorsClosed& operator=(const CursorsClosed&) = delete;

private:
    TZorvanArchive& archive_;
    clsStampaModulo::CursorCache& cache_;
};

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
                PrintCells(cache, idModulo, 0, 0, slot * bandHeight, lastPagina, page);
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
        const int cellKey = Archive->SqlGetIntFieldByName(h, "idCellaModulo", -1);
        const int x = Archive->SqlGetIntFieldByName(h, "X", -1) + dx;
        const int y = Archive->SqlGetIntFieldByName(h, "Y", -1) + dy + bandOffset;
        const int w = Archive->SqlGetIntFieldByName(h, "W", -1);
        const int height = Archive->SqlGetIntFieldByName(h, "H", -1);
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
            Printer->AddFreeCell(text, page, pagina, TRect(x, y, x + w, y + height), style, cellKey,
                                 0, background);
    }
    return true;
}
