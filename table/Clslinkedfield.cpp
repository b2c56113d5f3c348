/*
 * Parses a lookup definition once, then fills a key-to-caption list on demand from the fixed
 * captions or from a query. Both getters load only while the loaded flag is false, so a list
 * filled for one row keeps answering until Load is called again. Load drops the flag first and the
 * loaders raise it last, which makes a failed load count as none.
 */
#include "table/Clslinkedfield.h"

#include "table/Clsrowset.h"
#include "table/Queryhandle.h"
#include "table/Tablehost.h"

namespace zorvan {

using quilbase::clsString;

// The ':' cut comes before the '?' search, so the condition is what lies between the two.
// "Client=Clients.Code?Active=#On#:Name" gives name Client, table Clients, key field Code,
// condition Active=#On# and description field Name.
clsLinkedField::clsLinkedField(clsRowSet* owner, const clsString& definition) : owner_(owner) {
    int pos = 0;
    name_ = quilbase::GetToken(definition, '=', pos);
    if (pos < 0) return;
    if (definition[pos] == '|') {
        fixedList_ = quilbase::Rest(definition, pos + 1);
        return;
    }
    table_ = quilbase::GetToken(definition, '.', pos);
    const clsString keyPart = quilbase::GetToken(definition, ':', pos);
    const int question = keyPart.Find('?');
    if (question < 0) {
        keyField_ = keyPart;
    } else {
        keyField_ = quilbase::Left(keyPart, question);
        condition_ = quilbase::Rest(keyPart, question + 1);
    }
    descriptionField_ = quilbase::GetToken(definition, ',', pos);
}

clsLinkedField::~clsLinkedField() = default;

// The count is 0 both for a failed load and for an empty list; IsLoaded tells them apart.
int clsLinkedField::Load(int row) {
    loaded_ = false;
    lookup_.Clear(true);
    if (!fixedList_.IsEmpty())
        LoadFixedList();
    else
        LoadTable(row);
    return lookup_.Count();
}

// The pairs of the lookup table that pass the condition filled for the row,
// ordered by description. Without an archive, or when the query fails, the
// list stays empty and unloaded.
void clsLinkedField::LoadTable(int row) {
    clsTableHost* archive = owner_ ? owner_->GetArchive() : nullptr;
    if (!archive) return;
    const auto valueOf = [this, archive, row](const clsString& name) -> clsString {
        if (name.First() == '@') return archive->Compute(name);
        // The owner is known to be set here, as the archive came from it.
        return owner_->GetTextFieldByName(name, row);
    };
    const clsQueryHandle query(*archive, BuildStatement(FillCondition(condition_, row, valueOf)),
                               QueryRows::All);
    if (!query.Valid()) return;
    // Half a list would answer as a whole one: on any failure nothing stays.
    try {
        for (const int h = query.Get(); !archive->SqlEof(h); archive->SqlNext(h)) {
            if (lookup_.Put(archive->SqlGetTextFieldByName(h, keyField_),
                            archive->SqlGetTextFieldByName(h, descriptionField_)) < 0) {
                lookup_.Clear(true);
                return;
            }
        }
    } catch (...) {
        lookup_.Clear(true);
        throw;
    }
    loaded_ = true;
}

// Pieces cut at '|', each 'key':'caption'. A piece without a quoted key
// (an empty one between two bars) adds nothing.
void clsLinkedField::LoadFixedList() {
    int pos = 0;
    while (pos >= 0) {
        const clsString piece = quilbase::GetToken(fixedList_, '|', pos);
        const int keyStart = piece.Find('\'');
        // GetToken has moved pos already, so skipping a piece still advances the loop.
        if (keyStart < 0) continue;
        const int keyEnd = piece.Find('\'', keyStart + 1);
        if (keyEnd < 0) continue;
        const clsString key = quilbase::SubString(piece, keyStart + 1, keyEnd - keyStart - 1);
        // For '1':'Open' the quotes lie at 0, 2, 4 and 9, so the key is one character from 1 and
        // the caption four from 5. Without a complete caption the key is stored with an empty one.
        clsString caption;
        const int colon = piece.Find(':', keyEnd + 1);
        const int capStart = colon < 0 ? -1 : piece.Find('\'', colon + 1);
        const int capEnd = capStart < 0 ? -1 : piece.Find('\'', capStart + 1);
        if (capEnd >= 0) caption = quilbase::SubString(piece, capStart + 1, capEnd - capStart - 1);
        lookup_.Put(key, caption);
    }
    loaded_ = true;
}

clsString clsLinkedField::GetDescription(const clsString& key) {
    // Row -2 means no row, so the condition's names are filled with =0.
    if (!loaded_) Load(-2);
    return lookup_.ValueOf(key);
}

clsString clsLinkedField::GetKey(const clsString& description) {
    if (!loaded_) Load(-2);
    const int at = lookup_.IndexOfText(description, clsString::kMatchEqual);
    if (at < 0) return clsString();
    const clsString* key = lookup_.GetKey(at);
    return key ? *key : clsString();
}

// Pieces alternate between plain text and a name between marks: for row 3, Type=#kind# with kind A
// becomes Type='A'.
clsString clsLinkedField::FillCondition(const clsString& condition, int row,
                                        const NameValue& valueOf) {
    clsString filter;
    int pos = 0;
    while (pos >= 0) {
        filter += quilbase::GetToken(condition, '#', pos);
        if (pos < 0) break;
        clsString name = quilbase::GetToken(condition, '#', pos);
        name.Trim(' ');
        // An empty name ends the filling, and the text after it is left out.
        if (name.IsEmpty()) break;
        if (row == -2)
            filter += "=0";
        else
            filter += quilbase::Quote(valueOf ? valueOf(name) : clsString());
    }
    return filter;
}

void clsLinkedField::SplitDefinitions(const clsString& text, quilbase::clsStrings& out) {
    out.Clear(true);
    int pos = 0;
    while (pos >= 0 && pos < text.Length()) {
        const clsString piece = quilbase::GetToken(text, ',', pos, true, false, '\'');
        if (!piece.IsEmpty()) out.Add(piece);
    }
}

clsString clsLinkedField::BuildStatement(const clsString& filter) const {
    // Key field Code, description field Name, table Clients and filter Active='1' give: select
    // Code,Name from Clients where Active='1' order by Name.
    clsString statement = "select " + keyField_ + "," + descriptionField_ + " from " + table_;
    if (!filter.IsEmpty()) statement += " where " + filter;
    statement += " order by " + descriptionField_;
    return statement;
}

} // namespace zorvan
