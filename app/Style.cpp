#include "app/Style.h"

#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Dialogs.h"
#include "platform/vcl/gui/Extctrls.h"
#include "platform/vcl/gui/Grids.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "print/Quilprinter.h"
#include "print/Quilstyle.h"
#include "utilities/core/Utilitiescomuni.h"

#include <functional>
#include <string>

TfrmStyle* frmStyle = nullptr;

namespace {

// The page fields: edit, label, default for a text that is no number.
struct CampoPagina {
    TCustomEdit* TfrmStyle::*edit;
    const char* name;
    const char* label;
    int (TQuilPrinter::*get)() const;
    void (TQuilPrinter::*set)(int);
    int fallback;
};

const CampoPagina kCampi[] = {
    {&TfrmStyle::txtWidth, "txtWidth", "Larghezza", &TQuilPrinter::PageWidthDmm,
     &TQuilPrinter::SetPageWidthDmm, 2100},
    {&TfrmStyle::txtHeight, "txtHeight", "Altezza", &TQuilPrinter::PageHeightDmm,
     &TQuilPrinter::SetPageHeightDmm, 2970},
    {&TfrmStyle::txtLeft, "txtLeft", "Margine sinistro", &TQuilPrinter::PageLeftMargin,
     &TQuilPrinter::SetPageLeftMargin, 0},
    {&TfrmStyle::txtRight, "txtRight", "Margine destro", &TQuilPrinter::PageRightMargin,
     &TQuilPrinter::SetPageRightMargin, 0},
    {&TfrmStyle::txtTop, "txtTop", "Margine superiore", &TQuilPrinter::PageTopMargin,
     &TQuilPrinter::SetPageTopMargin, 0},
    {&TfrmStyle::txtBottom, "txtBottom", "Margine inferiore", &TQuilPrinter::PageBottomMargin,
     &TQuilPrinter::SetPageBottomMargin, 0},
    {&TfrmStyle::txtSaltoPagina, "txtSaltoPagina", "Salto pagina", &TQuilPrinter::PageVerticalBands,
     &TQuilPrinter::SetPageVerticalBands, 0},
    {&TfrmStyle::txtAltezzaBanda, "txtAltezzaBanda", "Distanza tra schede",
     &TQuilPrinter::PageVerticalBandDmm, &TQuilPrinter::SetPageVerticalBandDmm, 0},
};

// The eight lines around the sample: shape, bit, outer or inner, side
// (0 top, 1 right, 2 bottom, 3 left).
struct Linea {
    TShape* TfrmStyle::*shape;
    const char* name;
    int bit;
    bool inner;
    int side;
};

const Linea kLinee[] = {
    {&TfrmStyle::Shape1, "Shape1", 256, false, 3}, {&TfrmStyle::Shape2, "Shape2", 16, false, 1},
    {&TfrmStyle::Shape3, "Shape3", 64, false, 2},  {&TfrmStyle::Shape4, "Shape4", 4, false, 0},
    {&TfrmStyle::Shape5, "Shape5", 8, true, 0},    {&TfrmStyle::Shape6, "Shape6", 128, true, 2},
    {&TfrmStyle::Shape7, "Shape7", 512, true, 3},  {&TfrmStyle::Shape8, "Shape8", 32, true, 1},
};

// Print variables the page settings stand for, or the print's own.
bool Nascosta(const quilbase::clsString& name) {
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
    void SetEditText(int col, int row, const AnsiString& value) override {
        TStringGrid::SetEditText(col, row, value);
        if (OnSetEditText) OnSetEditText(col, row, value);
    }
};

} // namespace

