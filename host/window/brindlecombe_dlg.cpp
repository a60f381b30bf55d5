// The main dialog: it makes its parts, places them (the template's layout,
// the menu bar, the splitter, the find bar) and wires them together,
// the commands of every menu included.
#include "window/brindlecombe_dlg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>

#include "editor/bracket_match.h"
#include "editor/find_bar.h"
#include "editor/indent_keys.h"
#include "editor/line_comments.h"
#include "editor/script_highlighter.h"
#include "editor/word_completion.h"
#include "fennimarch.hpp"
#include "files/host_paths.h"
#include "files/kept_script.h"
#include "inspect/step_panel.h"
#include "inspect/variables_model.h"
#include "inspect/variables_table.h"
#include "look/code_font.h"
#include "look/text_zoom.h"
#include "output/output_file.h"
#include "window/app_icon.h"
#include "window/dialog_font.h"
#include "window/dialog_layout.h"
#include "window/focus_frame.h"
#include "window/message_log.h"
#include "window/shortcut_overlay.h"
#include "window/status_line.h"
#include "window/window_geometry.h"
#include "window/workbench_commands.h"

using namespace Qt::StringLiterals;

namespace {

const QString kRunButtonText = QStringLiteral("Run");
const QString kCleanText = QStringLiteral("Clean");
const QString kMaxOutputLinesKey = QStringLiteral("Output/MaxLines");
const QString kWrapOutputKey = QStringLiteral("Output/WrapLines");
constexpr int kFrameKnownDelayMs = 300;

// Keys that press Run (or Stop) from anywhere in the dialog, the script box
// included, where a plain Enter inserts a line break. F5 presses Run too,
// unless a run is paused (Continue or Run).
const QKeySequence kRunKeys[] = {
    QKeySequence(Qt::CTRL | Qt::Key_Return),
    QKeySequence(Qt::CTRL | Qt::Key_Enter),
};

// A window with a caption, a maximise and a close box and no help button.
// It is the program's main window, so it is a normal window rather than a
// dialog: desktops give it a task bar button of its own.
constexpr Qt::WindowFlags kDialogFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                                         Qt::WindowCloseButtonHint;

// Both boxes scroll both ways and never wrap; Tab moves to the next control
// (the script box takes it for indentation, see indent_keys.h).
void SetUpTextBox(QPlainTextEdit* box, const char* name) {
    box->setObjectName(QString::fromLatin1(name));
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setTabChangesFocus(true);
}

// The boxes take what the window gains or loses; neither side can be
// dragged away.
void SetUpSplitter(QSplitter* splitter, QWidget* boxes, InspectorColumn* column) {
    splitter->setObjectName(QStringLiteral("Splitter"));
    boxes->setObjectName(QStringLiteral("Boxes"));
    splitter->addWidget(boxes);
    splitter->addWidget(column);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setChildrenCollapsible(false);
    boxes->setMinimumWidth(column->fontMetrics().horizontalAdvance(u'x') * 24);
    column->setMinimumWidth(column->fontMetrics().horizontalAdvance(u'x') * 16);
}

// The names Ctrl+Space offers besides the language's words; none while a
// run holds the engine.
QStringList EngineVariableNames() {
    std::vector<fennimarch::NamedVariable> variables;
    QStringList names;
    if (fennimarch::ListVariables(variables)) {
        for (const fennimarch::NamedVariable& variable : variables) {
            names << QString::fromUtf8(variable.name);
        }
    }
    return names;
}

const QString kMenuBarShownKey = u"Window/MenuBarShown"_s;

}  // namespace

