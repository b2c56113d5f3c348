// Clscstrings: the list of text lines (clsCStrings), the list of integers
// (clsCInts) and the block configuration text (clsConfig).
//
// Both lists are value lists that also carry the text interface, so code that
// holds only clsC_GetSet_Interface can fill a list from one text and render it
// back. clsCStrings reads text files line by line; clsConfig reads its lines as
// nested blocks.
//
// Invariants:
//   1. Items are owned heap copies; a slot may be null and then reads as an
//      empty string (or 0), and the joins skip it.
//   2. SetText cuts at every separator (quotes never protect one); a text
//      ending with the separator adds no empty piece after it, and the empty
//      text gives no piece at all.
//   3. Reading a file turns each CR LF into a line end, as a text-mode read
//      does; a lone CR stays in its line, and a last line without a line end
//      is kept whole. A line longer than kMaxLineBytes arrives as several
//      items.
//   4. Block text: a line made of the single byte "{" opens a block, a line
//      made of the single byte "}" closes the innermost one; every other line
//      (a brace with anything beside it too) is content:
//
//        line      meaning
//        "{"       opens a block (the line before it names what it belongs to)
//        name=v    content
//        "}"       closes the innermost open block
//
// Integer text is read as the C library's atol does where long has 32 bits:
// digits wrap in 32-bit arithmetic.
#pragma once

#include "QuilBase/Clspcollection.h"
#include "QuilBase/Clsstring.h"

#include <vector>

namespace quilbase {

class clsCStrings : public clsC<clsString>, public clsC_GetSet_Interface {
public:
    // The longest line read as one item; longer lines are cut into pieces.
    static constexpr int kMaxLineBytes = 65534;

    clsCStrings() = default;
    // The pieces between separators (GetToken with respectQuotes and the
    // apostrophe as quote; empty pieces kept, one empty item for the empty
    // text); each unquoted with unquoteChar when it is not 0, then trimmed of
    // blanks when trim.
    clsCStrings(const clsString& text, char separator, bool trim = false, char unquoteChar = 0,
                bool respectQuotes = false);
    // The lines of text, cut at each LF, each without the CRs at its right end.
    explicit clsCStrings(const clsString& text);
    clsCStrings(const clsCStrings&) = default;
    clsCStrings& operator=(const clsCStrings&) = default;

    // Virtual operations, in slot order.
    ~clsCStrings() override;
    int SetText(const clsString& text, char separator, bool trim, char quoteChar) override;
    // The items are joined as stored: the quote character only widens the
    // reservation.
    clsString GetText(const clsString& separator, char quoteChar = 0, int first = 0,
                      int last = -1) const override;

    // Clears the list, then ReadLines.
    bool LoadFromFile(const clsString& path);
    // Appends the lines of a text file. False when it cannot be opened or
    // read, or when an item cannot be appended (reading stops there).
    bool ReadLines(const clsString& path);
    // Writes every item followed by lineEnd (a null slot writes only the line
    // end), replacing the file or appending to it. False when the file cannot
    // be opened or any write or the close fails.
    bool SaveToFile(const clsString& path, const clsString& lineEnd, bool overwrite = true) const;
    // Deletes the items for which clsString::IsBlank(filler) holds (filler 0:
    // only empty ones), then packs the list.
    void RemoveBlank(char filler);
};

class clsCInts : public clsC<int>, public clsC_GetSet_Interface {
public:
    clsCInts() = default;
    clsCInts(const clsCInts&) = default;
    clsCInts& operator=(const clsCInts&) = default;

    // Virtual operations, in slot order.
    ~clsCInts() override;
    // Pieces as for clsCStrings, each read as a 32-bit atol (empty gives 0).
    int SetText(const clsString& text, char separator, bool trim, char quoteChar) override;
    // Decimal texts, each quoted (quote doubled inside) when quoteChar is not 0.
    clsString GetText(const clsString& separator, char quoteChar = 0, int first = 0,
                      int last = -1) const override;
};

class clsConfig : public clsCStrings {
public:
    clsConfig() = default;
    ~clsConfig() override;

    // A new list, the caller's to delete: the lines of the block that begins
    // at start (the opening line through its matching close, or up to the end
    // when it never closes); started on a content line, that one line. Empty
    // when start is outside the list.
    clsConfig* GetBlock(int start) const;
    // Where that block ends (one past its last line), looking no further than
    // limit: the block is then cut there. start when start is not below
    // limit or outside the list. Walks the block, unless an Index of this
    // list lives on the calling thread.
    int BlockEnd(int start, int limit) const;
    clsConfig& BeginBlock();
    clsConfig& EndBlock();

    // The ends of every block, matched in one pass over the lines: while
    // one lives, BlockEnd of its list on the same thread answers from it in
    // constant time, with the answers of the walk. A reader that asks for
    // the end of each nested block makes one for the whole read and stays
    // linear in the text (the walk makes it depth x lines). The list and its
    // markers must not change while it lives; one made while another of the
    // same list lives on the thread adds nothing.
    class Index {
    public:
        explicit Index(const clsConfig& lines);
        ~Index();
        Index(const Index&) = delete;
        Index& operator=(const Index&) = delete;

    private:
        friend class clsConfig;
        int End(int start, int limit) const;

        const clsConfig& lines_;
        const Index* outer_;
        bool made_ = false;
        // Per line k: the first line j > k where the count of open blocks
        // is back at its count before k (-1: none), and the first null slot
        // at or after k (Count when none).
        std::vector<int> back_;
        std::vector<int> gap_;
    };

    clsString BlockOpen{"{"};
    clsString BlockClose{"}"};

private:
    // +1 for a line of exactly BlockOpen, -1 for one of exactly BlockClose,
    // else 0 (letter case is ignored).
    int Step(const clsString& line) const;
};

// The lexer into a list of lines: clears the list and fills it with the tokens
// (see Stringtokens.h); answers the count. The text may be one of the items.
int Tokenize(const clsString& text, const char* delimiters, clsCStrings& list,
             bool keepQuoted = true, char quote1 = '\'', char quote2 = '"', char escape = 0,
             const char* commentOpen = nullptr, const char* commentClose = nullptr);

} // namespace quilbase
