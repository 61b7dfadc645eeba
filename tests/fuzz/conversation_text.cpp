// Text conversation scripts: the input is a map's DIALOG lump, read in its
// dialect with the page-name linking; it may include itself or the binary
// SCRIPT01 beside it (the same bytes). A script message or error is the
// parser's answer to a malformed lump; anything else is a finding.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "fuzz/actor_world.h"
#include "fuzz/fuzz_support.h"
#include "level/gamedefs/thing_numbers.h"
#include "level/level_locals.h"
#include "level/mapload/map_loader.h"

namespace
{

// The classes live for the whole run and go, with the table naming them, as
// the engine's shut-down frees them.
void MakeWorld()
{
	static bool made = false;
	if (made) return;
	made = true;
	std::atexit([] {
		ClearStrifeTypes();
		AllActorClasses.Clear();
		fuzzsupport::FreeTypeRegistry();
	});
	PClassActor* actor = fuzzsupport::StartActorWorld();
	PClassActor* inventory = fuzzsupport::DeriveActorClass("Inventory", actor);
	StrifeTypes[1] = fuzzsupport::DeriveActorClass("Peasant", actor);
	StrifeTypes[2] = fuzzsupport::DeriveActorClass("Coin", inventory);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	MakeWorld();
	const std::vector<uint8_t> wad = fuzzsupport::Wad({ { "DIALOG01", data, size }, { "SCRIPT01", data, size } });
	std::vector<std::string> names = { fuzzsupport::WriteScratch("conversation.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	auto level = std::make_unique<FLevelLocals>();
	{
		MapLoader loader(level.get());
		loader.LoadStrifeConversations(nullptr, "MAP01");
	}
	level.reset();
	fileSystem.DeleteAll();
	return 0;
}
