#include "platform/vcl/gui/Stdctrls.h"

#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Bridge.h"
#include "platform/vcl/gui/Forms.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QValidator>
#include <algorithm>
#include <limits>
#include <utility>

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

AnsiString FromWidgetText(QString text) {
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return AdjustLineBreaks(FromQString(text));
}

// The memo's lines, read from and written to the widget's document.
class TMemoStrings : public TStrings {
public:
    explicit TMemoStrings(QPlainTextEdit* edit) : edit_(edit) {}

    int Count() const override {
        QTextDocument* doc = edit_->document();
        if (doc->isEmpty()) return 0;
        int n = doc->blockCount();
        return doc->lastBlock().text().isEmpty() ? n - 1 : n;
    }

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
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit,
                     [this, edit] { RunHandler(edit, [this] { Change(); }); });
}

TMemo::TMemo(TComponent* owner) : TCustomMemo(owner) {}

TMemo::~TMemo() {
    Destroying();
}

TCustomMemo::~TCustomMemo() {
    Destroying();
    DetachWidget();
    Edit()->blockSignals(true); // the text goes with the widget: no OnChange then
}

void TCustomMemo::SelectAll() {
    Edit()->selectAll();
}

QPlainTextEdit* TCustomMemo::Edit() const {
    return static_cast<QPlainTextEdit*>(Widget());
}

AnsiString TCustomMemo::Text() const {
    return FromWidgetText(Edit()->document()->toRawText());
}

AnsiString TCustomMemo::UnheldCharacters() const {
    QString text = Edit()->document()->toRawText();
    // The document's own line breaks are the text's CR LF.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return ::UnheldCharacters(text);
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
    if (ExStyle() & WS_EX_RIGHT) a = Qt::AlignRight;
    QTextOption option = Edit()->document()->defaultTextOption();
    option.setAlignment(a);
    Edit()->document()->setDefaultTextOption(option);
}

void TCustomMemo::ExStyleChanged() {
    ApplyAlignment();
}

namespace {

// A position of the widget's document as Text counts it: each line end
// before it is two characters (CR LF) instead of the widget's one.
int TextPosition(const QTextDocument* document, int position) {
    return position + document->findBlock(position).blockNumber();
}

// The document position of a Text position; one inside a CR LF pair, or
// beyond the end, lands at the end of that line or of the text.
int DocumentPosition(const QTextDocument* document, int position) {
    if (position <= 0) return 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const int start = block.position() + block.blockNumber();
        if (position <= start + block.length() - 1) return block.position() + position - start;
        if (!block.next().isValid()) return block.position() + block.length() - 1;
        if (position < start + block.length() + 1) return block.position() + block.length() - 1;
    }
    return 0;
}

} // namespace

int TCustomMemo::SelStart() const {
    const QTextCursor cursor = Edit()->textCursor();
    return TextPosition(Edit()->document(), cursor.selectionStart());
}

void TCustomMemo::SetSelStart(int value) {
    QTextCursor cursor = Edit()->textCursor();
    cursor.setPosition(DocumentPosition(Edit()->document(), value));
    Edit()->setTextCursor(cursor);
}

int TCustomMemo::SelLength() const {
    const QTextCursor cursor = Edit()->textCursor();
    const QTextDocument* document = Edit()->document();
    return TextPosition(document, cursor.selectionEnd()) -
           TextPosition(document, cursor.selectionStart());
}

void TCustomMemo::SetSelLength(int value) {
    const QTextDocument* document = Edit()->document();
    const int start = SelStart();
    QTextCursor cursor = Edit()->textCursor();
    cursor.setPosition(DocumentPosition(document, start));
    cursor.setPosition(DocumentPosition(document, start + std::max(value, 0)),
                       QTextCursor::KeepAnchor);
    Edit()->setTextCursor(cursor);
}

void TCustomMemo::SetTextInset(int margin) {
    Edit()->setFrameShape(QFrame::NoFrame);
    Edit()->document()->setDocumentMargin(std::max(0, margin));
}

void TCustomMemo::SetColor(TColor color) {
    SetBaseColor(Edit(), color);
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
        if (message.WParam > 0 && message.LParam)
            dialogUnits = *reinterpret_cast<const int*>(message.LParam);
        QFontMetrics metrics(Edit()->font());
        int letters = metrics.horizontalAdvance(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        int baseUnit = (letters / 26 + 1) / 2;
        Edit()->setTabStopDistance(MulDiv(dialogUnits, baseUnit, 4));
        message.Result = 1;
        return;
    }
    TWinControl::WndProc(message);
}

