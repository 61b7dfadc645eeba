// SNDSEQ: the input is the text of one lump, compiled as start-up compiles
// it (Hexen's numbers included); every compiled sequence is then walked step
// by step and its select chains followed, as the players and the mode
// queries do. The table is emptied after each run.

#include <string>
#include <vector>

#include "common/audio/sound/doom_sound_engine.h"
#include "common/audio/sound/sndseq.h"
#include "filesystem/filesystem.h"
#include "fuzz/fuzz_support.h"
#include "utility/engine_errors.h"

namespace
{
// A Hexen game, so that the sequences' Hexen numbers are compiled too.
class HexenSoundEngine : public DoomSoundEngine
{
public:
	int GameFamily() override { return 4; }
};
HexenSoundEngine HexenEngine;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	const std::vector<uint8_t> wad = fuzzsupport::SingleLumpWad("SNDSEQ", data, size);
	std::vector<std::string> names = { fuzzsupport::WriteScratch("sndseq.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	GlobalSoundEngine = &HexenEngine;
	try
	{
		S_ParseSndSeq(-1);
	}
	catch (const CRecoverableError&)
	{
	}
	for (unsigned index = 0; index < SoundSequences.Size(); index++)
	{
		const FSoundSequence* sequence = SoundSequences[index];
		if (sequence == nullptr) continue;
		for (int at = SeqFirstStep; at < int(sequence->Words.Size()); at += SeqStepLength(*sequence, at)) {}
		for (int mode = -1; mode < 4; mode++) SN_ResolveMode(int(index), mode);
		SN_AreModesSame(int(index), SeqMax, 0, 1);
		SN_MarkPrecacheSounds(int(index), SeqMax);
	}
	for (int type = 0; type < SeqMax; type++)
	{
		for (int number = 0; number < 16; number++) SN_GetSequenceSlot(number, type);
	}
	S_ClearSndSeq();
	fileSystem.DeleteAll();
	return 0;
}
