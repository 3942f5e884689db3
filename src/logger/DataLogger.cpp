#include "logger/DataLogger.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "core/Rounding.h"
#include "core/TextForms.h"
#include "logger/LogFiles.h"
#include "logger/LogGraph.h"
#include "platform/Files.h"

namespace {

constexpr const char* kTitle = "QM-7104";
const std::vector<std::string> kLogFilters = {"Scope Datafile (*.log)", "All files (*)"};
const std::vector<std::string> kCsvFilters = {"Comma delimited textfile (*.csv)", "All files (*)"};
// Far above any .log file the logger writes (20000 samples take about 1.5 MB).
constexpr std::size_t kMaxLogFileBytes = 64u << 20;

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The boxes show numbers with the user's decimal separator; a point is read as well.
std::string WithPoint(std::string_view text) {
    std::string out(text);
    const char separator = ScreenDecimalSeparator();
    if (separator != '.') std::replace(out.begin(), out.end(), separator, '.');
    return out;
}

// The leading number of a box, or nothing when it is too large to hold.
std::optional<double> BoxLeadingNumber(std::string_view text) {
    const double v = LeadingNumber(WithPoint(text));
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// The whole text of a box as a 32-bit float, or nothing when it is not a number.
std::optional<float> BoxSingle(std::string_view text) {
    std::string number = WithPoint(Trimmed(text));
    if (!number.empty() && number.front() == '+') number.erase(0, 1);
    if (number.empty()) return std::nullopt;
    const char first = number.front() == '-' && number.size() > 1 ? number[1] : number.front();
    if (!((first >= '0' && first <= '9') || first == '.')) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
    const auto single = static_cast<float>(value);
    if (!std::isfinite(single)) return std::nullopt;
    return single;
}

// "h:mm:ss" or "h:mm" on a 24-hour clock as a fraction of a day, or nothing.
std::optional<double> BoxTimeOfDay(std::string_view text) {
    text = Trimmed(text);
    int parts[3] = {0, 0, 0};
    int count = 0;
    while (count < 3) {
        const char* begin = text.data();
        const char* end = text.data() + text.size();
        auto [stop, ec] = std::from_chars(begin, end, parts[count]);
        if (ec != std::errc() || stop == begin || parts[count] < 0) return std::nullopt;
        ++count;
        text.remove_prefix(static_cast<std::size_t>(stop - begin));
        if (text.empty()) break;
        if (text.front() != ':') return std::nullopt;
        text.remove_prefix(1);
    }
    if (!text.empty() || count < 2) return std::nullopt;
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return std::nullopt;
    return (parts[0] * 3600.0 + parts[1] * 60.0 + parts[2]) / 86400.0;
}

// The interval as the box reads it, a 32-bit float.
float Single(double interval) {
    return static_cast<float>(interval);
}

// 0 stands for the design value of 1 s; anything else must be a finite interval no shorter than
// the shortest allowed.
bool IntervalAllowed(float interval) {
    return interval == 0 ||
           (std::isfinite(interval) && interval >= static_cast<float>(kMinLogInterval));
}

}  // namespace

std::string IntervalText(double interval) {
    const float single = Single(interval);
    char buf[64];
    const float magnitude = std::fabs(single);
    // Plain digits for every interval a log can use; exponent form only at the far ends.
    const bool plain = magnitude == 0 || (magnitude >= 1e-5f && magnitude < 1e15f);
    auto [end, ec] = plain ? std::to_chars(buf, buf + sizeof buf, single, std::chars_format::fixed)
                           : std::to_chars(buf, buf + sizeof buf, single);
    if (ec != std::errc()) return ScreenText(single);
    std::string text(buf, end);
    if (!plain) {
        // 1.5e-06 as 1.5E-06, like the other numbers the face shows.
        const std::size_t e = text.find('e');
        if (e != std::string::npos) {
            text[e] = 'E';
            std::string exponent = text.substr(e + 2);
            if (exponent.size() < 2) exponent.insert(0, "0");
            text = text.substr(0, e + 2) + exponent;
        }
    }
    const char separator = ScreenDecimalSeparator();
    if (separator != '.') std::replace(text.begin(), text.end(), '.', separator);
    return text;
}

std::optional<std::pair<double, double>> ScaleAround(double low, double high) {
    if (!std::isfinite(low) || !std::isfinite(high)) return std::nullopt;
    if (low > high) std::swap(low, high);
    const double magnitude = std::max(std::fabs(low), std::fabs(high));
    const double step = magnitude > 0 ? std::pow(10.0, std::floor(std::log10(magnitude))) : 1.0;
    // At least half a step of room at either edge.
    const double bottom = std::floor(low / step - 0.5) * step;
    const double top = std::ceil(high / step + 0.5) * step;
    if (!std::isfinite(bottom) || !std::isfinite(top) || !(top > bottom)) return std::nullopt;
    return std::pair{bottom, top};
}

std::string ElapsedText(double seconds) {
    if (!(seconds > 0)) seconds = 0;
    const auto total = static_cast<long long>(RoundHalfEven(seconds));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                  total % 60);
    return buf;
}

