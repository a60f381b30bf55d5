#include "script_runner.h"

#include <QThread>
#include <chrono>
#include <utility>

#include "fennimarch.h"

namespace {

constexpr std::chrono::milliseconds kStopRepeatInterval{20};

// The most characters put into the output box in one go. A script can print
// faster than the box takes text in; handing it over in pieces of this size
// lets input and repaints in between, so the window stays responsive.
constexpr qsizetype kDeliveryChars = 64 * 1024;

// Removes and returns the first piece of `pending`: at most kDeliveryChars,
// ending after a line break where the piece has one, never inside a
// surrogate pair.
QString TakePiece(QString& pending) {
    if (pending.size() <= kDeliveryChars) {
        return std::exchange(pending, QString());
    }
    qsizetype length = pending.lastIndexOf(u'\n', kDeliveryChars - 1) + 1;
    if (length == 0) {
        length = kDeliveryChars;
        if (pending.at(length - 1).isHighSurrogate()) {
            --length;
        }
    }
    QString piece = pending.left(length);
    pending.remove(0, length);
    return piece;
}

}  // namespace

ScriptRunner::ScriptRunner(QObject* parent) : QObject(parent) {
    stopRepeater_.setInterval(kStopRepeatInterval);
    connect(&stopRepeater_, &QTimer::timeout, this, [] { fennimarch::RequestStop(); });
}

ScriptRunner::~ScriptRunner() {
    if (worker_ != nullptr) {
        worker_->disconnect(this);
        while (!worker_->wait(kStopRepeatInterval)) {
            fennimarch::RequestStop();
        }
        delete worker_;
        worker_ = nullptr;
    }
    fennimarch::SetOutputSink(nullptr, nullptr);
}

void ScriptRunner::Start(std::string script) {
    if (worker_ != nullptr) {
        return;
    }
    fennimarch::SetOutputSink(&ScriptRunner::ReceiveOutput, this);
    worker_ = QThread::create([script = std::move(script)] { fennimarch::RunScript(script); });
    connect(worker_, &QThread::finished, this, &ScriptRunner::FinishRun);
    worker_->start();
}

void ScriptRunner::Stop() {
    if (worker_ == nullptr || workerDone_) {
        return;
    }
    fennimarch::RequestStop();
    stopRepeater_.start();
}

// Called by the engine on the worker thread.
void ScriptRunner::ReceiveOutput(void* context, const char* text, std::size_t length) {
    auto* runner = static_cast<ScriptRunner*>(context);
    const QString decoded = runner->decoder_.Decode(std::string_view(text, length));
    std::lock_guard lock(runner->pendingMutex_);
    runner->pendingOutput_.append(decoded);
    if (!runner->deliveryScheduled_) {
        runner->deliveryScheduled_ = true;
        QMetaObject::invokeMethod(runner, &ScriptRunner::DeliverPendingOutput, Qt::QueuedConnection);
    }
}

void ScriptRunner::DeliverPendingOutput() {
    QString piece;
    bool more = false;
    {
        std::lock_guard lock(pendingMutex_);
        piece = TakePiece(pendingOutput_);
        more = !pendingOutput_.isEmpty();
        deliveryScheduled_ = more;
    }
    if (more) {
        // A zero timer, unlike a posted call, lets waiting input and repaints
        // be handled first.
        QTimer::singleShot(0, this, &ScriptRunner::DeliverPendingOutput);
    }
    if (!piece.isEmpty()) {
        emit OutputArrived(piece);
    }
    if (!more && workerDone_) {
        EndRun();
    }
}

void ScriptRunner::FinishRun() {
    stopRepeater_.stop();
    worker_->wait();
    workerDone_ = true;
    bool delivering = false;
    {
        std::lock_guard lock(pendingMutex_);
        delivering = deliveryScheduled_;
    }
    if (!delivering) {  // all output is in; otherwise the last delivery ends the run
        EndRun();
    }
}

void ScriptRunner::EndRun() {
    delete worker_;
    worker_ = nullptr;
    workerDone_ = false;
    emit RunFinished();
}
