/*
 * Lays out a grid with a header row of channel names, an overload row, then one row per kRows
 * entry with a fixed-size monospaced cell per channel, and below it a unit note and the Volts… and
 * Close buttons. Refresh only hands a sweep to the pace object, and only while the window is
 * visible. The pace object later calls ShowMeasurements, and showEvent asks it to show at once.
 * ShowMeasurements measures each channel's last-sweep buffer, writes only cells whose text
 * changed, and rewrites the unit note according to which channels measure in volts.
 */
#include "app/instruments/measurements/MeasurementsWindow.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/instruments/VoltsDialog.h"

// Rms appears twice: the level flag makes that row show MeasureRmsLevel's dB figure instead of the
// plain RMS. The order here is the grid's row order and the r in the cells' object names
// "measure<r>_<ch>".
const MeasurementsWindow::Row MeasurementsWindow::kRows[kRowCount] = {
    {"Frequency", MeasureItem::Frequency, false},
    {"Period", MeasureItem::Period, false},
    {"Peak-peak", MeasureItem::PeakToPeak, false},
    {"Maximum", MeasureItem::Max, false},
    {"Minimum", MeasureItem::Min, false},
    {"Mean", MeasureItem::Mean, false},
    {"RMS", MeasureItem::Rms, false},
    {"RMS level", MeasureItem::Rms, true},
    {"AC RMS", MeasureItem::AcRms, false},
    {"Duty cycle", MeasureItem::Duty, false},
    {"Rise 10-90 %", MeasureItem::RiseTime, false},
    {"Fall 90-10 %", MeasureItem::FallTime, false},
    {"Crest factor", MeasureItem::CrestFactor, false},
};

MeasurementsWindow::MeasurementsWindow(ScopeState& s, QWidget* parent)
    : InstrumentWindow(kName, parent), s_(s) {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    QFont numbers("DejaVu Sans Mono");
    numbers.setStyleHint(QFont::Monospace);
    // Every cell has the size of the longest figure: a new text then lays nothing out again.
    const QFontMetrics metrics(numbers);
    const QSize cellSize(metrics.horizontalAdvance("−000.000 kHz") + 4, metrics.height() + 2);
    const char* channels[2] = {"CH1 (left)", "CH2 (right)"};
    for (int ch = 0; ch < 2; ++ch) {
        auto* head = new QLabel(channels[ch]);
        head->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont bold = head->font();
        bold.setBold(true);
        head->setFont(bold);
        grid->addWidget(head, 0, 1 + ch);
        // Red "OVL" under the channel's name while its input sits at a rail.
        overload_[ch] = new QLabel;
        // Named from 1, like the channel heads ("overload1", "overload2"), while the array index
        // starts at 0.
        overload_[ch]->setObjectName(QString("overload%1").arg(ch + 1));
        overload_[ch]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        overload_[ch]->setStyleSheet("color: #d01010; font-weight: bold;");
        overload_[ch]->setFixedSize(cellSize);
        grid->addWidget(overload_[ch], 1, 1 + ch);
    }
    for (int r = 0; r < kRowCount; ++r) {
        // Grid rows are: 0 for the heads, 1 for the overload marks, and 2 + r for the
        // measurements. Column 0 holds the names and columns 1 and 2 hold CH1 and CH2.
        grid->addWidget(new QLabel(kRows[r].name), 2 + r, 0);
        for (int ch = 0; ch < 2; ++ch) {
            auto* cell = new QLabel("----");
            cell->setObjectName(QString("measure%1_%2").arg(r).arg(ch + 1));
            cell->setFont(numbers);
            cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            cell->setTextInteractionFlags(Qt::TextSelectableByMouse);
            cell->setFixedSize(cellSize);
            grid->addWidget(cell, 2 + r, 1 + ch);
            cells_[static_cast<size_t>(r)][static_cast<size_t>(ch)] = cell;
        }
    }
    unit_ = new QLabel;
    unit_->setObjectName("measureUnit");
    unit_->setWordWrap(true);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(unit_);
    auto* buttons = new QHBoxLayout;
    auto* volts = new QPushButton(tr("&Volts…"));
    volts->setObjectName("volts");
    volts->setToolTip(tr("Volts per channel"));
    connect(volts, &QPushButton::clicked, this,
            [this] { VoltsDialog::Edit(s_, [this] { Refresh(); }, this); });
    buttons->addWidget(volts);
    buttons->addStretch();
    buttons->addWidget(MakeCloseButton());
    box->addLayout(buttons);
}

void MeasurementsWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Shows the last sweep's figures on showing, without waiting for the next sweep's Refresh.
    pace_.ShowNow();
}

void MeasurementsWindow::Refresh() {
    if (isVisible()) pace_.Offer();
}

void MeasurementsWindow::ShowMeasurements() {
    // A tick that comes after the window was hidden measures nothing.
    if (!isVisible()) return;
    ++refreshes_;
    for (int ch = 0; ch < 2; ++ch) {
        const ChannelBuffer b = LastSweepChannel(s_, ch);
        for (int r = 0; r < kRowCount; ++r) {
            const Row& row = kRows[r];
            const Measured v = Measure(row.item, b);
            QString text;
            // A level row takes its text from MeasureRmsLevel, in the unit it reports (dBFS, or
            // dBV/dBu on a calibrated input).
            if (row.level) {
                const MeasuredLevel level = MeasureRmsLevel(b, s_.volts.unit);
                text = QString::fromStdString(MeasuredText(level.db, level.unit));
            } else {
                text = QString::fromStdString(MeasuredText(v, MeasureUnit(row.item, b)));
            }
            QLabel* cell = cells_[static_cast<size_t>(r)][static_cast<size_t>(ch)];
            // Setting an unchanged text would still repaint the label, so equal texts are skipped.
            if (cell->text() != text) cell->setText(text);
        }
        // An overload that cannot be measured counts as 0, so no "OVL" is shown. Any positive
        // value lights it.
        const QString ovl = Measure(MeasureItem::Overload, b).value_or(0) > 0 ? "OVL" : "";
        if (overload_[ch]->text() != ovl) overload_[ch]->setText(ovl);
    }
    // Example: only CH2 calibrated gives left false and right true, so the note reads "Amplitudes
    // of CH2 in volts (Volts…), of CH1 in full scale…".
    const bool left = MeasuringInVolts(s_, 0), right = MeasuringInVolts(s_, 1);
    const QString unit =
        left && right   ? tr("Amplitudes in volts (Volts…).")
        : left || right ? tr("Amplitudes of CH%1 in volts (Volts…), of CH%2 in full scale: 1 FS is "
                             "a sample of 32768.")
                              .arg(left ? 1 : 2)
                              .arg(left ? 2 : 1)
                        : tr("Amplitudes in full scale: 1 FS is a sample of 32768.");
    // The same unchanged-text check as the cells: a new text would lay out the word-wrapped label
    // again.
    if (unit_->text() != unit) unit_->setText(unit);
}
