#include "script_runner.h"

#include <chrono>
#include <utility>

#include "fennimarch.h"

namespace {

constexpr std::chrono::milliseconds kStopRepeatInterval{20};

// The most characters put into the output box in one go. A script can print
// faster than the box takes text in; handing it over in pieces of this size
// lets input and repaints in between, so the window stays responsive.
constexpr qsizetype kPieceChars = 64 * 1024;

// Removes and returns the first piece of `backlog`: at most kPieceChars,
// ending after a line break where the piece has one, never inside a
// surrogate pair.
QString TakePiece(QString& backlog) {
    if (backlog.size() <= kPieceChars) {
        return std::exchange(backlog, QString());
    }
    qsizetype length = backlog.lastIndexOf(u'\n', kPieceChars - 1) + 1;
    if (length == 0) {
        length = kPieceChars;
        if (backlog.at(length - 1).isHighSurrogate()) {
            --length;
        }
    }
    QString piece = backlog.left(length);
    backlog.remove(0, length);
    return piece;
}

}  // namespace

ScriptRunner::ScriptRunner(QObject* parent) : QObject(parent) {
    stopRepeater_.setInterval(kStopRepeatInterval);
    connect(&stopRepeater_, &QTimer::timeout, this, [] { fennimarch::RequestStop(); });
}

ScriptRunner::~ScriptRunner() {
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
    workerJoined_ = false;
    engineReturned_ = false;
    fennimarch::SetOutputSink(&ScriptRunner::ReceiveOutput, this);
    worker_ = std::thread([this, script = std::move(script)] {
        fennimarch::RunScript(script);
        engineReturned_ = true;
        QMetaObject::invokeMethod(this, &ScriptRunner::FinishRun, Qt::QueuedConnection);
    });
}

void ScriptRunner::Stop() {
    if (!running_ || workerJoined_) {
        return;
    }
    fennimarch::RequestStop();
    stopRepeater_.start();
}

void ScriptRunner::ReceiveOutput(void* context, const char* text, std::size_t length) {
    auto* runner = static_cast<ScriptRunner*>(context);
    std::lock_guard lock(runner->arrivedMutex_);
    runner->arrivedBytes_.append(text, length);
    if (!runner->takeScheduled_) {
        runner->takeScheduled_ = true;
        QMetaObject::invokeMethod(runner, &ScriptRunner::TakeArrivedOutput, Qt::QueuedConnection);
    }
}

void ScriptRunner::TakeArrivedOutput() {
    std::string bytes;
    {
        std::lock_guard lock(arrivedMutex_);
        bytes.swap(arrivedBytes_);
        takeScheduled_ = false;
    }
    backlog_ += decoder_.Decode(bytes);
    if (!pieceScheduled_) {
        DeliverPiece();
    }
}

void ScriptRunner::DeliverPiece() {
    const QString piece = TakePiece(backlog_);
    pieceScheduled_ = !backlog_.isEmpty();
    if (pieceScheduled_) {
        // A zero timer, unlike a posted call, lets waiting input and repaints
        // be handled first.
        QTimer::singleShot(0, this, &ScriptRunner::DeliverPiece);
    }
    if (!piece.isEmpty()) {
        emit OutputArrived(piece);
    }
    EndRunOnceDelivered();
}

void ScriptRunner::FinishRun() {
    stopRepeater_.stop();
    worker_.join();
    workerJoined_ = true;
    TakeArrivedOutput();  // everything the run printed has arrived by now
}

void ScriptRunner::EndRunOnceDelivered() {
    if (!running_ || !workerJoined_ || pieceScheduled_) {
        return;
    }
    running_ = false;
    emit RunFinished();
}
