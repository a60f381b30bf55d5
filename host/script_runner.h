// Runs scripts on a worker thread, one at a time, and hands their output to
// the thread that owns the runner.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <mutex>
#include <string>

#include "output_decoder.h"

class QThread;

class ScriptRunner : public QObject {
    Q_OBJECT

public:
    explicit ScriptRunner(QObject* parent = nullptr);
    // Stops a run in progress and waits for it; its undelivered output is dropped.
    ~ScriptRunner() override;

    bool IsRunning() const { return worker_ != nullptr; }

    // Starts running `script`; does nothing while a run is in progress.
    void Start(std::string script);

    // Asks the run in progress to end; it reports "run stopped" and finishes.
    void Stop();

signals:
    // Decoded output, in order, in pieces: texts that arrive between two
    // deliveries are joined, and a large backlog is split at line breaks.
    void OutputArrived(const QString& text);
    // The run has ended and all its output has been delivered.
    void RunFinished();

private:
    static void ReceiveOutput(void* context, const char* text, std::size_t length);
    void DeliverPendingOutput();
    void FinishRun();
    void EndRun();

    QThread* worker_ = nullptr;  // set from Start until the run's output is all delivered
    bool workerDone_ = false;    // the engine has returned; output may still be pending
    // Used only by the worker during a run.
    OutputDecoder decoder_;
    // A stop request made before the engine has started the run is dropped
    // by it, so the request is repeated until the run ends.
    QTimer stopRepeater_;

    std::mutex pendingMutex_;
    QString pendingOutput_;           // guarded by pendingMutex_
    bool deliveryScheduled_ = false;  // guarded by pendingMutex_
};
