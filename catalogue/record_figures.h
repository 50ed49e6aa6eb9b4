// A record's figures as a catalogue page shows them ("Mass", "45 g"): the data sheet, `morvek
// draw --all` and the web configurator show the same ones in the same order.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "catalogue/kaz_series.h"

// "3 mm", or "3 - 8 mm" for a range.
std::string BoreRangeText(double low, double high);
// Size, length, the bore range of each hub, fasteners, rated torque, maximum speed and mass.
std::vector<std::pair<std::string, std::string>> RecordFigures(const LCKazSeries& record);
