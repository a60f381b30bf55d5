#include "run/pause_controller.h"

#include <cstring>

using fennimarch::Step;

void LoopPasses::Step(const fennimarch::Step& step) {
    if (step.kind == Step::Kind::Reduction) {
        if (std::strcmp(step.rule, "WhileStatement") == 0 && !open_.empty()) {
            closed_ = open_.back();
            open_.pop_back();
            justClosed_ = true;
        }
        return;
    }
    if (std::strcmp(step.symbol, "WHILE") == 0) {
        const bool again = justClosed_ && closed_.start == step.start;
        open_.push_back({step.start, again ? closed_.passes + 1 : 1});
    }
    justClosed_ = false;
}

PauseController::PauseController(QObject* parent) : QObject(parent) {
    // A queued signal, not a queued call made on the run's thread, as the
    // runner's word that output waits.
    connect(this, &PauseController::PauseWaiting, this, &PauseController::DeliverPause, Qt::QueuedConnection);
}

PauseController::~PauseController() { PrepareUnobservedRun(); }

void PauseController::SetBreakpoints(const std::set<int>& lines) {
    std::lock_guard lock(mutex_);
    breakpoints_ = lines;
}

bool PauseController::PrepareRun(StepMode mode) {
    if (!fennimarch::SetStepObserver(&PauseController::Observe, this)) return false;
    std::lock_guard lock(mutex_);
    mode_ = mode;
    paused_ = false;
    released_ = false;
    loops_ = LoopPasses();
    lastLine_ = 0;
    lastStart_ = 0;
    return true;
}

bool PauseController::PrepareUnobservedRun() { return fennimarch::SetStepObserver(nullptr, nullptr); }

bool PauseController::IsPaused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

void PauseController::Resume(StepMode mode) {
    {
        std::lock_guard lock(mutex_);
        mode_ = mode;
        paused_ = false;
    }
    resumed_.notify_all();
}

void PauseController::Release() {
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        paused_ = false;
    }
    resumed_.notify_all();
}

void PauseController::Observe(void* context, const Step& step) {
    auto* controller = static_cast<PauseController*>(context);
    controller->loops_.Step(step);
    if (controller->ShouldPause(step)) controller->Pause(step);
}

bool PauseController::ShouldPause(const Step& step) {
    bool entersLine = false;
    if (step.kind == Step::Kind::TokenRead) {
        // The first token read on a line, also when the scanner has moved
        // back to it (the next pass of a loop written on one line).
        entersLine = step.line != lastLine_ || step.start < lastStart_;
        lastLine_ = step.line;
        lastStart_ = step.start;
    }
    std::lock_guard lock(mutex_);
    if (released_) return false;
    if (step.kind == Step::Kind::TokenRead) {
        return (entersLine && breakpoints_.contains(step.line)) ||
               (mode_ == StepMode::NextStatement && step.statementStart);
    }
    return mode_ == StepMode::NextReduction;
}

void PauseController::Pause(const Step& step) {
    PausePoint point;
    point.kind = step.kind;
    point.start = step.start;
    point.length = step.length;
    point.line = step.line;
    point.symbol = QString::fromLatin1(step.symbol);
    point.rule = step.rule != nullptr ? QString::fromLatin1(step.rule) : QString();
    point.state = step.state;
    point.loopPass = loops_.Current();
    point.stackDepth = step.stackDepth;
    fennimarch::ListVariables(point.variables);  // allowed here: the run is paused on this thread
    std::unique_lock lock(mutex_);
    if (released_) return;
    paused_ = true;
    // The point goes over under the mutex, not inside the queued call: that
    // call's data crosses threads inside Qt's event queue, whose locks
    // thread checkers cannot see.
    pausedAt_ = std::move(point);
    emit PauseWaiting();
    resumed_.wait(lock, [this] { return !paused_; });
}

void PauseController::DeliverPause() {
    std::optional<PausePoint> point;
    {
        std::lock_guard lock(mutex_);
        point.swap(pausedAt_);
    }
    if (point) emit Paused(*point);
}
