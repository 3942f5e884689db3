/*
 * Wraps one sweep over the given output and input and adds a calibration per device pair, a capped
 * list of kept references, and reading and writing its settings through "bode." keys. Run and
 * Calibrate load the current pair's calibration into the sweep before starting it, then note its
 * state and point count. Advance is polled after that: it reports any change since the last note
 * and, when a calibration sweep ends Done, stores its points for the pair. Apply and UseDevices
 * clear a stopped sweep so no result outlives the settings or devices it was made with.
 */
#include "analysis/BodeAnalyzer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "analysis/BodeFile.h"

BodeAnalyzer::BodeAnalyzer(BodeOutput& output, BodeInput& input) : sweep_(output, input) {}

// A pair with no stored entry gets an empty calibration, so a sweep for it runs uncorrected.
void BodeAnalyzer::LoadCalibration() {
    const auto it = calibrations_.find(devicePair);
    if (it == calibrations_.end())
        sweep_.SetCalibration({});
    else
        sweep_.SetCalibration(it->second.points, it->second.residual);
}

void BodeAnalyzer::ClearCalibration() {
    calibrations_.erase(devicePair);
    LoadCalibration();
}

// The sweep runs on a copy of the settings in Generator mode with calibration off, so it measures
// the card alone. A sweep already Done when Start returns is kept at once; one still running is
// kept by Advance when it ends. The result is false only when Start refuses.
bool BodeAnalyzer::Calibrate(std::string& error) {
    BodeSettings s = settings;
    s.mode = BodeMode::Generator;
    s.useCalibration = false;
    LoadCalibration();
    if (!sweep_.Start(s, error, true)) return false;
    calibrating_ = sweep_.State() == BodeState::Run;
    if (!calibrating_ && sweep_.State() == BodeState::Done) KeepCalibration();
    shown_ = nullptr;
    lastState_ = sweep_.State();
    lastCount_ = sweep_.Points().size();
    return true;
}

// A refused start while a sweep runs leaves that sweep and its flags untouched; a refused start
// otherwise still clears calibrating_ and the noted state and count.
bool BodeAnalyzer::Run(std::string& error) {
    LoadCalibration();
    const bool started = sweep_.Start(settings, error);
    if (!started && sweep_.State() == BodeState::Run) return false;  // the running one goes on
    calibrating_ = false;
    shown_ = nullptr;
    lastState_ = sweep_.State();
    lastCount_ = sweep_.Points().size();
    return started;
}

// Equal settings are accepted even during a sweep; different ones are refused until it stops.
bool BodeAnalyzer::Apply(const BodeSettings& s) {
    if (s == settings) return true;
    if (Running()) return false;
    settings = s;
    ForgetSweep();
    return true;
}

// The new pair is recorded even during a sweep, but that sweep is kept and cleared only if it is
// not running.
void BodeAnalyzer::UseDevices(const std::string& pair) {
    if (pair == devicePair) return;
    devicePair = pair;
    if (!Running()) ForgetSweep();
}

void BodeAnalyzer::ForgetSweep() {
    sweep_.Clear();
    shown_ = nullptr;
    lastState_ = sweep_.State();
    lastCount_ = 0;
}

// True when the state or the point count moved since the last note, e.g. 12 points then 13.
bool BodeAnalyzer::Advance() {
    sweep_.Advance();
    if (calibrating_ && sweep_.State() != BodeState::Run) {
        calibrating_ = false;
        if (sweep_.State() == BodeState::Done) KeepCalibration();
    }
    const bool changed = sweep_.State() != lastState_ || sweep_.Points().size() != lastCount_;
    lastState_ = sweep_.State();
    lastCount_ = sweep_.Points().size();
    return changed;
}

// Refused while shown_ is set or before the sweep is Done. remainder keeps the phase in [-180,
// 180]: 170 + 30 = 200 is kept as -160. Points that InterpolateResponse gives nothing for stay as
// measured.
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
    // The residual of a sweep that was timed by the probe alone is unknown: none kept.
    calibrations_[devicePair] = {std::move(raw), sweep_.ProbeResidual()};
    // Reloading puts the new calibration into the sweep for the next Run.
    LoadCalibration();
    return true;
}

// At kMaxReferences the oldest is dropped before the new one is added; an empty sweep is not kept.
bool BodeAnalyzer::KeepReference(std::string name) {
    if (Points().empty()) return false;
    if (references_.size() == kMaxReferences) references_.erase(references_.begin());
    references_.push_back({std::move(name), Points()});
    return true;
}

