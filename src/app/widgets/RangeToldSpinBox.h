#pragma once
// Spin boxes that tell a value typed out of their range instead of clamping or reverting it in
// silence: the value in force stays, and `onOutOfRange` gets a line naming the range for the
// window's status line. Every instrument window's number boxes are these. UI thread only.

#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

// "30000 Hz is out of range: 1 Hz to 20000 Hz."
QString OutOfRangeText(const QString& typed, const QString& lowest, const QString& highest);
// The number in a box's text without its prefix and suffix; nullopt when there is none.
std::optional<double> TypedNumber(QString text, const QString& prefix, const QString& suffix,
                                  const QLocale& locale);

template <class Box>
class RangeToldSpinBox : public Box {
  public:
    using Box::Box;
    std::function<void(const QString&)> onOutOfRange;

  protected:
    // A number out of range may be typed in whole, so that the end of the edit can tell it.
    QValidator::State validate(QString& text, int& pos) const override {
        const QValidator::State state = Box::validate(text, pos);
        return state == QValidator::Invalid && OutOfRange(text) ? QValidator::Intermediate : state;
    }
    // The box calls this when an edit that cannot be taken ends (Enter, the focus gone), and
    // then keeps its value.
    void fixup(QString& text) const override {
        if (OutOfRange(text) && onOutOfRange) {
            const QString message = OutOfRangeText(
                text.trimmed(), this->textFromValue(this->minimum()) + this->suffix(),
                this->textFromValue(this->maximum()) + this->suffix());
            // Told once the box has put its value back and sent its own signals.
            auto* self = const_cast<RangeToldSpinBox*>(this);
            QTimer::singleShot(0, self, [self, message] {
                if (self->onOutOfRange) self->onOutOfRange(message);
            });
        }
        Box::fixup(text);
    }

  private:
    bool OutOfRange(const QString& text) const {
        const std::optional<double> v =
            TypedNumber(text, this->prefix(), this->suffix(), this->locale());
        return v && (*v < this->minimum() || *v > this->maximum());
    }
};

using RangeToldIntBox = RangeToldSpinBox<QSpinBox>;
using RangeToldDoubleBox = RangeToldSpinBox<QDoubleSpinBox>;
