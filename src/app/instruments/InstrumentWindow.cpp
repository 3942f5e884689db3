#include "app/instruments/InstrumentWindow.h"

#include <QAction>
#include <QPushButton>


void CloseOnEscape(QWidget* window) {
    auto* escape = new QAction(window);
    escape->setObjectName("closeOnEscape");
    escape->setShortcut(Qt::Key_Escape);
    escape->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(escape, &QAction::triggered, window, &QWidget::close);
    window->addAction(escape);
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
