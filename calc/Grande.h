// Grande: a whole number of any size, as far as exact money needs it: sums
// and differences, products, products and exact quotients by a machine word,
// comparison, and a quotient near enough to be made exact in a step or two.
//
// Invariants:
//   1. The magnitude is held in words of 32 bits, the least significant
//      first, with no zero word at the top; zero has no words and is not
//      negative.
//   2. Up to Parole::kInPosto words live inside the number itself; only a
//      longer one takes memory of its own, so most sums and products of
//      money allocate nothing.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace esatti {

__extension__ using Largo = unsigned __int128;

// The words of a Grande: up to kInPosto in place, more in a block of their
// own, which then holds them all (invariant: the block is in use exactly
// when capienza_ is above kInPosto) and stays until the Parole goes.
class Parole {
public:
    static constexpr std::uint32_t kInPosto = 4;

    Parole() : posto_{} {}
    ~Parole() { Libera(); }
    Parole(const Parole& altre) : Parole() { Copia(altre); }
    Parole& operator=(const Parole& altre) {
        if (this != &altre) Copia(altre);
        return *this;
    }
    Parole(Parole&& altre) noexcept : Parole() { Prendi(altre); }
    Parole& operator=(Parole&& altre) noexcept {
        if (this != &altre) {
            Libera();
            Prendi(altre);
        }
        return *this;
    }

    std::size_t size() const { return quante_; }
    bool empty() const { return quante_ == 0; }
    std::uint32_t* begin() { return Fuori() ? fuori_ : posto_; }
    const std::uint32_t* begin() const { return Fuori() ? fuori_ : posto_; }
    std::uint32_t* end() { return begin() + quante_; }
    const std::uint32_t* end() const { return begin() + quante_; }
    std::uint32_t& operator[](std::size_t i) { return begin()[i]; }
    std::uint32_t operator[](std::size_t i) const { return begin()[i]; }
    std::uint32_t back() const { return begin()[quante_ - 1]; }

    void push_back(std::uint32_t parola) {
        if (quante_ == capienza_) Cresci(2 * capienza_);
        begin()[quante_++] = parola;
    }
    void pop_back() { --quante_; }
    // n words of value.
    void assign(std::size_t n, std::uint32_t valore) {
        quante_ = 0;
        if (n > capienza_) Cresci(static_cast<std::uint32_t>(n));
        std::fill_n(begin(), n, valore);
        quante_ = static_cast<std::uint32_t>(n);
    }

private:
    bool Fuori() const { return capienza_ > kInPosto; }
    void Cresci(std::uint32_t capienza) {
        auto* blocco = new std::uint32_t[capienza];
        std::copy_n(begin(), quante_, blocco);
        Libera();
        fuori_ = blocco;
        capienza_ = capienza;
    }
    void Libera() {
        if (Fuori()) delete[] fuori_;
        capienza_ = kInPosto;
    }
    void Copia(const Parole& altre) {
        quante_ = 0;
        if (altre.quante_ > capienza_) Cresci(altre.quante_);
        std::copy_n(altre.begin(), altre.quante_, begin());
        quante_ = altre.quante_;
    }
    // Takes the words of altre, which is left with none; this one holds no
    // block of its own.
    void Prendi(Parole& altre) {
        quante_ = altre.quante_;
        capienza_ = altre.capienza_;
        if (altre.Fuori()) fuori_ = altre.fuori_;
        else std::copy_n(altre.posto_, quante_, posto_);
        altre.quante_ = 0;
        altre.capienza_ = kInPosto;
    }

    std::uint32_t quante_ = 0;
    std::uint32_t capienza_ = kInPosto;
    union {
        std::uint32_t posto_[kInPosto];
        std::uint32_t* fuori_;
    };
};

class Grande {
public:
    Grande() = default;
    explicit Grande(std::int64_t valore) : negativo_(valore < 0) {
        Accoda(valore < 0 ? 0 - static_cast<std::uint64_t>(valore)
                          : static_cast<std::uint64_t>(valore));
    }

