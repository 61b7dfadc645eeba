#pragma once
// What the music tests share: a recording output with recording streams, the
// library calls the test program sees (tonary_calls.cpp wraps them at link
// time and passes them on), a game data set of Freedoom's freedoom2.wad with
// a small WAD of our own on top, and small MIDI files.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/audio/music/music.h"
#include "common/audio/sound/recording_renderer.h"
#include "support/tempdir.h"

namespace musictest
{

// The library calls the wrappers saw.
struct LibraryCalls
{
	std::vector<std::pair<int, float>> floatSettings;
	std::vector<std::pair<int, int>> intSettings;
	std::vector<uint8_t> genMidi; // empty: not called
	int genMidiCalls = 0;
	std::vector<uint8_t> dmxGus;
	std::vector<uint8_t> wgOpn;
	// While set, Tonary_FillStream gives these bytes (or 0 when empty)
	// instead of rendering.
	bool scriptFill = false;
	std::vector<uint8_t> fillBytes;
	void Clear() { *this = LibraryCalls(); }
};
extern LibraryCalls Calls;

class RecordingStream : public SoundStream
{
public:
	explicit RecordingStream(std::vector<std::string>* log) : log(log) {}
	~RecordingStream() override { log->push_back("delete"); }
	bool Play(bool looping, float volume) override
	{
		log->push_back(std::string("play ") + (looping ? "looping " : "once ") + std::to_string(volume));
		return true;
	}
	void Stop() override { log->push_back("stop"); }
	void SetVolume(float) override {}
	bool SetPaused(bool paused) override
	{
		log->push_back(paused ? "pause" : "resume");
		return true;
	}
	bool IsEnded() override { return false; }
	Position GetPlayPosition() override { return {}; }

private:
	std::vector<std::string>* log;
};

class MusicRenderer : public soundtest::RecordingRenderer
{
public:
	std::vector<float> musicVolumes;
	std::vector<std::string> streamLog;
	struct StreamRequest
	{
		int bytes, flags, rate;
	};
	std::vector<StreamRequest> streams;
	void SetMusicVolume(float volume) override { musicVolumes.push_back(volume); }
	SoundStream* CreateStream(SoundStreamCallback, int bytes, int flags, int rate, void*) override
	{
		streams.push_back({ bytes, flags, rate });
		return new RecordingStream(&streamLog);
	}
};

// Installs the recording output and the game data: freedoom2.wad (when
// present) under a WAD of the test's lumps. Music set-up and its variables
// are put back at the end.
class MusicFixture : public ::testing::Test
{
protected:
	void SetUp() override;
	void TearDown() override;
	// Loads the game data with the extra lumps; false (and the test skipped)
	// without freedoom2.wad when it is needed.
	bool LoadGameData(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& lumps, bool freedoom);

	MusicRenderer renderer;
	testsupport::TempDir dir;

private:
	SoundRenderer* savedRenderer = nullptr;
};

// A format-0 standard MIDI file: one note of the given length in ticks (96 a
// quarter note, 120 beats a minute).
std::vector<uint8_t> MidiFile(int noteTicks = 96);

}
