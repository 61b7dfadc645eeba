#include "utility/cycle_timer.h"

double SecondsPerCycle = 1e-9;
double MillisecondsPerCycle = 1e-6;
bool PerfAvailable = false;
bool glcycle_t::active = false;
