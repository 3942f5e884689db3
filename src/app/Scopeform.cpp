#include "app/Scopeform.h"

Scopeform::Scopeform(QWidget* parent) : QWidget(parent) {
    setObjectName("Scopeform");
    setWindowTitle("QM-7104");
    resize(794, 527);
}
