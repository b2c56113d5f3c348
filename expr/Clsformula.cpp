#include "expr/Clsformula.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Clsstrings.h"

#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace quilbase {

namespace {

bool IsBelowBang(char c) {
    return static_cast<unsigned char>(c) < '!';
}

// The characters of an unquoted token besides ASCII letters and digits.
bool IsTokenChar(char c) {
    switch (c) {
    case '.':
    case '_':
    case '[':
    case ']':
    case ':':
    case '$':
        return true;
    default:
        return IsAsciiAlnum(static_cast<unsigned char>(c));
    }
}

// 0 for a character that is no operator of the compiler.
int OperatorPrecedence(char c) {
    switch (c) {
    case '^':
        return 7;
    case '*':
    case '/':
    case '\\':
        return 6;
    case '+':
    case '-':
        return 5;
    case '&':
        return 4;
    case '#':
    case '<':
    case '=':
    case '>':
        return 3;
    default:
        return 0;
    }
}

bool IsComparisonChar(char c) {
    return c == '#' || c == '<' || c == '=' || c == '>';
}

// Commas made blanks, blanks trimmed at both ends.
clsString CleanListing(const clsString& listing) {
    clsString clean = listing.ReplaceChar(',', ' ');
    clean.Trim(' ');
    return clean;
}

// The name a call of FE, FNOTA, FVAR or FVAROK reports for its quoted first
// argument, with its trailing ", "; empty for any other node.
clsString SpecialListing(const clsOper& node) {
    if (node.kind != opFunction) return clsString();
    const char* prefix = nullptr;
    if (node.text.Compare("FE", false) == 0)
        prefix = "FE_";
    else if (node.text.Compare("FNOTA", false) == 0)
        prefix = "NOTA_";
    else if (node.text.Compare("FVAR", false) == 0 || node.text.Compare("FVAROK", false) == 0)
        prefix = "";
    if (!prefix) return clsString();
    const clsOper* first = node.Get(0);
    if (!first || first->kind != opOperand) return clsString();
    const clsString& quoted = first->text;
    const int n = quoted.Length();
    if (n < 2 || (quoted[0] != '\'' && quoted[0] != '"') || quoted[n - 1] != quoted[0])
        return clsString();
    clsString name = quoted;
    name.Unquote();
    return prefix + name + ", ";
}

} // namespace

// --- clsOper -----------------------------------------------------------------

clsOper::clsOper() : clsPCollection<clsOper>(1) {}

clsOper::clsOper(std::int32_t kind, std::int32_t argumentCount, std::int32_t precedence,
                 const clsString& text)
    : clsPCollection<clsOper>(1), kind(kind), argumentCount(argumentCount), precedence(precedence),
      text(text) {}

clsOper::clsOper(std::int32_t kind, std::int32_t argumentCount, std::int32_t precedence,
                 const char* chars, int length)
    : clsPCollection<clsOper>(1), kind(kind), argumentCount(argumentCount), precedence(precedence),
      text(clsString().Assign(chars, length)) {}

clsOper::~clsOper() {
    // Children are taken out before they go, so each destructor finds no
    // children of its own and the depth of the tree never reaches the stack.
    std::vector<clsOper*> pending;
    while (clsOper* child = Pop())
        pending.push_back(child);
    while (!pending.empty()) {
        clsOper* node = pending.back();
        pending.pop_back();
        while (clsOper* child = node->Pop())
            pending.push_back(child);
        delete node;
    }
}

clsString clsOper::List(bool specialForms) const {
    if (kind == opOperand) return text + ", ";
    // Post-order over an explicit stack: each frame collects its children's
    // listings.
    struct Frame {
        const clsOper* node;
        int next;
        clsString listing;
    };
    std::vector<Frame> frames;
    frames.push_back({this, 0, specialForms ? SpecialListing(*this) : clsString()});
    clsString done;
    while (!frames.empty()) {
        Frame& top = frames.back();
        if (top.next >= top.node->Count()) {
            done = std::move(top.listing);
            frames.pop_back();
            if (!frames.empty()) {
                frames.back().listing += CleanListing(done);
                frames.back().listing += ", ";
            }
            continue;
        }
        const clsOper* child = top.node->Get(top.next++);
        if (!child) continue;
        if (child->kind == opOperand) {
            top.listing += CleanListing(child->text + ", ");
            top.listing += ", ";
            continue;
        }
        frames.push_back({child, 0, specialForms ? SpecialListing(*child) : clsString()});
    }
    return done;
}

// --- clsFormula --------------------------------------------------------------

clsFormula::clsFormula() = default;

clsFormula::clsFormula(const clsString& text, bool finalize) {
    CompileFormula(text, finalize);
}

clsFormula::~clsFormula() = default;

