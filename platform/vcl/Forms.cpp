/*
 * Connects the layer's modal and cursor hooks to Qt. The TApplication constructor makes sure a
 * QApplication exists, publishes Application and Screen and installs the hooks; from then on a
 * modal request goes to one of the three Show functions, chosen by its Kind, and a cursor change
 * goes to ShowCursor. The destructor undoes these steps while Qt is still alive. The argument
 * storage and the override flag are globals shared by these functions.
 */
#include "platform/vcl/Forms.h"

#include "platform/vcl/Bridge.h"
#include "platform/vcl/Sysutils.h"

#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QFontDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <string>
#include <vector>

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

// Qt keeps references to argc and argv for the application's lifetime.
int gArgc = 0;
// gArgv points into the strings of gArgs, so gArgs must not change once gArgv is filled.
std::vector<std::string> gArgs;
std::vector<char*> gArgv;

struct ButtonText {
    int id;
    const char* text; // Windows-1252
};

// The captions Windows gives the buttons in Italian.
constexpr ButtonText kButtonTexts[] = {
    {IDOK, "OK"},         {IDCANCEL, "Annulla"},   {IDABORT, "Interrompi"},
    {IDRETRY, "Riprova"}, {IDIGNORE, "Ignora"},    {IDYES, "S\xEC"},
    {IDNO, "No"},         {IDTRYAGAIN, "Riprova"}, {IDCONTINUE, "Continua"},
};

const char* ButtonCaption(int id) {
    for (const ButtonText& b : kButtonTexts)
        if (b.id == id) return b.text;
    // An id without an entry still gets a readable caption.
    return "OK";
}

// Qt uses the role to order the buttons and, where ShowMessageBox sets no escape button, to look
// for one: IDNO in a Yes/No box answers Escape because it alone has NoRole.
QMessageBox::ButtonRole ButtonRole(int id) {
    switch (id) {
    case IDOK:
    case IDYES:
    case IDCONTINUE:
        return QMessageBox::AcceptRole;
    case IDCANCEL:
    case IDABORT:
        return QMessageBox::RejectRole;
    case IDNO:
        return QMessageBox::NoRole;
    default:
        return QMessageBox::ActionRole;
    }
}

QMessageBox::Icon BoxIcon(int flags) {
    // The icon is a number inside the flags, not a set of bits: MB_ICONEXCLAMATION (0x30) contains
    // the bits of both MB_ICONHAND (0x10) and MB_ICONQUESTION (0x20), so the masked value is
    // compared whole.
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int ShowMessageBox(const TModalRequest& request) {
    QMessageBox box(BoxIcon(request.Flags), ToQString(request.Caption), ToQString(request.Text));
    std::vector<int> ids = MessageBoxButtons(request.Flags);
    // Runs parallel to ids, so that the clicked button's position gives the result number. The box
    // owns the buttons.
    std::vector<QPushButton*> buttons;
    int defaultId = MessageBoxDefault(request.Flags);
    for (int id : ids) {
        QPushButton* b = box.addButton(ToQString(ButtonCaption(id)), ButtonRole(id));
        buttons.push_back(b);
        if (id == defaultId) box.setDefaultButton(b);
        // Escape or closing the window answers Cancel where there is one; in a box with a single
        // button it answers that button, so a plain OK box returns IDOK.
        if (id == IDCANCEL || ids.size() == 1) box.setEscapeButton(b);
    }
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return ids[i];
    // Reached when Qt reports none of these buttons as clicked, for instance when the box was
    // closed by other means.
    return defaultId;
}

int ShowInputBox(TModalRequest& request) {
    bool ok = false;
    QString text =
        QInputDialog::getText(nullptr, ToQString(request.Caption), ToQString(request.Text),
                              QLineEdit::Normal, ToQString(request.Value), &ok);
    // Returns before request.Value is written, so a cancelled box leaves the offered text in
    // place.
    if (!ok) return IDCANCEL;
    request.Value = FromQString(text);
    return IDOK;
}

// Qt's font dialog chooses family, size and the four styles; the colour
// stays what was offered.
int ShowFontDialog(TModalRequest& request) {
    QFont initial(ToQString(request.Font.Name));
    // QFont takes point sizes above 0 only; for other values Qt's default size stays.
    if (request.Font.Size > 0) initial.setPointSize(request.Font.Size);
    initial.setBold(request.Font.Style & 1);
    initial.setItalic(request.Font.Style & 2);
    initial.setUnderline(request.Font.Style & 4);
    initial.setStrikeOut(request.Font.Style & 8);
    bool ok = false;
    QFont chosen = QFontDialog::getFont(&ok, initial, nullptr, ToQString(request.Caption));
    if (!ok) return IDCANCEL;
    request.Font.Name = FromQString(chosen.family());
    // pointSize is -1 for a font sized in pixels; the offered size is kept then.
    request.Font.Size = chosen.pointSize() > 0 ? chosen.pointSize() : request.Font.Size;
    request.Font.Style = (chosen.bold() ? 1 : 0) | (chosen.italic() ? 2 : 0) |
                         (chosen.underline() ? 4 : 0) | (chosen.strikeOut() ? 8 : 0);
    return IDOK;
}

// True while this code has one cursor on Qt's override stack.
bool gOverride = false;

void ShowCursor(TCursor cursor) {
    if (cursor == crDefault) {
        if (gOverride) QGuiApplication::restoreOverrideCursor();
        gOverride = false;
        return;
    }
    // Qt stacks override cursors, and one restore removes one of them. So the first change pushes
    // and later ones replace: crDefault, hourglass, cross, crDefault makes one push, one change
    // and one restore.
    if (gOverride) {
        QGuiApplication::changeOverrideCursor(QCursor(QtCursorShape(cursor)));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(QtCursorShape(cursor)));
        gOverride = true;
    }
}

} // namespace