// --- TCustomEdit -----------------------------------------------------------------

namespace {

// What an edit without MaxLength lets the user type.
constexpr int kNoLimit = std::numeric_limits<int>::max();

// The caret and the selection of a line edit, to be put back.
struct TLineSelection {
    int cursor = 0, start = -1, length = 0;

    static TLineSelection Of(const QLineEdit* edit) {
        return {edit->cursorPosition(), edit->selectionStart(), edit->selectionLength()};
    }
    void PutBack(QLineEdit* edit) const {
        if (start < 0 || length == 0)
            edit->setCursorPosition(cursor);
        else if (cursor == start) // the caret at the start: selected backwards
            edit->setSelection(start + length, -length);
        else
            edit->setSelection(start, length);
    }
};

// text with every letter in the case asked for that Windows-1252 also holds.
QString InCase(const QString& text, TEditCharCase charCase) {
    if (charCase == ecNormal) return text;
    QString out = text;
    for (QChar& c : out) {
        QChar other = charCase == ecUpperCase ? c.toUpper() : c.toLower();
        if (other != c && !(FromQString(QString(other)) == "?")) c = other;
    }
    return out;
}

// Puts typed, pasted and set text in the edit's CharCase.
class TCaseValidator : public QValidator {
public:
    explicit TCaseValidator(QObject* parent) : QValidator(parent) {}
    TEditCharCase charCase = ecNormal;

    State validate(QString& input, int&) const override {
        input = InCase(input, charCase);
        return Acceptable;
    }
};

class EditWidget : public TBridge<QLineEdit> {
public:
    explicit EditWidget(TControl* edit) : TBridge<QLineEdit>(edit) {
        validator = new TCaseValidator(this);
        setValidator(validator);
    }
    TCaseValidator* validator;
    // While the focus arrives: how, and the selection it found (the line edit
    // selects everything when the focus comes by Tab).
    bool arriving = false;
    Qt::FocusReason arrivedBy = Qt::OtherFocusReason;
    TLineSelection found;
    // The program selected the whole text while the edit had the focus, and
    // nobody has clicked or typed since.
    bool selectedWhole = false;

protected:
    void focusInEvent(QFocusEvent* e) override {
        arrivedBy = e->reason();
        found = TLineSelection::Of(this);
        arriving = true;
        TBridge<QLineEdit>::focusInEvent(e);
        arriving = false;
        clickEnters = arrivedBy == Qt::MouseFocusReason;
    }
    void focusOutEvent(QFocusEvent* e) override {
        clickEnters = false;
        // A window or a menu that takes the focus for a while leaves the
        // selection as it was.
        const Qt::FocusReason reason = e->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            reason != Qt::MenuBarFocusReason)
            selectedWhole = false;
        TBridge<QLineEdit>::focusOutEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        selectedWhole = false;
        TBridge<QLineEdit>::keyPressEvent(e);
    }
    // The click that brought the focus selects the whole text once it has
    // placed the caret, so typing replaces it; so does the first click into
    // a text the program selected whole, as the person sees it selected. A
    // later click only places the caret.
    void mousePressEvent(QMouseEvent* e) override {
        const bool entering = std::exchange(clickEnters, false);
        const bool selected = std::exchange(selectedWhole, false) && hasSelectedText() &&
                              selectedText() == text();
        TBridge<QLineEdit>::mousePressEvent(e);
        auto* edit = static_cast<TCustomEdit*>(control);
        if ((entering || selected) && e->button() == Qt::LeftButton && edit &&
            edit->AutoSelect())
            selectAll();
    }

private:
    bool clickEnters = false;
};

EditWidget* EditWidgetOf(QLineEdit* edit) {
    return static_cast<EditWidget*>(edit);
}

} // namespace

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner, MakeWidget<EditWidget>(this)) {
    QLineEdit* edit = Edit();
    edit->setMaxLength(kNoLimit);
    SetTabStop(true);
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [this, edit] { RunHandler(edit, [this] { Change(); }); });
}

TCustomEdit::~TCustomEdit() {
    Destroying();
    DetachWidget();
    Edit()->blockSignals(true);
}

TEdit::TEdit(TComponent* owner) : TCustomEdit(owner) {}

