// How a bot walks: whether a target can be walked to, stepping in the eight
// compass directions with doors opened and ledges jumped or avoided, and the
// choice of a new direction when the way is blocked.

#include <cmath>
#include <utility>

#include "level/gamedefs/key_locks.h"
#include "level/level_locals.h"
#include "simulation/movement/bots/bots.h"
#include "simulation/movement/path_traverse.h"
#include "simulation/movement/position_check.h"
#include "utility/dmath.h"
#include "utility/random.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/tic_command.h"
#include "simulation/movement/contact_calls.h"

static FRandom pr_botopendoor("BotOpenDoor");
static FRandom pr_botnewchasedir("BotNewChaseDir");
static FRandom pr_bottrywalk("BotTryWalk");

const double BotDirX[8] = { 1, 0.7071075439453125, 0, -0.7071075439453125, -1, -0.7071075439453125, 0,
	0.7071075439453125 };
const double BotDirY[8] = { 0, 0.7071075439453125, 1, 0.7071075439453125, 0, -0.7071075439453125, -1,
	-0.7071075439453125 };

namespace
{

enum : int
{
	DirEast = 0,
	DirNorth = 2,
	DirWest = 4,
	DirSouth = 6,
};

// The diagonals by (dy < 0) * 2 + (dx > 0).
constexpr int Diagonals[4] = { 3, 1, 5, 7 };

// The furthest a bot climbs or drops without jumping or refusing.
constexpr double MaxBotStep = 32;
// Fractions of the reachability trace count in these units, and each
// intercept is looked at a little before it.
constexpr double TraceScale = 1525.87890625;
constexpr double TraceBackOff = 0.00262144;

// Lines that block the walk: blocking, and the two block-everything kinds.
constexpr uint32_t LineWalkMask = 0xC005;
constexpr uint32_t LineTwoSided = 0x4;

constexpr int SpecialLockedRaise = 13;
constexpr int SpecialGenericDoor = 202;

int Opposite(int dir)
{
	return dir < BotDirNone ? (dir + 4) % 8 : BotDirNone;
}

double PlaneGap(const sector_t* sector, double x, double y)
{
	return sector->ceilingplane.ZatPoint(x, y) - sector->floorplane.ZatPoint(x, y);
}

} // namespace

bool DBot::Reachable(AActor* target)
{
	AActor* pawn = player->mo;
	if (target == pawn || target->Sector == nullptr || pawn->Sector == nullptr) return false;
	if (PlaneGap(target->Sector, target->pos.X, target->pos.Y) < pawn->Height) return false;

	sector_t* lastSector = pawn->Sector;
	double lastZ = lastSector->floorplane.ZatPoint(pawn->pos.X, pawn->pos.Y);
	const double estimate = pawn->Distance2D(target);
	const double startX = pawn->pos.X + pawn->Vel.X;
	const double startY = pawn->pos.Y + pawn->Vel.Y;
	bool reachable = true;

	FPathTraverse it(pawn->Level, startX, startY, target->pos.X, target->pos.Y, PT_ADDLINES | PT_ADDTHINGS);
	while (intercept_t* in = it.Next())
	{
		const double fraction = in->fraction - TraceBackOff;
		if (in->isline)
		{
			line_t* line = in->line;
			if ((line->flags & LineWalkMask) != LineTwoSided) return false;
			sector_t* next = line->frontsector == lastSector ? line->backsector : line->frontsector;
			if (next == nullptr) return false;
			const double x = startX + pawn->Vel.X * fraction;
			const double y = startY + pawn->Vel.Y * fraction;
			const double ceiling = next->ceilingplane.ZatPoint(x, y);
			const double floor = next->floorplane.ZatPoint(x, y);
			if (floor <= lastZ + MaxBotStep && !bglobal.IsDangerous(next) &&
				((ceiling == floor && line->special != 0) || ceiling - floor >= pawn->Height))
			{
				lastZ = floor;
				lastSector = next;
				continue;
			}
			return false;
		}
		AActor* thing = in->thing;
		if (fraction * TraceScale > estimate) return true;
		if (thing == pawn) continue;
		if (thing == target && thing->Sector != nullptr &&
			thing->Sector->floorplane.ZatPoint(thing->pos.X, thing->pos.Y) <= lastZ + MaxBotStep)
		{
			return true;
		}
		reachable = false;
	}
	return reachable;
}

void DBot::Roam(ticcmd_t* cmd)
{
	AActor* pawn = player->mo;
	AActor* target = dest.Get();
	if (target != nullptr && Reachable(target))
	{
		angle = pawn->AngleTo(target);
	}
	else if (pawn->movedir < BotDirNone)
	{
		// Turn by an eighth towards the direction the walk goes.
		const int32_t offset = int32_t((DegreesToBAM(angle) & 0xE0000000u) - uint32_t(pawn->movedir) * 0x20000000u);
		if (offset > 0) angle -= 45;
		else if (offset < 0) angle += 45;
	}
	if (--pawn->movecount < 0 || !Move(cmd)) NewChaseDir(cmd);
}

