// Console tools for MIDI songs: rendering one to a wave file and writing one
// as a standard MIDI file.

#include <cstdlib>
#include <memory>
#include <strings.h>

#include <tonary.h>

#include "common/audio/music/music.h"
#include "common/audio/music/music_settings.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "filesystem/filesystem.h"
#include "utility/printf.h"

namespace
{

struct FreeMidiSource
{
	void operator()(TonaryMIDISource_* source) const { Tonary_FreeMIDISource(source); }
};
// Every path frees the source, failures included.
using MidiSource = std::unique_ptr<TonaryMIDISource_, FreeMidiSource>;

MidiSource MidiSourceForLump(FString name)
{
	if (name.Compare("*") == 0) name = mus_playing.name;
	int lump = fileSystem.CheckNumForName(name.GetChars(), FileSys::ns_music);
	if (lump < 0) lump = fileSystem.CheckNumForFullName(name.GetChars());
	if (lump < 0)
	{
		Printf("Cannot find MIDI lump %s.\n", name.GetChars());
		return nullptr;
	}
	FileSys::FileReader reader = fileSystem.OpenFileReader(lump, FileSys::READERKIND_MEMORY, 0);
	uint8_t head[32];
	if (!reader.isOpen() || reader.Read(head, 32) != 32 || reader.Seek(-32, SEEK_CUR) != 0)
	{
		Printf("Unable to read lump %s\n", name.GetChars());
		return nullptr;
	}
	const int kind = Tonary_IdentifyMIDIType(head, 32);
	if (kind == 0)
	{
		Printf("%s is not MIDI-based.\n", name.GetChars());
		return nullptr;
	}
	FileSys::FileData data = reader.Read(uint64_t(reader.GetLength()));
	MidiSource source(Tonary_CreateMIDISource(data.bytes(), long(data.size()), kind));
	if (source == nullptr) Printf("Unable to open %s: %s\n", name.GetChars(), Tonary_GetLastError());
	return source;
}

}

UNSAFE_CCMD(writewave)
{
	const int argc = argv.argc();
	if (argc < 3 || argc > 7)
	{
		Printf("Usage: writewave <midi> <filename> [subsong] [sample rate] [synth] [soundfont]\n"
			   " - use '*' as song name to dump the currently playing song\n"
			   " - use 0 for subsong and sample rate to play the default\n");
		return;
	}
	MidiSource source = MidiSourceForLump(argv[1]);
	if (source == nullptr) return;
	int device = *snd_mididevice < 0 ? -1 : 4;
	if (argc >= 6)
	{
		static const struct
		{
			const char* word;
			int device;
		} synths[] = { { "WildMidi", 6 }, { "GUS", 5 }, { "Timidity", 3 }, { "Timidity++", 3 }, { "FluidSynth", 4 },
			{ "OPL", 1 }, { "OPN", 8 }, { "ADL", 7 } };
		device = -2;
		for (const auto& synth : synths)
		{
			if (strcasecmp(argv[5], synth.word) == 0) device = synth.device;
		}
		if (device == -2)
		{
			Printf("%s: Unknown MIDI device\n", argv[5]);
			return;
		}
	}
	const FString savedName = mus_playing.name;
	const int savedOrder = mus_playing.baseorder;
	const bool savedLoop = mus_playing.loop;
	S_StopMusic(true);
	if (!Tonary_MIDIDumpWave(source.get(), device, argc < 7 ? nullptr : argv[6], argv[2],
			argc < 4 ? 0 : int(strtol(argv[3], nullptr, 10)), argc < 5 ? 0 : int(strtol(argv[4], nullptr, 10))))
	{
		Printf("MIDI dump of %s failed: %s\n", argv[1], Tonary_GetLastError());
	}
	S_ChangeMusic(savedName.GetChars(), savedOrder, savedLoop, true);
}

UNSAFE_CCMD(writemidi)
{
	if (argv.argc() != 3)
	{
		Printf("Usage: writemidi <midisong> <filename> - use '*' as song name to dump the currently playing song\n");
		return;
	}
	MidiSource source = MidiSourceForLump(argv[1]);
	if (source == nullptr)
	{
		Printf("Unable to open %s: %s\n", argv[1], Tonary_GetLastError());
		return;
	}
	if (!Tonary_WriteSMF(source.get(), argv[2], 1)) Printf("Unable to write %s\n", argv[2]);
}
