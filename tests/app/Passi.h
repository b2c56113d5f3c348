// Passi: the Qt dialogs and boxes that open while a command runs (through
// the Qt form of the modal hook, Qtmodale.h), answered one step each as a
// person answers them: a name typed into a file dialog, a button of a box
// clicked, Escape pressed.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace apptest {

// Answers the modal windows that open while a command runs, one step each,
// in the order they come; a window beyond the steps fails and is closed.
class Passi {
public:
    using Passo = std::function<void(QWidget*)>;
    explicit Passi(std::deque<Passo> steps) : steps_(std::move(steps)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Guarda(); });
        timer_.start();
    }
    bool Finiti() const { return steps_.empty(); }

private:
    void Guarda() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        // After a window nobody expected the command cannot go as the steps
        // say: whatever stays open is closed too, so nothing waits.
        if (chiudi_) {
            Chiudi(modal);
            return;
        }
        // A dialog shows again for a moment while its question closes.
        for (const QPointer<QWidget>& seen : seen_)
            if (seen == modal) return;
        seen_.emplace_back(modal);
        if (steps_.empty()) {
            ADD_FAILURE() << "a window nobody expected: " << modal->windowTitle().toStdString();
            chiudi_ = true;
            Chiudi(modal);
            return;
        }
        Passo step = std::move(steps_.front());
        steps_.pop_front();
        step(modal);
    }
    static void Chiudi(QWidget* modal) {
        QTimer::singleShot(0, modal, [modal] { static_cast<QDialog*>(modal)->reject(); });
    }

    std::deque<Passo> steps_;
    std::vector<QPointer<QWidget>> seen_;
    bool chiudi_ = false;
    QTimer timer_;
};

// The file dialog takes the name typed into its field in that folder, then
// its Save: the name as the person typed it, before the dialog adds or
// checks anything.
inline Passi::Passo NomeNelDialogo(const std::string& folder, const std::string& typed) {
    return [folder, typed](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
        dialog->setDirectory(QString::fromStdString(folder));
        dialog->selectFile(QString::fromStdString(typed));
        QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); });
    };
}

// The box's text goes to said; then its button of that caption ("S\xEC",
// "No", "OK", "Annulla"; UTF-8) is clicked.
inline Passi::Passo Bottone(const char* caption, std::vector<std::string>* said) {
    return [caption, said](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (said) said->push_back(box->text().toStdString());
        } else if (said) {
            said->push_back(modal->windowTitle().toStdString());
        }
        for (QAbstractButton* b : modal->findChildren<QAbstractButton*>()) {
            if (b->text().remove('&') != QString::fromUtf8(caption)) continue;
            QTimer::singleShot(0, b, [b] { b->click(); });
            return;
        }
        ADD_FAILURE() << "no button " << caption << " in " << modal->windowTitle().toStdString();
        QTimer::singleShot(0, modal, [modal] { static_cast<QDialog*>(modal)->reject(); });
    };
}

// Escape pressed in the window, as a person leaves it.
inline Passi::Passo Escape() {
    return [](QWidget* modal) {
        QTimer::singleShot(0, modal, [modal] {
            QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
            QTest::keyClick(target, Qt::Key_Escape);
        });
    };
}

} // namespace apptest
