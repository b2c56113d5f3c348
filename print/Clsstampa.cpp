/*
 * Fills a grid with a printout whose title, styles and layout come from a template row of
 * ZSYSMODULI. AttachPrinter binds the grid, loads the template or the sheet styles, and sets
 * header and footer; Print then adds the rows. Export runs that whole sequence on a temporary grid
 * and detaches it at the end. The attached grid, Printer, is the state nearly everything here
 * works on, and several methods do nothing while it is null. Changes to the grid's configuration
 * go back to the template row through SaveConfiguration, which the destructor also calls.
 */
#include "print/Clsstampa.h"

#include "QuilBase/Clsxml.h"
#include "QuilBase/Scopes.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"
#include "platform/vcl/core/Dates.h"
#include "platform/vcl/core/Sysutils.h"
#include "print/Quilgrid.h"
#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Utilitiesgrafiche.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>

using quilbase::clsString;
using quilbase::clsXML;
using quilbase::Decimal;

namespace {

// The credit line after the remark's and the exported footer's title.
const char* const kCredit = " - Quil";

// Pairs a style's name with the member that receives its index, so one loop in CreateStyles can
// fill all of them through the member pointer.
struct DefaultStyle {
    const char* name;
    int clsStampa::*field;
    int size;
    int frame;
};

} // namespace

clsStampa::clsStampa(TZorvanArchive* archive, int idModulo) : idModulo(idModulo), Archive(archive) {
    if (Archive)
        Nome = Archive->QueryStr(clsString("select Nome from ZSYSMODULI where idModulo=") +
                                     Decimal(idModulo),
                                 clsString());
}

// Saving needs an attached grid, so a Printer still set here must be alive; after a detach
// SaveConfiguration returns at once and the stored template is left alone.
clsStampa::~clsStampa() {
    Bands.Clear(true);
    try {
        // A destructor never raises; the template keeps its last configuration.
        quilbase::BestEffort(SaveConfiguration());
    } catch (const std::exception&) {
    }
}

int clsStampa::Prepare(int) {
    return 0;
}

bool clsStampa::AcceptBand(int, int) {
    return true;
}

clsString clsStampa::ModuleName() const {
    return Nome.IsEmpty() ? clsString("Modulo") + Decimal(idModulo) : Nome;
}

int clsStampa::NeedCellStyle(const clsString& name) {
    return Printer->NeedStyle(name, "Verdana", 10, 340, TFontStyles(), clBlack, 1, clBlack, clWhite,
                              bsSolid, 0);
}

// Answers a message for the first column out of range, or an empty string when all four fit. The
// limit itself is accepted, and negative values are measured by their size. The value is widened
// to 64 bits before abs because the smallest int has no positive counterpart in 32 bits.
clsString clsStampa::OversizeCell(const std::function<int(const char*)>& field) {
    for (const char* column : {"X", "Y", "W", "H"})
        if (const int value = field(column); std::abs(std::int64_t(value)) > kMaxPageDmm)
            return clsString("cella ") + Decimal(field("idCellaModulo")) + ", " + column + " " +
                   Decimal(value) + " oltre il massimo di " + Decimal(kMaxPageDmm);
    return clsString();
}

// A null printer just detaches, without saving. A nonzero id replaces idModulo before the template
// is read and stays in force even if loading fails. Header and footer come last because they use
// the style indexes that loading the template sets.
void clsStampa::AttachPrinter(TQuilGrid* printer, bool loadStyles, const clsString& footer,
                              int id) {
    Printer = printer;
    if (!Printer) return;
    if (id != 0) idModulo = id;
    // The template's configuration first: a refused one leaves the grid as
    // it was and the print detached (invariant 7).
    clsString title;
    // When sheet styles are asked for, no template is read: the title stays empty and the Style
    // members keep the values they had.
    if (!loadStyles) {
        try {
            title = LoadTemplate();
        } catch (...) {
            // Detaching before the rethrow also keeps a later SaveConfiguration from writing this
            // grid's settings over the refused template.
            Printer = nullptr;
            throw;
        }
    }
    Printer->DestroyRows();
    // Title columns and paddings are a print's own choice, not the last one's.
    Printer->SetTitleColumns(0);
    Printer->CellPaddingXDmm = Printer->CellPaddingYDmm = 1;
    Printer->SelectFirstCell();
    if (loadStyles) LoadSheetStyles();
    PrintHeader(title);
    PrintFooter(footer);
}

