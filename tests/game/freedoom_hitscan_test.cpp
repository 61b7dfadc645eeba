// Rays and hitscans on freedoom2's MAP01 as loaded for play: every ray from
// a room ends on the map's own geometry, and a shot along the
// longest free line finds an actor standing on it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "freedoom_map_fixture.h"
#include "game/flow/level_setup.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "simulation/actors/line_attack.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/line_trace.h"
#include "simulation/movement/trace.h"
#include "support/tempdir.h"
#include "utility/arguments.h"
#include "utility/render_style.h"
#include "world/actor.h"

namespace
{

class FreedoomHitscan : public gametest::FreedoomMapFixture
{
protected:
	// A bare actor of a marine's size standing at (x, y).
	AActor* Stand(double x, double y)
	{
		auto* mobj = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
		mobj->Level = &level;
		mobj->radius = 16;
		mobj->Height = 56;
		mobj->renderradius = -1;
		mobj->RenderStyle = LegacyRenderStyles[STYLE_Normal];
		mobj->Alpha = 1;
		mobj->flags &= ~(MF_NOSECTOR | MF_NOBLOCKMAP);
		mobj->pos.X = x;
		mobj->pos.Y = y;
		mobj->LinkToWorld(nullptr);
		P_FindFloorCeiling(mobj, 0);
		mobj->pos.Z = mobj->floorz;
		return mobj;
	}
};

// The distance from p to the segment of the line.
double DistanceToLine(const line_t* line, double x, double y)
{
	const double x1 = line->v1->fX(), y1 = line->v1->fY();
	const double dx = line->v2->fX() - x1, dy = line->v2->fY() - y1;
	double t = ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy);
	t = std::fmax(0., std::fmin(1., t));
	return std::hypot(x - (x1 + t * dx), y - (y1 + t * dy));
}

TEST_F(FreedoomHitscan, RaysFromARoomEndOnTheMapAndShotsFindActors)
{
	if (!MountFreedoom2())
	{
		GTEST_SKIP() << "freedoom2.wad is not installed";
	}
	level.MapName = "MAP01";
	P_SetupLevel(&level, 0, true);
	// Player starts need the game's classes; a spot 32 units in front of
	// the first one-sided wall of a room tall enough does as well.
	sector_t* sector = nullptr;
	DVector2 spot;
	for (const line_t& line : level.lines)
	{
		if (line.backsector != nullptr || line.frontsector == nullptr) continue;
		const double length = std::hypot(line.delta.X, line.delta.Y);
		if (length < 64) continue;
		// The front side lies to the right of the line's direction.
		spot = DVector2((line.v1->fX() + line.v2->fX()) / 2 + line.delta.Y / length * 32,
			(line.v1->fY() + line.v2->fY()) / 2 - line.delta.X / length * 32);
		sector_t* there = level.PointInSubsector(spot.X, spot.Y)->sector;
		if (there != line.frontsector) continue;
		if (there->ceilingplane.ZatPoint(spot.X, spot.Y) - there->floorplane.ZatPoint(spot.X, spot.Y) < 64) continue;
		sector = there;
		break;
	}
	ASSERT_NE(sector, nullptr) << "MAP01 has a room";
	const double eye = sector->floorplane.ZatPoint(spot.X, spot.Y) + 41;
	const TVector3<double> from(spot.X, spot.Y, eye);

	double longest = 0;
	DAngle longestAngle;
	for (int d = 0; d < 16; d++)
	{
		SCOPED_TRACE(d);
		const DAngle angle = DAngle::fromDeg(d * 22.5);
		FTraceResults results;
		ASSERT_TRUE(Trace(from, sector, P_AttackDirection(angle, DAngle::fromDeg(0.)), 8192, MF_SHOOTABLE,
			ML_BLOCKEVERYTHING_RAY | ML_BLOCKHITSCAN_RAY, nullptr, results))
			<< "the map is closed";
		ASSERT_EQ(results.HitType, TRACE_HitWall) << "a level ray meets a wall first";
		ASSERT_NE(results.HitLine, nullptr);
		EXPECT_LT(DistanceToLine(results.HitLine, results.HitPos.X, results.HitPos.Y), 1e-6) << "on the line hit";
		EXPECT_NEAR(results.HitPos.Z, eye, 1e-9);
		// The direction comes from the angle table, a hair off unit length.
		EXPECT_NEAR(results.Distance, std::hypot(results.HitPos.X - from.X, results.HitPos.Y - from.Y), 1e-4);
		EXPECT_TRUE(results.HitSector == results.HitLine->frontsector || results.HitSector == results.HitLine->backsector)
			<< "it ends in a sector of the line it hit";
		// Two-sided lines are hit only where their opening does not reach.
		if (results.HitLine->backsector != nullptr && results.Tier != TIER_Middle)
		{
			const sector_t* other = results.HitLine->frontsector == results.HitSector ? results.HitLine->backsector
																					 : results.HitLine->frontsector;
			const double floor = other->floorplane.ZatPoint(results.HitPos.X, results.HitPos.Y);
			const double ceiling = other->ceilingplane.ZatPoint(results.HitPos.X, results.HitPos.Y);
			EXPECT_TRUE(eye <= floor || eye >= ceiling) << "tier " << int(results.Tier);
		}
		if (results.Distance > longest)
		{
			longest = results.Distance;
			longestAngle = angle;
		}
	}
	ASSERT_GT(longest, 128) << "some room to shoot in";

	// An actor halfway along the longest free line stops a shot there.
	AActor* shooter = Stand(from.X, from.Y);
	AActor* target = Stand(from.X + longestAngle.Cos() * longest / 2, from.Y + longestAngle.Sin() * longest / 2);
	target->flags |= MF_SHOOTABLE;
	FTranslatedLineTarget victim;
	EXPECT_EQ(P_LineAttack(shooter, longestAngle, 8192, DAngle::fromDeg(0.), 0, NAME_Hitscan,
				  static_cast<PClassActor*>(nullptr), 0, &victim),
		nullptr)
		<< "no puff class, no puff";
	EXPECT_EQ(victim.linetarget, target);
	EXPECT_NEAR(victim.attackangle.Degrees(), longestAngle.Normalized180().Degrees(), 1e-6);
}

} // namespace
