#pragma once
// A sound output for tests: it hands out the handles, voices, lengths and
// positions the test chooses and records every call. Voices it starts come
// from the engine that GlobalSoundEngine names, as a real output's do.

#include <map>
#include <string>
#include <vector>

#include "common/audio/sound/doom_sound_engine.h"
#include "utility/fstring.h"
#include "common/audio/sound/sound_engine.h"

namespace soundtest
{

struct StartRecord
{
	bool is3D;
	float volume;
	float pitch;
	int startFlags;
	float startTime;
	int channel;
	FISoundChannel* reuse;
};

struct RawLoad
{
	std::vector<uint8_t> data;
	int frequency, channels, bits, loopStart, loopEnd;
};

class RecordingRenderer : public SoundRenderer
{
public:
	// What the test chooses.
	bool giveVoices = true;
	bool failLoads = false;
	unsigned lengthMs = 1000;
	unsigned sampleLength = 11025;
	unsigned position = 0;

	// What happened.
	std::vector<std::string> calls;
	std::vector<StartRecord> starts;
	std::vector<RawLoad> rawLoads;
	int loads = 0;
	float sfxVolume = -1;
	std::vector<std::pair<bool, int>> sfxPauses;
	std::vector<int> inactiveStates;
	int voicesStopped = 0;

	bool IsNull() override { return false; }
	void SetSfxVolume(float volume) override { sfxVolume = volume; }
	void SetMusicVolume(float) override {}
	SoundHandle LoadSound(uint8_t*, int, int, int) override { return NewHandle("LoadSound"); }
	SoundHandle LoadSoundRaw(uint8_t* data, int length, int frequency, int channels, int bits, int loopStart,
		int loopEnd) override
	{
		if (data == nullptr || length <= 0)
		{
			calls.push_back("LoadSoundRaw(empty)");
			return {};
		}
		rawLoads.push_back({ std::vector<uint8_t>(data, data + length), frequency, channels, bits, loopStart, loopEnd });
		return NewHandle("LoadSoundRaw");
	}
	void UnloadSound(SoundHandle) override { calls.push_back("UnloadSound"); }
	unsigned int GetMSLength(SoundHandle) override { return lengthMs; }
	unsigned int GetSampleLength(SoundHandle) override { return sampleLength; }
	float GetOutputRate() override { return 44100; }
	SoundStream* CreateStream(SoundStreamCallback, int, int, int, void*) override { return nullptr; }
	FISoundChannel* StartSound(SoundHandle, float volume, float pitch, int startFlags, FISoundChannel* reuse,
		float startTime) override
	{
		starts.push_back({ false, volume, pitch, startFlags, startTime, 0, reuse });
		return Voice(reuse);
	}
	FISoundChannel* StartSound3D(SoundHandle, SoundListener*, float volume, FRolloffInfo*, float, float pitch, int,
		const TVector3<float>&, const TVector3<float>&, int channel, int startFlags, FISoundChannel* reuse,
		float startTime) override
	{
		starts.push_back({ true, volume, pitch, startFlags, startTime, channel, reuse });
		return Voice(reuse);
	}
	// A real output ends the voice and lets it go at once.
	void StopChannel(FISoundChannel* channel) override
	{
		voicesStopped++;
		GlobalSoundEngine->ChannelEnded(channel);
		if (channel->ChanFlags & ChanEvicted)
			channel->VoiceHandle = nullptr;
		else
			GlobalSoundEngine->SoundDone(channel);
	}
	void ChannelVolume(FISoundChannel*, float) override {}
	void ChannelPitch(FISoundChannel*, float) override {}
	void MarkStartTime(FISoundChannel*, float) override { calls.push_back("MarkStartTime"); }
	unsigned int GetPosition(FISoundChannel*) override { return position; }
	float GetAudibility(FISoundChannel*) override { return 1; }
	void Sync(bool) override {}
	void SetSfxPaused(bool paused, int slot) override { sfxPauses.emplace_back(paused, slot); }
	void SetInactive(EInactiveState state) override { inactiveStates.push_back(state); }
	void UpdateSoundParams3D(SoundListener*, FISoundChannel*, bool, const TVector3<float>&,
		const TVector3<float>&) override
	{
	}
	void UpdateListener(SoundListener*) override {}
	void UpdateSounds() override {}
	bool IsValid() override { return true; }
	void PrintStatus() override {}
	void PrintDriversList() override {}

private:
	SoundHandle NewHandle(const char* call)
	{
		calls.push_back(call);
		if (failLoads) return {};
		loads++;
		return SoundHandle { reinterpret_cast<void*>(uintptr_t(loads)) };
	}
	FISoundChannel* Voice(FISoundChannel* reuse)
	{
		if (!giveVoices) return nullptr;
		static int voices = 0;
		void* voice = reinterpret_cast<void*>(uintptr_t(++voices));
		if (reuse != nullptr)
		{
			reuse->VoiceHandle = voice;
			return reuse;
		}
		return GlobalSoundEngine->GetChannel(voice);
	}
};

// An object a sound plays on: its position is what CalcPosVel gives.
struct TestSource
{
	TVector3<float> position;
};

// The sound engine with positions from TestSource objects and points, and
// lump bytes from the test.
class TestSoundEngine : public SoundEngine
{
public:
	std::map<int, std::vector<uint8_t>> lumps;
	std::map<int, int> reads;
	// What the world would answer: the game's family, and the current
	// level's own SNDINFO and SNDSEQ (levelRecord false: no MAPINFO record).
	int gameFamily = 1;
	bool levelRecord = false;
	FString levelSndInfo, levelSndSeq;

