#include "platform/vcl/gui/Forms.h"

#include "QuilBase/Scopes.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Bridge.h"
#include "platform/vcl/gui/Dialogs.h"
#include "platform/vcl/gui/Menus.h"
#include "platform/vcl/gui/Sessionend.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFont>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QKeySequence>
#include <QLayout>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSpacerItem>
#include <QThread>
#include <QTranslator>
#include <QTreeView>
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

// Qt keeps references to argc and argv for the application's lifetime.
int gArgc = 0;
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
    return "OK";
}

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

// How wide a box must be for its title: the window manager cuts a title
// wider than its window ("Duplic... imbra", "Calcolo del...o"), and the title
// bar also holds the window's icon and buttons.
int TitleBarWidth(const QString& title, const QFont& font) {
    constexpr int kTitleBarButtons = 140;
    QFont bold(font);
    bold.setBold(true);
    const QString shown = title + QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName();
    return QFontMetrics(bold).horizontalAdvance(shown) + kTitleBarButtons;
}

int ShowMessageBox(const TModalRequest& request) {
    QMessageBox box(BoxIcon(request.Flags), ToQString(request.Caption), ToQString(request.Text));
    std::vector<int> ids = MessageBoxButtons(request.Flags);
    std::vector<QPushButton*> buttons;
    int defaultId = MessageBoxDefault(request.Flags);
    for (int id : ids) {
        QPushButton* b = box.addButton(ToQString(ButtonCaption(id)), ButtonRole(id));
        buttons.push_back(b);
        if (id == defaultId) box.setDefaultButton(b);
        if (id == IDCANCEL || ids.size() == 1) box.setEscapeButton(b);
    }
    // The box's grid takes a row as wide as the title needs.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(TitleBarWidth(box.windowTitle(), box.font()), 0),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return ids[i];
    // Closed without a button (a session's end rejects it): as Escape.
    return MessageBoxEscape(request.Flags);
}

int ShowInputBox(TModalRequest& request) {
    QInputDialog box;
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(ToQString(request.Caption));
    box.setLabelText(ToQString(request.Text));
    box.setTextValue(ToQString(request.Value));
    // The box's layout sets its own least size from its widgets: the field
    // to type in is what is made wider. The size hint makes the widgets.
    box.sizeHint();
    if (auto* field = box.findChild<QLineEdit*>()) {
        const QMargins margins = box.layout() ? box.layout()->contentsMargins() : QMargins();
        // Never narrower than a comfortable line to type in.
        constexpr int kNarrowest = 360;
        field->setMinimumWidth(std::max(kNarrowest, TitleBarWidth(box.windowTitle(), box.font())) -
                               margins.left() - margins.right());
    }
    if (box.exec() != QDialog::Accepted) return IDCANCEL;
    request.Value = FromQString(box.textValue());
    return IDOK;
}

// Qt's font dialog chooses family, size and the four styles; the colour
// stays what was offered.
int ShowFontDialog(TModalRequest& request) {
    QFont asked(ToQString(request.Font.Name));
    if (request.Font.Size > 0) asked.setPointSize(request.Font.Size);
    asked.setBold(request.Font.Style & 1);
    asked.setItalic(request.Font.Style & 2);
    // The dialog opens on the family and the face the font is drawn with: a
    // family the machine lacks, or a face named other than "Bold Italic"
    // ("Bold Oblique"), would select its first face, and a change of the size
    // alone would lose bold and italic.
    const QFontInfo drawn(asked);
    QFont initial(drawn.family());
    initial.setStyleName(drawn.styleName());
    initial.setPointSize(asked.pointSize());
    initial.setUnderline(request.Font.Style & 4);
    initial.setStrikeOut(request.Font.Style & 8);
    bool ok = false;
    QFont chosen = QFontDialog::getFont(&ok, initial, nullptr, ToQString(request.Caption));
    if (!ok) return IDCANCEL;
    // The family kept as it was named unless another was chosen.
    if (chosen.family() != drawn.family()) request.Font.Name = FromQString(chosen.family());
    request.Font.Size = chosen.pointSize() > 0 ? chosen.pointSize() : request.Font.Size;
    request.Font.Style = (chosen.bold() ? 1 : 0) | (chosen.italic() ? 2 : 0) |
                         (chosen.underline() ? 4 : 0) | (chosen.strikeOut() ? 8 : 0);
    return IDOK;
}

