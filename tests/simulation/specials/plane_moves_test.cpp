// Sector movers: their plane slots and interpolations, one plane step with
// its crush rules, the planes linked to a moving one, and the neighbour
// searches the starters use.
#include <gtest/gtest.h>

#include "level/game_serializer.h"

#include <cfloat>
#include <set>
#include <memory>
#include <utility>
#include <vector>

#include "console/cvars.h"
#include "level/interpolations.h"
#include "level/terrain.h"
#include "objects/serializer.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "simulation/movement/sector_heights.h"
#include "simulation/specials/movers/linked_sectors.h"
#include "simulation/specials/movers/sector_effect.h"
#include "simulation/specials/movers/sector_queries.h"
#include "support/level_kit.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"
#include "specials_support.h"
#include "level/wall_light.h"

using namespace testsupport;

namespace
{

class PlaneMoveTest : public actortest::ActorWorld
{
protected:
	void TearDown() override
	{
		kit.reset();
		ActorWorld::TearDown();
	}

	// A solid, shootable block one unit lower than the room, standing in
	// the middle of room index: any plane that closes on it is blocked.
	AActor* Jam(int index)
	{
		if (jamClass == nullptr)
		{
			jamClass = Derive("PlaneJam");
			AActor* defaults = Defaults(jamClass);
			defaults->flags |= MF_SOLID | MF_SHOOTABLE;
			defaults->radius = 16;
			defaults->Height = 127;
			defaults->health = 1000;
		}
		return kit->Place(jamClass, index, index * 128 + 64, 64);
	}

	void Unjam(AActor* jam)
	{
		jam->Destroy();
	}

	// Rooms in a row at floor 0, ceiling 128, each shared line facing the
	// next room.
	FLevelLocals* Rooms(int count, MapBuilder::Format format = MapBuilder::Hexen)
	{
		kit.reset();
		kit = std::make_unique<LevelKit>(format);
		kit->map.chain(count, 128, 0, {}, true);
		FLevelLocals* built = kit->Build();
		if (built != nullptr)
		{
			// Actors placed in the rooms link into them.
			ChainNodes(*kit, count, 128);
		}
		return built;
	}

	std::unique_ptr<LevelKit> kit;
	PClassActor* jamClass = nullptr;
};

double FloorHeight(const sector_t* s)
{
	return -s->floorplane.D;
}

}

TEST_F(PlaneMoveTest, FloorStepsReachTheirDestinationExactly)
{
	ASSERT_NE(Rooms(1), nullptr);
	sector_t* s = kit->Sector(0);
	// Lowering by 8 toward -5: the step passes it and ends on it.
	EXPECT_EQ(s->MoveFloor(8, 5, -1, -1, false), EMoveOutcome::Arrived);
	EXPECT_EQ(FloorHeight(s), -5);
	EXPECT_EQ(s->GetPlaneTexZ(sector_t::floor), -5);
	EXPECT_EQ(s->MoveFloor(8, s->floorplane.D, -1, -1, false), EMoveOutcome::Arrived);
	EXPECT_EQ(s->MoveFloor(2, -20, -1, 1, false), EMoveOutcome::Moving);
	EXPECT_EQ(FloorHeight(s), -3);
	EXPECT_EQ(s->MoveFloor(2, -20, -1, 0, false), EMoveOutcome::Moving) << "no direction changes nothing";
	EXPECT_EQ(FloorHeight(s), -3);
}

TEST_F(PlaneMoveTest, CrushingFloorKeepsItsStepUnlessHexenRules)
{
	ASSERT_NE(Rooms(1), nullptr);
	sector_t* s = kit->Sector(0);
	Jam(0);
	for (int tic = 1; tic <= 3; tic++)
	{
		EXPECT_EQ(s->MoveFloor(4, -100, 10, 1, false), EMoveOutcome::Blocked) << tic;
		EXPECT_EQ(FloorHeight(s), 4 * tic) << "a crushing floor is never put back";
	}
	const double start = s->floorplane.D;
	EXPECT_EQ(s->MoveFloor(4, -100, 10, 1, true), EMoveOutcome::Blocked);
	EXPECT_EQ(s->floorplane.D, start) << "the Hexen rule undoes every step";
	EXPECT_EQ(s->MoveFloor(4, -100, -1, 1, false), EMoveOutcome::Blocked);
	EXPECT_EQ(s->floorplane.D, start) << "a floor that does not crush goes back";
	EXPECT_EQ(s->GetPlaneTexZ(sector_t::floor), 12);
}

