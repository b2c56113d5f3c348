// Clsstampamodulo: the template print. Lays a template's cells
// (ZSYSCELLEMODULO) out as free cells of the grid once per band of
// variables, stacking PageVerticalBands bands of PageVerticalBandDmm on a
// page, each cell's Testo evaluated by the archive with the band's variables
// ("_page", "_band", then the band's own) in a scope of its own.
//
// Invariants:
//   1. Each template's cells are queried once per Print: the cursor stays in
//      the cache and is rewound for every further band or reference.
//   2. A template whose cursor is not at its end is being drawn by an outer
//      call; a reference to it (also through other templates) draws nothing.
//   3. Every cursor of the cache is closed when Print ends, on every way out,
//      and every band's variable scope is popped.
//   4. The header and footer of the grid stay cleared after a template print.
//   5. A cell whose X, Y, W or H is beyond kMaxPageDmm is refused where it
//      is read: Print raises Exception naming the template and the cell
//      (cursors closed, scopes popped). Offsets that add up (bands times
//      their height, references inside references) are summed in 64 bits
//      and held to the int range, so no position wraps round.
#pragma once

#include "QuilBase/Clscollection.h"
#include "print/Clsstampa.h"

#include <memory>
#include <vector>

class TQuilPrinter;

class clsStampaModulo : public clsStampa {
public:
    // Template key to the open cursor over its cells, owning its values.
    using CursorCache = quilbase::clsCollection<int, int>;

    clsStampaModulo(TZorvanArchive* archive, int idModulo) : clsStampa(archive, idModulo) {}
    ~clsStampaModulo() override;

    bool Print(int id) override;

    // Why this print could not read text as a cell's, in the words a
    // refusal gives what a field takes ("una formula che la stampa sa
    // leggere, e questa si interrompe al carattere 12, dove ..."); empty
    // when it reads it. Print computes each cell's text over each band's
    // variables and prints an empty cell where that fails, so a text that
    // breaks in its form prints nothing on any band. It is read here as
    // Print reads it, over band's variables ("_page" and "_band" 1, then
    // band's own: the first slip's); without a band, a name the text uses
    // is not held against it, nor is anything that fails only on the values
    // of a band.
    static quilbase::clsString WhyUnreadable(TZorvanArchive& archive,
                                             const quilbase::clsStrings* band,
                                             const quilbase::clsString& text);
    // The room a cell of a template has on the printer's page, in dmm from
    // the corner of the left and top margins, where the print places it: a
    // cell may reach into the right and bottom margins, never past the sheet
    // as it lies. With more than one band a page (banded) a cell's room
    // down is the band's: lower, it would lie in the next band's place on
    // every band but the last, and be cut on the last, which starts
    // PageVerticalBands - 1 bands down.
    struct Room {
        int width = 0, height = 0;
        // The sheet's height from the top margin, whatever the bands.
        int sheetHeight = 0;
        bool banded = false;
    };
    static Room CellRoom(const TQuilPrinter& page);
    // Why the template's cells do not all fit the attached grid's page as
    // it is set now (CellRoom), naming the cells that would leave the sheet
    // or their band and the first band that would leave the sheet, in the
    // words of a refusal; empty when every cell fits, or without a grid,
    // an archive or a template.
    quilbase::clsString PageRefusal();
    // Draws the template's cells moved by (dx, dy + bandOffset); false when
    // that template is already being drawn by an outer call.
    bool PrintCells(CursorCache& cache, int idModulo, int dx, int dy, int bandOffset,
                    int& lastPagina, int& page);

private:
    // Where a cursor over template cells holds the columns read of each cell
    // (-1 for one it lacks), found by name once per cursor.
    struct CellColumns {
        int x, y, w, h, key, stile, testo, sfondo, caratteri, pagina;
    };
    // One template cell as read from its row: what every band draws alike.
    struct TemplateCell {
        int x = 0, y = 0, w = 0, h = 0, key = 0, caratteri = 0, pagina = 0;
        int style = -1;
        quilbase::clsString testo, background;
    };
    // The cells of one cursor, read at its first pass and kept while it is
    // open: each band draws the same rows again.
    struct CursorCells {
        int handle = -1;
        CellColumns columns{};
        std::vector<TemplateCell> rows;
    };
    // The cells of the cursor handle; opened: the cursor is a new one.
    CursorCells& CellsOf(int handle, bool opened);
    // The cell of the cursor's current row, the row-th: read at the first
    // pass (raising for a cell beyond kMaxPageDmm), kept after.
    const TemplateCell& ReadCell(CursorCells& cells, int row);

    std::vector<std::unique_ptr<CursorCells>> cursorCells_;
};
