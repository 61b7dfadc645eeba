// DECALDEF: decals and their properties, groups and their picks, numbers,
// redefinition, animators and the thinkers they start, generators, colour
// ramps and the syntax errors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "simulation/movement/decal_library.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "world/actor_info.h"
#include "scripting/frontend/actor_world.h"
#include "simulation/movement/decals.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "textures/palette.h"
#include "utility/engine_errors.h"

namespace
{
class DecalLibraryTest : public actortest::ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		gunner = Derive("Gunner");
		named = Derive("NamedChip");
		Defaults(named)->DecalGenerator = FName("Chip");
		CollectActorClasses();
	}

	void TearDown() override
	{
		DecalLibrary.Clear();
		AllActorClasses.Clear();
		gameinfo = gameinfo_t();
		ActorWorld::TearDown();
	}

	// Reads the lumps in order; the error's text, or "".
	std::string Load(const std::vector<std::string>& lumps)
	{
		testsupport::WadBuilder wad;
		wad.lump("OTHER", "x");
		for (const std::string& text : lumps) wad.lump("DECALDEF", text);
		std::vector<std::string> paths = { dir.write("decals.wad", wad.build()).string() };
		EXPECT_TRUE(fileSystem.InitMultipleFiles(paths));
		try
		{
			DecalLibrary.ReadAllDecals();
		}
		catch (const CRecoverableError& error)
		{
			return error.what();
		}
		return "";
	}

	static const FDecalTemplate* Template(const char* name)
	{
		return dynamic_cast<const FDecalTemplate*>(DecalLibrary.ScanTreeForName(name));
	}

	static uint8_t ExpectedIndex(uint32_t color)
	{
		if (GPalette.NumTranslationTables() == 0) return 1;
		return uint8_t(BestColor(GPalette.GameColors, (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF));
	}

	PClassActor *gunner = nullptr, *named = nullptr;
	testsupport::TempDir dir;
};
} // namespace