TEST_F(PlaneMoveTest, FlatFloorStopsAtTheCeilingUnlessAllowedToPass)
{
	ASSERT_NE(Rooms(1), nullptr);
	sector_t* s = kit->Sector(0);
	EXPECT_EQ(s->MoveFloor(500, -200, -1, 1, false), EMoveOutcome::Arrived);
	EXPECT_EQ(FloorHeight(s), 128);
	s->floorplane.D = 0;
	kit->level->i_compatflags2 = 0x2;
	EXPECT_EQ(s->MoveFloor(500, -200, -1, 1, false), EMoveOutcome::Arrived);
	EXPECT_EQ(FloorHeight(s), 200);
	// A ceiling lowering onto a floor stops on it likewise.
	kit->level->i_compatflags2 = 0;
	s->floorplane.D = -64;
	EXPECT_EQ(s->MoveCeiling(500, 0, -1, -1, false), EMoveOutcome::Arrived);
	EXPECT_EQ(s->ceilingplane.D, 64);
}

TEST_F(PlaneMoveTest, CeilingCrushRules)
{
	ASSERT_NE(Rooms(1), nullptr);
	sector_t* s = kit->Sector(0);
	AActor* jam = Jam(0);
	EXPECT_EQ(s->MoveCeiling(8, 0, 10, -1, false), EMoveOutcome::Blocked);
	EXPECT_EQ(s->ceilingplane.D, 120) << "a crushing ceiling keeps pressing";
	EXPECT_EQ(s->MoveCeiling(8, 0, -1, -1, false), EMoveOutcome::Blocked);
	EXPECT_EQ(s->ceilingplane.D, 120);
	// Landing exactly on the destination while crushing stays there; a
	// step that would pass it goes back and arrives all the same.
	Unjam(jam);
	EXPECT_EQ(s->MoveCeiling(8, 112, 10, -1, false), EMoveOutcome::Arrived);
	EXPECT_EQ(s->ceilingplane.D, 112);
	jam = Jam(0);
	jam->Height = 111;
	EXPECT_EQ(s->MoveCeiling(8, 110, 10, -1, false), EMoveOutcome::Arrived);
	EXPECT_EQ(s->ceilingplane.D, 112);
	// A rising ceiling never crushes: nothing under it holds it.
	EXPECT_EQ(s->MoveCeiling(8, 200, 10, 1, false), EMoveOutcome::Moving);
	EXPECT_EQ(s->ceilingplane.D, 120);
}

TEST_F(PlaneMoveTest, FailingAttachmentsHoldThePlane)
{
	ASSERT_NE(Rooms(3), nullptr);
	sector_t* control = kit->Sector(0);
	sector_t* linked = kit->Sector(1);
	sector_t* beside = kit->Sector(2);
	control->e->FloorLinks.Push({ linked, LINK_FLOOR });
	// A 3D middle texture carried by the floor, and an actor in the linked
	// sector that the rising floor cannot lift.
	control->e->Midtex.Floor.attachedSectors.Push(beside);
	AActor* jam = Jam(1);
	EXPECT_EQ(control->MoveFloor(8, -64, -1, 1, false), EMoveOutcome::Blocked);
	EXPECT_EQ(FloorHeight(control), 0);
	EXPECT_EQ(FloorHeight(linked), 0) << "the linked plane was put back";
	Unjam(jam);
	EXPECT_EQ(control->MoveFloor(8, -64, -1, 1, false), EMoveOutcome::Moving);
	EXPECT_EQ(FloorHeight(control), 8);
	EXPECT_EQ(FloorHeight(linked), 8);
}