CBrindlecombeDlg::CBrindlecombeDlg(QWidget* parent)
    : QDialog(parent, kDialogFlags),
      settings_(SettingsFilePath(), QSettings::IniFormat),
      boxes_(new QWidget(this)),
      commandList_(new CommandList(this, [this] { ScriptText->FinishLoading(); })),
      Splitter(new QSplitter(Qt::Horizontal, this)),
      ScriptText(new CodeEditor(boxes_)),
      OutputText(new OutputView(boxes_)),
      RunButton(new QPushButton(kRunButtonText, boxes_)),
      CleanButton(new QPushButton(kCleanText, boxes_)),
      Status(new StatusLine(this)),
      Find(new FindBar(boxes_)),
      Inspector(new InspectorColumn(settings_, this)),
      AppIcon(LoadAppIcon()),
      Files(new FileSession(this, ScriptText, settings_, [this](const QString& message) { ShowStatus(message); })),
      Runs(new RunControl({ScriptText, OutputText, Status, Inspector, RunButton}, this)) {
    setWindowIcon(AppIcon);
    setFont(DialogFont());

    SetUpTextBox(ScriptText, "ScriptText");
    OutputText->setObjectName(QStringLiteral("OutputText"));
    InstallIndentKeys(ScriptText);
    new TextZoom(this, {ScriptText, OutputText}, CodeFont(font()), settings_);
    RunButton->setObjectName(QStringLiteral("RunButton"));
    CleanButton->setObjectName(QStringLiteral("CleanButton"));
    RunButton->setDefault(true);
    SetUpSplitter(Splitter, boxes_, Inspector);
    boxes_->installEventFilter(this);
    connect(Splitter, &QSplitter::splitterMoved, this, [this] {
        if (Inspector->isVisible()) {
            Inspector->RememberWidth(Splitter->sizes().at(1));
        }
    });

    setTabOrder(ScriptText, OutputText);
    setTabOrder(OutputText, RunButton);
    setTabOrder(RunButton, CleanButton);
    setTabOrder(CleanButton, Inspector->VariablesView);
    InstallMenuBar();
    RestoreWindowGeometry(this, WindowTemplateSize(), settings_);
    PlaceControls();
    if (!Inspector->isHidden()) {
        const int column = Inspector->PreferredWidth();
        Splitter->setSizes({Splitter->width() - Splitter->handleWidth() - column, column});
    }
    InstallRunShortcuts();

    connect(RunButton, &QPushButton::clicked, this, &CBrindlecombeDlg::OnRun);
    connect(CleanButton, &QPushButton::clicked, this, &CBrindlecombeDlg::OnClean);
    OutputText->SetMaxLines(settings_.value(kMaxOutputLinesKey, qint64(OutputLines::kDefaultMaxLines)).toLongLong());
    OutputText->SetWrapLines(settings_.value(kWrapOutputKey, false).toBool());
    connect(OutputText, &OutputView::WrapLinesChanged, this,
            [this](bool wrap) { settings_.setValue(kWrapOutputKey, wrap); });
    connect(Runs, &RunControl::Ended, this, &CBrindlecombeDlg::RunEnded);
    connect(Runs, &RunControl::Paused, this, &CBrindlecombeDlg::RunPaused);
    connect(Runs, &RunControl::StateChanged, this, &CBrindlecombeDlg::UpdateCommands);
    connect(Runs, &RunControl::CloseDue, this, [this] { QDialog::done(closeResult_); });

    connect(Files, &FileSession::Message, Status, &StatusLine::ShowMessage);
    connect(Files, &FileSession::Progress, Status, &StatusLine::ShowProgress);
    Files->RestoreKeptScript();
    InstallWorkbench();
    InstallInspector();
    figures_ = new RunFigures({this, ScriptText, OutputText, Status, Inspector, Runs, commandList_}, this);
    InstallFocusFrames();
    UpdateCommands();
    ScriptText->setFocus();
}

CBrindlecombeDlg::~CBrindlecombeDlg() {
    // The files object writes what the script box holds as it goes: it goes
    // before the box, which as the older child would go first.
    delete Files;
}

DialogBaseUnits CBrindlecombeDlg::BaseUnits() const { return BaseUnitsOf(fontMetrics()); }