TEdit::~TEdit() {
    Destroying();
}

void TEdit::SetBorderStyle(TBorderStyle value) {
    if (value == borderStyle_) return;
    borderStyle_ = value;
    Edit()->setFrame(value != bsNone);
}

QLineEdit* TCustomEdit::Edit() const {
    return static_cast<QLineEdit*>(Widget());
}

AnsiString TCustomEdit::Text() const {
    return FromQString(Edit()->text());
}

AnsiString TCustomEdit::UnheldCharacters() const {
    return ::UnheldCharacters(Edit()->text());
}

bool TCustomEdit::PutText(const QString& text) {
    QLineEdit* edit = Edit();
    const QString before = edit->text();
    QSignalBlocker block(edit);
    // Room for the whole text: the limit holds the user, not the code.
    const int room =
        maxLength_ > 0 ? std::max(maxLength_, static_cast<int>(text.size())) : kNoLimit;
    if (edit->maxLength() != room) edit->setMaxLength(room);
    edit->setText(text);
    return edit->text() != before;
}

void TCustomEdit::SetText(const AnsiString& text) {
    if (Text() == text) return;
    if (PutText(ToQString(text))) Change();
}

void TCustomEdit::SetMaxLength(int value) {
    maxLength_ = std::max(0, value);
    QLineEdit* edit = Edit();
    const int room =
        maxLength_ > 0 ? std::max(maxLength_, static_cast<int>(edit->text().size())) : kNoLimit;
    if (edit->maxLength() == room) return;
    // The line edit sets its text again for a new limit: the state goes back.
    const bool modified = edit->isModified();
    const TLineSelection selection = TLineSelection::Of(edit);
    QSignalBlocker block(edit);
    edit->setMaxLength(room);
    selection.PutBack(edit);
    edit->setModified(modified);
}

bool TCustomEdit::ReadOnly() const {
    return Edit()->isReadOnly();
}

void TCustomEdit::SetReadOnly(bool value) {
    Edit()->setReadOnly(value);
}

bool TCustomEdit::Modified() const {
    return Edit()->isModified();
}

void TCustomEdit::SetModified(bool value) {
    Edit()->setModified(value);
}

int TCustomEdit::SelStart() const {
    return Edit()->hasSelectedText() ? Edit()->selectionStart() : Edit()->cursorPosition();
}

void TCustomEdit::SetSelStart(int value) {
    Edit()->setCursorPosition(std::clamp(value, 0, static_cast<int>(Edit()->text().size())));
}

int TCustomEdit::SelLength() const {
    return Edit()->selectionLength();
}

void TCustomEdit::SetSelLength(int value) {
    // From SelStart; a negative length selects the characters before it.
    const int start = SelStart();
    const int end = std::clamp(start + value, 0, static_cast<int>(Edit()->text().size()));
    Edit()->setSelection(start, end - start);
}

void TCustomEdit::SelectAll() {
    QLineEdit* edit = Edit();
    edit->selectAll();
    EditWidgetOf(edit)->selectedWhole = edit->hasFocus() && edit->hasSelectedText();
}

void TCustomEdit::SetCharCase(TEditCharCase value) {
    charCase_ = value;
    EditWidgetOf(Edit())->validator->charCase = value;
    const bool modified = Modified();
    if (PutText(InCase(Edit()->text(), value))) Change();
    SetModified(modified);
}

void TCustomEdit::SetPasswordChar(char value) {
    passwordChar_ = value;
    QLineEdit* edit = Edit();
    // The line edit reads its password character when its style changes: the
    // old sheet goes first, so that the new one is a change.
    edit->setStyleSheet(QString());
    if (value == 0) {
        edit->setEchoMode(QLineEdit::Normal);
        return;
    }
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; }")
                            .arg(ToQString(AnsiString(value)).at(0).unicode()));
}

void TCustomEdit::SetColor(TColor color) {
    SetBaseColor(Edit(), color);
    TWinControl::SetColor(color);
}

void TCustomEdit::Change() {
    if (OnChange) OnChange(this);
}

void TCustomEdit::DoEnter() {
    EditWidget* edit = EditWidgetOf(Edit());
    // Entering selects as a native edit does: a click afterwards places the caret.
    if (autoSelect_ && !(edit->arriving && edit->arrivedBy == Qt::MouseFocusReason))
        edit->selectAll();
    else if (edit->arriving)
        edit->found.PutBack(edit);
    TWinControl::DoEnter();
}

