// The level's render geometry on levels made by hand: the bounding-box tree
// over the one-sided lines with its moving polyobject part, and the mesh of
// wall, floor and ceiling surfaces with their triangles.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "level/level_locals.h"
#include "render/scene/level_aabb_tree.h"
#include "render/scene/level_mesh.h"
#include "textures/palette.h"
#include "textures/textures.h"

namespace
{

struct HandLine
{
	double x1, y1, x2, y2;
	int front;
	int back = -1;
	FTextureID top = FTextureID(0);
	FTextureID bottom = FTextureID(0);
	uint16_t frontSideFlags = 0;
};

struct HandSector
{
	double floor, ceiling;
	FTextureID ceilingTexture = FTextureID(0);
};

// A level of lines standing alone (no closed outlines are needed by the
// tree or the mesh) and subsectors whose segs are given as point lists.
class HandLevel
{
public:
	HandLevel(const std::vector<HandSector>& sectors, const std::vector<HandLine>& lines,
		const std::vector<std::pair<int, std::vector<std::pair<double, double>>>>& subsectors = {})
	{
		size_t segCount = 0;
		for (const auto& sub : subsectors) segCount += sub.second.size();
		level.sectors.Resize(unsigned(sectors.size()));
		level.extsectors.Resize(unsigned(sectors.size()));
		for (unsigned i = 0; i < level.sectors.Size(); i++)
		{
			sector_t& sector = level.sectors[i];
			sector.sectornum = int(i);
			sector.e = &level.extsectors[i];
			sector.floorplane.SetAtHeight(sectors[i].floor, sector_t::floor);
			sector.ceilingplane.SetAtHeight(sectors[i].ceiling, sector_t::ceiling);
			sector.SetTexture(sector_t::ceiling, sectors[i].ceilingTexture);
		}
		level.vertexes.Resize(unsigned(lines.size() * 2 + segCount));
		level.lines.Resize(unsigned(lines.size()));
		unsigned sideCount = 0;
		for (const HandLine& line : lines) sideCount += line.back >= 0 ? 2 : 1;
		level.sides.Resize(sideCount);
		unsigned side = 0;
		for (unsigned i = 0; i < lines.size(); i++)
		{
			const HandLine& def = lines[i];
			line_t& line = level.lines[i];
			level.vertexes[i * 2].set(def.x1, def.y1);
			level.vertexes[i * 2 + 1].set(def.x2, def.y2);
			line.v1 = &level.vertexes[i * 2];
			line.v2 = &level.vertexes[i * 2 + 1];
			line.index = int(i);
			line.frontsector = &level.sectors[unsigned(def.front)];
			line.backsector = def.back >= 0 ? &level.sectors[unsigned(def.back)] : nullptr;
			for (int s = 0; s < (def.back >= 0 ? 2 : 1); s++)
			{
				side_t& made = level.sides[side];
				made.sidenum = int(side++);
				made.linedef = &line;
				made.sector = s == 0 ? line.frontsector : line.backsector;
				made.SetTexture(side_t::top, def.top);
				made.SetTexture(side_t::bottom, def.bottom);
				made.Flags = s == 0 ? def.frontSideFlags : 0;
				line.sidedef[s] = &made;
			}
			line.AdjustLine();
		}
		level.segs.Resize(unsigned(segCount));
		level.subsectors.Resize(unsigned(subsectors.size()));
		unsigned seg = 0, vertex = unsigned(lines.size() * 2);
		for (unsigned i = 0; i < subsectors.size(); i++)
		{
			subsector_t& sub = level.subsectors[i];
			sub.subsectornum = int(i);
			sub.sector = subsectors[i].first >= 0 ? &level.sectors[unsigned(subsectors[i].first)] : nullptr;
			sub.firstline = level.segs.Data() + seg;
			sub.numlines = uint32_t(subsectors[i].second.size());
			for (const auto& point : subsectors[i].second)
			{
				level.vertexes[vertex].set(point.first, point.second);
				level.segs[seg++].v1 = &level.vertexes[vertex++];
			}
		}
	}

	// A slab in the sector whose top and bottom are the model's ceiling and
	// floor.
	void AddSlab(int sector, int model)
	{
		auto* floor = new F3DFloor;
		floor->model = &level.sectors[unsigned(model)];
		floor->target = &level.sectors[unsigned(sector)];
		level.extsectors[unsigned(sector)].extraFloors.Push(floor);
	}

