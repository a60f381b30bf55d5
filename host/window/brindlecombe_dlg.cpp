#include "window/brindlecombe_dlg.h"

#include <QDebug>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>

#include "inspect/variables_table.h"
#include "window/app_icon.h"
#include "look/code_font.h"
#include "window/dialog_font.h"
#include "window/dialog_layout.h"
#include "window/focus_frame.h"
#include "fennimarch.hpp"
#include "files/host_paths.h"
#include "editor/find_bar.h"
#include "editor/indent_keys.h"
#include "files/kept_script.h"
#include "window/status_line.h"
#include "look/text_zoom.h"
#include "inspect/step_panel.h"
#include "inspect/variables_model.h"
#include "window/window_geometry.h"

using namespace Qt::StringLiterals;

namespace {

const QString kRunText = QStringLiteral("Run");
const QString kCleanText = QStringLiteral("Clean");
const QString kMaxOutputLinesKey = QStringLiteral("Output/MaxLines");
const QString kWrapOutputKey = QStringLiteral("Output/WrapLines");
constexpr int kFrameKnownDelayMs = 300;

// Keys that press Run (or Stop) from anywhere in the dialog, the script box
// included, where a plain Enter inserts a line break. F5 presses Run too,
// unless a run is paused (see brindlecombe_inspect.cpp).
const QKeySequence kRunKeys[] = {
    QKeySequence(Qt::CTRL | Qt::Key_Return),
    QKeySequence(Qt::CTRL | Qt::Key_Enter),
};

// A window with a caption, a maximise and a close box and no help button.
// It is the program's main window, so it is a normal window rather than a
// dialog: desktops give it a task bar button of its own.
constexpr Qt::WindowFlags kDialogFlags = Qt::Window | Qt::CustomizeWindowHint |
                                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;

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

}  // namespace

CBrindlecombeDlg::CBrindlecombeDlg(QWidget* parent)
    : QDialog(parent, kDialogFlags),
      settings_(SettingsFilePath(), QSettings::IniFormat),
      boxes_(new QWidget(this)),
      commandList_(new CommandList(this)),
      Splitter(new QSplitter(Qt::Horizontal, this)),
      ScriptText(new CodeEditor(boxes_)),
      OutputText(new OutputView(boxes_)),
      RunButton(new QPushButton(kRunText, boxes_)),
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
    OutputText->SetMaxLines(
        settings_.value(kMaxOutputLinesKey, qint64(OutputLines::kDefaultMaxLines)).toLongLong());
    OutputText->SetWrapLines(settings_.value(kWrapOutputKey, false).toBool());
    connect(OutputText, &OutputView::WrapLinesChanged, this,
            [this](bool wrap) { settings_.setValue(kWrapOutputKey, wrap); });
    connect(Runs, &RunControl::Ended, this, &CBrindlecombeDlg::RunEnded);
    connect(Runs, &RunControl::Paused, this, &CBrindlecombeDlg::RunPaused);
    connect(Runs, &RunControl::StateChanged, this, &CBrindlecombeDlg::UpdateCommands);
    connect(Runs, &RunControl::CloseDue, this, [this] { QDialog::done(closeResult_); });

    connect(Files, &FileSession::Message, Status, &StatusLine::ShowMessage);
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
        QTimer::singleShot(kFrameKnownDelayMs, this, [this] {
            FitWindowToScreen(this, WindowTemplateSize(), WindowPlace::Fit);
        });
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
