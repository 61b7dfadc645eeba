// LOCKDEFS: lock groups, messages, sounds, colours and key numbering, with
// fixture key classes made through the class registry.

#include <gtest/gtest.h>
#include "support/sound_table.h"

#include <string>
#include <vector>

#include "common/audio/sound/sound_engine.h"
#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "level/gamedefs/key_locks.h"
#include "world/actor_info.h"
#include "world/player.h"
#include "world/world_state.h"
#include "scripting/frontend/actor_world.h"
#include "support/fixtures.h"
#include "support/tempdir.h"
#include "utility/engine_errors.h"

namespace
{
struct Feedback
{
	std::vector<std::string> messages;
	std::vector<int> sounds;
};
Feedback* CurrentFeedback = nullptr;

class KeyLocks : public actortest::ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		gameinfo.gametype = GAME_Doom;
		inventory = Derive("Inventory");
		key = Derive("Key", inventory);
		red = Derive("RedCard", key);
		blue = Derive("BlueCard", key);
		yellow = Derive("YellowCard", key);
		green = Derive("GreenCard", key);
		unused = Derive("UnusedCard", key);
		plain = Derive("PlainThing");
		CollectActorClasses();
		testsupport::ResetSoundTable();
		keyTry = testsupport::DefineSound("*keytry");
		miscKeyTry = testsupport::DefineSound("misc/keytry");
		CurrentFeedback = &feedback;
		savedConsolePlayer = consoleplayer;
		consoleplayer = 0;
		KeyLockFeedback.ShowMessage = [](const char* text) { CurrentFeedback->messages.push_back(text); };
		KeyLockFeedback.PlayLockSound = [](AActor*, int sound) {
			CurrentFeedback->sounds.push_back(sound);
			return true;
		};
	}

	void TearDown() override
	{
		KeyLockFeedback = FKeyLockFeedback();
		players[0].camera = nullptr;
		consoleplayer = savedConsolePlayer;
		CurrentFeedback = nullptr;
		LockTable.Clear();
		KeyTypeList.Clear();
		keysInitialised = false;
		AllActorClasses.Clear();
		testsupport::ResetSoundTable();
		gameinfo = gameinfo_t();
		ActorWorld::TearDown();
	}

	void Mount(const std::string& text)
	{
		testsupport::WadBuilder wad;
		wad.lump("LOCKDEFS", text);
		std::vector<std::string> paths = { dir.write("locks.wad", wad.build()).string() };
		ASSERT_TRUE(fileSystem.InitMultipleFiles(paths));
	}

	std::string Load(const std::string& text)
	{
		Mount(text);
		try
		{
			P_InitKeyMessages();
		}
		catch (const CRecoverableError& error)
		{
			return error.what();
		}
		return "";
	}

	// An actor of the class carrying items of the given classes; the console
	// player looks through the last one made.
	AActor* Holder(std::vector<PClassActor*> items, PClassActor* cls = nullptr)
	{
		AActor* holder = static_cast<AActor*>((cls != nullptr ? cls : plain)->CreateNew());
		players[0].camera = holder;
		AActor* last = holder;
		for (PClassActor* itemClass : items)
		{
			AActor* item = static_cast<AActor*>(itemClass->CreateNew());
			last->Inv = item;
			last = item;
		}
		return holder;
	}

	testsupport::TempDir dir;
	Feedback feedback;
	PClassActor *inventory, *key, *red, *blue, *yellow, *green, *unused, *plain;
	int keyTry = 0;
	int miscKeyTry = 0;
	int savedConsolePlayer = 0;
};
} // namespace

TEST_F(KeyLocks, LockZeroAndUndefinedLocks)
{
	Mount("LOCK 1 { RedCard }\n");
	AActor* someone = Holder({});
	EXPECT_TRUE(P_CheckKeys(someone, 0, false));
	EXPECT_FALSE(keysInitialised) << "lock 0 must not read LOCKDEFS";
	EXPECT_FALSE(P_CheckKeys(nullptr, 1, false));

	EXPECT_FALSE(P_CheckKeys(someone, 7, false, true));
	EXPECT_TRUE(feedback.messages.empty());
	EXPECT_FALSE(P_CheckKeys(someone, 7, false));
	ASSERT_EQ(feedback.messages.size(), 1u);
	// The message names a string; an empty string table answers the name.
	EXPECT_EQ(feedback.messages[0], "TXT_DOES_NOT_WORK");
	EXPECT_EQ(feedback.sounds, std::vector<int>{ keyTry });
	EXPECT_TRUE(keysInitialised);

	// Someone the console player does not look through stays quiet.
	AActor* unseen = Holder({});
	players[0].camera = someone;
	EXPECT_FALSE(P_CheckKeys(unseen, 7, false));
	EXPECT_EQ(feedback.messages.size(), 1u);
	EXPECT_EQ(feedback.sounds.size(), 1u);
}

