#pragma once
// Shared by the conversation targets: the classes the scripts name (a
// speaker and an item, also by conversation ID) and one map's load of the
// conversation script from a WAD of the given lumps, all holding the input.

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

namespace fuzzsupport
{

// The classes live for the whole run and go, with the table naming them, as
// the engine's shut-down frees them.
inline void MakeConversationWorld()
{
	static bool made = false;
	if (made) return;
	made = true;
	std::atexit([] {
		ClearStrifeTypes();
		AllActorClasses.Clear();
		FreeTypeRegistry();
	});
	PClassActor* actor = StartActorWorld();
	PClassActor* inventory = DeriveActorClass("Inventory", actor);
	StrifeTypes[1] = DeriveActorClass("Peasant", actor);
	StrifeTypes[2] = DeriveActorClass("Coin", inventory);
}

// MAP01's conversations from an archive of the file name holding the input
// under each lump name.
inline void LoadMapConversations(const char* fileName, const std::vector<const char*>& lumpNames, const uint8_t* data,
	size_t size)
{
	QuietPrints();
	MakeConversationWorld();
	std::vector<Lump> lumps;
	for (const char* name : lumpNames) lumps.push_back({ name, data, size });
	const std::vector<uint8_t> wad = Wad(lumps);
	std::vector<std::string> names = { WriteScratch(fileName, wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return;
	auto level = std::make_unique<FLevelLocals>();
	{
		MapLoader loader(level.get());
		loader.LoadStrifeConversations(nullptr, "MAP01");
	}
	level.reset();
	fileSystem.DeleteAll();
}

}
