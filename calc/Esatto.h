// Esatto: a number worked out exactly from numbers as a person wrote them,
// so that money rounded from it goes half away from zero on the value
// itself, never on a double's approximation of it (price 48,449 times 105 is
// 5.087,145 and rounds to 5.087,15; the double product lies just below).
//
// A number a person wrote is the shortest decimal text that reads back as
// its double (LeggiDecimale): 48.449 is 48449 thousandths, not the binary
// fraction the double holds. Sums, differences, products and quotients of
// such numbers are fractions of whole numbers of any size (Grande).
//
// Invariants:
//   1. The denominator is above zero; the fraction is not reduced, so the
//      caller keeps chains short (Somma brings many terms over their least
//      common denominator).
//   2. A value that is no number (read from infinity or NaN, divided by 0)
//      stays so through every operation, and has no cents.
//   3. Centesimi is the one rounding: the value times 100 to the nearest
//      whole number, a half away from zero, exactly.
#pragma once

#include "calc/Grande.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace esatti {

// The shortest decimal text that reads back as valore, as cifre x
// 10^esponente (48.449: 48449 and -3); false for a value that is no finite
// number.
bool LeggiDecimale(double valore, std::int64_t& cifre, int& esponente);

class Esatto {
public:
    // Zero.
    Esatto() = default;
    // A whole number.
    static Esatto Intero(std::int64_t valore);
    // A number as a person wrote it (LeggiDecimale).
    static Esatto Decimale(double valore);

    bool Finito() const { return finito_; }
    // -1, 0 or 1 (0 for a value that is no number).
    int Segno() const;
    // The value times 100 rounded to whole cents, halves away from zero;
    // none for a value that is no number or of 2^62 cents and more.
    std::optional<std::int64_t> Centesimi() const;

    friend Esatto operator+(const Esatto& a, const Esatto& b);
    friend Esatto operator-(const Esatto& a, const Esatto& b);
    friend Esatto operator*(const Esatto& a, const Esatto& b);
    // By zero: no number.
    friend Esatto operator/(const Esatto& a, const Esatto& b);
    // -1, 0 or 1 as a is below, equal to or above b (both numbers).
    friend int Confronta(const Esatto& a, const Esatto& b);

    // The sum of the terms, over the least common denominator of theirs
    // when each is a machine word, so that the sum of many rows stays as
    // small as their denominators allow.
    static Esatto Somma(const std::vector<Esatto>& termini);

private:
    Grande numeratore_;
    Grande denominatore_{1};
    bool finito_ = true;
};

// An exact value and the double worked out beside it. Read for a field, it
// is the exact value while the field still holds that double; a field set
// since from outside is read as its number as written.
struct Misura {
    Esatto esatta;
    double campo = 0;
    Esatto Di(double valore) const {
        return valore == campo ? esatta : Esatto::Decimale(valore);
    }
};

} // namespace esatti