void TCustomEdit::ExStyleChanged() {
    Edit()->setAlignment(((ExStyle() & WS_EX_RIGHT) ? Qt::AlignRight : Qt::AlignLeft) |
                         Qt::AlignVCenter);
}

void TCustomEdit::WndProc(TMessage& message) {
    if (message.Msg == WM_GETDLGCODE) {
        message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    }
    TWinControl::WndProc(message);
}

// --- Lists of items --------------------------------------------------------------

namespace {

// The items of a list widget's model as TStrings: the texts and, in the user
// role, the objects.
class TModelStrings : public TStrings {
public:
    explicit TModelStrings(QAbstractItemModel* model) : model_(model) {}

    int Count() const override { return model_->rowCount(); }

    void Insert(int index, const AnsiString& text) override {
        if (index < 0 || index > Count()) Error(index);
        model_->insertRow(index);
        model_->setData(model_->index(index, 0), ToQString(text), Qt::DisplayRole);
    }

    void Delete(int index) override {
        Check(index);
        model_->removeRow(index);
    }

    void Clear() override { model_->removeRows(0, Count()); }

protected:
    AnsiString Get(int index) const override {
        Check(index);
        return FromQString(model_->index(index, 0).data(Qt::DisplayRole).toString());
    }

    void Put(int index, const AnsiString& text) override {
        Check(index);
        model_->setData(model_->index(index, 0), ToQString(text), Qt::DisplayRole);
    }

    TObject* GetObject(int index) const override {
        Check(index);
        return reinterpret_cast<TObject*>(
            model_->index(index, 0).data(Qt::UserRole).value<quintptr>());
    }

    void PutObject(int index, TObject* object) override {
        Check(index);
        model_->setData(model_->index(index, 0),
                        QVariant::fromValue(reinterpret_cast<quintptr>(object)), Qt::UserRole);
    }

    void Check(int index) const {
        if (index < 0 || index >= Count()) Error(index);
    }

private:
    QAbstractItemModel* model_;
};

} // namespace

// --- TCustomListBox --------------------------------------------------------------

namespace {

// A key that moves the chosen item clicks the list, as a mouse choice does.
class ListWidget : public TBridge<QListWidget> {
public:
    using TBridge<QListWidget>::TBridge;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        const int before = currentRow();
        TBridge<QListWidget>::keyPressEvent(e);
        if (control && currentRow() != before) control->WidgetKeyClick();
    }
};

} // namespace

TCustomListBox::TCustomListBox(TComponent* owner)
    : TWinControl(owner, MakeWidget<ListWidget>(this)) {
    QListWidget* list = List();
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    items_ = std::make_unique<TModelStrings>(list->model());
    SetTabStop(true);
}

TCustomListBox::~TCustomListBox() {
    Destroying();
    DetachWidget();
}

QListWidget* TCustomListBox::List() const {
    return static_cast<QListWidget*>(Widget());
}

int TCustomListBox::ItemIndex() const {
    QList<QListWidgetItem*> selected = List()->selectedItems();
    return selected.isEmpty() ? -1 : List()->row(selected.first());
}

void TCustomListBox::SetItemIndex(int value) {
    QListWidget* list = List();
    if (value < 0 || value >= list->count()) {
        list->clearSelection();
        list->setCurrentRow(-1);
        return;
    }
    list->setCurrentRow(value, QItemSelectionModel::ClearAndSelect);
}

void TCustomListBox::SetMultiSelect(bool value) {
    multiSelect_ = value;
    List()->setSelectionMode(value ? QAbstractItemView::ExtendedSelection
                                   : QAbstractItemView::SingleSelection);
}

bool TCustomListBox::Selected(int index) const {
    QListWidgetItem* item = List()->item(index);
    return item && item->isSelected();
}

void TCustomListBox::SetSelected(int index, bool value) {
    if (QListWidgetItem* item = List()->item(index)) item->setSelected(value);
}

int TCustomListBox::SelCount() const {
    return static_cast<int>(List()->selectedItems().size());
}

void TCustomListBox::SetColor(TColor color) {
    SetBaseColor(List(), color);
    TWinControl::SetColor(color);
}

// --- TCustomComboBox -------------------------------------------------------------

namespace {

class ComboWidget : public TBridge<QComboBox> {
public:
    explicit ComboWidget(TControl* combo) : TBridge<QComboBox>(combo) {}
    std::function<void()> beforePopup;