TEST_F(PlaneMoveTest, MoversHoldTheirSlotsAndInterpolations)
{
	ASSERT_NE(Rooms(1), nullptr);
	sector_t* s = kit->Sector(0);
	EXPECT_FALSE(PlaneMoving(s, sector_t::floor));
	auto* floor = CreateMover<DMovingFloor>(s);
	ASSERT_NE(floor, nullptr);
	EXPECT_EQ(s->floordata, floor);
	EXPECT_TRUE(PlaneMoving(s, sector_t::floor));
	EXPECT_EQ(floor->Level, kit->level.get());
	EXPECT_EQ(floor->m_Interpolation, s->interpolations[sector_t::FloorMove]);
	EXPECT_EQ(floor->m_Interpolation->refcount, 1);
	auto* ceiling = CreateMover<DMovingCeiling>(s, true);
	auto* other = CreateMover<DMovingCeiling>(s, false);
	EXPECT_EQ(s->ceilingdata, other);
	EXPECT_EQ(other->m_Interpolation, nullptr);
	ceiling->Destroy();
	EXPECT_EQ(s->ceilingdata, other) << "a mover frees only its own slot";
	ASSERT_NE(s->interpolations[sector_t::CeilingMove], nullptr);
	EXPECT_EQ(s->interpolations[sector_t::CeilingMove]->refcount, 0) << "its last holder let it go";
	floor->Destroy();
	EXPECT_EQ(s->floordata, nullptr);
	// The planes stand still: the next frame ends both interpolations.
	kit->level->interpolator.DoInterpolations(0.5);
	kit->level->interpolator.RestoreInterpolations();
	EXPECT_EQ(s->interpolations[sector_t::FloorMove], nullptr);
	EXPECT_EQ(s->interpolations[sector_t::CeilingMove], nullptr);
	EXPECT_FALSE(PlaneMoving(s, sector_t::floor));
	// A slot whose object is marked for destruction reads as free.
	s->floordata = other;
	other->Flags |= FlagDestroyed;
	EXPECT_FALSE(PlaneMoving(s, sector_t::floor));
	EXPECT_EQ(s->floordata, nullptr);
	other->Flags &= ~FlagDestroyed;
	s->planes[sector_t::floor].Flags |= 2;
	EXPECT_TRUE(PlaneMoving(s, sector_t::floor)) << "a blocked plane is busy";
}

TEST_F(PlaneMoveTest, NeighbourSearches)
{
	ASSERT_NE(Rooms(3), nullptr);
	sector_t* middle = kit->Sector(1);
	kit->Sector(0)->floorplane.D = 16;   // floor -16
	kit->Sector(2)->floorplane.D = 16;   // floor -16 as well
	kit->Sector(0)->ceilingplane.D = 96;
	kit->Sector(2)->ceilingplane.D = 160;
	vertex_t* v = nullptr;
	EXPECT_EQ(middle->FindLowestFloorSurrounding(&v), -16);
	// Sector 0 comes first in the middle room's line list.
	const line_t* first = nullptr;
	for (int i = 0; i < middle->LinesCount && first == nullptr; i++)
	{
		if (middle->Lines[i]->backsector != nullptr) first = middle->Lines[i];
	}
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(v, first->v1) << "the first of two equal neighbours";
	EXPECT_EQ(middle->FindHighestFloorSurrounding(), -16);
	EXPECT_EQ(middle->FindLowestCeilingSurrounding(), 96);
	EXPECT_EQ(middle->FindHighestCeilingSurrounding(), 160);
	EXPECT_EQ(middle->FindNextLowestFloor(), -16);
	EXPECT_EQ(middle->FindNextHighestFloor(), 0) << "no higher neighbour: the own floor";
	EXPECT_EQ(middle->FindNextHighestCeiling(), 160);
	EXPECT_EQ(middle->FindNextLowestCeiling(), 96);
	EXPECT_EQ(middle->FindModelFloorSector(-16), kit->Sector(first->frontsector == middle ? 2 : 0));
	EXPECT_EQ(middle->FindModelCeilingSector(160), kit->Sector(2));
	EXPECT_EQ(middle->FindModelFloorSector(-15), nullptr);
	// A neighbour linked to the floor is passed over.
	kit->Sector(2)->floorplane.D = -32;
	EXPECT_EQ(middle->FindNextHighestFloor(), 32);
	middle->e->FloorLinks.Push({ kit->Sector(2), LINK_FLOOR });
	EXPECT_EQ(middle->FindNextHighestFloor(), 0);
	EXPECT_EQ(kit->Sector(0)->FindHighestFloorSurrounding(), 0);

	ASSERT_NE(Rooms(1), nullptr);
	EXPECT_EQ(kit->Sector(0)->FindHighestFloorSurrounding(), -FLT_MAX) << "no neighbours";
	EXPECT_EQ(kit->Sector(0)->FindLowestCeilingSurrounding(), FLT_MAX);
	EXPECT_EQ(kit->Sector(0)->FindLowestFloorSurrounding(), 0);
}

