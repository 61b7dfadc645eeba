// SNDINFO: definitions, aliases and random lists, the settings keywords,
// player sounds, game blocks, the loop check, and Freedoom's lumps played
// through the game's engine on the OpenAL output.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "common/audio/sound/music_tables.h"
#include "common/audio/sound/ambient_sounds.h"
#include "common/audio/sound/doom_sound_engine.h"
#include "common/audio/sound/openal_sound_renderer.h"
#include "common/audio/sound/player_sounds.h"
#include "common/audio/sound/sndinfo.h"
#include "filesystem/filesystem.h"
#include "support/console_commands.h"
#include "support/print_capture.h"
#include "utility/engine_errors.h"
#include "utility/scanner.h"

namespace
{

// The game's engine, answering for the game's family and, when asked to,
// the gender word "female".
class FamilyEngine : public DoomSoundEngine
{
public:
	int family = 1;
	bool genders = false;

	int GameFamily() override { return family; }
	int GenderOf(const char* word) override { return genders && strcmp(word, "female") == 0 ? 1 : 0; }
};

// The game's engine with an empty file system and nothing playing.
class SndInfo : public testing::Test
{
protected:
	void SetUp() override
	{
		saved = GlobalSoundEngine;
		GlobalSoundEngine = &engine;
		std::vector<std::string> none;
		fileSystem.InitMultipleFiles(none);
		S_ParseSndInfo(false);
	}
	void TearDown() override
	{
		S_ClearSoundData();
		engine.Shutdown();
		GlobalSoundEngine = saved;
	}
	static void Read(const char* text)
	{
		FScanner sc;
		sc.OpenString("SNDINFO", text);
		S_ReadSndInfo(sc);
		GlobalSoundEngine->HashSounds();
	}
	static sfxinfo_t* Sfx(const char* name) { return GlobalSoundEngine->GetSfx(GlobalSoundEngine->FindSound(name)); }

	FamilyEngine engine;
	SoundEngine* saved = nullptr;
};

}

TEST_F(SndInfo, DefinitionsAliasesAndRandomLists)
{
	PrintCapture capture;
	Read("a = lumpa\nb = lumpb\nc = lumpc\n"
		 "$random one { a }\n"
		 "$random self { self b c }\n"
		 "$alias al c\n"
		 "$limit later 7 100\n"
		 "later = lumpd\n");
	EXPECT_EQ(capture.Take(), "Definition of random sound 'self' refers to itself recursively.\n");

	sfxinfo_t* one = Sfx("one");
	EXPECT_FALSE(one->IsRandom);
	EXPECT_EQ(one->LinkId, GlobalSoundEngine->FindSound("a").index());
	sfxinfo_t* self = Sfx("self");
	ASSERT_TRUE(self->IsRandom);
	EXPECT_EQ(GlobalSoundEngine->GetRandomList(self->LinkId)->Entries.Size(), 2u);
	EXPECT_EQ(Sfx("al")->LinkId, GlobalSoundEngine->FindSound("c").index());
	EXPECT_EQ(Sfx("al")->NearLimit, -1);
	// Settings may come before the definition; definitions start at limit 2.
	EXPECT_EQ(Sfx("later")->NearLimit, 7);
	EXPECT_FLOAT_EQ(Sfx("later")->LimitRange, 10000.f);
	EXPECT_FALSE(Sfx("later")->Provisional);
	EXPECT_EQ(Sfx("a")->NearLimit, 2);

	// A lump named once with "=" must have it every time.
	FScanner sc;
	sc.OpenString("SNDINFO", "x = l1\ny l2\n");
	EXPECT_THROW(S_ReadSndInfo(sc), CRecoverableError);
}