DataLogger::DataLogger(ScopeState& s, const PanelView& panel, LoggerView& view, Surface& picture4,
                       Clock& clock, Timer& timer1, MessageBox& messages)
    : s_(s),
      panel_(panel),
      view_(view),
      picture4_(picture4),
      clock_(clock),
      timer1_(timer1),
      messages_(messages) {
    timer1_.setTickHandler([this] {
        if (++ticksCounted_ < ticksPerSample_) return;
        ticksCounted_ = 0;
        Tick();
        if (ticked_) ticked_();
    });
}

bool DataLogger::Logging() const {
    return timer1_.active();
}

// ---------------------------------------------------------------------------------------------
// Start-up and opening

void DataLogger::ShowLoadedSettings() {
    view_.Check1 = s_.logLeft == 1;
    view_.Check2 = s_.logRight == 1;
    // An interval no box would take (a damaged or older settings file) gives the design value.
    if (!IntervalAllowed(Single(s_.logInterval))) s_.logInterval = 1.0;
    view_.Text31 = IntervalText(s_.logInterval);
    view_.Text35 = TimeOfDayText(s_.logDuration);
    view_.Text34 = ScreenText(int{s_.graphWidth});
    view_.Text32 = ScreenText(s_.graphTop);
    view_.Text33 = ScreenText(s_.graphBottom);
    // Top and bottom both 0: no scale was ever set, which the first sample will do.
    untouchedScale_.reset();
    if (s_.graphTop == 0 && s_.graphBottom == 0) untouchedScale_ = {view_.Text32, view_.Text33};
}

void DataLogger::DrawStartupGrid() {
    if (s_.gridOn == 1) DrawLogGrid(s_, picture4_);
}

void DataLogger::OpenFromSave() {
    view_.Frame2Visible = true;
    view_.Label94 = panel_.Label3.text;
}

void DataLogger::OpenFromLoad() {
    view_.Frame2Visible = true;
}

// ---------------------------------------------------------------------------------------------
// Set-up

