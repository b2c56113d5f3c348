// Clslinkedfield: clsLinkedField, a lookup column. The code stored in a column
// of its row set is shown as a description text, taken either from another
// table of the archive or from a fixed list of captions written in the
// definition itself; GetKey turns a description back into its code.
//
// One definition has one of three forms:
//
//   Name=Table.KeyField:DescriptionField
//   Name=Table.KeyField?Condition:DescriptionField
//   Name=|'key':'caption'|'key':'caption'|...
//
// The condition may name values between '#' marks; they are filled in per
// row when the lookup is loaded. Every value pasted into the filter is quoted
// with its apostrophes doubled, so a value can never end the literal early and
// change the statement.
//
// Invariants:
//   1. Parsing never fails: missing parts are empty texts.
//   2. The list holds what the last load found, in load order; a lookup that
//      could not be loaded stays unloaded, so the next lookup tries again.
//   3. Loading a table lookup runs one query through the owner's archive and
//      closes its handle on every way out; without an owner or an archive,
//      or when the query fails, the lookup stays unloaded and answers empty
//      texts.
#pragma once

#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"

#include <functional>

namespace zorvan {

class clsRowSet;

class clsLinkedField {
public:
    // Gives the text of a condition's name (an "@" formula or a field of the
    // row) before it is quoted and pasted into the filter.
    using NameValue = std::function<quilbase::clsString(const quilbase::clsString& name)>;

    clsLinkedField(clsRowSet* owner, const quilbase::clsString& definition);
    clsLinkedField(const clsLinkedField&) = delete;
    clsLinkedField& operator=(const clsLinkedField&) = delete;
    ~clsLinkedField();

    // Refills the list for a row of the owner (-2: no row); the entry count.
    int Load(int row);
    // The description of a code; empty when absent.
    quilbase::clsString GetDescription(const quilbase::clsString& key);
    // The code of the first entry whose description equals the text, letter
    // case ignored; empty when none.
    quilbase::clsString GetKey(const quilbase::clsString& description);

    // The where filter of a table lookup: the condition with each "#name#"
    // replaced by "=0" for row -2, else by the quoted text valueOf gives.
    static quilbase::clsString FillCondition(const quilbase::clsString& condition, int row,
                                             const NameValue& valueOf);
    // The definitions of a table's linked-fields text, in order: pieces cut
    // at ",", commas inside '...' kept, empty pieces left out.
    static void SplitDefinitions(const quilbase::clsString& text, quilbase::clsStrings& out);
    // The select of a table lookup with the given filter (empty: no where).
    quilbase::clsString BuildStatement(const quilbase::clsString& filter) const;

    clsRowSet* GetOwner() const { return owner_; }
    bool IsLoaded() const { return loaded_; }
    const quilbase::clsString& GetName() const { return name_; }
    const quilbase::clsString& GetTable() const { return table_; }
    const quilbase::clsString& GetKeyField() const { return keyField_; }
    const quilbase::clsString& GetCondition() const { return condition_; }
    const quilbase::clsString& GetDescriptionField() const { return descriptionField_; }
    const quilbase::clsString& GetFixedList() const { return fixedList_; }
    const quilbase::clsStrings& GetLookup() const { return lookup_; }

private:
    void LoadFixedList();
    void LoadTable(int row);

    clsRowSet* owner_;
    bool loaded_ = false;
    quilbase::clsString name_;
    quilbase::clsString table_;
    quilbase::clsString keyField_;
    quilbase::clsString condition_;
    quilbase::clsString descriptionField_;
    quilbase::clsString fixedList_;
    quilbase::clsStrings lookup_;
};

} // namespace zorvan
