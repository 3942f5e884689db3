/*
 * A dialog that edits a copy of the volts calibration kept in ScopeState. The constructor fills
 * each field from s.volts. Take turns a meter reading typed for an input into that input's
 * sensitivity, using the RMS of the last sweep, and writes it into the field only. OK runs Store,
 * which parses every field into a copy. Only when all fields parse and the copy differs from
 * s.volts does Store replace s.volts, write it to s.conf, run the `changed` callback and have each
 * open generator window show its volts again.
 */
#include "app/instruments/VoltsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QVBoxLayout>

#include "app/instruments/generator/GeneratorWindow.h"

#include "analysis/Measurements.h"

namespace {

// An absent figure shows as an empty field, which reads back as none. Ten significant digits keep
// a typed or taken figure close to its stored value.
QString FigureText(const std::optional<double>& v) {
    return v ? QString::number(*v, 'g', 10) : QString();
}

}  // namespace

VoltsDialog::VoltsDialog(ScopeState& s, std::function<void()> changed, QWidget* parent)
    : QDialog(parent), s_(s), changed_(std::move(changed)) {
    setObjectName("voltsDialog");
    setWindowTitle(tr("QM-7104 — Volts per channel"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("V RMS at 0 dBFS")), 0, 1);
    grid->addWidget(new QLabel(tr("or: reads now (V RMS)")), 0, 2);
    // Rows 1 and 2 are the inputs, under the column headings in row 0: name, figure, reading,
    // Take.
    for (size_t c = 0; c < 2; ++c) {
        const QString n = QString::number(c + 1);
        const int row = 1 + static_cast<int>(c);
        auto* name = new QLabel(c == 0 ? tr("Input &1 (left)") : tr("Input &2 (right)"));
        input_[c] = new QLineEdit(FigureText(s.volts.input[c]));
        input_[c]->setObjectName("inputVolts" + n);
        input_[c]->setPlaceholderText(tr("not calibrated"));
        name->setBuddy(input_[c]);
        reads_[c] = new QLineEdit;
        reads_[c]->setObjectName("inputReads" + n);
        reads_[c]->setToolTip(tr("The V RMS a meter reads on this input now; Take sets the "
                                 "sensitivity from the last sweep's RMS"));
        auto* take = new QPushButton(tr("Take"));
        take->setObjectName("take" + n);
        // Take is not an auto-default button, so Enter in a field goes to the dialog's buttons and
        // does not take a reading.
        take->setAutoDefault(false);
        // `c` is captured by value, so each Take button reads its own channel.
        connect(take, &QPushButton::clicked, this, [this, c] { TakeReading(c); });
        grid->addWidget(name, row, 0);
        grid->addWidget(input_[c], row, 1);
        grid->addWidget(reads_[c], row, 2);
        grid->addWidget(take, row, 3);
    }
    // The generator outputs sit in rows 3 and 4 and have no reading column: only an input can be
    // taken from a sweep.
    for (size_t c = 0; c < 2; ++c) {
        const QString n = QString::number(c + 1);
        const int row = 3 + static_cast<int>(c);
        auto* name =
            new QLabel(c == 0 ? tr("Generator output 1 (&left)") : tr("Generator output 2 (&right)"));
        output_[c] = new QLineEdit(FigureText(s.volts.output[c]));
        output_[c]->setObjectName("outputVolts" + n);
        output_[c]->setPlaceholderText(tr("not calibrated"));
        name->setBuddy(output_[c]);
        grid->addWidget(name, row, 0);
        grid->addWidget(output_[c], row, 1);
    }
    auto* unitName = new QLabel(tr("Calibrated &levels in"));
    unit_ = new QComboBox;
    unit_->setObjectName("voltsUnit");
    // Each item carries the unit's enum value as data. The next line selects the stored unit
    // through it, and Store reads it back.
    for (VoltsUnit u : {VoltsUnit::Dbv, VoltsUnit::Dbu, VoltsUnit::Volts})
        unit_->addItem(VoltsUnitName(u), static_cast<int>(u));
    unit_->setCurrentIndex(unit_->findData(static_cast<int>(s.volts.unit)));
    unitName->setBuddy(unit_);
    grid->addWidget(unitName, 5, 0);
    grid->addWidget(unit_, 5, 1);

    error_ = new QLabel;
    error_->setObjectName("voltsError");
    error_->setWordWrap(true);
    error_->setStyleSheet("color: #d01010;");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // OK goes to Store, not to accept: the dialog closes only when Store calls accept.
    connect(buttons, &QDialogButtonBox::accepted, this, &VoltsDialog::Store);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* box = new QVBoxLayout(this);
    box->addWidget(new QLabel(tr("A channel's figure is the V RMS of a sine at 0 dBFS (its peak at "
                                 "full scale). Leave it empty for none.")));
    box->addLayout(grid);
    box->addWidget(error_);
    box->addWidget(buttons);
}

// The dialog lives on the stack for the length of exec. `s` changes only through Store.
void VoltsDialog::Edit(ScopeState& s, const std::function<void()>& changed, QWidget* parent) {
    VoltsDialog dialog(s, changed, parent);
    dialog.exec();
}

// An empty reading gives no figure, so the message asks for one. A figure the parser refused shows
// the parser's reason. Nothing is measured until a figure is in hand.
void VoltsDialog::TakeReading(size_t c) {
    std::string why;
    std::optional<double> volts;
    if (!ParseCalibrationVolts(reads_[c]->text().toStdString(), volts, why) || !volts) {
        error_->setText(volts ? QString::fromStdString(why) : tr("Type the volts the input reads now."));
        return;
    }
    // The reading needs a sweep that is running now, not one that is merely shown.
    if (s_.running != 1) {
        error_->setText(tr("Start the scope first: the reading is taken from its last sweep."));
        return;
    }
    // When the sweep yields no RMS, 0 goes in, and SensitivityFromReading decides from that.
    const Measured rms = MeasureRms(LastSweepChannel(s_, static_cast<int>(c)).trace);
    const std::optional<double> sensitivity = SensitivityFromReading(rms.value_or(0), *volts, why);
    if (!sensitivity) {
        error_->setText(QString::fromStdString(why));
        return;
    }
    // Only the field changes. The calibration itself changes on OK.
    input_[c]->setText(QString::number(*sensitivity, 'g', 10));
    error_->clear();
}

// Fields are read into a copy. The first field that fails shows its reason, takes the focus and
// leaves the dialog open with nothing stored.
void VoltsDialog::Store() {
    VoltsCalibration next = s_.volts;
    const auto read = [&](QLineEdit* field, std::optional<double>& figure) {
        std::string why;
        if (ParseCalibrationVolts(field->text().toStdString(), figure, why)) return true;
        error_->setText(QString::fromStdString(why));
        field->setFocus();
        return false;
    };
    // Fields are checked in the order input 1, output 1, input 2, output 2, stopping at the first
    // bad one.
    for (size_t c = 0; c < 2; ++c)
        if (!read(input_[c], next.input[c]) || !read(output_[c], next.output[c])) return;
    next.unit = static_cast<VoltsUnit>(unit_->currentData().toInt());
    // An OK that changes nothing writes no settings, runs no callback and just closes.
    if (!(next == s_.volts)) {
        s_.volts = next;
        WriteVoltsCalibration(next, s_.conf);
        if (changed_) changed_();
        // The generator shows its output's volts wherever the dialog was opened from.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* generator = qobject_cast<GeneratorWindow*>(w)) generator->ShowVolts();
    }
    // Any OK whose fields all parse closes the dialog, whether or not anything changed.
    accept();
}
