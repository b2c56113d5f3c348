// FinestraAttiva: the main window over the fixture's condominium, active on
// the screen, for tests whose keys and clicks go through Qt's window-system
// queue as a person's do (focus, shortcuts and clicks reach the window as
// they would on a desktop).
#pragma once

#include "components/controls/Zorvangrid.h"
#include "tests/app/Finestra.h"
#include "tests/support/Hangbound.h"

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <string>

namespace apptest {

class FinestraAttiva : public Finestra {
protected:
    void SetUp() override {
        Finestra::SetUp();
        if (HasFatalFailure()) return;
        Condominio();
        Attiva();
    }

    // Makes the window the active one, as after a click on it.
    void Attiva() {
        QApplication::setActiveWindow(w->Widget());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window(), testsupport::kHangBoundMs));
    }
    QWindow* Window() { return w->Widget()->windowHandle(); }
    void Tasto(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Window(), key, modifiers);
    }
    void Scrivi(const std::string& text) {
        for (const char c : text)
            QTest::keyClick(Window(), c);
    }
    // A click in the middle of the grid's cell (grid coordinates).
    void CliccaCella(TZorvanGrid* grid, int col, int row) {
        const TRect cell = grid->CellRect(col, row);
        ASSERT_GT(cell.Width(), 0) << col << "," << row << " in view";
        QWidget* area = grid->ClientWidget();
        QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier,
                          area->mapTo(w->Widget(), QPoint((cell.Left + cell.Right) / 2,
                                                          (cell.Top + cell.Bottom) / 2)));
    }
};

// FinestraAttiva over the three units' apportionment instead of the bare
// condominium, its condominium chosen.
class FinestraRiparto : public FinestraAttiva {
protected:
    void SetUp() override {
        Finestra::SetUp();
        if (HasFatalFailure()) return;
        SuRipartoDiTreInterni();
        Attiva();
    }
};

} // namespace apptest
