/*
 * Turns the parameters of one SCPI command into checked values and collects the command's reply
 * and errors. NumberLength, SuffixExponent and NamedLimit feed Number, which WholeNumber and
 * Boolean build on, while Choice, Channel, SuffixChannel and String read the other parameter
 * shapes. Each reader returns nullopt after queueing at most one error into errors_, which the
 * caller reads once the handler is done. Replies are appended to the caller's reply string, and
 * ScpiNumber gives every numeric answer the same text form.
 */
#include "remote/ScpiCall.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsAlpha(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// ASCII-only upper-casing, so that a suffix such as "khz" compares equal to the upper-case names
// in kMultipliers and ScpiUnitName.
std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The end of the decimal number at the start of `text` (IEEE 488.2 decimal numeric program
// data: sign, mantissa with at least one digit, exponent); 0 when there is none.
size_t NumberLength(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Counts digits on both sides of the point, so ".5" and "5." are numbers while "+", "." and
    // "-." give 0.
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    // An exponent only when digits follow: "1EXHZ" is 1 with the suffix EXHZ.
    size_t e = i;
    if (e < text.size() && (text[e] == 'E' || text[e] == 'e')) {
        ++e;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        if (e < text.size() && IsDigit(text[e])) {
            while (e < text.size() && IsDigit(text[e])) ++e;
            // i moves past the exponent only once a digit is seen. "2.5E-3V" ends at 6, leaving
            // "V"; "1E" ends at 1, leaving "E" as a suffix.
            i = e;
        }
    }
    return i;
}

// The power of ten of a suffix for a quantity ("KHZ" for Frequency: 3); nullopt when the
// quantity does not take it. M is milli, except in MHZ (IEEE 488.2); MA is mega.
std::optional<int> SuffixExponent(ScpiQuantity unit, std::string_view suffix) {
    // Level, Angle, Percent and Fraction take only their fixed suffixes and return here.
    // Frequency, Time and Voltage fall through to the prefix table below.
    switch (unit) {
        case ScpiQuantity::None:
            return std::nullopt;
        case ScpiQuantity::Level:
            if (suffix == "DB" || suffix == "DBFS") return 0;
            return std::nullopt;
        case ScpiQuantity::Angle:
            if (suffix == "DEG") return 0;
            return std::nullopt;
        case ScpiQuantity::Percent:
            if (suffix == "PCT") return 0;
            return std::nullopt;
        case ScpiQuantity::Fraction:
            if (suffix == "PCT") return -2;
            return std::nullopt;
        case ScpiQuantity::Frequency:
            // Checked before the table, where the prefix M would give -3 (milli) instead of 6.
            if (suffix == "MHZ") return 6;
            break;
        case ScpiQuantity::Time:
        case ScpiQuantity::Voltage:
            break;
    }
    const std::string_view base = ScpiUnitName(unit);
    // The suffix must end with the base name. For Frequency, "KHZ" leaves the prefix "K" (3),
    // while "KV" or "Z" gives nullopt.
    if (suffix.size() < base.size() || suffix.substr(suffix.size() - base.size()) != base)
        return std::nullopt;
    static const struct {
        std::string_view prefix;
        int exponent;
    } kMultipliers[] = {{"", 0},  {"EX", 18}, {"PE", 15}, {"T", 12}, {"G", 9},   {"MA", 6},
                        {"K", 3}, {"M", -3},  {"U", -6},  {"N", -9}, {"P", -12}, {"F", -15}};
    // What precedes the base picks the power. For Time, "MS" gives -3, "US" gives -6 and a bare
    // "S" gives the "" row (0). An unknown prefix such as "XS" gives nullopt.
    const std::string_view prefix = suffix.substr(0, suffix.size() - base.size());
    for (const auto& m : kMultipliers)
        if (m.prefix == prefix) return m.exponent;
    return std::nullopt;
}

// The value MINimum, MAXimum or DEFault stands for; nullopt for other text.
std::optional<double> NamedLimit(const ScpiNumeric& numeric, std::string_view text) {
    // Checked in this order; each name gives the matching field of the row's ScpiNumeric.
    if (MnemonicMatches("MINimum", text)) return numeric.min;
    if (MnemonicMatches("MAXimum", text)) return numeric.max;
    if (MnemonicMatches("DEFault", text)) return numeric.def;
    return std::nullopt;
}

}  // namespace