TApplication::TApplication(TComponent* owner) : TComponent(owner) {
    // Both checks that throw come before Application, Screen and the hooks are set, so a failed
    // construction leaves the globals and hooks as they were.
    if (Application) throw EInvalidOperation("An application object exists already");
    if (!QCoreApplication::instance()) {
        gArgs.clear();
        // ParamStr(0) is the program itself, hence <=: with two parameters gArgs gets three
        // entries.
        for (int i = 0; i <= ParamCount(); ++i)
            gArgs.push_back(ParamStr(i).Str());
        gArgv.clear();
        // A second loop, because growing gArgs in the first could move the strings and leave the
        // pointers dangling.
        for (std::string& a : gArgs)
            gArgv.push_back(a.data());
        // argv ends with a null pointer by C convention; gArgc does not count it.
        gArgv.push_back(nullptr);
        gArgc = static_cast<int>(gArgs.size());
        ownApp_ = std::make_unique<QApplication>(gArgc, gArgv.data());
    } else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        throw EInvalidOperation("The Qt application object has no widgets");
    }
    Application = this;
    Screen = new TScreen(this);
    previousModal_ = SetModalHook([](TModalRequest& request) {
        switch (request.Kind) {
        case mkInputBox:
            return ShowInputBox(request);
        case mkFontDialog:
            return ShowFontDialog(request);
        default:
            return ShowMessageBox(request);
        }
    });
    previousCursor_ = SetCursorHook(ShowCursor);
}

TApplication::~TApplication() {
    Destroying();
    // Must run while ShowCursor is still the hook and Qt's application object exists, so that an
    // override cursor is taken off the stack.
    SetScreenCursor(crDefault);
    SetCursorHook(std::move(previousCursor_));
    SetModalHook(std::move(previousModal_));
    // Owned components go before the QApplication, since widgets must not outlive it. Screen is
    // among them, so its pointer is cleared right after.
    DestroyComponents();
    Screen = nullptr;
    Application = nullptr;
    // Does nothing when the Qt application object existed beforehand, because ownApp_ is empty
    // then.
    ownApp_.reset();
}

AnsiString TApplication::Title() const {
    return ApplicationTitle();
}

void TApplication::SetTitle(const AnsiString& title) {
    SetApplicationTitle(title);
    QGuiApplication::setApplicationDisplayName(ToQString(title));
}

void TApplication::ProcessMessages() {
    QCoreApplication::processEvents();
}

int TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, int flags) {
    return ModalMessageBox(text, caption, flags);
}

int TScreen::Width() const {
    QScreen* s = QGuiApplication::primaryScreen();
    // Without a screen primaryScreen is null, and the size is 0.
    return s ? s->geometry().width() : 0;
}

int TScreen::Height() const {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}