QSize CBrindlecombeDlg::WindowTemplateSize() const {
    return TemplateSize(BaseUnits()) + QSize(0, MenuBarHeight() + Status->sizeHint().height());
}

void CBrindlecombeDlg::PlaceControls() {
    // The menu bar sits above the template's area and the status line below
    // it; the area keeps the template's layout.
    const int top = MenuBarHeight();
    const int statusHeight = Status->sizeHint().height();
    Status->setGeometry(0, height() - statusHeight, width(), statusHeight);
    menuBar_->setGeometry(0, 0, width(), top);
    Splitter->setGeometry(0, top, width(), height() - top - statusHeight);
    PlaceBoxes();
}

void CBrindlecombeDlg::PlaceBoxes() {
    const DialogLayout layout = LayOutDialog(boxes_->size(), BaseUnits());
    ScriptText->setGeometry(layout.scriptBox);
    OutputText->setGeometry(layout.outputBox);
    RunButton->setGeometry(layout.runButton);
    CleanButton->setGeometry(layout.cleanButton);
    PlaceFindBar();
}

bool CBrindlecombeDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == boxes_ && event->type() == QEvent::Resize) {
        PlaceBoxes();
    }
    return QDialog::eventFilter(watched, event);
}

void CBrindlecombeDlg::OnInspectorShown(bool shown) {
    const int handle = Splitter->handleWidth();
    const int column = Inspector->PreferredWidth();
    const int boxes = boxes_->width();
    if (!isMaximized() && !isFullScreen()) {
        // A hidden column keeps its last geometry: that is what it gives back.
        const int change = shown ? column + handle : -(Inspector->width() + handle);
        resize(qMax(minimumWidth(), width() + change), height());
        FitWindowToScreen(this, WindowTemplateSize(), WindowPlace::Fit);
    }
    if (shown) {
        // What the screen did not give is taken from the boxes, down to their least width.
        const int room = Splitter->width() - handle;
        const int columnWidth = qMin(column, room - boxes_->minimumWidth());
        Splitter->setSizes({qMax(room - columnWidth, qMin(boxes, room)), columnWidth});
    }
    PlaceControls();
}

void CBrindlecombeDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous() && !shownBefore_) {
        shownBefore_ = true;
        FitWindowToScreen(this, WindowTemplateSize(), WindowPlace::LeaveToWindowManager);
        // Once the window manager has placed and framed the window.
        QTimer::singleShot(kFrameKnownDelayMs, this,
                           [this] { FitWindowToScreen(this, WindowTemplateSize(), WindowPlace::Fit); });
    }
}

void CBrindlecombeDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceControls();
}

void CBrindlecombeDlg::InstallRunShortcuts() {
    for (const QKeySequence& keys : kRunKeys) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, RunButton, &QPushButton::click);
    }
}

void CBrindlecombeDlg::ShowStatus(const QString& message) {
    Status->ShowMessage(message);
    qWarning().noquote() << message;
}