bool DBot::Move(ticcmd_t* cmd)
{
	AActor* pawn = player->mo;
	if (pawn->movedir >= BotDirNone)
	{
		pawn->movedir = BotDirNone;
		return false;
	}
	const double x = pawn->pos.X + 8 * BotDirX[pawn->movedir];
	const double y = pawn->pos.Y + 8 * BotDirY[pawn->movedir];
	if (bglobal.CleanAhead(pawn, x, y, cmd))
	{
		cmd->ucmd.forwardmove = 12800;
		return true;
	}
	if (specialhits.Size() == 0) return false;

	pawn->movedir = BotDirNone;
	int good = 0;
	while (specialhits.Size() > 0)
	{
		line_t* line = specialhits.Last().line;
		specialhits.Pop();
		// A lock the bot has no key for is not worth trying; the refusal is
		// still announced when the bot is the one being watched.
		if (line->special == SpecialLockedRaise && !P_CheckKeys(pawn, line->args[3], false, false)) continue;
		if (line->special == SpecialGenericDoor && !P_CheckKeys(pawn, line->args[4], false, false)) continue;
		if (ContactCalls.TestActivateLine(line, pawn, 0, SPAC_Use, nullptr) || ContactCalls.TestActivateLine(line, pawn, 0, SPAC_Push, nullptr))
		{
			good |= line == pawn->BlockingLine ? 1 : 2;
		}
	}
	if (good != 0 && ((pr_botopendoor() >= 203) ^ (good & 1)))
	{
		cmd->ucmd.buttons |= BotButtonUse;
		cmd->ucmd.forwardmove = 12800;
		return true;
	}
	return false;
}

bool DBot::TryWalk(ticcmd_t* cmd)
{
	if (!Move(cmd)) return false;
	player->mo->movecount = int16_t(pr_bottrywalk() & 60);
	return true;
}

void DBot::NewChaseDir(ticcmd_t* cmd)
{
	AActor* target = dest.Get();
	if (target == nullptr)
	{
		dest = nullptr;
		return;
	}
	AActor* pawn = player->mo;
	const int olddir = pawn->movedir;
	const int turnaround = Opposite(olddir);

	DVector2 delta(target->pos.X - pawn->pos.X, target->pos.Y - pawn->pos.Y);
	if (pawn->Level != nullptr && target->Sector != nullptr && pawn->Sector != nullptr &&
		target->Sector->PortalGroup != pawn->Sector->PortalGroup)
	{
		const DVector2 shift = pawn->Level->Displacement(target->Sector->PortalGroup, pawn->Sector->PortalGroup);
		delta.X += shift.X;
		delta.Y += shift.Y;
	}
	int d1 = delta.X > 10 ? DirEast : delta.X < -10 ? DirWest : BotDirNone;
	int d2 = delta.Y < -10 ? DirSouth : delta.Y > 10 ? DirNorth : BotDirNone;

	if (d1 != BotDirNone && d2 != BotDirNone)
	{
		pawn->movedir = uint8_t(Diagonals[(delta.Y < 0) * 2 + (delta.X > 0)]);
		if (pawn->movedir != turnaround && TryWalk(cmd)) return;
	}

	// Mostly the longer leg first.
	if (pr_botnewchasedir() > 200 || std::fabs(delta.Y) > std::fabs(delta.X)) std::swap(d1, d2);
	if (d1 == turnaround) d1 = BotDirNone;
	if (d2 == turnaround) d2 = BotDirNone;

	for (int dir : { d1, d2 })
	{
		if (dir == BotDirNone) continue;
		pawn->movedir = uint8_t(dir);
		if (TryWalk(cmd)) return;
	}
	if (olddir != BotDirNone)
	{
		pawn->movedir = uint8_t(olddir);
		if (TryWalk(cmd)) return;
	}
	if (pr_botnewchasedir() & 1)
	{
		for (int dir = 0; dir <= 7; dir++)
		{
			if (dir == turnaround) continue;
			pawn->movedir = uint8_t(dir);
			if (TryWalk(cmd)) return;
		}
	}
	else
	{
		for (int dir = 7; dir >= 0; dir--)
		{
			if (dir == turnaround) continue;
			pawn->movedir = uint8_t(dir);
			if (TryWalk(cmd)) return;
		}
	}
	if (turnaround != BotDirNone)
	{
		pawn->movedir = uint8_t(turnaround);
		if (TryWalk(cmd)) return;
	}
	pawn->movedir = BotDirNone;
}

bool FCajunMaster::CleanAhead(AActor* thing, double x, double y, ticcmd_t* cmd)
{
	FCheckPosition tm;
	if (!SafeCheckPosition(thing, x, y, tm)) return false;
	if (thing->flags & MF_NOCLIP) return true;
	if (tm.ceilingz - tm.floorz < thing->Height) return false;
	if (thing->flags & MF_MISSILE) return true;

	const double floor = thing->Sector->floorplane.ZatPoint(x, y);
	if (tm.floorz > floor + MaxBotStep) return false;
	if (tm.floorz > floor + thing->MaxStepHeight && cmd != nullptr) cmd->ucmd.buttons |= BotButtonJump;
	if (!(thing->flags & MF_TELEPORT) &&
		(tm.ceilingz < thing->pos.Z + thing->Height || tm.floorz - thing->pos.Z > thing->MaxStepHeight))
	{
		return false;
	}
	if (!(thing->flags & (MF_DROPOFF | MF_FLOAT)) && tm.floorz - tm.dropoffz > thing->MaxDropOffHeight) return false;
	return true;
}