    void showPopup() override {
        if (beforePopup) RunHandler(this, beforePopup);
        QComboBox::showPopup();
    }

protected:
    // Windows turns the wheel for the focused window only: a combo the mouse
    // merely passes over keeps its item.
    void wheelEvent(QWheelEvent* e) override {
        if (!hasFocus()) return e->ignore();
        TBridge<QComboBox>::wheelEvent(e);
    }
};

// No item chosen, text in the edit part.
void ShowNoItem(QComboBox* combo, const QString& text) {
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
}

// Qt's combo makes the first item added to an empty list the current one and
// picks another when the current one goes; a Windows combo chooses nothing.
class TComboStrings : public TModelStrings {
public:
    explicit TComboStrings(QComboBox* combo) : TModelStrings(combo->model()), combo_(combo) {}

    void Insert(int index, const AnsiString& text) override {
        const int before = combo_->currentIndex();
        const QString shown = combo_->currentText();
        TModelStrings::Insert(index, text);
        if (before < 0 && combo_->currentIndex() >= 0) ShowNoItem(combo_, shown);
    }

    void Delete(int index) override {
        const int before = combo_->currentIndex();
        const QString shown = combo_->currentText();
        TModelStrings::Delete(index);
        if (before == index && combo_->currentIndex() >= 0) ShowNoItem(combo_, shown);
    }

private:
    QComboBox* combo_;
};

} // namespace

TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TWinControl(owner, MakeWidget<ComboWidget>(this)) {
    QComboBox* combo = Combo();
    combo->setEditable(true);
    // What is typed stays typed: no completion, no new item on Enter.
    combo->setCompleter(nullptr);
    combo->setInsertPolicy(QComboBox::NoInsert);
    QLineEdit* edit = combo->lineEdit();
    // Qt chooses the item matching the text when the edit part is left; a
    // Windows combo leaves the choice to the user.
    QObject::disconnect(edit, &QLineEdit::editingFinished, combo, nullptr);
    items_ = std::make_unique<TComboStrings>(combo);
    static_cast<ComboWidget*>(combo)->beforePopup = [this] { DropDown(); };
    QObject::connect(combo, &QComboBox::activated, combo,
                     [this, combo] { RunHandler(combo, [this] { Select(); }); });
    QObject::connect(edit, &QLineEdit::textEdited, combo, [this, combo, edit](const QString& text) {
        if (combo->currentIndex() >= 0) {
            // Typing leaves the chosen item, as in a closed Windows combo.
            const int cursor = edit->cursorPosition();
            ShowNoItem(combo, text);
            edit->setCursorPosition(cursor);
        }
        RunHandler(combo, [this] { Change(); });
    });
    SetTabStop(true);
}

TCustomComboBox::~TCustomComboBox() {
    Destroying();
    DetachWidget();
    static_cast<ComboWidget*>(Combo())->beforePopup = nullptr;
    Combo()->blockSignals(true);
    Combo()->lineEdit()->blockSignals(true);
}

QComboBox* TCustomComboBox::Combo() const {
    return static_cast<QComboBox*>(Widget());
}

int TCustomComboBox::ItemIndex() const {
    return Combo()->currentIndex();
}

void TCustomComboBox::SetItemIndex(int value) {
    if (value < 0 || value >= Combo()->count())
        ShowNoItem(Combo(), QString());
    else
        Combo()->setCurrentIndex(value);
}

AnsiString TCustomComboBox::Text() const {
    return FromQString(Combo()->currentText());
}

void TCustomComboBox::SetText(const AnsiString& text) {
    ShowNoItem(Combo(), ToQString(text));
}

void TCustomComboBox::SelectAll() {
    Combo()->lineEdit()->selectAll();
}

int TCustomComboBox::DropDownCount() const {
    return Combo()->maxVisibleItems();
}

void TCustomComboBox::SetDropDownCount(int value) {
    Combo()->setMaxVisibleItems(std::max(1, value));
}

void TCustomComboBox::SetColor(TColor color) {
    SetBaseColor(Combo(), color);
    SetBaseColor(Combo()->lineEdit(), color);
    TWinControl::SetColor(color);
}

void TCustomComboBox::Change() {
    if (OnChange) OnChange(this);
}

