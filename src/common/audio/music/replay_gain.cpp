// Replay gain: the table of measured song gains in replaygain.ini, the
// measurement of a song that is not in it, and setreplaygain.

#include <tonary.h>

#include "common/audio/music/replay_gain.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "common/audio/music/gain_analyzer.h"
#include "common/audio/music/cvar_callback.h"
#include "common/audio/music/music.h"
#include "common/audio/music/music_reader.h"
#include "console/config_file.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "utility/md5.h"
#include "utility/printf.h"
#include "utility/tarray.h"
#include "utility/user_paths.h"
#include "common/audio/music/music_settings.h"

CVAR(Bool, mus_usereplaygain, false, Archived | GlobalSection)
CVAR(Bool, mus_calcgain, true, Archived | GlobalSection)

namespace
{

TMap<FString, float> GainTable;
bool TableLoaded = false;
// The longest a measurement renders.
constexpr double MeasuredSeconds = 480;


void LoadTable()
{
	if (TableLoaded) return;
	TableLoaded = true;
	FConfigFile ini(ReplayGainFile().GetChars());
	if (!ini.SetSection("Gains")) return;
	const char* key;
	const char* value;
	while (ini.NextInSection(key, value))
	{
		// A value that is no number counts as 0 dB rather than stopping the start.
		GainTable.Insert(key, value != nullptr ? float(strtod(value, nullptr)) : 0.f);
	}
}

void SaveTable()
{
	FConfigFile ini(ReplayGainFile().GetChars());
	ini.SetSection("Gains", true);
	for (const auto& pair : GainTable)
	{
		FString value;
		value.Format("%f", pair.Value);
		ini.SetValueForKey(pair.Key.GetChars(), value.GetChars());
	}
	ini.WriteConfigFile();
}

FString Digest(const uint8_t* data, size_t length)
{
	MD5Context context;
	context.Init();
	context.Update(data, uint32_t(length));
	uint8_t digest[16];
	context.Final(digest);
	FString text;
	for (uint8_t byte : digest) text.AppendFormat("%02X", byte);
	return text;
}

// The MIDI device a player type of -1 means, by snd_mididevice; -1 when it
// is a real device, which gets no key.
int DeviceOfSetting()
{
	static const int devices[] = { 8, 7, 6, 4, 5, 1, 3, 4 };
	const int value = snd_mididevice;
	return value >= -8 && value <= -1 ? devices[value + 8] : -1;
}

FString PlayerArgument(int playerType)
{
	FString text;
	switch (playerType)
	{
	case 1: text.Format("%d", *opl_core); break;
	case 3: text = *timidity_config; break;
	case 4: text = *fluid_patchset; break;
	case 5: text = *midi_config; break;
	case 6: text = *wildmidi_config; break;
	case 7:
		if (adl_use_custom_bank)
			text = *adl_custom_bank;
		else
			text.Format("%d", *adl_bank);
		break;
	case 8:
		if (opn_use_custom_bank) text = *opn_custom_bank;
		break;
	default: break;
	}
	return text;
}

// Renders up to MeasuredSeconds of the song and analyses it; NoGain when
// that fails.
float MeasureGain(FileSys::FileReader& reader, int playerType, const char* playerArgument)
{
	TonarySong song = Tonary_OpenSong(GetMusicReader(reader), playerType, playerArgument);
	if (song == nullptr) return GainAnalyzer::NoGain;
	if (!Tonary_Start(song, 0, false))
	{
		Tonary_Close(song);
		return GainAnalyzer::NoGain;
	}
	int bytes = 0, rate = 0, channels = 0;
	Tonary_GetStreamInfo(song, &bytes, &rate, &channels);
	if (bytes <= 0)
	{
		Tonary_Close(song);
		return GainAnalyzer::NoGain;
	}
	const bool isFloat = channels > 0;
	const int channelCount = std::abs(channels);
	std::vector<uint8_t> buffer(static_cast<size_t>(bytes));
	std::vector<float> left, right;
	while (Tonary_FillStream(song, buffer.data(), bytes))
	{
		if (isFloat)
		{
			const auto* samples = reinterpret_cast<const float*>(buffer.data());
			const size_t count = size_t(bytes) / sizeof(float);
			for (size_t i = 0; i + size_t(channelCount) <= count; i += size_t(channelCount))
			{
				left.push_back(samples[i] * 32768.f);
				if (channelCount > 1) right.push_back(samples[i + 1] * 32768.f);
			}
		}
		else
		{
			const auto* samples = reinterpret_cast<const int16_t*>(buffer.data());
			const size_t count = size_t(bytes) / sizeof(int16_t);
			for (size_t i = 0; i + size_t(channelCount) <= count; i += size_t(channelCount))
			{
				left.push_back(samples[i]);
				if (channelCount > 1) right.push_back(samples[i + 1]);
			}
		}
		if (double(left.size()) > MeasuredSeconds * rate) break;
	}
	Tonary_Close(song);
	GainAnalyzer analyzer;
	if (!analyzer.InitGainAnalysis(rate)) return GainAnalyzer::NoGain;
	if (!analyzer.AnalyzeSamples(left.data(), channelCount > 1 ? right.data() : nullptr, left.size(),
			channelCount > 1 ? 2 : 1))
	{
		return GainAnalyzer::NoGain;
	}
	return analyzer.GetTitleGain();
}

}

