// Runs scripts on a worker thread, one at a time, and hands their output to
// the thread that owns the runner.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <thread>

#include "fennimarch.hpp"
#include "output/output_channel.h"
#include "profile/printed_lines.h"

class ScriptRunner : public QObject {
    Q_OBJECT

public:
    // The most output bytes that wait between the run and the owning thread.
    // While this much waits the run itself waits, so a script that prints
    // faster than the output box takes text in cannot fill memory, and a
    // stopped run never has more than this left to show.
    static constexpr std::size_t kQueueBytes = OutputChannel::kMaxWaitingBytes;
    // Output is handed on at most this often, about once a screen refresh.
    static constexpr int kDeliveryIntervalMs = 16;

    explicit ScriptRunner(QObject* parent = nullptr);
    // Stops a run in progress and waits for it; its undelivered output is dropped.
    ~ScriptRunner() override;

    // True from Start until the run's output has all been delivered.
    bool IsRunning() const { return running_; }

    // Starts running `script`; does nothing while a run is in progress.
    void Start(std::string script);

    // Asks the run in progress to end; it reports "run stopped" and finishes.
    void Stop();

    // Drops the output that the run has produced but that has not been
    // delivered yet; what the run prints afterwards is delivered as usual.
    void DiscardWaitingOutput();

    // How the last finished run ended.
    fennimarch::RunResult LastResult() const { return lastResult_; }
    // How long the engine took for the last finished run.
    double LastRunMilliseconds() const { return lastRunMs_; }
    // What each line of the last finished run printed last, and how often.
    const PrintedLines& Printed() const { return printed_; }

signals:
    // The engine's output bytes, in order, in pieces; valid during the call.
    void OutputArrived(std::string_view bytes);
    // One error line, in order with the rest of the output, and where in the
    // script its quoted token is.
    void ErrorArrived(std::string_view bytes, fennimarch::ErrorPosition position);
    // The run has ended and all its output has been delivered.
    void RunFinished();
    // The worker's word to this object's thread (connected queued): output
    // waits to be taken; the engine has returned.
    void OutputWaiting();
    void EngineReturned();

private:
    // Called by the engine on the worker thread.
    static void ReceiveOutput(void* context, const char* text, std::size_t length);
    static void ReceiveErrorPosition(void* context, const fennimarch::ErrorPosition& position);
    static void ReceivePrint(void* context, const fennimarch::PrintedLine& print);
    void ScheduleTake();
    void TakeWaitingOutput();
    void FinishRun();

    std::thread worker_;
    std::atomic<bool> engineReturned_{false};
    bool running_ = false;

    // A stop request made before the engine has started the run is dropped
    // by it, so the request is repeated until the run ends.
    QTimer stopRepeater_;
    // Output is taken on a timer, at most once a frame, which lets waiting
    // input and repaints be handled first, so the window stays responsive
    // during a flood and the box is not redrawn more often than shown.
    QTimer takeTimer_;
    QElapsedTimer sinceTake_;

    OutputChannel channel_;
    // Worker only: the position the engine gave for the error line it is
    // about to hand over, and a long text's shown part.
    bool errorPending_ = false;
    fennimarch::ErrorPosition pendingError_{};
    std::string shownPart_;
    PrintedLines printed_;  // the worker's while a run is in progress
    fennimarch::RunResult lastResult_ = fennimarch::RunResult::Accepted;
    double lastRunMs_ = 0.0;
};