    bool Zero() const { return parole_.empty(); }
    // The value as a machine word, when it is one not below zero.
    bool Parola(std::uint64_t& valore) const {
        if (negativo_ || parole_.size() > 2) return false;
        valore = 0;
        for (std::size_t i = parole_.size(); i-- > 0;)
            valore = (valore << 32) | parole_[i];
        return true;
    }
    // The magnitude as a double word, when it is one.
    bool Modulo(Largo& valore) const {
        if (parole_.size() > 4) return false;
        valore = 0;
        for (std::size_t i = parole_.size(); i-- > 0;)
            valore = (valore << 32) | parole_[i];
        return true;
    }
    bool Negativo() const { return negativo_; }
    Grande Opposto() const {
        Grande g = *this;
        g.negativo_ = !Zero() && !negativo_;
        return g;
    }

    // This times a machine word (the sign of fattore taken too).
    Grande Per(std::int64_t fattore) const {
        Grande g;
        const std::uint64_t m = fattore < 0 ? 0 - static_cast<std::uint64_t>(fattore)
                                            : static_cast<std::uint64_t>(fattore);
        Largo riporto = 0;
        for (const std::uint32_t p : parole_) {
            riporto += static_cast<Largo>(p) * m;
            g.parole_.push_back(static_cast<std::uint32_t>(riporto));
            riporto >>= 32;
        }
        for (; riporto != 0; riporto >>= 32)
            g.parole_.push_back(static_cast<std::uint32_t>(riporto));
        g.Normalizza();
        g.negativo_ = !g.Zero() && (negativo_ != (fattore < 0));
        return g;
    }

    friend Grande operator*(const Grande& a, const Grande& b) {
        Grande g;
        g.parole_.assign(a.parole_.size() + b.parole_.size(), 0);
        for (std::size_t i = 0; i < a.parole_.size(); ++i) {
            std::uint64_t riporto = 0;
            for (std::size_t j = 0; j < b.parole_.size(); ++j) {
                riporto +=
                    static_cast<std::uint64_t>(a.parole_[i]) * b.parole_[j] + g.parole_[i + j];
                g.parole_[i + j] = static_cast<std::uint32_t>(riporto);
                riporto >>= 32;
            }
            g.parole_[i + b.parole_.size()] = static_cast<std::uint32_t>(riporto);
        }
        g.Normalizza();
        g.negativo_ = !g.Zero() && a.negativo_ != b.negativo_;
        return g;
    }

    // This times 10^n.
    Grande PerDieciAlla(int n) const {
        Grande g = *this;
        for (; n >= 18; n -= 18)
            g = g.Per(1000000000000000000);
        std::int64_t resto = 1;
        for (; n > 0; --n)
            resto *= 10;
        return g.Per(resto);
    }

    // The magnitude divided by divisore (above 0): the quotient takes this
    // one's place, the remainder is answered.
    std::uint64_t DividiPer(std::uint64_t divisore) {
        Largo resto = 0;
        for (std::size_t i = parole_.size(); i-- > 0;) {
            resto = (resto << 32) | parole_[i];
            parole_[i] = static_cast<std::uint32_t>(resto / divisore);
            resto %= divisore;
        }
        Normalizza();
        if (Zero()) negativo_ = false;
        return static_cast<std::uint64_t>(resto);
    }

    friend Grande operator+(const Grande& a, const Grande& b) {
        if (a.negativo_ == b.negativo_) {
            Grande g = Somma(a, b);
            g.negativo_ = !g.Zero() && a.negativo_;
            return g;
        }
        // Opposite signs: the larger magnitude less the smaller, its sign.
        const bool aMaggiore = ConfrontaModuli(a, b) >= 0;
        Grande g = aMaggiore ? Differenza(a, b) : Differenza(b, a);
        g.negativo_ = !g.Zero() && (aMaggiore ? a.negativo_ : b.negativo_);
        return g;
    }
    friend Grande operator-(const Grande& a, const Grande& b) { return a + b.Opposto(); }

    // -1, 0 or 1 as a is below, equal to or above b.
    friend int Confronta(const Grande& a, const Grande& b) {
        if (a.negativo_ != b.negativo_) return a.negativo_ ? -1 : 1;
        const int moduli = ConfrontaModuli(a, b);
        return a.negativo_ ? -moduli : moduli;
    }

