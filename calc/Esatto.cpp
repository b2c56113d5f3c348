#include "calc/Esatto.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace esatti {

bool LeggiDecimale(double valore, std::int64_t& cifre, int& esponente) {
    if (!std::isfinite(valore)) return false;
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
    if (negativo) centuplo = centuplo.Opposto();
    std::int64_t q = 0;
    Grande resto;
    if (!Quoziente(centuplo, denominatore_, 0x1p62L, q, resto)) return std::nullopt;
    if (Confronta(resto.Per(2), denominatore_) >= 0) ++q;
    if (q >= (std::int64_t{1} << 62)) return std::nullopt;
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