int clsFormula::CompileFormula(const clsString& text, bool finalize) {
    root_.Clear({.deleteItems = true});
    root_.kind = opFunction;
    if (text.IsEmpty()) return 0;
    // The operator stack owns its nodes until they move to the output.
    std::vector<std::unique_ptr<clsOper>> operators;
    auto toOutput = [this, &operators]() {
        if (root_.Add(operators.back().get()) >= 0) operators.back().release();
        operators.pop_back();
    };
    auto moveWhile = [&operators, &toOutput](int precedence) {
        while (!operators.empty() && operators.back()->precedence >= precedence)
            toOutput();
    };
    try {
        const char* s = text.c_str();
        const int n = text.Length();
        int i = 0;
        while (true) {
            while (i < n && IsBelowBang(s[i]))
                ++i;
            if (i >= n) break;

            // The token: a quoted text up to its closing quote, or a run of
            // name characters (possibly none).
            const int start = i;
            if (s[i] == '"' || s[i] == '\'') {
                const char quote = s[i++];
                while (i < n && s[i] != quote)
                    ++i;
                if (i < n) ++i;
            } else {
                while (i < n && IsTokenChar(s[i]))
                    ++i;
            }
            const bool haveToken = i > start;
            bool appended = false;
            if (haveToken) {
                clsString token;
                token.Assign(s + start, i - start);
                if (token.StartsWith("AND", false) || token.StartsWith("OR", false)) {
                    operators.push_back(std::make_unique<clsOper>(opOperator, 2, 0, token));
                } else {
                    auto operand = std::make_unique<clsOper>(opOperand, 0, 0, token);
                    if (root_.Add(operand.get()) >= 0) {
                        operand.release();
                        appended = true;
                    }
                }
            }

            while (i < n && IsBelowBang(s[i]))
                ++i;
            if (i >= n) break;
            const char c = s[i];
            int width = 1;
            bool handled = true;
            if (c == '(') {
                std::unique_ptr<clsOper> node;
                if (appended) {
                    node.reset(root_.Pop());
                    node->kind = opFunction;
                    node->precedence = 0;
                    node->argumentCount = (i + 1 < n && s[i + 1] == ')') ? 0 : 1;
                } else {
                    node = std::make_unique<clsOper>(opGroup, 1, 0, "0");
                }
                operators.push_back(std::move(node));
            } else if (c == ')') {
                moveWhile(1);
                if (!operators.empty()) toOutput();
            } else if (c == ',') {
                moveWhile(1);
                if (!operators.empty()) ++operators.back()->argumentCount;
            } else if (const int precedence = OperatorPrecedence(c); precedence > 0) {
                if (i + 1 < n && IsComparisonChar(s[i + 1])) width = 2;
                auto node = std::make_unique<clsOper>(opOperator, 2, precedence, s + i, width);
                moveWhile(precedence);
                operators.push_back(std::move(node));
            } else {
                handled = false;
            }
            // A character that ends a name without being handled starts the
            // next token (a quote right after a name).
            if (handled || !haveToken) i += width;
        }
        while (!operators.empty())
            toOutput();
        if (finalize) Finalize();
    } catch (const std::exception&) {
        // The nodes already in the output stay; the pending ones go.
    }
    return 0;
}

void clsFormula::Finalize() {
    clsOper* last = root_.Pop();
    if (last) {
        BuildSubtree(last);
        if (root_.Add(last) < 0) delete last;
    }
    root_.kind = opRoot;
}

void clsFormula::BuildSubtree(clsOper* node) {
    if (!node) return;
    // Each frame still wants `remaining` arguments; a child is inserted in
    // front of those already taken, then built before its next sibling.
    struct Frame {
        clsOper* node;
        int remaining;
    };
    std::vector<Frame> frames{{node, node->argumentCount}};
    while (!frames.empty()) {
        Frame& top = frames.back();
        if (top.remaining <= 0) {
            frames.pop_back();
            continue;
        }
        clsOper* child = root_.Pop();
        if (!child) break; // the output is used up: nothing more to take
        --top.remaining;
        if (!top.node->Insert(0, child)) {
            delete child;
            continue;
        }
        frames.push_back({child, child->argumentCount});
    }
}

int clsFormula::ListNames(clsStrings& names, bool specialForms) const {
    // The pieces that the nodes' listings hold, in the same order, gathered
    // in one walk: an operand gives its text, any other node its special
    // name, then its children's pieces. Listings only add blanks and commas
    // around these, which the split below drops.
    clsString listing;
    std::vector<const clsOper*> pending;
    for (int k = root_.Count() - 1; k >= 0; --k) {
        if (const clsOper* node = root_.Get(k)) pending.push_back(node);
    }
    while (!pending.empty()) {
        const clsOper* node = pending.back();
        pending.pop_back();
        if (node->kind == opOperand) {
            listing += node->text + ", ";
            continue;
        }
        if (specialForms) listing += SpecialListing(*node);
        for (int k = node->Count() - 1; k >= 0; --k) {
            if (const clsOper* child = node->Get(k)) pending.push_back(child);
        }
    }
    const clsString flat = listing.ReplaceChar(',', ' ');
    int pos = 0;
    while (pos >= 0) {
        const clsString piece = GetToken(flat, ' ', pos);
        if (!piece.IsEmpty() && IsTokenChar(piece[0])) names.Put(piece, piece, true);
    }
    return names.Count();
}

} // namespace quilbase
