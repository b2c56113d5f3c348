/*
 * Keeps yes-or-no answers in a map under apportionment and question, and gives one back only while
 * the data text stored beside it still matches.
 */
#include "calc/Risposte.h"

using quilbase::clsString;

std::optional<bool> clsRisposte::Data(int idRiparto, const clsString& domanda,
                                      const clsString& impronta) const {
    const auto kept = risposte_.find({idRiparto, domanda.ToStd()});
    // An outdated answer stays in the map until Ricorda overwrites it or Dimentica drops it.
    if (kept == risposte_.end() || kept->second.impronta != impronta.ToStd()) return std::nullopt;
    return kept->second.si;
}

void clsRisposte::Ricorda(int idRiparto, const clsString& domanda, const clsString& impronta,
                          bool si) {
    risposte_[{idRiparto, domanda.ToStd()}] = {impronta.ToStd(), si};
}

void clsRisposte::Dimentica(int idRiparto) {
    std::erase_if(risposte_,
                  [idRiparto](const auto& kept) { return kept.first.first == idRiparto; });
}
