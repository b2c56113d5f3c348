// Tablehost: a table host of the table store's own floor, for the tests of
// table/ that need no archive. One session (a parser of
// tests/support/Formulahost.h) in which rows compute their formulas, an
// object-id counter, the row sets registered by name and one folder level.
// It runs no statement: SqlQuery answers -1 and every handle names nothing,
// as an archive answers a handle it does not hold.
#pragma once

#include "QuilBase/Clsstring.h"
#include "expr/Clsparser.h"
#include "table/Clsrowset.h"
#include "table/Tablehost.h"
#include "tests/support/Formulahost.h"

#include <map>
#include <string>

namespace testsupport {

class TableHost final : public zorvan::clsTableHost {
public:
    // Object ids: NewObjectId raises and answers the counter.
    int NewObjectId() override { return ++objectId; }
    int GetObjectIdCounter() const { return objectId; }
    bool UpdateObjectId(int id) override {
        if (id <= objectId) return false;
        objectId = id;
        return true;
    }

    zorvan::clsParser* GetCurrentUser() const override { return &session.parser; }
    quilbase::clsString Compute(const quilbase::clsString& text, bool applySubstitutions = false,
                                bool ownLevel = false) const override {
        return session.parser.ComputeText(text, applySubstitutions, ownLevel);
    }

    // Names the row set (letter case ignored); the host does not own it.
    void Register(const char* name, zorvan::clsRowSet* rowSet) { rowSets_[Key(name)] = rowSet; }
    zorvan::clsRowSet* FindRowSet(const quilbase::clsString& name) const override {
        const auto at = rowSets_.find(Key(name.ToStd()));
        return at == rowSets_.end() ? nullptr : at->second;
    }

    // No folder lies below another.
    bool IsInFolder(int a, int b) override { return a == b; }

    int SqlQuery(const quilbase::clsString& /*statement*/, zorvan::QueryRows /*rows*/,
                 const quilbase::clsString& /*name*/ = quilbase::clsString()) override {
        return -1;
    }
    int SqlClose(int /*handle*/) override { return 0; }
    bool SqlEof(int /*handle*/) override { return true; }
    int SqlNext(int /*handle*/) override { return -1; }
    quilbase::clsString SqlGetTextFieldByName(int /*handle*/, const quilbase::clsString& /*name*/,
                                              int /*index*/ = -1) override {
        return quilbase::clsString();
    }
    int SqlGetIntFieldByName(int /*handle*/, const quilbase::clsString& /*name*/,
                             int /*index*/ = -1) override {
        return 0;
    }

    int objectId = 1;
    // The session's parser; mutable as the archive's sessions are to its
    // const members.
    mutable FormulaSession session;

private:
    static std::string Key(std::string name) {
        for (char& c : name)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return name;
    }

    std::map<std::string, zorvan::clsRowSet*> rowSets_;
};

} // namespace testsupport
