#include "run/script_runner.h"

#include <chrono>
#include <utility>

#include "fennimarch.h"
#include "output/long_text.h"

namespace {

constexpr std::chrono::milliseconds kStopRepeatInterval{20};

}  // namespace

ScriptRunner::ScriptRunner(QObject* parent) : QObject(parent) {
    stopRepeater_.setInterval(kStopRepeatInterval);
    connect(&stopRepeater_, &QTimer::timeout, this, [] { fennimarch::RequestStop(); });
    takeTimer_.setSingleShot(true);
    takeTimer_.setInterval(0);
    connect(&takeTimer_, &QTimer::timeout, this, &ScriptRunner::TakeWaitingOutput);
}

ScriptRunner::~ScriptRunner() {
    {
        // The worker may be waiting for room that this thread would never
        // make any more.
        std::lock_guard lock(queueMutex_);
        abandoned_ = true;
    }
    queueHasRoom_.notify_all();
    if (worker_.joinable()) {
        while (!engineReturned_.load()) {
            fennimarch::RequestStop();
            std::this_thread::sleep_for(kStopRepeatInterval);
        }
        worker_.join();
    }
    fennimarch::SetOutputSink(nullptr, nullptr);
    fennimarch::SetErrorObserver(nullptr, nullptr);
}

void ScriptRunner::Start(std::string script) {
    if (running_) {
        return;
    }
    running_ = true;
    engineReturned_ = false;
    fennimarch::SetOutputSink(&ScriptRunner::ReceiveOutput, this);
    fennimarch::SetErrorObserver(&ScriptRunner::ReceiveErrorPosition, this);
    errorPending_ = false;
    worker_ = std::thread([this, script = std::move(script)] {
        lastResult_ = fennimarch::RunScript(script);
        engineReturned_ = true;
        QMetaObject::invokeMethod(this, &ScriptRunner::FinishRun, Qt::QueuedConnection);
    });
}

void ScriptRunner::Stop() {
    if (!running_ || engineReturned_.load()) {
        return;
    }
    fennimarch::RequestStop();
    stopRepeater_.start();
}

void ScriptRunner::DiscardWaitingOutput() {
    {
        std::lock_guard lock(queueMutex_);
        waitingBytes_.clear();
        waitingErrors_.clear();
    }
    queueHasRoom_.notify_one();
    decoder_ = OutputDecoder();
}

void ScriptRunner::ReceiveErrorPosition(void* context, const fennimarch::ErrorPosition& position) {
    auto* runner = static_cast<ScriptRunner*>(context);
    runner->errorPending_ = true;
    runner->pendingError_ = position;
}

void ScriptRunner::ReceiveOutput(void* context, const char* text, std::size_t length) {
    auto* runner = static_cast<ScriptRunner*>(context);
    const bool isError = std::exchange(runner->errorPending_, false);
    std::unique_lock lock(runner->queueMutex_);
    runner->queueHasRoom_.wait(lock, [runner] {
        return runner->abandoned_ || runner->waitingBytes_.size() < kQueueBytes;
    });
    if (runner->abandoned_) {
        return;
    }
    const std::size_t start = runner->waitingBytes_.size();
    AppendShownPart(runner->waitingBytes_, std::string_view(text, length));
    if (isError) {
        runner->waitingErrors_.push_back(
            {start, runner->waitingBytes_.size() - start, runner->pendingError_});
    }
    if (!runner->takeScheduled_) {
        runner->takeScheduled_ = true;
        QMetaObject::invokeMethod(&runner->takeTimer_, qOverload<>(&QTimer::start),
                                  Qt::QueuedConnection);
    }
}

void ScriptRunner::TakeWaitingOutput() {
    std::string bytes;
    std::vector<ErrorMark> errors;
    {
        std::lock_guard lock(queueMutex_);
        bytes.swap(waitingBytes_);
        errors.swap(waitingErrors_);
        takeScheduled_ = false;
    }
    queueHasRoom_.notify_one();
    std::size_t delivered = 0;
    for (const ErrorMark& error : errors) {
        Deliver(bytes, delivered, error.offset);
        const QString text = decoder_.Decode(std::string_view(bytes).substr(error.offset, error.length));
        emit ErrorArrived(text, error.position);
        delivered = error.offset + error.length;
    }
    Deliver(bytes, delivered, bytes.size());
}

void ScriptRunner::Deliver(const std::string& bytes, std::size_t from, std::size_t to) {
    if (from >= to) {
        return;
    }
    const QString text = decoder_.Decode(std::string_view(bytes).substr(from, to - from));
    if (!text.isEmpty()) {
        emit OutputArrived(text);
    }
}

void ScriptRunner::FinishRun() {
    stopRepeater_.stop();
    worker_.join();
    TakeWaitingOutput();  // everything the run printed has arrived by now
    running_ = false;
    emit RunFinished();
}
