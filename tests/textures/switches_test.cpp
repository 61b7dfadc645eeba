// Switches from ANIMDEFS and SWITCHES, their pairing and lookup, animated
// doors and the savegame form of a door.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/serializer.h"
#include "support/text_search.h"
#include "texture_fixture.h"
#include "textures/game_hooks.h"
#include "textures/texture_animator.h"
#include "utility/engine_errors.h"

namespace
{

using namespace texturetest;
using testsupport::Contains;

// One 20-byte SWITCHES record.
std::vector<uint8_t> SwitchRecord(const char* off, const char* on, int episode)
{
	std::vector<uint8_t> record(20, 0);
	for (size_t i = 0; i < 8 && off[i] != 0; i++) record[i] = uint8_t(off[i]);
	for (size_t i = 0; i < 8 && on[i] != 0; i++) record[9 + i] = uint8_t(on[i]);
	record[18] = uint8_t(episode);
	return record;
}

std::vector<uint8_t> Switches(const std::vector<std::vector<uint8_t>>& records)
{
	std::vector<uint8_t> data;
	for (const auto& record : records) data.insert(data.end(), record.begin(), record.end());
	return data;
}

class SwitchDefinitions : public TextureLoadFixture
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

	bool MountSwitches(Lumps extra)
	{
		std::vector<TextureRecord> records = { { "FIRST", 8, 8, { { 0, 0, 0 } } } };
		for (const char* name : { "SW1OFF", "SW1ON", "SW2OFF", "SW2ON", "SW3OFF", "SW3ON", "DOOR", "DOOR2" })
		{
			records.push_back({ name, 8, 8, { { 0, 0, 0 } } });
		}
		Lumps lumps = { { "P_START", {} }, { "PA", SolidPatch(8, 8, 1) }, { "P_END", {} }, { "PNAMES", Pnames({ "PA" }) },
			{ "TEXTURE1", DirectoryLump(records) } };
		lumps.insert(lumps.end(), extra.begin(), extra.end());
		return MountFiles({ lumps });
	}

	std::string Start()
	{
		Load();
		PrintCapture capture;
		try
		{
			texAnimator.DeleteAll();
			texAnimator.InitAnimDefs();
			texAnimator.InitSwitchList();
		}
		catch (const CRecoverableError& error)
		{
			return capture.Take() + "ERROR: " + error.GetMessage();
		}
		return capture.Take();
	}

	FTextureID Id(const char* name) { return texManager.CheckForTexture(name, TexUse_Wall); }
};

TEST_F(SwitchDefinitions, StatesFromAnimDefsAndSwitches)
{
	ASSERT_TRUE(MountSwitches({
		{ "ANIMDEFS", Text("switch doom 1 SW1OFF on sound switches/normbutn pic SW1ON tics 5\n"
						   "switch heretic SW3OFF on pic SW3ON tics 1\n"
						   "switch SW2OFF quest on pic SW2ON rand 9 3 off pic SW2OFF tics 0\n") },
		{ "SWITCHES", Switches({ SwitchRecord("SW3OFF", "SW3ON", 1), SwitchRecord("DOOR", "door", 1),
						  SwitchRecord("NOSUCH", "SW1ON", 1), SwitchRecord("", "", 0),
						  SwitchRecord("DOOR", "DOOR2", 1) }) },
	}));
	const std::string printed = Start();
	EXPECT_EQ(printed, "Switch DOOR in SWITCHES has the same 'on' state\n");

	FSwitchDef* on = texAnimator.FindSwitch(Id("SW1OFF"));
	ASSERT_NE(on, nullptr);
	EXPECT_EQ(on->NumFrames, 1);
	EXPECT_EQ(on->frames[0].Texture, Id("SW1ON"));
	EXPECT_EQ(on->frames[0].TimeMin, 5);
	FSwitchDef* off = on->PairDef;
	ASSERT_NE(off, nullptr);
	EXPECT_EQ(off->PreTexture, Id("SW1ON")) << "the off state starts where the on state ends";
	EXPECT_EQ(off->NumFrames, 1);
	EXPECT_EQ(off->frames[0].Texture, Id("SW1OFF"));
	EXPECT_EQ(off->frames[0].TimeMin, 0);
	EXPECT_EQ(off->Sound, on->Sound) << "a made off state takes the on state's sound";
	EXPECT_EQ(off->PairDef, on);

	FSwitchDef* quest = texAnimator.FindSwitch(Id("SW2OFF"));
	ASSERT_NE(quest, nullptr);
	EXPECT_TRUE(quest->QuestPanel);
	EXPECT_EQ(quest->frames[0].TimeMin, 3) << "rand orders its numbers";
	EXPECT_EQ(quest->frames[0].TimeRnd, 7);

	// The Heretic switch is not for Doom; SWITCHES defines that pair instead.
	FSwitchDef* fromLump = texAnimator.FindSwitch(Id("SW3OFF"));
	ASSERT_NE(fromLump, nullptr);
	EXPECT_EQ(fromLump->frames[0].Texture, Id("SW3ON"));
	EXPECT_EQ(texAnimator.FindSwitch(Id("DOOR")), nullptr) << "records after the end record are not read";

	for (unsigned i = 0; i < texAnimator.NumSwitches(); i++)
	{
		FSwitchDef* state = texAnimator.GetSwitch(i);
		if (state->PreTexture.Exists())
		{
			EXPECT_EQ(texAnimator.FindSwitch(state->PreTexture), state);
		}
	}
}