TEST_F(PlaneMoveTest, LinkedPlanesFollowTheControl)
{
	ASSERT_NE(Rooms(4), nullptr);
	FLevelLocals* level = kit->level.get();
	sector_t* control = kit->Sector(0);
	level->tagManager.AddSectorTag(1, 5);
	level->tagManager.AddSectorTag(2, 6);
	level->tagManager.AddSectorTag(0, 7);
	level->tagManager.AddSectorTag(3, 7);
	level->tagManager.HashTags();
	EXPECT_TRUE(P_AddSectorLinks(control, 5, 0, 5));
	EXPECT_EQ(control->MoveFloor(8, -100, -1, 1, false), EMoveOutcome::Moving);
	EXPECT_EQ(FloorHeight(kit->Sector(1)), -8) << "a mirrored link moves the other way";
	EXPECT_TRUE(control->IsLinked(kit->Sector(1), false));
	EXPECT_FALSE(control->IsLinked(kit->Sector(1), true));

	// Requests that reduce to nothing are refused and remove nothing.
	EXPECT_FALSE(P_AddSectorLinks(control, 5, 0, 4));
	EXPECT_EQ(control->e->FloorLinks.Size(), 1u);
	EXPECT_TRUE(P_AddSectorLinks(control, 6, 1, 6));
	ASSERT_EQ(control->e->CeilingLinks.Size(), 1u);
	EXPECT_EQ(control->e->CeilingLinks[0].Type, 2);
	EXPECT_TRUE(P_AddSectorLinks(control, 6, 1, 1));
	ASSERT_EQ(control->e->CeilingLinks.Size(), 1u);
	EXPECT_EQ(control->e->CeilingLinks[0].Type, 3);
	// A tag the control carries itself: its own floor is left out.
	EXPECT_TRUE(P_AddSectorLinks(control, 7, 0, 1));
	EXPECT_EQ(control->e->FloorLinks.Size(), 2u);
	EXPECT_EQ(control->e->FloorLinks.Last().Sector, kit->Sector(3));
	EXPECT_TRUE(P_AddSectorLinks(control, 99, 0, 1)) << "no sector carries the tag";
	EXPECT_EQ(control->e->FloorLinks.Size(), 2u);
	// Removing by tag.
	EXPECT_TRUE(P_AddSectorLinks(control, 5, 0, 0));
	EXPECT_EQ(control->e->FloorLinks.Size(), 1u);
	// A moving control plane takes no links.
	CreateMover<DMovingFloor>(control);
	EXPECT_FALSE(P_AddSectorLinks(control, 5, 0, 1));
}

TEST_F(PlaneMoveTest, ClosedLinkedSectorRisesCeilingFirst)
{
	ASSERT_NE(Rooms(2), nullptr);
	sector_t* control = kit->Sector(0);
	sector_t* closed = kit->Sector(1);
	closed->ceilingplane.D = 0;
	closed->SetPlaneTexZ(sector_t::ceiling, 0);
	control->e->FloorLinks.Push({ closed, 3 });
	EXPECT_EQ(control->MoveFloor(8, -64, -1, 1, false), EMoveOutcome::Moving);
	EXPECT_EQ(FloorHeight(closed), 8);
	EXPECT_EQ(closed->ceilingplane.D, 8);
	EXPECT_EQ(control->MoveFloor(8, 64, -1, -1, false), EMoveOutcome::Moving);
	EXPECT_EQ(FloorHeight(closed), 0);
	EXPECT_EQ(closed->ceilingplane.D, 0);
	// A linked floor that would pass its ceiling fails the step.
	control->e->FloorLinks[0].Type = 1;
	EXPECT_EQ(control->MoveFloor(8, -64, -1, 1, false), EMoveOutcome::Blocked);
	EXPECT_EQ(FloorHeight(closed), 0);
	EXPECT_EQ(FloorHeight(control), 0);
}