TfrmStyle::TfrmStyle(TComponent* owner) : TForm(owner) {
    SetName("frmStyle");
    BeginLoading();
    SetCaption("Stile di stampa");
    SetBounds(0, 0, 620, 470);
    SetPosition(poMainFormCenter);
    Font()->SetName("Verdana");
    Font()->SetSize(8);

    cmdSalva = NewComponent<TButton>(this, "cmdSalva", this);
    cmdSalva->SetCaption("Salva");
    cmdSalva->SetBounds(510, 408, 90, 28);
    cmdSalva->OnClick = [this](TObject* s) { cmdSalvaClick(s); };

    pag = NewComponent<TPageControl>(this, "pag", this);
    pag->SetBounds(8, 8, 600, 392);
    tbsPagina = NewComponent<TTabSheet>(this, "tbsPagina");
    tbsPagina->SetCaption("Pagina");
    tbsPagina->SetPageControl(pag);
    tbsStile = NewComponent<TTabSheet>(this, "tbsStile");
    tbsStile->SetCaption("Stile");
    tbsStile->SetPageControl(pag);
    tbsParametri = NewComponent<TTabSheet>(this, "tbsParametri");
    tbsParametri->SetCaption("Parametri");
    tbsParametri->SetPageControl(pag);

    // --- Pagina ---
    int y = 10;
    for (const CampoPagina& c : kCampi) {
        auto* l = NewComponent<TLabel>(this, ("lbl" + std::string(c.name + 3)).c_str(), tbsPagina);
        l->SetCaption(c.label);
        l->SetBounds(10, y + 3, 150, 18);
        auto* e = NewComponent<TCustomEdit>(this, c.name, tbsPagina);
        e->SetBounds(165, y, 70, 22);
        this->*c.edit = e;
        y += 28;
    }
    auto* nota = NewComponent<TLabel>(this, "lblSaltoPagina2", tbsPagina);
    nota->SetCaption("0=nessuno, 1=una scheda per pagina, 2=2 schede...");
    nota->SetBounds(245, txtSaltoPagina->Top() + 3, 330, 18);
    ckPortrait = NewComponent<TCustomCheckBox>(this, "ckPortrait", tbsPagina);
    ckPortrait->SetCaption("Verticale");
    ckPortrait->SetBounds(300, 10, 110, 20);
    ckPortrait->OnClick = [this](TObject*) { Orientamento(false); };
    ckLandscape = NewComponent<TCustomCheckBox>(this, "ckLandscape", tbsPagina);
    ckLandscape->SetCaption("Orizzontale");
    ckLandscape->SetBounds(430, 10, 120, 20);
    ckLandscape->OnClick = [this](TObject*) { Orientamento(true); };
    shpPortrait = NewComponent<TShape>(this, "shpPortrait", tbsPagina);
    shpPortrait->SetBounds(320, 36, 42, 60);
    shpPortrait->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        shpPortraitMouseDown(s, b, sh, x, y);
    };
    shpLandscape = NewComponent<TShape>(this, "shpLandscape", tbsPagina);
    shpLandscape->SetBounds(440, 46, 60, 42);
    shpLandscape->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        shpLandscapeMouseDown(s, b, sh, x, y);
    };
    struct Bottone {
        TButton* TfrmStyle::*member;
        const char* name;
        const char* caption;
        void (TfrmStyle::*click)(TObject*);
    } bottoni[] = {
        {&TfrmStyle::cmdA4, "cmdA4", "A4 (21 cm x 29,7 cm)", &TfrmStyle::cmdA4Click},
        {&TfrmStyle::BitBtn1, "BitBtn1", "A3 (29,7 cm x 42 cm)", &TfrmStyle::BitBtn1Click},
        {&TfrmStyle::cmdSwap, "cmdSwap", "gira", &TfrmStyle::cmdSwapClick},
        {&TfrmStyle::cmdLeggiStampante, "cmdLeggiStampante", "chiedi alla stampante",
         &TfrmStyle::cmdLeggiStampanteClick},
    };
    y = 110;
    for (const Bottone& b : bottoni) {
        auto* button = NewComponent<TButton>(this, b.name, tbsPagina);
        button->SetCaption(b.caption);
        button->SetBounds(300, y, 250, 26);
        auto click = b.click;
        button->OnClick = [this, click](TObject* s) { (this->*click)(s); };
        this->*b.member = button;
        y += 32;
    }
    cmdSwap->SetHint("gira la pagina invertendo le dimensioni");

    // --- Stile ---
    panFrame = NewComponent<TPanel>(this, "panFrame", tbsStile);
    panFrame->SetBounds(10, 10, 300, 150);
    panFrame->SetBevelOuter(bvNone);
    panFrame->SetColor(clWhite);
    lblText = NewComponent<TLabel>(this, "lblText", panFrame);
    lblText->SetCaption("Testo di esempio");
    lblText->SetBounds(40, 60, 220, 30);
    lblText->SetColor(clWhite);
    lblText->OnClick = [this](TObject* s) { cmdCarattereClick(s); };
    const int w = 300, h = 150, thick = 6, gap = 10;
    for (const Linea& l : kLinee) {
        auto* s = NewComponent<TShape>(this, l.name, panFrame);
        const int in = l.inner ? gap : 0;
        switch (l.side) {
        case 0:
            s->SetBounds(in, in, w - 2 * in, thick);
            break;
        case 1:
            s->SetBounds(w - in - thick, in, thick, h - 2 * in);
            break;
        case 2:
            s->SetBounds(in, h - in - thick, w - 2 * in, thick);
            break;
        default:
            s->SetBounds(in, in, thick, h - 2 * in);
            break;
        }
        s->SetTag(l.bit);
        s->Pen()->SetColor(clGray);
        s->OnMouseDown = [this](TObject* sender, TMouseButton b, TShiftState sh, int x, int y) {
            Shape4MouseDown(sender, b, sh, x, y);
        };
        this->*l.shape = s;
    }
    cmdCarattere = NewComponent<TButton>(this, "cmdCarattere", tbsStile);
    cmdCarattere->SetCaption("Carattere...");
    cmdCarattere->SetBounds(10, 170, 145, 26);
    cmdCarattere->OnClick = [this](TObject* s) { cmdCarattereClick(s); };
    cmdColor = NewComponent<TButton>(this, "cmdColor", tbsStile);
    cmdColor->SetCaption("Colore sfondo...");
    cmdColor->SetBounds(165, 170, 145, 26);
    cmdColor->OnClick = [this](TObject* s) { cmdColorClick(s); };
    ckAllineamento = NewComponent<TCustomRadioGroup>(this, "ckAllineamento", tbsStile);
    ckAllineamento->SetCaption("Allineamento");
    ckAllineamento->SetBounds(330, 10, 250, 186);
    for (const char* item :
         {"&Sinistra", "&Destra", "&Centrato", "Alternato &1", "Alternato &2", "Alternato &3"})
        ckAllineamento->Items()->Add(item);
    ckAllineamento->OnClick = [this](TObject* s) { ckAllineamentoClick(s); };
    struct Opzione {
        TCustomCheckBox* TfrmStyle::*member;
        const char* name;
        const char* caption;
    } opzioni[] = {
        {&TfrmStyle::ckBarCode, "ckBarCode", "Codice a barre EAN39"},
        {&TfrmStyle::ckFixedSpace, "ckFixedSpace", "Spaziatura fissa"},
        {&TfrmStyle::ckNoBorderIfEmpty, "ckNoBorderIfEmpty", "Niente bordi se vuota"},
    };
    y = 210;
    for (const Opzione& o : opzioni) {
        auto* box = NewComponent<TCustomCheckBox>(this, o.name, tbsStile);
        box->SetCaption(o.caption);
        box->SetBounds(10, y, 300, 20);
        box->OnClick = [this](TObject* s) { ckFixedSpaceClick(s); };
        this->*o.member = box;
        y += 24;
    }

    // --- Parametri ---
    auto* vars = NewComponent<TVarsGrid>(this, "grdVars", tbsParametri);
    vars->SetAlign(alClient);
    vars->SetColCount(2);
    vars->SetRowCount(2);
    vars->SetFixedCols(1);
    vars->SetFixedRows(1);
    vars->SetColWidths(0, 145);
    vars->SetColWidths(1, 410);
    vars->SetOptions(vars->Options() + TGridOptions{goEditing});
    vars->OnSetEditText = [this](int col, int row, const AnsiString& value) {
        grdVarsSetEditText(grdVars, col, row, value);
    };
    grdVars = vars;

    dlgFont = NewComponent<TFontDialog>(this, "dlgFont");
    dlgColor = NewComponent<TColorDialog>(this, "dlgColor");
    pag->SetActivePage(tbsStile);
    EndLoading();
}

