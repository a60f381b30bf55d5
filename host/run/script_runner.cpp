/*
 * Runs the engine on a worker thread and brings its output back to the owning thread. The engine's
 * callbacks write into channel_; OutputWaiting, queued across, arms takeTimer_, and
 * TakeWaitingOutput then emits the pieces, errors apart. When the engine returns, EngineReturned
 * leads to FinishRun, which joins the worker, takes what is left and clears running_. The worker's
 * plain fields are reset before the thread starts and its results are read after the join;
 * engineReturned_ is atomic because both threads use it meanwhile.
 */
#include "run/script_runner.h"

#include <chrono>
#include <utility>

#include "fennimarch.hpp"
#include "output/long_text.h"

namespace {

constexpr std::chrono::milliseconds kStopRepeatInterval{20};

}  // namespace

ScriptRunner::ScriptRunner(QObject* parent) : QObject(parent), channel_([this] { emit OutputWaiting(); }) {
    // Queued signals, not queued calls made on the worker: a queued call's
    // slot object is handed back by a reference count inside Qt's library,
    // where thread checkers cannot see it.
    connect(this, &ScriptRunner::OutputWaiting, this, &ScriptRunner::ScheduleTake, Qt::QueuedConnection);
    connect(this, &ScriptRunner::EngineReturned, this, &ScriptRunner::FinishRun, Qt::QueuedConnection);
    stopRepeater_.setInterval(kStopRepeatInterval);
    connect(&stopRepeater_, &QTimer::timeout, this, [] { fennimarch::RequestStop(); });
    takeTimer_.setSingleShot(true);
    connect(&takeTimer_, &QTimer::timeout, this, &ScriptRunner::TakeWaitingOutput);
}

ScriptRunner::~ScriptRunner() {
    // The worker may be waiting for room that this thread would never
    // make any more.
    channel_.Abandon();
    if (worker_.joinable()) {
        // This loop blocks the thread's event loop, so stopRepeater_ cannot fire and the request
        // is repeated by hand.
        while (!engineReturned_.load()) {
            fennimarch::RequestStop();
            std::this_thread::sleep_for(kStopRepeatInterval);
        }
        worker_.join();
    }
    // The engine was given `this` as context, so the callbacks are withdrawn before the object
    // goes, and after the join, when no run can call them.
    fennimarch::SetOutputSink(nullptr, nullptr);
    fennimarch::SetErrorObserver(nullptr, nullptr);
    fennimarch::SetPrintObserver(nullptr, nullptr);
}

void ScriptRunner::Start(std::string script) {
    if (running_) {
        return;
    }
    running_ = true;
    engineReturned_ = false;
    fennimarch::SetOutputSink(&ScriptRunner::ReceiveOutput, this);
    fennimarch::SetErrorObserver(&ScriptRunner::ReceiveErrorPosition, this);
    fennimarch::SetPrintObserver(&ScriptRunner::ReceivePrint, this);
    errorPending_ = false;
    printed_.Clear();
    channel_.Reset();
    worker_ = std::thread([this, script = std::move(script)] {
        const auto began = std::chrono::steady_clock::now();
        lastResult_ = fennimarch::RunScript(script);
        lastRunMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
        // Set after the result and time are stored, and before the signal, so a Stop that comes
        // before FinishRun already sees there is nothing left to stop.
        engineReturned_ = true;
        emit EngineReturned();
    });
}

void ScriptRunner::Stop() {
    if (!running_ || engineReturned_.load()) {
        return;
    }
    fennimarch::RequestStop();
    stopRepeater_.start();
}

void ScriptRunner::DiscardWaitingOutput() { channel_.Discard(); }

void ScriptRunner::ReceiveErrorPosition(void* context, const fennimarch::ErrorPosition& position) {
    auto* runner = static_cast<ScriptRunner*>(context);
    runner->errorPending_ = true;
    // Copied and kept until the next ReceiveOutput, which is how a position is paired with its
    // error text.
    runner->pendingError_ = position;
}

void ScriptRunner::ReceivePrint(void* context, const fennimarch::PrintedLine& print) {
    static_cast<ScriptRunner*>(context)->printed_.Add(print.line, print.text);
}

void ScriptRunner::ReceiveOutput(void* context, const char* text, std::size_t length) {
    auto* runner = static_cast<ScriptRunner*>(context);
    // Reading the mark also clears it, so one reported position applies to one text.
    const bool isError = std::exchange(runner->errorPending_, false);
    std::string_view bytes(text, length);
    if (length > kMaxShownTextBytes) {
        runner->shownPart_.clear();
        AppendShownPart(runner->shownPart_, bytes);
        // The view now points into shownPart_, a member, so the bytes outlive this block and are
        // still there for the write.
        bytes = runner->shownPart_;
    }
    runner->channel_.Write(bytes, isError ? &runner->pendingError_ : nullptr);
}

void ScriptRunner::ScheduleTake() {
    // The take already due will cover this output too.
    if (takeTimer_.isActive()) {
        return;
    }
    // Before the first take the full interval counts as elapsed, giving no delay. Later, 5 ms
    // since the last take means a wait of 11, and 40 ms means none.
    const qint64 since = sinceTake_.isValid() ? sinceTake_.elapsed() : kDeliveryIntervalMs;
    takeTimer_.start(static_cast<int>(qMax<qint64>(0, kDeliveryIntervalMs - since)));
}

void ScriptRunner::TakeWaitingOutput() {
    sinceTake_.start();
    channel_.Take([this](std::string_view bytes, const fennimarch::ErrorPosition* error) {
        if (error != nullptr) {
            emit ErrorArrived(bytes, *error);
        } else {
            emit OutputArrived(bytes);
        }
    });
}

void ScriptRunner::FinishRun() {
    stopRepeater_.stop();
    // Needed before another Start as well: assigning to a std::thread that is still joinable ends
    // the program.
    worker_.join();
    TakeWaitingOutput();  // everything the run printed has arrived by now
    // Cleared after the last delivery but before the signal, so a slot of RunFinished can start
    // the next run.
    running_ = false;
    emit RunFinished();
}