TEST_F(PlaneMoveTest, ScriptMethods)
{
	ASSERT_NE(Rooms(1), nullptr);
	sector_t* s = kit->Sector(0);
	VMNativeFunction* native = NativeEntry("_Sector", "MoveFloor");
	ASSERT_NE(native, nullptr);
	const auto call = [&](void* self, double speed, double dest, int direction) {
		VMValue params[] = { VMValue(self), VMValue(speed), VMValue(dest), VMValue(-1), VMValue(direction),
			VMValue(0), VMValue(0) };
		int result = -1;
		VMReturn ret(&result);
		VMCall(native, params, 7, &ret, 1);
		return result;
	};
	EXPECT_EQ(call(s, 4, -16, 1), 0);
	AActor* jam = Jam(0);
	EXPECT_EQ(call(s, 4, -16, 1), 1);
	Unjam(jam);
	EXPECT_EQ(call(s, 40, -16, 1), 2);
	EXPECT_EQ(FloorHeight(s), 16);
	try
	{
		call(nullptr, 4, 0, 1);
		ADD_FAILURE() << "a null sector moved";
	}
	catch (const CVMAbortException& error)
	{
		EXPECT_NE(std::string(error.GetMessage()).find("In function parameter \"self\""), std::string::npos);
	}
	EXPECT_NE(actortest::FindNativeRecord("DSectorEffect", "GetSector"), nullptr);
	EXPECT_NE(actortest::FindNativeRecord("_Sector", "isLinked"), nullptr);
}

TEST_F(PlaneMoveTest, PlaneLightsAreNotLimitedToALightLevel)
{
	ASSERT_NE(Rooms(1), nullptr);
	sector_t* s = kit->Sector(0);
	s->lightlevel = 200;
	s->planes[sector_t::floor].Light = 100;
	EXPECT_EQ(s->GetFloorLight(), 300);
	s->planes[sector_t::floor].Flags |= 1;
	EXPECT_EQ(s->GetFloorLight(), 100) << "absolute";
	s->planes[sector_t::ceiling].Light = 40000;
	EXPECT_EQ(s->GetCeilingLight(), 32767);
}

TEST_F(PlaneMoveTest, ClosestPointOfTheOutline)
{
	ASSERT_NE(Rooms(2), nullptr);
	sector_t* room = kit->Sector(0);
	const struct
	{
		double x, y, outX, outY;
	} cases[] = { { 64, 20, 64, 0 }, { -50, 64, 0, 64 }, { 200, -50, 128, 0 }, { 64, 64, 0, 64 } };
	for (const auto& c : cases)
	{
		DVector2 out;
		room->ClosestPoint(DVector2(c.x, c.y), out);
		EXPECT_EQ(out.X, c.outX) << c.x << "," << c.y;
		EXPECT_EQ(out.Y, c.outY) << c.x << "," << c.y;
	}
	// A zero-length line is its first vertex.
	line_t* line = room->Lines[0];
	vertex_t* second = line->v2;
	line->v2 = line->v1;
	EXPECT_EQ(P_ClosestPointOnLine(line, DVector2(500, 500)).X, line->v1->fX());
	line->v2 = second;
	// A sector without lines has no outline.
	const int count = room->LinesCount;
	room->LinesCount = 0;
	DVector2 out(7, 7);
	room->ClosestPoint(DVector2(64, 64), out);
	EXPECT_EQ(out.X, 0);
	EXPECT_EQ(out.Y, 0);
	room->LinesCount = count;
}

