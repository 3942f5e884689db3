/*
 * Builds the text of frequency labels and the list of lines for a logarithmic frequency grid,
 * keeping the multiples 1 to 9 of each decade that fall within the bounds.
 */
#include "app/widgets/FrequencyAxis.h"

#include <cmath>

QString HzLabel(double hz) {
    // With three significant figures, 1500 gives "1.5k" and 12345 gives "12.3k".
    if (hz >= 1000.0) return QString::number(hz / 1000.0, 'g', 3) + "k";
    return QString::number(hz, 'g', 3);
}

std::vector<FrequencyGridLine> LogFrequencyGrid(double lowHz, double highHz) {
    std::vector<FrequencyGridLine> lines;
    // The negated comparisons also give an empty list for NaN bounds and for a low bound of zero
    // or below.
    if (!(lowHz > 0) || !(highHz >= lowHz)) return lines;
    const int first = static_cast<int>(std::floor(std::log10(lowHz)));
    const int last = static_cast<int>(std::ceil(std::log10(highHz)));
    for (int dec = first; dec <= last; ++dec)
        for (int m = 1; m <= 9; ++m) {
            const double hz = m * std::pow(10.0, dec);
            // With low 20 and high 20000, decades 1 to 5 are tried and the lines run from 20 up to
            // 20000.
            if (hz < lowHz * 0.999 || hz > highHz * 1.001) continue;
            lines.push_back({hz, m == 1, m == 1 || m == 2 || m == 5});
        }
    return lines;
}
