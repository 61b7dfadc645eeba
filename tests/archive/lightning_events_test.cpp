// A lightning flash as scripts see it: the level's event handlers hear it and
// the map's lightning scripts (type 12) start, with no activator.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filesystem/files.h"
#include "level/events.h"
#include "objects/thinker_iterator.h"
#include "scripting/vm/symbols.h"
#include "simulation/mapscripts/acs/level_script.h"
#include "simulation/specials/effects/lightning.h"
#include "simulation/specials/movers/sector_effect.h"
#include "support/acs_assembler.h"
#include "support/print_capture.h"
#include "support/script_room.h"
#include "support/script_set_fixture.h"
#include "textures/palette.h"
#include "utility/engine_errors.h"

namespace
{

const char* const WatcherScript = R"(version "4.14"
class FlashWatcher : EventHandler
{
	int flashes;
	override void WorldLightning(WorldEvent e) { flashes++; }
}
)";

using LightningEventsTest = testsupport::EngineScriptSetTest;

TEST_F(LightningEventsTest, AFlashReachesEventHandlersAndLightningScripts)
{
	CompileEngineSet({{"fennic.txt", WatcherScript}});
	if (HasFatalFailure())
	{
		return;
	}
	testsupport::ScriptRoom room(0, 1024);
	FLevelLocals& level = room.level();
	const FTextureID savedSky = skyflatnum;
	skyflatnum = FTextureID(4321);
	level.sectors[0].SetTexture(sector_t::ceiling, skyflatnum);
	PrintCapture capture;
	try
	{
		PClass* watcherClass = PClass::FindClass("FlashWatcher");
		ASSERT_NE(watcherClass, nullptr);
		auto* watcher = static_cast<DStaticEventHandler*>(watcherClass->CreateNew());
		ASSERT_TRUE(level.localEventManager.RegisterHandler(watcher));
		auto* flashes = dynamic_cast<PField*>(watcherClass->FindSymbol(FName("flashes"), true));
		ASSERT_NE(flashes, nullptr);
		const auto flashCount = [&] { return *reinterpret_cast<int*>(reinterpret_cast<uint8_t*>(watcher) + flashes->Offset); };

		// Script 12 of type 12 (lightning) and script 1 of type 1 (open),
		// which a flash must leave alone.
		testsupport::AcsAssembler module(testsupport::AcsAssembler::Header::Enhanced);
		auto body = module.NewLabel();
		module.Bind(body).Terminate();
		module.Script(12, 12, 0, body);
		module.Script(1, 1, 0, body);
		const std::vector<uint8_t> bytes = module.Build();
		FileSys::FileReader reader;
		ASSERT_TRUE(reader.OpenMemory(bytes.data(), int64_t(bytes.size())));
		ASSERT_NE(level.Behaviors.LoadModule(-1, &reader, int(bytes.size())), nullptr);

		level.ForceLightning(0, FSoundID());
		TThinkerIterator<DLightningThinker> it(&level, STAT_LIGHTNING);
		DLightningThinker* lightning = it.Next();
		ASSERT_NE(lightning, nullptr);
		EXPECT_EQ(flashCount(), 0);
		lightning->Tick();
		EXPECT_TRUE(level.flags & LEVEL_LIGHTNING_FLASHING);
		EXPECT_GE(level.sectors[0].lightlevel, 200) << "the sky sector flashes";
		EXPECT_EQ(flashCount(), 1);
		DACSThinker* scripts = ACSThinkerOf(&level);
		ASSERT_NE(scripts, nullptr);
		ASSERT_NE(scripts->Scripts, nullptr);
		EXPECT_EQ(scripts->Scripts->GetScriptNumber(), 12);
		EXPECT_EQ(scripts->Scripts->GetActivator(), nullptr);
		EXPECT_EQ(scripts->Scripts->next, nullptr) << "only the lightning script started";

		// The rest of the flash announces nothing more.
		lightning->Tick();
		EXPECT_EQ(flashCount(), 1);
	}
	catch (const CEngineError& error)
	{
		ADD_FAILURE() << error.GetMessage();
	}
	capture.Take();
	skyflatnum = savedSky;
}

} // namespace
