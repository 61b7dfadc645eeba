// How a bot turns, aims and decides to shoot: a reaction delay, an aim
// that sweeps across hitscan targets, leading for projectiles, and a test
// shot that keeps explosive weapons from blowing the bot up.

#include <cmath>

#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "simulation/movement/bots/bot_weapons.h"
#include "simulation/movement/bots/bots.h"
#include "simulation/movement/position_check.h"
#include "simulation/movement/sight.h"
#include "utility/dmath.h"
#include "utility/random.h"
#include "world/actor.h"
#include "world/actor_info.h"
#include "world/player.h"
#include "world/tic_command.h"

static FRandom pr_botdofire("BotDoFire");

namespace
{

constexpr double MaxTurn = 15;
constexpr double MaxTurnUpClose = 3;
constexpr double TurnDivisor = 3;
constexpr double CloseEnoughAngle = 5;
constexpr double MeleeRange = 256;
// An explosive shot must fly this far clear of the bot.
constexpr double SafeRocketDistance = 140;

// The difference of two angles in degrees, in [-180, 180) through the
// 32-bit binary angle, as every peer computes it.
double AngleDiff(double a, double b)
{
	return DAngle::fromDeg(a - b).Normalized180().Degrees();
}

// The class named, when it exists and is an actor class; no error when it
// does not.
PClassActor* FindActorClassQuietly(const char* name)
{
	PClass* cls = PClass::FindClass(name);
	return cls != nullptr && cls->IsDescendantOf(RUNTIME_CLASS(AActor)) ? static_cast<PClassActor*>(cls) : nullptr;
}

// other's position brought into self's portal group.
TVector3<double> PositionSeenFrom(const AActor* self, const AActor* other)
{
	TVector3<double> spot = other->pos;
	if (self->Level != nullptr && self->Sector != nullptr && other->Sector != nullptr &&
		self->Sector->PortalGroup != other->Sector->PortalGroup)
	{
		const DVector2 shift = self->Level->Displacement(other->Sector->PortalGroup, self->Sector->PortalGroup);
		spot.X += shift.X;
		spot.Y += shift.Y;
	}
	return spot;
}

} // namespace

bool DBot::Check_LOS(AActor* target, double coneDegrees)
{
	AActor* pawn = player->mo;
	if (!P_CheckSight(pawn, target, SF_SEEPASTBLOCKEVERYTHING)) return false;
	if (coneDegrees >= 360) return true;
	if (coneDegrees == 0) return false;
	return std::fabs(AngleDiff(pawn->AngleTo(target), pawn->Angles.Yaw.Degrees())) <= coneDegrees / 2;
}

void DBot::Pitch(AActor* target)
{
	AActor* pawn = player->mo;
	// Negative pitch looks up. The arc tangent of the two legs also stays
	// defined straight above or below.
	const double rise = target->pos.Z - pawn->pos.Z;
	pawn->Angles.Pitch = DAngle::fromDeg(-dm_atan2(rise, pawn->Distance2D(target)) * (180.0 / 3.14159265358979323846));
}

void DBot::TurnToAng()
{
	AActor* pawn = player->mo;
	double maxturn = MaxTurn;
	if (AActor* weapon = player->ReadyWeapon)
	{
		const FBotWeaponInfo info = GetBotWeaponInfo(weapon);
		// Keeps the angle it decided to fire a rocket at.
		if ((info.Flags & BOT_EXPLOSIVE) && roam && missile.Get() == nullptr) return;
		AActor* foe = enemy.Get();
		if (foe != nullptr && dest.Get() == nullptr && info.ProjectileType == nullptr && info.CombatDistance >= 1 &&
			Check_LOS(foe, 65))
		{
			maxturn = MaxTurnUpClose;
		}
	}
	double delta = AngleDiff(angle, pawn->Angles.Yaw.Degrees());
	if (std::fabs(delta) < CloseEnoughAngle && enemy.Get() == nullptr) return;
	delta /= TurnDivisor;
	if (delta > maxturn) delta = maxturn;
	else if (delta < -maxturn) delta = -maxturn;
	pawn->Angles.Yaw = DAngle::fromDeg(pawn->Angles.Yaw.Degrees() + delta);
}

