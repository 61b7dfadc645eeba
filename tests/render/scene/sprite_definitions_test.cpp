// Sprite definitions from sprite textures: rotation slots, mirrored halves
// of a lump name, the checks on frame characters and rotations, the slot
// chosen by angle, and voxels attached to frames.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "render/scene/sprite_definitions.h"
#include "models/voxels.h"
#include "render/scene/voxel_definitions.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"

namespace
{

class SpriteDefinitionsTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		std::vector<std::string> none;
		fileSystem.InitMultipleFiles(none);
		TexMan.Init();
		ResetSpriteTable();
		SpriteFrameRecords.Clear();
		troo = GetSpriteIndex("TROO");
	}

	void TearDown() override
	{
		FatalErrorRaised = false;
		VOX_ClearVoxels();
		SpriteFrameRecords.Clear();
		ResetSpriteTable();
		TexMan.Init();
	}

	// A sprite texture of that name; its id.
	int AddSprite(const char* name)
	{
		return TexMan.AddGameTexture(std::make_unique<FGameTexture>(name, TexUse_Sprite)).GetIndex();
	}

	const SpriteFrameRecord& Frame(int sprite, int frame)
	{
		return SpriteFrameRecords[SpriteDefinitions[unsigned(sprite)].spriteframes + unsigned(frame)];
	}

	int troo = -1;
};

TEST_F(SpriteDefinitionsTest, EightRotationsFillTheSlotsBetweenThem)
{
	std::vector<int> ids;
	for (const char* name : { "TROOA1", "TROOA2", "TROOA3", "TROOA4", "TROOA5", "TROOA6", "TROOA7", "TROOA8" })
	{
		ids.push_back(AddSprite(name));
	}
	const int all = AddSprite("TROOB0");
	R_InitSpriteDefs();

	ASSERT_EQ(SpriteDefinitions[unsigned(troo)].numframes, 2);
	const SpriteFrameRecord& a = Frame(troo, 0);
	for (int rotation = 0; rotation < 8; rotation++)
	{
		EXPECT_EQ(a.Texture[2 * rotation].GetIndex(), ids[size_t(rotation)]) << rotation;
		EXPECT_EQ(a.Texture[2 * rotation + 1].GetIndex(), ids[size_t(rotation)]) << rotation;
		EXPECT_EQ(TexMan.GetGameTexture(FTextureID(ids[size_t(rotation)]))->GetRotations(),
			int(SpriteDefinitions[unsigned(troo)].spriteframes))
			<< "pictures of individual rotations know their frame";
	}
	EXPECT_EQ(a.Flip, 0);
	const SpriteFrameRecord& b = Frame(troo, 1);
	for (const FTextureID& texture : b.Texture)
	{
		EXPECT_EQ(texture.GetIndex(), all);
	}
	EXPECT_EQ(TexMan.GetGameTexture(FTextureID(all))->GetRotations(), 0xFFFF) << "one picture for all keeps no frame";
}

TEST_F(SpriteDefinitionsTest, TheSecondHalfOfANameIsDrawnMirrored)
{
	std::vector<int> ids;
	for (const char* name : { "TROOA1", "TROOA2A8", "TROOA3", "TROOA4", "TROOA5", "TROOA6", "TROOA7" })
	{
		ids.push_back(AddSprite(name));
	}
	// A frame of one mirrored picture for all rotations.
	const int mirrored = AddSprite("TROOC0B0");
	R_InitSpriteDefs();

	ASSERT_EQ(SpriteDefinitions[unsigned(troo)].numframes, 3);
	const SpriteFrameRecord& a = Frame(troo, 0);
	EXPECT_EQ(a.Texture[2].GetIndex(), ids[1]);
	EXPECT_EQ(a.Texture[14].GetIndex(), ids[1]);
	EXPECT_EQ(a.Flip, (1 << 14) | (1 << 15)) << "slot 14 and the slot that copies it are mirrored, slot 2 is not";
	const SpriteFrameRecord& b = Frame(troo, 1);
	const SpriteFrameRecord& c = Frame(troo, 2);
	EXPECT_EQ(b.Flip, 0xFFFF);
	EXPECT_EQ(c.Flip, 0);
	EXPECT_EQ(b.Texture[7].GetIndex(), mirrored);
	EXPECT_EQ(c.Texture[7].GetIndex(), mirrored);
}