// "Name (*.dat)|*.dat|Other|*.*" as Qt writes it: "Name (*.dat);;Other (*.*)".
QString QtFilter(const AnsiString& filter) {
    QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        out << (name.contains(QLatin1Char('(')) ? name : name + " (" + patterns + ")");
    }
    return out.join(QStringLiteral(";;"));
}

// Qt's own size for its dialog cuts the size and date columns ("35....KiB"):
// it opens as large as the screen allows up to a comfortable size, and the
// columns beside the name are as wide as what they show.
void FitFileDialog(QFileDialog& dialog) {
    QSize size(900, 560);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        size = size.boundedTo(QSize(room.width() * 95 / 100, room.height() * 85 / 100));
    }
    dialog.resize(size.expandedTo(dialog.minimumSizeHint()));
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

// Qt's file model writes sizes and dates in the system's locale (the C
// locale's "14 Dec 2026" under LANG=C): these columns in Qt's default
// locale, which is Italian, dates as day/month/year.
class ItalianFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files) return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case 1:
            if (files->isDir(source)) break;
            return QLocale().formattedDataSize(files->size(source), 1);
        case 3:
            return QLocale().toString(files->lastModified(source),
                                      QStringLiteral("dd/MM/yyyy HH:mm"));
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// The words of Qt's file type column that its Italian translation lacks
// (they moved to a context of their own).
class MissingQtWords : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        struct Word {
            const char* english;
            const char* italian; // UTF-8
        };
        static constexpr Word kWords[] = {
            {"Folder", "Cartella"},    {"File Folder", "Cartella"}, {"Shortcut", "Collegamento"},
            {"Alias", "Collegamento"}, {"Drive", "Unit\xC3\xA0"},   {"Unknown", "Sconosciuto"},
        };
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return QString();
        for (const Word& w : kWords)
            if (qstrcmp(source, w.english) == 0) return QString::fromUtf8(w.italian);
        return QString();
    }
};

int ShowFileDialog(TModalRequest& request) {
    QFileDialog dialog(nullptr, ToQString(request.Caption), ToQString(request.Value),
                       QtFilter(request.Text));
    // Qt's own dialog, which speaks the program's language; a desktop's
    // native one speaks the desktop's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new ItalianFileColumns(&dialog));
    bool saving = request.Kind == mkSaveDialog;
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.DefaultExt.IsEmpty()) dialog.setDefaultSuffix(ToQString(request.DefaultExt));
    // As on Windows, a file that exists is asked about only with the option.
    if (saving && !((request.Flags >> ofOverwritePrompt) & 1))
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    FitFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return IDCANCEL;
    request.Value = FromQString(dialog.selectedFiles().first());
    return IDOK;
}

// The chosen printer's name comes back in Value, or the file chosen in its
// place (Qt's "Print to File") in Print.FileName.
int ShowPrintDialog(TModalRequest& request) {
    QPrinter printer;
    if (!request.Value.IsEmpty()) printer.setPrinterName(ToQString(request.Value));
    // The file printed to last is offered again, its entry chosen.
    if (!request.Print.FileName.IsEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(ToQString(request.Print.FileName));
    }
    QPrintDialog dialog(&printer);
    dialog.setWindowTitle(ToQString(request.Caption));
    // The printer setup only chooses the printer: it confirms, it does not print.
    if (request.Kind == mkPrinterSetupDialog)
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
            if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
                ok->setText(ToQString(ButtonCaption(IDOK)));
    TModalPrint& print = request.Print;
    // Bit 1 of the options: page numbers may be chosen.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, (print.Options & 2) != 0);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, (print.Options & 4) != 0);
    if (print.MaxPage >= print.MinPage && print.MaxPage > 0)
        dialog.setMinMax(print.MinPage, print.MaxPage);
    if (print.FromPage > 0 && print.ToPage >= print.FromPage)
        dialog.setFromTo(print.FromPage, print.ToPage);
    printer.setCopyCount(std::max(1, print.Copies));
    if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
    request.Value = FromQString(printer.printerName());
    print.FileName = printer.outputFormat() == QPrinter::PdfFormat
                         ? FromQString(printer.outputFileName())
                         : AnsiString();
    print.Copies = printer.copyCount();
    switch (dialog.printRange()) {
    case QAbstractPrintDialog::PageRange:
        print.Range = 2;
        print.FromPage = dialog.fromPage();
        print.ToPage = dialog.toPage();
        break;
    case QAbstractPrintDialog::Selection:
        print.Range = 1;
        break;
    default:
        print.Range = 0;
        break;
    }
    return IDOK;
}