TEST_F(DecalLibraryTest, PropertiesNumbersAndAnimators)
{
	PrintCapture capture;
	ASSERT_EQ(Load({ "fader Fade { DecayStart 1.5 DecayTime 2 }\n"
					 "slider OnlyX { DistX 4 SlideTime 1 }\n"
					 "stretcher NoGoal { StretchTime 1 }\n"
					 "stretcher Grow { GoalX 1000 StretchStart 0.5 }\n"
					 "DECAL Chip 12 { PIC NoSuchPicture x-scale 1000 y-scale 0 translucent 0.5 flipx randomflipy\n"
					 "  fullbright animator Fade }\n"
					 "decal Scorch { shade \"ff 80 00\" animator Missing lowerdecal Chip }\n"
					 "decal Blood { shade BloodDefault opaqueblood }\n"
					 "decal Glow { add 0.75 fuzzy }\n" }),
		"");
	const std::string printed = capture.Take();
	EXPECT_NE(printed.find("DistX in slider decal OnlyX is unsupported\n"), std::string::npos) << printed;
	EXPECT_NE(printed.find("Unable to find animator Missing"), std::string::npos) << printed;

	ASSERT_EQ(Animators.Size(), 2u) << "neither the goal-less stretcher nor the x-only slider exists";
	EXPECT_EQ(FindDecalAnimator("OnlyX"), nullptr);
	auto* fade = dynamic_cast<FDecalFaderAnim*>(FindDecalAnimator("Fade"));
	ASSERT_NE(fade, nullptr);
	EXPECT_EQ(fade->DecayStart, 52);
	EXPECT_EQ(fade->DecayTime, 70);
	auto* grow = dynamic_cast<FDecalStretcherAnim*>(FindDecalAnimator("Grow"));
	ASSERT_NE(grow, nullptr);
	EXPECT_EQ(grow->GoalX, 256);
	EXPECT_EQ(grow->GoalY, -1);
	EXPECT_EQ(grow->StretchStart, 17);

	const FDecalTemplate* chip = Template("chip");
	ASSERT_NE(chip, nullptr);
	EXPECT_EQ(chip->ScaleX, 256);
	EXPECT_EQ(chip->ScaleY, 1.0 / 256);
	EXPECT_EQ(chip->Alpha, 0.5);
	EXPECT_EQ(chip->RenderStyle, LegacyRenderStyles[STYLE_Translucent]);
	EXPECT_EQ(chip->RenderFlags, 0x1000 | DECAL_FLIPX | DECAL_RANDOMFLIPY | DECAL_FULLBRIGHT);
	EXPECT_FALSE(chip->PicNum.isValid());
	EXPECT_EQ(chip->Animator, fade);
	EXPECT_EQ(DecalLibrary.GetDecalByNum(12), chip);
	EXPECT_EQ(DecalLibrary.GetDecalByNum(0), nullptr);
	EXPECT_EQ(DecalLibrary.GetDecalByNum(13), nullptr);
	EXPECT_EQ(DecalLibrary.GetDecalByName("CHIP"), chip);
	EXPECT_EQ(DecalLibrary.GetDecalByName(nullptr), nullptr);
	EXPECT_EQ(DecalLibrary.GetDecalByName("Nothing"), nullptr);

	const FDecalTemplate* scorch = Template("Scorch");
	ASSERT_NE(scorch, nullptr);
	EXPECT_EQ(scorch->ShadeColor, 0xFF8000u | (uint32_t(ExpectedIndex(0xFF8000)) << 24));
	EXPECT_EQ(scorch->RenderStyle, LegacyRenderStyles[STYLE_Shaded]);
	EXPECT_EQ(scorch->Animator, nullptr);
	EXPECT_EQ(scorch->LowerDecal, chip);

	const FDecalTemplate* blood = Template("Blood");
	ASSERT_NE(blood, nullptr);
	EXPECT_TRUE(blood->OpaqueBlood);
	EXPECT_EQ(blood->RenderStyle, LegacyRenderStyles[STYLE_Normal]);
	EXPECT_EQ(Template("Glow")->RenderStyle, LegacyRenderStyles[STYLE_Fuzzy]);
	EXPECT_EQ(Template("Glow")->Alpha, 0.75);
}

TEST_F(DecalLibraryTest, PicturesAreTexturesOrGraphicsMadeIntoDecalTextures)
{
	TexMan.Init();
	const FTextureID known = TexMan.AddGameTexture(std::make_unique<FGameTexture>("KNOWNPIC", ETextureType::Wall));
	// A one-pixel picture in the patch format.
	const std::vector<uint8_t> patch = { 1, 0, 1, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0, 1, 0, 5, 0, 0xFF };
	testsupport::ZipBuilder zip;
	zip.member("decaldef.txt", std::string("decal Known { pic knownpic }\n"
										   "decal Loose { pic DECPIC }\n"
										   "decal Missing { pic NOPIC }\n"));
	zip.member("graphics/decpic.lmp", patch);
	std::vector<std::string> paths = { dir.write("decals.pk3", zip.build()).string() };
	ASSERT_TRUE(fileSystem.InitMultipleFiles(paths));
	DecalLibrary.ReadAllDecals();
	EXPECT_EQ(Template("Known")->PicNum, known);
	const FTextureID loose = Template("Loose")->PicNum;
	ASSERT_TRUE(loose.isValid());
	EXPECT_EQ(TexMan.GetGameTexture(loose)->GetUseType(), ETextureType::Decal);
	EXPECT_FALSE(Template("Missing")->PicNum.Exists());
	TexMan.DeleteAll();
}