TEST_F(SwitchDefinitions, RedefinedPairsReplaceAndSharedTexturesShadow)
{
	ASSERT_TRUE(MountSwitches({
		{ "ANIMDEFS", Text("switch SW1OFF on pic SW1ON tics 1\n"
						   "switch SW1OFF on pic SW1ON tics 7\n"
						   "switch SW2OFF on pic SW2ON tics 1\n"
						   "switch SW2OFF on pic SW3ON tics 2\n") },
	}));
	EXPECT_EQ(Start(), "");
	EXPECT_EQ(texAnimator.FindSwitch(Id("SW1OFF"))->frames[0].TimeMin, 7) << "the redefinition took the pair's place";
	// 2 + 2 states, of which the first SW2 pair's on state can no longer
	// be found.
	EXPECT_EQ(texAnimator.NumSwitches(), 6u);
	FSwitchDef* sw2 = texAnimator.FindSwitch(Id("SW2OFF"));
	ASSERT_NE(sw2, nullptr);
	EXPECT_EQ(sw2->frames[0].Texture, Id("SW3ON"));
	unsigned unreachable = 0;
	for (unsigned i = 0; i < texAnimator.NumSwitches(); i++)
	{
		unreachable += !texAnimator.GetSwitch(i)->PreTexture.Exists();
	}
	EXPECT_EQ(unreachable, 1u);
}

TEST_F(SwitchDefinitions, SwitchesWithoutEndRecordStopAtTheLumpEnd)
{
	std::vector<uint8_t> data = Switches({ SwitchRecord("SW1OFF", "SW1ON", 1), SwitchRecord("SW2OFF", "SW2ON", 1) });
	data.resize(data.size() + 7, 'X');
	ASSERT_TRUE(MountSwitches({ { "SWITCHES", data } }));
	EXPECT_EQ(Start(), "");
	EXPECT_NE(texAnimator.FindSwitch(Id("SW2OFF")), nullptr);
	EXPECT_EQ(texAnimator.NumSwitches(), 4u) << "the partial record is no record";
}

TEST_F(SwitchDefinitions, AnimatedDoors)
{
	ASSERT_TRUE(MountSwitches({
		{ "ANIMDEFS", Text("animatedDoor NOSUCH opensound a closesound b pic NOPIC pic 2\n"
						   "animatedDoor DOOR opensound doors/open closesound doors/close pic DOOR pic 2 pic DOOR2\n"
						   "animatedDoor DOOR2 allowdecals pic 1\n") },
	}));
	EXPECT_EQ(Start(), "");
	ASSERT_EQ(texAnimator.NumAnimatedDoors(), 2u) << "the door of a missing texture is read and dropped";
	FDoorAnimation* door = texAnimator.FindAnimatedDoor(Id("DOOR"));
	ASSERT_NE(door, nullptr);
	EXPECT_EQ(door->NumTextureFrames, 3);
	EXPECT_EQ(door->TextureFrames[1], Id("DOOR2")) << "pic 2 is the door texture + 1";
	EXPECT_EQ(door->OpenSound, FName("doors/open"));
	EXPECT_NE(Find("DOOR", TexUse_Wall)->GetFlags() & GTex_NoDecals, 0u);
	EXPECT_EQ(Find("DOOR2", TexUse_Wall)->GetFlags() & GTex_NoDecals, 0u);

	FSerializer writer;
	ASSERT_TRUE(writer.OpenWriter());
	FDoorAnimation* none = nullptr;
	Serialize(writer, "door", door, nullptr);
	Serialize(writer, "none", none, nullptr);
	const std::string json = writer.GetOutput();
	writer.Close();

	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	FDoorAnimation* loaded = nullptr;
	FDoorAnimation* loadedNone = door;
	Serialize(reader, "door", loaded, nullptr);
	Serialize(reader, "none", loadedNone, nullptr);
	reader.Close();
	EXPECT_EQ(loaded, door) << json;
	EXPECT_EQ(loadedNone, nullptr);
}

} // namespace