void CBrindlecombeDlg::keyPressEvent(QKeyEvent* event) {
    // An open find or go-to bar takes Escape first, wherever the focus is.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && Find->isVisible()) {
        Find->Close();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CBrindlecombeDlg::done(int result) {
    if (!Files->MayDiscardChanges()) {
        return;
    }
    Files->KeepNow();
    RememberWindowGeometry(this, settings_);
    if (Inspector->isVisible()) {
        Inspector->RememberWidth(Splitter->sizes().at(1));
    }
    // Closes once a run in progress has ended, so that the engine is never
    // left running behind a closed window.
    closeResult_ = result;
    Runs->StopThenClose();
}

void CBrindlecombeDlg::InstallInspector() {
    connect(ScriptText, &CodeEditor::BreakpointMoved, this, [this](int from, int to) {
        Status->ShowMessage(
            to == 0
                ? u"No breakpoint: no token starts at line %1 or below it, so a run cannot stop there"_s.arg(from)
                : u"Breakpoint set at line %2: no token starts at line %1, so a run cannot stop there"_s.arg(from).arg(
                      to));
    });
    connect(Inspector, &InspectorColumn::Shown, this, &CBrindlecombeDlg::OnInspectorShown);
    PlaceControls();
}

void CBrindlecombeDlg::InstallWorkbench() {
    highlighter_ = new ScriptHighlighter(ScriptText);
    InstallBracketMatching(ScriptText, highlighter_);
    InstallWordCompletion(ScriptText, EngineVariableNames);
    overlay_ = new ShortcutOverlay(this);
    InstallCommands();
    connect(ScriptText, &QPlainTextEdit::cursorPositionChanged, this,
            [this] { Status->ShowCursor(ScriptText->CursorLine(), ScriptText->CursorColumn()); });
    Status->ShowCursor(ScriptText->CursorLine(), ScriptText->CursorColumn());
    connect(OutputText, &OutputView::ErrorActivated, this,
            [this](ScriptPlace place) { ScriptText->GoToLine(place.line, place.column); });
    for (QAbstractScrollArea* box :
         {static_cast<QAbstractScrollArea*>(ScriptText), static_cast<QAbstractScrollArea*>(OutputText)}) {
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this,
                [this, box](const QPoint& at) { ShowContextMenu(box, at); });
    }
    if (Status->Message().isEmpty()) {
        Status->ShowMessage(u"Ready \u00b7 F1 lists the keys"_s);
    }
}