TEST_F(DecalLibraryTest, GroupsPickByWeight)
{
	ASSERT_EQ(Load({ "decal A {}\ndecal B {}\ndecal C {}\n"
					 "decalgroup Pair { B 3 A 1 C 0 }\n"
					 "decalgroup Nested 4 { Pair 1 }\n"
					 "decalgroup Empty { }\n" }),
		"");
	auto* pair = dynamic_cast<FDecalGroup*>(DecalLibrary.ScanTreeForName("Pair"));
	ASSERT_NE(pair, nullptr);
	ASSERT_EQ(pair->Choices.Size(), 2u) << "a weight of 0 adds nothing";
	EXPECT_EQ(pair->Choices[0].Value, DecalLibrary.ScanTreeForName("A"));
	EXPECT_EQ(pair->Choices[0].PickWeight, 63);
	EXPECT_EQ(pair->Choices[1].PickWeight, 255);

	// A group inside a group picks down to a decal.
	bool sawA = false, sawB = false;
	for (int i = 0; i < 200; i++)
	{
		const FDecalTemplate* pick = DecalLibrary.GetDecalByNum(4);
		sawA |= pick == Template("A");
		sawB |= pick == Template("B");
		ASSERT_TRUE(pick == Template("A") || pick == Template("B"));
	}
	EXPECT_TRUE(sawA && sawB);
	EXPECT_EQ(DecalLibrary.GetDecalByName("Empty"), nullptr);

	// Equal weights: the newer goes first.
	FDecalGroup group;
	FDecalBase* a = DecalLibrary.ScanTreeForName("A");
	FDecalBase* b = DecalLibrary.ScanTreeForName("B");
	group.AddDecal(a, 2);
	group.AddDecal(b, 2);
	EXPECT_EQ(group.Choices[0].Value, b);
	EXPECT_EQ(group.Choices[0].PickWeight, 127);
}

TEST_F(DecalLibraryTest, ALaterDefinitionReplacesTheEarlierEverywhere)
{
	ASSERT_EQ(Load({ "decal Chip 5 { x-scale 2 }\n"
					 "decal Other 9 {}\n"
					 "decalgroup Mix { Chip 1 Other 1 }\n"
					 "decal Under { lowerdecal Chip }\n"
					 "generator Gunner Chip\n"
					 "generator optional NoSuchClass Chip\n"
					 "generator optional Gunner NoSuchDecal\n"
					 "generator Gunner Chip\n",
				   "decal Chip 9 { x-scale 3 }\n"
				   "decalgroup Other { Other 1 }\n"
				   "decalgroup Other { Other 1 }\n" }),
		"");
	const FDecalTemplate* chip = Template("Chip");
	ASSERT_NE(chip, nullptr);
	EXPECT_EQ(chip->ScaleX, 3);
	EXPECT_EQ(DecalLibrary.GetDecalByNum(9), chip) << "the later definition takes the number";
	EXPECT_EQ(DecalLibrary.GetDecalByNum(5), nullptr) << "the replaced definition's number goes with it";
	EXPECT_EQ(Template("Under")->LowerDecal, chip);
	auto* mix = dynamic_cast<FDecalGroup*>(DecalLibrary.ScanTreeForName("Mix"));
	ASSERT_NE(mix, nullptr);
	EXPECT_EQ(mix->Choices[0].Value, DecalLibrary.ScanTreeForName("Other")) << "equal weights: newest first";
	EXPECT_EQ(mix->Choices[1].Value, chip);
	EXPECT_EQ(GetDecalGenerator(gunner), chip);
	EXPECT_EQ(GetDecalGenerator(named), chip) << "a name from the actor definition is resolved";
	EXPECT_EQ(chip->Users.Size(), 2u);

	// A group built on the definition it replaces still picks the old one,
	// nested twice over.
	const FDecalTemplate* pick = DecalLibrary.GetDecalByName("Other");
	ASSERT_NE(pick, nullptr);
	EXPECT_EQ(pick->GetDecalName(), FName("Other"));
	EXPECT_EQ(dynamic_cast<const FDecalGroup*>(static_cast<const FDecalBase*>(pick)), nullptr);

	// A rebuild starts over from the names.
	EXPECT_EQ(Load({ "decal Chip { x-scale 4 }\n" }), "");
	EXPECT_EQ(GetDecalGenerator(named), Template("Chip"));
	EXPECT_EQ(GetDecalGenerator(gunner), nullptr) << "its generator line is gone";
}