int ShowColorDialog(TModalRequest& request) {
    const int c = request.Color;
    const QColor chosen = QColorDialog::getColor(
        QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), nullptr, ToQString(request.Caption));
    if (!chosen.isValid()) return IDCANCEL;
    request.Color = chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
    return IDOK;
}

int ShowForm(TModalRequest& request) {
    auto* form = dynamic_cast<TForm*>(request.Form);
    return form ? form->RunModalLoop() : IDCANCEL;
}

bool gOverride = false;

void ShowCursor(TCursor cursor) {
    if (cursor == crDefault) {
        if (gOverride) QGuiApplication::restoreOverrideCursor();
        gOverride = false;
        return;
    }
    if (gOverride) {
        QGuiApplication::changeOverrideCursor(QCursor(QtCursorShape(cursor)));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(QtCursorShape(cursor)));
        gOverride = true;
    }
}

// The layer's loops running now: Run, ProcessMessages, a modal form's loop.
int gLoopDepth = 0;

class LoopScope {
public:
    LoopScope() { ++gLoopDepth; }
    ~LoopScope() { --gLoopDepth; }
    LoopScope(const LoopScope&) = delete;
    LoopScope& operator=(const LoopScope&) = delete;
};

// The control an event was meant for: the receiver's, or the nearest
// parent's (a viewport, a short cut); the application when none.
TObject* SenderOf(QObject* receiver) {
    for (QObject* o = receiver; o; o = o->parent())
        if (auto* link = dynamic_cast<TWidgetLink*>(o); link && link->control) return link->control;
    return Application;
}

// Qt delivers every event through notify: whatever the bridges miss is
// handled here, so the loop goes on and the windows stay.
class LayerApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        bool done = true;
        RunHandler(receiver, [&] { done = QApplication::notify(receiver, event); });
        return done;
    }
};

} // namespace

TApplication::TApplication(TComponent* owner) : TComponent(owner) {
    if (Application) throw EInvalidOperation("An application object exists already");
    if (!QCoreApplication::instance()) {
        gArgs.clear();
        for (int i = 0; i <= ParamCount(); ++i)
            gArgs.push_back(ParamStr(i).Str());
        gArgv.clear();
        for (std::string& a : gArgs)
            gArgv.push_back(a.data());
        gArgv.push_back(nullptr);
        gArgc = static_cast<int>(gArgs.size());
        ownApp_ = std::make_unique<LayerApplication>(gArgc, gArgv.data());
    } else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        throw EInvalidOperation("The Qt application object has no widgets");
    }
    Application = this;
    Screen = new TScreen(this);
    // The program speaks Italian whatever the desktop's language: Qt's own
    // dialogs too, from the translation Qt installs beside itself.
    translator_ = std::make_unique<QTranslator>();
    if (translator_->load(QStringLiteral("qtbase_it"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator_.get());
    else
        translator_.reset();
    missingWords_ = std::make_unique<MissingQtWords>();
    QCoreApplication::installTranslator(missingWords_.get());
    // File types, sizes and dates in Qt's dialogs follow this locale.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    previousModal_ = SetModalHook([](TModalRequest& request) {
        switch (request.Kind) {
        case mkInputBox:
            return ShowInputBox(request);
        case mkFontDialog:
            return ShowFontDialog(request);
        case mkOpenDialog:
        case mkSaveDialog:
            return ShowFileDialog(request);
        case mkPrintDialog:
        case mkPrinterSetupDialog:
            return ShowPrintDialog(request);
        case mkForm:
            return ShowForm(request);
        case mkColorDialog:
            return ShowColorDialog(request);
        default:
            return ShowMessageBox(request);
        }
    });
    previousCursor_ = SetCursorHook(ShowCursor);
}

