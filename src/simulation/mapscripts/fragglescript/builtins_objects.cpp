// FraggleScript built-ins of actors: spawning, removing, killing, damaging
// and counting them, their single properties and movement, and the camera
// views scripted cut-scenes look through.

#include <cmath>

#include "common/audio/sound/sound_engine.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "objects/class_registry.h"
#include "objects/thinker_iterator.h"
#include "simulation/actors/aiming.h"
#include "simulation/actors/interactions.h"
#include "simulation/actors/line_attack.h"
#include "simulation/actors/missile_spawning.h"
#include "simulation/actors/radius_attack.h"
#include "simulation/movement/position_check.h"
#include "simulation/movement/world_links.h"
#include "simulation/mapscripts/fragglescript/builtins.h"
#include "simulation/mapscripts/fragglescript/thinker.h"
#include "utility/dmath.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/actor_info.h"
#include "world/label_lists.h"
#include "world/player.h"
#include "world/state_labels.h"

namespace
{

// The spawn height that puts an actor on the floor.
constexpr double OnFloor = -2147483648.0;

const char* const ScriptStateNames[] = { "Spawn", "See", "Missile", "Melee", "Pain", "Death", "Raise", "XDeath",
	"Crash" };

double FloorAt(FLevelLocals* level, double x, double y)
{
	subsector_t* subsector = level->PointInSubsector(x, y);
	if (subsector == nullptr || subsector->sector == nullptr) return 0;
	return subsector->sector->floorplane.ZatPoint(x, y);
}

AActor* Spawn(FLevelLocals* level, PClassActor* cls, double x, double y, double z)
{
	AActor* actor = AActor::StaticSpawn(level, cls, TVector3<double>(x, y, z), ALLOW_REPLACE);
	if (actor != nullptr && (actor->Flags & FlagDestroyed)) return nullptr;
	return actor;
}

// The state of the label in the actor's class, not exact.
FState* LabelState(AActor* actor, const char* label)
{
	const FName name(label);
	return FindState(actor->GetClass(), 1, &name, false);
}

// A player's own pawn is never taken away by a script: the player would
// play on without a body.
bool IsPlayerPawn(AActor* actor)
{
	return actor->player != nullptr && actor->player->mo == actor;
}

// The two-form argument list of several built-ins: with one argument the
// object is the script's trigger and the argument the number; with more the
// object comes first and the number second.
AActor* ObjectAndNumber(FParser& parser, int32_t& number)
{
	if (parser.argCount == 1)
	{
		number = intvalue(parser.args[0]);
		return FsTrigger(parser);
	}
	number = intvalue(parser.args[1]);
	return actorvalue(parser.level, parser.args[0]);
}

// The class and the point of the spawning built-ins: type, x, y first.
PClassActor* TypeAndPoint(FParser& parser, double& x, double& y)
{
	parser.CheckArgs(3);
	svalue_t type = parser.args[0];
	PClassActor* cls = parser.T_GetMobjType(type);
	x = floatvalue(parser.args[1]);
	y = floatvalue(parser.args[2]);
	return cls;
}

void SF_Spawn(FParser& parser)
{
	double x, y;
	PClassActor* cls = TypeAndPoint(parser, x, y);
	if (cls == nullptr) return;
	double z = OnFloor;
	if (parser.argCount >= 5)
	{
		z = floatvalue(parser.args[4]);
		if (parser.argCount > 5 && intvalue(parser.args[5]) != 0) z += FloorAt(parser.level, x, y);
	}
	const double angle = parser.argCount >= 4 ? floatvalue(parser.args[3]) : 0;
	parser.result.setActor(nullptr);
	AActor* actor = Spawn(parser.level, cls, x, y, z);
	if (actor == nullptr) return;
	actor->Angles.Yaw = DAngle::fromDeg(angle);
	const bool noCheck = parser.level->info != nullptr && parser.level->info->FsNoCheckPosition;
	if (!noCheck && !P_TestMobjLocation(actor))
	{
		if (actor->flags & MF_COUNTKILL) parser.level->total_monsters--;
		if (actor->flags & MF_COUNTITEM) parser.level->total_items--;
		actor->Destroy();
		return;
	}
	parser.result.setActor(actor);
}

void SF_SpawnExplosion(FParser& parser)
{
	double x, y;
	PClassActor* cls = TypeAndPoint(parser, x, y);
	if (cls == nullptr) return;
	const double z = parser.argCount >= 4 ? floatvalue(parser.args[3]) : FloorAt(parser.level, x, y);
	parser.result.setInt(0);
	AActor* actor = Spawn(parser.level, cls, x, y, z);
	if (actor == nullptr) return;
	actor->ClearCounters();
	parser.result.setInt(actor->SetState(LabelState(actor, "Death")));
	if (!(actor->Flags & FlagDestroyed) && actor->DeathSound.isvalid())
	{
		S_Sound(actor, CHAN_BODY, 0, actor->DeathSound, 1.f, 1.f);
	}
}

void SF_SpawnMissile(FParser& parser)
{
	parser.CheckArgs(3);
	svalue_t type = parser.args[2];
	PClassActor* cls = parser.T_GetMobjType(type);
	if (cls == nullptr) return;
	AActor* source = actorvalue(parser.level, parser.args[0]);
	AActor* target = actorvalue(parser.level, parser.args[1]);
	if (source != nullptr && target != nullptr) P_SpawnMissile(source, target, cls, nullptr);
}

void SF_SpawnShot2(FParser& parser)
{
	parser.CheckArgs(2);
	const svalue_t& from = parser.args[1];
	AActor* source = from.type == SvInt && from.value.i < 0 ? FsTrigger(parser) : actorvalue(parser.level, from);
	const double offset = parser.argCount >= 3 ? floatvalue(parser.args[2]) : 0;
	if (source == nullptr) return;
	svalue_t type = parser.args[0];
	PClassActor* cls = parser.T_GetMobjType(type);
	if (cls == nullptr) return;
	parser.result.setActor(nullptr);
	AActor* missile = Spawn(parser.level, cls, source->pos.X, source->pos.Y, source->pos.Z + offset);
	if (missile == nullptr) return;
	S_Sound(missile, CHAN_VOICE, 0, missile->SeeSound, 1.f, 1.f);
	missile->target = source;
	missile->Angles.Yaw = source->Angles.Yaw;
	const uint32_t bam = missile->Angles.Yaw.BAMs();
	missile->Vel.X += missile->Speed * fasttrig.cos(bam);
	missile->Vel.Y += missile->Speed * fasttrig.sin(bam);
	if (P_CheckMissileSpawn(missile, source->radius)) parser.result.setActor(missile);
}

void SF_RadiusAttack(FParser& parser)
{
	parser.CheckArgs(3);
	AActor* spot = actorvalue(parser.level, parser.args[0]);
	AActor* source = actorvalue(parser.level, parser.args[1]);
	const int damage = intvalue(parser.args[2]);
	if (spot != nullptr && source != nullptr)
	{
		P_RadiusAttack(spot, source, damage, damage, NAME_None, RADF_HURTSOURCE, 0, NAME_None);
	}
}

void SF_LineAttack(FParser& parser)
{
	parser.CheckArgs(3);
	AActor* source = actorvalue(parser.level, parser.args[0]);
	if (source == nullptr) return;
	const DAngle angle = DAngle::fromDeg(floatvalue(parser.args[1]));
	const int damage = intvalue(parser.args[2]);
	const DAngle pitch = P_AimLineAttack(source, angle, 2048, nullptr, DAngle::fromDeg(0.), 0);
	P_LineAttack(source, angle, 2048, pitch, damage, FName("Hitscan"), FName("BulletPuff"), 0);
}

void SF_KillObj(FParser& parser)
{
	AActor* actor = FsObjectOrTrigger(parser);
	if (actor == nullptr) return;
	actor->flags |= MF_SHOOTABLE;
	actor->flags2 &= ~(MF2_INVULNERABLE | MF2_DORMANT);
	P_DamageMobj(actor, nullptr, nullptr, actor->health, FName("Massacre"), 0, 0);
}

void SF_RemoveObj(FParser& parser)
{
	parser.CheckArgs(1);
	AActor* actor = actorvalue(parser.level, parser.args[0]);
	if (actor == nullptr || IsPlayerPawn(actor)) return;
	actor->ClearCounters();
	actor->Destroy();
}

void SF_DamageObj(FParser& parser)
{
	parser.CheckArgs(1);
	int32_t damage;
	AActor* actor = ObjectAndNumber(parser, damage);
	if (actor != nullptr) P_DamageMobj(actor, nullptr, FsTrigger(parser), damage, NAME_None, 0, 0);
}

void SF_HealObj(FParser& parser)
{
	AActor* actor = parser.argCount > 0 ? actorvalue(parser.level, parser.args[0]) : FsTrigger(parser);
	if (actor == nullptr) return;
	if (parser.argCount < 2) actor->health = GetDefaultByType(actor->GetClass())->health;
	else if (parser.argCount == 2) actor->health += intvalue(parser.args[1]);
	else script_error("invalid number of arguments for objheal");
	if (actor->player != nullptr) actor->player->health = actor->health;
}

void SF_Resurrect(FParser& parser)
{
	parser.CheckArgs(1);
	AActor* actor = actorvalue(parser.level, parser.args[0]);
	if (actor == nullptr) return;
	FState* raise = LabelState(actor, "Raise");
	if (raise == nullptr) return;
	actor->SetState(raise);
	if (actor->Flags & FlagDestroyed) return;
	const AActor* defaults = GetDefaultByType(actor->GetClass());
	actor->radius = defaults->radius;
	actor->Height = defaults->Height;
	actor->Revive();
	actor->target = nullptr;
}

void SF_KillInSector(FParser& parser)
{
	parser.CheckArgs(1);
	const int tag = intvalue(parser.args[0]);
	TThinkerIterator<AActor> it(parser.level);
	while (AActor* actor = it.Next())
	{
		if ((actor->flags3 & MF3_ISMONSTER) && actor->Sector != nullptr
			&& parser.level->tagManager.SectorHasTag(actor->Sector, tag))
		{
			P_DamageMobj(actor, nullptr, nullptr, 1000000, FName("Massacre"), 0, 0);
		}
	}
}

void SF_ObjAwaken(FParser& parser)
{
	AActor* actor = FsObjectOrTrigger(parser);
	if (actor != nullptr) actor->CallActivate(FsTrigger(parser));
}

void SF_MapThings(FParser& parser)
{
	DFraggleThinker* thinker = FraggleThinkerOf(parser.level);
	parser.result.setInt(thinker != nullptr ? int32_t(thinker->spawnedthings.Size()) : 0);
}

void SF_MapThingNumExist(FParser& parser)
{
	parser.CheckArgs(1);
	const int32_t number = intvalue(parser.args[0]);
	parser.result.setInt(0);
	DFraggleThinker* thinker = FraggleThinkerOf(parser.level);
	if (thinker == nullptr || number < 0 || unsigned(number) >= thinker->spawnedthings.Size()) return;
	TObjPtr<AActor>& entry = thinker->spawnedthings[unsigned(number)];
	AActor* actor = entry.Get();
	if (actor == nullptr)
	{
		entry = nullptr;
		return;
	}
	parser.result.setInt(actor->IsMapActor());
}

void SF_ObjType(FParser& parser)
{
	AActor* actor = FsObjectOrTrigger(parser);
	parser.result.setInt(-1);
	if (actor == nullptr) return;
	for (int i = 0; i < SCRIPTTYPES; i++)
	{
		if (ScriptTypeTable[i] == actor->GetClass())
		{
			parser.result.setInt(i);
			return;
		}
	}
}

void SF_ThingCount(FParser& parser)
{
	parser.CheckArgs(1);
	svalue_t type = parser.args[0];
	PClassActor* cls = parser.T_GetMobjType(type);
	if (cls == nullptr) return;
	cls = GetReplacement(cls, parser.level);
	const bool aliveOnly = parser.argCount >= 2 && intvalue(parser.args[1]) != 0;
	int count = 0;
	for (int pass = 0; pass < 2; pass++)
	{
		const bool countAll = !aliveOnly || cls->IsDescendantOf(FName("Inventory"));
		TThinkerIterator<AActor> it(parser.level);
		while (AActor* actor = it.Next())
		{
			if (actor->GetClass() != cls) continue;
			if (countAll ? actor->IsMapActor() : actor->health > 0) count++;
		}
		PClassActor* replacement = GetReplacement(cls, parser.level);
		if (replacement == cls) break;
		cls = replacement;
	}
	parser.result.setInt(count);
}

// Properties.

void SF_ObjX(FParser& parser)
{
	AActor* actor = FsObjectOrTrigger(parser);
	parser.result.setFixed(actor != nullptr ? FsDoubleToFixed(actor->pos.X) : 0);
}

void SF_ObjY(FParser& parser)
{
	AActor* actor = FsObjectOrTrigger(parser);
	parser.result.setFixed(actor != nullptr ? FsDoubleToFixed(actor->pos.Y) : 0);
}

void SF_ObjZ(FParser& parser)
{
	AActor* actor = FsObjectOrTrigger(parser);
	parser.result.setFixed(actor != nullptr ? FsDoubleToFixed(actor->pos.Z) : 0);
}

void SF_ObjAngle(FParser& parser)
{
	AActor* actor = FsObjectOrTrigger(parser);
	parser.result.setFixed(actor != nullptr ? FsDoubleToFixed(actor->Angles.Yaw.Degrees()) : 0);
}

void SF_SetObjPosition(FParser& parser)
{
	parser.CheckArgs(2);
	AActor* actor = actorvalue(parser.level, parser.args[0]);
	if (actor == nullptr) return;
	const double x = floatvalue(parser.args[1]);
	const double y = parser.argCount >= 3 ? floatvalue(parser.args[2]) : actor->pos.Y;
	const double z = parser.argCount >= 4 ? floatvalue(parser.args[3]) : actor->pos.Z;
	actor->SetOrigin(x, y, z, false);
}

void SF_TestLocation(FParser& parser)
{
	AActor* actor = FsObjectOrTrigger(parser);
	if (actor != nullptr) parser.result.setInt(P_TestMobjLocation(actor));
}

void Teleport(FParser& parser, int flags)
{
	parser.CheckArgs(1);
	int32_t tag;
	AActor* actor = ObjectAndNumber(parser, tag);
	if (actor != nullptr) parser.level->EV_Teleport(0, tag, nullptr, 0, actor, flags);
}

void SF_Teleport(FParser& parser)
{
	Teleport(parser, 3);
}

void SF_SilentTeleport(FParser& parser)
{
	Teleport(parser, 4);
}

void SF_ObjSector(FParser& parser)
{
	AActor* actor = FsObjectOrTrigger(parser);
	parser.result.setInt(actor != nullptr && actor->Sector != nullptr
			? parser.level->tagManager.GetFirstSectorTag(actor->Sector)
			: 0);
}

void SF_ObjHealth(FParser& parser)
{
	AActor* actor = FsObjectOrTrigger(parser);
	parser.result.setInt(actor != nullptr ? actor->health : 0);
}

void SF_ObjDead(FParser& parser)
{
	AActor* actor = FsObjectOrTrigger(parser);
	parser.result.setInt(actor != nullptr && (actor->health <= 0 || (actor->flags & MF_CORPSE)));
}

void SF_ObjFlag(FParser& parser)
{
	parser.CheckArgs(1);
	int32_t flag;
	AActor* actor = ObjectAndNumber(parser, flag);
	const bool valid = actor != nullptr && flag >= 0 && flag <= 25;
	if (valid && parser.argCount >= 3)
	{
		const uint32_t bit = 1u << flag;
		const uint32_t changed = intvalue(parser.args[2]) != 0 ? (actor->flags | bit) : (actor->flags & ~bit);
		// The sector and blockmap lists are kept by these two flags: an actor
		// whose flags changed under its links would leave stale ones behind.
		if ((changed ^ actor->flags) & (MF_NOSECTOR | MF_NOBLOCKMAP))
		{
			FLinkContext context;
			actor->UnlinkFromWorld(&context);
			actor->flags = changed;
			actor->LinkToWorld(&context);
		}
		else
		{
			actor->flags = changed;
		}
	}
	parser.result.setInt(valid ? int32_t((actor->flags >> flag) & 1) : 0);
}

void SF_PushThing(FParser& parser)
{
	parser.CheckArgs(3);
	AActor* actor = actorvalue(parser.level, parser.args[0]);
	if (actor == nullptr) return;
	const uint32_t bam = FsDegreesToBam(floatvalue(parser.args[1]));
	const double force = floatvalue(parser.args[2]);
	actor->Vel.X += force * fasttrig.cos(bam);
	actor->Vel.Y += force * fasttrig.sin(bam);
}

void SF_ReactionTime(FParser& parser)
{
	parser.CheckArgs(1);
	AActor* actor = actorvalue(parser.level, parser.args[0]);
	if (actor == nullptr) return;
	if (parser.argCount >= 2) actor->reactiontime = FsHundredthsToTics(intvalue(parser.args[1]));
	parser.result.setInt(actor->reactiontime);
}

void SF_MobjTarget(FParser& parser)
{
	parser.CheckArgs(1);
	AActor* actor = actorvalue(parser.level, parser.args[0]);
	if (actor != nullptr && parser.argCount >= 2)
	{
		AActor* target = actorvalue(parser.level, parser.args[1]);
		if (target != nullptr && actor->SeeState != nullptr)
		{
			actor->target = target;
			actor->SetState(actor->SeeState);
			if (!(actor->Flags & FlagDestroyed)) actor->flags |= MF_JUSTHIT;
		}
	}
	parser.result.setActor(actor != nullptr && !(actor->Flags & FlagDestroyed) ? actor->target.Get() : nullptr);
}

// The read-and-set pattern: the field as fixed point after an optional
// change.
void ReadAndSet(FParser& parser, double AActor::*field)
{
	parser.CheckArgs(1);
	AActor* actor = actorvalue(parser.level, parser.args[0]);
	if (actor != nullptr && parser.argCount >= 2) actor->*field = floatvalue(parser.args[1]);
	parser.result.setFixed(actor != nullptr ? FsDoubleToFixed(actor->*field) : 0);
}

void VelocityComponent(FParser& parser, double TVector3<double>::*axis)
{
	parser.CheckArgs(1);
	AActor* actor = actorvalue(parser.level, parser.args[0]);
	if (actor != nullptr && parser.argCount >= 2) actor->Vel.*axis = floatvalue(parser.args[1]);
	parser.result.setFixed(actor != nullptr ? FsDoubleToFixed(actor->Vel.*axis) : 0);
}

void SF_MobjMomx(FParser& parser)
{
	VelocityComponent(parser, &TVector3<double>::X);
}

void SF_MobjMomy(FParser& parser)
{
	VelocityComponent(parser, &TVector3<double>::Y);
}

void SF_MobjMomz(FParser& parser)
{
	VelocityComponent(parser, &TVector3<double>::Z);
}

void SF_MobjRadius(FParser& parser)
{
	ReadAndSet(parser, &AActor::radius);
}

void SF_MobjHeight(FParser& parser)
{
	ReadAndSet(parser, &AActor::Height);
}

void SF_ObjState(FParser& parser)
{
	parser.CheckArgs(1);
	if (parser.argCount > 2) return;
	int32_t state;
	AActor* actor = ObjectAndNumber(parser, state);
	if (actor == nullptr) return;
	if (state < 1 || state > 9) script_error("objstate: invalid state");
	parser.result.setInt(0);
	FState* target = LabelState(actor, ScriptStateNames[state - 1]);
	// Entering no state removes the actor; a player's pawn stays.
	if (target == nullptr && IsPlayerPawn(actor)) return;
	parser.result.setInt(actor->SetState(target));
}

// Camera.

player_t* CameraPlayer(FParser& parser)
{
	AActor* trigger = FsTrigger(parser);
	if (trigger != nullptr && trigger->player != nullptr) return trigger->player;
	return parser.level->levelplayers[0];
}

void SF_SetCamera(FParser& parser)
{
	parser.CheckArgs(1);
	player_t* player = CameraPlayer(parser);
	AActor* camera = actorvalue(parser.level, parser.args[0]);
	if (camera == nullptr) script_error("invalid location object for camera\n");
	const double angle = parser.argCount >= 2 ? floatvalue(parser.args[1]) : camera->Angles.Yaw.Degrees();
	camera->specialf1 = camera->Angles.Yaw.Degrees();
	camera->specialf2 = camera->pos.Z;
	const double z = parser.argCount >= 3 ? floatvalue(parser.args[2])
		: (camera->Sector != nullptr ? camera->Sector->floorplane.ZatPoint(camera->pos.X, camera->pos.Y) : 0) + 41;
	camera->SetOrigin(camera->pos.X, camera->pos.Y, z, false);
	camera->Angles.Yaw = DAngle::fromDeg(angle);
	double pitch = 0;
	if (parser.argCount >= 4) pitch = std::clamp(floatvalue(parser.args[3]), -50.0, 50.0) * 0.625;
	camera->Angles.Pitch = DAngle::fromDeg(pitch);
	if (player != nullptr) player->camera = camera;
	camera->renderflags |= RF_NOINTERPOLATEVIEW;
}

void SF_ClearCamera(FParser& parser)
{
	player_t* player = CameraPlayer(parser);
	if (player == nullptr) return;
	AActor* camera = player->camera;
	if (camera != nullptr && (camera->Flags & FlagDestroyed)) camera = player->camera = nullptr;
	if (camera == nullptr) return;
	player->camera = player->mo;
	camera->Angles.Yaw = DAngle::fromDeg(camera->specialf1);
	camera->pos.Z = camera->specialf2;
}

double Wrap360(double degrees)
{
	return FsBamToDegrees(FsDegreesToBam(degrees));
}

double Wrap180(double degrees)
{
	return FsBamToSignedDegrees(FsDegreesToBam(degrees));
}

void SF_MoveCamera(FParser& parser)
{
	parser.CheckArgs(6);
	AActor* camera = actorvalue(parser.level, parser.args[0]);
	AActor* target = actorvalue(parser.level, parser.args[1]);
	if (camera == nullptr || target == nullptr) script_error("invalid target for camera\n");
	const double height = floatvalue(parser.args[2]);
	const double speed = floatvalue(parser.args[3]);
	const TVector3<double> delta(target->pos.X - camera->pos.X, target->pos.Y - camera->pos.Y, height - camera->pos.Z);
	const double distance = dm_sqrt(delta.X * delta.X + delta.Y * delta.Y + delta.Z * delta.Z);
	// So that it fits anywhere it moves.
	camera->radius = camera->Height = 1.0 / 8192;

	bool finished;
	if (camera->pos.X == target->pos.X && camera->pos.Y == target->pos.Y && camera->pos.Z == height)
	{
		finished = true;
	}
	else
	{
		finished = speed >= distance;
		TVector3<double> destination(target->pos.X, target->pos.Y, height);
		if (!finished)
		{
			const double share = distance != 0 ? speed / distance : 1;
			destination = TVector3<double>(camera->pos.X + delta.X * share, camera->pos.Y + delta.Y * share,
				camera->pos.Z + delta.Z * share);
		}
		camera->SetOrigin(destination.X, destination.Y, destination.Z, true);
	}

	bool turning = false;
	const double targetAngle = Wrap360(floatvalue(parser.args[4]));
	const double current = camera->Angles.Yaw.Degrees();
	if (current != targetAngle)
	{
		const double angleSpeed = floatvalue(parser.args[5]);
		const double diff = Wrap180(targetAngle - current);
		double next;
		if (speed > 0 && angleSpeed == 0)
		{
			next = finished ? targetAngle : current + speed * diff / distance;
			turning = !finished;
		}
		else
		{
			const double step = diff > 0 ? angleSpeed : -angleSpeed;
			const double stepped = Wrap360(current + step);
			const double remaining = Wrap180(targetAngle - stepped);
			turning = diff * remaining > 0;
			next = turning ? stepped : targetAngle;
		}
		camera->SetAngle(DAngle::fromDeg(next), 0);
	}
	parser.result.setInt(!finished || turning);
}

const FsBuiltin ObjectBuiltins[] = {
	{ "spawn", SF_Spawn },
	{ "spawnexplosion", SF_SpawnExplosion },
	{ "spawnmissile", SF_SpawnMissile },
	{ "spawnshot2", SF_SpawnShot2 },
	{ "radiusattack", SF_RadiusAttack },
	{ "lineattack", SF_LineAttack },
	{ "kill", SF_KillObj },
	{ "removeobj", SF_RemoveObj },
	{ "damageobj", SF_DamageObj },
	{ "healobj", SF_HealObj },
	{ "resurrect", SF_Resurrect },
	{ "killinsector", SF_KillInSector },
	{ "objawaken", SF_ObjAwaken },
	{ "mapthings", SF_MapThings },
	{ "mapthingnumexist", SF_MapThingNumExist },
	{ "objtype", SF_ObjType },
	{ "thingcount", SF_ThingCount },
};

const FsBuiltin PropertyBuiltins[] = {
	{ "objx", SF_ObjX },
	{ "objy", SF_ObjY },
	{ "objz", SF_ObjZ },
	{ "objangle", SF_ObjAngle },
	{ "setobjposition", SF_SetObjPosition },
	{ "testlocation", SF_TestLocation },
	{ "teleport", SF_Teleport },
	{ "silentteleport", SF_SilentTeleport },
	{ "objsector", SF_ObjSector },
	{ "objhealth", SF_ObjHealth },
	{ "objdead", SF_ObjDead },
	{ "objflag", SF_ObjFlag },
	{ "pushobj", SF_PushThing },
	{ "pushthing", SF_PushThing },
	{ "reactiontime", SF_ReactionTime },
	{ "objreactiontime", SF_ReactionTime },
	{ "objtarget", SF_MobjTarget },
	{ "objmomx", SF_MobjMomx },
	{ "objmomy", SF_MobjMomy },
	{ "objmomz", SF_MobjMomz },
	{ "objradius", SF_MobjRadius },
	{ "objheight", SF_MobjHeight },
	{ "objstate", SF_ObjState },
};

const FsBuiltin CameraBuiltins[] = {
	{ "setcamera", SF_SetCamera },
	{ "clearcamera", SF_ClearCamera },
	{ "movecamera", SF_MoveCamera },
};

} // namespace

std::span<const FsBuiltin> FsObjectBuiltins()
{
	return ObjectBuiltins;
}

std::span<const FsBuiltin> FsPropertyBuiltins()
{
	return PropertyBuiltins;
}

std::span<const FsBuiltin> FsCameraBuiltins()
{
	return CameraBuiltins;
}
