/*
 * Paints the data cells of a grid itself when striping is on and adjusts how the grid handles
 * scrolls and keys. Painting points the grid's data link at the row being drawn, reads the field
 * there, lets the owner's hook change the colours, then puts the link back. Scrolling feeds the
 * painting through one shared running offset, whose parity shifts the row stripes.
 */
#include "frame/controls/Quildbgrid.h"

#include "QuilBase/Clscriticalsection.h"
#include "QuilBase/Scopes.h"
#include "frame/controls/Utilitiesdb.h"
#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Utilitiesgrafiche.h"

namespace {

// The text engine's alignment of a field's value, by its kind: a number to
// the right, a text to the left, any other value in the middle.
int AlignmentOf(const TField* field) {
    // DrawCell passes null for a column without a field; its text is empty, so left is as good as
    // any side.
    if (!field) return kTsLeft;
    switch (FieldTypeKind(field->DataType())) {
    case TFieldTypeKind::Whole:
    case TFieldTypeKind::Decimal:
        return kTsRight;
    // A counter is centred with the dates, although its value is a number.
    case TFieldTypeKind::Counter:
    case TFieldTypeKind::Boolean:
    case TFieldTypeKind::Date:
    case TFieldTypeKind::Time:
        return kTsCentre;
    case TFieldTypeKind::Text:
        break;
    }
    return kTsLeft;
}

} // namespace

TQuilDBGrid::TQuilDBGrid(TComponent* owner)
    : TDBGrid(owner), scrollMutex_(std::make_unique<quilbase::clsMutex>()) {}

TQuilDBGrid::~TQuilDBGrid() {
    Destroying();
}

void TQuilDBGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
    quilbase::Quietly([&] {
        if (!paintColumns_ && !paintRows_) {
            TDBGrid::DrawCell(ACol, ARow, ARect, AState);
            return;
        }
        // Counted from the first data cell: a negative result means a title or indicator cell,
        // which the base grid draws.
        const int col = ACol - FixedCols();
        const int row = ARow - FixedRows();
        if (col < 0 || row < 0) {
            TDBGrid::DrawCell(ACol, ARow, ARect, AState);
            return;
        }
        TDataSet* dataSet = DataSource() ? DataSource()->DataSet() : nullptr;
        if (!dataSet) return;
        TCanvas* canvas = Canvas();
        const TColor savedBrush = canvas->Brush()->Color();
        TColor back = colorDefault_;
        TColor text = colorText_;
        if (AState.Contains(gdSelected) || AState.Contains(gdFocused)) {
            back = colorHighlight_;
            text = colorHighlightText_;
        } else if (AState == TGridDrawState()) {
            const bool oddColumn = paintColumns_ && (col % 2) != 0;
            // Only parity counts: a record at row 2 with offset 0 gives 0; after a scroll by 1 it
            // sits at row 1 with offset 1, again 0, so it keeps its colour.
            const bool oddRow = paintRows_ && ((row ^ scrollOffset_) & 1) != 0;
            if (oddColumn && oddRow)
                back = colorColumnsRows_;
            else if (oddColumn)
                back = colorColumns_;
            else if (oddRow)
                back = colorRows_;
        }
        TGridDataLink* link = DataLink();
        bool switched = false;
        int savedRecord = 0;
        try {
            if (col < ColumnCount()) {
                savedRecord = link->ActiveRecord();
                // ColumnField reads from the link's active record, so the link must stand on this
                // row until the text has been fetched.
                link->SetActiveRecord(row);
                switched = true;
                canvas->Brush()->SetColor(colorDefault_);
                canvas->FillRect(ARect);
                canvas->Brush()->SetColor(back);
                canvas->SetFont(Font());
                canvas->Font()->SetColor(colorText_);
                // The hook gets both colours by reference, so the font colour and the text
                // background are applied only after it returns.
                if (OnSelectBackColor) OnSelectBackColor(this, ACol, ARow, dataSet, back, text);
                canvas->Font()->SetColor(text);
                TField* field = ColumnField(col);
                std::string shown = field ? field->DisplayText().Str() : std::string();
                for (char& c : shown)
                    if (c == '\xA7') c = ' ';
                TextDraw({.canvas = canvas,
                          .text = ToCls(AnsiString(shown)),
                          .rect = ARect,
                          .style = AlignmentOf(field) + 1,
                          .indent = 0,
                          .topOffset = 0,
                          .marginX = 3,
                          .marginY = 3,
                          .shadowColour = clSilver,
                          .background = back});
            }
        } catch (...) {
            // The link and the brush are shared with the rest of the grid, so they are restored
            // before the error travels on to Quietly.
            if (switched) link->SetActiveRecord(savedRecord);
            canvas->Brush()->SetColor(savedBrush);
            throw;
        }
        if (switched) link->SetActiveRecord(savedRecord);
        canvas->Brush()->SetColor(savedBrush);
    });
}

void TQuilDBGrid::Scroll(int Distance) {
    const quilbase::clsCriticalSection guard(*scrollMutex_, quilbase::kTryOnly);
    if (!guard.Locked()) return;
    // Added before the base scroll, so that a cell painted during it already uses the new parity.
    scrollOffset_ += Distance;
    TDBGrid::Scroll(Distance);
    if (OnScroll) OnScroll(this);
}

void TQuilDBGrid::KeyDown(WORD& Key, TShiftState Shift) {
    if (Key == VK_BACK) {
        TField* field = SelectedField();
        // The lookup's value follows from its key fields, so those are cleared, and only while the
        // data set is already being edited.
        if (field && field->FieldKind() == fkLookup && IsEditing(field->DataSet()) &&
            !field->IsNull())
            ClearField(field->DataSet(), field->KeyFields());
    }
    // Zeroed before the base handler runs, which would otherwise act on the key.
    if (Key == VK_DELETE && Shift.Contains(ssCtrl)) Key = 0;
    TDBGrid::KeyDown(Key, Shift);
}
