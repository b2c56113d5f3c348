// Italianwords: numbers and amounts written in Italian words, as the payment
// slips print them.
//
// Number words are one word without blanks, built from the words of 0..100
// and the magnitude groups, largest first:
//
//   group      divisor        count 1      count >= 2 (after the count's words)
//   billions   1,000,000,000  "miliardo"   "miliardi"
//   millions   1,000,000      "milione"    "milioni"
//   thousands  1,000          "mille"      "mila"
//   hundreds   100            "cento"      "cento"
//   units      1              "uno"        (the count's words only)
//
// The only elision is "centoottant" -> "centottant" (180 "centottanta", but
// 108 "centootto"). One million is "milione" and one billion "miliardo", and
// "ventitre" has no accent: stored documents carry these forms.
//
// Invariants:
//   1. An amount is turned into whole cents once (floor(|a| * 100 + 1e-6));
//      the words and the two-digit cents both come from that one number, so a
//      sum such as 0.06 + 0.57 + 0.37 reads "uno/00".
//   2. Negative numbers and amounts whose cents do not fit 63 bits have no
//      words: the answer is the empty text.
#pragma once

#include "QuilBase/Clsstring.h"

#include <cstdint>

namespace quilbase {

// The words of value ("zero" for 0); empty for a negative value.
clsString NumberInWords(std::int64_t value);

// "-" for a negative amount, the words of the whole part, "/", the cents as
// two digits: 1234.5 gives "milleduecentotrentaquattro/50". The second
// argument is accepted and has no effect.
clsString AmountInWords(double amount, int unused = 0);

} // namespace quilbase
