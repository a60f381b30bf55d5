#include "window/status_line.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

constexpr int kTickMs = 100;

QString Duration(qint64 milliseconds) {
    if (milliseconds < 1000) {
        return QStringLiteral("%1 ms").arg(milliseconds);
    }
    return QStringLiteral("%1 s").arg(static_cast<double>(milliseconds) / 1000.0, 0, 'f', 1);
}

QString Outcome(const RunSummary& summary) {
    using fennimarch::RunResult;
    switch (summary.result) {
        case RunResult::Accepted: return QStringLiteral("Accepted");
        case RunResult::SyntaxError:
            return summary.syntaxErrorLine > 0 ? QStringLiteral("Syntax error at line %1").arg(summary.syntaxErrorLine)
                                               : QStringLiteral("Syntax error");
        case RunResult::StackOverflow: return QStringLiteral("Stack limit reached");
        case RunResult::Stopped: return QStringLiteral("Stopped");
        case RunResult::OutOfMemory: return QStringLiteral("Out of memory");
        case RunResult::Refused: return QStringLiteral("Not run: the engine was busy");
    }
    return QString();
}

}  // namespace

QString DescribeRunEnd(const RunSummary& summary) {
    return QStringLiteral("%1 \u00b7 %2 \u00b7 %3 %4")
        .arg(Outcome(summary), Duration(summary.milliseconds))
        .arg(summary.lines)
        .arg(summary.lines == 1 ? QStringLiteral("line") : QStringLiteral("lines"));
}

QString DescribeRunning(qint64 milliseconds) { return QStringLiteral("Running %1").arg(Duration(milliseconds)); }

StatusLine::StatusLine(QWidget* parent)
    : QWidget(parent), message_(new QLabel(this)), cursor_(new QLabel(this)) {
    setObjectName(QStringLiteral("StatusLine"));
    message_->setObjectName(QStringLiteral("StatusMessage"));
    cursor_->setObjectName(QStringLiteral("StatusCursor"));
    message_->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(message_, 1);
    layout->addWidget(cursor_);
    ticker_.setInterval(kTickMs);
    connect(&ticker_, &QTimer::timeout, this, [this] { message_->setText(DescribeRunning(elapsed_.elapsed())); });
    ShowCursor(1, 1);
}

void StatusLine::ShowRunStarted() {
    elapsed_.start();
    message_->setText(DescribeRunning(0));
    ticker_.start();
}

void StatusLine::ShowRunEnded(RunSummary summary) {
    ticker_.stop();
    if (summary.milliseconds == 0 && elapsed_.isValid()) {
        summary.milliseconds = elapsed_.elapsed();
    }
    message_->setText(DescribeRunEnd(summary));
}

void StatusLine::ShowMessage(const QString& text) {
    ticker_.stop();
    message_->setText(text);
}

void StatusLine::ShowCursor(int line, int column) { cursor_->setText(QStringLiteral("Ln %1, Col %2").arg(line).arg(column)); }

QString StatusLine::Message() const { return message_->text(); }

QString StatusLine::CursorText() const { return cursor_->text(); }
