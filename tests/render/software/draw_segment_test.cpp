// Draw segments and their deferred parts, wall parts, fog boundaries, and
// what several render threads may write into shared level data.

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "../../objects/objects_support.h"
#include "objects/class_registry.h"
#include "render/software/level_fixture.h"
#include "render/software/software_texture.h"
#include "render/software/wall_part.h"
#include "render/software/wall_segment.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"

namespace
{

using swrenderer::DrawSegment;
using swrenderer::Fake3DOpaque;
using swrenderer::Fake3DTranslucent;
using swrenderer::RenderDrawSegment;
using swtest::CodeLevel;

class DrawSegments : public swtest::WalkTest
{
protected:
	void TearDown() override
	{
		for (sector_t& s : level.sectors)
		{
			if (s.e != nullptr)
				s.e->extraFloors.Clear();
			delete s.e;
			s.e = nullptr;
		}
		thread.viewport->cameraLight.fixedColormap = nullptr;
		WalkTest::TearDown();
	}

	int DrawnPixels()
	{
		int count = 0;
		for (int y = 0; y < 400; y++)
			for (int x = 0; x < 640; x++)
				count += Pixel8(x, y) != 0;
		return count;
	}

	// Two rooms; the joining line carries a middle texture, seen from the
	// left room: its draw segment defers the masked middle texture.
	DrawSegment* MaskedMiddle()
	{
		const FTextureID wall = AddTexture(40);
		CodeLevel code = swtest::TwoRooms({}, {});
		code.lines[6].mid = wall;
		code.Build(level);
		LookFrom(&level, 64, 128, 64, 0);
		thread.opaquePass->renderline.Render(&level.segs[2], &level.subsectors[0], &level.sectors[0], nullptr, nullptr,
			nullptr, Fake3DOpaque::Plain);
		if (thread.drawSegments->TranslucentSegmentsCount() != 1)
			return nullptr;
		return thread.drawSegments->TranslucentSegment(0);
	}

