/*
 * Reads and writes go straight to Qt's clipboard through System, which calls RequireWidgets first;
 * no text is kept here, so two reads can differ.
 */
#include "platform/vcl/gui/Clipbrd.h"

#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Bridge.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

QClipboard* System() {
    RequireWidgets();
    return QGuiApplication::clipboard();
}

} // namespace

AnsiString TClipboard::AsText() const {
    AnsiString text = FromQString(System()->text());
    // One CR anywhere leaves the whole text alone: "a\r\nb\nc" keeps its lone LF.
    return text.Pos("\r") > 0 ? text : AdjustLineBreaks(text);
}

AnsiString TClipboard::UnheldCharacters() const {
    // The member hides the free function of the same name, hence the leading ::.
    return ::UnheldCharacters(System()->text());
}

void TClipboard::SetAsText(const AnsiString& text) {
    System()->setText(ToQString(text));
}

bool TClipboard::HasFormat(unsigned format) const {
    const QMimeData* data = System()->mimeData();
    return format == CF_TEXT && data && data->hasText();
}

void TClipboard::Clear() {
    System()->clear();
}

TClipboard* Clipboard() {
    static TClipboard clipboard;
    return &clipboard;
}
