// Zorvedittcp: TZorvEditTcp, the custom-drawn edit bound to one field of the
// current row of a data set. Its editor shows the field's text and writes
// an edited text back into the field (the write-back of TZorvEdit: on leaving
// the editor, or when the data set's cursor is about to move). On an array
// field the array-index child sits at the editor's right end.
//
// Invariants:
//   1. FieldName takes effect at the next reload, which looks its column up
//      (FColumn, negative for a name that is no field).
//   2. The editor shows the empty text for a negative column, without a data
//      set and while the edit is not connected; a write-back reaches the
//      data set only while connected, with row -3 (the current row) and no
//      array index of its own.
//   3. A reload that connects the edit loads the current row's field into
//      the editor (the load inside it runs before the connection).
//   4. The array-index child shows only with the editor, on an array field.
//   5. The child is named Name + "_ArrayIndex" and bound to the edit's source
//      in Loaded: an edit built in code without EndLoading leaves it unnamed
//      and unbound.
//   6. ZorvanDataSource never names a destroyed source.
//   7. A person's text reaches the field only through AcceptTyped: text the
//      field cannot hold as typed is refused with one warning naming the
//      field, stays in the editor and leaves the field as it was; a text
//      stored is then shown as the field holds it ("1,5" shows 1.5). A write
//      the data set does not take is told the same way (StoreTyped) and
//      the text stays as a refused one. Escape in the editor brings back the
//      field's value.
// Left out: the palette registration of a form designer.
#pragma once

#include "components/controls/Zorvedit.h"

class TZorvArrayIndex;
class TZorvanDataSet;
class TZorvanDataSource;

class TZorvEditTcp : public TZorvEdit {
public:
    explicit TZorvEditTcp(TComponent* owner);
    ~TZorvEditTcp() override;

    bool Reload(const bool connect) override;
    AnsiString GetSourceText() override;
    bool SetSourceText(AnsiString text) override;
    AnsiString GetEditText() override;
    void SetEditText(AnsiString text) override;
    void EditorResized(const TRect& frame) override;
    bool EditorKeyDown(WORD& Key, TShiftState Shift) override;
    bool SetEditor(bool visible, bool focus) override;

    // Linking only: the edit shows data at its next reload.
    void SetZorvanDataSource(TZorvanDataSource* value);
    TZorvanDataSource* GetZorvanDataSource() const { return ZorvanDataSource; }
    // The source's data set; null without a source.
    TZorvanDataSet* GetZorvanDataSet() const;
    int GetColumn() const { return FColumn; }
    TZorvArrayIndex* ArrayIndex() const { return FArrayIndex; }

    AnsiString FieldName;

protected:
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;
    // The data set while the edit is connected, else null.
    TZorvanDataSet* LiveDataSet() const;

    TZorvanDataSource* ZorvanDataSource = nullptr;
    TZorvArrayIndex* FArrayIndex = nullptr;
    int FColumn = 0;
};
