#include "script_runner.h"

#include <QThread>
#include <chrono>
#include <utility>

#include "fennimarch.h"

namespace {

constexpr std::chrono::milliseconds kStopRepeatInterval{20};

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
    if (worker_ == nullptr) {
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
    QString text;
    {
        std::lock_guard lock(pendingMutex_);
        text.swap(pendingOutput_);
        deliveryScheduled_ = false;
    }
    if (!text.isEmpty()) {
        emit OutputArrived(text);
    }
}

void ScriptRunner::FinishRun() {
    stopRepeater_.stop();
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    DeliverPendingOutput();
    emit RunFinished();
}