TEST_F(SpriteDefinitionsTest, FramesNoLumpNamesStayEmptyAndBadNamesAreReported)
{
	AddSprite("TROOA0");
	AddSprite("TROOC0");
	AddSprite("TROOaA");  // frame letter out of range
	AddSprite("TROOBH");  // rotation out of range
	AddSprite("TROOD0E"); // mirrored half without a rotation
	AddSprite("TROO^1");  // the letter after "]"
	PrintCapture printed;
	R_InitSpriteDefs();

	const std::string text = printed.Take();
	EXPECT_NE(text.find("\x1cGR_InstallSpriteLump: Bad frame characters in lump TROO^1\n"), std::string::npos)
		<< "in red, " << text;
	for (const char* name : { "TROOaA", "TROOBH", "TROOD0E" })
	{
		EXPECT_NE(text.find(std::string("R_InstallSpriteLump: Bad frame characters in lump ") + name), std::string::npos)
			<< text;
	}
	// D comes from the first half of the last name; B is named by no lump.
	ASSERT_EQ(SpriteDefinitions[unsigned(troo)].numframes, 4);
	for (const FTextureID& texture : Frame(troo, 1).Texture)
	{
		EXPECT_EQ(texture.GetIndex(), 0);
	}
	EXPECT_EQ(SpriteDefinitions[unsigned(GetSpriteIndex("TNT1"))].numframes, 0) << "a sprite without pictures";
}

TEST_F(SpriteDefinitionsTest, MissingRotationsStopTheProgram)
{
	for (const char* name : { "TROOA1", "TROOA3", "TROOA5", "TROOA7" })
	{
		AddSprite(name);
	}
	PrintCapture printed;
	try
	{
		R_InitSpriteDefs();
		ADD_FAILURE() << "no fatal error";
	}
	catch (const CFatalError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "R_InstallSprite: Sprite TROO frame A is missing rotations");
	}
}

TEST_F(SpriteDefinitionsTest, TheAngleChoosesTheSlot)
{
	std::vector<int> eight;
	for (const char* name : { "TROOA1", "TROOA2", "TROOA3", "TROOA4", "TROOA5", "TROOA6", "TROOA7A8" })
	{
		eight.push_back(AddSprite(name));
	}
	std::vector<int> sixteen;
	for (const char* name : { "TROOB1", "TROOB9", "TROOB2", "TROOBA", "TROOB3", "TROOBB", "TROOB4", "TROOBC", "TROOB5",
			 "TROOBD", "TROOB6", "TROOBE", "TROOB7", "TROOBF", "TROOB8", "TROOBG" })
	{
		sixteen.push_back(AddSprite(name));
	}
	R_InitSpriteDefs();
	const spritedef_t& sprite = SpriteDefinitions[unsigned(troo)];

	struct Case
	{
		int frame;
		double angle;
		bool flipAgain;
		int expected;   // texture id
		bool mirrored;
	};
	const Case cases[] = {
		{ 0, 180, false, eight[0], false },  // facing the viewer
		{ 0, 0, false, eight[4], false },    // seen from behind
		{ 0, 90, false, eight[6], false },   // rotation 7
		{ 0, 120, false, eight[6], true },   // rotation 8, the mirrored half of TROOA7A8
		{ 0, 90, true, eight[2], false },    // flipping again turns the other way
		{ 0, -240, false, eight[6], true },  // angles wrap
		{ 1, 180, false, sixteen[0], false },
		{ 1, 202.5, false, sixteen[1], false },
		{ 1, 180 - 22.5, false, sixteen[15], false },
	};
	for (const Case& test : cases)
	{
		bool mirror = !test.mirrored;
		EXPECT_EQ(sprite.GetSpriteFrame(test.frame, -1, test.angle, &mirror, test.flipAgain).GetIndex(), test.expected)
			<< test.frame << " " << test.angle << " " << test.flipAgain;
		EXPECT_EQ(mirror, test.mirrored) << test.frame << " " << test.angle;
	}
	EXPECT_EQ(sprite.GetSpriteFrame(1, 3, 0, nullptr).GetIndex(), sixteen[3]) << "a slot given directly";

	bool untouched = true;
	EXPECT_EQ(sprite.GetSpriteFrame(2, -1, 0, &untouched).GetIndex(), 0) << "a frame beyond the count";
	EXPECT_TRUE(untouched);
	// A negative frame is beyond the count as well; the sanitizer build
	// catches any read before the sprite's records.
	for (const int frame : { -1, -2, -1000 })
	{
		EXPECT_EQ(sprite.GetSpriteFrame(frame, -1, 0, &untouched).GetIndex(), 0) << frame;
		EXPECT_EQ(sprite.GetSpriteFrame(frame, 3, 0, nullptr).GetIndex(), 0) << frame;
	}
	EXPECT_TRUE(untouched);
}

