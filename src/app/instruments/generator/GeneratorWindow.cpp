/*
 * A window that edits both channels of the GeneratorHost, its output device and its Play state.
 * Each edit builds full ChannelSettings from that channel's controls and hands them to the host.
 * The host's answer goes to the status line, and Mirror then rewrites every control from the host,
 * so a rounded or refused value shows what the host actually holds. Mirror blocks the controls'
 * signals while writing, so it never feeds back into ChannelEdited. It also runs on each changed
 * signal of the host, covering changes from remote commands and output loans.
 */
#include "app/instruments/generator/GeneratorWindow.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/instruments/VoltsDialog.h"
#include "app/widgets/RangeToldSpinBox.h"
#include "core/NumberStyle.h"

namespace {

// QDoubleSpinBox rounds the values it holds to `decimals`, so a frequency box with 3 decimals
// turns 1000.0004 into 1000.000.
RangeToldDoubleBox* Spin(QWidget* parent, const QString& name, double lo, double hi, int decimals,
                         const QString& suffix) {
    auto* spin = new RangeToldDoubleBox(parent);
    spin->setObjectName(name);
    spin->setRange(lo, hi);
    spin->setDecimals(decimals);
    spin->setSuffix(suffix);
    // A value takes effect when typed in whole (Enter or leaving the box), or by the arrows.
    spin->setKeyboardTracking(false);
    // Holding an arrow speeds up the stepping.
    spin->setAccelerated(true);
    return spin;
}

}  // namespace

GeneratorWindow::GeneratorWindow(GeneratorHost& host, ScopeState& s, QWidget* parent)
    : InstrumentWindow("GENerator", parent), host_(host), s_(s) {
    auto* layout = new QVBoxLayout(this);
    auto* channels = new QHBoxLayout;
    // BuildChannel fills channel_[c], so the number of channels shown is the size of channel_.
    for (size_t c = 0; c < channel_.size(); ++c) channels->addWidget(BuildChannel(c));
    layout->addLayout(channels);

    auto* output = new QHBoxLayout;
    output->addWidget(new QLabel(tr("Output:"), this));
    device_ = new DeviceCombo(this);
    device_->setObjectName("device");
    device_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The list is refreshed each time the popup opens, so outputs that appeared since are offered.
    // ListDevices ends in Mirror, which reselects the host's device.
    device_->beforePopup = [this] { ListDevices(); };
    // activated fires only for the user's choice, not for setCurrentIndex in Mirror. The Mirror
    // afterwards shows whichever device the host kept when the switch failed.
    connect(device_, &QComboBox::activated, this, [this](int index) {
        if (auto wrong = host_.SetDevice(device_->itemText(index).toStdString())) Say(*wrong);
        Mirror();
    });
    output->addWidget(device_, 1);
    play_ = new QPushButton(tr("&Play"), this);
    play_->setObjectName("play");
    play_->setCheckable(true);
    // The old message is cleared first. A checkable button has already toggled, so Mirror sets it
    // back when the host refuses.
    connect(play_, &QPushButton::clicked, this, [this](bool on) {
        Say({});
        if (auto wrong = host_.SetOutput(on)) Say(*wrong);
        Mirror();
    });
    output->addWidget(play_);
    lamp_ = new QLabel(this);
    lamp_->setObjectName("lamp");
    lamp_->setFixedSize(16, 16);
    lamp_->setToolTip(tr("Lit while the generator plays"));
    output->addWidget(lamp_);
    underruns_ = new QLabel(this);
    underruns_->setObjectName("underruns");
    output->addWidget(underruns_);
    layout->addLayout(output);

    auto* bottom = new QHBoxLayout;
    status_ = new QLabel(this);
    status_->setObjectName("status");
    status_->setWordWrap(true);
    bottom->addWidget(status_, 1);
    auto* volts = new QPushButton(tr("&Volts…"), this);
    volts->setObjectName("volts");
    volts->setToolTip(tr("Volts per channel"));
    connect(volts, &QPushButton::clicked, this,
            [this] { VoltsDialog::Edit(s_, [this] { ShowVolts(); }, this); });
    bottom->addWidget(volts);
    bottom->addWidget(MakeCloseButton());
    layout->addLayout(bottom);

    // Connected only after every control exists, because Mirror touches them all.
    connect(&host_, &GeneratorHost::changed, this, &GeneratorWindow::Mirror);
    ListDevices();
    Mirror();
}

void GeneratorWindow::ShowVolts() {
    for (size_t c = 0; c < channel_.size(); ++c) {
        // Without a calibration for the channel, the read-out is empty. The label is rewritten
        // only when its text differs.
        const std::optional<double> atZero = s_.volts.output[c];
        const QString text =
            atZero ? QString::fromStdString(
                         VoltsText(DbfsToVoltsRms(host_.channel(c).level, *atZero)) + " RMS")
                   : QString();
        if (channel_[c].volts->text() != text) channel_[c].volts->setText(text);
    }
}

