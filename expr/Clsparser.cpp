/*
 * Holds the state a formula evaluation draws on: nested expression levels, a stack of variable
 * scopes, function names, options, macros and substitutions. PushState and PopState move state_
 * along the levels; SetError writes into the current one, and GetError reads it back with the
 * source text from the error position. Variable lines are split, computed when they start with
 * '?', and stored in the current scope, while FindVariable searches from that scope down to the
 * global one at index 0. ClearVariables builds the global scope and a working scope above it,
 * which the constructor needs before anything else.
 */
#include "expr/Clsparser.h"

#include "QuilBase/Baseutils.h"
#include "expr/Builtins.h"
#include "expr/Formulahost.h"

using quilbase::clsCStrings;
using quilbase::clsPCollection;
using quilbase::clsString;
using quilbase::clsStrings;

namespace zorvan {

// ParserErrorText uses the code as the index and does not search, so each entry has to stand at
// the position equal to its code. A new code needs its entry at the same place.
const ParserErrorEntry kParserErrors[kParserErrorCount] = {
    {kErrOk, "Ok"},
    {kErrGeneric, "Generic error"},
    {kErrParser, "clsParser error"},
    {kErrUnknownFunction, "Unknown function"},
    {kErrUnknownVariable, "Unknown variable"},
    {kErrParentheses, "Bad (((...)))"},
    {kErrMissingOperator, "Missing operator or too many parameters"},
    {kErrArchiveClosed, "Archive is closed"},
    {kErrParameterCount, "Too many or missing parameters"},
    {kErrFE, "Error in FE"},
    {kErrFEParameters, "Bad parameters for FE"},
    {kErrParameter1, "Bad parameter 1 for Function"},
    {kErrParameter2, "Bad parameter 2 for Function"},
    {kErrParameter3, "Bad parameter 3 for Function"},
    {kErrFunction, "Error in Function"},
    {kErrFInter, "Error in FINTER"},
    {kErrMissingParameter, "Missing some parameter or bad )("},
    {kErrMissingQuote, "Missing last \""},
    {kErrMacro, "Error in macro"},
    {kErrSqrt, "Value<0 in sqrt"},
    {kErrDivisionByZero, "Division by zero"},
    {kErrKeyOption, "Bad key option"},
    {kErrFileNotFound, "File not found"},
    {kErrTokenIndex, "DefaultIndex>Index in FTOKEN"},
    {kErrEmptyList, "Empty list/item"},
    {kErrEqualHash, "Bad use of = and #"},
};

const char* ParserErrorText(int code) {
    if (code < 0 || code >= kParserErrorCount) return kParserErrors[kErrGeneric].text;
    return kParserErrors[code].text;
}

clsParser::clsParser(clsFormulaHost* archive) : archive_(archive) {
    // The host's InitUserVariables runs inside this call, so it receives the parser before the
    // first level is pushed and before the default option is set.
    ClearVariables();
    PushState();
    SetOption(kOptionFtField, kDefaultFtField);
}

clsParser::~clsParser() = default;

// --- Levels ------------------------------------------------------------------

int clsParser::PushState() {
    // PopState leaves its state in states_, so a level entered again takes up the old object with
    // the contents it was left with; nothing is reset here.
    const int next = level_ + 1;
    clsExpressionState* state = states_.Get(next);
    if (!state) {
        state = new clsExpressionState;
        // The level number is also the index in states_, so a new state must land exactly at next
        // for PopState to find it later.
        if (states_.Add(state) != next) {
            delete state;
            quilbase::ThrowError("clsPCollection: not enough memory");
        }
    }
    level_ = next;
    state_ = state;
    return level_;
}

int clsParser::PopState() {
    // Level 0 is the floor: popping there changes nothing and answers 0.
    if (level_ > 0) --level_;
    state_ = states_.Get(level_);
    return level_;
}

// Answers the code it was given, so a caller can record an error and return it in one statement.
// Without a current state nothing is recorded, but the code still comes back.
int clsParser::SetError(int code, int position) {
    if (state_) {
        state_->errorCode = code;
        state_->errorPosition = position;
    }
    return code;
}

// Leaves the position recorded earlier as it is.
int clsParser::SetErrorCode(int code) {
    if (state_) state_->errorCode = code;
    return code;
}

int clsParser::GetError(clsString& text) const {
    const int code = state_ ? state_->errorCode : kErrOk;
    // Success gives just "Ok"; an error gives its message, a colon and the source text from the
    // error position on.
    text = ParserErrorText(code);
    if (code != kErrOk) {
        text += ": ";
        // SubString gives nothing for a position outside the source.
        if (state_) text += quilbase::SubString(state_->sourceText, state_->errorPosition);
    }
    return code;
}

// --- Function names ----------------------------------------------------------

namespace {

// The built-in names, sorted, filed the first time a parser looks one up.
class BuiltinFunctions {
public:
    static const BuiltinFunctions& Table() {
        // A local static is initialised once even when several threads arrive together, and all
        // parsers share it. Afterwards it is only read.
        static const BuiltinFunctions table;
        return table;
    }
    // The id of the name; -1 when it is none of them.
    int Find(const clsString& name) const {
        const int at = names_.Find(name);
        const clsParser::Function* function = at < 0 ? nullptr : names_.GetValue(at);
        return function ? function->id : -1;
    }

private:
    BuiltinFunctions() {
        for (const BuiltinName& builtin : kBuiltinNames)
            names_.Add(clsString(builtin.name), new clsParser::Function{builtin.id});
        names_.Sort(nullptr);
    }