TEST_F(SpriteDefinitionsTest, AVoxelGrowsASpriteWhoseFramesAreNotLast)
{
	const int poss = GetSpriteIndex("POSS");
	const int first = AddSprite("TROOA0");
	const int other = AddSprite("POSSA0");
	R_InitSpriteDefs();
	ASSERT_EQ(SpriteDefinitions[unsigned(troo)].numframes, 1);
	const unsigned recordsBefore = SpriteFrameRecords.Size();

	FVoxelDef def;
	VOX_AddVoxel(troo, 2, &def);

	const spritedef_t& grown = SpriteDefinitions[unsigned(troo)];
	ASSERT_EQ(grown.numframes, 3);
	EXPECT_EQ(grown.spriteframes, recordsBefore) << "the frames moved to the end";
	EXPECT_EQ(Frame(troo, 0).Texture[5].GetIndex(), first);
	EXPECT_EQ(Frame(troo, 0).Voxel, nullptr);
	EXPECT_EQ(Frame(troo, 1).Texture[0].GetIndex(), 0);
	EXPECT_EQ(Frame(troo, 2).Voxel, &def);
	EXPECT_EQ(Frame(poss, 0).Texture[0].GetIndex(), other) << "the sprite after it is untouched";

	// Now last, it grows in place.
	VOX_AddVoxel(troo, 3, &def);
	EXPECT_EQ(SpriteDefinitions[unsigned(troo)].spriteframes, recordsBefore);
	EXPECT_EQ(SpriteDefinitions[unsigned(troo)].numframes, 4);
	EXPECT_EQ(SpriteFrameRecords.Size(), recordsBefore + 4);
}

// Every message of a VOXELDEF lump, which reports and goes on; the one voxel
// lump is no model, so no definition survives to be attached.
TEST_F(SpriteDefinitionsTest, VoxelDefinitionsReportAndGoOn)
{
	testsupport::TempDir dir;
	testsupport::WadBuilder wad;
	wad.lump("VOXELDEF",
		"TROOA TROO^ TRO NOPE = \"missing\"\n"
		"TROO = \"trooper\" { spin = -10 angleoffset = 45 shade = 3 }\n"
		"NOPE = \"trooper\"\n"
		"= \"trooper\"\n"
		"TROOB = \"trooper\" { scale = 2.0\n");
	wad.marker("VX_START").lump("TROOPER", std::string("not a voxel")).marker("VX_END");
	std::vector<std::string> names = { dir.write("voxels.wad", wad.build()).string() };
	ASSERT_TRUE(fileSystem.InitMultipleFiles(names));

	PrintCapture printed;
	R_InitVoxels();
	const std::string text = printed.Take();
	for (const char* message : { "Sprite frame ^ is invalid.", "Sprite name \"TRO\" is wrong size.",
			 "Voxel \"missing\" not found.", "\"trooper\" is not a valid voxel file.", "Unknown voxel option 'shade'",
			 "No sprites specified for voxel.", "Unterminated voxel option block" })
	{
		EXPECT_NE(text.find(message), std::string::npos) << message << "\n" << text;
	}
	EXPECT_EQ(text.find("NOPE"), std::string::npos) << "a name that is no sprite is skipped in silence";
	EXPECT_EQ(VoxelDefinitions.Size(), 0u);
	EXPECT_EQ(SpriteDefinitions[unsigned(troo)].numframes, 0);
}

// The smallest KVX model: one voxel, and the palette at the end.
std::vector<uint8_t> CubeVoxel()
{
	std::vector<uint8_t> bytes;
	auto int32 = [&bytes](int32_t value) {
		for (int i = 0; i < 4; i++) bytes.push_back(uint8_t(uint32_t(value) >> (8 * i)));
	};
	int32(40);                      // bytes of the level of detail
	int32(1), int32(1), int32(1);   // sizes
	int32(128), int32(128), int32(128);
	int32(12), int32(16);           // column offsets
	for (const uint8_t b : { 0, 0, 4, 0 }) bytes.push_back(b);
	for (const uint8_t b : { 0, 1, 0x3F, 7 }) bytes.push_back(b); // one slab
	for (int i = 0; i < 768; i++) bytes.push_back(uint8_t(i / 3 % 64));
	return bytes;
}

