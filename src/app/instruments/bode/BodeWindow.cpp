/*
 * The analyzer's window: setting fields, device choices, Run and Cancel, the plot, the read-outs
 * and the file buttons, all over a BodeBench and its BodeHost. The state lives in the analyzer.
 * ApplySettings takes the user's edits into the analyzer and the bench's devices and writes the
 * settings file. Mirror rebuilds every control from the analyzer, on each `changed` signal of the
 * host and after each action here. Each line edit keeps the text Mirror last gave it in a
 * property, so an edit under way can be told apart from the value in force. Markers and the cursor
 * read the analyzer's points, and files are written whole or not at all.
 */
#include "app/instruments/bode/BodeWindow.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "analysis/BodeFile.h"
#include "core/NumberStyle.h"
#include "platform/FileDialog.h"
#include "platform/Files.h"
#include "platform/audio/BuiltInCard.h"

namespace {

// The four colours repeat: reference i takes colour i % 4.
const QColor kReferenceColors[] = {QColor(150, 150, 150), QColor(190, 120, 230),
                                   QColor(110, 200, 120), QColor(230, 140, 90)};

QString Num(double v, int decimals) {
    return QString::fromStdString(SignedFixedText(v, decimals));
}

QString Hz(double hz) {
    return QString::fromStdString(FrequencyText(hz));
}

// The value a field last showed from the settings; text other than it is the user's edit.
constexpr const char* kMirrored = "mirrored";

// A field counts as edited when its text differs from what Mirror last put there.
bool Edited(const QLineEdit* e) {
    return e->text() != e->property(kMirrored).toString();
}

// Surrounding blanks are ignored. Empty or non-numeric text gives none, and so does a result that
// is infinite or NaN: " 1e3 " gives 1000.
std::optional<double> ParseBox(const QLineEdit* box) {
    bool ok = false;
    const double v = box->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

BodeWindow::BodeWindow(BodeBench& bench, FileDialog& dialog, MessageBox& messages,
                       QWidget* parent)
    : InstrumentWindow("BODE", parent),
      bench_(bench),
      host_(bench.host()),
      dialog_(dialog),
      messages_(messages) {
    Build();
    // Mirror runs after Build and on each host change, so the controls start and stay in step with
    // the analyzer.
    connect(&host_, &BodeHost::changed, this, &BodeWindow::Mirror);
    Mirror();
}

void BodeWindow::Build() {
    auto* top = new QVBoxLayout(this);
    auto* settings = new QGridLayout;
    // Each field gets its label in row 0 and its box in row 1 of the column given. Finishing an
    // edit applies the settings.
    auto box = [&](const char* name, const QString& label, int col) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMaximumWidth(90);
        settings->addWidget(new QLabel(label, this), 0, col);
        settings->addWidget(e, 1, col);
        connect(e, &QLineEdit::editingFinished, this, &BodeWindow::ApplySettings);
        return e;
    };
    start_ = box("bodeStart", "Start (Hz)", 0);
    stop_ = box("bodeStop", "Stop (Hz)", 1);
    points_ = box("bodePoints", "Points/decade", 2);
    level_ = box("bodeLevel", "Level (dBFS)", 3);
    averages_ = box("bodeAverages", "Averages", 4);
    mode_ = new QComboBox(this);
    mode_->setObjectName("bodeMode");
    mode_->addItem("Reference: right / left");
    mode_->addItem("Generator: left / played");
    settings->addWidget(new QLabel("Mode", this), 0, 5);
    settings->addWidget(mode_, 1, 5);
    // `activated` fires only on the user's choice. Mirror setting the index therefore never
    // re-applies settings, and the same holds for the output and input boxes.
    connect(mode_, &QComboBox::activated, this, &BodeWindow::ApplySettings);
    output_ = new QComboBox(this);
    output_->setObjectName("bodeOutput");
    for (const std::string& name : bench_.OutputNames())
        output_->addItem(QString::fromStdString(name));
    // A stored device that is not listed now is added, so it stays the choice shown.
    if (!bench_.output().device.empty()) {
        const QString d = QString::fromStdString(bench_.output().device);
        if (output_->findText(d) < 0) output_->addItem(d);
        output_->setCurrentText(d);
    }
    settings->addWidget(new QLabel("Output", this), 0, 6);
    settings->addWidget(output_, 1, 6);
    connect(output_, &QComboBox::activated, this, &BodeWindow::ApplySettings);
    // The input each sweep switches the capture to (by what it is), or the scope's own.
    input_ = new QComboBox(this);
    input_->setObjectName("bodeInput");
    // An empty key stands for the scope's own input.
    input_->addItem("The scope's input", QString());
    const InputListing inputs = bench_.input().ListInputs();
    for (size_t i = 0; i < inputs.names.size(); ++i)
        input_->addItem(QString::fromStdString(inputs.names[i]),
                        QString::fromStdString(inputs.keys[i]));
    const QString chosen = QString::fromStdString(bench_.input().device);
    // A stored key missing from the listing is added under its key, marked as absent, so it stays
    // chosen.
    if (input_->findData(chosen) < 0) input_->addItem(chosen + " (not there now)", chosen);
    input_->setCurrentIndex(input_->findData(chosen));
    settings->addWidget(new QLabel("Input", this), 0, 7);
    settings->addWidget(input_, 1, 7);
    connect(input_, &QComboBox::activated, this, &BodeWindow::ApplySettings);
    useCal_ = new QCheckBox("&Use calibration", this);
    useCal_->setObjectName("bodeUseCal");
    settings->addWidget(useCal_, 1, 8);
    // Mirror blocks this box's signals while it sets the box, so only a user's click reaches
    // ApplySettings.
    connect(useCal_, &QCheckBox::toggled, this, &BodeWindow::ApplySettings);
    // The built-in test device's switch, as on a test jig: thru to calibrate, then the circuit.
    auto* circuit = new QCheckBox("&Test device: circuit", this);
    circuit->setObjectName("bodeTestCircuit");
    circuit->setToolTip(QString("The built-in \"%1\" passes its circuit (a delay of %2 samples and "
                                "a low-pass at %3 Hz) in place of its thru.")
                            .arg(kTestDeviceName)
                            .arg(TestCircuit::kDelayFrames)
                            .arg(TestCircuit::kCornerHz));
    // The switch shows the test device's state when the window is built.
    circuit->setChecked(BuiltInCard::Instance().TestCircuitOn());
    settings->addWidget(circuit, 0, 8);
    connect(circuit, &QCheckBox::toggled, this,
            [](bool on) { BuiltInCard::Instance().SetTestCircuit(on); });
    settings->setColumnStretch(9, 1);
    top->addLayout(settings);

    auto* runRow = new QHBoxLayout;
    run_ = new QPushButton("&Run", this);
    run_->setObjectName("bodeRun");
    cancel_ = new QPushButton("C&ancel", this);
    cancel_->setObjectName("bodeCancel");
    progress_ = new QProgressBar(this);
    progress_->setObjectName("bodeProgress");
    status_ = new QLabel(this);
    status_->setObjectName("bodeStatus");
    runRow->addWidget(run_);
    runRow->addWidget(cancel_);
    runRow->addWidget(progress_, 1);
    runRow->addWidget(status_, 2);
    top->addLayout(runRow);
    connect(run_, &QPushButton::clicked, this, [this] {
        // A sweep starts only when every typed setting was taken.
        if (!ApplySettings()) return;  // the reason is shown; the sweep would not be the one typed
        std::string error;
        if (!host_.Run(error)) Status(QString::fromStdString(error));
    });
    connect(cancel_, &QPushButton::clicked, this, [this] { host_.Abort(); });

    plot_ = new BodePlot(this);
    plot_->SetCursorHandler([this](std::optional<double> hz) { ShowCursor(hz); });
    top->addWidget(plot_, 1);

    auto* readRow = new QHBoxLayout;
    cursor_ = new QLabel(this);
    cursor_->setObjectName("bodeCursor");
    cursor_->setMinimumWidth(280);
    halfPowerRef_ = new QLineEdit(this);
    halfPowerRef_->setObjectName("bodeHalfPowerRef");
    halfPowerRef_->setPlaceholderText("max");
    halfPowerRef_->setMaximumWidth(80);
    phaseValue_ = new QLineEdit("-45", this);
    phaseValue_->setObjectName("bodePhaseValue");
    phaseValue_->setMaximumWidth(60);
    markers_ = new QLabel(this);
    markers_->setObjectName("bodeMarkers");
    readRow->addWidget(cursor_);
    readRow->addWidget(new QLabel("−3.01 dB re (Hz, empty: max):", this));
    readRow->addWidget(halfPowerRef_);
    readRow->addWidget(new QLabel("Phase crossing (°):", this));
    readRow->addWidget(phaseValue_);
    readRow->addWidget(markers_, 1);
    top->addLayout(readRow);
    connect(halfPowerRef_, &QLineEdit::editingFinished, this, &BodeWindow::UpdateMarkers);
    connect(phaseValue_, &QLineEdit::editingFinished, this, &BodeWindow::UpdateMarkers);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const QString& text, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    keepCal_ = button("bodeKeepCal", "&Keep as calibration", [this] {
        Status(host_.analyzer().KeepCalibration() ? "The last sweep is the calibration now."
                                                  : "Take a whole sweep through a cable first.");
        Mirror();
    });
    button("bodeCalibrate", "Cali&brate (thru)", [this] {
        // The devices chosen now are the pair the calibration belongs to.
        bench_.WriteConf();
        std::string error;
        if (!host_.Calibrate(error)) Status(QString::fromStdString(error));
    });
    calState_ = new QLabel(this);
    calState_->setObjectName("bodeCalState");
    // The delay sentence can run long on a sound server: it wraps rather than widen the window.
    calState_->setWordWrap(true);
    buttons->addWidget(calState_);
    button("bodeKeepRef", "Keep as re&ference", [this] {
        const auto& s = host_.analyzer().settings;
        // A reference is named after the mode and its place, e.g. the mode's name with " 3" when
        // two references exist.
        host_.analyzer().KeepReference(std::string(BodeModeName(s.mode)) + " " +
                                       std::to_string(host_.analyzer().References().size() + 1));
        Mirror();
    });
    button("bodeClearRefs", "Clear references", [this] {
        host_.analyzer().ClearReferences();
        Mirror();
    });
    unwrapped_ = new QCheckBox("Un&wrapped phase", this);
    unwrapped_->setObjectName("bodeUnwrapped");
    buttons->addWidget(unwrapped_);
    connect(unwrapped_, &QCheckBox::toggled, this, [this](bool on) {
        // The choice goes into the analyzer and the settings file at once. The plot and the
        // markers follow it.
        host_.analyzer().unwrapped = on;
        bench_.WriteConf();
        plot_->SetUnwrapped(on);
        UpdateMarkers();
    });
    buttons->addStretch(1);
    button("bodeExportCsv", "&Export CSV\u2026", [this] {
        if (auto path = ChooseFileToWrite(dialog_, messages_, "Export the sweep as CSV",
                                          {"CSV files (*.csv)"}))
            ExportCsv(*path);
    });
    button("bodeExportPng", "Export P&NG\u2026", [this] {
        if (auto path = ChooseFileToWrite(dialog_, messages_, "Export the plot as PNG",
                                          {"PNG pictures (*.png)"}))
            ExportPng(*path);
    });
    button("bodeSave", "&Save\u2026", [this] {
        if (auto path = ChooseFileToWrite(dialog_, messages_, "Save the sweep",
                                          {"Sweeps (*.qmbode)", "All files (*)"}))
            SaveSweep(*path);
    });
    button("bodeLoad", "&Load\u2026", [this] {
        // Load offers sweep files and CSV. LoadSweep decides whether the file can be read.
        if (auto c = dialog_.open("Load a sweep", {"Sweeps (*.qmbode *.csv)", "All files (*)"}))
            LoadSweep(c->path);
    });
    buttons->addWidget(MakeCloseButton());
    top->addLayout(buttons);
    resize(980, 660);
}

bool BodeWindow::ApplySettings() {
    BodeAnalyzer& a = host_.analyzer();
    BodeSettings s = a.settings;
    QString problem;
    // Only what the user typed is taken: a field merely holding the focus keeps no older value
    // over one a remote command set.
    auto typed = [&](QLineEdit* e, bool whole) -> std::optional<double> {
        if (!Edited(e)) return std::nullopt;
        const std::optional<double> v = ParseBox(e);
        if (v && (!whole || (*v == std::floor(*v) && std::fabs(*v) < 1e6))) return v;
        if (problem.isEmpty())
            problem = QString("\"%1\" is not %2.")
                          .arg(e->text().trimmed(), whole ? "a whole number" : "a number");
        return std::nullopt;
    };
    if (const auto v = typed(start_, false)) s.startHz = *v;
    if (const auto v = typed(stop_, false)) s.stopHz = *v;
    if (const auto v = typed(points_, true)) s.pointsPerDecade = static_cast<int>(*v);
    if (const auto v = typed(level_, false)) s.levelDbfs = *v;
    if (const auto v = typed(averages_, true)) s.averages = static_cast<int>(*v);
    // Mode and calibration use are always taken from the controls as they stand.
    s.mode = mode_->currentIndex() == 1 ? BodeMode::Generator : BodeMode::Reference;
    s.useCalibration = useCal_->isChecked();
    // CheckBodeSettings returns an empty text when the settings are fine.
    if (problem.isEmpty()) problem = QString::fromStdString(CheckBodeSettings(s));
    // A sweep's points stand for the settings shown: an edit left in a field as a client started
    // one is refused, not taken under it.
    if (problem.isEmpty() && !a.Apply(s))
        problem = "The sweep runs with the settings it began with; change them when it is over.";
    // When no sweep runs, the devices are taken even if a setting was refused.
    if (!a.Running()) {
        bench_.output().device = output_->currentText().toStdString();
        bench_.input().device = input_->currentData().toString().toStdString();
    }
    bench_.WriteConf();
    // Every field shows the settings in force again, a refused value with the reason beside it.
    for (QLineEdit* e : {start_, stop_, points_, level_, averages_})
        e->setText(e->property(kMirrored).toString());
    Mirror();
    // The problem is set after Mirror, so it replaces the state line Mirror wrote.
    if (!problem.isEmpty()) Status(problem);
    return problem.isEmpty();
}

void BodeWindow::Mirror() {
    BodeAnalyzer& a = host_.analyzer();
    const BodeSettings& s = a.settings;
    // Example: a field mirrored "100" that the user is changing to "200" keeps "200" when Mirror
    // sees 100 again. A remote change to 50 puts "50" in its place.
    auto set = [](QLineEdit* e, const QString& t) {
        // An edit under way stays, unless its value changed meanwhile (a remote command): then
        // the edit is dropped for the value in force.
        const bool changed = e->property(kMirrored).toString() != t;
        if (!changed && Edited(e)) return;
        e->setProperty(kMirrored, t);
        if (e->text() != t) e->setText(t);
    };
    set(start_, QString::number(s.startHz, 'g', 8));
    set(stop_, QString::number(s.stopHz, 'g', 8));
    set(points_, QString::number(s.pointsPerDecade));
    set(level_, QString::number(s.levelDbfs, 'g', 6));
    set(averages_, QString::number(s.averages));
    mode_->setCurrentIndex(s.mode == BodeMode::Generator ? 1 : 0);
    // The blocker lasts to the end of Mirror, so checking the box here never calls ApplySettings.
    const QSignalBlocker block(useCal_);
    useCal_->setChecked(s.useCalibration);
    // Calibration use applies in generator mode only, and cannot change mid-sweep.
    useCal_->setEnabled(s.mode == BodeMode::Generator && !a.Running());
    unwrapped_->setChecked(a.unwrapped);
    calState_->setText(QString(a.HasCalibration() ? "(calibrated)" : "(no calibration)") + "  " +
                       QString::fromStdString(DescribeRemovedDelay(a.Sweep().Removed())));

    const bool running = a.Running();
    // While a sweep runs, the device boxes keep showing what it runs on.
    if (!running) {
        // The devices as chosen, here or by a remote client.
        const QString out = QString::fromStdString(bench_.output().device);
        if (!out.isEmpty()) {
            if (output_->findText(out) < 0) output_->addItem(out);
            output_->setCurrentText(out);
        }
        const QString in = QString::fromStdString(bench_.input().device);
        if (input_->findData(in) < 0) input_->addItem(in + " (not there now)", in);
        input_->setCurrentIndex(input_->findData(in));
    }
    run_->setEnabled(!running);
    cancel_->setEnabled(running);
    for (QLineEdit* e : {start_, stop_, points_, level_, averages_}) e->setEnabled(!running);
    mode_->setEnabled(!running);
    output_->setEnabled(!running);
    input_->setEnabled(!running);
    // The maximum is at least 1, because a bar whose range is 0..0 shows as busy instead of empty.
    progress_->setMaximum(static_cast<int>(std::max<size_t>(1, a.PlannedPoints())));
    progress_->setValue(static_cast<int>(a.Points().size()));
    // Idle leaves the status line as it was, e.g. a refusal just shown.
    switch (a.State()) {
        case BodeState::Idle:
            break;
        case BodeState::Run:
            // Until the sweep knows its latency, no point can be measured.
            Status(a.Sweep().Latency() ? QString("Sweeping: %1 of %2 points")
                                             .arg(a.Points().size())
                                             .arg(a.PlannedPoints())
                                       : QString("Measuring the latency…"));
            break;
        case BodeState::Done:
            Status(QString("Done: %1 points").arg(a.Points().size()));
            break;
        case BodeState::Aborted:
            Status(a.Message().empty() ? QString("Cancelled")
                                       : QString::fromStdString(a.Message()));
            break;
    }
    // The axis spans the sweep running, else the points shown, else the settings.
    const auto& pts = a.Points();
    // A running 100 Hz..10 kHz sweep shows that span from the start. A finished sweep shows from
    // its first point to its last. With fewer than two points the span comes from the settings.
    if (running)
        plot_->SetSpan(a.Sweep().Settings().startHz, a.Sweep().Settings().stopHz);
    else if (pts.size() > 1)
        plot_->SetSpan(pts.front().hz, pts.back().hz);
    else
        plot_->SetSpan(s.startHz, s.stopHz);
    // The plot keeps a pointer to the analyzer's own points, and reads it each time it paints.
    plot_->SetSweep(&a.Points());
    std::vector<BodePlot::Trace> refs;
    for (size_t i = 0; i < a.References().size(); ++i)
        refs.push_back({a.References()[i].points, kReferenceColors[i % 4]});
    plot_->SetReferences(std::move(refs));
    plot_->SetUnwrapped(a.unwrapped);
    // Markers and the cursor read-out follow the new points.
    UpdateMarkers();
    ShowCursor(plot_->CursorHz());
}

void BodeWindow::UpdateMarkers() {
    const auto& pts = host_.analyzer().Points();
    std::vector<BodePlot::Marker> marks;
    QStringList text;
    // An empty or non-numeric reference gives none, and FindHalfPower takes that as the maximum,
    // which the box's placeholder names.
    const auto ref = ParseBox(halfPowerRef_);
    if (const auto hp = FindHalfPower(pts, ref)) {
        // Each half-power edge that was found gets a marker. An edge outside the sweep is absent
        // and skipped.
        for (const auto& f : {hp->lowerHz, hp->upperHz}) {
            if (!f) continue;
            const QString label = QString::fromStdString(HalfPowerLabel(*hp));
            marks.push_back({*f, label + "  " + Hz(*f), QColor(240, 90, 200)});
            text << label + " at " + Hz(*f);
        }
    }
    // An empty phase box shows no crossings. Otherwise every crossing of that phase gets a marker
    // and a read-out.
    if (const auto pv = ParseBox(phaseValue_)) {
        for (double f : FindPhaseCrossings(pts, *pv)) {
            marks.push_back({f, Num(*pv, 1) + "°  " + Hz(f), QColor(120, 230, 120)});
            text << Num(*pv, 1) + "° at " + Hz(f);
        }
    }
    markers_->setText(text.join("   "));
    plot_->SetMarkers(std::move(marks));
}

void BodeWindow::ShowCursor(std::optional<double> hz) {
    const auto& pts = host_.analyzer().Points();
    // Outside the measured points, or with none, only the frequency is shown. An absent cursor
    // clears the read-out.
    if (!hz || pts.empty() || *hz < pts.front().hz || *hz > pts.back().hz) {
        cursor_->setText(hz ? Hz(*hz) : QString());
        return;
    }
    const auto at = InterpolateResponse(pts, *hz);
    double phase = at->phaseDeg;
    // Wrapped display brings the phase into −180..180°: −370 becomes −10 and 400 becomes 40.
    if (!host_.analyzer().unwrapped) phase = std::remainder(phase, 360.0);
    cursor_->setText(QString("%1   %2   %3°").arg(
        Hz(*hz), QString::fromStdString(LevelText(at->gainDb, "dB")), Num(phase, 2)));
}

void BodeWindow::Status(const QString& text) {
    status_->setText(text);
}

bool BodeWindow::ExportCsv(const std::string& path) {
    const BodeAnalyzer& a = host_.analyzer();
    // The CSV carries the phase in the form the plot shows, wrapped or unwrapped.
    return WriteFile(path, BodeCsv(a.Points(), a.unwrapped), "Exported ");
}

bool BodeWindow::ExportPng(const std::string& path) {
    // The settings as the boxes show them, and what the plot was read to.
    const QStringList lines{
        QString("Start %1 Hz   Stop %2 Hz   Points/decade %3   Level %4 dBFS   Averages %5")
            .arg(start_->text(), stop_->text(), points_->text(), level_->text(), averages_->text()),
        QString("Mode %1   Output %2   Input %3%4")
            .arg(mode_->currentText(), output_->currentText(), input_->currentText(),
                 useCal_->isChecked() ? "   calibrated" : ""),
        markers_->text().simplified(), cursor_->text().simplified()};
    QStringList shown;
    // Empty lines, such as no markers or no cursor, are left out of the caption.
    for (const QString& line : lines)
        if (!line.isEmpty()) shown << line;
    // The picture has a fixed size, whatever the window's size.
    const QImage image = WithCaptionStrip(plot_->Picture(QSize(1000, 700)), shown);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The PNG is made in memory first, so a failed encoding writes nothing. The file then takes
    // the same atomic write as the others.
    if (!image.save(&buffer, "PNG")) {
        Status("Could not make the picture.");
        return false;
    }
    return WriteFile(path, std::string_view(bytes.constData(), bytes.size()), "Exported ");
}

bool BodeWindow::SaveSweep(const std::string& path) {
    const BodeAnalyzer& a = host_.analyzer();
    BodeSweepFile file;
    // A sweep is saved with the settings its points were measured with. Only an idle analyzer
    // saves its current settings.
    file.settings = a.State() == BodeState::Idle ? a.settings : a.Sweep().Settings();
    file.points = a.Points();
    return WriteFile(path, WriteBodeSweepFile(file), "Saved ");
}

bool BodeWindow::WriteFile(const std::string& path, std::string_view bytes, const QString& done) {
    // A folder the user named that is missing is an error, never made on the quiet; a failed
    // write leaves any earlier file of that name as it was.
    const std::string why = WriteFileAtomically(path, bytes);
    if (why.empty()) {
        // On success the status names only the file, not its folder.
        Status(done + QFileInfo(QString::fromStdString(path)).fileName());
        return true;
    }
    Status("Cannot save " + QString::fromStdString(path) + ": " + QString::fromStdString(why) +
           ". Any earlier file of that name is unchanged.");
    return false;
}

bool BodeWindow::LoadSweep(const std::string& path) {
    if (host_.analyzer().Running()) {
        Status("Cancel the sweep first.");
        return false;
    }
    // At most one byte past the limit is read, enough to tell an oversized file from a full one.
    // An unreadable file keeps the default message.
    const auto bytes = ReadFileBytes(path, kBodeFileMaxBytes + 1);
    std::string error = "Could not read the file.";
    std::optional<BodeSweepFile> file;
    if (bytes && bytes->size() <= kBodeFileMaxBytes) file = ReadBodeSweepFile(*bytes, error);
    if (bytes && bytes->size() > kBodeFileMaxBytes) error = "The file is too large for a sweep.";
    if (!file) {
        Status(QString::fromStdString(error));
        return false;
    }
    // Only the points are shown. The file's settings are not put into the fields.
    host_.analyzer().ShowLoaded(std::move(file->points));
    Mirror();
    Status("Loaded " + QFileInfo(QString::fromStdString(path)).fileName());
    return true;
}