    quilbase::clsCollection<clsParser::Function, clsString> names_{true};
};

} // namespace

bool clsParser::RegisterFunction(const clsString& name, int id) {
    auto* function = new Function{id};
    // The list takes the object over only when Add succeeds; after a failure it still belongs to
    // this method and has to be deleted.
    if (functions_.Add(name, function) < 0) {
        delete function;
        return false;
    }
    return true;
}

int clsParser::FindFunction(const clsString& name) const {
    // Built-in names go first, so a function registered under a built-in name is not reached
    // through this lookup.
    if (const int builtin = BuiltinFunctions::Table().Find(name); builtin >= 0) return builtin;
    const int at = functions_.Find(name);
    if (at < 0) return -1;
    const Function* function = functions_.GetValue(at);
    return function ? function->id : -1;
}

// --- Variables ---------------------------------------------------------------

bool clsParser::AddVariable(const clsString& line) {
    return AddVariableLine(line.View());
}

// Splits at the first "=", so "A=B=C" sets A to "B=C". A line without "=" is a name with an empty
// value, and "=5" is refused for its empty name. In "?T=1+2" the name starts after the '?', and T
// receives the computed text of "1+2".
bool clsParser::AddVariableLine(std::string_view line) {
    const bool evaluate = !line.empty() && line[0] == '?';
    const std::size_t start = evaluate ? 1 : 0;
    // The "=" before the first NUL, as clsString::Find finds it.
    const std::string_view searched = line.substr(0, line.find('\0'));
    const std::size_t equal = searched.find('=', start);
    const clsString name(equal == std::string_view::npos ? line.substr(start)
                                                         : line.substr(start, equal - start));
    if (name.IsEmpty()) return false;
    clsString value(equal == std::string_view::npos ? std::string_view() : line.substr(equal + 1));
    // Computed before the variable is stored, so in "?N=N+1" the formula still sees the earlier N.
    if (evaluate) value = ComputeText(value, false, false);
    return AddVariable2(name, clsOperando(value));
}

void clsParser::ReserveVariables(std::size_t count) {
    if (clsVariabili* scope = CurrentScope()) scope->Reserve(count);
}

// Adds to what the current scope already holds, whereas SetVariables empties it first. The answer
// is the number of lines, including those refused for an empty name.
int clsParser::AddVariables(const clsCStrings& lines) {
    ReserveVariables(static_cast<std::size_t>(lines.Count()));
    // Each line read where it is, not copied first.
    for (int i = 0; i < lines.Count(); ++i) {
        const clsString* line = lines.Get(i);
        AddVariable(line ? *line : quilbase::EmptyString());
    }
    return lines.Count();
}

int clsParser::SetVariables(const clsStrings& lines) {
    if (clsVariabili* scope = CurrentScope()) scope->Clear();
    for (int i = 0; i < lines.Count(); ++i)
        AddVariable(lines.ValueAt(i));
    return lines.Count();
}

// Writes to the current scope only; a variable of the same name in a lower scope is hidden, not
// changed.
bool clsParser::AddVariable2(const clsString& name, const clsOperando& value) {
    clsVariabili* scope = CurrentScope();
    if (name.IsEmpty() || !scope) return false;
    scope->Set(name, value);
    return true;
}

// Writes to scope 0 whichever scope is current, and answers -1 when there is none.
int clsParser::SetGlobalVariable(const clsString& name, const clsString& text) {
    clsVariabili* global = scopes_.Get(0);
    return global ? global->Set(name, clsOperando(text)) : -1;
}

void clsParser::ClearVariables() {
    scopes_.Clear({.deleteItems = true});
    currentScope_ = -1;
    // This scope gets index 0 and is current while the host fills it, so the host's variables
    // become the global ones. The second push then puts a working scope on top, so that later
    // variables stay out of the global scope.
    PushVariables();
    // The global variables go into this parser, whichever session is current.
    if (archive_) archive_->InitUserVariables(*this);
    PushVariables();
}

int clsParser::PushVariables() {
    std::unique_ptr<clsVariabili> scope;
    if (spareScopes_.empty()) {
        scope = std::make_unique<clsVariabili>();
    } else {
        scope = std::move(spareScopes_.back());
        spareScopes_.pop_back();
    }
    // The pointer is released only after Add has succeeded, so the throw below still frees the
    // scope.
    const int at = scopes_.Add(scope.get());
    if (at < 0) quilbase::ThrowError("clsPCollection: not enough memory");
    scope.release();
    currentScope_ = at;
    return 1;
}

bool clsParser::PopVariables() {
    // The global scope at index 0 cannot be popped.
    if (currentScope_ <= 0) return false;
    if (currentScope_ == scopes_.Count() - 1 && spareScopes_.size() < kSpareScopes) {
        // The top scope is emptied and kept, its room with it, for a push
        // to come: scopes pushed and popped row after row allocate nothing.
        std::unique_ptr<clsVariabili> scope(scopes_.Pop());
        if (scope) {
            // Emptied before it is kept, because PushVariables hands a spare out without clearing
            // it.
            scope->Clear();
            spareScopes_.push_back(std::move(scope));
        }
    } else {
        scopes_.Delete(currentScope_, true);
    }
    --currentScope_;
    return true;
}

int clsParser::CopyVariables(clsPCollection<clsVariabili>& out) const {
    out = scopes_;
    return out.Count();
}

clsVariabili* clsParser::FindVariable(const clsString& name, int& index) const {
    // The key is rewritten only for a leading '$' with a '.' found from index 2 on; a name such as
    // "$A$1" has no dot and is looked up as written.
    clsString key = name;
    // "$S1.$B$3" names the same cell as "$S1.B3".
    if (name.Length() > 0 && name[0] == '$' && name.Find('.', 2) >= 0)
        key = "$" + quilbase::RemoveChar(name, '$');
    // The innermost scope answers first, so a local variable hides a global one of the same name.
    // The index is valid only in the scope returned with it.
    for (int s = currentScope_; s >= 0; --s) {
        clsVariabili* scope = scopes_.Get(s);
        if (!scope) continue;
        const int at = scope->IndexOf(key);
        if (at >= 0) {
            index = at;
            return scope;
        }
    }
    index = -1;
    return nullptr;
}

// Leaves value untouched when the name is not found, so a caller has to test the answer.
bool clsParser::LookupVariable(const clsString& name, clsOperando& value) const {
    int index = -1;
    const clsVariabili* scope = FindVariable(name, index);
    if (!scope) return false;
    value = scope->GetValue(index);
    return true;
}

// --- Options, macros and substitutions ---------------------------------------

void clsParser::SetOption(const clsString& name, const clsString& value) {
    // ftField_ is a copy of this one option; writing to options_ by another path would leave it
    // out of date.
    if (name.Compare(kOptionFtField, false) == 0) ftField_ = value;
    options_.Put(name, value, true);
    options_.Sort(nullptr);
}

void clsParser::SetMacro(const clsString& name, const clsString& text) {
    macros_.Put(name, text, true);
}

bool clsParser::DeleteMacro(const clsString& name) {
    const int at = macros_.Find(name);
    if (at < 0) return false;
    macros_.DeleteAt(at, {.pack = true});
    return true;
}

void clsParser::AddSubstitution(const clsString& key, const clsString& replacement) {
    substitutions_.Put(key, replacement);
}

bool clsParser::ApplySubstitutions(clsString& result) const {
    // The whole result has to match a key, not a part of it, and the replacement is not looked up
    // again: with A to B and B to C, "A" becomes "B".
    const int at = substitutions_.Find(result);
    if (at < 0) return false;
    result = substitutions_.ValueAt(at);
    return true;
}

} // namespace zorvan
