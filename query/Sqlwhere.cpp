/*
 * Compiles a where text into parallel lists and evaluates them against one row at a time. Parse
 * fills the operands, operators and connectors, and keeps the constants, formulas and named fields
 * beside them; Test then walks the conditions by index, two operands and one operator each. When
 * the text holds formulas, SolveFormulas has to write their constants for a row before Test reads
 * them. Parse appends without clearing, so it needs a fresh object, and after a false result the
 * lists may be half filled.
 */
#include "query/Sqlwhere.h"

#include "QuilBase/Stringtokens.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "table/Clsfield.h"
#include "table/Clsrowset.h"
#include "table/Fieldtypes.h"

#include <string_view>

namespace zorvan {

using quilbase::clsString;

namespace {

// One bit per operator character, so a run of them folds into one word: "<=" gives 0x030, "!="
// 0x011, and "==" 0x410, because the second "=" sets kAlways.
constexpr int kNegate = 0x001;
constexpr int kEqual = 0x010;
constexpr int kLess = 0x020;
constexpr int kGreater = 0x040;
constexpr int kText = 0x080;
constexpr int kPattern = 0x100;
constexpr int kExchange = 0x200;
constexpr int kAlways = 0x400;

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

int ConnectorOf(const clsString& token) {
    if (token.Compare("and", false) == 0) return clsSqlWhere::kAnd;
    if (token.Compare("or", false) == 0) return clsSqlWhere::kOr;
    if (token.Compare("xor", false) == 0) return clsSqlWhere::kXor;
    return 0;
}

int RepeatOf(const clsString& token) {
    if (token.Length() != 1) return 0;
    switch (token.First()) {
    case ':':
        return clsSqlWhere::kAnd;
    case ';':
        return clsSqlWhere::kOr;
    case '^':
        return clsSqlWhere::kXor;
    default:
        return 0;
    }
}

} // namespace

// Falls back to a 'T' field when none can be made for the letter. The operand pushed is ~at, so
// constant 0 becomes -1 and constant 1 becomes -2; the sign alone tells constants from columns.
bool clsSqlWhere::AddConstant(char letter, const clsString& text) {
    clsField* field = NewFieldForLetter(letter);
    if (!field) field = NewFieldForLetter('T');
    if (!field) return false;
    field->SetString(text, 0);
    const int at = constants_.Add(field);
    if (at < 0) {
        delete field;
        return false;
    }
    operands_.push_back(~at);
    return true;
}

bool clsSqlWhere::Parse(const clsString& text, const clsRowSet& target) {
    std::vector<clsString> raw;
    quilbase::Tokenize(text, " =#%<>!/:;^{}|", raw);
    std::vector<clsString> tokens = raw;
    for (clsString& token : tokens)
        token.Trim();

    int pending = 0;
    bool pendingEqual = false;
    char lastLetter = 'T';
    // After a repeat form an operator written before the next operand
    // replaces the copied one ("a > 1 : < 9").
    bool repeated = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const clsString& token = tokens[i];
        if (token.Length() == 0) continue;
        if (token.Length() == 1) {
            bool isOperator = true;
            switch (token.First()) {
            case '!':
                pending |= kNegate;
                break;
            case '=':
                pending |= pendingEqual ? kAlways : kEqual;
                pendingEqual = true;
                break;
            case '<':
                pending |= kLess;
                break;
            case '>':
                pending |= kGreater;
                break;
            case '#':
                pending |= kText;
                break;
            case '%':
                pending |= kPattern;
                break;
            case '/':
                pending |= kExchange;
                break;
            default:
                isOperator = false;
            }
            if (isOperator) continue;
        }
        if (const int c = ConnectorOf(token)) {
            connectors_.push_back(c);
            continue;
        }
        if (const int c = RepeatOf(token)) {
            // Repeats need one complete condition to copy from.
            if (operators_.empty() || operands_.size() != operators_.size() * 2) continue;
            // For "a = 1 ; 2" the ";" adds kOr, column a and kEqual again, and the 2 then
            // completes the second condition.
            connectors_.push_back(c);
            operands_.push_back(operands_[operands_.size() - 2]);
            operators_.push_back(operators_.back());
            repeated = true;
            continue;
        }
        // An operand.
        if ((pending & kEqual) && (pending & (kText | kPattern))) return false;
        if (pending != 0 && repeated) {
            operators_.back() = pending;
            pending = 0;
            pendingEqual = false;
        } else if (pending != 0) {
            // An operator is stored only when its right operand arrives; a left operand normally
            // comes with nothing pending.
            operators_.push_back(pending);
            pending = 0;
            pendingEqual = false;
        }
        repeated = false;
        const char first = Lower(token.First());
        if ((first >= 'a' && first <= 'z') || first == '_' || first == '@') {
            // An unquoted word has to be a field: one the target does not find fails the whole
            // where instead of becoming text.
            const int col = target.FindField(token);
            if (col < 0) return false;
            operands_.push_back(col);
            lastLetter = target.GetFieldType(col);
            named_.push_back({token, col, lastLetter});
        } else if (first == '\'' || first == '"') {
            clsString value = token;
            value.Unquote();
            if (!AddConstant(lastLetter, value)) return false;
        } else if (first == '{') {
            // The raw tokens up to "}", as written: blanks come back from
            // the untrimmed delimiters.
            clsString formula;
            size_t j = i + 1;
            for (; j < tokens.size() && !(tokens[j] == "}"); ++j)
                formula += raw[j];
            if (j >= tokens.size()) return false;
            i = j;
            // An empty constant holds the operand's place until SolveFormulas fills it; ~ turns
            // the operand back into the constant's index.
            if (!AddConstant(lastLetter, clsString())) return false;
            formulas_.push_back({~operands_.back(), formula});
        } else {
            if (!AddConstant(lastLetter, token)) return false;
        }
    }
    // Catches blank text and unfinished conditions: "a = 1 and" leaves one operator and one
    // connector.
    if (operators_.empty() || operators_.size() != connectors_.size() + 1) return false;
    return operands_.size() == operators_.size() * 2;
}