TEST_F(DecalLibraryTest, GroupsThatEndUpHoldingEachOtherGiveUp)
{
	// Redefining A as a group of G, where G holds A, closes a loop.
	ASSERT_EQ(Load({ "decal A {}\ndecalgroup G { A 1 }\ndecalgroup A { G 1 }\n" }), "");
	EXPECT_EQ(DecalLibrary.GetDecalByName("G"), nullptr);
	EXPECT_EQ(DecalLibrary.GetDecalByName("A"), nullptr);
}

TEST_F(DecalLibraryTest, ColourRampsAreSharedAndLimited)
{
	DecalLibrary.Clear();
	PrintCapture capture;
	EXPECT_EQ(DecalLibrary.GenerateTranslation(0x000000, 0xFFFFFF), 0x50000u);
	EXPECT_EQ(DecalLibrary.GenerateTranslation(0xFF0000, 0x0000FF), 0x50001u);
	EXPECT_EQ(DecalLibrary.GenerateTranslation(0x000000, 0xFFFFFF), 0x50000u);
	ASSERT_EQ(DecalTranslationTable.Size(), 512u);
	EXPECT_EQ(DecalTranslationTable[0], DecalTranslationTable[1]);
	if (GPalette.NumTranslationTables() == 0)
	{
		for (uint8_t entry : DecalTranslationTable) EXPECT_EQ(entry, 1);
	}
	for (uint32_t i = 2; i < 256; i++) EXPECT_EQ(DecalLibrary.GenerateTranslation(i, 0), 0x50000u | i);
	EXPECT_EQ(capture.Take(), "");
	EXPECT_EQ(DecalLibrary.GenerateTranslation(0x123456, 0), 0u);
	EXPECT_EQ(capture.Take(), "Too many decal translations defined\n");
	EXPECT_EQ(DecalTranslationTable.Size(), 0x10000u);

	ASSERT_EQ(Load({ "decal Tinted { colors \"00 00 00\" \"ff ff ff\" }\n" }), "");
	EXPECT_EQ(Template("Tinted")->Translation, 0x50000u);
}

TEST_F(DecalLibraryTest, SyntaxErrorsNameTheProblemAndKeepWhatCameBefore)
{
	struct Case
	{
		const char* text;
		const char* message;
	};
	const Case cases[] = {
		{ "decal Kept {}\nsplat X {}", "Unknown decaldef keyword 'splat'" },
		{ "decal Kept {}\ndecal X { wobble }", "Unknown keyword 'wobble'" },
		{ "decal Kept {}\ndecal X 70000 {}", "Decal ID must be between 1 and 65535" },
		{ "decal Kept {}\ndecal X 0 {}", "Decal ID must be between 1 and 65535" },
		{ "decal Kept {}\ndecalgroup G { Missing 1 }", "Missing has not been defined" },
		{ "decal Kept {}\ngenerator NoSuchClass Kept", "NoSuchClass is not an actor." },
		{ "decal Kept {}\ngenerator Gunner Missing", "Missing has not been defined." },
		{ "decal Kept {}\ncombiner C { Nope }", "Undefined animator Nope" },
		{ "decal Kept {}\nfader F { Bogus 1 }", "Unknown fader parameter 'Bogus'" },
		{ "decal Kept {}\nstretcher S { Bogus 1 }", "Unknown stretcher parameter 'Bogus'" },
		{ "decal Kept {}\nslider S { Bogus 1 }", "Unknown slider parameter 'Bogus'" },
		{ "decal Kept {}\ncolorchanger C { Bogus 1 }", "Unknown color changer parameter 'Bogus'" },
		{ "decal Kept {}\ndecal X {", "" },
	};
	for (const Case& c : cases)
	{
		PrintCapture capture;
		const std::string error = Load({ c.text });
		EXPECT_NE(error, "") << c.text;
		EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave " << error;
		EXPECT_NE(DecalLibrary.ScanTreeForName("Kept"), nullptr) << c.text;
	}
}