TEST_F(PlaneMoveTest, ForceFieldsColoursAndFog)
{
	ASSERT_NE(Rooms(2), nullptr);
	sector_t* room = kit->Sector(0);
	line_t* join = nullptr;
	line_t* wall = nullptr;
	for (int i = 0; i < room->LinesCount; i++)
	{
		(room->Lines[i]->backsector != nullptr ? join : wall) = room->Lines[i];
	}
	ASSERT_NE(join, nullptr);
	for (line_t* line : { join, wall })
	{
		line->special = 33;
		line->flags |= 0x1 | 0x8000 | 0x20;
		for (side_t* side : line->sidedef)
		{
			if (side != nullptr) side->SetTexture(side_t::mid, FTextureID(5));
		}
	}
	VMNativeFunction* remove = NativeEntry("_Sector", "RemoveForceField");
	ASSERT_NE(remove, nullptr);
	VMValue self[] = { VMValue(room) };
	VMCall(remove, self, 1, nullptr, 0);
	EXPECT_EQ(join->special, 0);
	EXPECT_EQ(join->flags & (0x1 | 0x8000 | 0x20), 0x20u) << "only the blocking goes";
	EXPECT_TRUE(join->sidedef[0]->GetTexture(side_t::mid).isNull());
	EXPECT_TRUE(join->sidedef[1]->GetTexture(side_t::mid).isNull());
	EXPECT_EQ(wall->special, 33) << "a one-sided line is no force field";

	const auto call = [&](const char* name, std::vector<VMValue> params) {
		VMNativeFunction* native = NativeEntry("_Sector", name);
		ASSERT_NE(native, nullptr) << name;
		VMCall(native, params.data(), int(params.size()), nullptr, 0);
	};
	call("SetColor", { VMValue(room), VMValue(0x102030), VMValue(40) });
	call("SetFade", { VMValue(room), VMValue(0x405060) });
	call("SetFogDensity", { VMValue(room), VMValue(70000) });
	EXPECT_EQ(room->Colormap.LightColor, 0x102030u);
	EXPECT_EQ(room->Colormap.Desaturation, 40);
	EXPECT_EQ(room->Colormap.FadeColor, 0x405060u);
	EXPECT_EQ(room->Colormap.FogDensity, 70000 & 0xFFFF) << "16 bits";

	// The remaining queries answer through their script names.
	for (const char* name : { "GetFloorLight", "GetCeilingLight", "GetSpecial", "SetSpecial", "TransferSpecial",
			 "GetTerrain", "GetFloorTerrain", "GetFriction", "CheckPortalPlane", "NextSpecialSector",
			 "HighestCeilingAt", "LowestFloorAt", "NextHighestCeilingAt", "NextLowestFloorAt" })
	{
		EXPECT_NE(actortest::FindNativeRecord("_Sector", name), nullptr) << name;
	}
	VMNativeFunction* friction = NativeEntry("_Sector", "GetFriction");
	room->Flags |= SECF_FRICTION;
	room->friction = 0.5;
	room->movefactor = 0.25;
	double results[2] = { 0, 0 };
	VMReturn ret[2] = { VMReturn(&results[0]), VMReturn(&results[1]) };
	VMValue params[] = { VMValue(room), VMValue(0) };
	EXPECT_EQ(VMCall(friction, params, 2, ret, 2), 2);
	EXPECT_EQ(results[0], 0.5);
	EXPECT_EQ(results[1], 0.25);
}

TEST_F(PlaneMoveTest, SpritesBrightenNearGlowingFloors)
{
	ASSERT_NE(Rooms(1), nullptr);
	sector_t* room = kit->Sector(0);
	TexMan.Init();
	const auto add = [](const char* name, bool glowing, int height) {
		auto texture = std::make_unique<FGameTexture>(name, ETextureType::Flat);
		if (glowing) texture->SetFlags(GTex_Glowing);
		texture->SetGlowHeight(height);
		return TexMan.AddGameTexture(std::move(texture));
	};
	const FTextureID plain = add("PLAINFLT", false, 0), frame = add("GLOWFRM", true, 32);
	const FTextureID own = add("OWNGLOW", true, 16), dull = add("DULLFRM", false, 0);
	TexMan.SetTranslation(plain, frame);
	TexMan.SetTranslation(own, dull);
	const struct
	{
		uint32_t color;
		float height;
		FTextureID texture;
		double z;
		int light;
	} cases[] = {
		{ 0xFF0000, 64, plain, 0, 177 },
		{ 0xFF0000, 64, plain, 64, 100 },
		{ 0xFF0000, 64, plain, 32, 138 },
		{ 0xFF0000, 64, plain, -10, 177 },
		{ 0xFFFFFFFF, 64, plain, 0, 100 },
		// The texture's glow: the current frame of an animated flat...
		{ 0, 0, plain, 0, 177 },
		{ 0, 0, plain, 32, 100 },
		// ...unless the flat glows itself.
		{ 0, 0, own, 8, 138 },
		{ 0, 0, dull, 0, 100 },
	};
	for (const auto& c : cases)
	{
		room->planes[sector_t::floor].GlowColor = c.color;
		room->planes[sector_t::floor].GlowHeight = c.height;
		room->SetTexture(sector_t::floor, c.texture);
		EXPECT_EQ(room->CheckSpriteGlow(100, DVector3(64, 64, c.z)), c.light) << c.color << " " << c.z;
	}
}

