#include "app/program/InstrumentRegistry.h"

#include <algorithm>

#include "app/instruments/bode/BodeBench.h"
#include "app/instruments/bode/BodeWindow.h"
#include "app/instruments/generator/GeneratorHost.h"
#include "app/instruments/generator/GeneratorWindow.h"
#include "app/instruments/measurements/MeasurementsWindow.h"
#include "app/remote/RemoteControl.h"
#include "app/instruments/spectrum/SpectrumAnalyzerWindow.h"
#include "app/instruments/spectrum/SpectrumHost.h"
#include "app/program/Program.h"
#include "engine/InputChoice.h"

namespace {

// The network analyzer plays through the generator's output and reads the capture's continuous
// input; it starts and stops the capture as the face's Start and Stop do.
std::shared_ptr<void> MakeBodeBench(Program& p) {
    GeneratorHost& generator = p.host<GeneratorHost>("GENerator");
    ScopeState& s = p.state();
    CaptureHost& capture = p.capture();
    auto bench = std::make_shared<BodeBench>(
        // The generator's own output, lent for each sweep: one device, one player.
        std::make_unique<BorrowedGeneratorOutput>(generator,
                                                  [&p](const std::string& why) {
                                                      p.messages().show(why, "Signal generator",
                                                                        MessageIcon::Warning);
                                                  }),
        // The continuous input the capture thread writes, every frame of it.
        BodeStreamInput::Stream{.written = [&capture] { return capture.continuousInput().written(); },
                                .read =
                                    [&capture](uint64_t from, size_t frames, int16_t* dest) {
                                        return capture.continuousInput().read(from, frames, dest);
                                    },
                                .stamp = [&capture] { return capture.InputStamp(); }},
        BodeStreamInput::Capture{
            .running = [&capture] { return capture.Capturing(); },
            .start = [&p] { p.RunFaceCommand([&p] { p.logic().Click("Label1"); }); },  // Start
            .stop = [&p] { p.RunFaceCommand([&p] { p.logic().Click("Label4"); }); },   // Stop
            .list = [&capture] { return capture.ListInputs(false); },
            .currentKey =
                [&s](const InputListing& l) {
                    const int i = ChosenEntry(s, l);
                    return i < 0 ? std::string() : l.keys[static_cast<size_t>(i)];
                },
            .save = [&s] { return BodeStreamInput::Choice{s.deviceId, s.conf.GetString(kInputKey, "")}; },
            .restore =
                [&s](const BodeStreamInput::Choice& c) {
                    s.deviceId = c.deviceId;
                    if (c.remembered.empty())
                        s.conf.Remove(kInputKey);
                    else
                        s.conf.SetString(kInputKey, c.remembered);
                },
            .choose = [&s](const InputListing& l,
                           size_t index) { ChooseInput(s, l, static_cast<int>(index)); }},
        BodeConf{[&s](const std::string& key) { return s.conf.Get(key); },
                 [&s](const std::string& key, const std::string& value) {
                     s.conf.SetString(key, value);
                 }});
    RemoteControl& remote = p.remote();
    BodeHost& host = bench->host();
    remote.SetBode(&host);
    // *OPC? waits for a sweep; its end answers the clients that wait, and an abort with a
    // reason is an error in their queues.
    QObject::connect(&host, &BodeHost::changed, &remote, &RemoteControl::BodeChanged);
    return bench;
}

}  // namespace

std::vector<HelpTopic> HelpTopicList(const std::vector<InstrumentRow>& rows) {
    std::vector<HelpTopic> topics(GeneralHelpTopics().begin(), GeneralHelpTopics().end());
    for (const InstrumentRow& row : rows)
        if (!row.help.fileName.empty() &&
            std::none_of(topics.begin(), topics.end(),
                         [&](const HelpTopic& t) { return t.fileName == row.help.fileName; }))
            topics.push_back(row.help);
    return topics;
}