    // a / b near enough to be made exact in a step or two: within a few
    // parts in 2^62 of it. The two are taken from their three highest words
    // above those both lack, so neither overflows a long double.
    friend long double Circa(const Grande& a, const Grande& b) {
        const std::size_t parole = std::max(a.parole_.size(), b.parole_.size());
        const std::size_t scarto = parole > 3 ? parole - 3 : 0;
        return a.Alto(scarto) / b.Alto(scarto);
    }

private:
    // The value over 2^(32 x scarto), from its words at scarto and above.
    long double Alto(std::size_t scarto) const {
        long double v = 0;
        for (std::size_t k = scarto; k < parole_.size(); ++k)
            v += std::ldexp(static_cast<long double>(parole_[k]),
                            static_cast<int>(32 * (k - scarto)));
        return negativo_ ? -v : v;
    }
    void Accoda(std::uint64_t valore) {
        for (; valore != 0; valore >>= 32)
            parole_.push_back(static_cast<std::uint32_t>(valore));
    }
    void Normalizza() {
        while (!parole_.empty() && parole_.back() == 0)
            parole_.pop_back();
    }
    static int ConfrontaModuli(const Grande& a, const Grande& b) {
        if (a.parole_.size() != b.parole_.size())
            return a.parole_.size() < b.parole_.size() ? -1 : 1;
        for (std::size_t i = a.parole_.size(); i-- > 0;)
            if (a.parole_[i] != b.parole_[i]) return a.parole_[i] < b.parole_[i] ? -1 : 1;
        return 0;
    }
    // |a| + |b|, not negative.
    static Grande Somma(const Grande& a, const Grande& b) {
        Grande g;
        std::uint64_t riporto = 0;
        for (std::size_t i = 0; i < std::max(a.parole_.size(), b.parole_.size()); ++i) {
            riporto += i < a.parole_.size() ? a.parole_[i] : 0;
            riporto += i < b.parole_.size() ? b.parole_[i] : 0;
            g.parole_.push_back(static_cast<std::uint32_t>(riporto));
            riporto >>= 32;
        }
        if (riporto != 0) g.parole_.push_back(static_cast<std::uint32_t>(riporto));
        return g;
    }
    // |a| - |b| for |a| >= |b|, not negative.
    static Grande Differenza(const Grande& a, const Grande& b) {
        Grande g;
        std::int64_t prestito = 0;
        for (std::size_t i = 0; i < a.parole_.size(); ++i) {
            std::int64_t d = static_cast<std::int64_t>(a.parole_[i]) - prestito -
                             (i < b.parole_.size() ? b.parole_[i] : 0);
            prestito = d < 0 ? 1 : 0;
            g.parole_.push_back(static_cast<std::uint32_t>(d + (prestito << 32)));
        }
        g.Normalizza();
        return g;
    }

    bool negativo_ = false;
    Parole parole_;
};


// floor(dividendo / divisore), divisore above 0, worked out exactly: the
// quotient near the one long doubles give, then made exact by the
// remainder, which resto receives (0 <= resto < divisore). False, with
// nothing set, for a quotient of limite or more in size.
inline bool Quoziente(const Grande& dividendo, const Grande& divisore, long double limite,
                      std::int64_t& quoto, Grande& resto) {
    const long double circa = std::floor(Circa(dividendo, divisore));
    if (!(std::fabs(circa) <= limite)) return false;
    auto q = static_cast<std::int64_t>(circa);
    Grande r = dividendo - divisore.Per(q);
    while (r.Negativo()) {
        --q;
        r = r + divisore;
    }
    while (Confronta(r, divisore) >= 0) {
        ++q;
        r = r - divisore;
    }
    quoto = q;
    resto = std::move(r);
    return true;
}

// The greatest common divisor of two machine words.
inline std::uint64_t Mcd(std::uint64_t a, std::uint64_t b) {
    while (b != 0)
        a = std::exchange(b, a % b);
    return a;
}

} // namespace esatti
