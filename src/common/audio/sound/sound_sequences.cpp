#include "common/audio/sound/sound_sequences.h"

#include <string>

void (*SequenceObserver)(const char* operation, sector_t* sector, int channel, const char* sequence, int mode) = nullptr;

void SN_StartSequence(sector_t* sector, int channel, const char* name, int mode)
{
	if (SequenceObserver != nullptr) SequenceObserver("start", sector, channel, name, mode);
}

void SN_StartSequence(sector_t* sector, int channel, int sequence, int type, int mode, bool nostop)
{
	if (SequenceObserver == nullptr) return;
	if (!nostop) SequenceObserver("stop", sector, channel, "", 0);
	const std::string text = std::to_string(sequence) + ":" + std::to_string(type);
	SequenceObserver("start", sector, channel, text.c_str(), mode);
}

void SN_StopSequence(sector_t* sector, int channel)
{
	if (SequenceObserver != nullptr) SequenceObserver("stop", sector, channel, "", 0);
}

bool SN_IsMakingLoopingSound(sector_t*)
{
	return false;
}

// Without sequence definitions every mode is the sequence itself.
bool SN_AreModesSame(int, int, int, int)
{
	return true;
}

bool SN_AreModesSame(const char*, int, int)
{
	return true;
}
