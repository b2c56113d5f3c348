// Zorvedittcplinked: TZorvEditTcpLinked, the bound custom-drawn edit over an
// integer id field that shows, in place of the id, a text looked up in
// another table of the archive (TextFieldTable: the row whose TextFieldIdName
// equals the id, its TextFieldName); a typed text is looked up the other way
// and the id found is written into the field.
//
// Invariants:
//   1. The typed text reaches the lookup only quoted (apostrophes doubled),
//      so no text can change the statement.
//   2. A text that names no row writes the id 0, as does a lookup that
//      cannot run. A write the data set does not take is told (StoreTyped).
//   3. FTextId is the id last read from or written to the field.
//   4. A text with characters Windows-1252 cannot hold is refused, as every
//      typed text is (Zorvaninput), and looks nothing up.
// Left out: the palette registration of a form designer.
#pragma once

#include "components/controls/Zorvedittcp.h"

class TZorvEditTcpLinked : public TZorvEditTcp {
public:
    explicit TZorvEditTcpLinked(TComponent* owner);
    ~TZorvEditTcpLinked() override;

    AnsiString GetSourceText() override;
    bool SetSourceText(AnsiString text) override;

    // "select <name> from <table> where <id>=<field's id>"; empty while not
    // connected or after an error.
    AnsiString GetTextFieldQuery();
    int GetTextId() const { return FTextId; }

    AnsiString TextFieldTable;
    AnsiString TextFieldName;
    AnsiString TextFieldIdName;

private:
    int FTextId = 0;
};
