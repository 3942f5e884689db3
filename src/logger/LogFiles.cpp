/*
 * Turns the logger's record into two text forms and reads one of them back. FormatLogFile writes a
 * fixed sequence of values, one per CR LF line. ParseLogFile reads that same sequence through
 * LogReader, which pulls comma- or line-separated items from ItemReader and keeps the first
 * failure together with its line number. A parse result is copied into the record by
 * StoreLogContents, whose sample arrays use indices from 1, as every writer here does.
 * FormatLogCsv writes the samples alone, one line each.
 */
#include "logger/LogFiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "core/Rounding.h"
#include "core/TextForms.h"

namespace {

// Written after every .log line; ItemReader accepts this pair as well as a lone LF or a lone CR.
constexpr std::string_view kLineEnd = "\r\n";

void Line(std::string& out, std::string_view text) {
    out += text;
    out += kLineEnd;
}

// Splits a .log file into items the way the sequential input statement does, counting lines.
class ItemReader {
  public:
    // Only a view is kept, so the bytes must outlive the reader and every Item it hands out.
    explicit ItemReader(std::string_view bytes) : bytes_(bytes) {}

    // text views into the file bytes; line is where the item starts and is used in error messages.
    struct Item {
        std::string_view text;
        bool quoted = false;
        int line = 0;
    };

    // The next item, or nothing at the end of the file.
    std::optional<Item> Next() {
        while (pos_ < bytes_.size() && (bytes_[pos_] == ' ' || bytes_[pos_] == '\t')) ++pos_;
        if (pos_ >= bytes_.size()) return std::nullopt;
        Item item;
        // Taken before scanning, since an item never spans a line end and so sits wholly on this
        // line.
        item.line = line_;
        if (bytes_[pos_] == '"') {
            // Scanning also stops at a line end, so an unclosed quote ends with its line instead
            // of taking in the rest of the file; the closing quote is then optional.
            const std::size_t start = ++pos_;
            while (pos_ < bytes_.size() && bytes_[pos_] != '"' && !IsLineEnd(bytes_[pos_])) ++pos_;
            item.text = bytes_.substr(start, pos_ - start);
            item.quoted = true;
            if (pos_ < bytes_.size() && bytes_[pos_] == '"') ++pos_;
            // Anything between the closing quote and the separator is dropped.
            while (pos_ < bytes_.size() && bytes_[pos_] != ',' && !IsLineEnd(bytes_[pos_])) ++pos_;
        } else {
            const std::size_t start = pos_;
            while (pos_ < bytes_.size() && bytes_[pos_] != ',' && !IsLineEnd(bytes_[pos_])) ++pos_;
            // Trailing blanks are trimmed here and leading ones were skipped above, so " 12 ,"
            // yields "12". An empty line yields an empty unquoted item, which is not a number, so
            // a blank line where a value belongs fails.
            std::size_t end = pos_;
            while (end > start && (bytes_[end - 1] == ' ' || bytes_[end - 1] == '\t')) --end;
            item.text = bytes_.substr(start, end - start);
        }
        // A comma leaves the line count alone, a line end advances it, and at the end of the bytes
        // nothing changes.
        SkipSeparator();
        return item;
    }

    // The line of the next item, because each line end is consumed together with the item before
    // it.
    int line() const { return line_; }

  private:
    static bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

    void SkipSeparator() {
        if (pos_ >= bytes_.size()) return;
        if (bytes_[pos_] == ',') {
            ++pos_;
            return;
        }
        // CR LF, a lone LF or a lone CR ends a line.
        if (bytes_[pos_] == '\r') ++pos_;
        if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
        ++line_;
    }

