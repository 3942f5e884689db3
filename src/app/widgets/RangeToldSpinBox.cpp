/*
 * Builds the out-of-range message and reads the number out of a spin box's text for the range
 * check.
 */
#include "app/widgets/RangeToldSpinBox.h"

#include <QLocale>

QString OutOfRangeText(const QString& typed, const QString& lowest, const QString& highest) {
    return QString("%1 is out of range: %2 to %3.").arg(typed, lowest.trimmed(), highest.trimmed());
}

std::optional<double> TypedNumber(QString text, const QString& prefix, const QString& suffix,
                                  const QLocale& locale) {
    text = text.trimmed();
    // The prefix and suffix are matched trimmed, because the text has been trimmed and a suffix
    // such as " Hz" would no longer match with its space.
    if (!prefix.isEmpty() && text.startsWith(prefix.trimmed()))
        text.remove(0, prefix.trimmed().size());
    if (!suffix.trimmed().isEmpty() && text.endsWith(suffix.trimmed()))
        text.chop(suffix.trimmed().size());
    text = text.trimmed().remove(locale.groupSeparator());
    bool ok = false;
    const double v = locale.toDouble(text, &ok);
    if (!ok) return std::nullopt;
    return v;
}
