/*
 * Translates keys, characters, shift states, mouse buttons and cursors between Qt and the VCL, and
 * holds two helpers for making and colouring widgets. Most key functions search one table, kKeys,
 * from the top, so the order of its rows decides the answer. For a key press TBridge asks
 * VirtualKeyFromQt first. If KeyDown rewrites the key, QtKeyFromVirtualKey and TextOfVirtualKey
 * supply a new event, and CharFromKeyEvent then finds the character for KeyPress.
 */
#include "platform/vcl/gui/Bridge.h"

#include "platform/vcl/core/Sysutils.h"

#include <QApplication>

// Keyboard and mouse states share one set. Key events pass Qt::NoButton, so their set holds only
// keyboard states; other modifiers, such as the keypad one, are dropped.
TShiftState ShiftFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    TShiftState shift;
    if (modifiers & Qt::ShiftModifier) shift << ssShift;
    if (modifiers & Qt::AltModifier) shift << ssAlt;
    if (modifiers & Qt::ControlModifier) shift << ssCtrl;
    if (buttons & Qt::LeftButton) shift << ssLeft;
    if (buttons & Qt::RightButton) shift << ssRight;
    if (buttons & Qt::MiddleButton) shift << ssMiddle;
    return shift;
}

// out is left unwritten when the answer is false, so a caller must test the result before using
// it.
bool MouseButtonFromQt(Qt::MouseButton button, TMouseButton& out) {
    switch (button) {
    case Qt::LeftButton:
        out = mbLeft;
        return true;
    case Qt::RightButton:
        out = mbRight;
        return true;
    case Qt::MiddleButton:
        out = mbMiddle;
        return true;
    default:
        return false;
    }
}