    std::string_view bytes_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// A whole item as a finite number with a point as separator, with or without a leading zero.
std::optional<double> ParseNumber(std::string_view text) {
    // One leading plus is allowed here because from_chars accepts none.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    // from_chars would take "inf" and "nan"; a number starts with a digit, a point or a minus.
    const char first = text.front() == '-' && text.size() > 1 ? text[1] : text.front();
    if (!((first >= '0' && first <= '9') || first == '.')) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole item must be used: "12abc" stops after 12 and is rejected, and "1e999", out of
    // range, returns an error code.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

class LogReader {
  public:
    explicit LogReader(std::string_view bytes) : items_(bytes) {}

    // Each read returns false and sets error_ once the file fails.
    bool Number(double& out) {
        auto item = items_.Next();
        if (!item) return Ended();
        // A quoted item is never a number, even when it holds digits.
        auto value = item->quoted ? std::nullopt : ParseNumber(item->text);
        if (!value) return Fail(item->line, "holds text where a number belongs");
        out = *value;
        return true;
    }

    template <typename Int>
    bool Whole(Int& out) {
        // Taken before Number consumes the item, so a rounding failure names the line the number
        // was on, not the next one.
        const int line = items_.line();
        double value = 0;
        if (!Number(value)) return false;
        // Whole-number fields take the nearest whole number, as the input statement does.
        auto whole = TryRoundTo<Int>(value);
        // An empty rounding result is reported as a number too large for its field.
        if (!whole) return Fail(line, "holds a number too large for its field");
        out = *whole;
        return true;
    }

    // A stamp is written in quotes, so it cannot hold one.
    bool Stamp(std::string& out) {
        auto item = items_.Next();
        if (!item) return Ended();
        // A quoted item stops at its first quote, so only an unquoted item such as ab"c can reach
        // this.
        if (item->text.find('"') != std::string_view::npos)
            return Fail(item->line, "holds a damaged time stamp");
        // Copied out, because the item only views the file bytes.
        out = std::string(item->text);
        return true;
    }

    bool Fail(int line, const std::string& what) {
        // Callers stop at the first false, so the message kept is that of the first failure.
        error_ = "line " + std::to_string(line) + " " + what;
        return false;
    }

    const std::string& error() const { return error_; }

  private:
    bool Ended() {
        // Names the line after the last item read, which is where more data was expected.
        error_ = "the file ends early, at line " + std::to_string(items_.line());
        return false;
    }

    ItemReader items_;
    std::string error_;
};

}  // namespace

// Values go out in exactly the order ParseLogFile reads them, so a change to one needs the same
// change to the other. Example: logLeft 1, logRight 0 and two samples give eight set-up lines,
// then a left value and a quoted stamp per sample, then the divisor: 13 lines.
std::string FormatLogFile(const ScopeState& s) {
    std::string out;
    Line(out, GeneralText(s.logInterval));
    // The 16-bit flags are widened so GeneralText receives them as int.
    Line(out, GeneralText(int{s.logLeft}));
    Line(out, GeneralText(int{s.logRight}));
    Line(out, GeneralText(int{s.graphWidth}));
    Line(out, GeneralText(s.graphTop));
    Line(out, GeneralText(s.graphBottom));
    Line(out, GeneralText(s.logDuration));
    // Clamped so the loop stays within the arrays, whose sample entries are 1 to kLoggerArraySize
    // - 1.
    const int32_t count = std::clamp(s.sampleCount, 0, kLoggerArraySize - 1);
    Line(out, GeneralText(int{count}));
    for (int32_t i = 1; i <= count; ++i) {
        if (s.logLeft == 1) Line(out, GeneralText(s.logLeftValues[i]));
        if (s.logRight == 1) Line(out, GeneralText(s.logRightValues[i]));
        // Quoted, so a comma inside a stamp stays in the item on reading, because quoted scanning
        // stops only at a quote or a line end.
        Line(out, "\"" + s.logTimes[i] + "\"");
    }
    Line(out, GeneralText(s.levelUnitDivisor));
    return out;
}

LogFileParse ParseLogFile(std::string_view bytes) {
    LogFileParse result;
    // Nothing but blanks and line ends: there is no first line to end early.
    if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        result.error = "it is empty";
        return result;
    }
    LogFileContents& c = result.contents;
    LogReader in(bytes);
    // Returns the contents read so far together with LogReader's message.
    auto failed = [&] {
        result.error = in.error();
        return result;
    };