void TCustomComboBox::DropDown() {
    if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::Select() {
    if (OnSelect)
        OnSelect(this);
    else
        Change();
}

void TCustomComboBox::WndProc(TMessage& message) {
    if (message.Msg == WM_GETDLGCODE) {
        message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    }
    TWinControl::WndProc(message);
}

// --- Buttons Qt clicks from the keyboard -----------------------------------------

namespace {

// A button widget whose own click, made by the keyboard (Space pressed and
// let go, once however long it is held), clicks the control as the layer's
// mouse path does for the mouse: the control's state is already the new one.
template <class W> class KeyClicked : public TBridge<W> {
public:
    template <class... Args>
    explicit KeyClicked(TControl* owner, Args&&... args)
        : TBridge<W>(owner, std::forward<Args>(args)...) {
        QObject::connect(this, &QAbstractButton::clicked, this, [this] { clicked_ = true; });
    }

protected:
    void keyReleaseEvent(QKeyEvent* e) override {
        clicked_ = false;
        TBridge<W>::keyReleaseEvent(e);
        if (clicked_ && this->control) this->control->WidgetKeyClick();
    }

private:
    bool clicked_ = false;
};

} // namespace

// --- TCustomCheckBox -------------------------------------------------------------

namespace {

class CheckWidget : public KeyClicked<QCheckBox> {
public:
    explicit CheckWidget(TControl* box) : KeyClicked<QCheckBox>(box) {}

protected:
    // A click steps as a Windows check box does, whatever Qt's tristate says.
    void nextCheckState() override {
        auto* box = dynamic_cast<TCustomCheckBox*>(control);
        if (!box) return QCheckBox::nextCheckState();
        switch (checkState()) {
        case Qt::Unchecked:
            setCheckState(box->AllowGrayed() ? Qt::PartiallyChecked : Qt::Checked);
            break;
        case Qt::PartiallyChecked:
            setCheckState(Qt::Checked);
            break;
        case Qt::Checked:
            setCheckState(Qt::Unchecked);
            break;
        }
    }
};

} // namespace

TCustomCheckBox::TCustomCheckBox(TComponent* owner)
    : TWinControl(owner, MakeWidget<CheckWidget>(this)) {
    SetTabStop(true);
}

TCustomCheckBox::~TCustomCheckBox() {
    Destroying();
    DetachWidget();
}

QCheckBox* TCustomCheckBox::Box() const {
    return static_cast<QCheckBox*>(Widget());
}

TCheckBoxState TCustomCheckBox::State() const {
    switch (Box()->checkState()) {
    case Qt::Checked:
        return cbChecked;
    case Qt::PartiallyChecked:
        return cbGrayed;
    default:
        return cbUnchecked;
    }
}

void TCustomCheckBox::SetState(TCheckBoxState value) {
    Box()->setCheckState(value == cbChecked  ? Qt::Checked
                         : value == cbGrayed ? Qt::PartiallyChecked
                                             : Qt::Unchecked);
}

AnsiString TCustomCheckBox::Caption() const {
    return FromQString(Box()->text());
}

void TCustomCheckBox::SetCaption(const AnsiString& caption) {
    Box()->setText(ToQString(caption));
}

void TCustomCheckBox::SetAlignment(TAlignment value) {
    alignment_ = value;
    // The box goes to the right of a caption on its left.
    Box()->setLayoutDirection(value == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

// --- TLabel ----------------------------------------------------------------------

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 65, 17);
    SetColor(clBtnFace);
}

TLabel::~TLabel() {
    Destroying();
}

void TLabel::SetCaption(const AnsiString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    Invalidate();
}

void TLabel::SetTransparent(bool value) {
    if (value == transparent_) return;
    transparent_ = value;
    Invalidate();
}

void TLabel::FontChanged() {
    TGraphicControl::FontChanged();
    Invalidate();
}

void TLabel::Paint() {
    TCanvas* canvas = Canvas();
    canvas->SetFont(Font());
    canvas->Brush()->SetColor(Color());
    if (transparent_) canvas->Brush()->SetStyle(bsClear);
    if (!wordWrap_) {
        const int room = Width() - canvas->TextWidth(caption_);
        const int x = alignment_ == taRightJustify ? room : alignment_ == taCenter ? room / 2 : 0;
        canvas->TextOut(x, 0, caption_);
        return;
    }
    // Words go on a line while they fit; a word wider than the label stands
    // alone. A line break (LF, or CR LF) always starts a new line, as it does
    // in a wrapped label of the toolkit the layer mirrors.
    const std::string text = caption_.Str();
    const int lineHeight = canvas->TextHeight("Wg");
    int y = 0;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t stop = std::min(text.find('\n', start), text.size());
        std::string paragraph = text.substr(start, stop - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
        std::string line;
        for (std::size_t at = 0; at <= paragraph.size();) {
            std::size_t end = std::min(paragraph.find(' ', at), paragraph.size());
            std::string word = paragraph.substr(at, end - at);
            std::string longer = line.empty() ? word : line + " " + word;
            if (!line.empty() && canvas->TextWidth(longer.c_str()) > Width()) {
                canvas->TextOut(0, y, line.c_str());
                y += lineHeight;
                line = word;
            } else {
                line = longer;
            }
            at = end + 1;
        }
        if (!line.empty()) canvas->TextOut(0, y, line.c_str());
        y += lineHeight;
        start = stop + 1;
    }
}

void TLabel::SetAlignment(TAlignment value) {
    if (value == alignment_) return;
    alignment_ = value;
    Invalidate();
}

void TLabel::SetWordWrap(bool value) {
    if (value == wordWrap_) return;
    wordWrap_ = value;
    Invalidate();
}

// --- TCustomGroupBox ----------------------------------------------------------------

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner) {
    SetBounds(Left(), Top(), 185, 105);
}