TEST_F(SpriteDefinitionsTest, VoxelDefinitionsAttachToTheirFrames)
{
	testsupport::TempDir dir;
	testsupport::WadBuilder wad;
	wad.lump("VOXELDEF",
		"TROO = \"cube\" { foo = 3 scale = 2.0 overridepalette }\n"
		"TROOA troob = \"cube2\" { spin = -10 angleoffset = 45 xoffset = -1.5 useactorpitch }\n");
	std::vector<uint8_t> broken = CubeVoxel();
	broken[28] = 0xFF; // a column offset past the slabs
	wad.marker("VX_START").lump("CUBE", CubeVoxel()).lump("CUBE2", CubeVoxel()).lump("BROKEN", broken).marker("VX_END");
	std::vector<std::string> names = { dir.write("voxels.wad", wad.build()).string() };
	ASSERT_TRUE(fileSystem.InitMultipleFiles(names));

	PrintCapture printed;
	R_InitVoxels();
	const std::string text = printed.Take();
	EXPECT_NE(text.find("Unknown voxel option 'foo'\n"), std::string::npos) << text;
	ASSERT_EQ(VoxelDefinitions.Size(), 2u) << text;
	const FVoxelDef& all = *VoxelDefinitions[0];
	const FVoxelDef& two = *VoxelDefinitions[1];
	EXPECT_EQ(all.Scale, 2.0) << "the unknown option's value was skipped";
	EXPECT_EQ(all.Voxel->Palette.Size(), 0u) << "overridepalette";
	EXPECT_EQ(two.Voxel->Palette.Size(), 768u);
	EXPECT_EQ(two.PlacedSpin, -10);
	EXPECT_EQ(two.DroppedSpin, -10);
	EXPECT_EQ(two.AngleOffset, 135);
	EXPECT_EQ(two.xoffset, -1.5);
	EXPECT_TRUE(two.UseActorPitch);
	EXPECT_EQ(all.AngleOffset, 90);

	ASSERT_EQ(SpriteDefinitions[unsigned(troo)].numframes, 29) << "the name alone means every frame";
	for (int frame = 0; frame < 29; frame++)
	{
		EXPECT_EQ(Frame(troo, frame).Voxel, frame < 2 ? &two : &all) << frame;
	}
	EXPECT_EQ(VOX_GetVoxel(fileSystem.CheckNumForName("BROKEN", FileSys::ns_voxels)), nullptr);
}

// A literal of the wrong kind is no message but a script error, which
// stops loading with the lump and line named.
TEST_F(SpriteDefinitionsTest, AnIntegerScaleIsAScriptError)
{
	testsupport::TempDir dir;
	testsupport::WadBuilder wad;
	wad.lump("VOXELDEF", "TROO = \"trooper\"\n{\n\tscale = 2\n}\n");
	wad.marker("VX_START").lump("TROOPER", std::string("not a voxel")).marker("VX_END");
	std::vector<std::string> names = { dir.write("voxels.wad", wad.build()).string() };
	ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
	PrintCapture printed;
	try
	{
		R_InitVoxels();
		ADD_FAILURE() << "no script error";
	}
	catch (const CRecoverableError& error)
	{
		const std::string message = error.GetMessage();
		EXPECT_NE(message.find("VOXELDEF"), std::string::npos) << message;
		EXPECT_NE(message.find("line 3"), std::string::npos) << message;
	}
}

TEST(VoxelLumpNames, SpriteFrameAndSpin)
{
	struct Case
	{
		const char* name;
		bool accepted;
		const char* sprite;
		char frame;
		int spin;
	};
	const Case cases[] = {
		{ "TROO", true, "TROO", 0, 0 },
		{ "TROO 4", true, "TROO", 0, 8 },
		{ "TROO A", false, "", 0, 0 },
		{ "TROOB", true, "TROO", 'B', 0 },
		{ "TROO]12", true, "TROO", ']', 24 },
		{ "TROOC-5", true, "TROO", 'C', -10 },
		{ "TRO", false, "", 0, 0 },
		{ "TROO^", false, "", 0, 0 },
		{ "TROOA1X", false, "", 0, 0 },
	};
	for (const Case& test : cases)
	{
		FVoxelLumpName parsed;
		ASSERT_EQ(ParseVoxelLumpName(test.name, parsed), test.accepted) << test.name;
		if (!test.accepted) continue;
		EXPECT_STREQ(parsed.Sprite, test.sprite) << test.name;
		EXPECT_EQ(parsed.Frame, test.frame) << test.name;
		EXPECT_EQ(parsed.Spin, test.spin) << test.name;
	}
}

}
