#pragma once
// The main window: the instrument face. Wiring of widgets and events to the logic only.
// Lives on the UI thread.

#include <QWidget>

class Scopeform : public QWidget {
    Q_OBJECT
public:
    explicit Scopeform(QWidget* parent = nullptr);
};
