// Runs scripts on a worker thread, one at a time, and hands their output to
// the thread that owns the runner.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "output_decoder.h"

class ScriptRunner : public QObject {
    Q_OBJECT

public:
    explicit ScriptRunner(QObject* parent = nullptr);
    // Stops a run in progress and waits for it; its undelivered output is dropped.
    ~ScriptRunner() override;

    // True from Start until the run's output has all been delivered.
    bool IsRunning() const { return running_; }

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
    // Called by the engine on the worker thread.
    static void ReceiveOutput(void* context, const char* text, std::size_t length);
    void TakeArrivedOutput();
    void DeliverPiece();
    void FinishRun();
    void EndRunOnceDelivered();

    std::thread worker_;
    std::atomic<bool> engineReturned_{false};
    bool running_ = false;
    bool workerJoined_ = false;

    // A stop request made before the engine has started the run is dropped
    // by it, so the request is repeated until the run ends.
    QTimer stopRepeater_;

    // Bytes from the worker, not yet taken by the owning thread.
    std::mutex arrivedMutex_;
    std::string arrivedBytes_;     // guarded by arrivedMutex_
    bool takeScheduled_ = false;   // guarded by arrivedMutex_

    // Owning thread only: decoded output not yet handed over.
    OutputDecoder decoder_;
    QString backlog_;
    bool pieceScheduled_ = false;
};