bool clsSqlWhere::ReadsAlike(const clsRowSet& target) const {
    // The type is read only once the name is found at the stored column, so that column exists in
    // this target.
    for (const Named& n : named_)
        if (target.FindField(n.name) != n.col || target.GetFieldType(n.col) != n.letter)
            return false;
    return true;
}

// Overwrites the constants in place, so the operands stay valid from row to row. Without an
// archive or a current user they keep their earlier values.
void clsSqlWhere::SolveFormulas(clsRowSet& target, int row) {
    clsTableHost* archive = target.GetArchive();
    clsParser* parser = archive ? archive->GetCurrentUser() : nullptr;
    if (!parser) return;
    target.AddVariables(target.GetName(), row);
    for (const Formula& f : formulas_)
        if (clsField* cell = constants_.Get(f.constant))
            cell->SetString(parser->ComputeText(f.text, false, false), 0);
}

// The flags must be exactly kEqual, with the column on the left; "5 = a" answers false. The value
// still belongs to this program.
bool clsSqlWhere::GetLeadingEquality(int& col, const clsField*& value) const {
    if (operators_.empty() || operators_[0] != kEqual || !formulas_.empty()) return false;
    for (const int c : connectors_)
        if (c != kAnd) return false;
    if (operands_[0] < 0 || operands_[1] >= 0) return false;
    col = operands_[0];
    value = constants_.Get(~operands_[1]);
    return value != nullptr;
}

// Skips a condition that cannot change the result, but goes on to the next connector. With a = 1
// and c = 4, "a = 1 or b = 2 and c = 3" skips the "or", tests c and ends false. An "xor" is tested
// whatever the result so far.
bool clsSqlWhere::Test(const clsRow& row) const {
    bool result = false;
    for (size_t j = 0; j < operators_.size(); ++j) {
        const int connector = j == 0 ? 0 : connectors_[j - 1];
        if (connector == kAnd && !result) continue;
        if (connector == kOr && result) continue;
        const bool test =
            row.TestCondition(operands_[2 * j], operands_[2 * j + 1], operators_[j], &constants_);
        if (connector == kXor)
            result = result != test;
        else
            result = test;
    }
    return result;
}

} // namespace zorvan