// Maps each idStyle of the table to the index the grid gave that style. The map is emptied first,
// so a failed query leaves no indexes belonging to an earlier grid.
void clsStampa::LoadSheetStyles() {
    StyleMap.Clear(true);
    TZorvanQueryHandle query(*Archive, "select * from ZSYST_STYLES");
    if (!query.Valid()) return;
    const int h = query.Get();
    for (Archive->SqlFirst(h); !Archive->SqlEof(h); Archive->SqlNext(h)) {
        const int style = Printer->CreateStyle(
            Archive->SqlGetTextFieldByName(h, "Name", kPlainField),
            Archive->SqlGetTextFieldByName(h, "Font", kPlainField),
            Archive->SqlGetIntFieldByName(h, "Size", kPlainField),
            Archive->SqlGetIntFieldByName(h, "Margins", kPlainField),
            FrameFontStyle(Archive->SqlGetSheetFontStyles(h)),
            static_cast<TColor>(Archive->SqlGetIntFieldByName(h, "Color", kPlainField)), 1, clBlack,
            static_cast<TColor>(Archive->SqlGetIntFieldByName(h, "BackColor", kPlainField)),
            bsSolid, 0);
        StyleMap.Add(Archive->SqlGetTextFieldByName(h, "idStyle", kPlainField), new int(style));
    }
}

// Answers the title, or an empty string when the query fails. A configuration that cannot be read
// or is refused raises an exception, which AttachPrinter turns into a detach.
clsString clsStampa::LoadTemplate() {
    TZorvanQueryHandle query(*Archive, clsString("select * from ZSYSMODULI where idModulo=") +
                                           Decimal(idModulo));
    if (!query.Valid()) return clsString();
    const int h = query.Get();
    const clsString title = Archive->SqlGetTextFieldByName(h, "Titolo", kPlainField);
    clsString configuration = Archive->SqlGetTextFieldByName(h, "Configurazione", kPlainField);
    if (configuration.IsEmpty()) {
        CreateStyles();
        // The default styles are the print's whatever is stored: a template
        // that keeps its empty configuration gets them again next time.
        quilbase::BestEffort(SaveConfiguration());
        return title;
    }
    const clsString origin = clsString("Modulo \xAB") + ModuleName() + "\xBB";
    clsXML document;
    clsString refusal;
    if (!ReadConfigurationText(configuration, origin, document, refusal))
        throw Exception(ToAnsi(refusal));
    // The name comes from the Module element, then from the Nome column, then from the number:
    // template 12 without either becomes "Modulo12".
    clsString name;
    if (clsXML* module = document.Child("Module")) name = module->Attribute("Name");
    if (name.IsEmpty()) name = Archive->SqlGetTextFieldByName(h, "Nome", kPlainField);
    if (name.IsEmpty()) name = clsString("Modulo") + Decimal(idModulo);
    // A false answer raises only when it comes with a reason; without one, loading goes on.
    if (!Printer->LoadConfiguration(&document, name, &refusal) && !refusal.IsEmpty())
        throw Exception(ToAnsi(origin + ": configurazione di stampa rifiutata, " + refusal + "."));
    // Set only once the configuration is accepted, so a refused template does not change the name.
    Nome = name;
    CreateStyles();
    return title;
}