TApplication::~TApplication() {
    Destroying();
    SetScreenCursor(crDefault);
    SetCursorHook(std::move(previousCursor_));
    SetModalHook(std::move(previousModal_));
    DestroyComponents();
    Screen = nullptr;
    Application = nullptr;
    if (translator_) QCoreApplication::removeTranslator(translator_.get());
    translator_.reset();
    QCoreApplication::removeTranslator(missingWords_.get());
    missingWords_.reset();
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
    LoopScope loop;
    QCoreApplication::processEvents();
}

int TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, int flags) {
    return ModalMessageBox(text, caption, flags);
}

void TApplication::Run() {
    // Before the main form shows: its first showing may open and change
    // files, and a stop asked meanwhile waits for it instead of cutting it.
    const TSessionEnd sessionEnd([this] { EndSession(); });
    // The ending lasts until the main form has closed: every box its close
    // asks answers as Escape would, without waiting for a person.
    struct EndingScope {
        ~EndingScope() { SetSessionEnding(false); }
    } ending;
    if (mainForm_ && showMainForm_ && !terminated_) mainForm_->SetVisible(true);
    LoopScope loop;
    while (!terminated_ && mainForm_) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Back at Run's own level: no box or handler is left half-way.
        if (endSession_ && mainForm_ && !QApplication::activeModalWidget()) {
            endSession_ = false;
            mainForm_->Close();
        }
    }
}

void TApplication::EndSession() {
    endSession_ = true;
    SetSessionEnding(true);
    // Nobody will answer what is open now: each takes its way out, the
    // one Escape takes, so the loops under it unwind back to Run.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || !top->isModal()) continue;
        if (auto* dialog = qobject_cast<QDialog*>(top))
            dialog->reject();
        else
            top->close();
    }
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) d->wakeUp();
}

void TApplication::Terminate() {
    terminated_ = true;
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) d->wakeUp();
}

void TApplication::ShowException(const Exception* e) {
    ModalMessageBox(e ? e->Message() : AnsiString(), Title(), MB_OK | MB_ICONSTOP);
}

void TApplication::HandleException(TObject* sender) {
    std::exception_ptr caught = std::current_exception();
    if (!caught) return;
    auto handle = [&](Exception& e) {
        if (OnException)
            OnException(sender, &e);
        else
            ShowException(&e);
    };
    try {
        std::rethrow_exception(caught);
    } catch (const EAbort&) {
        // The silent exception: it only unwinds.
    } catch (Exception& e) {
        handle(e);
    } catch (const std::exception& e) {
        Exception wrapped(e.what());
        handle(wrapped);
    } catch (...) {
        Exception wrapped("Unknown exception");
        handle(wrapped);
    }
}

void TApplication::FormClosed(TForm* form) {
    if (form == mainForm_) Terminate();
}

void TApplication::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == mainForm_) mainForm_ = nullptr;
}

bool HandlerExceptionsHandled() {
    QThread* current = QThread::currentThread();
    return Application && QCoreApplication::instance() &&
           current == QCoreApplication::instance()->thread() &&
           (gLoopDepth > 0 || current->loopLevel() > 0);
}

void HandleHandlerException(QObject* receiver) {
    if (Application) Application->HandleException(SenderOf(receiver));
}

// --- TForm ----------------------------------------------------------------------

namespace {

class FormWidget : public TBridge<QWidget> {
public:
    using TBridge<QWidget>::TBridge;

protected:
    TForm* Form() const { return static_cast<TForm*>(control); }
    void showEvent(QShowEvent* e) override {
        TBridge<QWidget>::showEvent(e);
        if (control && !e->spontaneous()) Form()->WidgetShowing();
    }
    void changeEvent(QEvent* e) override {
        TBridge<QWidget>::changeEvent(e);
        if (control && e->type() == QEvent::ActivationChange && isActiveWindow())
            Form()->WidgetActivated();
    }
    void closeEvent(QCloseEvent* e) override {
        // The form decides and hides itself; Qt only hears the answer.
        e->ignore();
        if (control) Form()->WidgetCloseAsked();
    }
};

} // namespace

