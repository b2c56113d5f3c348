// Pagina: what every page's controller does alike (Pagina.h).
#include "app/Pagina.h"

#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Controls.h"

#include <algorithm>
#include <utility>

// The sheets are kept in the order of righe, which is why Foglio answers with the first. The list
// must name at least one row, since Foglio reads the front unchecked.
Pagina::Pagina(Cornice& cornice, std::initializer_list<const mainnimbra::PageRow*> righe)
    : cornice_(cornice) {
    for (const mainnimbra::PageRow* pagina : righe) {
        auto* sheet = cornice.Find<TTabSheet>(pagina->sheet);
        // The window built its pages from the rows the controller stands on.
        if (!sheet)
            throw EComponentError(AnsiString("No page of the window is named ") + pagina->sheet);
        fogli_.push_back(sheet);
    }
}

// Compares pointers, not names; a null sheet gives false because the constructor stores none.
bool Pagina::Tiene(const TTabSheet* foglio) const {
    return std::find(fogli_.begin(), fogli_.end(), foglio) != fogli_.end();
}

// A name the window has no action for is passed over without an error. The handler replaces one
// set before, so the last call for a name counts.
void Pagina::Comanda(const char* azione, std::function<void()> run) {
    if (auto* a = cornice_.Find<TAction>(azione))
        a->OnExecute = [this, run = std::move(run)](TObject*) { cornice_.Comando(run); };
}

void Pagina::ComandaPulsante(const char* pulsante, std::function<void()> run) {
    if (auto* b = cornice_.Find<TControl>(pulsante))
        b->OnClick = [this, run = std::move(run)](TObject*) { cornice_.Comando(run); };
}
