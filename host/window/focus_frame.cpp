#include "window/focus_frame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace {

const QString kFrameName = QStringLiteral("FocusFrame");
constexpr int kFrameWidth = 2;
constexpr int kLabelGap = 2;  // between the frame and the dotted rectangle

class FocusFrame : public QWidget {
public:
    explicit FocusFrame(QWidget* window) : QWidget(window) {
        setObjectName(kFrameName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { Follow(now); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(palette().color(QPalette::Active, QPalette::Highlight), kFrameWidth);
        painter.setPen(pen);
        const qreal inset = kFrameWidth / 2.0;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kFrameWidth, kFrameWidth);
        // A default button's own frame is coloured too: a focused button
        // also gets the dotted rectangle round its label.
        if (qobject_cast<const QAbstractButton*>(target_.data()) != nullptr) {
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(QPen(palette().color(QPalette::Active, QPalette::ButtonText), 1, Qt::DotLine));
            const int gap = kFrameWidth + kLabelGap;
            painter.drawRect(rect().adjusted(gap, gap, -gap - 1, -gap - 1));
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide: Place(); break;
            default: break;
        }
        return QWidget::eventFilter(watched, event);
    }

public:
    // The controls of this window only; a pop-up or another window hides it.
    void Follow(QWidget* now) {
        for (QWidget* watched : watched_) {
            if (watched != nullptr) watched->removeEventFilter(this);
        }
        watched_.clear();
        target_ = nullptr;
        if (now != nullptr && now != parentWidget() && now->window() == parentWidget() &&
            parentWidget()->isAncestorOf(now)) {
            target_ = now;
            // The control's own moves, and those of the parts it sits in.
            for (QWidget* part = now; part != parentWidget(); part = part->parentWidget()) {
                part->installEventFilter(this);
                watched_ << part;
            }
        }
        Place();
    }

private:
    void Place() {
        // A panel over the whole window (the keys overlay) is no control,
        // nor is the menu bar while the keyboard walks its menus.
        if (target_ == nullptr || !target_->isVisibleTo(parentWidget()) || target_->size() == parentWidget()->size() ||
            qobject_cast<QMenuBar*>(target_.data()) != nullptr) {
            hide();
            return;
        }
        setGeometry(QRect(target_->mapTo(parentWidget(), QPoint(0, 0)), target_->size()));
        raise();
        show();
        update();
    }

    QPointer<QWidget> target_;
    QList<QPointer<QWidget>> watched_;
};

}  // namespace

void InstallFocusFrames() {
    const char* const installed = "focusFramesInstalled";
    if (qApp->property(installed).toBool()) {
        return;
    }
    qApp->setProperty(installed, true);
    // A window's frame is made when the focus first enters it, and follows
    // the focus within it from then on.
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        if (now == nullptr) {
            return;
        }
        QWidget* window = now->window();
        const Qt::WindowType type = window->windowType();
        if (window == now || type == Qt::Popup || type == Qt::ToolTip ||
            window->findChild<QWidget*>(kFrameName, Qt::FindDirectChildrenOnly) != nullptr) {
            return;
        }
        (new FocusFrame(window))->Follow(now);
    });
}
