// Clsparser: clsParser, the context of formula evaluation, and
// clsExpressionState, the state of one evaluation level.
//
// A parser owns the variable scopes, the options, the macros and the
// substitutions of one user of an archive (every archive session is a
// parser), the function names registered beside the built-in ones and one
// state per level of nested evaluation. The built-in names are one table,
// filed once for every parser: a session is made at every reset of an
// archive, and those names never change. A parser reads tables only through
// its archive; without one nothing is evaluated.
//
// Invariants:
//   1. After construction the level is 0 and its state exists; states are
//      reused, never freed before the parser, and popping at level 0 stays
//      at level 0.
//   2. After construction and after ClearVariables there are two scopes:
//      scope 0 holds the global variables (the archive's built-in and stored
//      ones), scope 1 is the working scope. Lookups walk from the current
//      scope down to scope 0, so an inner name hides an outer one.
//   3. The option FT_FIELD always exists and mirrors the lookup field.
//   4. Options stay sorted by name; macros keep one text per name;
//      substitutions keep every pair added, the first of a key winning.
//   5. Error codes are those of kParserErrors and nothing else: GetError
//      answers one of its texts.
//   6. Names (variables, functions, options, macros, substitution keys) match
//      without regard to letter case and with equal length.
#pragma once

#include "QuilBase/Clscollection.h"
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clspcollection.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "expr/Clsoperando.h"
#include "expr/Clsstack.h"
#include "expr/Clsvariabili.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace zorvan {

class clsFormulaHost;

// --- The error table ---------------------------------------------------------
// The whole vocabulary of the engine's errors, in code order (the
// misspellings are the system's own).
enum ParserErrorCode : int {
    kErrOk = 0,
    kErrGeneric = 1,
    kErrParser = 2,
    kErrUnknownFunction = 3,
    kErrUnknownVariable = 4,
    kErrParentheses = 5,
    kErrMissingOperator = 6,
    kErrArchiveClosed = 7,
    kErrParameterCount = 8,
    kErrFE = 9,
    kErrFEParameters = 10,
    kErrParameter1 = 11,
    kErrParameter2 = 12,
    kErrParameter3 = 13,
    kErrFunction = 14,
    kErrFInter = 15,
    kErrMissingParameter = 16,
    kErrMissingQuote = 17,
    kErrMacro = 18,
    kErrSqrt = 19,
    kErrDivisionByZero = 20,
    kErrKeyOption = 21,
    kErrFileNotFound = 22,
    kErrTokenIndex = 23,
    kErrEmptyList = 24,
    kErrEqualHash = 25,
};

struct ParserErrorEntry {
    int code;
    const char* text;
};

inline constexpr int kParserErrorCount = 26;
extern const ParserErrorEntry kParserErrors[kParserErrorCount];

// The text of a code; a code outside the table reads as "Generic error".
const char* ParserErrorText(int code);

// --- Option names ------------------------------------------------------------
// The field that the table lookup functions read, and its value in a new parser.
inline constexpr const char* kOptionFtField = "FT_FIELD";
inline constexpr const char* kDefaultFtField = "@0";

// --- Evaluation levels -------------------------------------------------------

// One pending operator of a level: an operator character, a folded operator
// code or a function id, with its priority, the operand count when it was
// pushed and the position of the token before it.
struct OperatorEntry {
    std::int32_t code = 0;
    std::int32_t priority = 0;
    std::int32_t argumentBase = 0;
    std::int32_t position = 0;
};

class clsExpressionState {
public:
    static constexpr int kMaxOperators = 512;

    clsExpressionState() = default;
    clsExpressionState(const clsExpressionState&) = delete;
    clsExpressionState& operator=(const clsExpressionState&) = delete;

    std::int32_t errorCode = 0;
    // Character position in the source text where the error was found.
    std::int32_t errorPosition = 0;
    // Index of the top operand while the current operator is applied.
    std::int32_t top = 0;
    // Stack position of the first argument of the operator being applied.
    std::int32_t argumentBase = 0;
    // The formula being evaluated; the tokenizer rewrites it in place.
    quilbase::clsString workingText;
    // The formula as passed in; error messages quote it.
    quilbase::clsString sourceText;
    std::array<OperatorEntry, kMaxOperators> operators{};
    clsStack stack;
};

