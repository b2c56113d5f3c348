#include "calc/Esatto.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <system_error>

namespace esatti {

namespace {

// The shortest decimal of valore when it has at most 15 digits, 8 of them
// decimals, as money and readings do; false otherwise. n / 10^d reads back
// as valore exactly when the division, of two numbers a double holds
// exactly, rounds to it; within 15 digits one n at most does for each d,
// and the fewest decimals that do give the fewest digits.
bool DecimaleBreve(double valore, std::int64_t& cifre, int& esponente) {
    constexpr double kDieciAlla[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    constexpr double kLimite = 1e15;
    for (int d = 0; d < static_cast<int>(std::size(kDieciAlla)); ++d) {
        const double scalato = valore * kDieciAlla[d];
        if (!(std::fabs(scalato) < kLimite)) return false;
        const double n = std::nearbyint(scalato);
        if (n / kDieciAlla[d] != valore) continue;
        auto intero = static_cast<std::int64_t>(n);
        int e = -d;
        for (; intero != 0 && intero % 10 == 0; intero /= 10)
            ++e;
        cifre = intero;
        esponente = intero == 0 ? 0 : e;
        return true;
    }
    return false;
}

} // namespace

bool LeggiDecimale(double valore, std::int64_t& cifre, int& esponente) {
    if (!std::isfinite(valore)) return false;
    if (DecimaleBreve(valore, cifre, esponente)) return true;
    // The shortest text that reads back as the double: "-1.2345e+02".
    char testo[64];
    const auto scritto =
        std::to_chars(testo, testo + sizeof testo, valore, std::chars_format::scientific);
    if (scritto.ec != std::errc{}) return false;
    const char* p = testo;
    const bool negativo = *p == '-';
    if (negativo) ++p;
    std::int64_t n = 0;
    int decimali = 0;
    bool dopoIlPunto = false;
    for (; p < scritto.ptr && *p != 'e'; ++p) {
        if (*p == '.') {
            dopoIlPunto = true;
            continue;
        }
        n = n * 10 + (*p - '0');
        if (dopoIlPunto) ++decimali;
    }
    int e = 0;
    if (p < scritto.ptr) std::from_chars(p + 1 + (p[1] == '+'), scritto.ptr, e);
    cifre = negativo ? -n : n;
    esponente = e - decimali;
    return true;
}

Esatto Esatto::Intero(std::int64_t valore) {
    Esatto x;
    x.numeratore_ = Grande(valore);
    return x;
}

Esatto Esatto::Decimale(double valore) {
    Esatto x;
    std::int64_t cifre = 0;
    int esponente = 0;
    if (!LeggiDecimale(valore, cifre, esponente)) {
        x.finito_ = false;
        return x;
    }
    if (esponente >= 0) {
        x.numeratore_ = Grande(cifre).PerDieciAlla(esponente);
    } else {
        x.numeratore_ = Grande(cifre);
        x.denominatore_ = Grande(1).PerDieciAlla(-esponente);
    }
    return x;
}

int Esatto::Segno() const {
    if (!finito_ || numeratore_.Zero()) return 0;
    return numeratore_.Negativo() ? -1 : 1;
}

std::optional<std::int64_t> Esatto::Centesimi() const {
    if (!finito_) return std::nullopt;
    // On magnitudes: q = floor(|n| x 100 / d) near the long double's, made
    // exact by the remainder, then a half or more of d left over lifts it.
    Grande centuplo = numeratore_.Per(100);
    const bool negativo = centuplo.Negativo();
    constexpr std::int64_t kLimite = std::int64_t{1} << 62;
    std::int64_t q = 0;
    Largo n = 0;
    Largo d = 0;
    if (centuplo.Modulo(n) && denominatore_.Modulo(d)) {
        // Both within a double word, as money's are: divided as such.
        const Largo quoto = n / d;
        const Largo resto = n % d;
        if (quoto >= static_cast<Largo>(kLimite)) return std::nullopt;
        q = static_cast<std::int64_t>(quoto);
        if (resto >= d - resto) ++q;
    } else {
        if (negativo) centuplo = centuplo.Opposto();
        Grande resto;
        if (!Quoziente(centuplo, denominatore_, 0x1p62L, q, resto)) return std::nullopt;
        if (Confronta(resto.Per(2), denominatore_) >= 0) ++q;
    }
    if (q >= kLimite) return std::nullopt;
    return negativo ? -q : q;
}

Esatto operator+(const Esatto& a, const Esatto& b) {
    Esatto x;
    x.finito_ = a.finito_ && b.finito_;
    if (!x.finito_) return x;
    if (Confronta(a.denominatore_, b.denominatore_) == 0) {
        x.numeratore_ = a.numeratore_ + b.numeratore_;
        x.denominatore_ = a.denominatore_;
    } else {
        x.numeratore_ = a.numeratore_ * b.denominatore_ + b.numeratore_ * a.denominatore_;
        x.denominatore_ = a.denominatore_ * b.denominatore_;
    }
    return x;
}

Esatto operator-(const Esatto& a, const Esatto& b) {
    Esatto opposto = b;
    opposto.numeratore_ = b.numeratore_.Opposto();
    return a + opposto;
}

Esatto operator*(const Esatto& a, const Esatto& b) {
    Esatto x;
    x.finito_ = a.finito_ && b.finito_;
    if (!x.finito_) return x;
    x.numeratore_ = a.numeratore_ * b.numeratore_;
    x.denominatore_ = a.denominatore_ * b.denominatore_;
    return x;
}

Esatto operator/(const Esatto& a, const Esatto& b) {
    Esatto x;
    x.finito_ = a.finito_ && b.finito_ && !b.numeratore_.Zero();
    if (!x.finito_) return x;
    x.numeratore_ = a.numeratore_ * b.denominatore_;
    x.denominatore_ = a.denominatore_ * b.numeratore_;
    // The denominator stays above zero: the sign goes up.
    if (x.denominatore_.Negativo()) {
        x.denominatore_ = x.denominatore_.Opposto();
        x.numeratore_ = x.numeratore_.Opposto();
    }
    return x;
}

int Confronta(const Esatto& a, const Esatto& b) {
    return Confronta(a.numeratore_ * b.denominatore_, b.numeratore_ * a.denominatore_);
}

Esatto Esatto::Somma(const std::vector<Esatto>& termini) {
    const auto aDueADue = [&] {
        Esatto somma;
        for (const Esatto& t : termini)
            somma = somma + t;
        return somma;
    };
    // The least common denominator, while every denominator is a word.
    Grande comune(1);
    for (const Esatto& t : termini) {
        std::uint64_t d = 0;
        if (!t.finito_ || !t.denominatore_.Parola(d)) return aDueADue();
        const std::uint64_t resto = Grande(comune).DividiPer(d);
        const std::uint64_t fattore = d / Mcd(d, resto);
        if (fattore > static_cast<std::uint64_t>(INT64_MAX)) return aDueADue();
        comune = comune.Per(static_cast<std::int64_t>(fattore));
    }
    Esatto somma;
    somma.denominatore_ = comune;
    for (const Esatto& t : termini) {
        std::uint64_t d = 0;
        t.denominatore_.Parola(d);
        Grande parte = comune;
        parte.DividiPer(d);
        somma.numeratore_ = somma.numeratore_ + t.numeratore_ * parte;
    }
    return somma;
}

} // namespace esatti