	FLevelLocals level;
};

class LevelGeometryTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		TexMan.Init();
		wall = TexMan.AddGameTexture(std::make_unique<FGameTexture>("WALL", TexUse_Wall));
		sky = TexMan.AddGameTexture(std::make_unique<FGameTexture>("F_SKY1", TexUse_Flat));
		savedSky = skyflatnum;
		skyflatnum = sky;
	}

	void TearDown() override
	{
		skyflatnum = savedSky;
		TexMan.Init();
	}

	static std::vector<const DoomLevelMeshSurface*> SurfacesOf(const DoomLevelMesh& mesh, ELightmapSurfaceType type)
	{
		std::vector<const DoomLevelMeshSurface*> found;
		for (const DoomLevelMeshSurface& surface : mesh.Surfaces)
		{
			if (surface.type == type) found.push_back(&surface);
		}
		return found;
	}

	static int TrianglesOf(const DoomLevelMesh& mesh, const DoomLevelMeshSurface* surface)
	{
		int count = 0;
		for (const int owner : mesh.TriangleSurfaces) count += &mesh.Surfaces[unsigned(owner)] == surface;
		return count;
	}

	FTextureID wall, sky, savedSky;
};

bool SameBox(const AABBTreeNode& a, const AABBTreeNode& b)
{
	return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(LevelGeometryTest, TheTreeKeepsPolyobjectLinesInASubtreeThatUpdateRefreshes)
{
	// Four walls, a two-sided line the tree leaves out, and a polyobject's
	// three one-sided lines.
	HandLevel hand({ { 0, 128 }, { 0, 128 } },
		{ { 0, 0, 512, 0, 0 }, { 512, 0, 512, 512, 0 }, { 512, 512, 0, 512, 0 }, { 0, 512, 0, 0, 0 },
			{ 256, 0, 256, 512, 0, 1 }, { 100, 100, 140, 100, 0, -1, {}, {}, WALLF_POLYOBJ },
			{ 140, 100, 140, 140, 0, -1, {}, {}, WALLF_POLYOBJ }, { 140, 140, 100, 100, 0, -1, {}, {}, WALLF_POLYOBJ } });
	DoomLevelAABBTree tree(&hand.level);

	EXPECT_EQ(std::vector<int>(tree.MapLineIndices.begin(), tree.MapLineIndices.end()),
		(std::vector<int> { 0, 1, 2, 3, 5, 6, 7 }))
		<< "static lines first, the two-sided line left out";
	ASSERT_EQ(tree.segments.Size(), 7u);
	EXPECT_EQ(tree.dynamicStartSegment, 0) << "tree lines are filled after both subtrees";
	// Four leaves and three inner nodes for the walls, three leaves and two
	// inner nodes for the polyobject, and the shared root.
	ASSERT_EQ(tree.nodes.Size(), 13u);
	EXPECT_EQ(tree.dynamicStartNode, 7);
	const AABBTreeNode& root = tree.nodes.Last();
	EXPECT_EQ(root.leftNode, 6);
	EXPECT_EQ(root.rightNode, 11);
	EXPECT_EQ(root.lineIndex, -1);
	EXPECT_TRUE(root.left == 0 && root.top == 0 && root.right == 512 && root.bottom == 512);
	for (unsigned i = 0; i + 1 < tree.nodes.Size(); i++)
	{
		const AABBTreeNode& node = tree.nodes[i];
		if (node.lineIndex >= 0) continue;
		EXPECT_LT(node.leftNode, int(i)) << "children precede their parent";
		EXPECT_LT(node.rightNode, int(i));
	}
	const AABBTreeSegment& segment = tree.segments[5];
	EXPECT_TRUE(segment.x == 140 && segment.y == 100 && segment.dx == 0 && segment.dy == 40);

	EXPECT_FALSE(tree.Update()) << "nothing moved";

	const TArray<AABBTreeNode> before = tree.nodes;
	const TArray<int> path = tree.FindNodePath(5, tree.nodes.Size() - 1);
	ASSERT_GE(path.Size(), 3u);
	hand.level.lines[6].v1->set(150, 90);
	EXPECT_TRUE(tree.Update());
	const std::set<int> onPath(path.begin(), path.end());
	for (unsigned i = 0; i < tree.nodes.Size(); i++)
	{
		if (onPath.count(int(i)) == 0)
		{
			EXPECT_TRUE(SameBox(tree.nodes[i], before[i])) << "node " << i << " is off the moved line's path";
		}
	}
	EXPECT_FALSE(SameBox(tree.nodes[unsigned(path[0])], before[unsigned(path[0])]));
	const AABBTreeNode& leaf = tree.nodes[unsigned(path[0])];
	EXPECT_TRUE(leaf.left == 140 && leaf.top == 90 && leaf.right == 150 && leaf.bottom == 140);
	EXPECT_EQ(tree.nodes[unsigned(tree.dynamicStartNode - 1)].right, 512) << "the static root is untouched";
	EXPECT_EQ(tree.nodes.Last().top, 0);
	EXPECT_FALSE(tree.Update()) << "the moved lines are stored";
}

TEST_F(LevelGeometryTest, TreeEdgeCases)
{
	{
		// Only polyobject lines: no static subtree, so no tree at all.
		HandLevel hand({ { 0, 128 } }, { { 0, 0, 64, 0, 0, -1, {}, {}, WALLF_POLYOBJ } });
		DoomLevelAABBTree tree(&hand.level);
		EXPECT_EQ(tree.nodes.Size(), 0u);
		EXPECT_EQ(tree.segments.Size(), 0u);
		EXPECT_FALSE(tree.Update());
	}
	{
		// Three lines through one centre: neither axis parts them, so the
		// list splits by position, one and two.
		HandLevel hand({ { 0, 128 } }, { { -10, 0, 10, 0, 0 }, { 0, -10, 0, 10, 0 }, { -5, -5, 5, 5, 0 } });
		DoomLevelAABBTree tree(&hand.level);
		ASSERT_EQ(tree.nodes.Size(), 5u);
		const AABBTreeNode& root = tree.nodes.Last();
		const AABBTreeNode& left = tree.nodes[unsigned(root.leftNode)];
		const AABBTreeNode& right = tree.nodes[unsigned(root.rightNode)];
		EXPECT_EQ(left.lineIndex, 0);
		EXPECT_EQ(right.lineIndex, -1);
		EXPECT_EQ(tree.nodes[unsigned(right.leftNode)].lineIndex, 1);
		EXPECT_EQ(tree.nodes[unsigned(right.rightNode)].lineIndex, 2);
	}
}

TEST_F(LevelGeometryTest, WallSurfacesOfOneAndTwoSidedLines)
{
	// Sectors: 0 a room, 1 a room of equal heights, 2 a step (floor 32,
	// ceiling 96), 3 with no height, 4 and 5 sky rooms of different
	// ceilings, 6 a slab's model.
	HandLevel hand({ { 0, 128 }, { 0, 128 }, { 32, 96 }, { 64, 64 }, { 0, 128, sky }, { 0, 96, sky }, { 40, 60 } },
		{
			{ 0, 0, 64, 0, 0 },                       // 0: one-sided
			{ 0, 100, 64, 100, 3 },                   // 1: one-sided of zero height
			{ 0, 200, 64, 200, 0, 1 },                // 2: equal heights both sides
			{ 0, 300, 64, 300, 0, 2, wall, wall },    // 3: a step with textures
			{ 0, 400, 64, 400, 0, 2 },                // 4: a step without textures
			{ 0, 500, 64, 500, 4, 5 },                // 5: between two skies, no texture
		});
	hand.AddSlab(0, 6);
	DoomLevelMesh mesh(hand.level);

	// Line 0's side: a middle wall from the floor up, start first.
	ASSERT_GE(mesh.Surfaces.Size(), 1u);
	const DoomLevelMeshSurface& middle = mesh.Surfaces[0];
	EXPECT_EQ(middle.type, ST_MIDDLESIDE);
	EXPECT_EQ(middle.typeIndex, 0);
	ASSERT_EQ(middle.numVerts, 4);
	const TVector3<float> expected[4] = { { 0, 0, 0 }, { 64, 0, 0 }, { 0, 0, 128 }, { 64, 0, 128 } };
	for (int i = 0; i < 4; i++)
	{
		EXPECT_EQ(mesh.Vertices[unsigned(middle.startVertIndex + i)], expected[i]) << i;
	}
	EXPECT_EQ(TrianglesOf(mesh, &middle), 2);
	EXPECT_DOUBLE_EQ(middle.plane.normal.Y, -1) << "the wall faces its side, right of the line";
	EXPECT_DOUBLE_EQ(middle.plane.D, 0);

	// Line 1: a surface, but both its triangles are degenerate.
	const DoomLevelMeshSurface& flat = mesh.Surfaces[1];
	EXPECT_EQ(flat.type, ST_MIDDLESIDE);
	EXPECT_EQ(flat.typeIndex, 1);
	EXPECT_EQ(TrianglesOf(mesh, &flat), 0);

	std::vector<std::pair<int, ELightmapSurfaceType>> walls;
	for (unsigned i = 2; i < mesh.Surfaces.Size(); i++)
	{
		const DoomLevelMeshSurface& surface = mesh.Surfaces[i];
		if (surface.type == ST_FLOOR || surface.type == ST_CEILING) continue;
		walls.push_back({ surface.typeIndex, surface.type });
	}
	// Side 2 (line 2's front, sector 0 with its slab, which sector 1 does
	// not share): only the slab's wall. Side 3 (the back): nothing. Side 4
	// (line 3's front): lower and upper walls; side 6 (line 4's front):
	// none without textures. Side 8 (line 5's front): the upper wall
	// between two skies.
	const std::vector<std::pair<int, ELightmapSurfaceType>> expectedWalls = { { 2, ST_MIDDLESIDE }, { 4, ST_MIDDLESIDE },
		{ 4, ST_LOWERSIDE }, { 4, ST_UPPERSIDE }, { 6, ST_MIDDLESIDE }, { 8, ST_UPPERSIDE } };
	EXPECT_EQ(walls, expectedWalls);
	for (const DoomLevelMeshSurface& surface : mesh.Surfaces)
	{
		const bool slabWall = surface.type == ST_MIDDLESIDE && surface.typeIndex >= 2;
		EXPECT_EQ(surface.controlSector, slabWall ? &hand.level.sectors[6] : nullptr) << surface.typeIndex;
		EXPECT_EQ(surface.bSky, surface.typeIndex == 8) << surface.typeIndex;
		if (slabWall)
		{
			// From the end down at the slab's bottom, to the start at its top.
			EXPECT_EQ(mesh.Vertices[unsigned(surface.startVertIndex)].Z, 40);
			EXPECT_EQ(mesh.Vertices[unsigned(surface.startVertIndex + 3)].Z, 60);
		}
	}
	const DoomLevelMeshSurface& skyWall = mesh.Surfaces.Last();
	EXPECT_EQ(mesh.Vertices[unsigned(skyWall.startVertIndex)].Z, 96);
	EXPECT_EQ(mesh.Vertices[unsigned(skyWall.startVertIndex + 3)].Z, 128);
	EXPECT_EQ(mesh.UVIndices.Size(), mesh.Vertices.Size());
	EXPECT_EQ(mesh.Elements.Size(), mesh.TriangleSurfaces.Size() * 3);
}

TEST_F(LevelGeometryTest, FlatSurfacesOfSubsectors)
{
	HandLevel hand({ { 0, 128, sky }, { 16, 48 } }, {},
		{ { 0, { { 0, 0 }, { 64, 0 } } }, { 0, { { 0, 0 }, { 64, 0 }, { 64, 64 }, { 0, 64 } } }, { -1, { { 0, 0 }, { 1, 0 }, { 0, 1 } } } });
	hand.AddSlab(0, 1);
	DoomLevelMesh mesh(hand.level);

	// The 2-seg subsector and the one without a sector give nothing; the
	// square gives floor and ceiling, then the slab's floor (its model's
	// ceiling, upside down) and ceiling.
	ASSERT_EQ(mesh.Surfaces.Size(), 4u);
	const ELightmapSurfaceType types[] = { ST_FLOOR, ST_CEILING, ST_FLOOR, ST_CEILING };
	const float heights[] = { 0, 128, 48, 16 };
	for (unsigned i = 0; i < 4; i++)
	{
		const DoomLevelMeshSurface& surface = mesh.Surfaces[i];
		EXPECT_EQ(surface.type, types[i]) << i;
		EXPECT_EQ(surface.typeIndex, 1) << i;
		EXPECT_EQ(surface.numVerts, 4) << i;
		EXPECT_EQ(surface.controlSector, i >= 2 ? &hand.level.sectors[1] : nullptr) << i;
		EXPECT_EQ(surface.bSky, i == 1) << "only the sky sector's own ceiling";
		EXPECT_EQ(TrianglesOf(mesh, &surface), 2) << i;
		EXPECT_EQ(mesh.Vertices[unsigned(surface.startVertIndex)].Z, heights[i]) << i;
	}
	// Floors list the segs backwards, ceilings forwards.
	EXPECT_EQ(mesh.Vertices[0], TVector3<float>(0, 64, 0));
	EXPECT_EQ(mesh.Vertices[4], TVector3<float>(0, 0, 128));
	EXPECT_DOUBLE_EQ(mesh.Surfaces[2].plane.normal.Z, 1) << "the slab's top faces up";
	EXPECT_DOUBLE_EQ(mesh.Surfaces[2].plane.ZatPoint(5, 5), 48);
	EXPECT_EQ(std::vector<int>(mesh.UVIndices.begin(), mesh.UVIndices.begin() + 5), (std::vector<int> { 0, 1, 2, 3, 0 }));
	EXPECT_EQ(std::vector<uint32_t>(mesh.Elements.begin(), mesh.Elements.begin() + 6),
		(std::vector<uint32_t> { 0, 1, 2, 0, 2, 3 }));
}

}
