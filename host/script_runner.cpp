/*
 * Runs the engine on a worker thread and passes its output through waitingBytes_, a string guarded
 * by queueMutex_. ReceiveOutput appends on the worker and waits there while the string is full;
 * TakeWaitingOutput empties it on the owning thread, wakes the worker, decodes and emits.
 * takeScheduled_ keeps a single take pending at a time. FinishRun joins the worker and makes a
 * last take before it clears running_.
 */
#include "script_runner.h"

#include <chrono>
#include <utility>

#include "fennimarch.h"

namespace {

constexpr std::chrono::milliseconds kStopRepeatInterval{20};

}  // namespace

ScriptRunner::ScriptRunner(QObject* parent) : QObject(parent) {
    stopRepeater_.setInterval(kStopRepeatInterval);
    connect(&stopRepeater_, &QTimer::timeout, this, [] { fennimarch::RequestStop(); });
    takeTimer_.setSingleShot(true);
    // A zero interval fires once the events already waiting have been handled, so input gets its
    // turn between takes.
    takeTimer_.setInterval(0);
    connect(&takeTimer_, &QTimer::timeout, this, &ScriptRunner::TakeWaitingOutput);
}

ScriptRunner::~ScriptRunner() {
    {
        // The worker may be waiting for room that this thread would never
        // make any more.
        std::lock_guard lock(queueMutex_);
        // Set under the mutex, so the worker cannot test the flag, miss the wake-up and then sleep
        // on.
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
}

void ScriptRunner::Start(std::string script) {
    if (running_) {
        return;
    }
    running_ = true;
    engineReturned_ = false;
    fennimarch::SetOutputSink(&ScriptRunner::ReceiveOutput, this);
    worker_ = std::thread([this, script = std::move(script)] {
        fennimarch::RunScript(script);
        engineReturned_ = true;
        // Queued to the owning thread, because FinishRun joins the worker and a thread cannot join
        // itself.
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
    }
    queueHasRoom_.notify_one();
    // The dropped bytes leave a gap, so decoding starts afresh with what comes after it.
    decoder_ = OutputDecoder();
}

void ScriptRunner::ReceiveOutput(void* context, const char* text, std::size_t length) {
    auto* runner = static_cast<ScriptRunner*>(context);
    std::unique_lock lock(runner->queueMutex_);
    // Room is tested before the text is added, so one text can carry the string past kQueueBytes
    // by its own length. A text larger than the whole queue therefore still gets through.
    runner->queueHasRoom_.wait(lock, [runner] {
        return runner->abandoned_ || runner->waitingBytes_.size() < kQueueBytes;
    });
    if (runner->abandoned_) {
        // The text is dropped, which lets the engine go on and see the stop request.
        return;
    }
    runner->waitingBytes_.append(text, length);
    if (!runner->takeScheduled_) {
        runner->takeScheduled_ = true;
        // A QTimer must be started from its own thread, so the worker queues the call.
        QMetaObject::invokeMethod(&runner->takeTimer_, qOverload<>(&QTimer::start),
                                  Qt::QueuedConnection);
    }
}

void ScriptRunner::TakeWaitingOutput() {
    std::string bytes;
    {
        std::lock_guard lock(queueMutex_);
        // Swapping keeps the lock short: decoding and the slots of OutputArrived run without it,
        // while the worker can already write again.
        bytes.swap(waitingBytes_);
        // Cleared under the same lock as the swap, so bytes added afterwards schedule a take of
        // their own.
        takeScheduled_ = false;
    }
    queueHasRoom_.notify_one();
    const QString text = decoder_.Decode(bytes);
    // Empty after a discard, for one, when a take was still pending.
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
