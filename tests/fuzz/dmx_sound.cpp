// DMX digitised sounds through the sound table: the input is a sound lump,
// named in the game's sound table twice, once as a sound in whatever format
// it holds (the DMX header, a Creative Voice file or a sound file) and once
// as a headerless raw sound, and each is cached as the game caches a sound it
// is about to play: read from the lump directory, its header checked and its
// samples handed to the OpenAL output (on OpenAL Soft's null driver), whose
// length in time is then asked for.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/audio/sound/sound_engine.h"
#include "common/audio/sound/sound_renderer.h"
#include "filesystem/filesystem.h"
#include "fuzz/fuzz_support.h"
#include "utility/engine_errors.h"

namespace
{

// The output for the whole process; no sound card is needed.
SoundRenderer* Output()
{
	static std::unique_ptr<SoundRenderer> output = [] {
		setenv("ALSOFT_DRIVERS", "null", 1);
		return std::unique_ptr<SoundRenderer>(CreateOpenALSoundRenderer());
	}();
	return output != nullptr && output->IsValid() ? output.get() : nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	SoundRenderer* output = Output();
	if (output == nullptr || GlobalSoundEngine == nullptr) return 0;
	const std::vector<uint8_t> wad = fuzzsupport::Wad({ { "DSFUZZ", data, size } });
	std::vector<std::string> names = { fuzzsupport::WriteScratch("sound.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	const int lump = fileSystem.CheckNumForName("DSFUZZ");

	SoundRenderer* const previous = soundRenderer;
	soundRenderer = output;
	SoundEngine& engine = *GlobalSoundEngine;
	engine.Clear();
	engine.AddSoundLump("{ no sound }", -1, 0, -1, 0);
	const FSoundID sound(engine.AddSoundLump("fuzz/sound", lump, 0, -1, 0));
	const FSoundID raw(engine.AddSoundLump("fuzz/raw", lump, 0, -1, 0));
	if (sfxinfo_t* rawInfo = engine.GetSfx(raw))
	{
		rawInfo->LoadRaw = true;
		rawInfo->RawSampleRate = 11025;
	}
	engine.HashSounds();
	try
	{
		for (const FSoundID id : { sound, raw })
		{
			engine.CacheSound(engine.GetSfx(id));
			(void)engine.GetMSLength(id);
		}
	}
	catch (const CRecoverableError&)
	{
	}
	engine.Clear();
	soundRenderer = previous;
	fileSystem.DeleteAll();
	return 0;
}