namespace {

// Missing key, no number at the start, or an infinite or NaN value give nothing. Leading spaces
// are skipped and text after the number is ignored: " 12.5x" reads 12.5.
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

// to_chars writes the shortest text that reads back to the same double, so 0.1 is written "0.1".
std::string Text(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace

void BodeAnalyzer::ReadConf(const BodeConf& conf) {
    // Each value on its own: one out of range keeps the default, the others still count.
    BodeSettings s;
    // Each value is tried on a copy and kept only if the whole record still passes
    // CheckBodeSettings.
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
    // Each bound is then checked alone against whatever the pair left.
    take("start", [](BodeSettings& t, double v) { t.startHz = v; });
    take("stop", [](BodeSettings& t, double v) { t.stopHz = v; });
    take("points", [](BodeSettings& t, double v) {
        // A count that is not whole or not below 1e6 in size leaves the setting as it was.
        if (v == std::floor(v) && std::fabs(v) < 1e6) t.pointsPerDecade = static_cast<int>(v);
    });
    take("level", [](BodeSettings& t, double v) { t.levelDbfs = v; });
    take("averages", [](BodeSettings& t, double v) {
        if (v == std::floor(v) && std::fabs(v) < 1e6) t.averages = static_cast<int>(v);
    });
    if (const auto m = conf.get("bode.mode"))
        if (const auto mode = ParseBodeMode(*m)) s.mode = *mode;
    // Any text other than "off", empty included, turns calibration on.
    if (const auto c = conf.get("bode.calibration")) s.useCalibration = *c != "off";
    if (const auto u = conf.get("bode.phase")) unwrapped = *u == "unwrapped";
    settings = s;

    // The calibrations, one per device pair: a damaged one is dropped whole.
    calibrations_.clear();
    const auto count = Number(conf, "bode.calibrations");
    // At most 64 entries are read; a missing count reads none, and a count of 2.5 reads entries 0
    // to 2.
    for (int i = 0; count && i < std::min(*count, 64.0); ++i) {
        const std::string key = "bode.calibration." + std::to_string(i) + ".";
        const auto pair = conf.get(key + "pair");
        const auto text = conf.get(key + "points");
        if (!pair || !text) continue;
        Calibration c;
        // A residual that is not whole or not below 1e9 in size stays unset.
        if (const auto r = Number(conf, key + "residual"))
            if (*r == std::floor(*r) && std::fabs(*r) < 1e9) c.residual = static_cast<int64_t>(*r);
        bool ok = true;
        // Points are split on ';' into "hz gain phase" triples, e.g. "20 0 0;40 -0.1 2"; hz must
        // be positive and strictly rising. One bad point drops the whole entry, as does text with
        // no points.
        for (size_t at = 0; at < text->size() && ok;) {
            size_t end = text->find(';', at);
            if (end == std::string::npos) end = text->size();
            BodePoint p;
            const char* b = text->data() + at;
            const char* e = text->data() + end;
            for (double* v : {&p.hz, &p.gainDb, &p.phaseDeg}) {
                while (b < e && *b == ' ') ++b;
                const auto r = std::from_chars(b, e, *v);
                ok = ok && r.ec == std::errc() && std::isfinite(*v);
                b = r.ptr;
            }
            ok = ok && p.hz > 0.0 && (c.points.empty() || p.hz > c.points.back().hz);
            c.points.push_back(p);
            at = end + 1;
        }
        // A later entry with the same pair replaces an earlier one.
        if (ok && !c.points.empty()) calibrations_[*pair] = std::move(c);
    }
    LoadCalibration();
}

// Entries are numbered from 0 in the map's order, and the count is written first to match the
// reader.
void BodeAnalyzer::WriteConf(const BodeConf& conf) const {
    conf.set("bode.start", Text(settings.startHz));
    conf.set("bode.stop", Text(settings.stopHz));
    conf.set("bode.points", std::to_string(settings.pointsPerDecade));
    conf.set("bode.level", Text(settings.levelDbfs));
    conf.set("bode.averages", std::to_string(settings.averages));
    conf.set("bode.mode", BodeModeName(settings.mode));
    conf.set("bode.calibration", settings.useCalibration ? "on" : "off");
    conf.set("bode.phase", unwrapped ? "unwrapped" : "wrapped");
    conf.set("bode.calibrations", std::to_string(calibrations_.size()));
    int i = 0;
    for (const auto& [pair, c] : calibrations_) {
        const std::string key = "bode.calibration." + std::to_string(i++) + ".";
        std::string points;
        for (const BodePoint& p : c.points) {
            if (!points.empty()) points += ';';
            points += Text(p.hz) + ' ' + Text(p.gainDb) + ' ' + Text(p.phaseDeg);
        }
        conf.set(key + "pair", pair);
        // An unset residual is written as empty text, which Number rejects, so it reads back
        // unset.
        conf.set(key + "residual", c.residual ? std::to_string(*c.residual) : "");
        conf.set(key + "points", points);
    }
}
