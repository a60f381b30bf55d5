/*
 * Opens a window that lists the status line's messages. Those already logged are written first,
 * then the Logged signal appends each new one in the same format.
 */
#include "window/message_log.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

QString LogLine(const LoggedMessage& message) {
    return message.time.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + message.text;
}

}  // namespace

void ShowMessageLog(QWidget* parent, StatusLine* status) {
    auto* window = new QDialog(parent);
    window->setObjectName(QStringLiteral("MessageLog"));
    window->setWindowTitle(QStringLiteral("Messages"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* text = new QPlainTextEdit(window);
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    for (const LoggedMessage& message : status->Log()) {
        text->appendPlainText(LogLine(message));
    }
    // With the text box as context, the connection ends when closing deletes the window, so the
    // captured pointer is not used afterwards.
    QObject::connect(status, &StatusLine::Logged, text,
                     [text](const LoggedMessage& message) { text->appendPlainText(LogLine(message)); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(text);
    layout->addWidget(buttons);
    // The parent gives the size, so it must not be null.
    window->resize(parent->width(), parent->height() / 2);
    window->show();
}