void DataLogger::ApplyLoggerSetup() {
    // Each step stands alone: a box that does not convert leaves its setting as it was.
    s_.logLeft = view_.Check1 ? 1 : 0;
    s_.logRight = view_.Check2 ? 1 : 0;

    if (auto interval = BoxSingle(view_.Text31)) {
        if (IntervalAllowed(*interval)) {
            s_.logInterval = *interval;
        } else {
            view_.Text31 = IntervalText(s_.logInterval);
            messages_.show("The measurement interval must be at least " +
                               ScreenText(kMinLogInterval) +
                               " seconds: the levels change only once per captured buffer. The "
                               "interval stays at " +
                               view_.Text31 + " seconds.",
                           kTitle, MessageIcon::Warning);
        }
    }
    if (s_.logInterval == 0) s_.logInterval = 1.0;  // the box keeps its text
    SetTimerPeriod();

    // Typing a scale of one's own ends the wait for the first sample's scale.
    if (untouchedScale_ &&
        (view_.Text32 != untouchedScale_->first || view_.Text33 != untouchedScale_->second))
        untouchedScale_.reset();

    if (auto width = BoxLeadingNumber(view_.Text34)) {
        if (auto whole = TryRoundTo<int32_t>(*width)) {
            s_.graphWidth = *whole;
            if (s_.graphWidth == 0) {
                s_.graphWidth = 60;
                view_.Text34 = "60";
            }
        }
    }
    if (auto start = BoxLeadingNumber(view_.Text36)) {
        const auto whole = TryRoundTo<int32_t>(*start);
        s_.graphStart = whole.value_or(0);
        if (s_.graphStart < 2 || s_.graphStart > kLogMaxSamples) {
            s_.graphStart = 2;
            view_.Text36 = "2";
        }
    }

    if (auto top = BoxLeadingNumber(view_.Text32)) s_.graphTop = *top;
    if (auto bottom = BoxLeadingNumber(view_.Text33)) s_.graphBottom = *bottom;
    s_.graphRange = std::fabs(s_.graphTop - s_.graphBottom);
    if (s_.graphRange == 0 || !std::isfinite(s_.graphRange)) {
        s_.graphBottom = 0;
        s_.graphTop = 10;
        s_.graphRange = 10;
        view_.Text32 = ScreenText(s_.graphTop);
        view_.Text33 = ScreenText(s_.graphBottom);
    }

    if (untouchedScale_) untouchedScale_ = {view_.Text32, view_.Text33};

    if (auto duration = BoxTimeOfDay(view_.Text35)) s_.logDuration = *duration;
    s_.logFileName = view_.Text30;
}

void DataLogger::SetTimerPeriod() {
    // The period is the interval itself, so the stamps come one interval apart. One longer than
    // the timer can keep is split into equal ticks, and every last one of them takes a sample.
    const double ms = std::max(RoundHalfEven(s_.logInterval * 1000), double{Timer::kMinPeriod});
    const double ticks = std::ceil(ms / Timer::kMaxPeriod);
    const int64_t perSample = std::max<int64_t>(SaturateTo<int64_t>(ticks), 1);
    const double period = std::clamp(RoundHalfEven(ms / static_cast<double>(perSample)),
                                     double{Timer::kMinPeriod}, double{Timer::kMaxPeriod});
    if (perSample != ticksPerSample_ || static_cast<int>(period) != timer1_.period())
        ticksCounted_ = 0;
    ticksPerSample_ = perSample;
    timer1_.setPeriod(static_cast<int>(period));
}

void DataLogger::ScaleFromFirstSample() {
    untouchedScale_.reset();
    const double divisor = s_.levelUnitDivisor != 0 ? s_.levelUnitDivisor : 1.0;
    double low = 0;
    double high = 0;
    bool any = false;
    // The channels that are drawn; with none chosen, both.
    const bool both = s_.logLeft != 1 && s_.logRight != 1;
    for (const auto& [chosen, value] :
         {std::pair{s_.logLeft == 1 || both, s_.logLeftValues[1]},
          std::pair{s_.logRight == 1 || both, s_.logRightValues[1]}}) {
        const double v = value / divisor;
        if (!chosen || !std::isfinite(v)) continue;
        low = any ? std::min(low, v) : v;
        high = any ? std::max(high, v) : v;
        any = true;
    }
    if (!any) return;
    const auto scale = ScaleAround(low, high);
    if (!scale) return;
    s_.graphBottom = scale->first;
    s_.graphTop = scale->second;
    s_.graphRange = std::fabs(s_.graphTop - s_.graphBottom);
    view_.Text32 = ScreenText(s_.graphTop);
    view_.Text33 = ScreenText(s_.graphBottom);
}

void DataLogger::EnterInSetupBox() {
    if (s_.setupBusy != 0) return;
    ApplyLoggerSetup();
    RedrawLogGraph();
}

// ---------------------------------------------------------------------------------------------
// The run

void DataLogger::Start() {
    std::fill(s_.logLeftValues.begin() + 1, s_.logLeftValues.end(), 0.0);
    std::fill(s_.logRightValues.begin() + 1, s_.logRightValues.end(), 0.0);
    DrawLogGrid(s_, picture4_);
    ApplyLoggerSetup();
    s_.logStartTime = static_cast<float>(clock_.TimeOfDay());
    startSeconds_ = clock_.ElapsedSeconds();
    ticksCounted_ = 0;
    timer1_.start();
    s_.sampleCount = 0;
}

