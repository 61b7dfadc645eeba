#pragma once
// A loaded fixture map with registered classes, for the tests of the
// special-driven set-up: geometry, nodes, blockmap and line groups are in
// place as the loader has them when it reaches the specials.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "level/level_locals.h"
#include "level/mapload/map_loader.h"
#include "support/map_load_support.h"
#include "support/node_builder_support.h"
#include "objects/thinker_iterator.h"
#include "scripting/frontend/actor_world.h"
#include "support/map_fixture.h"
#include "support/tempdir.h"

namespace setuptest
{

class LoadedMap : public actortest::ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		savedLevel = ::Level;
	}

	void TearDown() override
	{
		if (load != nullptr) load->level->ClearLevelData(true);
		load.reset();
		::Level = savedLevel;
		ActorWorld::TearDown();
	}

	// Mounts and loads the map up to the point where specials are set up.
	void LoadMap(const testsupport::MapBuilder& map)
	{
		if (load != nullptr) load->level->ClearLevelData(true);
		load.reset();
		maptest::MountWad(dir, map.wad("MAP01"), "setup.wad");
		load = std::make_unique<maptest::Load>("MAP01");
		ASSERT_NE(load->map, nullptr);
		load->Geometry();
		FNodeBuilder::FLevel description;
		nodetest::BuildNodes(*load->level, description);
		load->Structures();
		load->loader->SetRenderSector();
		load->loader->CalcIndices();
		::Level = load->level.get();
	}

	FLevelLocals& level() { return *load->level; }
	MapLoader& loader() { return *load->loader; }

	template<class T>
	std::vector<T*> ThinkersOf(int statnum)
	{
		std::vector<T*> found;
		TThinkerIterator<T> it(&level(), statnum);
		while (T* thinker = it.Next()) found.push_back(thinker);
		return found;
	}

	testsupport::TempDir dir;
	std::unique_ptr<maptest::Load> load;
	FLevelLocals* savedLevel = nullptr;
};

}