TEST_F(KeyLocks, GroupsNeedOneKeyOfEach)
{
	ASSERT_EQ(Load("LOCK 2 { ANY { RedCard BlueCard } ANY { YellowCard GreenCard } MESSAGE \"shut\" }\n"
				   "LOCK 3 { MAPCOLOR 255 128 0 }\n"),
		"");
	struct Case
	{
		std::vector<PClassActor*> items;
		bool opens;
	};
	const Case cases[] = {
		{ { red, green }, true },
		{ { blue, yellow }, true },
		{ { red, blue }, false },
		{ { yellow, green }, false },
		{ {}, false },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(P_CheckKeys(Holder(c.items), 2, false, true), c.opens) << c.items.size();
	}
	// Lock 3 has no groups: any key opens it, but not the holder alone.
	EXPECT_TRUE(P_CheckKeys(Holder({ unused }), 3, false, true));
	EXPECT_FALSE(P_CheckKeys(Holder({ plain }), 3, false, true));
	EXPECT_FALSE(P_CheckKeys(Holder({}, red), 3, false, true));
	EXPECT_EQ(P_GetMapColorForLock(3), 0xFF8000);
	EXPECT_EQ(P_GetMapColorForLock(0), -1);
	EXPECT_EQ(P_GetMapColorForLock(9), -1);

	// A message alone serves remote activation too.
	EXPECT_FALSE(P_CheckKeys(Holder({}), 2, true));
	EXPECT_EQ(feedback.messages, std::vector<std::string>{ "shut" });
}

TEST_F(KeyLocks, RedefinitionReplacesTheWholeLock)
{
	ASSERT_EQ(Load("LOCK 4 { RedCard LOCKEDSOUND misc/keytry MESSAGE \"old\" }\n"
				   "LOCK 4 { BlueCard }\n"),
		"");
	const LockDefinition* lock = LockTable.CheckKey(4);
	ASSERT_NE(lock, nullptr);
	EXPECT_EQ(lock->LockSounds.Size(), 2u);
	EXPECT_EQ(lock->LockSounds[0], keyTry);
	EXPECT_EQ(lock->LockSounds[1], miscKeyTry);
	EXPECT_TRUE(lock->Message.IsEmpty());
	EXPECT_FALSE(P_CheckKeys(Holder({ red }), 4, false, true));
	EXPECT_TRUE(P_CheckKeys(Holder({ blue }), 4, false, true));
}

TEST_F(KeyLocks, KeyNumbersFollowFirstUseAndUnusedKeysComeLast)
{
	ASSERT_EQ(Load("LOCK 5 { YellowCard Misspelt }\nLOCK 6 Heretic { GreenCard }\nLOCK -1 { BlueCard }\n"
				   "LOCK 7 { RedCard YellowCard }\n"),
		"");
	EXPECT_EQ(GetDefaultByType(yellow)->special1, 1);
	EXPECT_EQ(GetDefaultByType(red)->special1, 2);
	EXPECT_EQ(GetDefaultByType(green)->special1, 0);
	EXPECT_EQ(GetDefaultByType(blue)->special1, 0);
	ASSERT_EQ(P_GetKeyTypeCount(), 6);
	EXPECT_EQ(P_GetKeyType(0), yellow);
	EXPECT_EQ(P_GetKeyType(1), red);
	EXPECT_EQ(P_GetKeyType(-1), nullptr);
	EXPECT_EQ(P_GetKeyType(6), nullptr);
	EXPECT_FALSE(P_IsLockDefined(6));
	EXPECT_FALSE(P_IsLockDefined(-1));
	EXPECT_EQ(P_GetMapColorForKey(Holder({}, red)), 0);
}

TEST_F(KeyLocks, MalformedLumpsAreErrorsAndAreReadAgain)
{
	const struct
	{
		const char* text;
		const char* error;
	} cases[] = {
		{ "LOCK 0 { }\n", "Lock index 0 out of range" },
		{ "LOCK -2 { }\n", "Lock index -2 out of range" },
		{ "LOCK 1 { ANY { RedCard Misspelt } }\n", "Unknown item 'Misspelt'" },
		{ "LOCK 1 { ANY { PlainThing } }\n", "'PlainThing' is not an inventory item" },
		{ "DOOR 1 { }\n", "Unknown command DOOR in LockDef" },
	};
	for (const auto& c : cases)
	{
		EXPECT_NE(Load(c.text).find(c.error), std::string::npos) << c.text;
		EXPECT_FALSE(keysInitialised) << c.text;
	}
	Mount("LOCK 1 { RedCard }\n");
	EXPECT_TRUE(P_CheckKeys(Holder({ red }), 1, false, true));
	EXPECT_TRUE(keysInitialised);
}