void DataLogger::Stop() {
    timer1_.stop();
}

void DataLogger::Exit() {
    ApplyLoggerSetup();
    view_.Frame2Visible = false;
}

void DataLogger::Help() {
    if (help_) help_();
}

void DataLogger::Tick() {
    // A loaded log may hold the last sample already; nothing is taken beyond it.
    if (s_.sampleCount < 0 || s_.sampleCount >= kLogMaxSamples) {
        timer1_.stop();
        return;
    }
    ++s_.sampleCount;
    s_.logElapsed = static_cast<float>((clock_.ElapsedSeconds() - startSeconds_) / 86400.0);
    // The sample that crosses the duration, and the last one, are still recorded.
    if (static_cast<float>(s_.logDuration) < s_.logElapsed || s_.sampleCount == kLogMaxSamples)
        timer1_.stop();
    s_.logLeft = view_.Check1 ? 1 : 0;
    s_.logRight = view_.Check2 ? 1 : 0;
    // Both channels are kept whatever the check boxes say; they only choose what is shown.
    s_.logLeftValues[s_.sampleCount] = s_.levelLeft;
    s_.logRightValues[s_.sampleCount] = s_.levelRight;
    view_.Text40 = PatternText(s_.levelLeft, 2);
    view_.Text41 = PatternText(s_.levelRight, 2);
    view_.Text37 = ScreenText(int{s_.sampleCount});
    view_.Text38 = ElapsedText(clock_.ElapsedSeconds() - startSeconds_);
    s_.logTimes[s_.sampleCount] = view_.Text38;
    if (s_.sampleCount == 1 && untouchedScale_) ScaleFromFirstSample();
    if (DrawLiveLogGraph(s_, picture4_)) view_.Text36 = ScreenText(int{s_.graphStart});
}

// ---------------------------------------------------------------------------------------------
// The graph

void DataLogger::RedrawLogGraph() {
    if (timer1_.active()) return;
    s_.logLeft = view_.Check1 ? 1 : 0;
    s_.logRight = view_.Check2 ? 1 : 0;
    s_.graphOffset = std::max(s_.graphStart, 2);
    view_.Text37 = ScreenText(int{s_.sampleCount});
    view_.Text38 = s_.logTimes[std::clamp(s_.sampleCount, 0, kLogMaxSamples)];
    DrawLogGrid(s_, picture4_);
    DrawLogWindow(s_, picture4_, static_cast<int32_t>(s_.graphOffset));
}

void DataLogger::Navigate(int step) {
    // A scrolling view with a negative width can leave graphStart anywhere in its range.
    int64_t start = int64_t{s_.graphStart} + step;
    if (step < 0 && start < 2) start = 2;
    if (step > 0 && start > 10000) start = 10000 - step;
    s_.graphStart = static_cast<int32_t>(start);
    s_.setupBusy = 1;
    view_.Text36 = ScreenText(int{s_.graphStart});
    s_.setupBusy = 0;
    ApplyLoggerSetup();
    RedrawLogGraph();
}

void DataLogger::PointerOverGraph(double x) {
    const std::optional<int32_t> n = LogSampleAt(s_, x);
    if (!n) return;
    s_.cursorSample = *n;
    if (*n < 1 || *n > std::min(s_.sampleCount, kLogMaxSamples)) return;
    view_.Text39 = s_.logTimes[*n];
    view_.Text40 = PatternText(s_.logLeftValues[*n], 2);
    view_.Text41 = PatternText(s_.logRightValues[*n], 2);
    view_.Text42 = ScreenText(int{*n});
}

void DataLogger::PointerOverPanel() {
    view_.Text39 = "00:00:00";
    view_.Text42 = "0";
}

// ---------------------------------------------------------------------------------------------
// Files

