// The music's start-up (the library's callbacks and the instrument banks of
// the game data), the volume chain, and the music statistics.

#include <algorithm>
#include <cstring>

#include <tonary.h>

#include "common/audio/music/cvar_callback.h"
#include "common/audio/music/music.h"
#include "common/audio/music/music_reader.h"
#include "common/audio/music/music_settings.h"
#include "common/audio/music/soundfonts.h"
#include "common/audio/sound/sound_renderer.h"
#include "common/audio/sound/sound_volume.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "filesystem/filesystem.h"
#include "scripting/vm/natives.h"
#include "utility/cmdlib.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/stats.h"

namespace
{
float RelativeVolume = 1.f;

}

CUSTOM_CVARD(Float, snd_musicvolume, 0.5f, Archived | GlobalSection, "controls music volume")
{
	if (self < 0.f)
		self = 0.f;
	else if (self > 1.f)
		self = 1.f;
	else
	{
		ChangeMusicSettingFloat(1013, nullptr, self, nullptr);
		if (soundRenderer != nullptr)
			soundRenderer->SetMusicVolume(std::clamp(self * RelativeVolume * snd_mastervolume, 0.f, 1.f));
		if (TonarySong song = mus_playing.handle; song != nullptr)
			Tonary_VolumeChanged(song);
		else
			S_RestartMusic();
	}
}

CUSTOM_CVARD(Bool, mus_enabled, true, Archived | GlobalSection, "enables/disables music")
{
	if (self)
		S_RestartMusic();
	else
		S_StopMusic(true);
}

float I_GetRelativeVolume()
{
	return RelativeVolume;
}

void I_SetRelativeVolume(float factor)
{
	RelativeVolume = factor;
	ChangeMusicSettingFloat(1014, nullptr, factor, nullptr);
	RunMusicCVarCallback(snd_musicvolume.get());
}

void I_SetMusicVolume(double factor)
{
	I_SetRelativeVolume(float(std::clamp(factor, 0.0, 2.0)));
}

namespace
{

void MusicMessage(int severity, const char* text)
{
	if (severity >= 666)
		I_FatalError("%s", text);
	else if (severity >= 100)
		Printf("\x1cG%s\n", text);
	else if (severity >= 50)
		Printf("\x1cK%s\n", text);
	else if (severity >= 10)
		DPrintf(4, "%s\n", text);
}

const char* SoundFontPathFor(const char* name, int kinds)
{
	const FSoundFontEntry* entry = sfmanager.FindSoundFont(name, kinds);
	return entry != nullptr ? entry->mFilename.GetChars() : nullptr;
}

void* OpenSoundFontFor(const char* name, int kinds)
{
	return sfmanager.OpenSoundFont(name, kinds);
}

TonaryCustomReader_* OpenSoundFontFile(void* soundFont, const char* name)
{
	return static_cast<FSoundFontReader*>(soundFont)->open_interface(name);
}

void AddSoundFontPath(void* soundFont, const char* path)
{
	static_cast<FSoundFontReader*>(soundFont)->AddPath(path);
}

void CloseSoundFont(void* soundFont)
{
	static_cast<FSoundFontReader*>(soundFont)->Release();
}

const char* ExpandPath(const char* path)
{
	static FString expanded;
	expanded = NicePath(path);
	return expanded.GetChars();
}

// The whole lump, or nothing when there is none.
bool ReadBank(int lump, FileSys::FileData& data)
{
	if (lump < 0) return false;
	data = fileSystem.ReadFile(lump);
	return true;
}

}

void I_InitMusic(int noMusic)
{
	I_InitSoundFonts();
	RunMusicCVarCallback(snd_musicvolume.get());
	nomusic = noMusic;
	RunMusicCVarCallback(snd_mididevice.get());

	static const TonaryCallbacks callbacks = { MusicMessage, SoundFontPathFor, OpenSoundFontFor, OpenSoundFontFile,
		AddSoundFontPath, CloseSoundFont, ExpandPath };
	Tonary_SetCallbacks(&callbacks);

	FileSys::FileData data;
	if (!ReadBank(fileSystem.CheckNumForName("GENMIDI"), data))
	{
		Printf("No GENMIDI lump found. OPL playback not available.\n");
	}
	else if (data.size() > 6307 && memcmp(data.bytes(), "#OPL_II#", 8) == 0)
	{
		Tonary_SetGenMidi(data.bytes() + 8);
	}
	int gus = fileSystem.CheckNumForName("DMXGUSC");
	if (gus < 0) gus = fileSystem.CheckNumForName("DMXGUS");
	if (ReadBank(gus, data)) Tonary_SetDmxGus(data.bytes(), long(data.size()));
	if (ReadBank(fileSystem.CheckNumForFullName("xg.wopn"), data)) Tonary_SetWgOpn(data.bytes(), long(data.size()));
}

namespace
{
class MusicStat : public FStat
{
public:
	MusicStat() : FStat("music") {}
	FString GetStats() override
	{
		TonarySong song = mus_playing.handle;
		return song != nullptr ? FString(Tonary_GetStats(song)) : FString("No song playing");
	}
};
MusicStat MusicStatistics;
}

CCMD(testmusicvol)
{
	if (argv.argc() < 2)
	{
		Printf("Current relative volume is %1.2f\n", RelativeVolume);
		return;
	}
	RelativeVolume = float(strtod(argv[1], nullptr));
	ChangeMusicSettingFloat(1014, nullptr, RelativeVolume, nullptr);
	RunMusicCVarCallback(snd_musicvolume.get());
}

VELMOR_NATIVE_DIRECT(DObject, SetMusicVolume, I_SetMusicVolume)
{
	I_SetMusicVolume(paramCount > 0 ? param[0].f : 1.0);
	return 0;
}