void clsStampa::CreateStyles() {
    if (!Printer) return;
    static const DefaultStyle kStyles[] = {
        {"STILE_TITOLI", &clsStampa::StyleTitoli, 10, 0x10954},
        {"STILE_NOTE", &clsStampa::StyleNote, 10, 0x154},
        {"STILE_FOOTER", &clsStampa::StyleFooter, 8, 0x4004},
        {"STILE_HEADER", &clsStampa::StyleHeader, 10, 0x41F4},
        {"STILE_IMPORTI", &clsStampa::StyleImporti, 10, 0x1154},
        {"STILE_SPAZI", &clsStampa::StyleSpazi, 10, 1},
    };
    for (const DefaultStyle& s : kStyles)
        this->*s.field = Printer->NeedStyle(s.name, "Verdana", s.size, s.frame, TFontStyles(),
                                            clBlack, 1, clBlack, clWhite, bsSolid, 0);
    Printer->NeedVar("versione", "1");
}

// Having nothing to save counts as success: no grid, no archive or template number 0. Otherwise
// the update must touch exactly one row, so a template row that no longer exists answers false.
bool clsStampa::SaveConfiguration() {
    if (!Printer || !Archive || idModulo == 0) return true;
    clsXML document;
    if (!Printer->ExportConfiguration(&document, Nome)) return false;
    const clsString text = quilbase::Quote(document.ToXmlText(clsString(), true));
    return Archive->SqlExecute(clsString("update ZSYSMODULI set Configurazione=") + text +
                               " where idModulo=" + Decimal(idModulo)) == 1;
}

// Relies on PrintDate, which PrintHeader reads from the options; text built before that call
// follows the earlier setting.
clsString clsStampa::DatePart() const {
    return PrintDate ? clsString(" - ") + DateToStr(Date()).c_str() + " " : clsString();
}

void clsStampa::PrintHeader(const clsString& title) {
    if (!Printer) return;
    PrintDate = Archive && Archive->GetOption("PRINT_DATE").ToInt() != 0;
    Printer->SetHeader(title + " (pag.#N#)" + DatePart(), StyleHeader, clsString(), 0, AnsiString(),
                       ppStretch, 0, 0);
}

// Setting the footer also resets the memo to an empty text.
void clsStampa::PrintFooter(const clsString& text) {
    if (!Printer) return;
    Printer->SetFooter(text, StyleFooter, AnsiString(), ppStretch, 0, 0);
    PrintMemo(clsString());
}

void clsStampa::PrintMemo(const clsString&) {
    if (!Printer) return;
    Printer->SetMemo(clsString(), StyleNote);
}

void clsStampa::SetRemark(const clsString& title) {
    if (!Printer) return;
    Printer->SetRemark((title + kCredit + DatePart()).c_str());
}

clsString clsStampa::GetExtraText() {
    return clsString();
}

// Replaces the rows with a single notice cell, so a print without content of its own still yields
// a page that says so.
bool clsStampa::Print(int) {
    if (!Printer) return false;
    Printer->DestroyRows();
    Printer->SetTitleRows(1);
    Printer->SelectFirstCell();
    Printer->SetColumnWidthDmm(0, 2000);
    Printer->AddCell("stampa non definita", StyleNote, -1);
    return true;
}

// Answers an empty string when the grid cannot be created. The name is taken before attaching, so
// the export carries it even if the template then sets another. A grid attached earlier is not put
// back afterwards.
clsString clsStampa::Export(int id, bool withConfiguration, const clsString& text) {
    std::unique_ptr<TQuilGrid> grid;
    try {
        grid = std::make_unique<TQuilGrid>(nullptr);
    } catch (const std::exception&) {
        return clsString();
    }
    const clsString name = ModuleName();
    grid->SetIniSection(name.c_str());
    const clsString footer = text + kCredit;
    clsString result;
    try {
        AttachPrinter(grid.get(), false, footer, 0);
        Print(id);
        result = grid->Export(withConfiguration, name);
    } catch (...) {
        // The local grid dies when this function is left, so Printer must be cleared on the
        // failure path as well as the normal one; otherwise the destructor would save from a freed
        // grid.
        AttachPrinter(nullptr, false, footer, 0);
        throw;
    }
    AttachPrinter(nullptr, false, footer, 0);
    return result;
}