// Percent and Fraction share PCT. None gives an empty view, which Number never uses, because it
// refuses suffixes for None first.
std::string_view ScpiUnitName(ScpiQuantity unit) {
    switch (unit) {
        case ScpiQuantity::Frequency:
            return "HZ";
        case ScpiQuantity::Time:
            return "S";
        case ScpiQuantity::Voltage:
            return "V";
        case ScpiQuantity::Level:
            return "DBFS";
        case ScpiQuantity::Angle:
            return "DEG";
        case ScpiQuantity::Percent:
        case ScpiQuantity::Fraction:
            return "PCT";
        case ScpiQuantity::None:
            break;
    }
    return {};
}

std::string_view ScpiErrorText(int code) {
    static const struct {
        int code;
        std::string_view text;
    } kTexts[] = {
        {0, "No error"},
        {kCommandError, "Command error"},
        {kInvalidCharacter, "Invalid character"},
        {kSyntaxError, "Syntax error"},
        {kInvalidSeparator, "Invalid separator"},
        {kDataTypeError, "Data type error"},
        {kParameterNotAllowed, "Parameter not allowed"},
        {kMissingParameter, "Missing parameter"},
        {kUndefinedHeader, "Undefined header"},
        {kHeaderSuffixOutOfRange, "Header suffix out of range"},
        {kInvalidSuffix, "Invalid suffix"},
        {kSuffixNotAllowed, "Suffix not allowed"},
        {kInvalidStringData, "Invalid string data"},
        {kBlockDataError, "Block data error"},
        {kInvalidBlockData, "Invalid block data"},
        {kSettingsConflict, "Settings conflict"},
        {kDataOutOfRange, "Data out of range"},
        {kTooMuchData, "Too much data"},
        {kIllegalParameterValue, "Illegal parameter value"},
        {kHardwareError, "Hardware error"},
        {kSelfTestFailed, "Self-test failed"},
        {kQueueOverflow, "Queue overflow"},
    };
    // Linear search over the table. A code not listed, such as a positive one, gives "Error".
    for (const auto& t : kTexts)
        if (t.code == code) return t.text;
    return "Error";
}

std::string ScpiNumber(double value) {
    if (!std::isfinite(value)) return "9.91E37";
    // Catches -0.0 too, which would otherwise print as "-0".
    if (value == 0) return "0";  // no "-0"
    // Large enough for the longest fixed form a double takes: about 309 digits for the largest
    // value, and about 326 characters for the smallest subnormal.
    char text[400];
    // Fixed notation with no precision gives the shortest text that reads back to the same double:
    // 0.001 gives "0.001" and 2.5e3 gives "2500".
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (ec != std::errc()) return "9.91E37";
    return std::string(text, end);
}

void ScpiCall::Error(int code, std::string_view info) {
    // Only appends; the queue order is the order the handler called Error.
    errors_.emplace_back(code, std::string(info));
}

std::optional<size_t> ScpiCall::Choice(size_t index, std::span<const std::string_view> patterns,
                                       std::optional<size_t> absent) {
    // A missing parameter is no error when the row gives a default `absent`; otherwise -109.
    if (index >= params.size()) {
        if (!absent) Error(kMissingParameter);
        return absent;
    }
    const ScpiParam& p = params[index];
    // A quoted string or a block is refused even when its text would match a pattern.
    if (p.kind != ScpiParam::Kind::Data) {
        Error(kDataTypeError);
        return std::nullopt;
    }
    // The first matching pattern wins, and the returned number is its position in `patterns`, so
    // callers depend on that order.
    for (size_t i = 0; i < patterns.size(); ++i)
        if (MnemonicMatches(patterns[i], p.text)) return i;
    Error(kIllegalParameterValue);
    return std::nullopt;
}

std::optional<size_t> ScpiCall::SuffixChannel(int channels, std::string_view which) {
    // A header with no "#" node gives an empty span and counts as suffix 1. With channels 2,
    // SOURce2 gives 1 and SOURce3 gives -114 with `which` as the info.
    const int n = suffixes.empty() ? 1 : suffixes[0];
    if (n < 1 || n > channels) {
        Error(kHeaderSuffixOutOfRange, std::string(which));
        return std::nullopt;
    }
    return static_cast<size_t>(n - 1);
}