void DBot::Dofire(ticcmd_t* cmd)
{
	AActor* pawn = player->mo;
	AActor* foe = enemy.Get();
	AActor* weapon = player->ReadyWeapon;
	if (foe == nullptr || !(foe->flags & MF_SHOOTABLE) || foe->health < 1 || weapon == nullptr) return;
	if (player->damagecount > skill.isp)
	{
		firstshot = true;
		return;
	}
	const FBotWeaponInfo info = GetBotWeaponInfo(weapon);
	if (firstshot)
	{
		if (!(info.Flags & BOT_REACTION_SKILL_THING))
		{
			react = (101 - skill.reaction) / (pr_botdofire() % 3 + 3);
		}
		firstshot = false;
	}
	if (react) return;

	// Where both will be a tic from now.
	const TVector3<double> foeSpot = PositionSeenFrom(pawn, foe);
	const double dx = foeSpot.X + foe->Vel.X - (pawn->pos.X + pawn->Vel.X);
	const double dy = foeSpot.Y + foe->Vel.Y - (pawn->pos.Y + pawn->Vel.Y);
	const double dist = dm_sqrt(dx * dx + dy * dy);

	bool fire = false;
	if (info.CombatDistance == 0)
	{
		fire = dist <= MeleeRange;
	}
	else if (info.Flags & BOT_BFG)
	{
		fire = pr_botdofire() % 200 <= skill.reaction && Check_LOS(foe, 60);
	}
	else if (info.ProjectileType != nullptr)
	{
		bool noFire = true;
		if (info.Flags & BOT_EXPLOSIVE)
		{
			const double aim = FireRox(foe, cmd);
			if (aim != 0)
			{
				angle = aim;
				if (std::fabs(AngleDiff(aim, pawn->Angles.Yaw.Degrees())) < 12)
				{
					rocket = 9;
					noFire = false;
				}
			}
		}
		// Lead the target by where it runs while the shot flies; without a
		// speed or a marker the bot aims straight at it.
		const double speed = GetDefaultByType(static_cast<PClassActor*>(info.ProjectileType))->Speed;
		AActor* lead = nullptr;
		if (speed > 0)
		{
			const double flight = pawn->Distance2D(foe) / speed;
			bglobal.SetBodyAt(pawn->Level,
				TVector3<double>(foe->pos.X + foe->Vel.X * flight * 2, foe->pos.Y + foe->Vel.Y * flight * 2, foe->pos.Z), 1);
			lead = bglobal.Body1;
		}
		angle = pawn->AngleTo(lead != nullptr ? lead : foe);
		fire = !noFire || Check_LOS(foe, 60);
	}
	else
	{
		angle = pawn->AngleTo(foe);
		int penalty = 0;
		if (foe->flags & MF_SHADOW) penalty += pr_botdofire() % 25 + 10;
		if (foe->Sector != nullptr && foe->Sector->lightlevel < 50) penalty += pr_botdofire() % 40;
		int aiming = skill.aiming - penalty - player->damagecount;
		if (aiming < 1) aiming = 1;
		double sweep = 30 - aiming * 60.0 / 200;
		if (sweep <= 0) sweep = 1;
		angle += increase ? sweep : -sweep;
		if (std::fabs(AngleDiff(angle, pawn->Angles.Yaw.Degrees())) < 4) increase = !increase;
		fire = Check_LOS(foe, 30);
	}
	if (fire) cmd->ucmd.buttons |= BotButtonAttack;
}

double DBot::FireRox(AActor* foe, ticcmd_t* cmd)
{
	AActor* pawn = player->mo;
	FLevelLocals* level = pawn->Level;
	bglobal.SetBodyAt(level,
		TVector3<double>(pawn->pos.X + pawn->Vel.X * 5, pawn->pos.Y + pawn->Vel.Y * 5, pawn->pos.Z + pawn->Height / 2), 2);
	AActor* from = bglobal.Body2;
	if (from == nullptr) return 0;
	const double dist = from->Distance2D(foe);
	if (dist < SafeRocketDistance) return 0;
	PClassActor* rocket = FindActorClassQuietly("Rocket");
	const double speed = rocket != nullptr ? GetDefaultByType(rocket)->Speed : 0;
	if (speed <= 0) return 0;
	const double flight = (dist + 1) / speed + 2;
	bglobal.SetBodyAt(level, TVector3<double>(foe->pos.X + foe->Vel.X * flight, foe->pos.Y + foe->Vel.Y * flight, Z_ON_FLOOR), 1);
	AActor* lead = bglobal.Body1;
	if (lead != nullptr && P_CheckSight(from, lead, SF_IGNOREVISIBILITY))
	{
		FCheckPosition tm;
		if (bglobal.SafeCheckPosition(pawn, from->pos.X, from->pos.Y, tm) &&
			bglobal.FakeFire(from, lead, cmd) >= SafeRocketDistance)
		{
			return from->AngleTo(lead);
		}
	}
	if (P_CheckSight(from, foe, 0) && bglobal.FakeFire(pawn, foe, cmd) >= SafeRocketDistance)
	{
		return pawn->AngleTo(foe);
	}
	return 0;
}

double FCajunMaster::FakeFire(AActor* source, AActor* dest, ticcmd_t* cmd)
{
	PClassActor* traceClass = FindActorClassQuietly("CajunTrace");
	if (traceClass == nullptr || source->Level == nullptr) return 0;
	const double speed = GetDefaultByType(traceClass)->Speed;
	if (speed <= 0) return 0;
	AActor* trace = AActor::StaticSpawn(source->Level, traceClass,
		TVector3<double>(source->pos.X, source->pos.Y, source->pos.Z + 32), NO_REPLACE);
	if (trace == nullptr) return 0;
	trace->target = source;
	const TVector3<double> goal = PositionSeenFrom(source, dest);
	TVector3<double> velocity(goal.X - source->pos.X, goal.Y - source->pos.Y, goal.Z - source->pos.Z);
	const double length = velocity.Length();
	if (length > 0)
	{
		velocity.X *= speed / length;
		velocity.Y *= speed / length;
		velocity.Z *= speed / length;
	}
	trace->Vel = velocity;

	double travelled = 0;
	while (travelled < SafeRocketDistance)
	{
		trace->SetOrigin(trace->pos.X + trace->Vel.X, trace->pos.Y + trace->Vel.Y, trace->pos.Z + trace->Vel.Z, true);
		if (!CleanAhead(trace, trace->pos.X, trace->pos.Y, cmd)) break;
		travelled += speed;
	}
	trace->Destroy();
	return travelled;
}
