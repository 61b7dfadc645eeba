// The level's corpse queue under its size setting, and pickup messages
// merged within one tic.

#include "support/actor_fixtures.h"

#include <algorithm>
#include <new>
#include <memory>
#include <string>

#include "console/cvars.h"
#include "game/network/network.h"
#include "hud/status_bar.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "objects/serializer.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "simulation/actors/ai/corpse_queue.h"
#include "support/print_capture.h"
#include "utility/string_table.h"

namespace
{

class CorpseQueueTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		level = std::make_unique<FLevelLocals>();
		::Level = level.get();
		savedSize = sv_corpsequeuesize;
	}

	void TearDown() override
	{
		sv_corpsequeuesize = savedSize;
		level->corpsequeue.Clear();
		::Level = nullptr;
		ActorFixture::TearDown();
	}

	std::unique_ptr<FLevelLocals> level;
	int savedSize = 64;
};

TEST_F(CorpseQueueTest, QueueKeepsTheNewestCorpses)
{
	sv_corpsequeuesize = 2;
	AActor* corpses[3] = { Spawn(), Spawn(), Spawn() };
	for (AActor* corpse : corpses)
	{
		A_QueueCorpse(corpse);
	}
	ASSERT_EQ(level->corpsequeue.Size(), 2u);
	EXPECT_EQ(level->corpsequeue[0], corpses[1]);
	EXPECT_EQ(level->corpsequeue[1], corpses[2]);
	EXPECT_TRUE(corpses[0]->Flags & FlagDestroyed);
	EXPECT_FALSE(corpses[1]->Flags & FlagDestroyed);

	// Lowering the size trims at once, oldest first (change callbacks run
	// once the engine has started).
	const bool callbacksWereOn = FBaseCVar::m_UseCallback;
	FBaseCVar::EnableCallbacks();
	sv_corpsequeuesize = 1;
	if (!callbacksWereOn)
	{
		FBaseCVar::DisableCallbacks();
	}
	ASSERT_EQ(level->corpsequeue.Size(), 1u);
	EXPECT_EQ(level->corpsequeue[0], corpses[2]);
	EXPECT_TRUE(corpses[1]->Flags & FlagDestroyed);

	A_DeQueueCorpse(corpses[2]);
	EXPECT_EQ(level->corpsequeue.Size(), 0u);
	corpses[2]->Destroy();
}

TEST_F(CorpseQueueTest, SizeZeroLeavesTheQueueAlone)
{
	sv_corpsequeuesize = 5;
	AActor* first = Spawn();
	AActor* second = Spawn();
	A_QueueCorpse(first);
	sv_corpsequeuesize = 0;
	A_QueueCorpse(second);
	ASSERT_EQ(level->corpsequeue.Size(), 1u);
	EXPECT_EQ(level->corpsequeue[0], first);
	EXPECT_FALSE(first->Flags & FlagDestroyed);
	first->Destroy();
	second->Destroy();
}

TEST_F(CorpseQueueTest, QueueIsSavedWithTheLevel)
{
	sv_corpsequeuesize = 5;
	AActor* first = Spawn();
	AActor* second = Spawn();
	A_QueueCorpse(first);
	A_QueueCorpse(second);
	FSerializer arc;
	arc.OpenWriter();
	SerializeCorpseQueue(arc, level.get());
	size_t length = 0;
	const std::string json = arc.GetOutput(&length);
	const size_t key = json.find("\"corpsequeue\"");
	ASSERT_NE(key, std::string::npos) << json;
	const size_t open = json.find('[', key);
	const size_t close = json.find(']', key);
	ASSERT_LT(open, close) << json;
	const std::string entries = json.substr(open + 1, close - open - 1);
	EXPECT_EQ(std::count(entries.begin(), entries.end(), ','), 1) << "two references: " << json;

	// A savegame without the key leaves an empty queue.
	FSerializer reader;
	const std::string empty = "{}";
	ASSERT_TRUE(reader.OpenReader(empty.data(), empty.size()));
	SerializeCorpseQueue(reader, level.get());
	EXPECT_EQ(level->corpsequeue.Size(), 0u);
	first->Destroy();
	second->Destroy();
}

TEST_F(CorpseQueueTest, EachShownPickupFlashesTheStatusBarCrosshair)
{
	PrintCapture capture;
	DBaseStatusBar* const savedBar = StatusBar;
	StatusBar = nullptr;
	gametic = 200;
	// Without a status bar there is nothing to flash.
	PrintPickupMessage(true, "Picked up a clip.");

	// A flash grows the bar's crosshair; it is shrunk back after each look.
	auto* bar = new DBaseStatusBar;
	StatusBar = bar;
	const auto flashed = [bar] {
		const bool grown = bar->CrosshairSize > 1;
		bar->CrosshairSize = 1;
		return grown;
	};
	gametic = 201;
	PrintPickupMessage(true, "Picked up a clip.");
	EXPECT_TRUE(flashed());
	PrintPickupMessage(true, "Picked up a clip.");
	PrintPickupMessage(false, "Picked up a stimpack.");
	EXPECT_FALSE(flashed()) << "merged and remote pickups do not flash";
	gametic = 202;
	PrintPickupMessage(true, "Picked up a clip.");
	EXPECT_TRUE(flashed());
	bar->Destroy();
	StatusBar = savedBar;
	gametic = 0;
}

TEST(PickupMessage, MergedWithinOneTicAndLocalised)
{
	PrintCapture capture;
	gametic = 100;
	PrintPickupMessage(true, "Picked up a clip.");
	PrintPickupMessage(true, "Picked up a clip.");
	EXPECT_EQ(capture.Take(), "Picked up a clip.\n");
	gametic = 101;
	PrintPickupMessage(true, "Picked up a clip.");
	PrintPickupMessage(false, "Picked up a stimpack.");
	PrintPickupMessage(true, "");
	EXPECT_EQ(capture.Take(), "Picked up a clip.\n");

	LocalStrings.InsertString(0, default_table, FName("GOTSHELLS"), "Picked up 4 shotgun shells.");
	PrintPickupMessage(true, "$GOTSHELLS");
	PrintPickupMessage(true, "$NOSUCHKEY");
	EXPECT_EQ(capture.Take(), "Picked up 4 shotgun shells.\nNOSUCHKEY\n");
	LocalStrings.DeleteString(default_table, FName("GOTSHELLS"));
	gametic = 0;
}

}
