// Stringtokens: the one-pass lexer over clsString, and the word-signature table.
//
// Tokenize cuts expressions, SQL text and JSON into tokens in one forward pass:
// every delimiter byte is a token of its own, the runs between delimiters are
// tokens trimmed of blanks, and quoted runs keep their delimiters. The token
// lists (std::vector here; the text lists wrap the sink form) are filled in
// text order.
//
// Invariants:
//   1. The terminating NUL at Length() is visited like a delimiter, so a list
//      ends with an empty token unless the text ends inside quotes or a comment.
//   2. Inner NUL bytes are ordinary bytes; only the one at Length() ends a text.
//   3. A token never reaches past the text's terminating NUL; a quoted run cut
//      short by the end carries that NUL only when an escape byte is given.
//
// The other splitting and quoting routines are declared with clsString
// (Clsstring.h, "Tokens and quotes").
#pragma once

#include "QuilBase/Clsstring.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace quilbase {

// Receives each token of Tokenize in order.
using TokenSink = std::function<void(std::string_view token)>;

// Answers the number of tokens handed to the sink. Delimiters: a C string of
// single bytes; quote1, quote2, escape: 0 = none; comment markers: null or
// empty = none (markers count only outside quotes; the pending token before
// an opening marker is kept, a comment's content is one token).
int Tokenize(const clsString& text, const char* delimiters, const TokenSink& sink,
             bool keepQuoted = true, char quote1 = '\'', char quote2 = '"', char escape = 0,
             const char* commentOpen = nullptr, const char* commentClose = nullptr);
// Leaves exactly the tokens in the list (reusing the items it held, and safe
// when the text is one of them) and answers their count.
int Tokenize(const clsString& text, const char* delimiters, std::vector<clsString>& list,
             bool keepQuoted = true, char quote1 = '\'', char quote2 = '"', char escape = 0,
             const char* commentOpen = nullptr, const char* commentClose = nullptr);

// The bit each word's signature value picks in clsString::WordMask; the 32
// entries are the 32 bits, each once. Stored field signatures depend on it.
extern const std::uint32_t kWordMaskBits[32];

} // namespace quilbase
