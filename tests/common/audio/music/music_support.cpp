#include <cstring>

#include <tonary.h>

#include "common/audio/music/music.h"
#include "common/audio/music/music_settings.h"
#include "common/audio/music/music_test_support.h"
#include "common/audio/music/playlist.h"
#include "common/audio/music/replay_gain.h"
#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "support/fixtures.h"

namespace musictest
{
LibraryCalls Calls;
}

using musictest::Calls;

// The library calls of the test program pass through these (the program links
// with --wrap for each), which note what the music code handed over.
extern "C" {
int __real_ChangeMusicSettingFloat(int id, TonarySong song, float value, float* accepted);
int __real_ChangeMusicSettingInt(int id, TonarySong song, int value, int* accepted);
void __real_Tonary_SetGenMidi(const uint8_t* instruments);
void __real_Tonary_SetDmxGus(const uint8_t* data, long size);
void __real_Tonary_SetWgOpn(const uint8_t* data, long size);
int __real_Tonary_FillStream(TonarySong song, void* buffer, int bytes);

int __wrap_ChangeMusicSettingFloat(int id, TonarySong song, float value, float* accepted)
{
	Calls.floatSettings.emplace_back(id, value);
	return __real_ChangeMusicSettingFloat(id, song, value, accepted);
}

int __wrap_ChangeMusicSettingInt(int id, TonarySong song, int value, int* accepted)
{
	Calls.intSettings.emplace_back(id, value);
	return __real_ChangeMusicSettingInt(id, song, value, accepted);
}

void __wrap_Tonary_SetGenMidi(const uint8_t* instruments)
{
	Calls.genMidiCalls++;
	Calls.genMidi.assign(instruments, instruments + 175 * 36);
	__real_Tonary_SetGenMidi(instruments);
}

void __wrap_Tonary_SetDmxGus(const uint8_t* data, long size)
{
	Calls.dmxGus.assign(data, data + size);
	__real_Tonary_SetDmxGus(data, size);
}

void __wrap_Tonary_SetWgOpn(const uint8_t* data, long size)
{
	Calls.wgOpn.assign(data, data + size);
	__real_Tonary_SetWgOpn(data, size);
}

int __wrap_Tonary_FillStream(TonarySong song, void* buffer, int bytes)
{
	if (!Calls.scriptFill) return __real_Tonary_FillStream(song, buffer, bytes);
	if (Calls.fillBytes.empty()) return 0;
	memset(buffer, 0, size_t(bytes));
	memcpy(buffer, Calls.fillBytes.data(), std::min(size_t(bytes), Calls.fillBytes.size()));
	return 1;
}
}

namespace musictest
{

void MusicFixture::SetUp()
{
	savedRenderer = soundRenderer;
	soundRenderer = &renderer;
	FBaseCVar::EnableCallbacks();
	fluid_patchset = MUSIC_TEST_SOUNDFONT;
	snd_musicvolume = 0.5f;
	Calls.Clear();
}

void MusicFixture::TearDown()
{
	PlayList.Clear();
	S_StopMusic(true);
	mus_playing.LastSong = "";
	mus_usereplaygain = false;
	mus_enabled = true;
	nomusic = 0;
	mus_playing.replayGain = 1.f;
	Calls.Clear();
	FBaseCVar::DisableCallbacks();
	soundRenderer = savedRenderer;
	std::vector<std::string> none;
	fileSystem.InitMultipleFiles(none);
}

bool MusicFixture::LoadGameData(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& lumps, bool freedoom)
{
	std::vector<std::string> files;
	const std::filesystem::path wad = std::filesystem::path(VELMOR_FREEDOOM_DIR) / "freedoom2.wad";
	if (freedoom)
	{
		if (!std::filesystem::exists(wad)) return false;
		files.push_back(wad.string());
	}
	testsupport::WadBuilder extra;
	for (const auto& [name, bytes] : lumps) extra.lump(name, bytes);
	if (!lumps.empty()) files.push_back(dir.write("extra.wad", extra.build()).string());
	return fileSystem.InitMultipleFiles(files);
}

std::vector<uint8_t> MidiFile(int noteTicks)
{
	std::vector<uint8_t> track = { 0x00, 0x90, 60, 100 };
	// The delta time as a variable-length number.
	std::vector<uint8_t> delta;
	uint32_t value = uint32_t(noteTicks);
	delta.insert(delta.begin(), uint8_t(value & 0x7f));
	while ((value >>= 7) != 0) delta.insert(delta.begin(), uint8_t(0x80 | (value & 0x7f)));
	track.insert(track.end(), delta.begin(), delta.end());
	track.insert(track.end(), { 0x80, 60, 0, 0x00, 0xff, 0x2f, 0x00 });
	std::vector<uint8_t> file = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k' };
	const uint32_t length = uint32_t(track.size());
	file.insert(file.end(), { uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length) });
	file.insert(file.end(), track.begin(), track.end());
	return file;
}

}