	int GameFamily() override { return gameFamily; }
	bool LevelSoundDefinitions(FString& sndinfo, FString& sndseq) override
	{
		sndinfo = levelSndInfo;
		sndseq = levelSndSeq;
		return levelRecord;
	}

	void CalcPosVel(int type, const void* source, const float point[3], int, EChanFlags, FSoundID,
		TVector3<float>* position, TVector3<float>* velocity, FSoundChan*) override
	{
		*velocity = TVector3<float>(0, 0, 0);
		if (type == SourceUnattached)
			*position = TVector3<float>(point[0], point[1], point[2]);
		else if (type >= SourceActor && source != nullptr)
			*position = static_cast<const TestSource*>(source)->position;
		else
			*position = ListenerRecord.position;
	}
	TArray<uint8_t> ReadSound(int lump) override
	{
		reads[lump]++;
		TArray<uint8_t> bytes;
		const auto found = lumps.find(lump);
		if (found != lumps.end())
			for (uint8_t byte : found->second) bytes.Push(byte);
		return bytes;
	}
};

// A DMX sound of `count` samples at 11025 Hz.
inline std::vector<uint8_t> DmxSound(int count = 100)
{
	std::vector<uint8_t> bytes = { 3, 0, 0x11, 0x2b, uint8_t(count), uint8_t(count >> 8), 0, 0 };
	bytes.resize(8 + size_t(count), 0x80);
	return bytes;
}

// The game's own engine, reading the same DMX sound for every lump.
class BytesEngine : public DoomSoundEngine
{
public:
	TArray<uint8_t> ReadSound(int) override
	{
		TArray<uint8_t> bytes;
		for (uint8_t byte : DmxSound()) bytes.Push(byte);
		return bytes;
	}
};

// Installs the engine and the output for the test and puts back what was
// there.
class SoundFixture
{
public:
	SoundFixture() : savedEngine(GlobalSoundEngine), savedRenderer(soundRenderer)
	{
		GlobalSoundEngine = &engine;
		soundRenderer = &renderer;
		engine.AddSoundLump("{ no sound }", -1, 0, -1, 0);
	}
	~SoundFixture()
	{
		engine.Clear();
		engine.Shutdown();
		GlobalSoundEngine = savedEngine;
		soundRenderer = savedRenderer;
	}
	// A defined sound on a lump (with DMX bytes unless given).
	FSoundID Define(const char* name, int lump, int nearLimit = 0)
	{
		if (lump >= 0 && engine.lumps.count(lump) == 0) engine.lumps[lump] = DmxSound();
		const FSoundID id(engine.AddSoundLump(name, lump, 0, -1, nearLimit));
		engine.HashSounds();
		return id;
	}

	RecordingRenderer renderer;
	TestSoundEngine engine;

private:
	SoundEngine* savedEngine;
	SoundRenderer* savedRenderer;
};

}
