// Clsstrings: the keyed lists of texts (clsStrings) and of integers
// (clsIntegers), with the conversions between one text and a list.
//
// clsStrings carries the lines of a text file, name=value pairs (variables,
// options, XML attributes, the fields of a query row), the parameters of a
// query string and lists of names. It is an owning clsCollection of texts by
// text key; keys compare without regard to letter case and need not be unique.
//
// Invariants:
//   1. Every key and value is the list's own copy; a value may have no key,
//      and a position may be an empty slot after a deletion without packing.
//   2. Splitting appends in text order: a separator at the very end gives no
//      empty last piece, two adjacent separators give an empty piece, a
//      separator at the start gives an empty first piece.
//   3. Appending clears the sorted flag, so lookups by key stay linear until
//      an owner sorts the list.
//
// Split types (how one piece is stored):
//
//   type  key                              value
//   0     none                             the piece
//   1     the piece                        the piece
//   2     text before the first "="        text after it (empty without "=")
//         (the whole piece without "=")
//   3     text before the first "="        the whole piece
//         (the whole piece without "=")
//
// Saved line (SaveToFile), one per position holding a value:
//
//   [key] [keySeparator] value CR LF
//
// key only with withKeys (empty for a keyless value), the separator only when
// it is not 0; with quote, key and value are each written between double
// quotes with inner double quotes doubled, then every backslash doubled. Texts
// are written up to their first NUL byte.
#pragma once

#include "QuilBase/Clscollection.h"
#include "QuilBase/Clsstring.h"

namespace quilbase {

class clsCStrings;

class clsStrings : public clsCollection<clsString, clsString> {
    using Base = clsCollection<clsString, clsString>;

public:
    enum SplitType : int {
        kSplitValue = 0,
        kSplitKeyValue = 1,
        kSplitNameValue = 2,
        kSplitNameWhole = 3,
    };

    clsStrings();
    // Keyless pieces of text (up to its first NUL) cut at separator.
    clsStrings(const clsString& text, char separator);
    // Each text a keyless value, in order; a null text gives an empty value.
    clsStrings(const char* const* texts, int count);
    clsStrings(const clsStrings& source);
    clsStrings& operator=(const clsStrings& source);
    ~clsStrings() override;

    using Base::Add;
    using Base::GetValue;
    using Base::Set;

    // Replaces the contents with copies of the source's positions; a missing
    // key becomes an empty key, a missing value (or empty slot) an empty value.
    clsStrings& Assign(const clsStrings& source);
    // Keyed source pairs are appended when their key is absent, or replace
    // the value when replace is set; keyless values are appended only with
    // replace.
    clsStrings& Merge(const clsStrings& source, bool replace);
    // Puts the keyed pairs of the source that pass the skip tests; answers the
    // count afterwards.
    int AddFrom(const clsStrings& source, bool skipExistingKeys, bool skipExistingValues,
                bool replace);

    // Replaces the contents with the lines (width < 1) or width-byte pieces of
    // a file; a missing file leaves the list empty. Always true.
    bool LoadText(const clsString& path, int width = 0);
    // Lines cut at LF (a CR LF pair counts as one line end, a lone CR stays).
    int SetLines(const clsString& text, int splitType = kSplitValue, bool unquote = false);
    // How Split and AddSplit cut and store the pieces; quoteChar 0 means the
    // apostrophe. prefixKeys puts the separator in front of the keys of types
    // 2 and 3; urlDecode decodes the values of type 2.
    struct SplitOptions {
        bool trim = false;
        bool protectQuoted = false;
        bool unquote = false;
        char quoteChar = 0;
        bool prefixKeys = false;
        bool urlDecode = false;
    };
    // Clears, then AddSplit.
    int Split(const clsString& text, char separator, int splitType = kSplitValue);
    int Split(const clsString& text, char separator, int splitType, SplitOptions options);
    // Appends the pieces of text.
    int AddSplit(const clsString& text, char separator, int splitType = kSplitValue);
    int AddSplit(const clsString& text, char separator, int splitType, SplitOptions options);
    // Appends the name=value parameters after the first "?" of url (cut at
    // "&", the keys prefixed with "&" when prefixKeys); answers the part before
    // the "?" (the whole url when there is none).
    clsString ParseQuery(const clsString& url, bool urlDecode = true, bool prefixKeys = false);