// Random lists that share members have a number of paths that doubles with
// each layer, and a chain of aliases is as deep as it is long: the check
// walked every path, recursing once per step, and finished neither.
TEST_F(SndInfo, TheLoopCheckCostsWhatTheListsHold)
{
	struct Case
	{
		const char* shape;
		std::string text;
		const char* report;
	};
	std::string layers = "leaf = lumpleaf\n";
	for (int layer = 60; layer >= 0; layer--)
	{
		const std::string next = layer == 60 ? "leaf" : "l" + std::to_string(layer + 1);
		const std::string other = layer == 60 ? "leaf" : "m" + std::to_string(layer + 1);
		for (const char* side : { "l", "m" })
			layers += "$random " + std::string(side) + std::to_string(layer) + " { " + next + " " + other + " }\n";
	}
	std::string chain = "c0 = lumpc\n";
	for (int i = 1; i <= 100000; i++) chain += "$alias c" + std::to_string(i) + " c" + std::to_string(i - 1) + "\n";
	const Case cases[] = {
		{ "61 layers of shared lists", layers, nullptr },
		// The loop at the far end is still found, by the list that starts it.
		{ "shared lists ending in a loop", layers + "$alias leaf back\n$random back { l0 }\n",
			"\x1cGrecursive sound $alias found for back:\n\x1cI    -> l0\n\x1cI    -> l1\n" },
		{ "a chain of 100,000 aliases", chain, nullptr },
	};
	for (const Case& c : cases)
	{
		S_ClearSoundData();
		PrintCapture capture;
		Read(c.text.c_str());
		S_CheckSoundIntegrity();
		const std::string text = capture.Take();
		if (c.report == nullptr) EXPECT_EQ(text.find("recursive sound"), std::string::npos) << c.shape;
		else EXPECT_NE(text.find(c.report), std::string::npos) << c.shape << ": " << text.substr(0, 400);
	}
}

TEST_F(SndInfo, SettingsKeywords)
{
	Read("s = l\n$pitchshift s 9\n$pitchset s 0.5 1.5\n$volume s 0.25\n$attenuation s 2\n$singular s\n"
		 "$rolloff s linear 100 400\n$rolloff * log 50 2\n"
		 "$pitchshiftrange 3\nt = l2\n$map 7 D_RUNNIN\n$map 0 D_NOPE\n$archivepath somewhere\n$registered\n");
	sfxinfo_t* s = Sfx("s");
	EXPECT_EQ(s->PitchMask, 127);
	EXPECT_FLOAT_EQ(s->FixedPitch, 0.5f);
	EXPECT_FLOAT_EQ(s->FixedPitchMax, 1.5f);
	EXPECT_FLOAT_EQ(s->Volume, 0.25f);
	EXPECT_FLOAT_EQ(s->Attenuation, 2.f);
	EXPECT_TRUE(s->Singular);
	EXPECT_EQ(s->Rolloff.RolloffType, RolloffLinear);
	EXPECT_FLOAT_EQ(s->Rolloff.RolloffMax, 400.f);
	EXPECT_EQ(GlobalSoundEngine->GlobalRolloffInfo().RolloffType, RolloffLog);
	EXPECT_EQ(Sfx("t")->PitchMask, 7);
	ASSERT_NE(MapMusicTable.CheckKey(7), nullptr);
	EXPECT_EQ(*MapMusicTable.CheckKey(7), "D_RUNNIN");
	EXPECT_EQ(MapMusicTable.CheckKey(0), nullptr);

	for (const char* bad : { "$rolloff s loud 1 2", "$musicvolume song loud", "$modplayer song foo",
			 "$mididevice song synth9" })
	{
		FScanner sc;
		sc.OpenString("SNDINFO", bad);
		EXPECT_THROW(S_ReadSndInfo(sc), CRecoverableError) << bad;
	}
}

