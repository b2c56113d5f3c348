/*
 * Runs the modal dialog that edits a print style together with the page settings and variables of
 * its printer. Modifica is the way in: it takes a snapshot, loads the controls, shows the form and
 * puts the snapshot back unless the user saved. Style and variable edits reach the caller's
 * objects at once, while page fields stay plain text until cmdSalvaClick has checked them all. The
 * rows of Style.def create the components and also fill the tables here, so item and field indices
 * follow the order of those rows.
 */
#include "app/Style.h"

#include "app/Formati.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Dialogs.h"
#include "platform/vcl/gui/Extctrls.h"
#include "platform/vcl/gui/Grids.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "print/Quilprinter.h"
#include "print/Quilstyle.h"
#include "table/Fieldinput.h"
#include "utilities/core/Utilitiescomuni.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using formati::Formato;

TfrmStyle* frmStyle = nullptr;

namespace {

// The page fields, in the order of their rows: edit, label's caption, the
// printer's getter and setter, the value of an empty field.
struct CampoPagina {
    // Members are named by pointer, so one loop can read, check and write each page field on
    // whichever form and printer it is given.
    TCustomEdit* TfrmStyle::*edit;
    const char* label;
    int (TQuilPrinter::*get)() const;
    void (TQuilPrinter::*set)(int);
    int fallback;
};

// The index into this table is shared: Prima::pagina, and the values and prima arrays of
// cmdSalvaClick, hold their numbers in the same order. They live only while the dialog runs, so
// reordering the rows is harmless as long as all of them are sized and walked by kCampi.
const CampoPagina kCampi[] = {
#define STYLE_FIELD(parent, label, caption, edit, top, get, set, fallback)                         \
    {&TfrmStyle::edit, caption, &TQuilPrinter::get, &TQuilPrinter::set, fallback},
#include "app/Style.def"
};

// How the sample stands for each item of the alignment group.
constexpr TAlignment kEsempi[] = {
#define STYLE_ALIGNMENT(group, item, bit, sample) sample,
#include "app/Style.def"
};
// The item index of ckAllineamento is used in both tables, so a row added to one without the other
// has to stop the build. Only the lengths are compared; the order must be kept by hand.
static_assert(std::size(kEsempi) == std::size(TfrmStyle::kAllineamenti));

// A component of the dialog by its name in the rows; frmStyle is the dialog.
template <class T> T* Named(TfrmStyle* form, const char* name) {
    // FindComponent searches what the form owns, which does not include the form itself, so a row
    // that names the dialog as parent is answered here. A name not found, or a component of
    // another type, gives null.
    if (form->Name() == name) return dynamic_cast<T*>(static_cast<TComponent*>(form));
    return dynamic_cast<T*>(form->FindComponent(name));
}

// The page fields' layout: a label left of its edit, a line lower.
constexpr int kEtichettaX = 10, kEtichettaW = 150, kEtichettaH = 18, kEtichettaY = 3;
constexpr int kCampoX = 165, kCampoW = 70, kCampoH = 22;

// A frame line along one side of its parent: outer ones on the edge, inner
// ones a gap in from it.
enum class Anello { Outer, Inner };
enum class Lato { Top, Right, Bottom, Left };

// Places one side of the frame from the parent's present size, so the parent must have its bounds
// before its lines are made. In a parent of 200 x 100 the outer right line gets (194, 0, 6, 100)
// and the inner bottom one (10, 84, 180, 6). An outer line covers pixels 0 to 5 and the inner one
// starts at 10, which leaves 4 pixels between them.
void PosaLinea(TShape* line, Anello ring, Lato side) {
    constexpr int thick = 6, gap = 10;
    const int w = line->Parent()->Width(), h = line->Parent()->Height();
    const int in = ring == Anello::Inner ? gap : 0;
    switch (side) {
    case Lato::Top:
        line->SetBounds(in, in, w - 2 * in, thick);
        break;
    case Lato::Right:
        line->SetBounds(w - in - thick, in, thick, h - 2 * in);
        break;
    case Lato::Bottom:
        line->SetBounds(in, h - in - thick, w - 2 * in, thick);
        break;
    case Lato::Left:
        line->SetBounds(in, in, thick, h - 2 * in);
        break;
    }
}

// Print variables the page settings stand for, or the print's own.
bool Nascosta(const quilbase::clsString& name) {
    // A variable without a name is hidden too. The others are compared in lower case, so the
    // spelling a print uses for them does not matter.
    if (name.IsEmpty()) return true;
    const std::string lower = quilbase::LowerCase(name).ToStd();
    return lower == "altezzabanda" || lower == "bandeperpagina" || lower == "versione";
}

// The variables' grid: an edited value goes to the printer at once.
class TVarsGrid : public TStringGrid {
public:
    using TStringGrid::TStringGrid;
    std::function<void(int col, int row, const AnsiString& value)> OnSetEditText;

protected:
    // The base class stores the text first, so the callback runs with the grid already up to date.
    void SetEditText(int col, int row, const AnsiString& value) override {
        TStringGrid::SetEditText(col, row, value);
        if (OnSetEditText) OnSetEditText(col, row, value);
    }
};

} // namespace

