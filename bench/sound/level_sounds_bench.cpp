// The game's sound work of a tic and of a level start:
// - S_UpdateSounds with 128 playing channels, 50 of them kept up by active
//   sector sound sequences: target at most 0.25 ms a call, and no
//   allocation once warm.
// - (freedoom) CacheMarkedSounds with every DS lump of freedoom2.wad
//   defined and marked, loading them on an OpenAL Soft loopback device:
//   target at most 100 ms. Skipped without the wad.

#include <benchmark/benchmark.h>

#include <AL/alext.h>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "allocation_count.h"
#include "common/audio/sound/doom_sound_engine.h"
#include "common/audio/sound/openal_sound_renderer.h"
#include "common/audio/sound/recording_renderer.h"
#include "common/audio/sound/sndseq.h"
#include "common/audio/world_sound/world_sound_engine.h"
#include "filesystem/filesystem.h"
#include "level/level_locals.h"
#include "level/sound_sequences.h"
#include "objects/class_registry.h"
#include "scripting/vm/types.h"
#include "utility/scanner.h"

namespace
{

// The class registry, for the sequences' nodes; once for the program.
void SetUpClasses()
{
	if (RUNTIME_CLASS(DObject) == nullptr)
	{
		NetworkEntityManager::NetIDStart = 9;
		PClass::StaticInit();
	}
	if (BuiltinVoid == nullptr)
	{
		PType::StaticInit();
	}
}

void GameUpdateSounds128With50Sequences(benchmark::State& state)
{
	SetUpClasses();
	soundtest::BytesEngine engine;
	soundtest::RecordingRenderer renderer;
	SoundEngine* savedEngine = GlobalSoundEngine;
	SoundRenderer* savedRenderer = soundRenderer;
	GlobalSoundEngine = &engine;
	soundRenderer = &renderer;
	engine.AddSoundLump("{ no sound }", -1, 0, -1, 0);
	engine.AddSoundLump("seq/hum", 1, 0, -1, 0);
	const FSoundID loop(engine.AddSoundLump("ambient/loop", 2, 0, -1, 0));
	engine.HashSounds();
	S_ParseSndSeq(-1);
	FScanner sc;
	sc.OpenString("SNDSEQ", ":Hum\n  playrepeat seq/hum\nend\n");
	S_ReadSndSeq(sc);

	FLevelLocals* level = Level;
	level->sectors.Resize(50);
	for (unsigned i = 0; i < 50; i++)
	{
		sector_t& sector = level->sectors[i];
		sector.Level = level;
		sector.centerspot = DVector2(double(i) * 64, double(i % 5) * 64);
		SN_StartSequence(&sector, CHAN_BODY, "Hum", 0);
	}
	for (int i = 0; i < 78; i++)
	{
		const TVector3<float> point(float(i * 32), 0, float(i % 9 * 48));
		engine.StartSound(SourceUnattached, nullptr, &point, 0, ChanLoop, loop, 1, 1);
	}
	// Warm-up: the sequences start their sounds on their first steps.
	for (int i = 0; i < 8; i++)
	{
		level->time++;
		S_UpdateSounds(nullptr);
	}
	int channels = 0;
	for (FSoundChan* channel = engine.GetChannels(); channel != nullptr; channel = channel->NextChannel) channels++;
	renderer.starts.clear();
	renderer.starts.reserve(1 << 16);
	const long before = BenchAllocations;
	for (auto _ : state)
	{
		level->time++;
		S_UpdateSounds(nullptr);
	}
	state.counters["allocations"] = double(BenchAllocations - before);
	state.counters["channels"] = channels;

	SN_StopAllSequences(level);
	level->sectors.Clear();
	level->time = 0;
	S_ClearSndSeq();
	engine.Clear();
	engine.Shutdown();
	GlobalSoundEngine = savedEngine;
	soundRenderer = savedRenderer;
}

// A device that renders into the program's hands rather than to a sound
// card: the same on every machine.
class LoopbackFactory : public OpenALDeviceFactory
{
public:
	ALCdevice* Open(const char* name) override
	{
		auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
		return open != nullptr ? open(name) : nullptr;
	}
	void AddContextAttributes(std::vector<ALCint>& attributes) override
	{
		attributes.insert(attributes.end(),
			{ ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, 44100 });
	}
};

void CacheMarkedFreedoomSounds(benchmark::State& state)
{
	const std::string wad = VELMOR_FREEDOOM_DIR "/freedoom2.wad";
	if (!std::filesystem::exists(wad))
	{
		state.SkipWithError("freedoom2.wad is not installed (Debian's freedoom package)");
		return;
	}
	std::vector<std::string> files { wad };
	fileSystem.InitMultipleFiles(files);
	DoomSoundEngine engine;
	SoundEngine* savedEngine = GlobalSoundEngine;
	SoundRenderer* savedRenderer = soundRenderer;
	GlobalSoundEngine = &engine;
	engine.AddSoundLump("{ no sound }", -1, 0, -1, 0);
	int sounds = 0;
	for (int lump = 0; lump < fileSystem.GetNumEntries(); lump++)
	{
		const char* name = fileSystem.GetFileShortName(lump);
		if (fileSystem.GetFileNamespace(lump) == FileSys::ns_global && name != nullptr && strncmp(name, "DS", 2) == 0)
		{
			engine.AddSoundLump(name, lump, 0, -1, 0);
			sounds++;
		}
	}
	engine.HashSounds();
	LoopbackFactory factory;
	{
		OpenALSoundRenderer renderer(&factory);
		soundRenderer = &renderer;
		if (!renderer.IsValid())
		{
			state.SkipWithError("OpenAL Soft gives no loopback device");
		}
		else
		{
			for (auto _ : state)
			{
				for (int i = 1; i <= sounds; i++) engine.MarkUsed(FSoundID(i));
				engine.CacheMarkedSounds();
				state.PauseTiming();
				engine.UnloadAllSounds();
				state.ResumeTiming();
			}
		}
		engine.Clear();
		engine.Shutdown();
		soundRenderer = nullptr;
	}
	state.counters["sounds"] = sounds;
	GlobalSoundEngine = savedEngine;
	soundRenderer = savedRenderer;
	std::vector<std::string> none;
	fileSystem.InitMultipleFiles(none);
}

}

BENCHMARK(GameUpdateSounds128With50Sequences)->Unit(benchmark::kMicrosecond);
BENCHMARK(CacheMarkedFreedoomSounds)->Unit(benchmark::kMillisecond);
