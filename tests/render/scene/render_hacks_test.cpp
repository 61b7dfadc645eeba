// The render hacks: a pillar whose upper textures the map left out is
// closed by its neighbour's ceiling, unless the view or a real texture says
// otherwise; flood fills follow gl_notexturefill; Hexen-format maps mark
// no subsector as hacked; and a large area of such subsectors is walked
// without one nested call per subsector.

#include "wall_scene.h"

#include "level/level_locals.h"

namespace
{

using walltest::SideTextures;
using walltest::WallScene;

class RenderHackTest : public WallScene
{
protected:
	// An inner sector (ceiling 192) inside an outer one (ceiling 128); the
	// inner sides facing the outer sector have no upper texture, except the
	// first when texturedSide is set.
	void Pillar(bool texturedSide)
	{
		outer = AddSector(0, 128);
		inner = AddSector(0, 192);
		Box(-256, -256, 256, 256, outer, {{}, wallTexture, {}});
		const SideTextures first = {texturedSide ? wallTexture : FTextureID(), {}, {}};
		innerLines[0] = AddLine(-64, 64, 64, 64, inner, outer, first, {});
		innerLines[1] = AddLine(64, 64, 64, -64, inner, outer, {}, {});
		innerLines[2] = AddLine(64, -64, -64, -64, inner, outer, {}, {});
		innerLines[3] = AddLine(-64, -64, -64, 64, inner, outer, {}, {});
		Finish();
	}

	void Walk(double viewZ)
	{
		View(-200, 0, viewZ);
		for (int line : innerLines) ProcessLine(line);
		di->HandleMissingTextures(area_normal);
		di->PrepareUnhandledMissingTextures();
	}

	bool ClosedByOuterCeiling() { return di->otherCeilingPlanes.CheckKey(outer) != nullptr; }
	bool Flooded() { return di->floodCeilingSegs.CheckKey(outer) != nullptr; }

	int outer = 0;
	int inner = 0;
	int innerLines[4] = {};
};

TEST_F(RenderHackTest, AMissingUpperTextureIsClosedByTheNeighboursCeilingBelowTheView)
{
	Pillar(false);
	Walk(41);
	ASSERT_TRUE(ClosedByOuterCeiling());
	gl_subsectorrendernode* node = *di->otherCeilingPlanes.CheckKey(outer);
	EXPECT_EQ(node->sub, &level.subsectors[unsigned(inner)]);
	EXPECT_EQ(node->next, nullptr);
	EXPECT_FALSE(Flooded()) << "a closed gap needs no flood fill";
	EXPECT_EQ(di->upperMissingTextures.Size(), 0u) << "the requests are used up";
}

TEST_F(RenderHackTest, ABackCeilingBelowTheViewIsNeverClosedByAnOtherCeilingPlane)
{
	Pillar(false);
	Walk(150);
	EXPECT_FALSE(ClosedByOuterCeiling());
}

TEST_F(RenderHackTest, AGapReachingAMatchingCeilingWithARealUpperTextureStaysOpenAndIsFlooded)
{
	Pillar(true);
	Walk(41);
	EXPECT_FALSE(ClosedByOuterCeiling());
	EXPECT_TRUE(Flooded());
}

TEST_F(RenderHackTest, NoTextureFillStopsFloods)
{
	Pillar(true);
	level.notexturefill = true;
	Walk(41);
	EXPECT_FALSE(Flooded());
}

TEST_F(RenderHackTest, NoTextureFillLeavesOtherPlaneFills)
{
	Pillar(false);
	level.notexturefill = true;
	Walk(41);
	EXPECT_TRUE(ClosedByOuterCeiling());
}

// A fill queued without vertices would draw from past the buffer's end.
TEST_F(RenderHackTest, WithoutRoomInTheFramesVertexBufferNoOtherPlaneIsQueued)
{
	Pillar(false);
	activeFrameBuffer->flatVertices->streamIndex = activeFrameBuffer->flatVertices->capacity;
	Walk(41);
	EXPECT_FALSE(ClosedByOuterCeiling());
}

TEST_F(RenderHackTest, WithoutRoomInTheFramesVertexBufferNoFloodIsQueued)
{
	Pillar(true);
	activeFrameBuffer->flatVertices->streamIndex = activeFrameBuffer->flatVertices->capacity;
	Walk(41);
	EXPECT_FALSE(Flooded());
}

TEST_F(RenderHackTest, HexenFormatMapsMarkNoSubsectorAsHacked)
{
	const int room = AddSector(0, 128);
	Box(0, 0, 64, 64, room, {{}, wallTexture, {}});
	Finish();
	for (const int mapType : {MAPTYPE_DOOM, MAPTYPE_HEXEN, MAPTYPE_UDMF})
	{
		level.maptype = mapType;
		di->hackedSubsectors.Clear();
		di->AddHackedSubsector(&level.subsectors[0]);
		EXPECT_EQ(di->hackedSubsectors.Size(), mapType == MAPTYPE_HEXEN ? 0u : 1u) << mapType;
	}
}

// A long row of subsectors of one deep-water sector, each joined to the
// next: the walk takes them all, deepest first, as nested calls would.
TEST_F(RenderHackTest, ALongAreaIsWalkedWithoutNestingAndInTheNestedOrder)
{
	const int room = AddSector(0, 128);
	Box(0, 0, 64, 64, room, {{}, wallTexture, {}});
	Finish();

	constexpr unsigned Count = 100000;
	std::vector<subsector_t> subs(Count);
	std::vector<seg_t> segs(Count * 2);
	sector_t* sector = &level.sectors[0];
	for (unsigned i = 0; i < Count; i++)
	{
		subs[i].sector = subs[i].render_sector = sector;
		subs[i].subsectornum = int(i);
		subs[i].firstline = &segs[i * 2];
		subs[i].numlines = 2;
		for (unsigned k = 0; k < 2; k++)
		{
			seg_t& seg = segs[i * 2 + k];
			seg.frontsector = seg.backsector = sector;
			seg.Subsector = &subs[i];
			seg.v1 = seg.v2 = &level.vertexes[0];
		}
	}
	// Seg 1 of each subsector leads on to the next, seg 0 back to the one
	// before; the ends lead to themselves.
	for (unsigned i = 0; i < Count; i++)
	{
		segs[i * 2].PartnerSeg = i > 0 ? &segs[(i - 1) * 2 + 1] : &segs[1];
		segs[i * 2 + 1].PartnerSeg = i + 1 < Count ? &segs[(i + 1) * 2] : &segs[i * 2];
	}

	validcount++;
	subs[0].validcount = validcount;
	di->hackWorkList.Clear();
	ASSERT_TRUE(di->DoOneSectorUpper(&subs[0], 64, area_normal));
	ASSERT_EQ(di->hackWorkList.Size(), Count);
	EXPECT_EQ(di->hackWorkList[0], &subs[Count - 1]) << "the deepest subsector is taken first";
	EXPECT_EQ(di->hackWorkList[Count - 1], &subs[0]);
}

} // namespace