TForm::TForm(TComponent* owner) : TWinControl(owner, MakeWidget<FormWidget>(this)) {
    Widget()->setWindowFlag(Qt::Window);
    // A click where no control takes the focus (a toolbar, the form's own
    // ground) leaves it where it was, as the commands that act on the
    // focused control expect.
    Widget()->setFocusPolicy(Qt::NoFocus);
    SetVisible(false);
    SetBounds(0, 0, 320, 240);
    SetColor(clBtnFace);
}

TForm::~TForm() {
    DoDestroy();
    Destroying();
    DetachWidget();
}

void TForm::DoDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    if (OnDestroy) OnDestroy(this);
}

void TForm::SetCaption(const AnsiString& value) {
    caption_ = value;
    Widget()->setWindowTitle(ToQString(value));
}

void TForm::SetClientWidth(int value) {
    SetWidth(value + Width() - ClientWidth());
}

void TForm::SetClientHeight(int value) {
    SetHeight(value + Height() - ClientHeight());
}

void TForm::SetBorderStyle(TFormBorderStyle value) {
    borderStyle_ = value;
    Widget()->setWindowFlag(Qt::FramelessWindowHint, value == bsNone);
}

void TForm::SetMenu(TMainMenu* menu) {
    menu_ = menu;
    delete menuBar_;
    menuBar_ = nullptr;
    if (menu) {
        menuBar_ = new QMenuBar(Widget());
        TMenuItem* root = menu->Items();
        for (int i = 0; i < root->Count(); ++i) {
            TMenuItem* top = root->Items(i);
            QMenu* sub = menuBar_->addMenu(ToQString(top->Caption()));
            // Filled when it opens: enabled states and captions are the current ones.
            QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, top] {
                RunHandler(sub, [sub, top] {
                    sub->clear();
                    top->FillQMenu(sub);
                });
            });
        }
        menuBar_->show();
        WidgetPlaced();
    }
    AlignControls();
}

TRect TForm::AlignRect() const {
    TRect r = ClientRect();
    if (menuBar_) r.Top = std::min(r.Bottom, menuBar_->sizeHint().height());
    return r;
}

void TForm::WidgetPlaced() {
    TWinControl::WidgetPlaced();
    if (menuBar_) menuBar_->setGeometry(0, 0, Width(), menuBar_->sizeHint().height());
}

void TForm::UpdateShortCuts() {
    for (QShortcut* s : shortcuts_)
        delete s;
    shortcuts_.clear();
    std::vector<TComponent*> pending{this};
    while (!pending.empty()) {
        TComponent* owner = pending.back();
        pending.pop_back();
        for (int i = 0; i < owner->ComponentCount(); ++i) {
            TComponent* c = owner->Components(i);
            if (!dynamic_cast<TForm*>(c)) pending.push_back(c);
            auto* action = dynamic_cast<TAction*>(c);
            if (!action || action->ShortCut() == scNone) continue;
            auto* shortcut = new QShortcut(QtKeyOfShortCut(action->ShortCut()), Widget());
            shortcut->setContext(Qt::WindowShortcut);
            // The action is owned under this form, so it outlives the short cut.
            QObject::connect(shortcut, &QShortcut::activated, shortcut, [shortcut, action] {
                RunHandler(shortcut, [action] { action->Execute(); });
            });
            shortcuts_.push_back(shortcut);
        }
    }
}

void TForm::UpdateVisibility() {
    if (Visible() && !placed_ && position_ != poDesigned && position_ != poDefault) Center();
    if (Visible()) {
        placed_ = true;
        UpdateShortCuts();
    }
    Widget()->setVisible(Visible());
}

void TForm::Center() {
    if (!Screen) return;
    TForm* over = nullptr;
    if (position_ == poOwnerFormCenter) over = dynamic_cast<TForm*>(Owner());
    // An owner that is no form hands over to the main form, as in the VCL.
    if (!over && position_ != poScreenCenter && Application) over = Application->MainForm();
    if (over == this || (over && !over->Visible())) over = nullptr;
    if (over) {
        SetBounds(over->Left() + (over->Width() - Width()) / 2,
                  over->Top() + (over->Height() - Height()) / 2, Width(), Height());
        return;
    }
    SetBounds((Screen->Width() - Width()) / 2, (Screen->Height() - Height()) / 2, Width(),
              Height());
}

