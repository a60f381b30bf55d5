/*
 * Shows one message, cut in the middle when too long, beside the cursor's position. ShowRunStarted
 * starts a stopwatch and a timer whose ticks rewrite the message with the time so far;
 * ShowRunEnded, ShowMessage and ShowProgress each stop the timer first, or its next tick would
 * overwrite their text. Record is the one way into the log, so ticks and progress stay out of it.
 * The heights come from the font's drawn extent, which the message label and the line's size hints
 * share.
 */
#include "window/status_line.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

constexpr int kTickMs = 100;
constexpr int kVerticalPadding = 2;

// 999 gives "999 ms", 1000 gives "1.0 s" and 1234 gives "1.2 s".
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
    // Reached only by a value outside the cases above; without a default case a compiler can warn
    // when a new result is not handled.
    return QString();
}

// How far text of these metrics reaches below its baseline: some faces
// report less than their underscores and descenders are drawn with, so the
// drawn extent of the letters that reach furthest counts as well.
int DepthBelowBaseline(const QFontMetrics& metrics) {
    const QRect drawn = metrics.boundingRect(QStringLiteral("gjpqy_|"));
    // The baseline is at y 0 and bottom() is the last row inside the rectangle, hence the 1:
    // letters drawn down to row 4 need 5 rows, which win over a descent of 3.
    return qMax(metrics.descent(), qMax(drawn.bottom() + 1, metrics.underlinePos() + metrics.lineWidth()));
}

int TextHeight(const QFontMetrics& metrics) { return metrics.ascent() + DepthBelowBaseline(metrics); }

}  // namespace

// A label that draws its text cut in the middle ("Cannot open /very/…/x.fm")
// when the line is too narrow, with the whole text as its tooltip.
class ElidedLabel : public QWidget {
public:
    explicit ElidedLabel(QWidget* parent) : QWidget(parent) {}

    void SetText(const QString& text) {
        text_ = text;
        UpdateToolTip();
        update();
    }
    const QString& Text() const { return text_; }
    QString Shown() const { return fontMetrics().elidedText(text_, Qt::ElideMiddle, width()); }

    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text_), TextHeight(fontMetrics())}; }
    // No least width, so a long message is cut instead of holding the window wide.
    QSize minimumSizeHint() const override { return {0, TextHeight(fontMetrics())}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        // The baseline placed by the text's true extent, not by the face's
        // own figures, which may leave underscores below the widget.
        const QFontMetrics metrics = fontMetrics();
        // With a height of 20, an ascent of 12 and a depth of 4, the baseline lands at 2 + 12 = 14
        // and the text ends at 18.
        const int baseline = (height() - TextHeight(metrics)) / 2 + metrics.ascent();
        painter.drawText(QPoint(0, baseline), Shown());
    }
    // The width decides whether the text is cut, so the tooltip is set anew here as well as on new
    // text.
    void resizeEvent(QResizeEvent*) override { UpdateToolTip(); }

private:
    void UpdateToolTip() { setToolTip(Shown() == text_ ? QString() : text_); }

    QString text_;
};

QString DescribeRunEnd(const RunSummary& summary, const QString& note) {
    // A syntax error is an error line of its own, also when the engine
    // prints no other.
    const int errors = summary.result == fennimarch::RunResult::SyntaxError ? qMax(1, summary.errors) : summary.errors;
    QString text = Outcome(summary);
    if (errors > 0) {
        text += QStringLiteral(" \u00b7 %1 %2")
                    .arg(errors)
                    .arg(errors == 1 ? QStringLiteral("error") : QStringLiteral("errors"));
    }
    text += QStringLiteral(" \u00b7 %1 \u00b7 %2 %3")
                .arg(Duration(summary.milliseconds))
                .arg(summary.lines)
                .arg(summary.lines == 1 ? QStringLiteral("line") : QStringLiteral("lines"));
    return note.isEmpty() ? text : text + QStringLiteral(" \u00b7 ") + note;
}

QString DescribeRunning(qint64 milliseconds) { return QStringLiteral("Running %1").arg(Duration(milliseconds)); }

StatusLine::StatusLine(QWidget* parent) : QWidget(parent), message_(new ElidedLabel(this)), cursor_(new QLabel(this)) {
    setObjectName(QStringLiteral("StatusLine"));
    message_->setObjectName(QStringLiteral("StatusMessage"));
    cursor_->setObjectName(QStringLiteral("StatusCursor"));
    cursor_->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, kVerticalPadding, 4, kVerticalPadding);
    layout->addWidget(message_, 1);
    layout->addWidget(cursor_);
    ticker_.setInterval(kTickMs);
    connect(&ticker_, &QTimer::timeout, this, [this] { message_->SetText(DescribeRunning(elapsed_.elapsed())); });
    ShowCursor(1, 1);
}

QSize StatusLine::sizeHint() const {
    // Text 16 high makes a line of 20; the layout's own height is not used.
    return {QWidget::sizeHint().width(), TextHeight(fontMetrics()) + 2 * kVerticalPadding};
}

QSize StatusLine::minimumSizeHint() const { return {0, sizeHint().height()}; }

void StatusLine::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The height hints depend on the font, so the parent's layout has to ask for them again.
        updateGeometry();
    }
}

void StatusLine::Record(const QString& text) {
    message_->SetText(text);
    log_.push_back({QDateTime::currentDateTime(), text});
    // The 501st message drops the oldest, and the new one is still last for the signal.
    if (log_.size() > kLogLength) {
        log_.pop_front();
    }
    emit Logged(log_.back());
}

void StatusLine::ShowRunStarted() {
    elapsed_.start();
    message_->SetText(DescribeRunning(0));
    ticker_.start();
}

void StatusLine::ShowRunEnded(RunSummary summary, const QString& note) {
    ticker_.stop();
    // Zero means the summary brought no time; without an earlier ShowRunStarted the stopwatch is
    // invalid and the time stays 0.
    if (summary.milliseconds == 0 && elapsed_.isValid()) {
        summary.milliseconds = elapsed_.elapsed();
    }
    Record(DescribeRunEnd(summary, note));
}

void StatusLine::ShowMessage(const QString& text) {
    ticker_.stop();
    Record(text);
}

void StatusLine::ShowProgress(const QString& text) {
    ticker_.stop();
    message_->SetText(text);
}

void StatusLine::ShowCursor(int line, int column) {
    cursor_->setText(QStringLiteral("Ln %1, Col %2").arg(line).arg(column));
}

QString StatusLine::Message() const { return message_->Text(); }

QString StatusLine::ShownMessage() const { return message_->Shown(); }

QString StatusLine::MessageToolTip() const { return message_->toolTip(); }

QString StatusLine::CursorText() const { return cursor_->text(); }