TCustomGroupBox::~TCustomGroupBox() {
    Destroying();
}

void TCustomGroupBox::SetCaption(const AnsiString& value) {
    if (value == caption_) return;
    caption_ = value;
    Invalidate();
}

void TCustomGroupBox::Paint() {
    TCanvas* canvas = Canvas();
    canvas->SetFont(Font());
    const int h = canvas->TextHeight("0");
    canvas->Pen()->SetColor(clBtnShadow);
    canvas->Brush()->SetStyle(bsClear);
    canvas->Rectangle(TRect(0, h / 2, Width(), Height()));
    if (caption_.IsEmpty()) return;
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->TextOut(8, 0, " " + caption_ + " ");
}

// --- TButton --------------------------------------------------------------------

namespace {

class ButtonWidget : public KeyClicked<QPushButton> {
public:
    using KeyClicked<QPushButton>::KeyClicked;
};

} // namespace

TButton::TButton(TComponent* owner) : TWinControl(owner, MakeWidget<ButtonWidget>(this)) {
    SetTabStop(true);
    SetBounds(Left(), Top(), 75, 25);
}

TButton::~TButton() {
    Destroying();
    DetachWidget();
}

QPushButton* TButton::Button() const {
    return static_cast<QPushButton*>(Widget());
}

void TButton::SetCaption(const AnsiString& value) {
    caption_ = value;
    Button()->setText(ToQString(value));
}

void TButton::SetDefault(bool value) {
    default_ = value;
    Button()->setDefault(value);
}

bool TButton::DialogKey(WORD key) {
    // Enter is the focused button's; with the focus on no button, the Default one's.
    auto* focused = dynamic_cast<TButton*>(FindControl(GetFocus()));
    const bool active = focused ? focused == this : default_;
    if (((key == VK_RETURN && active) || (key == VK_ESCAPE && cancel_)) && CanFocus()) {
        Click();
        return true;
    }
    return TWinControl::DialogKey(key);
}

void TButton::Click() {
    TWinControl* top = Parent();
    while (top && top->Parent())
        top = top->Parent();
    if (auto* form = dynamic_cast<TForm*>(top); form && modalResult_ != 0)
        form->SetModalResult(modalResult_);
    TWinControl::Click();
}

// --- Combo box --------------------------------------------------------------------

TComboBox::TComboBox(TComponent* owner) : TCustomComboBox(owner) {}

TComboBox::~TComboBox() = default;

int TComboBox::SelStart() const {
    QLineEdit* edit = Combo()->lineEdit();
    return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

void TComboBox::SetSelStart(int value) {
    QLineEdit* edit = Combo()->lineEdit();
    edit->setCursorPosition(std::clamp(value, 0, static_cast<int>(edit->text().size())));
}

int TComboBox::SelLength() const {
    return Combo()->lineEdit()->selectionLength();
}

void TComboBox::SetSelLength(int value) {
    QLineEdit* edit = Combo()->lineEdit();
    edit->setSelection(SelStart(), value);
}

void TComboBox::Select() {
    Click();
    TCustomComboBox::Select();
}