TEST_F(SndInfo, AmbientDefinitions)
{
	PrintCapture capture;
	Read("$ambient 1 wind point 0.5 continuous 0.8\n"
		 "$ambient 2 drip surround random 1.5 3 2\n"
		 "$ambient 3 bell world periodic 2 0.5\n"
		 "$ambient 4 odd sometimes 0.5\n");
	const FAmbientSound* wind = AmbientTable.CheckKey(1);
	ASSERT_NE(wind, nullptr);
	EXPECT_EQ(wind->ModeBits, AMBIENT_Point | AMBIENT_Continuous);
	EXPECT_FLOAT_EQ(wind->Attenuation, 0.5f);
	EXPECT_FLOAT_EQ(wind->Volume, 0.8f);
	const FAmbientSound* drip = AmbientTable.CheckKey(2);
	EXPECT_EQ(drip->ModeBits, AMBIENT_Surround | AMBIENT_Random);
	EXPECT_EQ(drip->IntervalMin, 52);
	EXPECT_EQ(drip->IntervalMax, 105);
	EXPECT_FLOAT_EQ(drip->Volume, 1.f);
	EXPECT_EQ(AmbientTable.CheckKey(3)->IntervalMin, 70);
	EXPECT_FLOAT_EQ(AmbientTable.CheckKey(3)->Attenuation, 0.f);
	EXPECT_EQ(capture.Take(), "Unknown ambient type (sometimes)\n");
}

TEST_F(SndInfo, PlayerSoundsAndGameBlocks)
{
	engine.family = 2; // Heretic
	engine.genders = true;
	Read("$playersound player female *pain100 dspain\n"
		 "$playersounddup player female *pain50 *pain100\n"
		 "$ifdoom\ndoomonly = dsx\n$endif\n"
		 "$ifheretic\nhereticonly = dsy\n$endif\n");
	const FSoundID pain = GlobalSoundEngine->FindSound("*pain100");
	EXPECT_TRUE(S_PlayerSoundFlags(pain) & SND_PlayerTemplate);
	EXPECT_EQ(S_PlayerSoundTemplateCount(), 2);
	const FSoundID concrete = S_LookupPlayerSound("player", 1, pain);
	EXPECT_STREQ(GlobalSoundEngine->GetSoundName(concrete).GetChars(), "player\"1\"*pain100");
	EXPECT_EQ(S_LookupPlayerSound("player", 1, GlobalSoundEngine->FindSound("*pain50")), concrete);
	// Only a female list: a male player of the class hears it too, and so
	// does a class without sounds of its own.
	EXPECT_EQ(S_LookupPlayerSound("player", 0, pain), concrete);
	EXPECT_EQ(S_LookupPlayerSound("cleric", 0, pain), concrete);
	EXPECT_EQ(GlobalSoundEngine->FindSound("doomonly").index(), 0);
	EXPECT_NE(GlobalSoundEngine->FindSound("hereticonly").index(), 0);

	FScanner sc;
	sc.OpenString("SNDINFO", "plain = dsz\n$playersound player male plain dsw\n");
	EXPECT_THROW(S_ReadSndInfo(sc), CRecoverableError);
	FScanner reassign;
	reassign.OpenString("SNDINFO", "*pain100 = dsz\n");
	EXPECT_THROW(S_ReadSndInfo(reassign), CRecoverableError);
}

namespace
{
// A loopback OpenAL device: the output works without a sound card.
class SndInfoLoopback : public OpenALDeviceFactory
{
	ALCdevice* Open(const char* name) override
	{
		auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
		return open(name);
	}
	void AddContextAttributes(std::vector<ALCint>& attributes) override
	{
		attributes.insert(attributes.end(),
			{ ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, 44100 });
	}
};
}

