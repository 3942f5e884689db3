#include "remote/ScpiCall.h"

#include <charconv>
#include <cmath>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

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
        {kInvalidStringData, "Invalid string data"},
        {kBlockDataError, "Block data error"},
        {kInvalidBlockData, "Invalid block data"},
        {kDataOutOfRange, "Data out of range"},
        {kTooMuchData, "Too much data"},
        {kIllegalParameterValue, "Illegal parameter value"},
        {kHardwareError, "Hardware error"},
        {kQueueOverflow, "Queue overflow"},
    };
    for (const auto& t : kTexts)
        if (t.code == code) return t.text;
    return "Error";
}

std::string ScpiNumber(double value) {
    if (!std::isfinite(value)) return "9.91E37";
    if (value == 0) return "0";  // no "-0"
    char text[400];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (ec != std::errc()) return "9.91E37";
    return std::string(text, end);
}

void ScpiCall::Error(int code, std::string_view info) {
    errors_.emplace_back(code, std::string(info));
}

std::optional<size_t> ScpiCall::Choice(size_t index, std::span<const std::string_view> patterns,
                                       std::optional<size_t> absent) {
    if (index >= params.size()) {
        if (!absent) Error(kMissingParameter);
        return absent;
    }
    const ScpiParam& p = params[index];
    if (p.kind != ScpiParam::Kind::Data) {
        Error(kDataTypeError);
        return std::nullopt;
    }
    for (size_t i = 0; i < patterns.size(); ++i)
        if (MnemonicMatches(patterns[i], p.text)) return i;
    Error(kIllegalParameterValue);
    return std::nullopt;
}

std::optional<int> ScpiCall::Channel(size_t index, int channels) {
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
        if (digits > 3) {
            Error(kIllegalParameterValue);
            return std::nullopt;
        }
        std::from_chars(text.data() + text.size() - digits, text.data() + text.size(), n);
        text.remove_suffix(digits);
    }
    if (!MnemonicMatches("CHANnel", text) || n < 1 || n > channels) {
        Error(kIllegalParameterValue);
        return std::nullopt;
    }
    return n;
}

std::optional<double> ScpiCall::Number(size_t index) {
    if (index >= params.size()) {
        Error(kMissingParameter);
        return std::nullopt;
    }
    const ScpiParam& p = params[index];
    double v = 0;
    const char* first = p.text.data();
    const char* last = first + p.text.size();
    if (first != last && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, v);
    if (p.kind != ScpiParam::Kind::Data || first == last || ec != std::errc() || end != last) {
        Error(kDataTypeError);
        return std::nullopt;
    }
    return v;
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
    if (!reply_.empty()) reply_ += ';';
    reply_ += text;
}

void ScpiCall::ReplyNumber(double value) {
    Reply(ScpiNumber(value));
}

void ScpiCall::ReplyMeasured(std::optional<double> value) {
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
    Reply(list.empty() ? "\"\"" : list);
}

void ScpiCall::ReplyBlock(std::string_view bytes) {
    const std::string length = std::to_string(bytes.size());
    std::string block = "#" + std::to_string(length.size()) + length;
    block += bytes;
    Reply(block);
}
