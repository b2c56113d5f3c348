#include "calc/Ripartizione.h"

#include "calc/Esatto.h"
#include "calc/Grande.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <utility>

namespace {

using esatti::Grande;
using esatti::Mcd;
using esatti::Quoziente;

// The cents in equal parts, as weights of 1 each.
std::vector<std::int64_t> InPartiUguali(std::int64_t centesimi, std::size_t righe) {
    return RipartisciCentesimi(centesimi, std::vector<Peso>(righe, Peso::Intero(1)));
}

} // namespace

bool Peso::Leggi(double valore, Cifre& cifre) {
    return esatti::LeggiDecimale(valore, cifre.cifre, cifre.esponente);
}

Peso Peso::Intero(std::int64_t valore) {
    Peso p;
    p.finale_ = {valore, 0};
    return p;
}

Peso Peso::Decimale(double valore) {
    Peso p;
    p.finito_ = Leggi(valore, p.finale_);
    return p;
}

Peso Peso::Differenza(double finale, double iniziale, std::int64_t divisore) {
    Peso p;
    p.finito_ = Leggi(finale, p.finale_) && Leggi(iniziale, p.iniziale_);
    p.divisore_ = divisore > 1 ? divisore : 1;
    return p;
}

std::vector<std::int64_t> RipartisciCentesimi(std::int64_t centesimi, const std::vector<Peso>& pesi,
                                              bool* partiUguali, std::int64_t grana) {
    const std::size_t righe = pesi.size();
    if (partiUguali) *partiUguali = false;
    std::vector<std::int64_t> parti(righe, 0);
    if (righe == 0) return parti;
    const auto uguali = [&] {
        if (partiUguali) *partiUguali = true;
        return InPartiUguali(centesimi, righe);
    };
    // Every weight over one denominator, the least the divisors share, and
    // its decimals written out: whole numbers, in proportion to the weights.
    int esponente = 0;
    bool primo = true;
    for (const Peso& peso : pesi) {
        if (!peso.Finito()) return uguali();
        for (const Peso::Cifre& c : {peso.Finale(), peso.Iniziale()})
            if (c.cifre != 0 && (primo || c.esponente < esponente)) {
                esponente = c.esponente;
                primo = false;
            }
    }
    Grande denominatore(1);
    for (const Peso& peso : pesi) {
        const auto d = static_cast<std::uint64_t>(peso.Divisore());
        const std::uint64_t resto = Grande(denominatore).DividiPer(d);
        denominatore = denominatore.Per(static_cast<std::int64_t>(d / Mcd(d, resto)));
    }
    const auto intero = [&](const Peso::Cifre& c) {
        return c.cifre == 0 ? Grande() : Grande(c.cifre).PerDieciAlla(c.esponente - esponente);
    };
    std::vector<Grande> interi;
    interi.reserve(righe);
    Grande somma;
    for (const Peso& peso : pesi) {
        Grande parte = denominatore;
        parte.DividiPer(static_cast<std::uint64_t>(peso.Divisore()));
        interi.push_back((intero(peso.Finale()) - intero(peso.Iniziale())) * parte);
        somma = somma + interi.back();
    }
    if (somma.Zero()) return uguali();
    // Over a positive sum: a share is then the cents' sign times its weight's.
    if (somma.Negativo()) {
        somma = somma.Opposto();
        for (Grande& g : interi)
            g = g.Opposto();
    }
    // Each exact share is quota + resto / somma, 0 <= resto < somma: the
    // quotient near the one long doubles give, then made exact.
    constexpr long double kMassimo = 0x1p53L;
    std::vector<Grande> resti;
    resti.reserve(righe);
    std::int64_t date = 0;
    for (std::size_t i = 0; i < righe; ++i) {
        std::int64_t quota = 0;
        Grande resto;
        if (!Quoziente(interi[i].Per(centesimi), somma, kMassimo, quota, resto)) return uguali();
        parti[i] = quota;
        resti.push_back(std::move(resto));
        date += quota;
    }
    // To the nearest grana-th of a cent, exactly: floor((2 x resto x grana
    // + somma) / (2 x somma)). Remainders equal as typed stay together
    // however the tails of a division move them, unless they lie at a half.
    if (grana > 0) {
        const Grande doppia = somma.Per(2);
        for (Grande& resto : resti) {
            // Below 2 x grana: the remainder is below the sum.
            std::int64_t chicchi = 0;
            Grande avanzo;
            Quoziente(resto.Per(2 * grana) + somma, doppia, 0x1p62L, chicchi, avanzo);
            resto = Grande(chicchi);
        }
    }
    std::vector<std::size_t> ordine(righe);
    std::iota(ordine.begin(), ordine.end(), std::size_t{0});
    std::stable_sort(ordine.begin(), ordine.end(), [&](std::size_t a, std::size_t b) {
        return Confronta(resti[a], resti[b]) > 0;
    });
    // The floors leave 0 to righe - 1 cents, one to each of the first rows.
    for (std::int64_t k = 0; k < centesimi - date; ++k)
        ++parti[ordine[static_cast<std::size_t>(k)]];
    return parti;
}

std::vector<std::int64_t> RipartisciCentesimi(std::int64_t centesimi,
                                              const std::vector<double>& pesi, bool* partiUguali,
                                              std::int64_t grana) {
    std::vector<Peso> decimali;
    decimali.reserve(pesi.size());
    for (const double peso : pesi)
        decimali.push_back(Peso::Decimale(peso));
    return RipartisciCentesimi(centesimi, decimali, partiUguali, grana);
}