void CBrindlecombeDlg::ShowContextMenu(QAbstractScrollArea* box, const QPoint& at) {
    // The box's own items (Cut, Delete, Undo) edit it without a key.
    ScriptText->FinishLoading();
    QMenu* menu = box == OutputText ? OutputText->CreateContextMenu() : ScriptText->createStandardContextMenu(at);
    // The box's own items first; a command whose key one of them has
    // already (Undo, Copy and the like) is not listed twice.
    QSet<QKeySequence> boxKeys;
    for (const QAction* own : menu->actions()) {
        for (const QKeySequence& key : own->shortcuts()) boxKeys << key;
    }
    menu->addSeparator();
    UpdateCommands();
    Files->RecentMenu();
    for (QAction* action : commandList_->Commands()) {
        const QList<QKeySequence> keys = action->shortcuts();
        if (!std::any_of(keys.begin(), keys.end(), [&](const QKeySequence& key) { return boxKeys.contains(key); })) {
            menu->addAction(action);
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(box->viewport()->mapToGlobal(at));
}

QWidget* CBrindlecombeDlg::FocusedBox() const {
    if (OutputText->hasFocus()) {
        return OutputText;
    }
    return ScriptText->hasFocus() ? ScriptText : nullptr;
}

void CBrindlecombeDlg::PlaceFindBar() {
    // Over the bottom of the box it searches, across its width.
    const QWidget* box = Find->Target() != nullptr ? Find->Target() : ScriptText;
    const QRect area = box->geometry();
    const int height = Find->sizeHint().height();
    Find->setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
    Find->raise();
}

void CBrindlecombeDlg::OpenFind(bool goToLine) {
    QWidget* box = goToLine ? ScriptText : FocusedBox();
    if (box == nullptr) {
        box = ScriptText;
    }
    if (goToLine) {
        Find->OpenGoToLine(ScriptText);
    } else {
        Find->OpenFind(box);
    }
    PlaceFindBar();
}

void CBrindlecombeDlg::ShowShortcuts() {
    // The commands come from the list; these keys belong to no command.
    overlay_->ShowFor(commandList_->Commands(), {
                                                    {u"Ctrl+wheel"_s, u"Zoom"_s},
                                                    {u"Double-click"_s, u"On an error: go to its line"_s},
                                                    {u"Esc"_s, u"Close the find bar, else the window"_s},
                                                });
}

bool CBrindlecombeDlg::SaveOutputAs(const QString& path) {
    const QString error = WriteOutputFile(path, OutputText->Bytes());
    const QString name = QFileInfo(path).fileName();
    Status->ShowMessage(error.isEmpty() ? u"Saved the output to %1"_s.arg(name)
                                        : u"Cannot save the output to %1: %2"_s.arg(name, error));
    return error.isEmpty();
}

void CBrindlecombeDlg::ChooseFileToSaveOutput() {
    const QString start = QStandardPaths::writableLocation(QStandardPaths::HomeLocation) + u"/output.txt"_s;
    const QString path =
        QFileDialog::getSaveFileName(this, u"Save Output As"_s, start, u"Text files (*.txt);;All files (*)"_s);
    if (!path.isEmpty()) {
        SaveOutputAs(path);
    }
}

void CBrindlecombeDlg::closeEvent(QCloseEvent* event) {
    // The close box goes through done() like Escape, which asks first.
    event->ignore();
    done(Rejected);
}

void CBrindlecombeDlg::InstallMenuBar() {
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(u"MenuBar"_s);
    menuBar_->setNativeMenuBar(false);  // it is part of the window's layout
    FillMenuBar(
        menuBar_, [this] { return commandList_->Commands(); },
        [this] {
            UpdateCommands();
            Files->RecentMenu();
        });
    menuBar_->setVisible(settings_.value(kMenuBarShownKey, true).toBool());
}

int CBrindlecombeDlg::MenuBarHeight() const {
    return menuBar_ == nullptr || menuBar_->isHidden() ? 0 : menuBar_->sizeHint().height();
}

void CBrindlecombeDlg::ShowMenuBar(bool shown) {
    if (shown == !menuBar_->isHidden()) {
        return;
    }
    settings_.setValue(kMenuBarShownKey, shown);
    // The area below keeps its size: the window grows or shrinks by the bar.
    const int before = MenuBarHeight();
    menuBar_->setVisible(shown);
    const int change = MenuBarHeight() - before;
    if (!isMaximized() && !isFullScreen()) {
        if (change < 0) {
            setMinimumSize(WindowTemplateSize().boundedTo(minimumSize()));
        }
        resize(width(), height() + change);
        FitWindowToScreen(this, WindowTemplateSize(), WindowPlace::Fit);
    }
    PlaceControls();
    UpdateCommands();
}

void CBrindlecombeDlg::InstallCommands() {
    CommandTargets targets;
    targets.window = this;
    targets.script = ScriptText;
    targets.output = OutputText;
    targets.runButton = RunButton;
    targets.cleanButton = CleanButton;
    targets.status = Status;
    targets.find = Find;
    targets.inspector = Inspector;
    targets.files = Files;
    targets.runs = Runs;
    targets.zoom = findChild<TextZoom*>();
    targets.focusedBox = [this] { return FocusedBox(); };
    targets.openFind = [this](bool goToLine) { OpenFind(goToLine); };
    targets.menuBarShown = [this] { return !menuBar_->isHidden(); };
    targets.showMenuBar = [this](bool shown) { ShowMenuBar(shown); };
    targets.focusNext = [this](bool next) { focusNextPrevChild(next); };
    targets.showShortcuts = [this] { ShowShortcuts(); };
    targets.saveOutput = [this] { ChooseFileToSaveOutput(); };
    targets.showAbout = [this] { ShowAbout(); };
    InstallWorkbenchCommands(*commandList_, targets);
}

void CBrindlecombeDlg::ShowAbout() {
    QMessageBox::about(this, u"About Brindlecombe"_s,
                       u"<p><b>Brindlecombe</b> %1</p><p>The desktop test host of the Fennimarch script engine: "
                       "a script box, Run, and the output of every run.</p>"_s.arg(QApplication::applicationVersion()));
}