// --- The parser --------------------------------------------------------------

class clsParser {
public:
    // One entry of the built-in function table.
    struct Function {
        std::int32_t id;
    };

    // Flags false, two scopes (the archive defines the global variables when
    // there is one), level 0, FT_FIELD = "@0".
    explicit clsParser(clsFormulaHost* archive);
    clsParser(const clsParser&) = delete;
    clsParser& operator=(const clsParser&) = delete;
    virtual ~clsParser();

    clsFormulaHost* GetArchive() const { return archive_; }

    // Currency texts use the comma as decimal separator.
    bool decimalComma = false;
    // A formula must begin with "=" to be evaluated; other text is its own
    // result.
    bool smartExpression = false;
    // Keywords NOT, NEG, AND and OR are matched with letter case: nothing
    // sets it, so they are recognised in any case.
    bool KeywordCaseSensitive() const { return keywordCase_; }

    // --- Levels -------------------------------------------------------------
    // How deep functions that evaluate formulas again (FANY, the macros) may
    // nest: a formula that names itself fails instead of exhausting the stack.
    static constexpr int kMaxNestedLevels = 64;
    // Raises the level and answers it; the state of that level is reused
    // unchanged when it exists.
    int PushState();
    // Lowers the level unless it is 0 and answers it.
    int PopState();
    int GetLevel() const { return level_; }
    clsExpressionState* GetState() const { return state_; }
    // Write the current state and answer the code.
    int SetError(int code, int position);
    int SetErrorCode(int code);
    // The current code; text gets its message: the table's text and, when the
    // code is not 0, ": " and the source text from the error position on.
    int GetError(quilbase::clsString& text) const;

    // --- Evaluation (Clsparsereval.cpp) --------------------------------------
    // Evaluates the formula at the current level into result (its text form).
    // 0 on success, else the error code left in the current state; -1 when an
    // exception escaped (also when result is the formula object). With
    // applySubstitutions a result equal to a substitution key is replaced.
    int Compute(const quilbase::clsString& formula, quilbase::clsString& result,
                bool applySubstitutions);
    // Compute, inside a level of its own when ownLevel.
    int Solve(const quilbase::clsString& formula, quilbase::clsString& result,
              bool applySubstitutions, bool ownLevel);
    // The result text of Solve; empty when it did not answer 0.
    quilbase::clsString ComputeText(const quilbase::clsString& formula, bool applySubstitutions,
                                    bool ownLevel);
    // Applies one pending operator or function call to the stack: 0, or the
    // error code it recorded.
    int ApplyOperator(clsStack& stack, const OperatorEntry& entry, bool applySubstitutions);

    // --- Function names -----------------------------------------------------
    // Appends name -> id to this parser's names; false when the table cannot
    // grow.
    bool RegisterFunction(const quilbase::clsString& name, int id);
    // Sorts this parser's names so that lookups halve the search (the
    // built-in ones always are).
    void SortFunctions() { functions_.Sort(nullptr); }
    // The id of a name (letter case ignored), a built-in name before one
    // registered; -1 when it is no function.
    int FindFunction(const quilbase::clsString& name) const;