GeneratorWindow::~GeneratorWindow() {
    // Closing the window stops the generator. While the output is lent, this only drops the wish
    // to resume, so the generator stays silent when the output is given back.
    host_.SetOutput(false);
}

QWidget* GeneratorWindow::BuildChannel(size_t c) {
    const QString n = QString::number(c + 1);
    // Any channel other than 0 gets the right-channel caption.
    auto* box = new QGroupBox(c == 0 ? tr("Channel 1 (left)") : tr("Channel 2 (right)"), this);
    auto* form = new QFormLayout(box);
    Channel& ch = channel_[c];
    ch.on = new QCheckBox(tr("On"), box);
    ch.on->setObjectName("on" + n);
    form->addRow(ch.on);
    ch.waveform = new QComboBox(box);
    ch.waveform->setObjectName("waveform" + n);
    // The combo's indexes follow kWaveforms, and ChannelEdited and Mirror depend on that order.
    for (const WaveformEntry& w : kWaveforms) ch.waveform->addItem(tr(w.caption));
    form->addRow(tr("Waveform"), ch.waveform);
    ch.frequency = Spin(box, "frequency" + n, kMinFrequency, kMaxFrequency, 3, " Hz");
    form->addRow(tr("Frequency"), ch.frequency);
    ch.level = Spin(box, "level" + n, kMinLevel, kMaxLevel, 2, " dBFS");
    ch.volts = new QLabel(box);
    ch.volts->setObjectName("levelVolts" + n);
    ch.volts->setToolTip(tr("V RMS of a sine at this level, from the output's calibration (Volts…)"));
    auto* level = new QHBoxLayout;
    level->addWidget(ch.level, 1);
    level->addWidget(ch.volts);
    form->addRow(tr("Level"), level);
    // Offset runs from -1 to 1 of full scale, in steps of 0.01.
    ch.offset = Spin(box, "offset" + n, -1.0, 1.0, 3, "");
    ch.offset->setSingleStep(0.01);
    ch.offset->setToolTip(tr("DC offset, as a fraction of full scale"));
    form->addRow(tr("Offset"), ch.offset);
    ch.phase = Spin(box, "phase" + n, -kMaxPhase, kMaxPhase, 1, QStringLiteral(" \u00B0"));
    form->addRow(tr("Phase"), ch.phase);
    ch.duty = Spin(box, "duty" + n, kMinDuty, kMaxDuty, 1, " %");
    form->addRow(tr("Duty cycle"), ch.duty);
    ch.sweepStart = Spin(box, "sweepStart" + n, kMinFrequency, kMaxFrequency, 3, " Hz");
    form->addRow(tr("Sweep from"), ch.sweepStart);
    ch.sweepStop = Spin(box, "sweepStop" + n, kMinFrequency, kMaxFrequency, 3, " Hz");
    form->addRow(tr("Sweep to"), ch.sweepStop);
    ch.sweepTime = Spin(box, "sweepTime" + n, kMinSweepTime, kMaxSweepTime, 1, " s");
    form->addRow(tr("Sweep time"), ch.sweepTime);
    ch.sweepRepeat = new QCheckBox(tr("Repeat the sweep"), box);
    ch.sweepRepeat->setObjectName("sweepRepeat" + n);
    form->addRow(ch.sweepRepeat);

    // Every control of the channel goes through ChannelEdited, which sends the whole channel
    // again.
    auto edited = [this, c] { ChannelEdited(c); };
    for (RangeToldDoubleBox* spin : {ch.frequency, ch.level, ch.offset, ch.phase, ch.duty,
                                     ch.sweepStart, ch.sweepStop, ch.sweepTime}) {
        connect(spin, &QDoubleSpinBox::valueChanged, this, edited);
        // A value typed outside the range is explained in the status line.
        spin->onOutOfRange = [this](const QString& why) { Say(why.toStdString()); };
    }
    connect(ch.waveform, &QComboBox::activated, this, edited);
    connect(ch.on, &QCheckBox::toggled, this, edited);
    connect(ch.sweepRepeat, &QCheckBox::toggled, this, edited);
    return box;
}

