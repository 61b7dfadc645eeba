// The sprite definitions and skins the engine builds at start-up from the
// freedoom game data with the built engine archive's actor definitions and
// skin palettes.

#include <gtest/gtest.h>
#include "support/engine_archive.h"
#include "support/sound_table.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/audio/sound/player_sounds.h"
#include "common/audio/sound/sound_engine.h"
#include "filesystem/filesystem.h"
#include "filesystem/resource_file.h"
#include "level/gamedefs/game_info.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "objects/object.h"
#include "render/scene/sprite_definitions.h"
#include "models/voxels.h"
#include "scripting/compiler/build_list.h"
#include "scripting/compiler/expression.h"
#include "scripting/compiler/game_hooks.h"
#include "scripting/frontend/actor_loading.h"
#include "scripting/natives/script_util.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/types.h"
#include "simulation/actors/player_classes.h"
#include "world/skins.h"
#include "simulation/actors/states/label_storage.h"
#include "support/compiler_session.h"
#include "support/print_capture.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"

namespace
{

class FreedoomSpritesTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		VELMOR_SKIP_WITHOUT_GAME_DATA("freedoom2.wad");
		testsupport::StartCompilerSession();
		savedHooks = GameHooks;
		savedGameType = gameinfo.gametype;
		savedClassNames = gameinfo.PlayerClassNames;
		started = true;

		std::vector<std::string> names = { VELMOR_ENGINE_ARCHIVE, testsupport::FreedoomWad("freedoom2.wad").string() };
		fileSystem.SetEngineArchiveName(names[0].c_str());
		ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
		gameinfo.gametype = GAME_Doom;
		gameinfo.PlayerClassNames.Clear();
		gameinfo.PlayerClassNames.Push(FName("DoomPlayer"));
		PrintCapture quiet;
		LoadActors();
		SetupPlayerClasses();
		InitPalette();
		TexMan.Init();
		// The texture manager's sprite group: the newest lump of each name.
		for (int lump = 0; lump < fileSystem.GetNumEntries(); lump++)
		{
			if (fileSystem.GetFileNamespace(lump) == FileSys::ns_sprites &&
				fileSystem.CheckNumForName(fileSystem.GetFileShortName(lump), FileSys::ns_sprites) == lump)
			{
				TexMan.CreateTexture(lump, TexUse_Sprite);
			}
		}
	}

	void TearDown() override
	{
		if (!started)
		{
			return;
		}
		testsupport::BuildQueuedFunctions();
		S_ClearPlayerSounds();
		S_ForgetSkinPlayerSounds();
		testsupport::ResetSoundTable();
		VOX_ClearVoxels();
		PlayerSkins.Clear();
		PlayerClasses.Clear();
		SpriteFrameRecords.Clear();
		ResetSpriteTable();
		TexMan.Init();
		ScriptUtil::Clear();
		GameHooks = savedHooks;
		StateLabels.Clear();
		testsupport::EndCompilerSession();
		FatalErrorRaised = false;
		gameinfo.gametype = savedGameType;
		gameinfo.PlayerClassNames = savedClassNames;
	}

	bool started = false;
	FxGameHooks savedHooks;
	int savedGameType = 0;
	TArray<FName> savedClassNames;
};

}

TEST_F(FreedoomSpritesTest, ThePlayerSpriteHasEightRotationsAndTheForeignPaletteIsBuilt)
{
	for (const char* name : { "SPALDOOM", "SPALHTIC" })
	{
		const int lump = fileSystem.CheckNumForName(name);
		ASSERT_GE(lump, 0) << name;
		EXPECT_EQ(fileSystem.FileLength(lump), 768) << name;
	}

	PrintCapture printed;
	try
	{
		R_InitSprites();
	}
	catch (const CEngineError& error)
	{
		FAIL() << error.GetMessage() << "\n" << printed.Text();
	}
	EXPECT_EQ(printed.Text().find("R_InstallSpriteLump"), std::string::npos) << printed.Text();

	// A Doom game draws skins made for the other game with Heretic's palette.
	const FileSys::FileData heretic = fileSystem.ReadFile(fileSystem.GetNumForName("SPALHTIC"));
	bool mapped = false;
	for (int i = 0; i < 256; i++)
	{
		const uint8_t* rgb = heretic.bytes() + 3 * i;
		ASSERT_EQ(ForeignSkinPalette[i], uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]) << i;
		mapped |= ForeignSkinRemap[i] != 1;
	}
	EXPECT_TRUE(mapped) << "the colours were matched against the game's palette";

	const int play = GetSpriteIndex("PLAY", false);
	ASSERT_GE(play, 0);
	const spritedef_t& sprite = SpriteDefinitions[unsigned(play)];
	ASSERT_GE(sprite.numframes, 7);
	for (int frame = 0; frame < 4; frame++)
	{
		const SpriteFrameRecord& record = SpriteFrameRecords[sprite.spriteframes + unsigned(frame)];
		for (int slot = 0; slot < 16; slot += 2)
		{
			EXPECT_GT(record.Texture[slot].GetIndex(), 0) << frame << " " << slot;
			EXPECT_EQ(record.Texture[slot + 1], record.Texture[slot]) << frame << " " << slot;
		}
		EXPECT_NE(record.Texture[0], record.Texture[8]) << "front and back differ";
	}

	ASSERT_EQ(PlayerClasses.Size(), 1u);
	ASSERT_GE(PlayerSkins.Size(), 1u);
	EXPECT_EQ(PlayerSkins[0].SkinName, "Base");
	EXPECT_EQ(PlayerSkins[0].sprite, play);
	EXPECT_TRUE(PlayerClasses[0].CheckSkin(0));
	EXPECT_EQ(StandardSpriteCount, SpriteDefinitions.Size()) << "freedoom has no skins";
}

TEST_F(FreedoomSpritesTest, TheBlankSpriteHasAFrameSoInvisibleThingsSpawn)
{
	PrintCapture printed;
	R_InitSprites();
	// Map spots and teleport destinations show the blank sprite; without a
	// frame of it the map loader would replace them by "Unknown" markers.
	const int blank = GetSpriteIndex("TNT1", false);
	ASSERT_EQ(blank, 0);
	EXPECT_EQ(SpriteDefinitions[0].numframes, 1);
	for (const char* name : { "TeleportDest", "TeleportDest2", "MapSpot" })
	{
		auto* cls = static_cast<PClassActor*>(PClass::FindClass(name));
		ASSERT_NE(cls, nullptr) << name;
		const AActor* defaults = GetDefaultByType(cls);
		ASSERT_NE(defaults->SpawnState, nullptr) << name;
		EXPECT_EQ(defaults->SpawnState->sprite, blank) << name;
	}
}
