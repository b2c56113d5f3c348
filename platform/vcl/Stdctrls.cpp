/*
 * Puts a multi-line VCL text control on top of a QPlainTextEdit. The widget's document is the only
 * store of the text: Text and Lines both read and write it, with ToWidgetText converting on the
 * way in and FromWidgetText on the way out. The option setters keep their value in a field and
 * push it to the widget, while wantReturns_ is looked up when a key or WM_GETDLGCODE arrives. The
 * widget's textChanged signal leads to Change and then OnChange, so typing and code share one
 * path.
 */
#include "platform/vcl/Stdctrls.h"

#include "platform/vcl/Bridge.h"
#include "platform/vcl/Sysutils.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

class MemoWidget : public TBridge<QPlainTextEdit> {
public:
    explicit MemoWidget(TControl* memo) : TBridge<QPlainTextEdit>(memo) {}

protected:
    void PassKey(QKeyEvent* e) override {
        auto* memo = dynamic_cast<TCustomMemo*>(control);
        bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        // Without WantReturns, Enter belongs to the form (Ctrl+Enter still breaks the line).
        if (memo && enter && !memo->WantReturns() && !(e->modifiers() & Qt::ControlModifier)) {
            e->ignore();
            return;
        }
        TBridge<QPlainTextEdit>::PassKey(e);
    }
};

// CR LF and lone CRs become the widget's LF.
QString ToWidgetText(const AnsiString& text) {
    std::string s;
    std::string_view in = text.View();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\r') {
            s += '\n';
            if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
        } else {
            s += in[i];
        }
    }
    return ToQString(AnsiString(std::move(s)));
}

// Qt marks block ends with U+2029 and soft breaks with U+2028. Neither is in Windows-1252, so both
// must become LF before FromQString, which would turn them into '?'.
AnsiString FromWidgetText(QString text) {
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return AdjustLineBreaks(FromQString(text));
}

// The memo's lines, read from and written to the widget's document.
class TMemoStrings : public TStrings {
public:
    explicit TMemoStrings(QPlainTextEdit* edit) : edit_(edit) {}

    // A text that ends in a line end has an empty last block, which is not counted: a LF b LF
    // makes three blocks and gives 2.
    int Count() const override {
        QTextDocument* doc = edit_->document();
        if (doc->isEmpty()) return 0;
        int n = doc->blockCount();
        return doc->lastBlock().text().isEmpty() ? n - 1 : n;
    }

    // index runs from 0 to Count(), and Count() itself appends. Text put before a line carries its
    // own LF; appending fills an empty last block or else starts a new one, so adding x to "a",
    // with or without a line end, gives a LF x.
    void Insert(int index, const AnsiString& text) override {
        int count = Count();
        if (index < 0 || index > count) Error(index);
        QTextDocument* doc = edit_->document();
        QTextCursor cursor(doc);
        QString line = ToWidgetText(text);
        if (index < count) {
            cursor.setPosition(doc->findBlockByNumber(index).position());
            cursor.insertText(line + QLatin1Char('\n'));
        } else if (count == 0 || doc->lastBlock().text().isEmpty()) {
            cursor.setPosition(doc->lastBlock().position());
            cursor.insertText(line);
        } else {
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(QLatin1Char('\n') + line);
        }
    }

    void Delete(int index) override {
        if (index < 0 || index >= Count()) Error(index);
        QTextBlock block = edit_->document()->findBlockByNumber(index);
        QTextCursor cursor(edit_->document());
        cursor.setPosition(block.position());
        // The line with its line end; the last line, which has none, leaves the
        // line end before it in place, as a Windows memo does.
        if (block.next().isValid())
            cursor.setPosition(block.next().position(), QTextCursor::KeepAnchor);
        else
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }

    void Clear() override { edit_->clear(); }

    void SetText(const AnsiString& text) override { edit_->setPlainText(ToWidgetText(text)); }

protected:
    AnsiString Get(int index) const override {
        if (index < 0 || index >= Count()) Error(index);
        return FromWidgetText(edit_->document()->findBlockByNumber(index).text());
    }

    void Put(int index, const AnsiString& text) override {
        if (index < 0 || index >= Count()) Error(index);
        QTextBlock block = edit_->document()->findBlockByNumber(index);
        QTextCursor cursor(edit_->document());
        cursor.setPosition(block.position());
        // length() counts the block separator, so one less selects the text and leaves the line
        // end: "ab" at position 3 has length 3 and is selected from 3 to 5. insertText then
        // replaces the selection.
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        cursor.insertText(ToWidgetText(text));
    }

private:
    QPlainTextEdit* edit_;
};

} // namespace

