// Style: TfrmStyle, the dialog that edits one print style of the preview
// together with the page settings and the print variables of the preview's
// printer. It writes straight into the printer and the style it was given:
// the style's lines, font, colour, alignment and options and the print
// variables change as they are edited; the page fields only with "Salva".
// Only "Salva" keeps any of it: shown by Modifica, the dialog closed any
// other way ("Annulla", Escape, the title bar's X) gives the style and the
// printer back as they were when it opened. "Salva" takes the page only
// when every field reads, the margins leave the page room and what the
// print places on the page still fits it.
//
// Invariants:
//   1. The printer and the style are never owned; with either null (before
//      the first Carica) the handlers that would touch them do nothing.
//   2. The eight frame shapes carry their frame bit in Tag; a shape is black
//      exactly when the style's Frame holds its bit.
//   3. Of the six alignment bits (mask 0xFC00) a choice in the group leaves
//      only the one of the chosen item. A style with none of them shows no
//      item, so loading it writes nothing back.
//   4. Loading sets the option boxes and the group as the style says; a box
//      whose shown state changes runs its handler, which writes the state
//      shown back into the style (as a click would).
//   5. The variables' grid shows the headings in its fixed row, then the
//      variables of the printer loaded last (the page ones left out). A
//      printer without any gets, in the grid's place, the note saying so,
//      and no cell can be edited.
//
// The components are built from the rows of Style.def, which the tests read
// too: names, captions, bounds, parents and handlers are there.
#pragma once

#include "QuilBase/Clsstring.h"
#include "platform/vcl/gui/Forms.h"

#include <functional>
#include <memory>

class TButton;
class TColorDialog;
class TCustomCheckBox;
class TCustomEdit;
class TCustomRadioGroup;
class TFontDialog;
class TLabel;
class TPageControl;
class TPanel;
class TQuilPrinter;
class TQuilStyle;
class TShape;
class TStringGrid;
class TTabSheet;

class TfrmStyle : public TForm {
public:
    explicit TfrmStyle(TComponent* owner);
    ~TfrmStyle() override;

    // The alignment group's values, in the order of its items.
    static constexpr int kAllineamenti[] = {
#define STYLE_ALIGNMENT(group, item, bit, sample) bit,
#include "app/Style.def"
    };
    static constexpr int kMascheraAllineamento = 0xFC00;
    static constexpr int kCodiceABarre = 0x80000;
    static constexpr int kSpaziaturaFissa = 0x10000000;
    static constexpr int kNienteBordiSeVuota = 0x800000;
    // The headings of the variables' grid.
    static constexpr const char* kColonneVariabili[] = {"Parametro", "Valore"};

    // Why the page just written into the printer leaves out what the print
    // places on it (a template's cells), in the words of a refusal; empty
    // when it fits.
    using TControlloPagina = std::function<quilbase::clsString()>;
    // Loads the dialog over the printer and the style and shows it; true when
    // "Salva" closed it. Closed any other way, or by an error, it gives back
    // the style, the page and the print variables as they were. The dialog
    // lets go of both before it returns. "Salva" keeps a page only when
    // controllo, when given, finds it fits.
    bool Modifica(TQuilPrinter* printer, TQuilStyle* style, TControlloPagina controllo = {});
    void Carica(TQuilPrinter* printer, TQuilStyle* style);
    void CaricaPagina();
    void CaricaVariabili();
    void MostraBordo(TShape* shape);

    TQuilPrinter* Printer() const { return printer_; }
    TQuilStyle* Style() const { return style_; }

    // --- Handlers ---
    void cmdSalvaClick(TObject* sender);
    void cmdAnnullaClick(TObject* sender);
    void cmdCarattereClick(TObject* sender);
    void cmdColorClick(TObject* sender);
    void Shape4MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void ckAllineamentoClick(TObject* sender);
    // Either orientation box: a click chooses the box's orientation.
    void ckOrientamentoClick(TObject* sender);
    void ckFixedSpaceClick(TObject* sender);
    void cmdA4Click(TObject* sender);
    void BitBtn1Click(TObject* sender);
    void cmdSwapClick(TObject* sender);
    void cmdLeggiStampanteClick(TObject* sender);
    void shpPortraitMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x,
                              int y);
    void shpLandscapeMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x,
                               int y);
    void grdVarsSetEditText(TObject* sender, int col, int row, const AnsiString& value);

    // --- Components ---
    TButton* cmdSalva = nullptr;
    TButton* cmdAnnulla = nullptr;
    TPageControl* pag = nullptr;
    TTabSheet* tbsPagina = nullptr;
    TTabSheet* tbsStile = nullptr;
    TTabSheet* tbsParametri = nullptr;
    TCustomEdit* txtWidth = nullptr;
    TCustomEdit* txtHeight = nullptr;
    TCustomEdit* txtLeft = nullptr;
    TCustomEdit* txtRight = nullptr;
    TCustomEdit* txtTop = nullptr;
    TCustomEdit* txtBottom = nullptr;
    TCustomEdit* txtSaltoPagina = nullptr;
    TCustomEdit* txtAltezzaBanda = nullptr;
    TCustomCheckBox* ckPortrait = nullptr;
    TCustomCheckBox* ckLandscape = nullptr;
    TShape* shpPortrait = nullptr;
    TShape* shpLandscape = nullptr;
    TButton* cmdA4 = nullptr;
    TButton* BitBtn1 = nullptr;
    TButton* cmdSwap = nullptr;
    TButton* cmdLeggiStampante = nullptr;
    TPanel* panFrame = nullptr;
    TLabel* lblText = nullptr;
    TShape* Shape1 = nullptr;
    TShape* Shape2 = nullptr;
    TShape* Shape3 = nullptr;
    TShape* Shape4 = nullptr;
    TShape* Shape5 = nullptr;
    TShape* Shape6 = nullptr;
    TShape* Shape7 = nullptr;
    TShape* Shape8 = nullptr;
    TButton* cmdCarattere = nullptr;
    TButton* cmdColor = nullptr;
    TCustomRadioGroup* ckAllineamento = nullptr;
    TCustomCheckBox* ckBarCode = nullptr;
    TCustomCheckBox* ckFixedSpace = nullptr;
    TCustomCheckBox* ckNoBorderIfEmpty = nullptr;
    TStringGrid* grdVars = nullptr;
    TLabel* lblNessunParametro = nullptr;
    TFontDialog* dlgFont = nullptr;
    TColorDialog* dlgColor = nullptr;

private:
    // What the dialog may change, as it was when Modifica opened it.
    struct Prima;
    void Ripristina();

    void Orientamento(bool orizzontale);
    // The page fields' values (in the order of their rows) whose margins
    // leave the page, as it lies, no room: says so naming the page's size
    // and answers the first margin of the two; null when there is room.
    TCustomEdit* SenzaSpazio(const int* values, bool orizzontale);
    // The sample label aligned as the group's item says.
    void AllineaEsempio(int item);
    // Sets the box and, when its shown state changed, runs its handler.
    void Spunta(TCustomCheckBox* box, bool checked);

    TQuilPrinter* printer_ = nullptr;
    TQuilStyle* style_ = nullptr;
    // See Modifica.
    TControlloPagina controllo_;
    std::unique_ptr<Prima> prima_;
};

// Made on first use by the main window and kept until the program ends.
extern TfrmStyle* frmStyle;
