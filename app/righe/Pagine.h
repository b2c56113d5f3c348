// Pagine: the main window's pages in tab order, each with its table of rows
// (app/righe/<page>.h), and each kind of row of every page as one table, for
// the code that builds the components, finds a field, or walks the data
// sets.
//
// Invariants:
//   1. kPages holds the pages in tab order; a table of one kind (kDataSets,
//      kFields...) holds the rows page after page, each page's in its order.
//   2. Checked while compiling: a data set's master comes before it; every
//      row of a page stands on the page's sheet or a sheet of its data pane
//      and shows a data set of the window; every choice has its view.
#pragma once

#include "app/righe/Condomini.h"
#include "app/righe/Interni.h"
#include "app/righe/Letture.h"
#include "app/righe/Persone.h"
#include "app/righe/Righe.h"
#include "app/righe/Riparti.h"
#include "app/righe/Stampe.h"
#include "app/righe/Tariffe.h"
#include "app/righe/Usi.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace mainnimbra {

inline constexpr PageRow kPages[] = {
    righe::kUsi,     righe::kTariffe, righe::kVoci,    righe::kCondomini, righe::kPersone,
    righe::kInterni, righe::kLetture, righe::kRiparti, righe::kStampe,
};

namespace dettaglio {

// The rows of one kind of every page, page after page.
template <auto kind> consteval auto OfEveryPage() {
    using Row = typename std::remove_cvref_t<decltype(kPages[0].*kind)>::value_type;
    constexpr std::size_t n = [] {
        std::size_t n = 0;
        for (const PageRow& page : kPages)
            n += (page.*kind).size();
        return n;
    }();
    std::array<Row, n> rows{};
    std::size_t at = 0;
    for (const PageRow& page : kPages)
        for (const Row& row : page.*kind)
            rows[at++] = row;
    return rows;
}

} // namespace dettaglio

inline constexpr auto kPaneSheets = dettaglio::OfEveryPage<&PageRow::paneSheets>();
inline constexpr auto kDataSets = dettaglio::OfEveryPage<&PageRow::dataSets>();
inline constexpr auto kGrids = dettaglio::OfEveryPage<&PageRow::grids>();
inline constexpr auto kFields = dettaglio::OfEveryPage<&PageRow::fields>();
inline constexpr auto kViews = dettaglio::OfEveryPage<&PageRow::views>();
inline constexpr auto kItems = dettaglio::OfEveryPage<&PageRow::items>();
inline constexpr auto kHints = dettaglio::OfEveryPage<&PageRow::hints>();
inline constexpr auto kPaneBars = dettaglio::OfEveryPage<&PageRow::bars>();

static_assert(
    [] {
        for (std::size_t i = 0; i < kDataSets.size(); ++i) {
            if (!*kDataSets[i].master) continue;
            bool before = false;
            for (std::size_t j = 0; j < i; ++j)
                before = before || std::string_view(kDataSets[j].dataSet) == kDataSets[i].master;
            if (!before) return false;
        }
        return true;
    }(),
    "a data set's master comes before it");

namespace dettaglio {

// Whether sheet is the page's own or a sheet of its data pane.
constexpr bool SulFoglio(const PageRow& page, std::string_view sheet) {
    if (sheet == page.sheet) return true;
    for (const PaneSheetRow& s : page.paneSheets)
        if (sheet == s.sheet) return true;
    return false;
}

// Whether a data set of the window shows through the data source.
constexpr bool Sorgente(std::string_view source) {
    for (const DataSetRow& d : kDataSets)
        if (source == d.source) return true;
    return false;
}

} // namespace dettaglio

static_assert(
    [] {
        for (const PageRow& page : kPages) {
            bool own = false;
            for (const DataSetRow& d : page.dataSets)
                own = own || page.dataSet == std::string_view(d.dataSet);
            if (!own) return false;
            for (const DataSetRow& d : page.dataSets)
                if (!dettaglio::SulFoglio(page, d.sheet)) return false;
            for (const GridRow& g : page.grids)
                if (!dettaglio::SulFoglio(page, g.sheet) || !dettaglio::Sorgente(g.source))
                    return false;
            for (const FieldRow& f : page.fields)
                if (!dettaglio::SulFoglio(page, f.sheet) ||
                    (f.source != std::string_view("none") && !dettaglio::Sorgente(f.source)))
                    return false;
            for (const PaneBarRow& b : page.bars)
                if (!dettaglio::SulFoglio(page, b.sheet)) return false;
        }
        return true;
    }(),
    "every row of a page stands on the page's sheet or a sheet of its data pane, and shows a "
    "data set of the window; the data set the record bar moves is one of the page's");

// Each choice of a page lists a view (and only a choice does).
static_assert(
    [] {
        for (const PageRow& page : kPages) {
            for (const FieldRow& f : page.fields) {
                if (f.kind != fkCombo) continue;
                bool listed = false;
                for (const ViewRow& v : page.views)
                    listed = listed || f.name == std::string_view(v.control);
                if (!listed) return false;
            }
            for (const ViewRow& v : page.views) {
                bool choice = false;
                for (const FieldRow& f : page.fields)
                    choice = choice || (f.kind == fkCombo && f.name == std::string_view(v.control));
                if (!choice || !dettaglio::Sorgente(v.view)) return false;
            }
        }
        return true;
    }(),
    "every choice of a page has its view among the page's rows, and every view its choice");

// A choice lists a table's rows by a column its rules name.
static_assert(
    [] {
        for (const FieldRow& row : kFields)
            if ((row.kind == fkCombo) != row.scelta.has_value()) return false;
        return true;
    }(),
    "every choice of the panes has its column's rule of a choice, and only a choice has one");

// The page whose sheet, or a sheet of whose data pane, is named sheet; null
// for none.
constexpr const PageRow* PageOfSheet(std::string_view sheet) {
    for (const PageRow& page : kPages) {
        if (sheet == page.sheet) return &page;
        for (const PaneSheetRow& s : page.paneSheets)
            if (sheet == s.sheet) return &page;
    }
    return nullptr;
}

} // namespace mainnimbra