std::vector<InstrumentRow> ProgramInstruments() {
    // Each row is filled before the next is added (which may move the earlier ones).
    std::vector<InstrumentRow> rows;

    InstrumentRow& spectrum = rows.emplace_back();
    spectrum.name = SpectrumAnalyzerWindow::kName;
    spectrum.prefix = "spectrum";
    spectrum.caption = "Spectrum analyzer";
    spectrum.shortcut = QKeySequence("Ctrl+F");
    spectrum.help = {" Spectrum Analyzer", "SpectrumHelp.rtf"};
    spectrum.makeHost = [](Program& p) {
        auto host = std::make_shared<SpectrumHost>(p.capture().continuousInput(), p.state(),
                                                   p.state().conf, "spectrum");
        RemoteControl& remote = p.remote();
        remote.SetSpectrum(host.get());
        // New analysis settings, from a client or the window: read-outs come from input after.
        QObject::connect(host.get(), &SpectrumHost::analysisChanged, &remote,
                         [&remote] { remote.MarkChange(0, false); });
        return std::shared_ptr<void>(host);
    };
    spectrum.makeWindow = [](Program& p) -> InstrumentWindow* {
        return new SpectrumAnalyzerWindow(p.host<SpectrumHost>(SpectrumAnalyzerWindow::kName),
                                          p.fileDialog("spectrum"), p.messages());
    };
    spectrum.load = [](Program& p) {
        p.host<SpectrumHost>(SpectrumAnalyzerWindow::kName).LoadConfig();
    };

    InstrumentRow& generator = rows.emplace_back();
    generator.name = "GENerator";
    generator.prefix = "generator";
    generator.caption = "Signal generator";
    generator.shortcut = QKeySequence("Ctrl+G");
    generator.help = {" Signal Generator and Built-in Devices", "GeneratorHelp.rtf"};
    generator.makeHost = [](Program& p) {
        auto host = std::make_shared<GeneratorHost>(p.state().conf, p.messages());
        RemoteControl& remote = p.remote();
        remote.SetGenerator(host.get());
        // A change of what it plays, from a client, the window or its device going away: results
        // of input from before it no longer stand. Stopped on its own, its message box reaches
        // the remote clients' error queues as every box the face shows does.
        QObject::connect(host.get(), &GeneratorHost::soundChanged, &remote,
                         [&remote](double settleSeconds) { remote.MarkChange(settleSeconds); });
        return std::shared_ptr<void>(host);
    };
    generator.makeWindow = [](Program& p) -> InstrumentWindow* {
        auto* window = new GeneratorWindow(p.host<GeneratorHost>("GENerator"), p.state());
        QObject::connect(&p.remote(), &RemoteControl::voltsChanged, window,
                         &GeneratorWindow::ShowVolts);
        return window;
    };
    // It keeps its settings in qm7104.conf, read again once start-up has read it.
    generator.load = [](Program& p) { p.host<GeneratorHost>("GENerator").LoadConfig(); };
    // A known state: silent, both channels at their defaults (the output device stays).
    generator.reset = [](Program& p) {
        GeneratorHost& g = p.host<GeneratorHost>("GENerator");
        g.SetOutput(false);
        for (size_t c = 0; c < g.settings().channel.size(); ++c) g.SetChannel(c, ChannelSettings{});
    };

    InstrumentRow& bode = rows.emplace_back();
    bode.name = "BODE";
    bode.prefix = "bode";
    bode.caption = "Network analyzer";
    bode.shortcut = QKeySequence("Ctrl+B");
    bode.help = {" Network Analyzer", "BodeHelp.rtf"};
    bode.makeHost = MakeBodeBench;
    bode.makeWindow = [](Program& p) -> InstrumentWindow* {
        return new BodeWindow(p.host<BodeBench>("BODE"), p.fileDialog("bode"), p.messages());
    };
    // Made before start-up read qm7104.conf.
    bode.load = [](Program& p) { p.host<BodeBench>("BODE").ReadConf(); };
    // The settings at their defaults; the calibrations and the devices stay.
    bode.reset = [](Program& p) {
        BodeHost& host = p.host<BodeBench>("BODE").host();
        host.Abort();
        host.analyzer().Apply(BodeSettings{});
        host.analyzer().unwrapped = false;
        host.SettingsChanged();
    };

    InstrumentRow& measurements = rows.emplace_back();
    measurements.name = MeasurementsWindow::kName;
    measurements.prefix = "measurement";
    measurements.caption = "Measurements";
    measurements.shortcut = QKeySequence("Ctrl+M");
    measurements.help = {" Measurements and Remote Control", "RemoteHelp.rtf"};
    measurements.makeWindow = [](Program& p) -> InstrumentWindow* {
        return new MeasurementsWindow(p.state());
    };
    measurements.refresh = [](InstrumentWindow& w) { static_cast<MeasurementsWindow&>(w).Refresh(); };

    return rows;
}
