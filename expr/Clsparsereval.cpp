// Clsparsereval: the one-pass evaluator of clsParser and the frame that
// applies operators and built-in functions.
//
// Compute tokenizes the formula left to right in the working text of the
// current level and evaluates as it goes with the level's two stacks: the
// pending operators (at most kMaxOperators) and the operands. Nothing else is
// built: the working text is rewritten in place (a NUL ends each token, a
// two-character operator is folded into one code, quoted texts are compacted).
//
// Invariants:
//   1. Each '(' raises the base priority by kGroupStep and each ')' lowers it,
//      so everything inside a parenthesis outranks everything outside it.
//   2. Pending entries are applied most recent first while their priority is
//      at least the scan priority of the operator met, so operators of one
//      priority group from the left (2^3^2 = 64).
//   3. The unary minus is a negation pending at the fixed priority 2: it
//      negates everything to its right evaluated before it (2*-3+1 = -8).
//   4. Neither stack is ever overrun: a push beyond either capacity fails the
//      evaluation with error 2 at the token.
//   5. Nothing is applied without an archive (error 7).
//   6. Every error of the text's form carries the position where the text
//      breaks: the quote left open, the parenthesis that matches none, the
//      value that follows another without an operator between them (also
//      a character right after a closed text, or a text opened right after
//      a name or number: nothing is dropped unread).
//
// An operator's code is its character; a two-character operator is folded
// into a code of its own (kFolded).
#include "QuilBase/Baseutils.h"
#include "QuilBase/Clsstring.h"
#include "expr/Builtins.h"
#include "expr/Clsparser.h"
#include "expr/Formulahost.h"
#include "expr/Parserlevel.h"

#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <string_view>
#include <vector>

using quilbase::clsString;

