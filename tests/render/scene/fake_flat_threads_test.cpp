// The frame's fake-flat store under two callers at once, as the traversal
// worker and the main thread use it: one copy per sector, whoever asks first,
// and no copy seen before it is filled. Also built with ThreadSanitizer
// (scripts/tsan).

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "level/mapload/map_records.h"
#include "render/scene/fake_flat.h"

namespace
{

TEST(FakeFlatThreads, TwoCallersGetOneCopyPerSector)
{
	constexpr int SectorCount = 200;
	hw_ClearFakeFlat();
	sector_t water;
	water.floorplane.SetAtHeight(24, sector_t::floor);
	water.ceilingplane.SetAtHeight(200, sector_t::ceiling);
	water.lightlevel = 64;
	auto sectors = std::make_unique<sector_t[]>(SectorCount);
	for (int i = 0; i < SectorCount; i++)
	{
		sectors[i].sectornum = i;
		sectors[i].heightsec = &water;
		sectors[i].floorplane.SetAtHeight(0, sector_t::floor);
		sectors[i].ceilingplane.SetAtHeight(128, sector_t::ceiling);
		sectors[i].lightlevel = 160;
	}
	std::vector<sector_t*> seen[2] = { std::vector<sector_t*>(SectorCount), std::vector<sector_t*>(SectorCount) };
	std::vector<int> lights[2] = { std::vector<int>(SectorCount), std::vector<int>(SectorCount) };
	auto ask = [&](int caller) {
		for (int pass = 0; pass < 3; pass++)
		{
			for (int k = 0; k < SectorCount; k++)
			{
				// The two callers walk in opposite orders and meet in the middle.
				const int i = caller == 0 ? k : SectorCount - 1 - k;
				sector_t* copy = hw_FakeFlat(&sectors[i], area_below, caller == 1);
				seen[caller][i] = copy;
				lights[caller][i] = copy->lightlevel;
			}
		}
	};
	std::thread worker(ask, 1);
	ask(0);
	worker.join();

	std::set<sector_t*> copies;
	for (int i = 0; i < SectorCount; i++)
	{
		EXPECT_EQ(seen[0][i], seen[1][i]) << i;
		EXPECT_NE(seen[0][i], &sectors[i]) << i;
		EXPECT_EQ(lights[0][i], 64) << "a copy is seen only once it is filled";
		EXPECT_EQ(lights[1][i], 64);
		copies.insert(seen[0][i]);
	}
	EXPECT_EQ(copies.size(), size_t(SectorCount));
	hw_ClearFakeFlat();
}

}