	FLevelLocals level;
};

TEST_F(DrawSegments, DeferredPartsAreDrawnOnceUntilUndrawn)
{
	DrawSegment* ds = MaskedMiddle();
	ASSERT_NE(ds, nullptr);
	EXPECT_EQ(ds->maskedFlags, swrenderer::DrawSegmentMaskedMid);
	EXPECT_EQ(DrawnPixels(), 0);

	RenderDrawSegment renderer(&thread);
	renderer.Render(ds, ds->x1, ds->x2, Fake3DTranslucent());
	const int first = DrawnPixels();
	EXPECT_GT(first, 0);

	Fill8(0);
	renderer.Render(ds, ds->x1, ds->x2, Fake3DTranslucent());
	EXPECT_EQ(DrawnPixels(), 0) << "the columns were drawn already";

	ds->clipInfo.SetRangeUndrawn(ds->x1, ds->x2);
	EXPECT_FALSE(ds->clipInfo.rangeDrawn);
	renderer.Render(ds, ds->x1, ds->x2, Fake3DTranslucent());
	EXPECT_EQ(DrawnPixels(), first);

	// Undrawing a segment never drawn changes nothing.
	DrawSegment fresh;
	int16_t rows[4] = { 1, 2, 3, 4 };
	fresh.clipInfo.spriteTopClip = rows;
	fresh.clipInfo.SetRangeUndrawn(0, 4);
	EXPECT_EQ(rows[2], 3);
}

TEST_F(DrawSegments, APortalLevelIsDroppedWhole)
{
	LookFrom(&level, 0, 0, 0, 90);
	auto* list = thread.drawSegments.get();
	DrawSegment a, b, c, d;
	list->Push(&a);
	list->PushTranslucent(&a);
	list->Push(&b);
	const auto segments = list->segments.Size();
	const auto translucent = list->translucentSegments.Size();
	list->PushPortal();
	list->Push(&c);
	list->PushTranslucent(&c);
	list->Push(&d);
	EXPECT_EQ(list->SegmentsCount(), 2u);
	EXPECT_EQ(list->Segment(0), &d) << "counted from the newest";
	list->PopPortal();
	EXPECT_EQ(list->segments.Size(), segments);
	EXPECT_EQ(list->translucentSegments.Size(), translucent);
	EXPECT_EQ(list->segmentStarts.Size(), 1u);
	EXPECT_EQ(list->Segment(0), &b);
}

// A slab in the right room whose sides show through the joining line.
struct SideSlab
{
	SideSlab(FLevelLocals& level, FTextureID texture, double bottom, double top, int alpha)
	{
		model.Level = &level;
		masterLine.sidedef[0] = &masterSide;
		masterSide.SetTexture(side_t::mid, texture);
		topPlane.SetAtHeight(top, 0);
		bottomPlane.SetAtHeight(bottom, 1);
		floor.flags = 0x1 | 0x2 | 0x4 | 0x8;
		floor.model = &model;
		floor.master = &masterLine;
		floor.top.plane = &topPlane;
		floor.bottom.plane = &bottomPlane;
		floor.alpha = alpha;
		model.SetPlaneTexZ(sector_t::ceiling, top);
	}
	sector_t model;
	line_t masterLine;
	side_t masterSide;
	secplane_t topPlane, bottomPlane;
	F3DFloor floor;
};

TEST_F(DrawSegments, SlabSidesFollowTheirAlphaAndNeverSlope)
{
	const FTextureID texture = AddTexture(60);
	CodeLevel code = swtest::TwoRooms({}, {});
	code.Build(level);
	level.sectors[1].e = new sectorextra_t;
	level.sectors[1].centerspot = DVector2(192, 128);
	// A slab always brings light bands, which keep the line drawn; a
	// different light does as well.
	level.sectors[1].lightlevel = 100;
	LookFrom(&level, 64, 128, 64, 0);

	struct Case
	{
		int alpha;
		bool sloped;
		bool drawn;
	};
	const Case cases[] = { { 255, false, true }, { 0, false, false }, { 255, true, false } };
	for (const Case& c : cases)
	{
		SideSlab slab(level, texture, 16, 48, c.alpha);
		if (c.sloped)
		{
			slab.topPlane.normal = DVector3(0.1, 0, std::sqrt(0.99));
			slab.topPlane.negiC = -1 / slab.topPlane.normal.Z;
		}
		level.sectors[1].e->extraFloors.Clear();
		level.sectors[1].e->extraFloors.Push(&slab.floor);
		StartSlice();
		Fill8(0);
		thread.opaquePass->renderline.Render(&level.segs[2], &level.subsectors[0], &level.sectors[0], nullptr, nullptr,
			nullptr, Fake3DOpaque::Plain);
		ASSERT_EQ(thread.drawSegments->TranslucentSegmentsCount(), 1u) << c.alpha;
		DrawSegment* ds = thread.drawSegments->TranslucentSegment(0);
		EXPECT_EQ(ds->maskedFlags, swrenderer::DrawSegmentBack3DSides);
		RenderDrawSegment renderer(&thread);
		renderer.Render(ds, ds->x1, ds->x2, Fake3DTranslucent());
		if (!c.drawn)
		{
			EXPECT_EQ(DrawnPixels(), 0) << c.alpha << " sloped " << c.sloped;
			continue;
		}
		// Alpha 255 is opaque: the texture's colour through a colormap
		// level, nothing blended with the black behind.
		const int x = (ds->x1 + ds->x2) / 2;
		int rows = 0;
		for (int y = 0; y < 400; y++)
		{
			if (Pixel8(x, y) == 0)
				continue;
			rows++;
			EXPECT_GE(Pixel8(x, y), 60);
			EXPECT_LT(Pixel8(x, y), 60 + 32);
		}
		EXPECT_GT(rows, 0);
	}
}

// --- wall parts and fog boundaries ---------------------------------------------------------------

TEST_F(DrawSegments, WallPartsWithoutTextureOrLightDrawNothing)
{
	CodeLevel code = swtest::SquareRoom();
	code.Build(level);
	LookFrom(&level, 128, 128, 64, 90);
	swrenderer::FWallCoords coords;
	ASSERT_FALSE(coords.Init(&thread, { -50, 100 }, { 50, 100 }, nullptr));
	int16_t top[640], bottom[640];
	std::fill(std::begin(top), std::end(top), int16_t(0));
	std::fill(std::begin(bottom), std::end(bottom), int16_t(400));

	swrenderer::RenderWallPart part(&thread);
	part.Render(&level.sectors[0], &level.segs[1], side_t::mid, coords, nullptr, coords.screenLeft, coords.screenRight,
		top, bottom, swrenderer::ProjectedWallTexcoords(), false, false, 0x10000);
	EXPECT_EQ(DrawnPixels(), 0) << "a null texture";

	// A fog boundary whose light stays at level 0 leaves the pixels alone.
	Fill8(5);
	swrenderer::ProjectedWallLight light;
	light.baseColormap = &normalColormap;
	light.lightLevel = 255;
	light.x = coords.screenLeft;
	light.lightLeft = 24;
	light.lightStep = 0;
	auto fog = std::make_unique<swrenderer::RenderFogBoundary>();
	fog->Render(&thread, coords.screenLeft, coords.screenRight, top, bottom, light);
	for (int x = 0; x < 640; x += 7)
		for (int y = 0; y < 400; y += 7)
			ASSERT_EQ(Pixel8(x, y), 5) << x << "," << y;

	// A darker light darkens (level > 0 of the fixture colormap adds it).
	light.lightLevel = 0;
	light.lightLeft = 0;
	fog->Render(&thread, coords.screenLeft, coords.screenRight, top, bottom, light);
	EXPECT_GT(Pixel8(320, 200), 5);
	EXPECT_EQ(Pixel8(coords.screenLeft - 1, 200), 5);
}

TEST_F(DrawSegments, AFixedColormapDrawsAStripedWallInOnePiece)
{
	const FTextureID wall = AddTexture(40);
	CodeLevel code = swtest::SquareRoom(wall);
	code.Build(level);
	LookFrom(&level, 128, 128, 64, 90);
	sector_t& sector = level.sectors[0];
	sector.e = new sectorextra_t;
	// A light band from height 64 down, much darker than the sector.
	lightlist_t band;
	band.plane.SetAtHeight(64, 1);
	int16_t dark = 0;
	band.lightLevelRef = &dark;
	sector.e->lightList.Push(band);

	swrenderer::FWallCoords coords;
	ASSERT_FALSE(coords.Init(&thread, { -50, 100 }, { 50, 100 }, &level.segs[1]));
	int16_t top[640], bottom[640];
	std::fill(std::begin(top), std::end(top), int16_t(0));
	std::fill(std::begin(bottom), std::end(bottom), int16_t(400));
	swrenderer::ProjectedWallTexcoords mapping;
	FSoftwareTexture* texture = GetPalettedSWTexture(wall, true, false, true);
	ASSERT_NE(texture, nullptr);
	mapping.ProjectMid(thread.viewport.get(), &sector, &level.segs[1], coords, texture);

	swrenderer::RenderWallPart part(&thread);
	part.Render(&sector, &level.segs[1], side_t::mid, coords, texture, coords.screenLeft, coords.screenRight, top,
		bottom, mapping, false, false, 0x10000);
	const int x = 320;
	EXPECT_NE(Pixel8(x, 100), Pixel8(x, 300)) << "two bands of light";

	swtest::FixtureColormap fixed;
	thread.viewport->cameraLight.fixedColormap = &fixed.colormap;
	Fill8(0);
	part.Render(&sector, &level.segs[1], side_t::mid, coords, texture, coords.screenLeft, coords.screenRight, top,
		bottom, mapping, false, false, 0x10000);
	EXPECT_EQ(Pixel8(x, 100), 40) << "one piece at the fixed colormap's first level";
	EXPECT_EQ(Pixel8(x, 300), 40);
	sector.e->lightList.Clear();
}

// --- shared level data --------------------------------------------------------------------------

// Walks of the same level on several render threads at once set the drawn
// bits without losing the other bits of the same words.
TEST_F(DrawSegments, ThreadsSetDrawnBitsWithoutLosingOthers)
{
	CodeLevel code = swtest::TwoRooms({}, {});
	code.lines[6].top = FTextureID();
	code.Build(level);
	level.sectors[1].lightlevel = 100;
	LookFrom(&level, 64, 128, 64, 0);
	for (sector_t& s : level.sectors)
		s.MoreFlags = SECMF_UNDERWATER | SECMF_LIFT;
	for (subsector_t& ss : level.subsectors)
		ss.flags = SSECF_POLYORG;
	for (line_t& l : level.lines)
		l.flags |= ML_BLOCKING;

	std::vector<std::unique_ptr<swrenderer::RenderThread>> threads;
	for (int i = 0; i < 4; i++)
	{
		auto t = std::make_unique<swrenderer::RenderThread>(nullptr, false);
		*t->viewport = *thread.viewport;
		*t->light = *thread.light;
		threads.push_back(std::move(t));
	}
	std::vector<std::thread> workers;
	for (auto& t : threads)
	{
		workers.emplace_back([&level = level, t = t.get()] {
			for (int round = 0; round < 50; round++)
			{
				t->frameMemory->Clear();
				t->clipSegments->Clear(0, 640);
				t->drawSegments->Clear();
				t->planeList->Clear();
				t->opaquePass->ClearClip();
				t->portal->SetMainPortal();
				t->opaquePass->RenderScene(&level);
			}
		});
	}
	for (auto& w : workers)
		w.join();
	for (const sector_t& s : level.sectors)
		EXPECT_EQ(s.MoreFlags, SECMF_UNDERWATER | SECMF_LIFT | SECMF_DRAWN);
	for (const subsector_t& ss : level.subsectors)
		EXPECT_EQ(ss.flags, SSECF_POLYORG | SSECF_SEEN);
	EXPECT_EQ(level.lines[6].flags, uint32_t(ML_TWOSIDED | ML_BLOCKING | ML_MAPPED));
}

// A thing hidden by its master: a master being destroyed neither hides it
// nor is cleared by the render thread.
TEST_F(DrawSegments, AMasterBeingDestroyedIsReadAsNone)
{
	objectstest::StartRegistry();
	LookFrom(&level, 0, 0, 0, 90);
	auto make = [&] {
		auto* mobj = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
		mobj->RenderStyle = LegacyRenderStyles[STYLE_Normal];
		mobj->Alpha = 1;
		mobj->pos = TVector3<double>(0, 100, 0);
		return mobj;
	};
	AActor* thing = make();
	AActor* master = make();
	thing->flags8 |= MF8_MASTERNOSEE;
	thing->master.pp = master;
	master->renderflags |= RF_MAYBEINVISIBLE;
	EXPECT_FALSE(thread.opaquePass->IsPotentiallyVisible(thing)) << "a hidden master hides it";

	static_cast<DObject*>(master)->Flags |= FlagDestroyed;
	EXPECT_TRUE(thread.opaquePass->IsPotentiallyVisible(thing));
	EXPECT_EQ(thing->master.pp, master) << "the render thread leaves the pointer alone";
	static_cast<DObject*>(master)->Flags &= ~FlagDestroyed;
	thing->master.pp = nullptr;
	objectstest::FreeAllObjects();
	objectstest::StopRegistry();
}

}
