// Render interpolations on a fixture room: the frame's interpolate and
// restore around drawing, an interpolation that ends itself once released
// and still, a standing polyobject, and the savegame forms with the
// repairs of a savegame that does not fit the map.

#include "render/scene/scene_fixture.h"

#include "level/game_serializer.h"
#include "level/interpolations.h"
#include "level/nodes/polyobject_bsp.h"

namespace
{

using scenetest::SceneFixture;

class InterpolationTest : public SceneFixture
{
protected:
	void SetUp() override
	{
		SceneFixture::SetUp();
		testsupport::MapBuilder map;
		map.room(0, 0, 256, 256);
		LoadMap(map, 50, 50, 0);
		room = &level->sectors[0];
	}

	void TearDown() override
	{
		level->interpolator.ClearInterpolations();
		SceneFixture::TearDown();
	}

	FInterpolator& interpolator() { return level->interpolator; }

	// A polyobject over the room's four corners.
	FPolyObj* Poly()
	{
		level->Polyobjects.Resize(1);
		FPolyObj* poly = &level->Polyobjects[0];
		poly->Level = level;
		for (unsigned i = 0; i < 4; i++) poly->Vertices.Push(&level->vertexes[i]);
		poly->CenterSpot = { 128, 128 };
		return poly;
	}

	// The interpolator written alone, as the level writes it.
	std::string Save()
	{
		FDoomSerializer writer(level);
		writer.OpenWriter();
		interpolator().Serialize(writer, "interpolator");
		return writer.GetOutput();
	}

	void Load(const std::string& json)
	{
		interpolator().ClearInterpolations();
		FDoomSerializer reader(level);
		ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
		reader.ReadObjects(false);
		interpolator().Serialize(reader, "interpolator");
	}