TEST_F(PlaneMoveTest, SmallQueriesAtTheirEdges)
{
	ASSERT_NE(Rooms(2), nullptr);
	sector_t* room = kit->Sector(0);

	// A terrain without friction of its own leaves the plain values.
	const unsigned terrainCount = Terrains.Size();
	Terrains.Push(FTerrainDef());
	room->terrainnum[sector_t::floor] = int(terrainCount);
	double movefactor = 0;
	EXPECT_EQ(GetFriction(room, sector_t::floor, &movefactor), 0.90625);
	EXPECT_EQ(movefactor, 0.03125);
	Terrains.Resize(terrainCount);
	room->terrainnum[sector_t::floor] = -1;

	// The lowest lower texture around; none found: texture 0's height.
	TexMan.Init();
	auto tall = std::make_unique<FGameTexture>("TALLWALL", ETextureType::Wall);
	const FGameTexture* nullTexture = TexMan.GetGameTexture(FTextureID(0));
	const double nullHeight = nullTexture != nullptr ? nullTexture->GetDisplayHeight() : 0;
	EXPECT_EQ(room->FindShortestTextureAround(), nullHeight);
	const FTextureID id = TexMan.AddGameTexture(std::move(tall));
	for (int i = 0; i < room->LinesCount; i++)
	{
		for (side_t* side : room->Lines[i]->sidedef)
		{
			if (side != nullptr && room->Lines[i]->backsector != nullptr) side->SetTexture(side_t::bottom, id);
		}
	}
	EXPECT_EQ(room->FindShortestTextureAround(), TexMan.GetGameTexture(id)->GetDisplayHeight());

	// A vertex between two flat rooms of one height holds no heights.
	vertex_t* shared = nullptr;
	for (vertex_t& v : kit->level->vertexes)
	{
		if (v.fX() == 128 && v.fY() == 0) shared = &v;
	}
	ASSERT_NE(shared, nullptr);
	shared->sectors.Clear();
	shared->sectors.Push(kit->Sector(0));
	shared->sectors.Push(kit->Sector(1));
	shared->heightlist.Resize(4);
	shared->RecalcVertexHeights();
	EXPECT_EQ(shared->numheights, 0);
	kit->Sector(1)->floorplane.D = -16;
	shared->RecalcVertexHeights();
	EXPECT_EQ(shared->numheights, 3);

	// An absolute middle light on a vertical wall keeps the wall's shade.
	kit->level->vertwallshade = 16;
	line_t* vertical = nullptr;
	for (int i = 0; i < room->LinesCount && vertical == nullptr; i++)
	{
		if (room->Lines[i]->delta.X == 0) vertical = room->Lines[i];
	}
	ASSERT_NE(vertical, nullptr);
	side_t* wall = vertical->sidedef[0];
	wall->Flags = uint16_t(WALLF_ABSLIGHTING_TIER << side_t::mid);
	wall->TierLights[side_t::mid] = 160;
	EXPECT_EQ(wall->GetLightLevel(false, 100, side_t::mid, false, nullptr), 176);
	const struct
	{
		int set, stored;
	} contrasts[] = { { -1, 1 }, { 5, 2 }, { 0, 0 }, { 2, 2 } };
	// The limits are kept by the change callback, which the program's
	// start-up turns on.
	const bool callbacks = FBaseCVar::m_UseCallback;
	FBaseCVar::m_UseCallback = true;
	for (const auto& c : contrasts)
	{
		r_fakecontrast = c.set;
		EXPECT_EQ(*r_fakecontrast, c.stored) << c.set;
	}
	r_fakecontrast = 1;
	FBaseCVar::m_UseCallback = callbacks;

	// A saved mover names its sector before its interpolation.
	auto* mover = CreateMover<DMovingFloor>(room);
	FDoomSerializer writer(kit->level.get());
	ASSERT_TRUE(writer.OpenWriter());
	writer.BeginObject("mover");
	mover->Serialize(writer);
	writer.EndObject();
	const std::string text = writer.GetOutput();
	writer.Close();
	const size_t sectorKey = text.find("\"sector\""), interpolationKey = text.find("\"interpolation\"");
	ASSERT_NE(sectorKey, std::string::npos) << text;
	ASSERT_NE(interpolationKey, std::string::npos) << text;
	EXPECT_LT(sectorKey, interpolationKey);
	mover->Destroy();

	// Without lines the searches answer the sector's own planes.
	room->LinesCount = 0;
	EXPECT_EQ(room->FindLowestFloorSurrounding(), 0);
	EXPECT_EQ(room->FindNextHighestCeiling(), 128);
}
