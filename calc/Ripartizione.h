// Ripartizione: a sum of cents shared among rows in proportion to their
// weights by largest remainder, worked out exactly.
//
// A weight is held as exactly as the numbers it comes from (Peso): a whole
// number (cents, a count), a number as a person wrote it (a reading, a
// percentage), or what lies between two such numbers divided by a whole
// number (a meter's consumption over the days between its two readings).
// A number a person wrote is the shortest decimal text that reads back as
// its double: 5051.05 is 505105 hundredths, not the binary fraction the
// double holds. The shares are then exact fractions, so remainders that are
// equal compare equal, whatever the binary values of the numbers.
//
// Invariants:
//   1. The shares add up to the cents shared exactly, whatever their sign.
//   2. Each row gets the floor of its exact share; the cents left over,
//      fewer than the rows, go one each to the rows of the largest
//      remainders, and between remainders that are equal to the row listed
//      first.
//   3. Weights that give no share share in equal parts (as weights of 1
//      each), and the answer says so: weights that add up to 0, a weight
//      that is no finite number, or a share beyond the cents a double holds
//      exactly (2^53), which only weights that nearly cancel give.
#pragma once

#include <cstdint>
#include <vector>

class Peso {
public:
    // A whole number.
    static Peso Intero(std::int64_t valore);
    // A number as a person wrote it.
    static Peso Decimale(double valore);
    // (finale - iniziale) / divisore, the two numbers as a person wrote
    // them; a divisore below 1 counts as 1.
    static Peso Differenza(double finale, double iniziale, std::int64_t divisore);

    // A decimal number: cifre x 10^esponente.
    struct Cifre {
        std::int64_t cifre = 0;
        int esponente = 0;
    };
    const Cifre& Finale() const { return finale_; }
    const Cifre& Iniziale() const { return iniziale_; }
    std::int64_t Divisore() const { return divisore_; }
    bool Finito() const { return finito_; }

private:
    Peso() = default;
    // The shortest decimal text that reads back as valore; false for a
    // value that is no finite number.
    static bool Leggi(double valore, Cifre& cifre);

    Cifre finale_;
    Cifre iniziale_;
    std::int64_t divisore_ = 1;
    bool finito_ = true;
};

// The shares, in the rows' order; partiUguali, when given, tells whether the
// weights gave no share and the cents went in equal parts (invariant 3).
// With a grana above 0, remainders are compared rounded to the nearest
// grana-th of a cent, so that remainders equal but for the tails of an
// earlier division (percentages brought to 100 and stored) count as equal
// (invariant 2).
std::vector<std::int64_t> RipartisciCentesimi(std::int64_t centesimi, const std::vector<Peso>& pesi,
                                              bool* partiUguali = nullptr, std::int64_t grana = 0);

// The same, each weight a number as a person wrote it (Peso::Decimale).
std::vector<std::int64_t> RipartisciCentesimi(std::int64_t centesimi,
                                              const std::vector<double>& pesi,
                                              bool* partiUguali = nullptr, std::int64_t grana = 0);