	sector_t* room = nullptr;
};

TEST_F(InterpolationTest, AWholeTicInterpolatesNothingAndRestoresNothing)
{
	DInterpolation* floor = room->SetInterpolation(sector_t::FloorMove, true);
	interpolator().UpdateInterpolations();
	room->floorplane.D = -16;
	interpolator().DoInterpolations(1.0);
	EXPECT_EQ(room->floorplane.D, -16);
	EXPECT_FALSE(interpolator().didInterpolate);
	room->floorplane.D = -24;
	interpolator().RestoreInterpolations();
	EXPECT_EQ(room->floorplane.D, -24) << "nothing to put back";

	interpolator().DoInterpolations(0.25);
	EXPECT_EQ(room->floorplane.D, -6);
	EXPECT_EQ(room->GetPlaneTexZ(sector_t::floor), 0) << "the texture height did not move";
	interpolator().RestoreInterpolations();
	EXPECT_EQ(room->floorplane.D, -24);
	EXPECT_EQ(floor->refcount, 1);
	EXPECT_EQ(room->SetInterpolation(4, true), nullptr);
	EXPECT_EQ(interpolator().CountInterpolations(), 1);
}

TEST_F(InterpolationTest, AReleasedPlaneInterpolatesUntilItStandsThenEndsItself)
{
	DInterpolation* floor = room->SetInterpolation(sector_t::FloorMove, true);
	room->SetInterpolation(sector_t::FloorMove, true);
	EXPECT_EQ(floor->DelRef(true), 1) << "a forced release of one of two references only counts down";
	EXPECT_EQ(floor->DelRef(), 0);
	interpolator().UpdateInterpolations();
	room->floorplane.D = -8;
	interpolator().DoInterpolations(0.5);
	EXPECT_EQ(room->floorplane.D, -4) << "the plane still moves";
	interpolator().RestoreInterpolations();
	EXPECT_EQ(room->floorplane.D, -8);

	interpolator().UpdateInterpolations();
	interpolator().DoInterpolations(0.5);
	EXPECT_EQ(room->floorplane.D, -8);
	EXPECT_EQ(room->interpolations[sector_t::FloorMove], nullptr);
	EXPECT_EQ(interpolator().Head, nullptr);
	EXPECT_TRUE(floor->Flags & FlagDestroyed);
	interpolator().RestoreInterpolations();
}

TEST_F(InterpolationTest, AHeldStandingPolyobjectStillSetsItsCentreAndDropsItsLinks)
{
	FPolyObj* poly = Poly();
	poly->SetInterpolation();
	interpolator().UpdateInterpolations();
	for (int frame = 0; frame < 2; frame++)
	{
		SCOPED_TRACE(frame);
		auto* node = new FPolyNode;
		node->poly = poly;
		poly->subsectorlinks = node;
		poly->CenterSpot = { 132, 128 };
		interpolator().DoInterpolations(0.25);
		EXPECT_EQ(poly->CenterSpot.X, 129);
		EXPECT_EQ(poly->subsectorlinks, nullptr);
		EXPECT_EQ(level->vertexes[2].p.X, 256);
		interpolator().RestoreInterpolations();
		EXPECT_EQ(poly->CenterSpot.X, 132);
		poly->CenterSpot = { 128, 128 };
	}
	ASSERT_NE(poly->interpolation, nullptr);
	poly->StopInterpolation();
	interpolator().DoInterpolations(0.25);
	EXPECT_EQ(poly->interpolation, nullptr) << "released and standing";
}

TEST_F(InterpolationTest, NoInterpolationsSaveAsAnEmptyObject)
{
	const std::string json = Save();
	EXPECT_EQ(json, "{\"interpolator\":{}}");
	Load(json);
	EXPECT_EQ(interpolator().Head, nullptr);
	Load("{\"interpolator\":{\"other\":1}}");
	EXPECT_EQ(interpolator().Head, nullptr);
}

TEST_F(InterpolationTest, AMovingPlaneReadBackInterpolatesFromTheSavedHeight)
{
	room->SetInterpolation(sector_t::CeilingMove, true);
	room->SetInterpolation(sector_t::CeilingMove, true);
	interpolator().UpdateInterpolations();
	room->ceilingplane.D = 112;
	const std::string json = Save();
	EXPECT_NE(json.find("\"oldheight\":128.0"), std::string::npos) << json;
	room->ceilingplane.D = 120;
	Load(json);
	auto* plane = dynamic_cast<DSectorPlaneInterpolation*>(interpolator().Head);
	ASSERT_NE(plane, nullptr);
	EXPECT_EQ(plane->refcount, 2);
	EXPECT_EQ(plane->sector, room);
	EXPECT_TRUE(plane->ceiling);
	EXPECT_EQ(plane->level, level);
	interpolator().DoInterpolations(0.5);
	EXPECT_EQ(room->ceilingplane.D, 124);
	interpolator().RestoreInterpolations();
	EXPECT_EQ(room->ceilingplane.D, 120);
}

TEST_F(InterpolationTest, SavedPartsThatDoNotFitTheMapAreDroppedOrTakenAnew)
{
	// A polyobject of four vertices whose saved outline has three.
	FPolyObj* poly = Poly();
	auto* outline = static_cast<DPolyobjInterpolation*>(poly->SetInterpolation());
	outline->oldverts.Resize(6);
	std::string json = Save();
	Load(json);
	auto* read = dynamic_cast<DPolyobjInterpolation*>(interpolator().Head);
	ASSERT_NE(read, nullptr);
	ASSERT_EQ(read->oldverts.Size(), 8u);
	EXPECT_EQ(read->bakverts.Size(), 8u);
	for (unsigned i = 0; i < 4; i++)
	{
		EXPECT_EQ(read->oldverts[i * 2], level->vertexes[i].p.X) << i;
		EXPECT_EQ(read->oldverts[i * 2 + 1], level->vertexes[i].p.Y) << i;
	}
	interpolator().DoInterpolations(0.5);
	interpolator().RestoreInterpolations();
	interpolator().ClearInterpolations();
	poly->interpolation = nullptr;

	// A wall part beyond the bottom, and a sector the map lacks: the level
	// loads without them.
	const struct
	{
		const char* what;
		const char* from;
		const char* to;
	} cases[] = {
		{ "part", "\"part\":1", "\"part\":5" },
		{ "sector", "\"sector\":0", "\"sector\":99" },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		interpolator().ClearInterpolations();
		level->sides[0].SetInterpolation(side_t::mid);
		room->SetInterpolation(sector_t::FloorScroll, false);
		json = Save();
		const size_t at = json.find(c.from);
		ASSERT_NE(at, std::string::npos) << json;
		json.replace(at, strlen(c.from), c.to);
		level->sides[0].textures[side_t::mid].interpolation = nullptr;
		room->interpolations[sector_t::FloorScroll] = nullptr;
		Load(json);
		EXPECT_EQ(interpolator().CountInterpolations(), 1);
		interpolator().DoInterpolations(0.5);
		interpolator().RestoreInterpolations();
	}
}

}