TEST(SndInfoFreedoom, LoopsAreDisabledAndLumpsPlayThroughOpenAL)
{
	const std::filesystem::path wad = "/usr/share/games/doom/freedoom2.wad";
	if (!std::filesystem::exists(wad)) GTEST_SKIP() << "freedoom2.wad is not installed";
	std::vector<std::string> files { wad.string() };
	fileSystem.InitMultipleFiles(files);

	DoomSoundEngine engine;
	SoundEngine* saved = GlobalSoundEngine;
	GlobalSoundEngine = &engine;
	S_ParseSndInfo(false);
	PrintCapture capture;
	FScanner sc;
	sc.OpenString("SNDINFO", "weapons/pistol dspistol\n$alias loopfirst loopsecond\n$alias loopsecond loopfirst\n$musicvolume D_RUNNIN -6db\n"
							 "$modplayer D_RUNNIN dumb\n$mididevice D_RUNNIN fluidsynth, \"arg\"\n");
	S_ReadSndInfo(sc);
	engine.HashSounds();
	S_CheckSoundIntegrity();
	const std::string text = capture.Take();
	EXPECT_NE(text.find("\x1cGrecursive sound $alias found for loopfirst:\n\x1cI    -> loopsecond\n"), std::string::npos) << text;
	EXPECT_NE(text.find("\x1cGSound loopfirst has been disabled\n"), std::string::npos) << text;
	EXPECT_NE(text.find("\x1cGSound loopsecond has been disabled\n"), std::string::npos) << text;
	EXPECT_EQ(engine.GetSfx(engine.FindSoundNoHash("loopfirst"))->LinkId, 0);

	const float* volume = MusicVolumeMap.CheckKey(FName("D_RUNNIN"));
	ASSERT_NE(volume, nullptr);
	EXPECT_NEAR(*volume, 0.501f, 0.001f);
	EXPECT_EQ(*ModPlayerMap.CheckKey(FName("D_RUNNIN")), 1);
	EXPECT_EQ(MidiDeviceMap.CheckKey(FName("D_RUNNIN"))->device, 4);
	EXPECT_EQ(MidiDeviceMap.CheckKey(FName("D_RUNNIN"))->args, "arg");

	// The pistol's lump, loaded and started on a loopback OpenAL device.
	SndInfoLoopback factory;
	SoundRenderer* savedRenderer = soundRenderer;
	{
		OpenALSoundRenderer renderer(&factory);
		soundRenderer = &renderer;
		const FSoundID pistol = engine.FindSound("weapons/pistol");
		ASSERT_TRUE(pistol.isvalid());
		FSoundChan* channel = engine.StartSound(SourceNone, nullptr, nullptr, CHAN_WEAPON, 0, pistol, 1, 0);
		ASSERT_NE(channel, nullptr);
		EXPECT_NE(channel->VoiceHandle, nullptr);
		EXPECT_GT(engine.GetMSLength(pistol), 100);
		engine.Clear();
		engine.Shutdown();
		soundRenderer = nullptr;
	}
	soundRenderer = savedRenderer;
	S_ClearSoundData();
	GlobalSoundEngine = saved;
	std::vector<std::string> none;
	fileSystem.InitMultipleFiles(none);
}

