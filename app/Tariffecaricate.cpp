#include "app/Tariffecaricate.h"

#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"
#include "platform/vcl/core/Modal.h"
#include "utilities/core/Utilitiescomuni.h"

#include <algorithm>
#include <string>
#include <utility>

using quilbase::clsString;
using quilbase::Decimal;

namespace {

struct Riga {
    int chiave = 0;
    clsString nome;
};

// Key and name of every row of Tariffe or Usi, in key order.
std::vector<Riga> Righe(TZorvanArchive& archive, const char* table, const char* key) {
    std::vector<Riga> righe;
    const TZorvanQueryHandle query(archive, clsString("select ") + key + ",Nome from " + table +
                                                " order by " + key);
    for (; query.Valid() && !archive.SqlEof(query.Get()); archive.SqlNext(query.Get()))
        righe.push_back({archive.SqlGetIntFieldByName(query.Get(), key, -1),
                         archive.SqlGetTextFieldByName(query.Get(), "Nome", -1)});
    return righe;
}

bool Tra(const std::vector<int>& chiavi, int chiave) {
    return std::find(chiavi.begin(), chiavi.end(), chiave) != chiavi.end();
}

// The first name from " (2)" on that no row but escludi has.
clsString NomeLibero(const std::vector<Riga>& righe, const clsString& nome, int escludi) {
    for (int n = 2;; ++n) {
        const clsString candidato = nome + " (" + Decimal(n) + ")";
        const bool preso = std::any_of(righe.begin(), righe.end(), [&](const Riga& r) {
            return r.chiave != escludi && StessoNome(r.nome, candidato);
        });
        if (!preso) return candidato;
    }
}

} // namespace

bool StessoNome(const clsString& a, const clsString& b) {
    return a.Length() == b.Length() && a.Compare(b, false) == 0;
}

std::vector<int> Chiavi(TZorvanArchive& archive, const char* table, const char* key) {
    std::vector<int> chiavi;
    for (const Riga& r : Righe(archive, table, key))
        chiavi.push_back(r.chiave);
    return chiavi;
}

clsString NomeCopiaTariffa(TZorvanArchive& archive, const clsString& nome, int idTariffa) {
    return NomeLibero(Righe(archive, "Tariffe", "idTariffa"), nome, idTariffa);
}

int DistinguiTariffeCaricate(TZorvanArchive& archive, const std::vector<int>& prima) {
    std::vector<Riga> righe = Righe(archive, "Tariffe", "idTariffa");
    // The tariffs a loaded one must not share its name with: those of
    // before, then each loaded one as it is named.
    std::vector<int> nominate = prima;
    int rinominate = 0;
    for (Riga& caricata : righe) {
        if (Tra(prima, caricata.chiave)) continue;
        const bool doppia = std::any_of(righe.begin(), righe.end(), [&](const Riga& r) {
            return Tra(nominate, r.chiave) && StessoNome(r.nome, caricata.nome);
        });
        nominate.push_back(caricata.chiave);
        if (!doppia) continue;
        caricata.nome = NomeLibero(righe, caricata.nome, caricata.chiave);
        const clsString sql = "update Tariffe set Nome=" + quilbase::Quote(caricata.nome) +
                              " where idTariffa=" + Decimal(caricata.chiave);
        if (archive.SqlExecute(sql) != 1) return -1;
        ++rinominate;
    }
    return rinominate;
}

std::vector<UsoDoppio> UsiGiaPresenti(TZorvanArchive& archive, const std::vector<int>& prima) {
    const std::vector<Riga> usi = Righe(archive, "Usi", "idUso");
    std::vector<UsoDoppio> doppi;
    for (const Riga& caricato : usi) {
        if (Tra(prima, caricato.chiave) || caricato.nome.IsEmpty()) continue;
        const auto presente = std::find_if(usi.begin(), usi.end(), [&](const Riga& r) {
            return r.chiave != 0 && Tra(prima, r.chiave) && StessoNome(r.nome, caricato.nome);
        });
        if (presente != usi.end())
            doppi.push_back({caricato.chiave, presente->chiave, presente->nome});
    }
    return doppi;
}

bool AccorpaUsiCaricati(TZorvanArchive& archive, const std::vector<UsoDoppio>& doppi) {
    bool ok = true;
    for (const UsoDoppio& d : doppi) {
        const clsString set =
            " set idUso=" + Decimal(d.presente) + " where idUso=" + Decimal(d.caricato);
        // The use goes only once nothing points at it any more.
        const bool spostato = archive.SqlExecute("update Voci" + set) == 1 &&
                              archive.SqlExecute("update Interni" + set) == 1;
        if (!spostato ||
            archive.SqlExecute("delete from Usi where idUso=" + Decimal(d.caricato)) != 1)
            ok = false;
    }
    return ok;
}

// The loaded items point at copies of the uses, which the units of before
// do not have.
void OffriAccorpaUsi(TZorvanArchive& archive, const std::vector<UsoDoppio>& doppi, const char* chi,
                     const char* esito) {
    if (doppi.empty()) return;
    std::vector<clsString> nomi;
    for (const UsoDoppio& d : doppi)
        if (std::none_of(nomi.begin(), nomi.end(),
                         [&](const clsString& n) { return StessoNome(n, d.nome); }))
            nomi.push_back(d.nome);
    clsString elenco;
    for (std::size_t i = 0; i < nomi.size(); ++i)
        elenco += (i == 0 ? "" : i + 1 == nomi.size() ? " e " : ", ") + nomi[i];
    const clsString domanda = clsString(chi) + " usi che ci sono gi\xE0: " + elenco +
                              ".\n\nAccorpa usi duplicati?\n\n" + esito;
    if (AppMessageBox(ToAnsi(domanda), false, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    if (!AccorpaUsiCaricati(archive, doppi)) AppWarning("Non riesco ad accorpare gli usi.");
}
