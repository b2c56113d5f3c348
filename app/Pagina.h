// Pagina: the controller of a page of the main window (of two, where one
// family of rows shows on two: a tariff and its items). The window builds
// the page's components from the page's rows (app/righe/<page>.h) and makes
// the page's controller over the same rows; the controller finds its
// components by name, gives its commands, buttons and data-set events their
// handlers, and answers the frame when its page is shown. A page with no
// behaviour of its own has a Pagina of none.
//
// Invariants:
//   1. A controller reaches the window only through the frame (Cornice): the
//      archive, the current page, the chosen condominium and tariff, the
//      gate and the command run. It never calls into another page.
//   2. A command a controller gives its action runs as a command of the
//      frame (Comanda: Cornice::Comando), so the archive is shown again
//      after it changed rows; the record bar's own moves do not pass it.
//   3. The window deletes its controllers before its components and its
//      frame.
#pragma once

#include "app/Cornice.h"
#include "app/righe/Righe.h"

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class TObject;
class TTabSheet;

class Pagina {
public:
    // Over the window's pages of those rows, the first the page's own; raises
    // EComponentError when the window has no sheet of one of them.
    Pagina(Cornice& cornice, std::initializer_list<const mainnimbra::PageRow*> righe);
    Pagina(const Pagina&) = delete;
    Pagina& operator=(const Pagina&) = delete;
    virtual ~Pagina() = default;

    // The frame the page stands in.
    Cornice& Telaio() const { return cornice_; }
    // The page's own sheet among the window's main pages.
    TTabSheet* Foglio() const { return fogli_.front(); }
    // Whether the sheet is one of the page's.
    bool Tiene(const TTabSheet* foglio) const;
    // The sheet of the page was shown: the frame has made its data set the
    // current one.
    virtual void Mostrata(TTabSheet* foglio) { (void)foglio; }

protected:
    // The action of that name runs run as a command of the frame
    // (invariant 2).
    void Comanda(const char* azione, std::function<void()> run);
    // Each action of the table runs its handler of the page P as a command
    // of the frame.
    template <class P>
    void Comanda(std::initializer_list<std::pair<const char*, void (P::*)(TObject*)>> comandi) {
        for (const auto& [azione, run] : comandi)
            Comanda(azione, [this, run = run] { (static_cast<P*>(this)->*run)(nullptr); });
    }
    // The button of that name runs run as a command of the frame.
    void ComandaPulsante(const char* pulsante, std::function<void()> run);

    Cornice& cornice_;

private:
    std::vector<TTabSheet*> fogli_;
};
