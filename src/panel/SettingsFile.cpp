#include "panel/SettingsFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <variant>

#include "core/Rounding.h"
#include "core/TextForms.h"
#include "panel/Startup.h"
#include "platform/Files.h"

namespace {

// The kind of a line is the type of its field: 16-bit or 32-bit integer, single, double, text,
// or the tri-state refSet (empty line while never set).
using FieldRef = std::variant<int16_t ScopeState::*, int32_t ScopeState::*, float ScopeState::*,
                              double ScopeState::*, std::string ScopeState::*,
                              std::optional<int16_t> ScopeState::*>;

// The file's lines in order; the reader and the writer both walk this one table. hPosition is
// on lines 19 and 20, so the second line decides when reading. Three lines to a row.
constexpr std::array<FieldRef, 50> kLines = {
    &ScopeState::zoom,          &ScopeState::gainLeft,        &ScopeState::gridOn,
    &ScopeState::spareInteger,  &ScopeState::channelMode,     &ScopeState::dualMode,
    &ScopeState::triggerOn,     &ScopeState::trigSourceRight, &ScopeState::trigDelay,
    &ScopeState::spareSingle,   &ScopeState::gainRight,       &ScopeState::refSet,
    &ScopeState::altTraceColor, &ScopeState::refLeft,         &ScopeState::refRight,
    &ScopeState::autorange,     &ScopeState::levelFormat,     &ScopeState::filterOn,
    &ScopeState::hPosition,     &ScopeState::hPosition,       &ScopeState::vPosLeft,
    &ScopeState::vPosRight,     &ScopeState::cursorsOn,       &ScopeState::cursor1X,
    &ScopeState::cursor2X,      &ScopeState::cursorFormat,    &ScopeState::zoomScaled,
    &ScopeState::dcTrigger,     &ScopeState::peakPolarity,    &ScopeState::printBW,
    &ScopeState::printGrid,     &ScopeState::filterLP2,       &ScopeState::filterLP4,
    &ScopeState::filterLP6,     &ScopeState::filterHP2,       &ScopeState::filterBP2,
    &ScopeState::filterAwt,     &ScopeState::xyMode,          &ScopeState::slopeTrigger,
    &ScopeState::trigThreshold, &ScopeState::trigTolerance,   &ScopeState::loadOhms,
    &ScopeState::logInterval,   &ScopeState::logLeft,         &ScopeState::logRight,
    &ScopeState::graphWidth,    &ScopeState::graphTop,        &ScopeState::graphBottom,
    &ScopeState::logDuration,   &ScopeState::deviceId,
};

// Timebase and gains divide and scale the screen: zero or below draws nothing sensible (a
// "-0.0 ms/div" timebase), so such a line counts as damaged.
constexpr std::array<float ScopeState::*, 4> kPositiveOnly = {
    &ScopeState::zoom, &ScopeState::gainLeft, &ScopeState::gainRight, &ScopeState::zoomScaled};

// A legitimate file is under 2 KB; reading stops long before a stray huge file fills memory.
constexpr std::size_t kMaxFileBytes = 1 << 20;

// True when the whole text is one decimal number: sign, digits with an optional point (".5" and
// "5." too), optional exponent. Rejects "inf", "nan", hex and anything trailing.
bool IsDecimalNumber(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == t.size();
}

// A number of type T from a whole line; empty when the line is no number or out of T's range.
template <typename T>
std::optional<T> ParseNumber(std::string_view line) {
    std::string_view t = TrimBlanks(line);
    if (!IsDecimalNumber(t)) return std::nullopt;
    if (t.front() == '+') t.remove_prefix(1);  // from_chars takes no plus sign
    const char* end = t.data() + t.size();
    if constexpr (std::is_floating_point_v<T>) {
        T value{};
        auto [ptr, ec] = std::from_chars(t.data(), end, value);
        if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
        return value;
    } else {
        // An integer field takes a written fraction the way a float is stored into an integer
        // everywhere else: rounded, halves to even.
        double value = 0.0;
        auto [ptr, ec] = std::from_chars(t.data(), end, value);
        if (ec != std::errc() || ptr != end) return std::nullopt;
        return TryRoundTo<T>(value);
    }
}

// The text between the first quotation mark and the next; an unquoted line as it stands, trimmed.
std::string ParseText(std::string_view line) {
    std::string_view t = TrimBlanks(line);
    if (t.empty() || t.front() != '"') return std::string(t);
    t.remove_prefix(1);
    return std::string(t.substr(0, t.find('"')));
}

void ReadLine(std::string_view line, const FieldRef& field, ScopeState& s) {
    std::visit(
        [&](auto member) {
            auto& target = s.*member;
            using T = std::remove_reference_t<decltype(target)>;
            if constexpr (std::is_same_v<T, std::string>) {
                target = ParseText(line);
            } else if constexpr (std::is_same_v<T, std::optional<int16_t>>) {
                if (TrimBlanks(line).empty()) {
                    target.reset();
                } else if (auto value = ParseNumber<int16_t>(line)) {
                    target = *value;
                }
            } else {
                auto value = ParseNumber<T>(line);
                if constexpr (std::is_same_v<T, float>) {
                    const bool positiveOnly = std::find(kPositiveOnly.begin(), kPositiveOnly.end(),
                                                        member) != kPositiveOnly.end();
                    if (value && positiveOnly && !(*value > 0.0f)) value.reset();
                }
                if (value) target = *value;
            }
        },
        field);
}

// The start-up defaults, made only when a line needs one: few files ever do.
const ScopeState& Defaults(std::unique_ptr<ScopeState>& defaults) {
    if (!defaults) {
        defaults = MakeScopeState();
        SetStartupDefaults(*defaults);
    }
    return *defaults;
}

std::string WriteLine(const FieldRef& field, const ScopeState& s,
                      std::unique_ptr<ScopeState>& defaults) {
    return std::visit(
        [&](auto member) -> std::string {
            const auto& value = s.*member;
            using T = std::remove_cv_t<std::remove_reference_t<decltype(value)>>;
            if constexpr (std::is_same_v<T, std::string>) {
                // A quote or a line break inside would shift every following line on reading.
                std::string text;
                for (char c : value)
                    if (c != '"' && c != '\r' && c != '\n') text += c;
                return '"' + text + '"';
            } else if constexpr (std::is_same_v<T, std::optional<int16_t>>) {
                return value ? std::to_string(*value) : std::string();
            } else if constexpr (std::is_floating_point_v<T>) {
                // "inf" or "nan" would be a damaged line on reading: the field's default instead.
                if (!std::isfinite(value)) return GeneralText(Defaults(defaults).*member);
                return GeneralText(value);
            } else {
                return std::to_string(value);
            }
        },
        field);
}

}  // namespace

std::string DefaultSettingsPath() {
    std::string config = UserConfigHome();
    if (config.empty()) return {};
    return config + "/qm7104/tamrikinit";
}

void ParseSettings(const std::string& bytes, ScopeState& s) {
    std::string_view rest(bytes);
    for (const FieldRef& field : kLines) {
        if (rest.empty()) break;  // a short file: the remaining fields keep their values
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = (end == std::string_view::npos) ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ReadLine(line, field, s);
    }
}

std::string FormatSettings(const ScopeState& s) {
    std::string text;
    std::unique_ptr<ScopeState> defaults;
    for (const FieldRef& field : kLines) text += WriteLine(field, s, defaults) + "\r\n";
    return text;
}

void ReadSettingsFile(ScopeState& s) {
    if (auto bytes = ReadFileBytes(s.settingsPath, kMaxFileBytes)) ParseSettings(*bytes, s);
}

bool WriteSettingsFile(const ScopeState& s, std::string* why) {
    std::string error =
        WriteFileAtomically(s.settingsPath, FormatSettings(s), MissingFolder::Create);
    if (why != nullptr) *why = error;
    return error.empty();
}