// The engine archive's Doom sound names over freedoom2: every DS lump is the
// data of some logical sound, every name the engine plays by itself exists,
// and the use-fail template of the plain player class has data.
TEST(SndInfoFreedoom, ArchiveNamesCoverEveryDoomLumpAndEngineSound)
{
	const std::filesystem::path wad = std::filesystem::path(VELMOR_FREEDOOM_DIR) / "freedoom2.wad";
	if (!std::filesystem::exists(wad)) GTEST_SKIP() << "freedoom2.wad is not installed";
	std::vector<std::string> files { wad.string(), std::string(VELMOR_SOURCE_DIR) + "/data/velmor" };
	FileSys::LumpFilterInfo filter;
	filter.gameFilters = { "game-DoomStrifeChex", "game-DoomChex", "game-Doom" };
	ASSERT_TRUE(fileSystem.InitMultipleFiles(files, &filter));

	DoomSoundEngine engine;
	SoundEngine* saved = GlobalSoundEngine;
	GlobalSoundEngine = &engine;
	{
		PrintCapture quiet;
		S_ParseSndInfo(false);
	}
	int lumps = 0;
	std::string unnamed;
	for (int lump = 0; lump < fileSystem.GetNumEntries(); lump++)
	{
		const char* name = fileSystem.GetFileShortName(lump);
		if (fileSystem.GetFileContainer(lump) != 0 || strncmp(name, "DS", 2) != 0) continue;
		lumps++;
		if (!engine.FindSoundByLump(lump).isvalid()) unnamed += std::string(name) + " ";
	}
	EXPECT_EQ(lumps, 107);
	EXPECT_EQ(unnamed, "") << "lumps no logical sound plays";

	for (const char* name : { "misc/keytry", "misc/secret", "misc/chat", "misc/startupdone", "misc/weaponchange",
			 "misc/fallingsplat", "switches/normbutn", "switches/exitbutn", "world/quake", "weapons/sawidle",
			 "menu/activate", "menu/backup", "menu/choose", "menu/clear", "menu/cursor", "menu/dismiss",
			 "menu/change", "menu/advance", "menu/invalid" })
	{
		const FSoundID id = engine.FindSound(name);
		EXPECT_TRUE(id.isvalid()) << name;
	}
	const FSoundID usefail = S_LookupPlayerSound("player", 0, engine.FindSound("*usefail"));
	ASSERT_TRUE(usefail.isvalid());
	EXPECT_GE(engine.GetSfx(usefail)->LumpNum, 0) << "*usefail of the player class has data";

	// Lengths are the output's: the null output gives every sound 250 ms,
	// OpenAL the sample's own (the pistol's 5,512 samples at 11,025 Hz);
	// a template lasts as long as the plain player's sound.
	const FSoundID pistol = engine.FindSound("weapons/pistol");
	SoundRenderer* const savedRenderer = soundRenderer;
	{
		std::unique_ptr<SoundRenderer> null(CreateNullSoundRenderer());
		soundRenderer = null.get();
		EXPECT_EQ(S_GetMSLength(pistol), 250);
		EXPECT_EQ(S_GetMSLength(engine.FindSound("*usefail")), 250);
		EXPECT_EQ(S_GetMSLength(FSoundID::fromInt(int(engine.NumSounds()) + 5)), 0) << "outside the table";
		soundRenderer = nullptr;
	}
	{
		SndInfoLoopback factory;
		OpenALSoundRenderer renderer(&factory);
		soundRenderer = &renderer;
		EXPECT_EQ(S_GetMSLength(pistol), 500);
		EXPECT_EQ(S_GetMSLength(engine.FindSound("*usefail")), engine.GetMSLength(usefail));
		EXPECT_GT(engine.GetMSLength(usefail), 0);
		engine.Clear();
		engine.Shutdown();
		soundRenderer = nullptr;
	}
	soundRenderer = savedRenderer;

	S_ClearSoundData();
	GlobalSoundEngine = saved;
	std::vector<std::string> none;
	fileSystem.InitMultipleFiles(none);
}

// The listing names every template of a list, more than 256 of them too,
// with "{ no sound }" where the list has nothing.
TEST_F(SndInfo, PlayerSoundsListsEveryTemplate)
{
	engine.genders = true;
	std::string text;
	for (int i = 0; i < 300; i++) text += "$playersound player female *t" + std::to_string(i) + " dst" + std::to_string(i) + "\n";
	text += "$playersound fighter male *t299 dsf\n";
	Read(text.c_str());
	ASSERT_EQ(S_PlayerSoundTemplateCount(), 300);
	PrintCapture capture;
	testsupport::RunCommand("playersounds");
	const std::string listing = capture.Take();
	EXPECT_NE(listing.find("\nplayer, female:\n *t0             player\"1\"*t0\n"), std::string::npos);
	EXPECT_NE(listing.find(" *t299           player\"1\"*t299\n"), std::string::npos);
	EXPECT_NE(listing.find("\nfighter, male:\n *t0             { no sound }\n"), std::string::npos);
	EXPECT_NE(listing.find(" *t299           fighter\"0\"*t299\n"), std::string::npos);
	size_t lines = 0;
	for (char c : listing) lines += c == '\n';
	EXPECT_EQ(lines, 2u * (300 + 2)) << "a blank line and a heading, then 300 templates, per list";
}
