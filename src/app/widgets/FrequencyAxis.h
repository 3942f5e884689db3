#pragma once
// The frequency axis the plots share: a frequency's label and the lines of a logarithmic grid.
// UI thread only.

#include <QString>
#include <vector>

// "50", "2.5k", "20k": three significant figures, thousands as k.
QString HzLabel(double hz);

struct FrequencyGridLine {
    double hz;
    bool decade;     // 10, 100, 1k ...: drawn stronger
    bool labelled;   // the 1, 2 and 5 of each decade
};
// Every whole multiple of a decade from lowHz to highHz (a hair's tolerance at both ends), in
// rising order.
std::vector<FrequencyGridLine> LogFrequencyGrid(double lowHz, double highHz);