TEST_F(DecalLibraryTest, ApplyingADefinitionSetsTheDecalAndStartsItsAnimators)
{
	ASSERT_EQ(Load({ "fader Fade { DecayStart 1.5 DecayTime 1 }\n"
					 "stretcher Grow { GoalY 2 StretchTime 2 }\n"
					 "slider Slide { DistY 3 SlideStart 1 }\n"
					 "colorchanger Tint { Color \"10 20 30\" FadeTime 1 }\n"
					 "combiner All { Fade Grow Slide Tint }\n"
					 "decal Shaded { shade \"ff 00 00\" x-scale 2 flipy randomflipx randomflipy animator All }\n" }),
		"");
	FLevelLocals level;
	level.maptime = 100;
	auto* decal = Create<DBaseDecal>();
	decal->Level = &level;
	decal->RenderFlags = 0x8F04 | 0x0020 | DECAL_FLIPY;
	const FDecalTemplate* shaded = Template("Shaded");
	ASSERT_NE(shaded, nullptr);
	shaded->ApplyToDecal(decal, nullptr);

	EXPECT_EQ(decal->AlphaColor, shaded->ShadeColor);
	EXPECT_EQ(decal->ScaleX, 2);
	EXPECT_EQ(decal->RenderStyle, LegacyRenderStyles[STYLE_Shaded]);
	// The definition's flags without the random bits, the decal's own of
	// 0x8F04, and each random flip toggling its flip bit or not.
	const uint16_t fixed = uint16_t(0x1000 | 0x8F04);
	EXPECT_EQ(decal->RenderFlags & ~uint16_t(DECAL_FLIPX | DECAL_FLIPY), fixed);
	EXPECT_EQ(decal->RenderFlags & 0x0020, 0);

	std::vector<DThinker*> started;
	FThinkerList& fresh = level.Thinkers.FreshLists[STAT_DECALTHINKER];
	for (DThinker* node = fresh.GetHead(); node != nullptr && node != fresh.RingHead; node = node->ListNext)
	{
		started.push_back(node);
	}
	ASSERT_EQ(started.size(), 4u);
	auto* fader = dynamic_cast<DDecalFader*>(started[0]);
	ASSERT_NE(fader, nullptr);
	EXPECT_EQ(fader->TimeToStart, 152);
	EXPECT_EQ(fader->TimeToEnd, 187);
	EXPECT_EQ(fader->StartTrans, -1);
	EXPECT_EQ(fader->TheDecal.Get(), decal);
	EXPECT_TRUE(fader->Flags & FlagJustSpawned);
	auto* stretcher = dynamic_cast<DDecalStretcher*>(started[1]);
	ASSERT_NE(stretcher, nullptr);
	EXPECT_FALSE(stretcher->bStretchX);
	EXPECT_TRUE(stretcher->bStretchY);
	EXPECT_EQ(stretcher->GoalX, 0);
	EXPECT_EQ(stretcher->GoalY, 2);
	EXPECT_EQ(stretcher->TimeToEnd, 170);
	auto* slider = dynamic_cast<DDecalSlider*>(started[2]);
	ASSERT_NE(slider, nullptr);
	EXPECT_EQ(slider->TimeToStart, 135);
	EXPECT_EQ(slider->DistY, 3);
	auto* colorer = dynamic_cast<DDecalColorer*>(started[3]);
	ASSERT_NE(colorer, nullptr);
	EXPECT_EQ(colorer->StartColor, 0xFF000000u);
	EXPECT_EQ(colorer->GoalColor, 0x102030u);
	level.Thinkers.DestroyAllThinkers(true);
}