    // The || chain stops at the first failed read, so later fields keep their defaults.
    if (!in.Number(c.logInterval) || !in.Whole(c.logLeft) || !in.Whole(c.logRight) ||
        !in.Whole(c.graphWidth) || !in.Number(c.graphTop) || !in.Number(c.graphBottom) ||
        !in.Number(c.logDuration) || !in.Whole(c.sampleCount))
        return failed();
    // Checked before the loop so that no more samples are read than the record can hold.
    if (c.sampleCount > kLoggerArraySize - 1) {
        result.error = "its sample count " + std::to_string(c.sampleCount) + " is above " +
                       std::to_string(kLoggerArraySize - 1);
        return result;
    }
    if (c.sampleCount < 0) {
        result.error = "its sample count " + std::to_string(c.sampleCount) + " is below 0";
        return result;
    }
    // Per sample the order is left value, right value, stamp; a flag other than 1 means that
    // channel has no item in the file.
    for (int32_t i = 1; i <= c.sampleCount; ++i) {
        double value = 0;
        if (c.logLeft == 1) {
            if (!in.Number(value)) return failed();
            c.leftValues.push_back(value);
        }
        if (c.logRight == 1) {
            if (!in.Number(value)) return failed();
            c.rightValues.push_back(value);
        }
        std::string stamp;
        if (!in.Stamp(stamp)) return failed();
        c.times.push_back(std::move(stamp));
    }
    // Anything after the divisor is left unread.
    if (!in.Number(c.levelUnitDivisor)) return failed();
    // Everything read so far is still returned, even with this error.
    if (c.levelUnitDivisor == 0) result.error = "its level unit divisor is 0";
    return result;
}

void StoreLogContents(const LogFileContents& c, ScopeState& s) {
    s.logInterval = c.logInterval;
    s.logLeft = c.logLeft;
    s.logRight = c.logRight;
    s.graphWidth = c.graphWidth;
    s.graphTop = c.graphTop;
    s.graphBottom = c.graphBottom;
    s.logDuration = c.logDuration;
    // Clamped again so that contents that did not come through ParseLogFile cannot index past the
    // arrays.
    s.sampleCount = std::clamp(c.sampleCount, 0, kLoggerArraySize - 1);
    // The number of entries to copy: the smaller of the vector's size and the count. The empty
    // vector of an unlogged channel copies nothing and leaves that array as it was.
    const auto fits = [&](const auto& v) {
        return std::min<std::size_t>(v.size(), static_cast<std::size_t>(s.sampleCount));
    };
    // Starts at begin() + 1 because sample 1 is stored at index 1.
    std::copy_n(c.leftValues.begin(), fits(c.leftValues), s.logLeftValues.begin() + 1);
    std::copy_n(c.rightValues.begin(), fits(c.rightValues), s.logRightValues.begin() + 1);
    std::copy_n(c.times.begin(), fits(c.times), s.logTimes.begin() + 1);
    s.levelUnitDivisor = c.levelUnitDivisor;
}

// Writes both channels for every sample, whatever logLeft and logRight are, with stamps unquoted
// and each line ended by LF alone.
std::string FormatLogCsv(const ScopeState& s) {
    std::string out;
    const int32_t count = std::clamp(s.sampleCount, 0, kLoggerArraySize - 1);
    for (int32_t i = 1; i <= count; ++i) {
        out += GeneralText(s.logLeftValues[i]);
        out += ", ";
        out += GeneralText(s.logRightValues[i]);
        out += ", ";
        out += s.logTimes[i];
        out += '\n';
    }
    return out;
}
