/*
 * Reads, writes and empties the system clipboard as text; each access goes through System, which
 * calls RequireWidgets before it asks Qt for the clipboard.
 */
#include "platform/vcl/Clipbrd.h"

#include "platform/vcl/Bridge.h"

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
    // One CR anywhere marks the text as having Windows line ends already; otherwise each LF gains
    // a CR, so "a\nb" becomes "a\r\nb".
    if (text.Pos("\r") > 0) return text;
    std::string out;
    for (char c : text.View()) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return AnsiString(std::move(out));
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