FString ReplayGainFile()
{
	return M_GetAppDataPath(true) + "/replaygain.ini";
}

void ResetReplayGainTable()
{
	GainTable.Clear();
	TableLoaded = false;
}

void ApplyReplayGain(const char* musicName, int playerType, const char* playerArgument)
{
	mus_playing.replayGain = 1.f;
	mus_playing.replayGainHash = "";
	RunMusicCVarCallback(fluid_gain.get());
	RunMusicCVarCallback(mod_dumb_mastervolume.get());
	if (!mus_usereplaygain) return;

	FString name = musicName;
	int lump = -1;
	FileSys::FileReader reader = OpenMusicReader(name, lump, false);
	if (!reader.isOpen()) return;
	LoadTable();

	const int64_t length = reader.GetLength();
	FileSys::FileData head = reader.Read(uint64_t(std::min<int64_t>(length, 50000)));
	reader.Seek(0, SEEK_SET);
	const FString digest = Digest(head.bytes(), size_t(head.size()));
	const bool isMidi = head.size() >= 32 && Tonary_IdentifyMIDIType(head.bytes(), 32) != 0;

	FString key;
	FString argument = playerArgument != nullptr ? playerArgument : "";
	if (!isMidi)
	{
		key.Format("%d:%s", int(length), digest.GetChars());
	}
	else
	{
		if (playerType == 2) return;
		if (playerType == -1) playerType = DeviceOfSetting();
		if (playerType < 0) return;
		if (argument.IsEmpty()) argument = PlayerArgument(playerType);
		key.Format("%d:%s:%d:%s", int(length), digest.GetChars(), playerType, argument.GetChars());
	}
	mus_playing.replayGainHash = key;
	if (const float* gain = GainTable.CheckKey(key))
	{
		mus_playing.replayGain = powf(10.f, *gain / 20.f);
		return;
	}
	if (!mus_calcgain) return;
	const float gain = MeasureGain(reader, isMidi ? playerType : -1, argument.GetChars());
	if (gain == GainAnalyzer::NoGain) return;
	Printf("Calculated replay gain for %s (%s) at %f dB\n", musicName, key.GetChars(), gain);
	GainTable.Insert(key, gain);
	mus_playing.replayGain = powf(10.f, gain / 20.f);
	SaveTable();
}

CCMD(setreplaygain)
{
	if (mus_playing.handle == nullptr || mus_playing.replayGainHash.IsEmpty())
	{
		Printf("setreplaygain needs some music playing\n");
		return;
	}
	if (argv.argc() < 2)
	{
		Printf("Usage: setreplaygain {dB}\n");
		Printf("Current replay gain is %f dB\n", 20.f * log10f(mus_playing.replayGain));
		return;
	}
	const float gain = std::min(float(strtod(argv[1], nullptr)), 10.f);
	LoadTable();
	GainTable.Insert(mus_playing.replayGainHash, gain);
	SaveTable();
	mus_playing.replayGain = powf(10.f, gain / 20.f);
}