std::optional<int> ScpiCall::Channel(size_t index, int channels) {
    // No parameter means channel 1, with no error queued.
    if (index >= params.size()) return 1;
    const ScpiParam& p = params[index];
    if (p.kind != ScpiParam::Kind::Data) {
        Error(kDataTypeError);
        return std::nullopt;
    }
    std::string_view text = p.text;
    size_t digits = 0;
    while (digits < text.size() && IsDigit(text[text.size() - 1 - digits])) ++digits;
    int n = 1;
    if (digits > 0) {
        // More than three digits is refused before from_chars, so n can never overflow an int.
        if (digits > 3) {
            Error(kIllegalParameterValue);
            return std::nullopt;
        }
        std::from_chars(text.data() + text.size() - digits, text.data() + text.size(), n);
        text.remove_suffix(digits);
    }
    // "CHAN0" and "CHAN3" (with 2 channels) fail the range check here, as does text that does not
    // match CHANnel, such as "CH1X2".
    if (!MnemonicMatches("CHANnel", text) || n < 1 || n > channels) {
        Error(kIllegalParameterValue);
        return std::nullopt;
    }
    return n;
}

std::optional<double> ScpiCall::Number(size_t index) {
    // The checks run in a fixed order: missing (-109), not character data (-104), then the named
    // values, then a decimal with an optional suffix.
    if (index >= params.size()) {
        Error(kMissingParameter);
        return std::nullopt;
    }
    const ScpiParam& p = params[index];
    if (p.kind != ScpiParam::Kind::Data) {
        Error(kDataTypeError);
        return std::nullopt;
    }
    const std::string_view text = p.text;
    double v = 0;
    // MIN, MAX and DEF are known only for rows with a numeric parameter. Without one, "MAX" falls
    // through to the decimal parser and is refused with -104.
    const std::optional<double> limit = numeric ? NamedLimit(*numeric, text) : std::nullopt;
    if (limit) {
        v = *limit;
    } else if (MnemonicMatches("INFinity", text)) {
        // SCPI's infinity stands in as a finite value, which the range checks below then refuse.
        v = 9.9e37;
    } else if (MnemonicMatches("NINFinity", text)) {
        v = -9.9e37;
    } else if (EqualNoCase(text, "NAN")) {
        v = std::nan("");
    } else {
        const size_t length = NumberLength(text);
        if (length == 0) {
            Error(kDataTypeError);
            return std::nullopt;
        }
        // from_chars takes no "+".
        const size_t sign = text[0] == '+' ? 1 : 0;
        const char* last = text.data() + length;
        const auto [end, ec] = std::from_chars(text.data() + sign, last, v);
        // "1E400" lands here as -222, not as a type error.
        if (ec == std::errc::result_out_of_range) {
            Error(kDataOutOfRange, "the number is past the range of a double");
            return std::nullopt;
        }
        // end must reach `last`, the length NumberLength found, so the whole mantissa and exponent
        // were read.
        if (ec != std::errc() || end != last) {
            Error(kDataTypeError);
            return std::nullopt;
        }
        std::string_view suffix = text.substr(length);
        // Blanks between number and suffix are dropped, so "10 KHZ" within one token reads as
        // "10KHZ".
        while (!suffix.empty() && (suffix.front() == ' ' || suffix.front() == '\t'))
            suffix.remove_prefix(1);
        if (!suffix.empty()) {
            // Any non-letter after the number, as in "10K2" or "5%", is a type error, not a suffix
            // error.
            for (char c : suffix)
                if (!IsAlpha(c)) {
                    Error(kDataTypeError);
                    return std::nullopt;
                }
            if (!numeric || numeric->unit == ScpiQuantity::None) {
                Error(kSuffixNotAllowed);
                return std::nullopt;
            }
            const std::optional<int> exponent = SuffixExponent(numeric->unit, Upper(suffix));
            if (!exponent) {
                Error(kInvalidSuffix, "the unit is " + std::string(ScpiUnitName(numeric->unit)));
                return std::nullopt;
            }
            // Dividing by an exact power of ten gives 100000 US exactly 0.1 s.
            const double scale = std::pow(10.0, std::abs(*exponent));
            // For "2.5MV" as a Voltage, the exponent is -3 and the scale 1000, giving 2.5 / 1000 =
            // 0.0025.
            v = *exponent >= 0 ? v * scale : v / scale;
        }
    }
    // Written as a negated conjunction so that NaN, which fails every comparison, is refused too.
    // The info reads, for example, "from 0 to 255" or "from 20 to 20000 HZ".
    if (numeric && !(v >= numeric->min && v <= numeric->max)) {
        std::string range = "from " + ScpiNumber(numeric->min) + " to " + ScpiNumber(numeric->max);
        if (numeric->unit != ScpiQuantity::None)
            range += " " + std::string(ScpiUnitName(numeric->unit));
        Error(kDataOutOfRange, range);
        return std::nullopt;
    }
    // Reached by rows without a numeric parameter: INFinity, NINFinity, NAN and typed values of
    // 9.9E37 or more are all refused here.
    if (!std::isfinite(v) || std::fabs(v) >= 9.9e37) {
        Error(kDataOutOfRange);
        return std::nullopt;
    }
    return v;
}