    // --- Variables ----------------------------------------------------------
    // A line "name=value" into the current scope, as a text operand. The name
    // is everything before the first "=" (nothing is trimmed), the value
    // everything after it (empty without "="). False for an empty name.
    // A line beginning with "?" stores its formula's result (evaluated at the
    // current level, without substitutions; empty text when it fails).
    bool AddVariable(const quilbase::clsString& line);
    // AddVariable of a line read where it lies, its bytes taken as a
    // clsString holding them (the "=" looked for up to a NUL, as Find does).
    bool AddVariableLine(std::string_view line);
    // Room in the current scope for count more variables, so that adding
    // them moves none of those it holds.
    void ReserveVariables(std::size_t count);
    // AddVariable for each line, their room reserved first; answers the
    // line count.
    int AddVariables(const quilbase::clsCStrings& lines);
    // Clears the current scope, then AddVariable for each value; answers the
    // entry count.
    int SetVariables(const quilbase::clsStrings& lines);
    // The operand under the name in the current scope; false for an empty name.
    bool AddVariable2(const quilbase::clsString& name, const clsOperando& value);
    // A text variable of scope 0; its index there (-1 without scopes).
    int SetGlobalVariable(const quilbase::clsString& name, const quilbase::clsString& text);
    // Deletes every scope, makes scope 0 with the archive's global variables,
    // then the working scope 1.
    void ClearVariables();
    // A new empty scope becomes current; answers 1.
    int PushVariables();
    // Deletes the current scope; false at scope 0.
    bool PopVariables();
    // Fills out with the parser's scopes, which stay the parser's (out does
    // not own them); answers their count.
    int CopyVariables(quilbase::clsPCollection<clsVariabili>& out) const;
    // The scope holding the name, searched from the current scope down, and
    // the index in it; null when the name is unknown. A sheet cell name such
    // as "$S1.$B$3" is looked up as "$S1.B3".
    clsVariabili* FindVariable(const quilbase::clsString& name, int& index) const;
    // A copy of the value; false when the name is unknown.
    bool LookupVariable(const quilbase::clsString& name, clsOperando& value) const;
    int GetScopeCount() const { return scopes_.Count(); }
    int GetCurrentScope() const { return currentScope_; }
    clsVariabili* GetScope(int index) const { return scopes_.Get(index); }

    // --- Options, macros and substitutions ----------------------------------
    // Stores or replaces the option; FT_FIELD (any letter case) also sets the
    // lookup field. The options are kept sorted by name.
    void SetOption(const quilbase::clsString& name, const quilbase::clsString& value);
    const quilbase::clsStrings& Options() const { return options_; }
    // The field that the table lookup functions read.
    const quilbase::clsString& FtField() const { return ftField_; }

    // Replaces the text of a macro or appends a new one.
    void SetMacro(const quilbase::clsString& name, const quilbase::clsString& text);
    // False when there is no such macro.
    bool DeleteMacro(const quilbase::clsString& name);
    void ClearMacros() { macros_.Clear(true); }
    const quilbase::clsStrings& Macros() const { return macros_; }

    // Appends the pair, also when the key exists.
    void AddSubstitution(const quilbase::clsString& key, const quilbase::clsString& replacement);
    const quilbase::clsStrings& Substitutions() const { return substitutions_; }
    // A result that equals a key as a whole (letter case ignored) becomes the
    // first replacement of that key; true when it was replaced.
    bool ApplySubstitutions(quilbase::clsString& result) const;

private:
    clsVariabili* CurrentScope() const { return scopes_.Get(currentScope_); }
    int Evaluate(const quilbase::clsString& formula, quilbase::clsString& result,
                 bool applySubstitutions);

    bool keywordCase_ = false;
    std::int32_t level_ = -1;
    clsExpressionState* state_ = nullptr;
    quilbase::clsPCollection<clsExpressionState> states_{1};
    clsFormulaHost* archive_;
    quilbase::clsStrings macros_;
    quilbase::clsStrings substitutions_;
    std::int32_t currentScope_ = -1;
    quilbase::clsPCollection<clsVariabili> scopes_{1};
    // Scopes popped, emptied, for the pushes to come to reuse (the last
    // popped is the next pushed, so nested scopes each find their own).
    static constexpr std::size_t kSpareScopes = 4;
    std::vector<std::unique_ptr<clsVariabili>> spareScopes_;
    quilbase::clsString ftField_;
    quilbase::clsStrings options_;
    // The names registered beside the built-in ones.
    quilbase::clsCollection<Function, quilbase::clsString> functions_{true};
};

// The names a formula reads as variables, in the order they come, as the
// evaluator takes them: a name followed by "(" is a function's, and a
// keyword, a range ("A1:B2") or a quoted text is no name. A variable read
// through a function by a text (FV("A")) or inside a macro is not among
// them.
std::vector<quilbase::clsString> NamesRead(const quilbase::clsString& formula);

} // namespace zorvan
