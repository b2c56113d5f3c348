// One refusal, one message. A name the archive cannot hold (an emoji in it)
// confirmed with the check mark: before, the right box came, then a second
// one ("La persona non ha un nome") while the field showed the name, and the
// focus it took back swallowed what the person typed next.
#include "app/Cornice.h"
#include "tests/app/Finestraattiva.h"
#include "tests/app/Finestrastampe.h"
#include "tests/support/Input.h"

#include <QLineEdit>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using apptest::Clicca;

class UnMessaggio : public apptest::FinestraAttiva {};

TEST_F(UnMessaggio, ANameTheArchiveCannotHoldIsRefusedOnceAndTheFieldKeepsItsKeys) {
    w->cornice->MostraScheda(w->tbsPersone);
    Clicca(w->Find<TControl>("cmdNew"));
    auto* nome = w->Find<TWinControl>("txtPersonaNominativo");
    Clicca(nome);
    Scrivi("Bea ");
    vcltest::SendKey(nome, 0, QString::fromUtf8("\xF0\x9F\x98\x80"));
    Scrivi(" Neri");
    script.Dimentica();
    Clicca(w->Find<TControl>("cmdOk"));
    EXPECT_EQ(script.messages,
              std::vector<std::string>{
                  "Il campo \"Nome della persona\" non pu\xF2 conservare i caratteri U+1F600: "
                  "l'archivio scrive i testi con i soli caratteri dell'alfabeto latino "
                  "(Windows-1252)."});
    // The person goes on where the text ends.
    Tasto(Qt::Key_End);
    Scrivi("X");
    auto* campo = qobject_cast<QLineEdit*>(nome->Widget());
    ASSERT_NE(campo, nullptr);
    EXPECT_EQ(campo->text().toStdString(), "Bea \xF0\x9F\x98\x80 NeriX");
    EXPECT_EQ(script.messages.size(), 1u);
}

} // namespace
