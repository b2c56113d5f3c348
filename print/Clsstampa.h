// Clsstampa: the print job base. One clsStampa binds one print template (a
// ZSYSMODULI row, by key) and one archive to a printable grid: it gives the
// grid its page header, footer, memo and remark, six default styles and the
// template's printer configuration, writes that configuration back, exports
// a print as text through a grid of its own, builds the three-cell footer of
// a cell document, and moves templates to and from an exchange file (an
// archive file of the engine's own format, Clsstampaexchange.cpp; the cell
// document footer is in Clsstampafooter.cpp).
//
// Invariants:
//   1. The virtual operations are declared in their fixed slot order, the
//      destructor third; the prints override them.
//   2. The grid and the archive are never owned. Without a grid every
//      operation that would touch it does nothing (Print answers false);
//      without an archive the print is never attached.
//   3. The configuration is written back (one update of the template row)
//      only with a grid, an archive and a template key; the destructor does
//      it too, so a print never attached writes nothing. SaveConfiguration
//      answers whether the archive took it (true when there is nothing to
//      write).
//   4. The six style indexes are -1 until CreateStyles has run.
//   5. Texts put into statements are quoted with their quotes doubled; keys
//      are written in decimal.
//   6. The export answers 0 when the file is not written; an exchange file
//      that does not load imports nothing and answers 0; one that loads but
//      holds a damaged configuration or a cell beyond kMaxPageDmm raises
//      Exception naming the file and imports nothing; a template or cell
//      the archive refuses raises Exception naming the file and the
//      template, and the import ends there.
//   7. A template whose configuration is cut short, damaged or holds a
//      length beyond kMaxPageDmm is refused by AttachPrinter: it raises
//      Exception naming the template and the line, the grid keeps its page,
//      styles, variables and rows, the print stays detached, and so the
//      stored configuration is never written over.
#pragma once

#include "QuilBase/Clscollection.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "platform/vcl/core/Ansistring.h"

#include <functional>

class TZorvanArchive;
namespace zorvan {
class clsArchivio;
}
class TQuilGrid;
class TQuilWord;
class clsCell;

class clsStampa {
public:
    clsStampa(TZorvanArchive* archive, int idModulo);
    clsStampa(const clsStampa&) = delete;
    clsStampa& operator=(const clsStampa&) = delete;

    // --- Virtual operations, in slot order ------------------------------------
    // Fills Bands; the band count.
    virtual int Prepare(int id);
    // Before each band (from 1) of count; false ends the banded print.
    virtual bool AcceptBand(int band, int count);
    virtual ~clsStampa();
    // The print as text through a grid of its own; the print ends detached.
    virtual quilbase::clsString Export(int id, bool withConfiguration,
                                       const quilbase::clsString& text);
    virtual void PrintHeader(const quilbase::clsString& title);
    virtual void PrintFooter(const quilbase::clsString& text);
    virtual void PrintMemo(const quilbase::clsString& text);
    virtual void SetRemark(const quilbase::clsString& title);
    virtual quilbase::clsString GetExtraText();
    // Three footer cells on the document; the first one.
    virtual clsCell* PrintWordFooter(TQuilWord* word, const AnsiString& left,
                                     const AnsiString& right);
    virtual bool Print(int id);
    virtual void CreateStyles();
    [[nodiscard, gnu::warn_unused_result]] virtual bool SaveConfiguration();
    // Every template of the file, matched by name; the key of the last one.
    virtual int ImportModules(const quilbase::clsString& fileName);
    // Why the templates of an exchange file loaded as file cannot be
    // imported (invariant 6); empty when every one can.
    static quilbase::clsString ImportRefusal(zorvan::clsArchivio& file,
                                             const quilbase::clsString& fileName);
    // This print's template into a new file; 1 when written.
    virtual int ExportModule(const quilbase::clsString& fileName);

    // --- Binding -------------------------------------------------------------------
    // A null printer detaches; a non-zero id replaces the template key.
    // Raises for a refused configuration (invariant 7).
    void AttachPrinter(TQuilGrid* printer, bool loadStyles, const quilbase::clsString& footer,
                       int idModulo);
    int IdModulo() const { return idModulo; }
    // Nome, or "Modulo" + key when it is empty.
    quilbase::clsString ModuleName() const;

protected:
    int idModulo;
    quilbase::clsString Nome;
    TZorvanArchive* Archive;
    TQuilGrid* Printer = nullptr;
    bool PrintDate = false;
    quilbase::clsCollection<int, quilbase::clsString> StyleMap{true};
    quilbase::clsCollection<quilbase::clsStrings, int> Bands{true};
    int StyleTitoli = -1;
    int StyleNote = -1;
    int StyleFooter = -1;
    int StyleHeader = -1;
    int StyleImporti = -1;
    int StyleSpazi = -1;

    // The default settings every template cell's style is made with.
    int NeedCellStyle(const quilbase::clsString& name);
    // Why a template cell cannot be laid out: "cella K, X v oltre il
    // massimo di m" for the first of X, Y, W and H beyond kMaxPageDmm, as
    // field reads them by column name; empty when all are within it.
    static quilbase::clsString OversizeCell(const std::function<int(const char*)>& field);

private:
    void LoadSheetStyles();
    // The title of the template row; loads its configuration (raises for a
    // refused one, the grid and Nome unchanged).
    quilbase::clsString LoadTemplate();
    quilbase::clsString DatePart() const;
};
