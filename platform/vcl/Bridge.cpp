/*
 * Translates between Qt's and the VCL's terms for input and cursors, and guards the making of
 * widgets. The functions keep no state: TBridge calls the input translations as its events arrive,
 * and MakeWidget calls the guard before it constructs anything.
 */
#include "platform/vcl/Bridge.h"

#include "platform/vcl/Sysutils.h"

#include <QApplication>

// Ctrl with the left button held gives ssCtrl and ssLeft; modifiers and buttons not tested here
// are dropped. Key events pass no buttons, so their set holds modifiers only.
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

// out is written only when the answer is true, so callers may read it only then.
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

WORD VirtualKeyFromQt(int key) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<WORD>(key); // the same codes
    // Function keys are consecutive in both sets, so the offset carries over: F5 becomes VK_F1 +
    // 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<WORD>(VK_F1 + (key - Qt::Key_F1));
    struct Pair {
        int qt;
        WORD vk;
    };
    // Several Qt keys may share one virtual key. Qt reports Shift+Tab as Backtab, which becomes
    // VK_TAB with the Shift left to the shift state; Return and the keypad's Enter both become
    // VK_RETURN.
    static constexpr Pair kKeys[] = {
        {Qt::Key_Backspace, VK_BACK},  {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
        {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Shift, VK_SHIFT},
        {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},      {Qt::Key_Escape, VK_ESCAPE},
        {Qt::Key_Space, VK_SPACE},     {Qt::Key_PageUp, VK_PRIOR},  {Qt::Key_PageDown, VK_NEXT},
        {Qt::Key_End, VK_END},         {Qt::Key_Home, VK_HOME},     {Qt::Key_Left, VK_LEFT},
        {Qt::Key_Up, VK_UP},           {Qt::Key_Right, VK_RIGHT},   {Qt::Key_Down, VK_DOWN},
        {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE},
    };
    for (const Pair& p : kKeys)
        if (p.qt == key) return p.vk;
    // On 0 TBridge skips the key-down and key-up handlers, but a typed character still reaches
    // WidgetKeyPress.
    return 0;
}

Qt::CursorShape QtCursorShape(TCursor cursor) {
    switch (cursor) {
    case crNone:
        return Qt::BlankCursor;
    case crCross:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case crSizeNESW:
        // Qt names the diagonals by their slant: BDiag is "/", from north-east to south-west, and
        // FDiag is "\".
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

void RequireWidgets() {
    CheckMainThread("Making a control");
    // The cast gives null without an application and also for a QCoreApplication or
    // QGuiApplication, neither of which can carry widgets.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw EInvalidOperation("Controls need the application object (TApplication)");
}
