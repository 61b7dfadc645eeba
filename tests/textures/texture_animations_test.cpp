// Texture animations: ANIMATED records, ANIMDEFS blocks with their errors,
// the per-frame advance of ranges, picture lists and random and oscillating
// animations, warping, camera and fire textures, and standalone animations.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/sound_table.h"
#include "support/text_search.h"
#include "filesystem/resource_file.h"
#include "texture_fixture.h"
#include "textures/fire_texture.h"
#include "textures/game_hooks.h"
#include "textures/texture_animator.h"
#include "utility/engine_errors.h"

namespace
{

using namespace texturetest;
using testsupport::Contains;

// One 23-byte ANIMATED record.
std::vector<uint8_t> AnimatedRecord(bool wall, const char* last, const char* first, uint32_t speed)
{
	std::vector<uint8_t> record(23, 0);
	record[0] = wall ? 1 : 0;
	for (size_t i = 0; i < 8 && last[i] != 0; i++) record[1 + i] = uint8_t(last[i]);
	for (size_t i = 0; i < 8 && first[i] != 0; i++) record[10 + i] = uint8_t(first[i]);
	for (int i = 0; i < 4; i++) record[19 + i] = uint8_t(speed >> (8 * i));
	return record;
}

std::vector<uint8_t> Animated(const std::vector<std::vector<uint8_t>>& records, bool endMarker = true)
{
	std::vector<uint8_t> data;
	for (const auto& record : records) data.insert(data.end(), record.begin(), record.end());
	if (endMarker) data.push_back(255);
	return data;
}

class TextureAnimations : public TextureLoadFixture
{
protected:
	void SetUp() override
	{
		TextureLoadFixture::SetUp();
		textureGameHooks.GameType = [] { return 1; };
	}
	void TearDown() override
	{
		texAnimator.DeleteAll();
		textureGameHooks.GameType = nullptr;
		TextureLoadFixture::TearDown();
	}

	// Walls W1..W4 in one directory, flats FA1..FA3, and the extra lumps.
	bool MountWalls(Lumps extra)
	{
		Lumps lumps = { { "P_START", {} }, { "PA", SolidPatch(8, 8, 1) }, { "P_END", {} }, { "PNAMES", Pnames({ "PA" }) },
			{ "TEXTURE1", DirectoryLump({ { "FIRST", 8, 8, { { 0, 0, 0 } } }, { "W1", 8, 8, { { 0, 0, 0 } } },
							  { "W2", 8, 8, { { 0, 0, 0 } } }, { "W3", 8, 8, { { 0, 0, 0 } } },
							  { "W4", 8, 8, { { 0, 0, 0 } } } }) },
			{ "F_START", {} }, { "FA1", std::vector<uint8_t>(4096, 1) }, { "FA2", std::vector<uint8_t>(4096, 2) },
			{ "FA3", std::vector<uint8_t>(4096, 3) }, { "F_END", {} } };
		lumps.insert(lumps.end(), extra.begin(), extra.end());
		return MountFiles({ lumps });
	}

	// The animator's start-up after the textures; what it printed, or the
	// error it ended with.
	std::string StartAnimations()
	{
		Load();
		PrintCapture capture;
		try
		{
			texAnimator.DeleteAll();
			texAnimator.InitAnimated();
			texAnimator.InitAnimDefs();
			texAnimator.FixAnimations();
			texAnimator.InitSwitchList();
		}
		catch (const CRecoverableError& error)
		{
			return capture.Take() + "ERROR: " + error.GetMessage();
		}
		levels = capture.levels;
		return capture.Take();
	}

	FTextureID Id(const char* name, ETextureType use = TexUse_Wall) { return texManager.CheckForTexture(name, use); }
	// Which texture id is drawn for the id now.
	int Shown(FTextureID id) { return texManager.GetTranslatedGameTexture(id)->GetID().GetIndex(); }

