#include "platform/qt/QtClock.h"

#include <QTime>

double QtClock::TimeOfDay() {
    return QTime::currentTime().msecsSinceStartOfDay() / 86400000.0;
}