void TForm::BringToFront() {
    Widget()->raise();
    Widget()->activateWindow();
}

bool TForm::Active() const {
    return Widget()->isActiveWindow();
}

void TForm::DoShow() {
    if (OnShow) OnShow(this);
}

void TForm::Activate() {
    if (OnActivate) OnActivate(this);
}

void TForm::DoClose(TCloseAction& action) {
    if (OnClose) OnClose(this, action);
}

void TForm::WidgetShowing() {
    // A modal form ran OnShow before it was handed to the hook.
    if (!modal_) DoShow();
}

void TForm::WidgetActivated() {
    Activate();
}

bool TForm::WidgetCloseAsked() {
    bool wasVisible = Visible() || modal_;
    Close();
    return wasVisible && (!Visible() || modalResult_ != mrNone);
}

void TForm::Close() {
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone) return;
    if (modal_) {
        if (modalResult_ == mrNone) modalResult_ = mrCancel;
        return;
    }
    SetVisible(false);
    if (Application) Application->FormClosed(this);
}

bool TForm::DialogKey(WORD key) {
    if (TWinControl::DialogKey(key)) return true;
    if (key != VK_ESCAPE || !modal_) return false;
    Close();
    return true;
}

TModalResult TForm::ShowModal() {
    modalResult_ = mrNone;
    TModalResult answer = mrCancel;
    try {
        const quilbase::clsFlagScope modal(modal_);
        DoShow();
        TModalRequest request;
        request.Kind = mkForm;
        request.Caption = caption_;
        request.Form = this;
        answer = ModalAnswer(request);
    } catch (...) {
        SetVisible(false);
        throw;
    }
    SetVisible(false);
    modalResult_ = answer;
    return answer;
}

namespace {

// A modal form's hold on the input: taken when the form shows, given back in
// full when it ends, however it ends (a result, a close, an exception).
class ModalHold {
public:
    explicit ModalHold(TForm& form)
        : form_(form), active_(QApplication::activeWindow()),
          focus_(active_ ? active_->focusWidget() : nullptr) {
        form_.Widget()->setWindowModality(Qt::ApplicationModal);
        form_.SetVisible(true);
    }
    ~ModalHold() {
        QWidget* widget = form_.Widget();
        // Hidden while still modal: Qt lets the other windows have their input
        // again when a modal window hides. A modality dropped first keeps the
        // window in Qt's list of modal ones, and the windows below blocked.
        quilbase::Quietly([&] { form_.SetVisible(false); });
        widget->setWindowModality(Qt::NonModal);
        // A grab the form's controls took goes with the form.
        if (QWidget* grabber = QWidget::mouseGrabber(); grabber && widget->isAncestorOf(grabber))
            grabber->releaseMouse();
        if (QWidget* grabber = QWidget::keyboardGrabber(); grabber && widget->isAncestorOf(grabber))
            grabber->releaseKeyboard();
        // The window that had the input gets it back, its focus where it was.
        if (!active_ || active_ == widget || !active_->isVisible()) return;
        if (focus_ && focus_->window() == active_ && focus_->isVisible() && focus_->isEnabled())
            focus_->setFocus(Qt::ActiveWindowFocusReason);
        active_->activateWindow();
    }
    ModalHold(const ModalHold&) = delete;
    ModalHold& operator=(const ModalHold&) = delete;

private:
    TForm& form_;
    const QPointer<QWidget> active_;
    const QPointer<QWidget> focus_;
};

} // namespace

TModalResult TForm::RunModalLoop() {
    {
        const ModalHold hold(*this);
        LoopScope loop;
        while (modalResult_ == mrNone && Visible())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return modalResult_ == mrNone ? mrCancel : modalResult_;
}

namespace {
TBeepHook gBeepHook;
} // namespace

void Beep() {
    if (gBeepHook) {
        gBeepHook();
        return;
    }
    QApplication::beep();
}

TBeepHook SetBeepHook(TBeepHook hook) {
    TBeepHook previous = std::move(gBeepHook);
    gBeepHook = std::move(hook);
    return previous;
}

int TScreen::Width() const {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 0;
}

int TScreen::Height() const {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}
