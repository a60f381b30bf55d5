// The main dialog's view inside a run: the variables pane, breakpoints in
// the script box's gutter, stepping through the parse, and the step panel.
#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTextBlock>

#include "window/brindlecombe_dlg.h"
#include "run/script_place.h"
#include "window/status_line.h"
#include "inspect/step_panel.h"
#include "inspect/variables_model.h"

using namespace Qt::StringLiterals;

namespace {

const QString kVariablesShownKey = u"Inspect/VariablesShown"_s;
constexpr int kTokenTextLimit = 40;

// The document position of byte `offset` of the run's script.
int DocumentPosition(const QTextDocument* document, std::string_view script, std::size_t offset) {
    const ScriptPlace place = PlaceOfOffset(script, offset);
    const QTextBlock block = document->findBlockByNumber(qMax(0, place.line - 1));
    if (!block.isValid()) {
        return document->characterCount() - 1;
    }
    return block.position() + qBound(0, place.column - 1, block.length() - 1);
}

}  // namespace

void CBrindlecombeDlg::InstallInspector() {
    VariablesView->setObjectName(u"VariablesView"_s);
    VariablesView->setModel(Variables);
    VariablesView->verticalHeader()->hide();
    // Fixed row heights: the view then never measures rows it does not show.
    VariablesView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    VariablesView->verticalHeader()->setDefaultSectionSize(VariablesView->fontMetrics().height() + 4);
    VariablesView->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    VariablesView->horizontalHeader()->setStretchLastSection(true);
    VariablesView->setSelectionBehavior(QAbstractItemView::SelectRows);
    VariablesView->setWordWrap(false);
    VariablesView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VariablesView->setColumnWidth(VariablesModel::NameColumn, VariablesView->fontMetrics().horizontalAdvance(u"name_of_some"_s));
    VariablesView->setColumnWidth(VariablesModel::TypeColumn, VariablesView->fontMetrics().horizontalAdvance(u"String__"_s));
    Steps->hide();
    variablesShown_ = settings_.value(kVariablesShownKey, false).toBool();
    VariablesView->setVisible(variablesShown_);

    AddCommand(u"Continue (or Run)"_s, {QKeySequence(Qt::Key_F5)}, [this] { ContinueOrRun(); });
    AddCommand(u"Step to Next Statement"_s, {QKeySequence(Qt::Key_F10)}, [this] { StepRun(StepMode::NextStatement); });
    AddCommand(u"Step to Next Reduction"_s, {QKeySequence(Qt::Key_F11)}, [this] { StepRun(StepMode::NextReduction); });
    AddCommand(u"Variables"_s, {QKeySequence(Qt::Key_F9)}, [this] { ToggleVariablesPane(); });

    connect(&pause_, &PauseController::Paused, this, &CBrindlecombeDlg::OnPaused);
    connect(ScriptText, &CodeEditor::BreakpointsChanged, this,
            [this] { pause_.SetBreakpoints(ScriptText->Breakpoints()); });
    connect(ScriptText, &CodeEditor::BreakpointMoved, this, [this](int from, int to) {
        Status->ShowMessage(to == 0 ? u"No breakpoint: no token starts at line %1 or below it, so a run cannot stop there"_s.arg(from)
                                    : u"Breakpoint set at line %2: no token starts at line %1, so a run cannot stop there"_s.arg(from).arg(to));
    });
    RefreshVariables();
    PlaceControls();
}

int CBrindlecombeDlg::InspectorWidth() const {
    if (!variablesShown_ && !Steps->isVisible()) {
        return 0;
    }
    return qMax(fontMetrics().horizontalAdvance(u'x') * 36, width() / 3);
}

void CBrindlecombeDlg::ToggleVariablesPane() {
    variablesShown_ = !variablesShown_;
    settings_.setValue(kVariablesShownKey, variablesShown_);
    VariablesView->setVisible(variablesShown_);
    PlaceControls();
}

void CBrindlecombeDlg::RefreshVariables() {
    std::vector<fennimarch::NamedVariable> variables;
    if (fennimarch::ListVariables(variables)) {
        Variables->SetVariables(std::move(variables));
    }
}

void CBrindlecombeDlg::StepRun(StepMode mode) {
    if (!runner_.IsRunning()) {
        // A run that pauses at its first statement or reduction.
        StartRun(mode, true);
        return;
    }
    // A run without an observer cannot be paused; an observed one that is
    // not paused pauses at the next such step.
    ClearPause();
    pause_.Resume(mode);
}

void CBrindlecombeDlg::ContinueOrRun() {
    if (pause_.IsPaused()) {
        ClearPause();
        pause_.Resume(StepMode::Continue);
        return;
    }
    RunButton->click();
}

void CBrindlecombeDlg::OnPaused(const PausePoint& point) {
    // Stop, closing or Restart may have released the run since it paused.
    if (!runner_.IsRunning() || !pause_.IsPaused()) {
        return;
    }
    const std::string_view script = runScript_;
    ScriptText->MarkStep(DocumentPosition(ScriptText->document(), script, point.start),
                         DocumentPosition(ScriptText->document(), script, point.start + point.length));
    const std::size_t shown = qMin<std::size_t>(point.length, kTokenTextLimit);
    const std::size_t start = qMin(point.start, script.size());
    QString token = QString::fromUtf8(script.data() + start, static_cast<qsizetype>(qMin(shown, script.size() - start)));
    if (point.length > shown) {
        token += u"\u2026"_s;
    }
    Steps->ShowPoint(point, token.replace(u"\r\n"_s, u" "_s).replace(u'\n', u' '));
    Steps->show();
    Variables->SetVariables(point.variables);
    PlaceControls();
    Status->ShowMessage(u"Paused at line %1 \u00b7 F10 statement \u00b7 F11 reduction \u00b7 F5 continue"_s.arg(point.line));
    emit RunPaused();
}

void CBrindlecombeDlg::ClearPause() {
    ScriptText->ClearStepMark();
    Steps->Clear();
    if (Steps->isVisible()) {
        Steps->hide();
        PlaceControls();
    }
}
