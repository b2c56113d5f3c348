// Clsformula: clsFormula, the formula compiler, and clsOper, a node of the
// tree it builds.
//
// The evaluator works on a formula's text directly; the compiler exists to
// tell which names a formula refers to (the variables, and the quoted names
// handed to FE, FNOTA, FVAR and FVAROK), which is what FPARSE lists. It splits
// the text into names, numbers, quoted texts, operators and calls, orders
// them by operator precedence into postfix form, and can fold the last
// expression into a tree. The precedences are the compiler's own, not the
// evaluator's:
//
//   | operator                                   | precedence |
//   | ^                                          | 7          |
//   | * / \                                      | 6          |
//   | + -                                        | 5          |
//   | &                                          | 4          |
//   | # < = > (with a second # < = > too)        | 3          |
//   | words beginning with AND or OR             | 0          |
//   | functions and groups                       | 0          |
//
// Invariants:
//   1. A node owns its children, in written order; the formula owns its root.
//   2. While compiling, the root's children are the output in postfix order;
//      after Finalize the last expression is one tree among them and nodes
//      that no operator claimed stay beside it as top-level children.
//   3. Nothing recurses over the tree: building, listing and freeing walk it
//      with explicit stacks, so a deeply nested formula cannot exhaust the
//      call stack.
//   4. Only the listing is meant to be faithful: a word that merely begins
//      with AND or OR (Order, Andata) is taken as that operator and is not
//      listed, and AND or OR build no faithful tree.
#pragma once

#include "QuilBase/Clspcollection.h"
#include "QuilBase/Clsstring.h"

#include <cstdint>

namespace quilbase {

class clsStrings;

enum OperKind : std::int32_t {
    opGroup = 0,    // a parenthesis not preceded by a name; text "0"
    opRoot = 1,     // the finished root
    opOperand = 2,  // a name, number or quoted text, as written
    opOperator = 3, // two arguments; text the operator or the word
    opFunction = 4, // text the name; also the root while compiling
};

class clsOper : public clsPCollection<clsOper> {
public:
    clsOper();
    clsOper(std::int32_t kind, std::int32_t argumentCount, std::int32_t precedence,
            const clsString& text);
    clsOper(std::int32_t kind, std::int32_t argumentCount, std::int32_t precedence,
            const char* chars, int length);
    clsOper(const clsOper&) = delete;
    clsOper& operator=(const clsOper&) = delete;
    ~clsOper() override;

    // The listing text of the node: an operand is its text and ", "; any
    // other node lists its children, each with its commas made blanks and
    // trimmed, followed by ", ". With specialForms a call of FE, FNOTA, FVAR
    // or FVAROK whose first child is a quoted text first adds "FE_" + name,
    // "NOTA_" + name or the bare name.
    clsString List(bool specialForms) const;

    std::int32_t kind = opGroup;
    std::int32_t argumentCount = 0;
    std::int32_t precedence = 0;
    clsString text;
};

class clsFormula : public clsString {
public:
    clsFormula();
    clsFormula(const clsString& text, bool finalize);
    clsFormula(const clsFormula&) = delete;
    clsFormula& operator=(const clsFormula&) = delete;
    ~clsFormula() override;

    // Clears the root and compiles the text; folds the last expression into
    // a tree with finalize. Answers 0; a failure inside keeps what was built.
    int CompileFormula(const clsString& text, bool finalize);
    // The last output node takes its arguments from the output before it and
    // goes back as the tree's root; the root becomes opRoot.
    void Finalize();
    // Takes the node's argument-count arguments from the end of the output,
    // each built the same way, as its children in written order.
    void BuildSubtree(clsOper* node);
    // Puts every name the formula lists into names (key and value, replacing
    // an entry of the same key, so each is there once, in order of first
    // occurrence); answers the list's count afterwards. A piece counts as a
    // name when it begins with a letter, a digit or one of $ . : [ ] _.
    int ListNames(clsStrings& names, bool specialForms) const;

    const clsOper& Root() const { return root_; }

private:
    clsOper root_;
};

} // namespace quilbase
