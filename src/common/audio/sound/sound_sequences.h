#pragma once
// Sound sequences of sectors: the opening, moving and closing sounds of
// movers. Until the sequence player exists the sequences only record which
// one runs on which channel of a sector, so movers can start, stop and ask
// about them; the sound engine plays nothing for them yet.

struct sector_t;

// Starts the named sequence on the sector's channel (1 floor, 2 ceiling, 4
// interior), stopping the one running there.
void SN_StartSequence(sector_t* sector, int channel, const char* name, int mode);
// By number, translated through the table of the type (0 platform, 1 door,
// 2 environment); unless nostop, the running one stops first.
void SN_StartSequence(sector_t* sector, int channel, int sequence, int type, int mode, bool nostop = false);
void SN_StopSequence(sector_t* sector, int channel);
// Whether a sequence runs on any channel of the sector and loops.
bool SN_IsMakingLoopingSound(sector_t* sector);
// Whether two modes of the sequence resolve to the same sequence.
bool SN_AreModesSame(int sequence, int type, int mode1, int mode2);
bool SN_AreModesSame(const char* name, int mode1, int mode2);

// Every start and stop is reported here when set: the operation ("start" or
// "stop"), the sector, the channel, the sequence (its name, or its number as
// text with the type) and the mode. Tests fill it.
extern void (*SequenceObserver)(const char* operation, sector_t* sector, int channel, const char* sequence, int mode);