namespace zorvan {

namespace {

constexpr int kGroupStep = 2048;
constexpr int kLowestBase = -(1 << 29);
// Codes of the two operators that are never pushed.
constexpr int kEndOfText = 0;
constexpr int kBlank = ' ';

// The codes of the two-character operators, one character each in the
// working text.
constexpr char kNotContains = 'N';
constexpr char kStartsWith = 'S';
constexpr char kEndsWith = 'E';
constexpr char kLike = 'L';
constexpr char kBitAnd = 'A';
constexpr char kBitOr = 'O';
constexpr char kBitXor = 'X';
constexpr char kLessOrEqual = '9';
constexpr char kGreaterOrEqual = ';';
constexpr char kNotEqual = '8';
constexpr char kShift = ':';

struct FoldedOperator {
    char first;
    char second;
    char code;
};
constexpr FoldedOperator kFolded[] = {
    {'#', '!', kNotContains}, {'#', '<', kStartsWith},  {'#', '>', kEndsWith},
    {'#', '%', kLike},        {'#', '&', kBitAnd},      {'#', '|', kBitOr},
    {'#', '^', kBitXor},      {'<', '=', kLessOrEqual}, {'>', '=', kGreaterOrEqual},
    {'<', '>', kNotEqual},    {'>', '>', kShift},
};

// The code of the operator first, second stand for, 0 for none.
char Folded(char first, char second) {
    for (const FoldedOperator& op : kFolded)
        if (op.first == first && op.second == second) return op.code;
    return 0;
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsOperatorChar(char c) {
    switch (c) {
    case ' ':
    case ',':
    case '=':
    case '#':
    case '<':
    case '>':
    case '&':
    case '+':
    case '-':
    case '*':
    case '/':
    case '\\':
    case '^':
    case '~':
    case '(':
    case ')':
        return true;
    default:
        return false;
    }
}

// The operators that compare two operands (the bit operators among them)
// and answer a number; their priority is the one they have when met.
struct Comparison {
    char code;
    int priority;
};
constexpr Comparison kComparisons[] = {
    {'=', 8},   {'#', 9},           {kNotContains, 9},     {kStartsWith, 9}, {kEndsWith, 9},
    {kLike, 9}, {kBitAnd, 9},       {kBitOr, 9},           {kBitXor, 9},     {'<', 10},
    {'>', 10},  {kLessOrEqual, 10}, {kGreaterOrEqual, 10}, {kNotEqual, 10},
};

const Comparison* FindComparison(int code) {
    for (const Comparison& comparison : kComparisons)
        if (comparison.code == code) return &comparison;
    return nullptr;
}

// The priority an operator has when it is met (entry priorities equal it,
// except for the parentheses).
int ScanPriority(int code) {
    if (const Comparison* comparison = FindComparison(code)) return comparison->priority;
    switch (code) {
    case kEndOfText:
        return 1;
    case kBlank:
        return 22;
    case ',':
        return 3;
    case kShift:
        return 10;
    case '&':
        return 12;
    case '+':
    case '-':
        return 14;
    case '*':
    case '/':
    case '\\':
        return 16;
    case '^':
    case '~':
        return 18;
    case '(':
        return kGroupStep + 130;
    case ')':
        return 2;
    default:
        return 0;
    }
}

// Keyword tokens: the internal id and the priority above the base.
struct Keyword {
    const char* word;
    int id;
    int priority;
    bool discardsPending;
};
constexpr Keyword kKeywords[] = {
    {"NOT", ipNot, 6, false},
    {"NEG", ipNeg, 1, false},
    {"AND", ipAnd, 5, true},
    {"OR", ipOr, 4, true},
};

const Keyword* FindKeyword(const char* token, int length, bool caseSensitive) {
    for (const Keyword& keyword : kKeywords) {
        if (static_cast<int>(std::strlen(keyword.word)) != length) continue;
        bool same = true;
        for (int i = 0; i < length && same; ++i) {
            char c = token[i];
            if (!caseSensitive && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            same = c == keyword.word[i];
        }
        if (same) return &keyword;
    }
    return nullptr;
}

// The unary minus: the nearest non-blank character before the '-' (never
// looking at the first character of the text) opens an operand.
bool IsUnaryMinus(const char* source, int at) {
    int k = at - 1;
    while (k >= 1 &&
           (source[k] == ' ' || source[k] == '\t' || source[k] == '\r' || source[k] == '\n'))
        --k;
    if (k < 1) return false;
    switch (source[k]) {
    case '(':
    case '*':
    case '+':
    case ',':
    case '-':
    case '/':
        return true;
    default:
        return false;
    }
}

// Where the text quoted at `at` (by ' or ") closes: the place of its closing
// quote, a doubled quote inside it standing for one; length when it is left
// open. The evaluator reads quoted texts so.
int ClosingQuote(const char* text, int length, int at) {
    const char quote = text[at];
    for (int i = at + 1; i < length; ++i) {
        if (text[i] != quote) continue;
        if (i + 1 < length && text[i + 1] == quote)
            ++i;
        else
            return i;
    }
    return length;
}

// Where the parentheses of the text stop matching: the first ')' that closes
// none, else the last '(' left open; quoted texts are skipped as the
// evaluator skips them. Read only when an evaluation failed on them.
int UnmatchedParenthesis(const char* text, int length) {
    std::vector<int> open;
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            i = ClosingQuote(text, length, i);
            continue;
        }
        if (c == '(') open.push_back(i);
        if (c == ')') {
            if (open.empty()) return i;
            open.pop_back();
        }
    }
    return open.empty() ? 0 : open.back();
}

bool TextPredicate(int code, const clsString& left, const clsString& right) {
    // An empty text is contained in (and begins and ends) any text.
    const bool emptyRight = right.IsEmpty();
    switch (code) {
    case '#':
        return emptyRight || left.Match(right, clsString::kMatchContains, false) != 0;
    case kNotContains:
        return !(emptyRight || left.Match(right, clsString::kMatchContains, false) != 0);
    case kStartsWith:
        return emptyRight || left.Match(right, clsString::kMatchStarts, false) != 0;
    case kEndsWith:
        return emptyRight || left.Match(right, clsString::kMatchEnds, false) != 0;
    default: // kLike
        return left.Match(right, clsString::kMatchLike, false) != 0;
    }
}

} // namespace

// --- Names a formula reads ----------------------------------------------------

std::vector<clsString> NamesRead(const clsString& formula) {
    std::vector<clsString> names;
    // The text ends at its first NUL, as the evaluator reads it.
    const char* text = formula.c_str();
    const int length = static_cast<int>(std::strlen(text));
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    int i = 0;
    while (i < length) {
        while (i < length && blank(text[i]))
            ++i;
        // A token runs to the operator or blank that ends it; a quoted text
        // in it is skipped as the evaluator skips it.
        const int start = i;
        bool quoted = false;
        int j = i;
        while (j < length && !blank(text[j]) && !IsOperatorChar(text[j])) {
            if (text[j] != '"' && text[j] != '\'') {
                ++j;
                continue;
            }
            quoted = true;
            j = ClosingQuote(text, length, j) + 1;
        }
        const int end = j < length ? j : length;
        // A name: not a text, not a function (the "(" right after it), not
        // a keyword, not a range.
        const char first = start < end ? text[start] : 0;
        if (!quoted && (first == '$' || first == '_' || IsLetter(first)) &&
            !(end < length && text[end] == '(') && !FindKeyword(text + start, end - start, false) &&
            std::memchr(text + start, ':', static_cast<std::size_t>(end - start)) == nullptr)
            names.emplace_back(
                std::string_view(text + start, static_cast<std::size_t>(end - start)));
        // Past the operator, both characters of a folded one.
        i = end + 1;
        if (end + 1 < length && Folded(text[end], text[end + 1])) ++i;
    }
    return names;
}

// --- Entry points ------------------------------------------------------------

int clsParser::Compute(const clsString& formula, clsString& result, bool applySubstitutions) {
    try {
        if (&result == &formula)
            quilbase::ThrowError("clsParser::Compute: Return value overwrites formula!");
        if (archive_) archive_->LogFormula(formula);
        return Evaluate(formula, result, applySubstitutions);
    } catch (const std::exception&) {
        return -1;
    }
}

int clsParser::Solve(const clsString& formula, clsString& result, bool applySubstitutions,
                     bool ownLevel) {
    const clsParserLevel level(ownLevel ? this : nullptr);
    return Compute(formula, result, applySubstitutions);
}

clsString clsParser::ComputeText(const clsString& formula, bool applySubstitutions, bool ownLevel) {
    clsString result;
    if (Solve(formula, result, applySubstitutions, ownLevel) != 0) return clsString();
    return result;
}

// --- The evaluator -----------------------------------------------------------

int clsParser::Evaluate(const clsString& formula, clsString& result, bool applySubstitutions) {
    result.Truncate(0);
    if (formula.Length() == 0) return kErrOk;
    clsExpressionState& state = *state_;
    if (smartExpression) {
        if (formula[0] != '=') {
            result = formula;
            return kErrOk;
        }
        state.workingText.Assign(formula.c_str() + 1, formula.Length() - 1);
    } else {
        state.workingText = formula;
    }
    state.sourceText = state.workingText;
    clsStack& stack = state.stack;
    stack.Clear();
    std::array<OperatorEntry, clsExpressionState::kMaxOperators>& pending = state.operators;
    int pendingCount = 0;
    int base = 0;

    // The text ends at its first NUL; trailing blanks, CR and LF go.
    const char* nul = static_cast<const char*>(
        std::memchr(state.workingText.c_str(), 0, state.workingText.Length()));
    int length =
        nul ? static_cast<int>(nul - state.workingText.c_str()) : state.workingText.Length();
    while (length > 0) {
        const char c = state.workingText[length - 1];
        if (c != ' ' && c != '\r' && c != '\n') break;
        --length;
    }
    if (length == 0) {
        // Nothing but blanks: no operand.
        state.errorCode = kErrOk;
        return SetError(kErrMissingOperator, 0);
    }
    state.workingText.Truncate(length);
    char* text = state.workingText.Buffer();
    const char* source = state.sourceText.c_str();

    clsString name;
    clsOperando operand;
    // A whole value stands before the token (an operand and a blank, or a
    // closed group): a value there has no operator before it (invariant 6).
    bool valueBefore = false;
    int juxtaposedAt = -1;
    int i = 0;
    for (;;) {
        // 1. Blanks between tokens.
        while (i < length &&
               (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) {
            text[i] = ' ';
            ++i;
        }
        const int tokenStart = i;
        const char* token = text + i;
        bool quoted = false;

        // 2, 3. Up to the operator that ends the token.
        int code = kEndOfText;
        int j = i;
        int next = length;
        while (j < length) {
            char c = text[j];
            if (c == '"' || c == '\'') {
                // A text opened right after a name or number is a second
                // value: the one before it would be dropped unread
                // (invariant 6).
                if (j > tokenStart) return SetError(kErrMissingOperator, j);
                int out = j + 1;
                int k = j + 1;
                for (;;) {
                    if (k >= length) return SetError(kErrMissingQuote, j);
                    if (text[k] == c) {
                        if (k + 1 < length && text[k + 1] == c) {
                            text[out++] = c;
                            k += 2;
                            continue;
                        }
                        break;
                    }
                    text[out++] = text[k++];
                }
                text[out] = 0;
                token = text + j + 1;
                quoted = true;
                j = k + 1;
                // A closed text is a whole value: what follows it without
                // an operator would be dropped unread (invariant 6).
                if (j < length && !IsOperatorChar(text[j]) && text[j] != '\t' &&
                    text[j] != '\r' && text[j] != '\n')
                    return SetError(kErrMissingOperator, j);
                continue;
            }
            if (c == '\t' || c == '\r' || c == '\n') text[j] = c = ' ';
            if (!IsOperatorChar(c)) {
                ++j;
                continue;
            }
            code = c;
            text[j] = 0;
            next = j + 1;
            if (j + 1 < length) {
                const char folded = Folded(c, text[j + 1]);
                if (folded) {
                    text[j + 1] = folded;
                    code = folded;
                    next = j + 2;
                }
            }
            break;
        }
        const int operatorAt = j;
        int scanPriority = base + ScanPriority(code);
        int entryPriority = scanPriority;
        if (code == '(') entryPriority = base + kGroupStep + 2;
        if (code == kEndOfText) scanPriority = 1;

        // 4. The token.
        const int tokenLength = static_cast<int>(std::strlen(token));
        bool value = false;
        if (tokenLength > 0 || quoted) {
            value = true;
            if (code == '(') {
                name.Assign(token, tokenLength);
                const int id = FindFunction(name);
                if (id < 0) return SetError(kErrUnknownFunction, tokenStart);
                if (pendingCount >= clsExpressionState::kMaxOperators)
                    return SetError(kErrParser, tokenStart);
                pending[pendingCount++] = {id, base + kGroupStep + 1, stack.GetCount(), tokenStart};
            } else if (quoted) {
                operand.SetText(token);
                if (!stack.Push(operand)) return SetError(kErrParser, tokenStart);
            } else if (token[0] == '$' || token[0] == '_' || IsLetter(token[0])) {
                int from = 0;
                int to = tokenLength;
                while (from < to && token[from] == ' ')
                    ++from;
                while (to > from && token[to - 1] == ' ')
                    --to;
                const Keyword* keyword =
                    FindKeyword(token + from, to - from, KeywordCaseSensitive());
                if (keyword) {
                    value = false;
                    code = keyword->id;
                    scanPriority = entryPriority = base + keyword->priority;
                    if (keyword->discardsPending) {
                        // 5. Meant to follow ')', whose entry does nothing.
                        if (pendingCount == 0) return SetError(kErrParser, tokenStart);
                        --pendingCount;
                    }
                    // A keyword that ends the text leaves the end still to come.
                    if (operatorAt >= length) next = length;
                } else {
                    name.Assign(token + from, to - from);
                    if (name.Find(':') >= 0) {
                        operand.SetRange(name);
                    } else if (!LookupVariable(name, operand)) {
                        return SetError(kErrUnknownVariable, tokenStart);
                    }
                    if (!stack.Push(operand)) return SetError(kErrParser, tokenStart);
                }
            } else {
                if (tokenLength >= 2 &&
                    (token[1] == 'x' || token[1] == 'b' ||
                     (tokenLength >= 3 && (token[2] == 'x' || token[2] == 'b'))))
                    operand.SetUInt64(
                        quilbase::ParseUInt64(token, nullptr, static_cast<char>(255)));
                else
                    operand.SetNumber(quilbase::StrToDouble(token, false));
                if (!stack.Push(operand)) return SetError(kErrParser, tokenStart);
            }
        }

        if (value && valueBefore && juxtaposedAt < 0) juxtaposedAt = tokenStart;
        valueBefore = code == ')' || (value && code == kBlank);

        // 6. The unary minus waits at its fixed priority.
        if (code == '-' && IsUnaryMinus(source, operatorAt)) {
            if (pendingCount >= clsExpressionState::kMaxOperators)
                return SetError(kErrParser, tokenStart);
            pending[pendingCount++] = {ipNeg, 2, stack.GetCount(), tokenStart};
            i = next;
            continue;
        }

        // 7. Apply what outranks the operator, then keep the operator.
        while (pendingCount > 0 && pending[pendingCount - 1].priority >= scanPriority) {
            const OperatorEntry entry = pending[--pendingCount];
            const int applied = ApplyOperator(stack, entry, applySubstitutions);
            if (applied != kErrOk) return applied;
        }
        if (code == '(') base += kGroupStep;
        if (code == ')') {
            // Far more ')' than '(' can only end unbalanced; stop before the
            // base wraps.
            if (base < kLowestBase) return SetError(kErrParentheses, operatorAt);
            base -= kGroupStep;
        }
        if (code != kBlank && code != kEndOfText) {
            if (pendingCount >= clsExpressionState::kMaxOperators)
                return SetError(kErrParser, tokenStart);
            pending[pendingCount++] = {code, entryPriority, stack.GetCount(), tokenStart};
        }
        // 8. The end has been handled.
        if (code == kEndOfText) break;
        i = next;
    }

    state.errorCode = kErrOk;
    if (base != 0) return SetError(kErrParentheses, UnmatchedParenthesis(source, length));
    if (stack.GetCount() != 1)
        return SetError(kErrMissingOperator, juxtaposedAt >= 0 ? juxtaposedAt : 0);
    const clsOperando* value = stack.Get(0);
    if (value->IsError()) return SetError(kErrFunction, value->ErrorPosition());
    result = value->GetText();
    if (applySubstitutions && Substitutions().Count() > 0) ApplySubstitutions(result);
    stack.Clear();
    return kErrOk;
}

// --- The frame ---------------------------------------------------------------

int clsParser::ApplyOperator(clsStack& stack, const OperatorEntry& entry, bool applySubstitutions) {
    if (!archive_) return SetErrorCode(kErrArchiveClosed);
    const int count = stack.GetCount();
    state_->top = count - 1;
    state_->argumentBase = entry.argumentBase;
    const int n = count - entry.argumentBase;
    const int code = entry.code;
    try {
        if (code >= kFirstBuiltinId) {
            if (code >= ipAnd && code <= ipNeg) {
                // The word operators: one operand since the entry, and for AND
                // and OR a left operand below it.
                const bool binary = code == ipAnd || code == ipOr;
                if (n != 1 || (binary && count < 2))
                    return SetError(kErrParameterCount, entry.position);
                clsOperando& top = *stack.Get(count - 1);
                if (code == ipNot) {
                    top.SetUInt64(top.IsEqual(clsOperando(0.0)) ? 1 : 0);
                } else if (code == ipNeg) {
                    top.SetNumber(0.0 - top.GetNumber());
                } else {
                    clsOperando& left = *stack.Get(count - 2);
                    const bool truth = code == ipAnd ? left.And(top) : left.Or(top);
                    left.SetUInt64(truth ? 1 : 0);
                    stack.Pop();
                }
                return kErrOk;
            }
            if (n < 0) return SetError(kErrMissingParameter, entry.position);
            if (BuiltinHandler handler = FindBuiltin(code)) {
                BuiltinCall call{
                    *this, stack, entry, n, entry.argumentBase, entry.position, applySubstitutions};
                const int failed = handler(call);
                if (failed != kErrOk) return failed;
            }
            for (int k = 1; k < n; ++k)
                stack.Pop();
            return kErrOk;
        }

        switch (code) {
        case kBlank:
        case '(':
        case ')':
        case ',':
        case '[':
        case ']':
            return kErrOk;
        default:
            break;
        }
        if (code == '&' || FindComparison(code) != nullptr) {
            if (n != 1 || count < 2) return SetError(kErrParameterCount, entry.position);
            const clsOperando& right = stack.Pop();
            clsOperando& left = *stack.Get(count - 2);
            if (code == '&') {
                left.Concat(right);
                return kErrOk;
            }
            std::uint64_t value = 0;
            switch (code) {
            case '=':
                value = left.IsEqual(right);
                break;
            case kNotEqual:
                value = left.IsNotEqual(right);
                break;
            case '<':
                value = left.IsLess(right);
                break;
            case '>':
                value = left.IsGreater(right);
                break;
            case kLessOrEqual:
                value = left.IsLessOrEqual(right);
                break;
            case kGreaterOrEqual:
                value = left.IsGreaterOrEqual(right);
                break;
            case kBitAnd:
                value = left.GetUInt64() & right.GetUInt64();
                break;
            case kBitOr:
                value = left.GetUInt64() | right.GetUInt64();
                break;
            case kBitXor:
                value = left.GetUInt64() ^ right.GetUInt64();
                break;
            default:
                value = TextPredicate(code, left.GetText(), right.GetText());
                break;
            }
            left.SetUInt64(value);
            return kErrOk;
        }

        // The arithmetic operators.
        if (code == '-' || code == '~') {
            // The formula - or ~ alone: nothing to work on.
            if (count < 1) return SetError(kErrMissingParameter, entry.position);
        } else if (count < 2) {
            return SetError(kErrMissingParameter, entry.position);
        }
        clsOperando& top = *stack.Get(count - 1);
        switch (code) {
        case '~':
            top.SetUInt64(~top.GetUInt64());
            return kErrOk;
        case '-':
            if (count == 1) {
                top.Assign(clsOperando::Difference(clsOperando(0.0), top));
            } else if (n != 0) {
                const clsOperando& right = stack.Pop();
                stack.Get(count - 2)->Subtract(right);
            } else {
                top.SetNumber(0.0 - top.GetNumber());
            }
            return kErrOk;
        default:
            break;
        }
        const clsOperando& right = stack.Pop();
        clsOperando& left = *stack.Get(count - 2);
        switch (code) {
        case '+':
            left.Add(right);
            break;
        case '*':
            left.Multiply(right);
            break;
        case '/':
            left.Divide(right);
            break;
        case '\\':
            left.Divide(right);
            left.Floor();
            break;
        case '^': {
            const double power = std::pow(left.GetNumber(), right.GetNumber());
            left.SetNumber(std::isfinite(power) ? power : 0.0);
            break;
        }
        default: // kShift and anything unknown
            left.SetText("?");
            break;
        }
        return kErrOk;
    } catch (const std::exception&) {
        return SetError(kErrGeneric, 0);
    }
}

} // namespace zorvan