TCustomMemo::TCustomMemo(TComponent* owner) : TWinControl(owner, MakeWidget<MemoWidget>(this)) {
    QPlainTextEdit* edit = Edit();
    lines_ = std::make_unique<TMemoStrings>(edit);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setTabChangesFocus(true);
    SetTabStop(true);
    // The widget is also the context object, so the connection ends with it.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [this] { Change(); });
}

// The lambda connected in the constructor keeps this, and OnChange is destroyed once this body
// ends, before the TWinControl part. A signal after that would reach a dead member.
TCustomMemo::~TCustomMemo() {
    Destroying();
    DetachWidget();
    Edit()->blockSignals(true); // the text goes with the widget: no OnChange then
}

QPlainTextEdit* TCustomMemo::Edit() const {
    return static_cast<QPlainTextEdit*>(Widget());
}

AnsiString TCustomMemo::Text() const {
    // toRawText rather than toPlainText, which would turn no-break spaces, byte 160 in
    // Windows-1252, into ordinary ones.
    return FromWidgetText(Edit()->document()->toRawText());
}

void TCustomMemo::SetText(const AnsiString& text) {
    Edit()->setPlainText(ToWidgetText(text));
}

void TCustomMemo::SetReadOnly(bool value) {
    readOnly_ = value;
    Edit()->setReadOnly(value);
}

void TCustomMemo::SetWordWrap(bool value) {
    wordWrap_ = value;
    Edit()->setLineWrapMode(value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TCustomMemo::SetWantTabs(bool value) {
    wantTabs_ = value;
    Edit()->setTabChangesFocus(!value);
}

void TCustomMemo::SetScrollBars(TScrollStyle value) {
    scrollBars_ = value;
    bool h = value == ssHorizontal || value == ssBoth, v = value == ssVertical || value == ssBoth;
    Edit()->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    Edit()->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TCustomMemo::SetAlignment(TAlignment value) {
    alignment_ = value;
    ApplyAlignment();
}

void TCustomMemo::ApplyAlignment() {
    Qt::Alignment a = alignment_ == taCenter         ? Qt::AlignHCenter
                      : alignment_ == taRightJustify ? Qt::AlignRight
                                                     : Qt::AlignLeft;
    // The extended style wins over alignment_, which keeps its value. ExStyleChanged runs this
    // again, so dropping the style brings the chosen alignment back.
    if (ExStyle() & WS_EX_RIGHT) a = Qt::AlignRight;
    QTextOption option = Edit()->document()->defaultTextOption();
    option.setAlignment(a);
    Edit()->document()->setDefaultTextOption(option);
}

void TCustomMemo::ExStyleChanged() {
    ApplyAlignment();
}

void TCustomMemo::SetColor(TColor color) {
    QPalette palette = Edit()->palette();
    palette.setColor(QPalette::Base, ToQColor(color));
    Edit()->setPalette(palette);
    TWinControl::SetColor(color);
}

void TCustomMemo::Change() {
    if (OnChange) OnChange(this);
}

void TCustomMemo::WndProc(TMessage& message) {
    if (message.Msg == WM_GETDLGCODE) {
        message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (wantReturns_ ? DLGC_WANTALLKEYS : 0) |
                         (wantTabs_ ? DLGC_WANTTAB : 0);
        return;
    }
    if (message.Msg == EM_SETTABSTOPS) {
        // One stop: every tab that wide; none: the Windows default of 32.
        int dialogUnits = 32;
        // Only the first entry of the array is read; a count of 0 or a null address leaves 32.
        if (message.WParam > 0 && message.LParam)
            dialogUnits = *reinterpret_cast<const int*>(message.LParam);
        QFontMetrics metrics(Edit()->font());
        int letters = metrics.horizontalAdvance(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        // Average width of the 52 letters, rounded to the nearest pixel. With letters at 390, 390
        // / 26 is 15 and (15 + 1) / 2 gives 8; 32 dialog units then become 32 * 8 / 4 = 64 pixels.
        int baseUnit = (letters / 26 + 1) / 2;
        Edit()->setTabStopDistance(MulDiv(dialogUnits, baseUnit, 4));
        message.Result = 1;
        return;
    }
    TWinControl::WndProc(message);
}
