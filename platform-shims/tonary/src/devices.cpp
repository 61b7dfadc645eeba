// The MIDI devices of this build.

#include <iterator>

#include "tonary/src/internal.h"

namespace
{
const TonaryMidiDevice Devices[] = { { "FluidSynth", -5, 7 } };
}

extern "C" const TonaryMidiDevice* Tonary_GetMidiDevices(int* count)
{
	if (count != nullptr) *count = int(std::size(Devices));
	return Devices;
}

extern "C" int Tonary_GetADLBanks(const char* const** names)
{
	if (names != nullptr) *names = nullptr;
	return 0;
}