// What Modifica saves before the dialog can change anything, and what Ripristina writes back. The
// style is a full copy and not a pointer, because the caller's own style is edited in place.
struct TfrmStyle::Prima {
    TQuilStyle stile{quilbase::clsString()};
    int pagina[std::size(kCampi)] = {};
    int orientamento = 0;
    std::vector<std::pair<quilbase::clsString, quilbase::clsString>> variabili;
};

TfrmStyle::TfrmStyle(TComponent* owner) : TForm(owner) {
    SetName("frmStyle");
    BeginLoading();
    SetCaption("Stile di stampa");
    SetBounds(0, 0, 620, 470);
    SetPosition(poMainFormCenter);
    Font()->SetName("Verdana");
    Font()->SetSize(8);

    // The components, row by row (see Style.def); each parent is made
    // before its children.
#define STYLE_PAGES(parent, name, left, top, width, height)                                        \
    name = NewComponent<TPageControl>(this, #name, Named<TWinControl>(this, #parent));             \
    name->SetBounds(left, top, width, height);
#define STYLE_SHEET(pages, name, caption)                                                          \
    name = NewComponent<TTabSheet>(this, #name);                                                   \
    name->SetCaption(caption);                                                                     \
    name->SetPageControl(Named<TPageControl>(this, #pages));
// The label is a local inside its own block, so the same name can serve every row; only the edit
// is kept in a member. With top = 20 the edit sits at y = 20 and its label at y = 23, which lines
// up their texts.
#define STYLE_FIELD(parent, label, caption, edit, top, get, set, fallback)                         \
    {                                                                                              \
        auto* l = NewComponent<TLabel>(this, #label, Named<TWinControl>(this, #parent));           \
        l->SetCaption(caption);                                                                    \
        l->SetBounds(kEtichettaX, top + kEtichettaY, kEtichettaW, kEtichettaH);                    \
        edit = NewComponent<TCustomEdit>(this, #edit, Named<TWinControl>(this, #parent));          \
        edit->SetBounds(kCampoX, top, kCampoW, kCampoH);                                           \
    }
// No member is set for a note: code that needs one later has to find it by name.
#define STYLE_NOTE(parent, name, caption, left, top, width, height)                                \
    {                                                                                              \
        auto* l = NewComponent<TLabel>(this, #name, Named<TWinControl>(this, #parent));            \
        l->SetCaption(caption);                                                                    \
        l->SetBounds(left, top, width, height);                                                    \
    }
#define STYLE_CHECK(parent, name, caption, left, top, width, height, click)                        \
    name = NewComponent<TCustomCheckBox>(this, #name, Named<TWinControl>(this, #parent));          \
    name->SetCaption(caption);                                                                     \
    name->SetBounds(left, top, width, height);                                                     \
    name->OnClick = [this](TObject* s) { click(s); };
#define STYLE_SHAPE(parent, name, left, top, width, height, mouseDown)                             \
    name = NewComponent<TShape>(this, #name, Named<TWinControl>(this, #parent));                   \
    name->SetBounds(left, top, width, height);                                                     \
    name->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {         \
        mouseDown(s, b, sh, x, y);                                                                 \
    };
#define STYLE_BUTTON(parent, name, caption, left, top, width, height, click, hint)                 \
    name = NewComponent<TButton>(this, #name, Named<TWinControl>(this, #parent));                  \
    name->SetCaption(caption);                                                                     \
    name->SetBounds(left, top, width, height);                                                     \
    if (*hint) name->SetHint(hint);                                                                \
    name->OnClick = [this](TObject* s) { click(s); };
#define STYLE_PANEL(parent, name, left, top, width, height)                                        \
    name = NewComponent<TPanel>(this, #name, Named<TWinControl>(this, #parent));                   \
    name->SetBounds(left, top, width, height);                                                     \
    name->SetBevelOuter(bvNone);                                                                   \
    name->SetColor(clWhite);
#define STYLE_SAMPLE(parent, name, caption, left, top, width, height, click)                       \
    name = NewComponent<TLabel>(this, #name, Named<TWinControl>(this, #parent));                   \
    name->SetCaption(caption);                                                                     \
    name->SetBounds(left, top, width, height);                                                     \
    name->SetColor(name->Parent()->Color());                                                       \
    name->OnClick = [this](TObject* s) { click(s); };
// The tag carries the line's bit in the style's Frame. MostraBordo reads it to colour the line and
// Shape4MouseDown to flip it, so one handler serves all the lines.
#define STYLE_LINE(parent, name, bit, ring, side)                                                  \
    name = NewComponent<TShape>(this, #name, Named<TWinControl>(this, #parent));                   \
    PosaLinea(name, Anello::ring, Lato::side);                                                     \
    name->SetTag(bit);                                                                             \
    name->Pen()->SetColor(clGray);                                                                 \
    name->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {         \
        Shape4MouseDown(s, b, sh, x, y);                                                           \
    };
#define STYLE_GROUP(parent, name, caption, left, top, width, height, click)                        \
    name = NewComponent<TCustomRadioGroup>(this, #name, Named<TWinControl>(this, #parent));        \
    name->SetCaption(caption);                                                                     \
    name->SetBounds(left, top, width, height);                                                     \
    name->OnClick = [this](TObject* s) { click(s); };
// Items are added in row order, the same order that fills kEsempi, so an item's index finds its
// sample alignment.
#define STYLE_ALIGNMENT(group, item, bit, sample)                                                  \
    Named<TCustomRadioGroup>(this, #group)->Items()->Add(item);
// The grid is held in a local of its real type while its callback is set, since OnSetEditText
// belongs to TVarsGrid. The callback reads the member when it runs, by which time the last line of
// the block has set it.
#define STYLE_VARIABLES(parent, name, nameWidth, valueWidth)                                       \
    {                                                                                              \
        auto* vars = NewComponent<TVarsGrid>(this, #name, Named<TWinControl>(this, #parent));      \
        vars->SetAlign(alClient);                                                                  \
        vars->SetColCount(2);                                                                      \
        vars->SetRowCount(2);                                                                      \
        vars->SetFixedCols(1);                                                                     \
        vars->SetFixedRows(1);                                                                     \
        vars->SetColWidths(0, nameWidth);                                                          \
        vars->SetColWidths(1, valueWidth);                                                         \
        vars->SetOptions(vars->Options() + TGridOptions{goEditing});                               \
        vars->OnSetEditText = [this](int col, int row, const AnsiString& value) {                  \
            grdVarsSetEditText(name, col, row, value);                                             \
        };                                                                                         \
        name = vars;                                                                               \
    }
#define STYLE_DIALOG(name, kind) name = NewComponent<kind>(this, #name);
#include "app/Style.def"

    // Escape is "Annulla".
    cmdAnnulla->SetCancel(true);
    // Hidden until CaricaVariabili finds a print with no variable to show; then it takes the
    // grid's place.
    lblNessunParametro = Named<TLabel>(this, "lblNessunParametro");
    lblNessunParametro->SetVisible(false);
    pag->SetActivePage(tbsStile);
    EndLoading();
}

TfrmStyle::~TfrmStyle() {
    DoDestroy();
    if (frmStyle == this) frmStyle = nullptr;
}

// --- Loading ------------------------------------------------------------------------

bool TfrmStyle::Modifica(TQuilPrinter* printer, TQuilStyle* style, TControlloPagina controllo) {
    // Runs one editing session on objects that stay the caller's. Without a printer or a style
    // there is nothing to edit, and the answer is false with no dialog shown. Otherwise the answer
    // is true only after a save; in every other case the snapshot is written back. The pointers,
    // the snapshot and the page check are dropped at the end, so nothing of the caller's is held
    // between sessions.
    if (!printer || !style) return false;
    controllo_ = std::move(controllo);
    // Taken before loading: loading writes the boxes' state back.
    prima_ = std::make_unique<Prima>();
    prima_->stile.AssignAll(*style);
    int* pagina = prima_->pagina;
    for (const CampoPagina& c : kCampi)
        *pagina++ = (printer->*c.get)();
    prima_->orientamento = printer->PageOrientation();
    // All variables are saved, also those Nascosta keeps out of the grid. One without a value is
    // saved as an empty text.
    const quilbase::clsStrings& vars = printer->Variables();
    for (int i = 0; i < vars.Count(); ++i)
        if (const quilbase::clsString* name = vars.GetKey(i)) {
            const quilbase::clsString* value = vars.GetValue(i);
            prima_->variabili.emplace_back(*name, value ? *value : quilbase::clsString());
        }
    Carica(printer, style);
    // It opens on the style, however it was left.
    pag->SetActivePage(tbsStile);
    // A form that is already visible cannot be shown modally, so it is hidden first.
    SetVisible(false);
    bool salvato = false;
    try {
        salvato = ShowModal() == mrOk;
    } catch (...) {
        // The order matters: Ripristina needs printer_, style_ and prima_, so it comes before
        // Carica clears the two pointers and before the snapshot is released. The normal way out
        // below keeps the same order.
        Ripristina();
        Carica(nullptr, nullptr);
        prima_.reset();
        controllo_ = nullptr;
        throw;
    }
    if (!salvato) Ripristina();
    Carica(nullptr, nullptr);
    prima_.reset();
    controllo_ = nullptr;
    return salvato;
}

void TfrmStyle::Ripristina() {
    // Writes the snapshot back through the printer's own setters; it does nothing once the
    // session's pointers are cleared. The grid's name column is fixed, so setting the old values
    // under their names undoes what was typed there.
    if (!prima_ || !printer_ || !style_) return;
    style_->AssignAll(prima_->stile);
    for (std::size_t i = 0; i < std::size(kCampi); ++i)
        (printer_->*kCampi[i].set)(prima_->pagina[i]);
    printer_->SetPageOrientation(prima_->orientamento);
    for (const auto& [name, value] : prima_->variabili)
        printer_->SetVarStr(name, value);
}

// Binds the dialog to a printer and a style and fills the controls from them. With nulls it only
// unbinds, after which the handlers that need a printer or a style return without effect. The font
// and colour handlers call it again with the same pointers to refresh the sample.
void TfrmStyle::Carica(TQuilPrinter* printer, TQuilStyle* style) {
    printer_ = printer;
    style_ = style;
    if (!printer_ || !style_) return;
    CaricaPagina();
    SetCaption("Stile di stampa: " + ToAnsi(style_->Name));
    if (style_->Font()) {
        lblText->Font()->Assign(style_->Font());
        dlgFont->SetFont(style_->Font());
    }
    if (style_->Brush()) panFrame->SetColor(style_->Brush()->Color());
    lblText->SetColor(panFrame->Color());
// The STYLE_LINE rows are expanded a second time, now to colour each line from the style just
// loaded.
#define STYLE_LINE(parent, name, bit, ring, side) MostraBordo(name);
#include "app/Style.def"
    int item = -1;
    // The loop has no break, so when several alignment bits are set the last one in the table
    // wins: with those of items 0 and 2, item ends as 2. With none it stays -1 and the group is
    // not touched.
    for (int i = 0; i < static_cast<int>(std::size(kAllineamenti)); ++i)
        if (style_->Frame & kAllineamenti[i]) item = i;
    if (item >= 0) ckAllineamento->SetItemIndex(item);
    AllineaEsempio(item);
    // Kept as it was otherwise (invariant 3): no item, nothing written.
    // Read before any box writes back: each handler writes all three.
    const bool barre = (style_->Frame & kCodiceABarre) != 0;
    const bool fissa = (style_->Frame & kSpaziaturaFissa) != 0;
    const bool senzaBordi = (style_->ExtraFrame & kNienteBordiSeVuota) != 0;
    // Say all boxes are clear and the style has both the bar code and the fixed spacing bits.
    // Ticking the first box runs a handler that writes the boxes' state, which drops the spacing
    // bit; the second call ticks its box from fissa, read earlier, and the bit returns. After the
    // third call boxes and style agree.
    Spunta(ckBarCode, barre);
    Spunta(ckFixedSpace, fissa);
    Spunta(ckNoBorderIfEmpty, senzaBordi);
}

void TfrmStyle::CaricaPagina() {
    if (!printer_) return;
    for (const CampoPagina& c : kCampi)
        (this->*c.edit)->SetText(ToAnsi(formati::Testo(Formato::Numero, (printer_->*c.get)())));
    Orientamento(printer_->PageOrientation() != 0);
    CaricaVariabili();
}

void TfrmStyle::CaricaVariabili() {
    if (!printer_) return;
    // The headings, then one row a variable; no row of an earlier print stays.
    for (int col = 0; col < 2; ++col)
        grdVars->SetCells(col, 0, kColonneVariabili[col]);
    const quilbase::clsStrings& vars = printer_->Variables();
    // The grid row advances apart from i, because hidden variables take no row. With three
    // variables of which the second is hidden, rows 1 and 2 are filled and row ends as 3, which is
    // the row count with the heading included.
    int row = 1;
    for (int i = 0; i < vars.Count(); ++i) {
        const quilbase::clsString* name = vars.GetKey(i);
        if (!name || Nascosta(*name)) continue;
        const quilbase::clsString* value = vars.GetValue(i);
        grdVars->SetCells(0, row, ToAnsi(*name));
        grdVars->SetCells(1, row, value ? ToAnsi(*value) : AnsiString());
        ++row;
    }
    const bool any = row > 1;
    // A grid needs at least one row below its fixed heading, so with nothing to list row 1 is
    // blanked and counted, giving 2 rows. Editing is then switched off, which also makes
    // grdVarsSetEditText ignore that empty row.
    if (!any) {
        for (int col = 0; col < 2; ++col)
            grdVars->SetCells(col, row, AnsiString());
        ++row;
    }
    grdVars->SetRowCount(row);
    grdVars->SetFixedRows(1);
    TGridOptions options = grdVars->Options();
    if (any)
        options.Include(goEditing);
    else
        options.Exclude(goEditing);
    grdVars->SetOptions(options);
    grdVars->SetVisible(any);
    lblNessunParametro->SetVisible(!any);
}

void TfrmStyle::MostraBordo(TShape* shape) {
    if (!shape || !style_) return;
    // Black means that the line will be printed, white that its bit is off.
    shape->Brush()->SetColor((style_->Frame & shape->Tag()) ? clBlack : clWhite);
    shape->Invalidate();
}

void TfrmStyle::AllineaEsempio(int item) {
    // The sample stands as the text will (the alternates at the left); with
    // no item, at the left.
    const bool valido = item >= 0 && item < static_cast<int>(std::size(kEsempi));
    lblText->SetAlignment(valido ? kEsempi[item] : taLeftJustify);
}

void TfrmStyle::Spunta(TCustomCheckBox* box, bool checked) {
    const TCheckBoxState state = checked ? cbChecked : cbUnchecked;
    // A box that already stands right is left alone and its handler is not called, so nothing is
    // written to the style on its account.
    if (box->State() == state) return;
    box->SetState(state);
    if (box->OnClick) box->OnClick(box);
}

void TfrmStyle::Orientamento(bool orizzontale) {
    // Keeps the two boxes exact opposites. Only the boxes change here: the printer gets the
    // orientation when cmdSalvaClick reads ckLandscape.
    ckPortrait->SetState(orizzontale ? cbUnchecked : cbChecked);
    ckLandscape->SetState(orizzontale ? cbChecked : cbUnchecked);
}

// --- Handlers -------------------------------------------------------------------------

void TfrmStyle::cmdSalvaClick(TObject*) {
    // Saving goes through three checks, each of which can keep the dialog open: every field as a
    // number, the margins against the page, and the caller's own check. With no printer bound
    // there is no page to check and the dialog just closes with mrOk.
    if (printer_) {
        // Every field is checked before one reaches the printer: a size the
        // print engine cannot draw, or a text that is no number, is named and
        // stays in its field for correction. An empty field takes its default.
        int values[std::size(kCampi)];
        for (std::size_t i = 0; i < std::size(kCampi); ++i) {
            const CampoPagina& c = kCampi[i];
            TCustomEdit* edit = this->*c.edit;
            const AnsiString typed = Trim(edit->Text());
            // The default decides the lower bound: a field whose default is 0 may be 0, while one
            // with a positive default must be at least 1.
            const int least = c.fallback > 0 ? 1 : 0;
            // Read as every field reads a number: "1.500", which the bound
            // "50.000" invites, is answered with how to write it.
            zorvan::FieldInput letto = zorvan::CheckFieldInput(
                'L', ToCls(typed), {static_cast<double>(least), static_cast<double>(kMaxPageDmm)});
            // Stored before the verdict is looked at, but a refused field returns below, so a bad
            // value never gets as far as the printer.
            values[i] = typed.IsEmpty() ? c.fallback : letto.stored.ToInt();
            if (!letto.accepted) {
                if (letto.advice.IsEmpty())
                    letto.takes = "un numero intero da " + formati::Testo(Formato::Limite, least) +
                                  " a " + formati::Testo(Formato::Limite, kMaxPageDmm);
                AppWarning(ToAnsi(zorvan::InputRefusal(c.label, ToCls(typed), letto)), "Stile");
                // The page sheet has to be in front first, since an edit on a hidden sheet cannot
                // take the focus.
                pag->SetActivePageIndex(0);
                if (edit->CanFocus()) edit->SetFocus();
                return;
            }
        }
        // Margins that reach across the page leave the print no room: every
        // page would come out blank.
        const bool orizzontale = ckLandscape->State() == cbChecked;
        // SenzaSpazio has already shown the warning when it answers a field; what is left is to
        // lead the user to it.
        if (TCustomEdit* margine = SenzaSpazio(values, orizzontale)) {
            pag->SetActivePageIndex(0);
            if (margine->CanFocus()) margine->SetFocus();
            return;
        }
        // What the print places on the page must still fit it: tried on the
        // printer, and given back when it does not.
        int prima[std::size(kCampi)];
        // These are the printer's values just before this attempt, not those of prima_ from the
        // start of the session. The two differ when the page was read from the default printer
        // meanwhile, and a refusal must not undo that.
        for (std::size_t i = 0; i < std::size(kCampi); ++i)
            prima[i] = (printer_->*kCampi[i].get)();
        const int orientamentoPrima = printer_->PageOrientation();
        for (std::size_t i = 0; i < std::size(kCampi); ++i)
            (printer_->*kCampi[i].set)(values[i]);
        printer_->SetPageOrientation(orizzontale ? 1 : 0);
        // The check looks at the printer as it now stands, so the new values have to be set before
        // it is called. It answers a text saying what does not fit, empty when all is well;
        // without a check the page is accepted.
        if (const quilbase::clsString fuori = controllo_ ? controllo_() : quilbase::clsString();
            !fuori.IsEmpty()) {
            for (std::size_t i = 0; i < std::size(kCampi); ++i)
                (printer_->*kCampi[i].set)(prima[i]);
            printer_->SetPageOrientation(orientamentoPrima);
            AppWarning("Non salvo la pagina: le celle del modulo non ci starebbero tutte.\n\n" +
                           ToAnsi(fuori),
                       "Stile");
            pag->SetActivePageIndex(0);
            return;
        }
    }
    pag->SetActivePageIndex(1);
    SetModalResult(mrOk);
    Close();
}

// Compares each pair of margins with the side they share. It warns about the first pair that
// leaves no room, left and right before top and bottom, and answers that pair's first field; null
// means that the page can be used.
TCustomEdit* TfrmStyle::SenzaSpazio(const int* values, bool orizzontale) {
    // Finds a value by its edit instead of by a fixed index, so the rows may change order freely.
    const auto valore = [&](TCustomEdit* TfrmStyle::*edit) {
        for (std::size_t i = 0; i < std::size(kCampi); ++i)
            if (kCampi[i].edit == edit) return values[i];
        return 0;
    };
    // The page as it lies: turned, its width is the sheet's height.
    const int larga = valore(orizzontale ? &TfrmStyle::txtHeight : &TfrmStyle::txtWidth);
    const int alta = valore(orizzontale ? &TfrmStyle::txtWidth : &TfrmStyle::txtHeight);
    const struct {
        TCustomEdit* TfrmStyle::*primo;
        TCustomEdit* TfrmStyle::*secondo;
        const char* primoNome;
        const char* secondoNome;
        int lato;
        const char* misura;
    } coppie[] = {
        {&TfrmStyle::txtLeft, &TfrmStyle::txtRight, "sinistro", "destro", larga, "larga"},
        {&TfrmStyle::txtTop, &TfrmStyle::txtBottom, "superiore", "inferiore", alta, "alta"},
    };
    // Within a sentence, as counts are: "2.970 x 2.100".
    const auto numero = [](int v) { return ToAnsi(formati::Testo(Formato::Conteggio, v)); };
    for (const auto& c : coppie) {
        const int primo = valore(c.primo), secondo = valore(c.secondo);
        // The sum is made in 64 bits so that two large margins cannot overflow. Margins that just
        // meet are refused too: on a width of 2100, 1000 + 1100 leaves nothing, while 1000 + 1099
        // passes.
        if (std::int64_t(primo) + secondo < c.lato) continue;
        AppWarning(AnsiString("I margini ") + c.primoNome + " (" + numero(primo) + ") e " +
                       c.secondoNome + " (" + numero(secondo) +
                       ") non lasciano spazio alla stampa: la pagina " +
                       (orizzontale ? "orizzontale " : "") + "di " + numero(larga) + " x " +
                       numero(alta) + " decimi di mm \xE8 " + c.misura + " " + numero(c.lato) +
                       ".",
                   "Stile");
        return this->*c.primo;
    }
    return nullptr;
}

void TfrmStyle::cmdAnnullaClick(TObject*) {
    // No mrOk is set here, so Modifica takes the session as cancelled and restores the snapshot.
    Close();
}

void TfrmStyle::cmdCarattereClick(TObject*) {
    if (!style_) return;
    if (!dlgFont->Execute()) return;
    style_->SetFont(dlgFont->Font());
    Carica(printer_, style_);
}

void TfrmStyle::cmdColorClick(TObject*) {
    if (!style_) return;
    if (style_->Brush()) dlgColor->SetColor(style_->Brush()->Color());
    if (!dlgColor->Execute()) return;
    // The colour goes straight into the style, with a solid brush whatever it had before;
    // cancelling the whole dialog later brings the old brush back.
    style_->SetBrush(dlgColor->Color(), bsSolid);
    Carica(printer_, style_);
}

void TfrmStyle::Shape4MouseDown(TObject* sender, TMouseButton, TShiftState, int, int) {
    auto* shape = dynamic_cast<TShape*>(sender);
    if (!style_ || !shape) return;
    // The exclusive or flips just this line's bit: with Frame 5 and a tag of 4 a click gives 1,
    // and the next one 5 again.
    style_->SetFrame(style_->Frame ^ shape->Tag());
    MostraBordo(shape);
}

void TfrmStyle::ckAllineamentoClick(TObject*) {
    const int item = ckAllineamento->ItemIndex();
    // The index is -1 while no item is chosen.
    if (!style_ || item < 0 || item >= static_cast<int>(std::size(kAllineamenti))) return;
    // The mask removes the old alignment first, so that two choices never add up; the bits outside
    // it, such as the frame lines, stay as they are.
    style_->SetFrame((style_->Frame & ~kMascheraAllineamento) + kAllineamenti[item]);
    AllineaEsempio(item);
}

void TfrmStyle::ckOrientamentoClick(TObject* sender) {
    // The sender alone decides, not its state, so clicking the box that is already ticked cannot
    // leave both of them clear.
    Orientamento(sender == ckLandscape);
}

void TfrmStyle::ckFixedSpaceClick(TObject*) {
    if (!style_) return;
    // Both bits are cleared and then set again from their boxes, so unticking works as well as
    // ticking and the rest of Frame is kept. All three boxes are read at each call, whichever was
    // clicked, which is why Carica has to fetch the flags before it moves one.
    int frame = style_->Frame & ~(kSpaziaturaFissa | kCodiceABarre);
    if (ckFixedSpace->State() == cbChecked) frame |= kSpaziaturaFissa;
    if (ckBarCode->State() == cbChecked) frame |= kCodiceABarre;
    style_->Frame = frame;
    if (ckNoBorderIfEmpty->State() == cbChecked)
        style_->ExtraFrame |= kNienteBordiSeVuota;
    else
        style_->ExtraFrame &= ~kNienteBordiSeVuota;
}

void TfrmStyle::cmdA4Click(TObject*) {
    // Sizes are in tenths of a millimetre: 210 x 297 mm. Only the texts change, and the printer
    // gets them on saving.
    txtWidth->SetText("2100");
    txtHeight->SetText("2970");
}

void TfrmStyle::BitBtn1Click(TObject*) {
    // 297 x 420 mm, the A3 sheet.
    txtWidth->SetText("2970");
    txtHeight->SetText("4200");
}

void TfrmStyle::cmdSwapClick(TObject*) {
    // Swaps the texts as they are typed, without reading them as numbers, so an entry not yet
    // valid survives the swap.
    const AnsiString width = txtWidth->Text();
    txtWidth->SetText(txtHeight->Text());
    txtHeight->SetText(width);
}

void TfrmStyle::cmdLeggiStampanteClick(TObject*) {
    if (!printer_) return;
    // Unlike the size buttons this changes the printer at once, and the fields are then filled
    // from it. Cancelling still undoes it, since Ripristina sets the saved page fields and
    // orientation again.
    printer_->SetPageFromDefaultPrinter();
    CaricaPagina();
}

void TfrmStyle::shpPortraitMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    Orientamento(false);
}

void TfrmStyle::shpLandscapeMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    Orientamento(true);
}

void TfrmStyle::grdVarsSetEditText(TObject*, int, int row, const AnsiString& value) {
    // Row 0 holds the headings; without variables nothing is edited.
    if (!printer_ || row < 1 || !grdVars->Options().Contains(goEditing)) return;
    // The name comes from the fixed first column of the same row, so the value reaches the right
    // variable even when hidden ones were skipped and grid rows no longer match the printer's
    // indices.
    printer_->SetVarStr(ToCls(grdVars->Cells(0, row)), ToCls(value));
}