TfrmStyle::~TfrmStyle() {
    DoDestroy();
    if (frmStyle == this) frmStyle = nullptr;
}

// --- Loading ------------------------------------------------------------------------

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
    for (const Linea& l : kLinee)
        MostraBordo(this->*l.shape);
    int item = -1;
    for (int i = 0; i < static_cast<int>(std::size(kAllineamenti)); ++i)
        if (style_->Frame & kAllineamenti[i]) item = i;
    if (item >= 0) ckAllineamento->SetItemIndex(item);
    AllineaEsempio(item);
    // Kept as it was otherwise (invariant 3): no item, nothing written.
    // Read before any box writes back: each handler writes all three.
    const bool barre = (style_->Frame & kCodiceABarre) != 0;
    const bool fissa = (style_->Frame & kSpaziaturaFissa) != 0;
    const bool senzaBordi = (style_->ExtraFrame & kNienteBordiSeVuota) != 0;
    Spunta(ckBarCode, barre);
    Spunta(ckFixedSpace, fissa);
    Spunta(ckNoBorderIfEmpty, senzaBordi);
}

void TfrmStyle::CaricaPagina() {
    if (!printer_) return;
    for (const CampoPagina& c : kCampi)
        (this->*c.edit)->SetText(IntToStr((printer_->*c.get)()));
    Orientamento(printer_->PageOrientation() != 0);
    CaricaVariabili();
}