    // The items first..last (last < 0: to the end) that hold a value, joined.
    // With withKeys each is preceded by its key (when it has one) and then
    // the key separator; with quoteChar keys and values are quoted.
    clsString Join(const clsString& separator, bool useSeparator = true, bool withKeys = false,
                   const clsString& keySeparator = "=", int first = 0, int last = -1,
                   char quoteChar = 0) const;
    // Creates or truncates the file (overwrite) or appends to it. False when
    // it cannot be opened or any write, flush or close fails.
    bool SaveToFile(const clsString& path, bool withKeys = false, bool quote = false,
                    bool overwrite = true, char keySeparator = '=') const;

    // Index of the first value for which clsString::Match(text, flags)
    // answers non-zero, letter case ignored (flag 2: equal); -1 when none.
    int IndexOfText(const clsString& text, int flags = clsString::kMatchEqual) const;
    // Deletes every value equal to text, letter case ignored; answers how many.
    int RemoveText(const clsString& text, bool pack = true);
    // Deletes, with packing, the empty slots and the values that are missing,
    // empty or made only of filler (filler 0: only empty ones).
    void RemoveEmpty(char filler = 0);
    // Replaces the text of the value at index; false when there is none.
    bool SetValueAt(int index, const clsString& text);

    // Put(key, value, true, false).
    bool Set(const clsString& key, const clsString& value);
    // Stores a copy of value: onlyIfMissing keeps an existing key's value;
    // else replace overwrites it in place; else a new node is appended. The
    // index of the node.
    int Put(const clsString& key, const clsString& value, bool replace = false,
            bool onlyIfMissing = false);
    // Appends a keyless copy; the index, or -1 when it cannot be appended.
    int Add(const clsString& value);
    // The same, taking value's text without copying it.
    int Add(clsString&& value);
    // length -1: up to the terminating zero.
    int Add(const char* chars, int length);

    clsString ValueAt(int index) const;
    clsString ValueOf(const clsString& key) const;
    clsString* GetValue(const clsString& key) const { return Get(key); }
    // The value under key; its node is deleted without packing.
    clsString TakeValue(const clsString& key);
    // Overwrites every value's buffer with random bytes and frees it, then
    // clears the list: for lists that held secrets.
    void Wipe();

private:
    // Puts text into the node's value, making one when it has none.
    static void StoreText(Node* node, const clsString& text);
    int AddPair(const clsString& key, const clsString& value);
};

class clsIntegers : public clsCollection<int, clsString> {
    using Base = clsCollection<int, clsString>;

public:
    clsIntegers();
    ~clsIntegers() override;

    using Base::GetKey;

    // Appends a node (a repeated key gives a second one); the index.
    int Put(const clsString& key, int value);
    int ValueAt(int index) const;
    int ValueOf(const clsString& key) const;
};

// A copy of text in which each keyed entry of pairs, in entry order, has every
// occurrence of its key replaced by its value (letter case ignored); later
// entries see the results of earlier ones.
clsString ReplaceFromCollection(const clsString& text, const clsStrings& pairs);

// Cuts text at keywords searched in list order, each after the end of the
// previous one found, ignoring case and outside single and double quotes; a
// keyword that begins with a letter is found only at the start of a word. The
// text after each keyword found, up to the next one found (or the end), is
// appended to result under that keyword; text before the first one is ignored.
// Answers result's count.
int SplitByKeywords(const clsString& text, const clsCStrings& keywords, clsStrings& result);

} // namespace quilbase