void GeneratorWindow::ChannelEdited(size_t c) {
    const Channel& ch = channel_[c];
    // Starts from the host's copy, so any field without a control here keeps its value.
    ChannelSettings s = host_.channel(c);
    s.on = ch.on->isChecked();
    // currentIndex is -1 when nothing is selected; that case falls back to the first waveform.
    s.waveform = kWaveforms[std::max(0, ch.waveform->currentIndex())].waveform;
    s.frequency = ch.frequency->value();
    s.level = ch.level->value();
    s.offset = ch.offset->value();
    s.phase = ch.phase->value();
    s.duty = ch.duty->value();
    s.sweepStart = ch.sweepStart->value();
    s.sweepStop = ch.sweepStop->value();
    s.sweepTime = ch.sweepTime->value();
    s.sweepRepeat = ch.sweepRepeat->isChecked();
    const auto wrong = host_.SetChannel(c, s);
    // A success clears the status line of an earlier complaint.
    Say(wrong ? *wrong : std::string());
    Mirror();
}

void GeneratorWindow::ListDevices() {
    // Blocks the combo's signals while it is cleared and refilled.
    QSignalBlocker block(device_);
    device_->clear();
    for (const std::string& name : host_.ListOutputs())
        device_->addItem(QString::fromStdString(name));
    // Selects the host's device again in the new list, adding it when it is missing.
    Mirror();
}

void GeneratorWindow::Mirror() {
    for (size_t c = 0; c < channel_.size(); ++c) {
        const ChannelSettings& s = host_.channel(c);
        Channel& ch = channel_[c];
        // The blockers live until the end of this channel's loop body, covering every setter
        // below.
        const QSignalBlocker blocks[] = {
            QSignalBlocker(ch.on),         QSignalBlocker(ch.waveform),
            QSignalBlocker(ch.frequency),  QSignalBlocker(ch.level),
            QSignalBlocker(ch.offset),     QSignalBlocker(ch.phase),
            QSignalBlocker(ch.duty),       QSignalBlocker(ch.sweepStart),
            QSignalBlocker(ch.sweepStop),  QSignalBlocker(ch.sweepTime),
            QSignalBlocker(ch.sweepRepeat)};
        ch.on->setChecked(s.on);
        for (int i = 0; i < static_cast<int>(std::size(kWaveforms)); ++i)
            if (kWaveforms[i].waveform == s.waveform) ch.waveform->setCurrentIndex(i);
        ch.frequency->setValue(s.frequency);
        ch.level->setValue(s.level);
        ch.offset->setValue(s.offset);
        ch.phase->setValue(s.phase);
        ch.duty->setValue(s.duty);
        ch.sweepStart->setValue(s.sweepStart);
        ch.sweepStop->setValue(s.sweepStop);
        ch.sweepTime->setValue(s.sweepTime);
        ch.sweepRepeat->setChecked(s.sweepRepeat);
        // Only what the waveform uses can be set.
        const bool noise = s.waveform == Waveform::Noise || s.waveform == Waveform::PinkNoise;
        const bool sweep = s.waveform == Waveform::Sweep;
        // For example, Noise disables frequency and phase; Sweep disables frequency and enables
        // the four sweep controls; only Pulse enables duty.
        ch.frequency->setEnabled(!noise && !sweep);
        ch.phase->setEnabled(!noise);
        ch.duty->setEnabled(s.waveform == Waveform::Pulse);
        for (QWidget* w : std::initializer_list<QWidget*>{ch.sweepStart, ch.sweepStop, ch.sweepTime,
                                                          ch.sweepRepeat})
            w->setEnabled(sweep);
    }
    {
        QSignalBlocker block(device_);
        const QString device = QString::fromStdString(host_.device());
        // An empty device name, or one starting with "Default output", selects the first entry.
        int index = device.isEmpty() ? 0 : device_->findText(device);
        if (index < 0 && device.startsWith("Default output")) index = 0;
        if (index < 0) {
            // Remembered but not there now: shown, so the user sees what Play would open.
            device_->addItem(device);
            // The added entry stays until the next ListDevices clears the list.
            index = device_->count() - 1;
        }
        device_->setCurrentIndex(index);
    }
    // Resets the button after a refused click as well as after remote or loan changes.
    play_->setChecked(host_.Playing());
    // While another instrument plays on the output, Play would only be refused.
    play_->setEnabled(!host_.OutputLent());
    play_->setToolTip(host_.OutputLent() ? tr("Another instrument is using the output")
                                         : QString());
    play_->setText(host_.Playing() ? tr("&Stop") : tr("&Play"));
    lamp_->setStyleSheet(host_.Playing() ? "background: #20d020; border-radius: 8px;"
                                         : "background: #305030; border-radius: 8px;");
    lamp_->setProperty("lit", host_.Playing());
    // The host keeps the last count after a stop, so the number stays visible while silent.
    underruns_->setText(tr("Underruns: %1").arg(host_.Underruns()));
    ShowVolts();
}

void GeneratorWindow::Say(const std::string& text) {
    status_->setText(QString::fromStdString(text));
}