namespace {

// The keypad flag separates keys that share a Qt code: Key_Slash is VK_DIVIDE on the keypad but
// the key of digit 7 elsewhere. Symbols typed with shift or AltGr have text 0, since their row is
// not the plain key.
struct KeyName {
    int qt;
    bool keypad; // the key of the numeric keypad (Num Lock on)
    WORD vk;
    char text; // what the key types unshifted, Windows-1252; 0 for nothing
};

// The keys besides letters, digits and function keys, as the Italian
// keyboard the system was written for lays them out: every symbol of a key
// (shifted, AltGr) gives that key's virtual key. The first row of a virtual
// key is its plain key: a key rewritten to it is rebuilt from that row.
constexpr KeyName kKeys[] = {
    {Qt::Key_Backspace, false, VK_BACK, '\b'},
    {Qt::Key_Tab, false, VK_TAB, '\t'},
    {Qt::Key_Backtab, false, VK_TAB, '\t'},
    {Qt::Key_Clear, false, VK_CLEAR, 0},
    {Qt::Key_Return, false, VK_RETURN, '\r'},
    {Qt::Key_Enter, false, VK_RETURN, '\r'},
    {Qt::Key_Shift, false, VK_SHIFT, 0},
    {Qt::Key_Control, false, VK_CONTROL, 0},
    {Qt::Key_Alt, false, VK_MENU, 0},
    {Qt::Key_AltGr, false, VK_MENU, 0},
    {Qt::Key_Pause, false, VK_PAUSE, 0},
    {Qt::Key_CapsLock, false, VK_CAPITAL, 0},
    {Qt::Key_Escape, false, VK_ESCAPE, '\x1B'},
    {Qt::Key_Space, false, VK_SPACE, ' '},
    {Qt::Key_PageUp, false, VK_PRIOR, 0},
    {Qt::Key_PageDown, false, VK_NEXT, 0},
    {Qt::Key_End, false, VK_END, 0},
    {Qt::Key_Home, false, VK_HOME, 0},
    {Qt::Key_Left, false, VK_LEFT, 0},
    {Qt::Key_Up, false, VK_UP, 0},
    {Qt::Key_Right, false, VK_RIGHT, 0},
    {Qt::Key_Down, false, VK_DOWN, 0},
    {Qt::Key_Print, false, VK_SNAPSHOT, 0},
    {Qt::Key_Insert, false, VK_INSERT, 0},
    {Qt::Key_Delete, false, VK_DELETE, 0},
    {Qt::Key_Meta, false, VK_LWIN, 0},
    {Qt::Key_Super_L, false, VK_LWIN, 0},
    {Qt::Key_Menu, false, VK_APPS, 0},
    {Qt::Key_NumLock, false, VK_NUMLOCK, 0},
    {Qt::Key_ScrollLock, false, VK_SCROLL, 0},
    // The shifted digits give their digit's key.
    {Qt::Key_Exclam, false, '1', 0},
    {Qt::Key_QuoteDbl, false, '2', 0},
    {Qt::Key_sterling, false, '3', 0},
    {Qt::Key_Dollar, false, '4', 0},
    {Qt::Key_Percent, false, '5', 0},
    {Qt::Key_Ampersand, false, '6', 0},
    {Qt::Key_Slash, false, '7', 0},
    {Qt::Key_ParenLeft, false, '8', 0},
    {Qt::Key_ParenRight, false, '9', 0},
    {Qt::Key_Equal, false, '0', 0},
    {0x20AC, false, 'E', 0}, // AltGr+E: Qt gives the euro sign its Unicode value
    // The numeric keypad.
    {Qt::Key_0, true, VK_NUMPAD0, '0'},
    {Qt::Key_1, true, VK_NUMPAD1, '1'},
    {Qt::Key_2, true, VK_NUMPAD2, '2'},
    {Qt::Key_3, true, VK_NUMPAD3, '3'},
    {Qt::Key_4, true, VK_NUMPAD4, '4'},
    {Qt::Key_5, true, VK_NUMPAD5, '5'},
    {Qt::Key_6, true, VK_NUMPAD6, '6'},
    {Qt::Key_7, true, VK_NUMPAD7, '7'},
    {Qt::Key_8, true, VK_NUMPAD8, '8'},
    {Qt::Key_9, true, VK_NUMPAD9, '9'},
    {Qt::Key_Asterisk, true, VK_MULTIPLY, '*'},
    {Qt::Key_Plus, true, VK_ADD, '+'},
    {Qt::Key_Minus, true, VK_SUBTRACT, '-'},
    {Qt::Key_Period, true, VK_DECIMAL, '.'},
    {Qt::Key_Comma, true, VK_DECIMAL, '.'},
    {Qt::Key_Slash, true, VK_DIVIDE, '/'},
    // The OEM keys.
    {Qt::Key_Egrave, false, VK_OEM_1, '\xE8'},
    {Qt::Key_Eacute, false, VK_OEM_1, 0},
    {Qt::Key_BracketLeft, false, VK_OEM_1, 0},
    {Qt::Key_BraceLeft, false, VK_OEM_1, 0},
    {Qt::Key_Plus, false, VK_OEM_PLUS, '+'},
    {Qt::Key_Asterisk, false, VK_OEM_PLUS, 0},
    {Qt::Key_BracketRight, false, VK_OEM_PLUS, 0},
    {Qt::Key_BraceRight, false, VK_OEM_PLUS, 0},
    {Qt::Key_Comma, false, VK_OEM_COMMA, ','},
    {Qt::Key_Semicolon, false, VK_OEM_COMMA, 0},
    {Qt::Key_Minus, false, VK_OEM_MINUS, '-'},
    {Qt::Key_Underscore, false, VK_OEM_MINUS, 0},
    {Qt::Key_Period, false, VK_OEM_PERIOD, '.'},
    {Qt::Key_Colon, false, VK_OEM_PERIOD, 0},
    {Qt::Key_Ugrave, false, VK_OEM_2, '\xF9'},
    {Qt::Key_section, false, VK_OEM_2, 0},
    {Qt::Key_Ograve, false, VK_OEM_3, '\xF2'},
    {Qt::Key_Ccedilla, false, VK_OEM_3, 0},
    {Qt::Key_At, false, VK_OEM_3, 0},
    {Qt::Key_Apostrophe, false, VK_OEM_4, '\''},
    {Qt::Key_Question, false, VK_OEM_4, 0},
    {Qt::Key_Backslash, false, VK_OEM_5, '\\'},
    {Qt::Key_Bar, false, VK_OEM_5, 0},
    {Qt::Key_Igrave, false, VK_OEM_6, '\xEC'},
    {Qt::Key_AsciiCircum, false, VK_OEM_6, 0},
    {Qt::Key_Agrave, false, VK_OEM_7, '\xE0'},
    {Qt::Key_degree, false, VK_OEM_7, 0},
    {Qt::Key_NumberSign, false, VK_OEM_7, 0},
    {Qt::Key_Less, false, VK_OEM_102, '<'},
    {Qt::Key_Greater, false, VK_OEM_102, 0},
};

// Serves Qt keys and virtual keys alike, because both number the letters as capital ASCII, 0x41 to
// 0x5A.
bool IsLetter(int key) {
    return key >= Qt::Key_A && key <= Qt::Key_Z;
}

// The main row's digits are 0x30 to 0x39 in both numberings; the VK_NUMPAD codes lie outside this
// range.
bool IsDigit(int key) {
    return key >= Qt::Key_0 && key <= Qt::Key_9;
}

} // namespace

