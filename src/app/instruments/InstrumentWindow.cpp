#include "app/instruments/InstrumentWindow.h"

#include <QKeyEvent>
#include <QPushButton>


namespace {

// Closes the window it watches on an Escape that nothing inside took, as a dialog does. Not a
// shortcut: a shortcut fires after an open drop-down has already closed on the same key, so one
// Escape would close both the drop-down and the window.
class EscapeCloser : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
            static_cast<QWidget*>(watched)->close();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void CloseOnEscape(QWidget* window) {
    auto* closer = new EscapeCloser(window);
    closer->setObjectName("closeOnEscape");
    window->installEventFilter(closer);
}

InstrumentWindow::InstrumentWindow(std::string name, QWidget* parent)
    : QWidget(parent, Qt::Window), name_(std::move(name)) {
    setObjectName(QString::fromStdString(name_));
    setAttribute(Qt::WA_DeleteOnClose);
    CloseOnEscape(this);
}

QPushButton* InstrumentWindow::MakeCloseButton() {
    auto* button = new QPushButton(tr("Close"), this);
    button->setObjectName("Close");
    connect(button, &QPushButton::clicked, this, &QWidget::close);
    return button;
}