void DataLogger::ShowFileError(const std::string& what, const std::string& reason) {
    messages_.show(what + " \"" + s_.logFileName + "\": " + reason + ".", kTitle,
                   MessageIcon::Warning);
}

void DataLogger::Save(FileDialog& dialog) {
    // A name typed without an extension gets .log (with the log's own filter chosen).
    if (const std::optional<std::string> path =
            ChooseFileToWrite(dialog, messages_, "Save the log", kLogFilters))
        SaveChosen(*path);
}

void DataLogger::Load(FileDialog& dialog) {
    const std::optional<FileChoice> choice = dialog.open("Load a log", kLogFilters);
    if (choice && !choice->path.empty()) LoadChosen(choice->path);
}

void DataLogger::Export(FileDialog& dialog) {
    if (const std::optional<std::string> path =
            ChooseFileToWrite(dialog, messages_, "Export the log", kCsvFilters))
        ExportChosen(*path);
}

void DataLogger::SaveChosen(const std::string& path) {
    view_.Text30 = path;
    s_.logFileName = path;
    SaveLogFile();
}

void DataLogger::LoadChosen(const std::string& path) {
    // A refused file leaves the name box and the record's name as they were; a loaded one shows
    // its name in the box.
    std::string previous = std::move(s_.logFileName);
    s_.logFileName = path;
    if (!LoadLogFile()) s_.logFileName = std::move(previous);
}

void DataLogger::ExportChosen(const std::string& path) {
    // Only the record takes the name: the next set-up takes Text30's name again.
    s_.logFileName = path;
    ExportLogCsv();
}

void DataLogger::SaveLogFile() {
    if (s_.logFileName.empty()) return;
    if (const std::string why = WriteFileAtomically(s_.logFileName, FormatLogFile(s_));
        !why.empty())
        ShowFileError("Could not save the log to",
                      why + "; a file of that name keeps its old contents");
}

void DataLogger::ExportLogCsv() {
    if (s_.logFileName.empty()) return;
    if (const std::string why = WriteFileAtomically(s_.logFileName, FormatLogCsv(s_)); !why.empty())
        ShowFileError("Could not export the log to",
                      why + "; a file of that name keeps its old contents");
}

bool DataLogger::LoadLogFile() {
    const FileBytes read = ReadRegularFile(s_.logFileName, kMaxLogFileBytes + 1);
    if (!read.ok()) {
        ShowFileError("Could not load the log file", read.error);
        return false;
    }
    const std::string* bytes = &read.bytes;
    if (bytes->size() > kMaxLogFileBytes) {
        ShowFileError("Could not load the log file", "it is far too large for a log file");
        return false;
    }
    LogFileParse parse = ParseLogFile(*bytes);
    if (!parse.error.empty()) {
        ShowFileError("Could not load the log file", parse.error);
        return false;
    }

    s_.setupBusy = 1;
    const double previousInterval = s_.logInterval;
    StoreLogContents(parse.contents, s_);
    untouchedScale_.reset();
    // The file's interval goes into the box; one too short is refused there by the set-up
    // below, which then puts back the interval in force before the load.
    const double fileInterval = s_.logInterval == 0 ? 60 : s_.logInterval;
    if (!IntervalAllowed(Single(fileInterval))) s_.logInterval = previousInterval;

    view_.Text35 = s_.logDuration > 0 ? TimeOfDayText(s_.logDuration) : "00:00:00";
    if (s_.graphWidth < 1) s_.graphWidth = 60;
    view_.Text34 = ScreenText(int{s_.graphWidth});
    view_.Text32 = ScreenText(s_.graphTop);
    view_.Text33 = ScreenText(s_.graphBottom);
    view_.Check1 = s_.logLeft == 1;
    view_.Check2 = s_.logRight == 1;
    if (s_.logInterval == 0) s_.logInterval = 60;
    view_.Text31 = IntervalText(fileInterval);
    view_.Text30 = s_.logFileName;
    view_.Text37 = ScreenText(int{s_.sampleCount});
    view_.Text38 = s_.logTimes[s_.sampleCount];
    s_.setupBusy = 0;
    ApplyLoggerSetup();
    RedrawLogGraph();
    return true;
}