// Pass 0 looks at keypad rows alone and pass 1 at the others; a key without the keypad modifier
// starts at pass 1. Key_7 from the keypad thus gives VK_NUMPAD7, while Key_7 from the main row
// matches no row and gives '7' below.
WORD VirtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers) {
    bool keypad = modifiers & Qt::KeypadModifier;
    // A keypad key the table does not list (Home without Num Lock) is the
    // key it stands for.
    for (int pass = keypad ? 0 : 1; pass < 2; ++pass)
        for (const KeyName& k : kKeys)
            if (k.qt == key && k.keypad == (pass == 0)) return k.vk;
    // Must follow the table search, or keypad digits would come out as main row digits.
    if (IsLetter(key) || IsDigit(key)) return static_cast<WORD>(key); // the same codes
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<WORD>(VK_F1 + (key - Qt::Key_F1));
    return 0;
}

// The reverse of VirtualKeyFromQt for the plain key. keypad is set on every path, false unless the
// row found is a keypad one.
int QtKeyFromVirtualKey(WORD vk, bool& keypad) {
    keypad = false;
    // Must come before the table: its only row for '1' is the exclamation mark, and for 'E' the
    // euro sign.
    if (IsLetter(vk) || IsDigit(vk)) return vk;
    if (vk >= VK_F1 && vk < VK_F1 + 24) return Qt::Key_F1 + (vk - VK_F1);
    // The first matching row wins, so VK_RETURN gives Key_Return rather than Key_Enter, and VK_TAB
    // gives Key_Tab rather than Key_Backtab.
    for (const KeyName& k : kKeys)
        if (k.vk == vk) {
            keypad = k.keypad;
            return k.qt;
        }
    return Qt::Key_unknown;
}