void TfrmStyle::CaricaVariabili() {
    if (!printer_) return;
    const quilbase::clsStrings& vars = printer_->Variables();
    int row = 0;
    for (int i = 0; i < vars.Count(); ++i) {
        const quilbase::clsString* name = vars.GetKey(i);
        if (!name || Nascosta(*name)) continue;
        const quilbase::clsString* value = vars.GetValue(i);
        grdVars->SetCells(0, row, ToAnsi(*name));
        grdVars->SetCells(1, row, value ? ToAnsi(*value) : AnsiString());
        ++row;
    }
    // With no variable the grid keeps what the previous load left.
    if (row == 0) return;
    grdVars->SetRowCount(row);
    grdVars->SetFixedRows(0);
}

void TfrmStyle::MostraBordo(TShape* shape) {
    if (!shape || !style_) return;
    shape->Brush()->SetColor((style_->Frame & shape->Tag()) ? clBlack : clWhite);
    shape->Invalidate();
}

void TfrmStyle::AllineaEsempio(int item) {
    // The sample stands as the text will; the alternates show at the left.
    lblText->SetAlignment(item == 1 ? taRightJustify : item == 2 ? taCenter : taLeftJustify);
}

void TfrmStyle::Spunta(TCustomCheckBox* box, bool checked) {
    const TCheckBoxState state = checked ? cbChecked : cbUnchecked;
    if (box->State() == state) return;
    box->SetState(state);
    if (box->OnClick) box->OnClick(box);
}

void TfrmStyle::Orientamento(bool orizzontale) {
    ckPortrait->SetState(orizzontale ? cbUnchecked : cbChecked);
    ckLandscape->SetState(orizzontale ? cbChecked : cbUnchecked);
}

// --- Handlers -------------------------------------------------------------------------

void TfrmStyle::cmdSalvaClick(TObject*) {
    if (printer_) {
        // Every field is checked before one reaches the printer: a size the
        // print engine cannot draw, or a text that is no number, is named and
        // stays in its field for correction. An empty field takes its default.
        int values[std::size(kCampi)];
        for (std::size_t i = 0; i < std::size(kCampi); ++i) {
            const CampoPagina& c = kCampi[i];
            TCustomEdit* edit = this->*c.edit;
            const AnsiString typed = Trim(edit->Text());
            const int least = c.fallback > 0 ? 1 : 0;
            values[i] = typed.IsEmpty() ? c.fallback : StrToIntDef(typed, -1);
            if (values[i] < least || values[i] > kMaxPageDmm) {
                AppWarning("Il campo \"" + AnsiString(c.label) + "\" non accetta \"" + typed +
                               "\": vi si scrive un numero intero da " + IntToStr(least) + " a " +
                               IntToStr(kMaxPageDmm) + ".",
                           "Stile");
                pag->SetActivePageIndex(0);
                if (edit->CanFocus()) edit->SetFocus();
                return;
            }
        }
        for (std::size_t i = 0; i < std::size(kCampi); ++i)
            (printer_->*kCampi[i].set)(values[i]);
        printer_->SetPageOrientation(ckLandscape->State() == cbChecked ? 1 : 0);
    }
    pag->SetActivePageIndex(1);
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
    style_->SetBrush(dlgColor->Color(), bsSolid);
    Carica(printer_, style_);
}

void TfrmStyle::Shape4MouseDown(TObject* sender, TMouseButton, TShiftState, int, int) {
    auto* shape = dynamic_cast<TShape*>(sender);
    if (!style_ || !shape) return;
    style_->SetFrame(style_->Frame ^ shape->Tag());
    MostraBordo(shape);
}

void TfrmStyle::ckAllineamentoClick(TObject*) {
    const int item = ckAllineamento->ItemIndex();
    if (!style_ || item < 0 || item >= static_cast<int>(std::size(kAllineamenti))) return;
    style_->SetFrame((style_->Frame & ~kMascheraAllineamento) + kAllineamenti[item]);
    AllineaEsempio(item);
}

void TfrmStyle::ckFixedSpaceClick(TObject*) {
    if (!style_) return;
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
    txtWidth->SetText("2100");
    txtHeight->SetText("2970");
}

void TfrmStyle::BitBtn1Click(TObject*) {
    txtWidth->SetText("2970");
    txtHeight->SetText("4200");
}

void TfrmStyle::cmdSwapClick(TObject*) {
    const AnsiString width = txtWidth->Text();
    txtWidth->SetText(txtHeight->Text());
    txtHeight->SetText(width);
}

void TfrmStyle::cmdLeggiStampanteClick(TObject*) {
    if (!printer_) return;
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
    if (!printer_) return;
    printer_->SetVarStr(ToCls(grdVars->Cells(0, row)), ToCls(value));
}