std::optional<int> ScpiCall::WholeNumber(size_t index) {
    const std::optional<double> v = Number(index);
    if (!v) return std::nullopt;
    // "3" and "1E3" pass, while "2.5" fails. The 1e9 bound keeps the cast below within an int's
    // range.
    if (*v != std::floor(*v) || std::fabs(*v) > 1e9) {
        Error(kDataOutOfRange, "a whole number");
        return std::nullopt;
    }
    return static_cast<int>(*v);
}

void ScpiCall::ReplyLimit(size_t index) {
    // Reads params[index] without a bounds check, so the caller must call this only when that
    // parameter is present.
    const ScpiParam& p = params[index];
    if (numeric && p.kind == ScpiParam::Kind::Data)
        if (const std::optional<double> limit = NamedLimit(*numeric, p.text))
            return ReplyNumber(*limit);
    // Reached for a string, for text other than the three names, or for a row with no numeric
    // parameter.
    Error(kIllegalParameterValue, "the query takes MIN, MAX or DEF");
}

std::optional<bool> ScpiCall::Boolean(size_t index) {
    if (index < params.size() && params[index].kind == ScpiParam::Kind::Data) {
        const std::string_view text = params[index].text;
        if (EqualNoCase(text, "ON")) return true;
        if (EqualNoCase(text, "OFF")) return false;
        // Text that is neither ON, OFF nor a number gives -224 here, where Number would have given
        // -104.
        if (NumberLength(text) == 0) {
            Error(kIllegalParameterValue);
            return std::nullopt;
        }
    }
    // A missing or quoted parameter goes on to Number, which queues -109 or -104.
    const std::optional<double> v = Number(index);
    if (!v) return std::nullopt;
    // std::round goes half away from zero: 0.4 and -0.4 are OFF, while 0.5 and 2 are ON.
    return std::round(*v) != 0;
}

std::optional<std::string> ScpiCall::String(size_t index) {
    if (index >= params.size()) {
        Error(kMissingParameter);
        return std::nullopt;
    }
    if (params[index].kind != ScpiParam::Kind::String) {
        Error(kDataTypeError);
        return std::nullopt;
    }
    return params[index].text;
}

void ScpiCall::Reply(std::string_view text) {
    // reply_ is the caller's string, so a unit added by an earlier query of the same line already
    // sits there and gets ';' before this one.
    if (!reply_.empty()) reply_ += ';';
    reply_ += text;
}

void ScpiCall::ReplyNumber(double value) {
    Reply(ScpiNumber(value));
}

void ScpiCall::ReplyMeasured(std::optional<double> value) {
    // An absent value gives the same text that ScpiNumber gives for NaN.
    Reply(value ? ScpiNumber(*value) : std::string("9.91E37"));
}

void ScpiCall::ReplyString(std::string_view text) {
    Reply(QuotedString(text));
}

void ScpiCall::ReplyStrings(const std::vector<std::string>& texts) {
    std::string list;
    for (const std::string& text : texts) {
        if (!list.empty()) list += ',';
        list += QuotedString(text);
    }
    // Only an empty `texts` leaves `list` empty; it then answers one empty quoted string.
    Reply(list.empty() ? "\"\"" : list);
}

void ScpiCall::ReplyBlock(std::string_view bytes) {
    const std::string length = std::to_string(bytes.size());
    // The header is "#", the digit count of the length, then the length itself: 1234 bytes give
    // "#41234" followed by the bytes.
    std::string block = "#" + std::to_string(length.size()) + length;
    block += bytes;
    Reply(block);
}