// The masks are the values of scShift, scCtrl and scAlt: 0x407A becomes Ctrl+F11.
QKeySequence QtKeyOfShortCut(WORD shortCut) {
    const WORD vk = shortCut & 0xFF;
    bool keypad = false;
    const int key = vk ? QtKeyFromVirtualKey(vk, keypad) : Qt::Key_unknown;
    // Flags without a key, or with a key Qt has no match for, give an empty sequence rather than
    // one of modifiers alone.
    if (key == Qt::Key_unknown) return QKeySequence();
    Qt::KeyboardModifiers modifiers;
    if (shortCut & 0x2000) modifiers |= Qt::ShiftModifier;
    if (shortCut & 0x4000) modifiers |= Qt::ControlModifier;
    if (shortCut & 0x8000) modifiers |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

// shift changes letters only: 'A' gives "a" or "A", but '7' gives "7" either way. A key that types
// nothing gives an empty string, so the event rebuilt from it carries no text.
QString TextOfVirtualKey(WORD vk, bool shift) {
    char c = 0;
    if (IsLetter(vk))
        c = shift ? static_cast<char>(vk) : static_cast<char>(vk - 'A' + 'a');
    else if (IsDigit(vk))
        c = static_cast<char>(vk);
    else
        for (const KeyName& k : kKeys)
            if (k.vk == vk) {
                c = k.text;
                break;
            }
    return c ? ToQString(AnsiString(c)) : QString();
}

// The event's own text comes first, and the key code is used only when that text is empty. c is
// written only when the answer is true.
bool CharFromKeyEvent(const QKeyEvent& e, char& c) {
    if (e.key() == Qt::Key_Delete) return false; // types nothing on Windows
    // Alt with a key is a menu key on Windows (AltGr comes as Ctrl+Alt).
    Qt::KeyboardModifiers m = e.modifiers();
    if ((m & Qt::AltModifier) && !(m & Qt::ControlModifier)) return false;
    QString text = e.text();
    if (text.size() == 1) {
        // AnsiString counts its characters from 1.
        c = FromQString(text)[1];
        return true;
    }
    // Text of more than one UTF-16 unit does not fit the single character of KeyPress.
    if (!text.isEmpty()) return false;
    // Platforms that give no text for control keys: the Windows characters.
    if ((m & Qt::ControlModifier) && !(m & Qt::AltModifier) && IsLetter(e.key())) {
        // Keeps the low five bits, which turns a letter into its control character: Ctrl+A is 0x41
        // and gives 1, Ctrl+Z is 0x5A and gives 26.
        c = static_cast<char>(e.key() & 0x1F);
        return true;
    }
    // Limited to the four keys that type control characters; any other key without text, such as
    // an arrow, reports no character.
    for (const KeyName& k : kKeys)
        if (k.qt == e.key() && k.text != 0 &&
            (k.vk == VK_RETURN || k.vk == VK_TAB || k.vk == VK_BACK || k.vk == VK_ESCAPE)) {
            c = k.text;
            return true;
        }
    return false;
}

// Used when a KeyPress handler has changed the character. Widgets act on the key code for these
// four, so the code must follow the character: a handler that turns '\r' into '\t' gets Key_Tab,
// which TBridge then treats as Tab. For other characters the new text is enough and the key stays.
int QtKeyOfChar(char c, int key) {
    switch (c) {
    case '\r':
        return Qt::Key_Return;
    case '\t':
        return Qt::Key_Tab;
    case '\b':
        return Qt::Key_Backspace;
    case '\x1B':
        return Qt::Key_Escape;
    default:
        return key;
    }
}

// Several VCL cursors share one Qt shape, so the mapping cannot be reversed. A value without a
// case shows the arrow.
Qt::CursorShape QtCursorShape(TCursor cursor) {
    switch (cursor) {
    case crNone:
        return Qt::BlankCursor;
    case crCross:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case crSizeNESW:
        return Qt::SizeBDiagCursor;
    case crSizeNS:
        return Qt::SizeVerCursor;
    case crSizeNWSE:
        return Qt::SizeFDiagCursor;
    case crSizeWE:
        return Qt::SizeHorCursor;
    case crUpArrow:
        return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait:
        return Qt::WaitCursor;
    case crDrag:
    case crMultiDrag:
        return Qt::DragCopyCursor;
    case crNoDrop:
    case crNo:
        return Qt::ForbiddenCursor;
    case crHSplit:
        return Qt::SplitHCursor;
    case crVSplit:
        return Qt::SplitVCursor;
    case crAppStart:
        return Qt::BusyCursor;
    case crHelp:
        return Qt::WhatsThisCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    case crSizeAll:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// MakeWidget calls this before it constructs anything, because Qt aborts the process when a
// QWidget is made without a QApplication, while an exception can be handled. The cast also fails
// for a null instance and for an application object without widget support.
void RequireWidgets() {
    CheckMainThread("Making a control");
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw EInvalidOperation("Controls need the application object (TApplication)");
}

// Changes a copy of the widget's current palette, so its other colours stay as they were.
void SetBaseColor(QWidget* widget, TColor color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, ToQColor(color));
    widget->setPalette(palette);
}