	std::vector<int> levels;
};

TEST_F(TextureAnimations, AnimatedRecords)
{
	ASSERT_TRUE(MountWalls({ { "ANIMATED", Animated({ AnimatedRecord(true, "W1", "W4", 8), AnimatedRecord(false, "FA3", "FA1", 8),
											  AnimatedRecord(true, "W2", "W2", 8), AnimatedRecord(true, "W4", "W3", 65536) }) } }));
	const std::string printed = StartAnimations();
	EXPECT_TRUE(Contains(printed, "Animation W2 in ANIMATED has only one frame\n")) << printed;
	ASSERT_EQ(texAnimator.NumAnimations(), 2u);
	EXPECT_EQ(texAnimator.GetAnimation(0).AnimType, FAnimDef::ANIM_Backward) << "W4 comes after W1";
	EXPECT_EQ(texAnimator.GetAnimation(0).BasePic, Id("W1"));
	EXPECT_EQ(texAnimator.GetAnimation(0).NumFrames, 4);
	EXPECT_EQ(texAnimator.GetAnimation(1).AnimType, FAnimDef::ANIM_Forward);
	EXPECT_EQ(texAnimator.GetAnimation(1).Frames[0].SpeedMin, 228u) << "8 tics";
	EXPECT_EQ(Find("W3", TexUse_Wall)->GetWarpKind(), 2) << "a speed past 65535 makes the texture warp";

	ASSERT_TRUE(MountWalls({ { "ANIMATED", Animated({ AnimatedRecord(true, "W1", "W4", 8) }, false) } }));
	EXPECT_TRUE(Contains(StartAnimations(), "ERROR: Tried to read past end of ANIMATED lump.")) << "no end record";
}

TEST_F(TextureAnimations, RangesAndPictureListsAdvance)
{
	ASSERT_TRUE(MountWalls({ { "ANIMDEFS", Text("texture W1 range W4 tics 3.5\n"
													"flat FA1 pic 1 tics 2 pic 3 tics 2\n"
													"flat FA1 pic FA2 tics 2 pic 3 tics 2\n") } }));
	EXPECT_EQ(StartAnimations(), "");
	ASSERT_EQ(texAnimator.NumAnimations(), 2u) << "the second FA1 block replaced the first";
	const int base = Id("W1").GetIndex();
	const int expected[][4] = { { 0, 1, 2, 3 }, { 1, 2, 3, 0 }, { 2, 3, 0, 1 }, { 3, 0, 1, 2 }, { 0, 1, 2, 3 } };
	for (int step = 0; step < 5; step++)
	{
		texAnimator.UpdateAnimations(uint64_t(step) * 100);
		for (int j = 0; j < 4; j++)
		{
			EXPECT_EQ(Shown(FTextureID(base + j)), base + expected[step][j]) << "step " << step << ", texture " << j;
		}
	}
	const FAnimDef& pics = texAnimator.GetAnimation(1);
	EXPECT_TRUE(pics.bDiscrete);
	EXPECT_EQ(pics.Frames[0].FramePic, Id("FA2", TexUse_Flat));
	EXPECT_EQ(pics.Frames[1].FramePic, Id("FA3", TexUse_Flat)) << "pic 3 is the base + 2";
}

TEST_F(TextureAnimations, RandomAndOscillatingSteps)
{
	ASSERT_TRUE(MountWalls({ { "ANIMDEFS", Text("flat FA1 random pic FA1 tics 1 pic FA2 tics 1\n"
													"texture W1 oscillate range W4 tics 1\n") } }));
	EXPECT_EQ(StartAnimations(), "");
	FAnimDef* single = texAnimator.AddSimpleAnim(Id("FA3", TexUse_Flat), 1, 10);
	ASSERT_NE(single, nullptr);
	single->AnimType = FAnimDef::ANIM_Random;
	const int fa1 = Id("FA1", TexUse_Flat).GetIndex();
	const int fa3 = Id("FA3", TexUse_Flat).GetIndex();
	const int w1 = Id("W1").GetIndex();
	const int oscillation[] = { 0, 1, 2, 3, 2, 1, 0, 1, 2 };
	int last = -1;
	for (int step = 0; step < 9; step++)
	{
		texAnimator.UpdateAnimations(uint64_t(step) * 1000);
		const int shown = Shown(FTextureID(fa1));
		if (step > 0)
		{
			EXPECT_NE(shown, last) << "two random frames alternate";
		}
		last = shown;
		EXPECT_EQ(Shown(FTextureID(fa3)), fa3) << "one random frame never changes";
		EXPECT_EQ(Shown(FTextureID(w1)) - w1, oscillation[step]) << "step " << step;
	}
}

TEST_F(TextureAnimations, AnimDefsErrors)
{
	struct Case
	{
		const char* text;
		const char* message;
	};
	const Case cases[] = {
		{ "texture W1 oscillate random range W4 tics 1",
			"You cannot use \"random\" and \"oscillate\" together in a single animation." },
		{ "texture W1 pic W2 tics 1", "Animation needs at least 2 frames" },
		{ "texture W1 pic W2 pic W3", "Must specify a duration for animation frame" },
		{ "texture W1 pic NOSUCH tics 1", "Unknown texture NOSUCH" },
		{ "texture W1 range W4 tics 1 range W3 tics 1", "You can only use one \"range\" per animation." },
		{ "texture W1 pic W2 tics 1 range W3 tics 1", "You cannot use \"pic\" and \"range\" together" },
		{ "warp wall W1", "Bad syntax." },
		{ "unknownword", "Bad syntax." },
		{ "firetexture FIRE tics 2", "Fire texture needs at least one color" },
		{ "switch W1 on pic W2 off", "Must specify a duration for switch frame" },
		{ "switch W1 on sound a sound b pic W2 tics 1", "Switch state already has a sound" },
		{ "switch W1 on", "Switch state needs at least one frame" },
		{ "switch W1 on pic W2 tics 1 on pic W3 tics 1", "Switch already has an on state" },
		{ "switch W1 on pic W2 tics 1 pic W1 tics 1", "The on state for switch W1 must end with a texture other than W1" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.text);
		ASSERT_TRUE(MountWalls({ { "ANIMDEFS", Text(c.text) } }));
		const std::string printed = StartAnimations();
		EXPECT_TRUE(Contains(printed, std::string("ERROR: ")) && Contains(printed, c.message)) << printed;
		texAnimator.DeleteAll();
		texManager.DeleteAll();
		fileSystem.DeleteAll();
	}

	std::string colors = "firetexture FIRE tics 2";
	for (int i = 0; i < 257; i++) colors += " color 1 2 3 255";
	ASSERT_TRUE(MountWalls({ { "ANIMDEFS", Text(colors) } }));
	EXPECT_TRUE(Contains(StartAnimations(), "Too many colors specified!"));
}

TEST_F(TextureAnimations, AnimDefsDeclarations)
{
	ASSERT_TRUE(MountWalls({ { "ANIMDEFS", Text("texture NOSUCH range W4 tics 1\n"
													"texture optional NOSUCH2 pic NOSUCH3 tics 1\n"
													"warp texture W2 2.0\n"
													"warp2 flat FA2 allowdecals\n"
													"skyoffset W3 24\n"
													"cameratexture W4 128 64\n"
													"cameratexture CAMNEW 64 32 hdr fit 128 64 WorldPanning\n"
													"firetexture FIRE tics 3 color 0 0 0 0 color 255 128 0 128 palette 4\n") } }));
	const std::string printed = StartAnimations();
	// The walls were loaded in directory order, W4 after W3.
	const FTextureID w4 = Id("W3") + 1;
	EXPECT_EQ(Id("W4"), w4) << "the camera texture kept W4's id";
	EXPECT_TRUE(Contains(printed, "ANIMDEFS: Can't find NOSUCH\n")) << printed;
	EXPECT_FALSE(Contains(printed, "NOSUCH2")) << "optional: silent";
	EXPECT_FALSE(Contains(printed, "ERROR")) << printed;
	ASSERT_FALSE(levels.empty());
	EXPECT_EQ(levels.front(), 200);

	FGameTexture* warped = Find("W2", TexUse_Wall);
	EXPECT_EQ(warped->GetWarpKind(), 1);
	EXPECT_EQ(warped->GetShaderSpeed(), 2.f);
	EXPECT_NE(warped->GetFlags() & GTex_NoDecals, 0u);
	FGameTexture* warped2 = Find("FA2", TexUse_Flat);
	EXPECT_EQ(warped2->GetWarpKind(), 2);
	EXPECT_EQ(warped2->GetFlags() & GTex_NoDecals, 0u) << "allowdecals";
	EXPECT_EQ(Find("W3", TexUse_Wall)->GetSkyOffset(), 24);

	FGameTexture* camera = texManager.GetGameTexture(w4);
	ASSERT_NE(camera, nullptr);
	EXPECT_TRUE(camera->GetTexture()->isHardwareCanvas()) << "the camera texture took W4's id";
	EXPECT_EQ(camera->GetTexelWidth(), 128);
	EXPECT_EQ(camera->GetDisplayWidth(), 8.f) << "W4's size is the fit size";
	FGameTexture* fresh = Find("CAMNEW", TexUse_Wall);
	ASSERT_NE(fresh, nullptr);
	EXPECT_TRUE(fresh->GetTexture()->HdrCanvas);
	EXPECT_EQ(fresh->GetDisplayWidth(), 128.f);
	EXPECT_TRUE(fresh->useWorldPanning());

	FGameTexture* fire = Find("FIRE", TexUse_Wall);
	ASSERT_NE(fire, nullptr);
	EXPECT_EQ(texAnimator.NumFireTextures(), 1u);
	EXPECT_EQ(fire->GetTexture()->GetTranslucency(), 1) << "a colour of alpha 128";
	auto* flames = static_cast<FireTexture*>(fire->GetTexture());
	EXPECT_EQ(flames->GetHeat()[64 * 127], 2) << "the bottom row is the hottest of three colours";
	texAnimator.UpdateAnimations(1);
	texAnimator.UpdateAnimations(1000);
	int heated = 0;
	for (int x = 0; x < 64; x++) heated += flames->GetHeat()[unsigned(64 * 126 + x)] != 0;
	EXPECT_GT(heated, 0) << "one step moved heat up a row";
}

TEST(FireTexture, HeatRisesAndCools)
{
	FireTexture fire;
	TArray<PalEntry> two;
	two.Push(PalEntry(0u));
	two.Push(PalEntry(255, 255, 0, 0));
	fire.SetPalette(two);
	for (int step = 0; step < 3; step++)
	{
		fire.Update();
		for (int x = 0; x < 64; x++)
		{
			EXPECT_LE(fire.GetHeat()[unsigned(64 * 126 + x)], 1) << "a heat of 1 becomes 0 or 1";
			EXPECT_EQ(fire.GetHeat()[unsigned(64 * 127 + x)], 1) << "the bottom row stays hottest";
		}
	}
	FireTexture cold;
	TArray<PalEntry> one;
	one.Push(PalEntry(255, 1, 2, 3));
	cold.SetPalette(one);
	cold.Update();
	for (uint8_t heat : cold.GetHeat()) EXPECT_EQ(heat, 0) << "0 never spreads";
	FireTexture none;
	none.SetPalette(TArray<PalEntry>());
	FBitmap bitmap = none.GetBgraBitmap(nullptr);
	EXPECT_EQ(bitmap.GetPixels()[3], 0) << "no colours: nothing shows";
}

TEST_F(TextureAnimations, StandaloneAnimationsCatchUpBoundedly)
{
	ASSERT_TRUE(MountWalls({ { "ANIMDEFS", Text("texture W1 range W4 tics 0\n") } }));
	EXPECT_EQ(StartAnimations(), "");
	FStandaloneAnimation info;
	ASSERT_TRUE(texAnimator.InitStandaloneAnimation(info, Id("W1"), 10));
	EXPECT_FALSE(texAnimator.InitStandaloneAnimation(info, Id("FA1", TexUse_Flat), 10)) << "no animation";
	ASSERT_TRUE(texAnimator.InitStandaloneAnimation(info, Id("W1"), 10));
	// Frames of no time: one call after a long pause ends at once.
	const FTextureID shown = texAnimator.UpdateStandaloneAnimation(info, 1e9);
	EXPECT_GE(shown.GetIndex(), Id("W1").GetIndex());
	EXPECT_LE(shown.GetIndex(), Id("W4").GetIndex());
	FStandaloneAnimation invalid;
	EXPECT_EQ(texAnimator.UpdateStandaloneAnimation(invalid, 5), FTextureID(0));
}

} // namespace

