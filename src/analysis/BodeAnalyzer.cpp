#include "analysis/BodeAnalyzer.h"

#include <charconv>
#include <cmath>

#include "analysis/BodeFile.h"

BodeAnalyzer::BodeAnalyzer(BodeOutput& output, BodeInput& input) : sweep_(output, input) {}

bool BodeAnalyzer::Run(std::string& error) {
    const bool started = sweep_.Start(settings, error);
    if (!started && sweep_.State() == BodeState::Run) return false;  // the running one goes on
    shown_ = nullptr;
    lastState_ = sweep_.State();
    lastCount_ = sweep_.Points().size();
    return started;
}

bool BodeAnalyzer::Advance() {
    sweep_.Advance();
    const bool changed = sweep_.State() != lastState_ || sweep_.Points().size() != lastCount_;
    lastState_ = sweep_.State();
    lastCount_ = sweep_.Points().size();
    return changed;
}

bool BodeAnalyzer::KeepCalibration() {
    if (shown_ || sweep_.State() != BodeState::Done) return false;
    // A calibrated sweep holds the card divided out already; keep what the card itself gave.
    std::vector<BodePoint> raw = sweep_.Points();
    if (sweep_.Settings().mode == BodeMode::Generator && sweep_.Settings().useCalibration) {
        for (auto& p : raw) {
            if (const auto c = InterpolateResponse(sweep_.Calibration(), p.hz)) {
                p.gainDb += c->gainDb;
                p.phaseDeg = std::remainder(p.phaseDeg + c->phaseDeg, 360.0);
            }
        }
    }
    sweep_.SetCalibration(std::move(raw));
    return true;
}

bool BodeAnalyzer::KeepReference(std::string name) {
    if (Points().empty()) return false;
    if (references_.size() == kMaxReferences) references_.erase(references_.begin());
    references_.push_back({std::move(name), Points()});
    return true;
}

namespace {

std::optional<double> Number(const BodeConf& conf, const std::string& key) {
    const auto text = conf.get(key);
    if (!text) return std::nullopt;
    double v = 0.0;
    const char* b = text->data();
    const char* e = b + text->size();
    while (b < e && *b == ' ') ++b;
    const auto r = std::from_chars(b, e, v);
    if (r.ec != std::errc() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string Text(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace

void BodeAnalyzer::ReadConf(const BodeConf& conf) {
    // Each value on its own: one out of range keeps the default, the others still count.
    BodeSettings s;
    auto take = [&](const char* key, auto apply) {
        if (const auto v = Number(conf, std::string("bode.") + key)) {
            BodeSettings t = s;
            apply(t, *v);
            if (CheckBodeSettings(t).empty()) s = t;
        }
    };
    // Start and stop as a pair first, so a span above the default stop still reads back.
    const auto start = Number(conf, "bode.start"), stop = Number(conf, "bode.stop");
    if (start && stop) {
        BodeSettings t = s;
        t.startHz = *start;
        t.stopHz = *stop;
        if (CheckBodeSettings(t).empty()) s = t;
    }
    take("start", [](BodeSettings& t, double v) { t.startHz = v; });
    take("stop", [](BodeSettings& t, double v) { t.stopHz = v; });
    take("points", [](BodeSettings& t, double v) {
        if (v == std::floor(v) && std::fabs(v) < 1e6) t.pointsPerDecade = static_cast<int>(v);
    });
    take("level", [](BodeSettings& t, double v) { t.levelDbfs = v; });
    take("averages", [](BodeSettings& t, double v) {
        if (v == std::floor(v) && std::fabs(v) < 1e6) t.averages = static_cast<int>(v);
    });
    if (const auto m = conf.get("bode.mode"))
        if (const auto mode = ParseBodeMode(*m)) s.mode = *mode;
    if (const auto c = conf.get("bode.calibration")) s.useCalibration = *c != "off";
    if (const auto u = conf.get("bode.phase")) unwrapped = *u == "unwrapped";
    settings = s;
}

void BodeAnalyzer::WriteConf(const BodeConf& conf) const {
    conf.set("bode.start", Text(settings.startHz));
    conf.set("bode.stop", Text(settings.stopHz));
    conf.set("bode.points", std::to_string(settings.pointsPerDecade));
    conf.set("bode.level", Text(settings.levelDbfs));
    conf.set("bode.averages", std::to_string(settings.averages));
    conf.set("bode.mode", BodeModeName(settings.mode));
    conf.set("bode.calibration", settings.useCalibration ? "on" : "off");
    conf.set("bode.phase", unwrapped ? "unwrapped" : "wrapped");
}
