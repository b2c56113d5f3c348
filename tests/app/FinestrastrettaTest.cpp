// The main window made small, as on a laptop's or an old monitor's screen:
// every field and button of each page, and of the print designer, can be
// reached, shown whole inside the window or brought into view by a scrolling
// parent, at 800 x 600, 1024 x 768 and 1366 x 768. Each size and page is left
// as a picture in the shots ("stretta-<size>-<page>.png").
#include "app/Cornice.h"
#include "app/Mainnimbra.h"
#include "components/controls/Zorvancheckbox.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Extctrls.h"
#include "print/Quilgridcontainer.h"
#include "tests/app/Finestra.h"
#include "tests/app/Finestrastampe.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QRect>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using apptest::Finestra;

namespace {

struct Misura {
    int width;
    int height;
    const char* name;
};
constexpr Misura kMisure[] = {
    {800, 600, "800x600"}, {1024, 768, "1024x768"}, {1366, 768, "1366x768"}};

QRect In(QWidget* widget, QWidget* ancestor) {
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// The part of a page scroller its control shows in: its rectangle less the
// arrows shown at its edges.
QRect Libera(TPageScroller* scroller) {
    QRect free = scroller->Widget()->rect();
    for (bool forward : {false, true}) {
        QToolButton* arrow = scroller->Arrow(forward);
        if (!arrow->isVisibleTo(scroller->Widget())) continue;
        const QRect a = arrow->geometry();
        const bool across = a.height() >= free.height(); // an arrow of a bar that runs sideways
        if (across && !forward) free.setLeft(a.right() + 1);
        if (across && forward) free.setRight(a.left() - 1);
        if (!across && !forward) free.setTop(a.bottom() + 1);
        if (!across && forward) free.setBottom(a.top() - 1);
    }
    return free;
}

// The control of widget among control and its parents, or null.
TControl* Di(QWidget* widget, TControl* control) {
    for (TControl* c = control; c; c = c->Parent())
        if (c->Widget() == widget) return c;
    return nullptr;
}

// Where a parent widget of control shows its children.
QRect Visibile(QWidget* widget, TControl* control) {
    if (auto* scroller = dynamic_cast<TPageScroller*>(Di(widget, control))) return Libera(scroller);
    return widget->rect();
}

// Moves a scroll bar the least that shows length pixels from start in room.
void Porta(QScrollBar* bar, int start, int length, int room) {
    if (start + length > bar->value() + room) bar->setValue(start + length - room);
    if (start < bar->value()) bar->setValue(start);
}

// Brings the control into view as a person would (the bars of a scroll area
// moved to show all of it, a page scroller's arrow towards it clicked until
// it shows) and answers where it stays cut, empty when all of it shows in
// the window.
std::string Taglio(TControl* control, QWidget* window) {
    QWidget* widget = control->Widget();
    for (QWidget* p = widget->parentWidget(); p && p != window; p = p->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(p);
        if (!area || !area->widget()) continue;
        const QRect r(widget->mapTo(area->widget(), QPoint(0, 0)), widget->size());
        Porta(area->horizontalScrollBar(), r.x(), r.width(), area->viewport()->width());
        Porta(area->verticalScrollBar(), r.y(), r.height(), area->viewport()->height());
    }
    for (TWinControl* p = control->Parent(); p; p = p->Parent()) {
        auto* scroller = dynamic_cast<TPageScroller*>(p);
        for (int clicks = 0; scroller && clicks < 100; ++clicks) {
            const QRect r = In(widget, scroller->Widget());
            const QRect free = Libera(scroller);
            if (free.contains(r)) break;
            const bool forward = r.right() > free.right() || r.bottom() > free.bottom();
            QToolButton* arrow = scroller->Arrow(forward);
            if (!arrow->isVisibleTo(scroller->Widget())) break;
            arrow->click();
        }
    }
    if (!widget->isVisibleTo(window)) return "hidden";
    for (QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
        const QRect r = In(widget, p);
        const QRect room = Visibile(p, control);
        if (!room.contains(r)) {
            TControl* owner = Di(p, control);
            return "cut by " +
                   (owner ? owner->Name().Str() : std::string(p->metaObject()->className())) +
                   " (" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
                   std::to_string(r.width()) + "x" + std::to_string(r.height()) + " in " +
                   std::to_string(room.width()) + "x" + std::to_string(room.height()) + ")";
        }
        if (p == window) break;
    }
    return "";
}

// Whether the control is what a scrolling parent moves under its view (a
// scroll area's content, a page scroller's bar): not to be shown whole.
bool Scorre(TControl* c) {
    if (auto* scroller = dynamic_cast<TPageScroller*>(c->Parent());
        scroller && scroller->Control() == c)
        return true;
    QWidget* parent = c->Widget()->parentWidget();
    auto* area = parent ? qobject_cast<QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
    return area && area->viewport() == parent;
}

// The controls under root that show now, whole or cut, with a size; the
// preview's page, which scrolls by bars of its own, is left out.
void Mostrati(TWinControl* root, QWidget* window, std::vector<TControl*>& out) {
    for (int i = 0; i < root->ControlCount(); ++i) {
        TControl* c = root->Controls(i);
        if (!c->Visible() || c->Width() == 0 || c->Height() == 0) continue;
        if (!c->Widget()->isVisibleTo(window) || c->Name() == "grdPrint") continue;
        if (!Scorre(c)) out.push_back(c);
        if (auto* windowed = dynamic_cast<TWinControl*>(c)) Mostrati(windowed, window, out);
    }
}

// Every control of the window that shows, brought into view one by one;
// the names of those that stay cut, and whether last was among the ones seen.
std::vector<std::string> Tagliati(TfrmMainNimbra& w, const char* last, bool& seen) {
    std::vector<TControl*> controls;
    Mostrati(&w, w.Widget(), controls);
    std::vector<std::string> cut;
    seen = false;
    for (TControl* c : controls) {
        seen = seen || c->Name() == last;
        const std::string where = Taglio(c, w.Widget());
        if (!where.empty()) cut.push_back(c->Name().Str() + ": " + where);
    }
    return cut;
}

void Scatta(TfrmMainNimbra& w, const std::string& name) {
    Application->ProcessMessages();
    w.Widget()->grab().toImage().save(
        QString::fromStdString(testsupport::ShotPath("stretta-" + name + ".png")));
}

void Ridimensiona(TfrmMainNimbra& w, const Misura& m) {
    w.SetBounds(0, 0, m.width, m.height);
    Application->ProcessMessages();
    ASSERT_EQ(w.Widget()->size(), QSize(m.width, m.height));
}

} // namespace

TEST_F(Finestra, EveryFieldAndButtonOfEachPageCanBeReachedInASmallWindow) {
    Condominio();
    // Each page, with the last field of its data pane, which must be among
    // the controls looked at, on each sheet of the pane.
    struct Case {
        TTabSheet* TfrmMainNimbra::*page;
        const char* pane;
        std::vector<const char*> last; // one a pane sheet
    } cases[] = {
        {&TfrmMainNimbra::tbsUsi, "pagDatiUsi", {"cmdAccorpaUsi"}},
        {&TfrmMainNimbra::tbsTariffe, "pagDatiTariffe", {"memNoteTariffa"}},
        {&TfrmMainNimbra::tbsVoci, "pagDatiVoce", {"txtVociMassimi"}},
        {&TfrmMainNimbra::tbsCondomini, "pagDatiCondomini", {"memNoteCondominio"}},
        {&TfrmMainNimbra::tbsPersone, "pagDatiPersone", {"memNotePersona"}},
        {&TfrmMainNimbra::tbsInterni, "pagDatiInterni", {"memNoteInterno", "grdParametri"}},
        {&TfrmMainNimbra::tbsLetture, "pagDatiLetture", {"cmdCreaLetture"}},
        {&TfrmMainNimbra::tbsRiparti, "pagDatiRiparti", {"optTipoResiduo", "grdRate"}},
        {&TfrmMainNimbra::tbsStampe, "pagStampe", {"ckConfiguraModulo"}},
    };
    for (const Misura& m : kMisure) {
        Ridimensiona(*w, m);
        for (const Case& c : cases) {
            TTabSheet* page = w.get()->*c.page;
            w->cornice->MostraScheda(page);
            auto* pane = w->Find<TPageControl>(c.pane);
            ASSERT_NE(pane, nullptr) << c.pane;
            for (int sheet = 0; sheet < static_cast<int>(c.last.size()); ++sheet) {
                pane->SetActivePageIndex(sheet);
                Application->ProcessMessages();
                const std::string where = std::string(m.name) + " " + page->Name().Str() + " " +
                                          pane->ActivePage()->Name().Str();
                bool seen = false;
                EXPECT_EQ(Tagliati(*w, c.last[sheet], seen), std::vector<std::string>{}) << where;
                EXPECT_TRUE(seen) << where << ": " << c.last[sheet] << " looked at";
                // The delete button of the left bar: reachable, then brought back.
                EXPECT_EQ(Taglio(w->Find<TControl>("ToolButton16"), w->Widget()), "") << where;
                Scatta(*w, std::string(m.name) + "-" + page->Name().Str() +
                               (sheet ? "-" + pane->ActivePage()->Name().Str() : ""));
            }
            pane->SetActivePageIndex(0);
        }
    }
}

namespace {

class DesignerStretto : public apptest::FinestraStampe {};

} // namespace

TEST_F(DesignerStretto, EveryFieldOfTheDesignerCanBeReachedInASmallWindow) {
    Designer();
    auto* pane = w->Find<TPageControl>("pagStampe");
    const char* last[] = {"cmdSfondo", "txtTestoCella"};
    for (const Misura& m : kMisure) {
        Ridimensiona(*w, m);
        for (int sheet = 0; sheet < 2; ++sheet) {
            pane->SetActivePageIndex(sheet);
            Application->ProcessMessages();
            const std::string where = std::string(m.name) + " " + pane->ActivePage()->Name().Str();
            bool seen = false;
            EXPECT_EQ(Tagliati(*w, last[sheet], seen), std::vector<std::string>{}) << where;
            EXPECT_TRUE(seen) << where << ": " << last[sheet] << " looked at";
            Scatta(*w, std::string(m.name) + "-designer-" + pane->ActivePage()->Name().Str());
        }
        pane->SetActivePageIndex(0);
    }
}