namespace
{

// The engine archive's Doom lists over Freedoom, which brings no ANIMATED or
// SWITCHES lump of its own: every texture of Freedoom 2 is loaded, which is
// the only way to see the ranges land on the base game's texture order.
TEST_F(TextureAnimations, EngineArchiveListsAnimateFreedoom)
{
	const std::string iwad = std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad";
	if (!std::filesystem::exists(iwad))
	{
		GTEST_SKIP() << "no " << iwad;
	}
	std::vector<std::string> names = { iwad, std::string(VELMOR_SOURCE_DIR) + "/data/velmor" };
	FileSys::LumpFilterInfo filter;
	filter.gameFilters = { "game-DoomStrifeChex", "game-DoomChex", "game-Doom" };
	ASSERT_TRUE(fileSystem.InitMultipleFiles(names, &filter));
	fileSystem.iwadFile = 0;
	fileSystem.lastIwadFile = 0;
	const FSoundID normal(testsupport::DefineSound("switches/normbutn"));
	const FSoundID exit(testsupport::DefineSound("switches/exitbutn"));
	const std::string printed = StartAnimations();
	EXPECT_FALSE(Contains(printed, "ERROR")) << printed;

	const FTextureID nukage = Id("NUKAGE1", TexUse_Flat);
	ASSERT_TRUE(nukage.isValid());
	texAnimator.UpdateAnimations(1);
	EXPECT_EQ(Shown(nukage), nukage.GetIndex());
	texAnimator.UpdateAnimations(1 + 8 * 1000 / 35);
	EXPECT_EQ(Shown(nukage), Id("NUKAGE2", TexUse_Flat).GetIndex()) << "8 tics later";
	const FTextureID firelava = Id("FIRELAVA");
	ASSERT_TRUE(firelava.isValid());
	EXPECT_NE(Shown(firelava), firelava.GetIndex()) << "a range named last to first animates too";

	FSwitchDef* pressed = texAnimator.FindSwitch(Id("SW1BRCOM"));
	ASSERT_NE(pressed, nullptr);
	EXPECT_EQ(pressed->frames[0].Texture, Id("SW2BRCOM"));
	ASSERT_NE(pressed->PairDef, nullptr);
	EXPECT_EQ(texAnimator.FindSwitch(Id("SW2BRCOM")), pressed->PairDef) << "the way back";
	EXPECT_EQ(pressed->PairDef->frames[0].Texture, Id("SW1BRCOM"));
	EXPECT_NE(texAnimator.FindSwitch(Id("SW1SKULL")), nullptr) << "the third list";

	// Every wall switch of the game is a pair; only the exit switch clicks
	// with its own sound.
	int pairs = 0;
	for (int index = 0; index < texManager.NumTextures(); index++)
	{
		const FTextureID id(index);
		const FGameTexture* texture = texManager.GetGameTexture(id);
		if (texture == nullptr || strncmp(texture->GetName().GetChars(), "SW1", 3) != 0) continue;
		const FSwitchDef* on = texAnimator.FindSwitch(id);
		if (on == nullptr || on->PairDef == nullptr) continue;
		pairs++;
		const bool isExit = texture->GetName().CompareNoCase("SW1EXIT") == 0;
		EXPECT_EQ(on->Sound, isExit ? exit : normal) << texture->GetName().GetChars();
	}
	EXPECT_EQ(pairs, 43);
}

}
