// The thing functions of the line specials and map scripts. Each acts on
// the actors of a thing id, in the level's tid-chain order, or on the one
// actor it is given when the tid is 0.

#include "simulation/actors/thing_functions.h"

#include <algorithm>
#include <cmath>

#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"
#include "level/gamedefs/thing_numbers.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "objects/thinker_iterator.h"
#include "scripting/vm/natives.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/ai/monster_support.h"
#include "simulation/actors/ai/resurrection.h"
#include "simulation/actors/interactions.h"
#include "simulation/actors/missile_spawning.h"
#include "simulation/actors/states/pointer_selectors.h"
#include "simulation/actors/teleport.h"
#include "simulation/movement/position_check.h"
#include "simulation/movement/sight.h"
#include "simulation/movement/try_move.h"
#include "simulation/specials/saturating_ints.h"
#include "utility/dmath.h"
#include "utility/random.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/actor_info.h"
#include "world/player.h"
#include "world/world_state.h"

namespace
{

FRandom pr_leadtarget("LeadTarget");

// Sight flags of the proximity count: the target's visibility, the
// height-transfer boundaries and non-solid 3D floors do not matter.
constexpr int ProximitySightFlags = 0x9;

// The spots of a tid, or source alone for tid 0, each passed to visit.
template <typename Visit>
void ForEachSpot(FLevelLocals* level, int tid, AActor* source, Visit visit)
{
	if (tid == 0)
	{
		if (source != nullptr) visit(source);
		return;
	}
	// The next actor is found before the visit, which may change tids.
	AActor* spot = NextWithTid(level, tid, nullptr);
	while (spot != nullptr)
	{
		AActor* next = NextWithTid(level, tid, spot);
		visit(spot);
		spot = next;
	}
}

// Monsters are refused by the server's setting and by a level entered
// without them.
bool MonstersRefused(const FLevelLocals* level, PClassActor* type)
{
	const AActor* defaults = GetDefaultByType(type);
	return defaults != nullptr && (defaults->flags3 & MF3_ISMONSTER) &&
		((*dmflags & DF_NO_MONSTERS) || (level->flags2 & LEVEL2_NOMONSTERS));
}

// Gives up an actor that did not fit where it was spawned.
void Discard(AActor* actor)
{
	actor->ClearCounters();
	actor->Destroy();
}

TVector3<double> Offset(FLevelLocals* level, const AActor* from, const AActor* to)
{
	const DVector2 displacement = level->Displacement(from->Sector->PortalGroup, to->Sector->PortalGroup);
	return TVector3<double>(from->pos.X + displacement.X - to->pos.X, from->pos.Y + displacement.Y - to->pos.Y,
		from->pos.Z - to->pos.Z);
}

void ForgetInterpolation(AActor* actor)
{
	actor->Prev = actor->pos;
	actor->PrevRotation = actor->Angles;
	actor->PrevSectorGroup = actor->Sector != nullptr ? actor->Sector->PortalGroup : 0;
}

TVector3<double> Cross(const TVector3<double>& a, const TVector3<double>& b)
{
	return TVector3<double>(a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X);
}

double Dot(const TVector3<double>& a, const TVector3<double>& b)
{
	return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

} // namespace

bool FLevelLocals::EV_Thing_Spawn(int tid, AActor* source, int type, double angle, bool fog, int newtid)
{
	PClassActor* kind = P_GetSpawnableType(type);
	if (kind == nullptr)
	{
		return false;
	}
	kind = GetReplacement(kind, this);
	if (kind == nullptr || MonstersRefused(this, kind))
	{
		return false;
	}
	bool spawned = false;
	ForEachSpot(this, tid, source, [&](AActor* spot) {
		AActor* mobj = AActor::StaticSpawn(this, kind, spot->pos, ALLOW_REPLACE);
		if (mobj == nullptr || (mobj->Flags & FlagDestroyed))
		{
			return;
		}
		const uint32_t oldFlags2 = mobj->flags2;
		mobj->flags2 |= MF2_CANPASS;
		if (!P_TestMobjLocation(mobj))
		{
			Discard(mobj);
			return;
		}
		spawned = true;
		mobj->Angles.Yaw = angle == SpawnAtSpotAngle ? spot->Angles.Yaw : DAngle::fromDeg(angle);
		if (fog)
		{
			P_SpawnTeleportFog(mobj, spot->pos, false, true);
		}
		if (mobj->flags & MF_SPECIAL)
		{
			mobj->flags |= MF_DROPPED;
		}
		mobj->SetTID(newtid);
		mobj->flags2 = oldFlags2;
	});
	return spawned;
}

bool P_MoveThing(AActor* source, const TVector3<double>& pos, bool fog)
{
	const TVector3<double> old = source->pos;
	source->SetOrigin(pos.X, pos.Y, pos.Z, true);
	if (!P_TestMobjLocation(source))
	{
		source->SetOrigin(old.X, old.Y, old.Z, true);
		return false;
	}
	if (fog)
	{
		P_SpawnTeleportFog(source, pos, false, true);
		P_SpawnTeleportFog(source, old, true, true);
	}
	ForgetInterpolation(source);
	source->renderflags |= RF_NOINTERPOLATEVIEW;
	return true;
}

bool FLevelLocals::EV_Thing_Move(int tid, AActor* source, int mapspot, bool fog)
{
	AActor* mover = tid != 0 ? NextWithTid(this, tid, nullptr) : source;
	AActor* target = NextWithTid(this, mapspot, nullptr);
	if (mover == nullptr || target == nullptr)
	{
		return false;
	}
	return P_MoveThing(mover, target->pos, fog);
}

void InterceptDefaultAim(AActor* mobj, AActor* targ, const TVector3<double>& aim, double speed)
{
	if (mobj == nullptr || targ == nullptr)
	{
		return;
	}
	const TVector3<double> toTarget = Offset(mobj->Level, targ, mobj);
	mobj->Angles.Yaw = DAngle::fromRad(dm_atan2(toTarget.Y, toTarget.X));
	const double length = aim.Length();
	mobj->Vel = length > 0 ? aim * (speed / length) : aim;
}

void InterceptVelocity(AActor* targ, AActor* mobj, bool aimpitch, bool oldvel, bool resetvel, bool leadtarget,
	double speed)
{
	if (targ == nullptr || mobj == nullptr)
	{
		return;
	}
	const TVector3<double> remembered = mobj->Vel;
	TVector3<double> aim = Offset(mobj->Level, targ, mobj);
	aim.Z += targ->Height * 0.5;

	const bool motionless = targ->Vel.X == 0 && targ->Vel.Y == 0 && targ->Vel.Z == 0;
	const bool direct = !leadtarget || speed <= 0 || motionless;
	TVector3<double> tv = targ->Vel;
	if (!direct && !(targ->flags & MF_NOGRAVITY) && targ->waterlevel <= 2)
	{
		tv.Z = 0;
		if (tv.X == 0 && tv.Y == 0)
		{
			InterceptDefaultAim(mobj, targ, aim, speed);
			if (resetvel) mobj->Vel = remembered;
			return;
		}
	}
	const double aimLength = aim.Length();
	const double tvLength = tv.Length();
	if (direct || aimLength == 0 || tvLength == 0)
	{
		// A target at the projectile's own spot or standing still is aimed
		// at directly: the lead below would divide by a zero length.
		InterceptDefaultAim(mobj, targ, aim, speed);
	}
	else
	{
		const double c = std::clamp(-Dot(aim, tv) / (aimLength * tvLength), -1., 1.);
		const double a = dm_acos(c);
		const int r1 = pr_leadtarget();
		const int r2 = pr_leadtarget();
		const double k = (r1 - r2) * 0.1 / 255 + 1.1;
		const double e = DAngle::fromRad(a).Sin() * tvLength * k / speed;
		const double s = -std::clamp(e, -1., 1.);
		const double co = DAngle::fromRad(dm_asin(s)).Cos();
		TVector3<double> n = Cross(tv, aim);
		const double nLength = n.Length();
		if (nLength > 0) n = n * (1 / nLength);
		// The aim turned about n by the lead angle.
		const TVector3<double> rotated = aim * co + Cross(n, aim) * s + n * (Dot(n, aim) * (1 - co));
		mobj->Vel = rotated * (speed / aimLength);
		mobj->Angles.Yaw = DAngle::fromRad(dm_atan2(mobj->Vel.Y, mobj->Vel.X));
	}
	if (oldvel)
	{
		mobj->Vel = remembered;
	}
	if (aimpitch)
	{
		const double horizontal = TVector2<double>(mobj->Vel.X, mobj->Vel.Y).Length();
		mobj->Angles.Pitch = DAngle::fromRad(-dm_atan2(mobj->Vel.Z, horizontal));
	}
	if (resetvel)
	{
		mobj->Vel = remembered;
	}
}

bool FLevelLocals::EV_Thing_Projectile(int tid, AActor* source, int type, const char* type_name, double angle,
	double speed, double vspeed, int dest, AActor* forcedest, int gravity, int newtid, bool leadTarget)
{
	PClassActor* kind = nullptr;
	if (type_name != nullptr)
	{
		PClass* named = PClass::FindClass(FName(type_name, true));
		if (named != nullptr && named->IsDescendantOf(RUNTIME_CLASS(AActor)))
		{
			kind = static_cast<PClassActor*>(named);
		}
	}
	else
	{
		kind = P_GetSpawnableType(type);
	}
	if (kind == nullptr)
	{
		return false;
	}
	kind = GetReplacement(kind, this);
	if (kind == nullptr || MonstersRefused(this, kind))
	{
		return false;
	}
	const AActor* defaults = GetDefaultByType(kind);
	bool succeeded = false;
	ForEachSpot(this, tid, source, [&](AActor* spot) {
		const auto shoot = [&](AActor* targ) {
			double z = spot->pos.Z - spot->Floorclip;
			if (defaults->flags3 & MF3_FLOORHUGGER) z = Z_ON_FLOOR;
			else if (defaults->flags3 & MF3_CEILINGHUGGER) z = Z_ON_CEILING;
			AActor* mobj = AActor::StaticSpawn(this, kind, TVector3<double>(spot->pos.X, spot->pos.Y, z), ALLOW_REPLACE);
			if (mobj == nullptr || (mobj->Flags & FlagDestroyed))
			{
				return;
			}
			mobj->SetTID(newtid);
			P_PlaySpawnSound(mobj, spot);
			if (gravity == 0)
			{
				mobj->flags |= MF_NOGRAVITY;
			}
			else
			{
				mobj->flags &= ~MF_NOGRAVITY;
				if (gravity == 1 && !(mobj->flags3 & MF3_ISMONSTER))
				{
					mobj->Gravity = 0.125;
				}
			}
			mobj->target = spot;
			if (targ != nullptr)
			{
				InterceptVelocity(targ, mobj, false, false, false, leadTarget, speed);
				if (mobj->flags2 & MF2_SEEKERMISSILE)
				{
					mobj->tracer = targ;
				}
			}
			else
			{
				mobj->Angles.Yaw = DAngle::fromDeg(angle);
				mobj->Vel = TVector3<double>(speed * mobj->Angles.Yaw.Cos(), speed * mobj->Angles.Yaw.Sin(), vspeed);
			}
			if (mobj->flags & MF_MISSILE)
			{
				mobj->Speed = mobj->Vel.Length();
			}
			if (mobj->flags3 & (MF3_FLOORHUGGER | MF3_CEILINGHUGGER))
			{
				mobj->Vel.Z = 0;
			}
			if (mobj->flags & MF_SPECIAL)
			{
				mobj->flags |= MF_DROPPED;
			}
			if (mobj->flags & MF_MISSILE)
			{
				if (P_CheckMissileSpawn(mobj, spot->radius))
				{
					succeeded = true;
				}
			}
			else if (P_TestMobjLocation(mobj))
			{
				succeeded = true;
			}
			else
			{
				Discard(mobj);
			}
		};
		if (dest != 0)
		{
			// A dest tid that matches nothing spawns nothing at this spot.
			AActor* targ = NextWithTid(this, dest, nullptr);
			while (targ != nullptr)
			{
				AActor* next = NextWithTid(this, dest, targ);
				shoot(targ);
				targ = next;
			}
		}
		else
		{
			shoot(forcedest);
		}
	});
	return succeeded;
}

int FLevelLocals::EV_Thing_Damage(int tid, AActor* whofor, int amount, FName type)
{
	int count = 0;
	ForEachSpot(this, tid, whofor, [&](AActor* actor) {
		if (!(actor->flags & MF_SHOOTABLE))
		{
			return;
		}
		count++;
		if (amount > 0)
		{
			P_DamageMobj(actor, nullptr, whofor, amount, type, 0);
			return;
		}
		const int spawnHealth = actor->SpawnHealth();
		if (actor->health < spawnHealth)
		{
			// Wide: a script's heal may be as large as an int is.
			actor->health = std::min(Saturated(int64_t(actor->health) - amount), spawnHealth);
			if (actor->player != nullptr)
			{
				actor->player->health = actor->health;
			}
		}
	});
	return count;
}

void P_RemoveThing(AActor* actor)
{
	if (actor == nullptr)
	{
		return;
	}
	// A real player's body stays, and so does an item someone holds.
	if (actor->player != nullptr && actor->player->mo == actor)
	{
		return;
	}
	if (!actor->IsMapActor())
	{
		return;
	}
	actor->ClearCounters();
	actor->Destroy();
}

namespace
{

// The corpse, made solid at its class's size, checked for room and for the
// raiser's leave; restored unless keep and the checks passed.
bool RaiseCheck(AActor* thing, AActor* raiser, int flags, bool keep)
{
	const AActor* info = GetDefaultByType(thing->GetClass());
	const uint32_t oldFlags = thing->flags;
	const double oldRadius = thing->radius;
	const double oldHeight = thing->Height;
	thing->Vel.X = thing->Vel.Y = 0;
	thing->flags |= MF_SOLID;
	thing->radius = info->radius;
	thing->Height = info->Height;
	bool fits = (flags & RSF_SKIPPOSITIONCHECK) || P_CheckPosition(thing, DVector2(thing->pos.X, thing->pos.Y));
	if (fits && raiser != nullptr && !P_CanResurrect(raiser, thing))
	{
		fits = false;
	}
	if (!fits || !keep)
	{
		thing->flags = oldFlags;
		thing->radius = oldRadius;
		thing->Height = oldHeight;
	}
	return fits;
}

} // namespace

bool P_Thing_Raise(AActor* thing, AActor* raiser, int flags)
{
	if (thing == nullptr)
	{
		return false;
	}
	FState* raise = thing->GetRaiseState();
	if (raise == nullptr)
	{
		return false;
	}
	if (!RaiseCheck(thing, raiser, flags, true))
	{
		return false;
	}
	S_ActorSoundByName(thing, CHAN_BODY, 0, "vile/raise", 1.f, ATTN_IDLE);
	thing->Revive();
	if ((flags & RSF_COPYFRIENDLINESS) && raiser != nullptr)
	{
		thing->CopyFriendliness(raiser, false);
	}
	thing->SetState(raise);
	return true;
}

bool P_Thing_CanRaise(AActor* thing)
{
	if (thing == nullptr || thing->GetRaiseState() == nullptr)
	{
		return false;
	}
	return RaiseCheck(thing, nullptr, 0, false);
}

void P_Thing_SetVelocity(AActor* actor, const TVector3<double>& vec, bool add, bool setbob)
{
	if (actor == nullptr)
	{
		return;
	}
	if (!add)
	{
		actor->Vel = TVector3<double>(0, 0, 0);
		if (actor->player != nullptr)
		{
			actor->player->Vel = TVector2<double>(0, 0);
		}
	}
	actor->Vel += vec;
	if (setbob && actor->player != nullptr)
	{
		actor->player->Vel += TVector2<double>(vec.X, vec.Y);
	}
}

int P_Thing_CheckInputNum(player_t* player, int inputnum)
{
	if (player == nullptr || inputnum < 0 || inputnum > 15)
	{
		return 0;
	}
	const bool received = inputnum < 8;
	const usercmd_t& command = received ? player->original_cmd : player->cmd.ucmd;
	switch (inputnum & 7)
	{
	case 0:
		return int(received ? player->original_oldbuttons : player->oldbuttons);
	case 1:
		return int(command.buttons);
	case 2:
		return command.pitch;
	case 3:
		return command.yaw;
	case 4:
		return command.roll;
	case 5:
		return command.forwardmove;
	case 6:
		return command.sidemove;
	default:
		return command.upmove;
	}
}

int P_Thing_CheckProximity(FLevelLocals* level, AActor* self, PClass* classname, double distance, int count, int flags,
	int ptr, bool counting)
{
	AActor* ref = self != nullptr ? COPY_AAPTREX(level, self, ptr) : nullptr;
	if (ref == nullptr || classname == nullptr || distance <= 0 || level == nullptr)
	{
		return 0;
	}
	constexpr int SetFlags = PXF_SETTARGET | PXF_SETMASTER | PXF_SETTRACER;
	const bool choosing = (flags & SetFlags) != 0;
	const bool ordered = (flags & (PXF_CLOSEST | PXF_FARTHEST)) != 0;
	int counted = 0;
	bool pending = false;
	AActor* candidate = nullptr;
	double closest = distance;
	double farthest = 0;

	TThinkerIterator<AActor> it(level);
	while (AActor* mo = it.Next())
	{
		if (mo == ref || (mo->flags & MF_UNMORPHED) || !mo->IsMapActor())
		{
			continue;
		}
		const bool matches = (flags & PXF_ANCESTOR) ? mo->GetClass()->IsDescendantOf(classname) : mo->GetClass() == classname;
		if (!matches)
		{
			continue;
		}
		const TVector3<double> offset = Offset(level, mo, ref);
		const double range = TVector2<double>(offset.X, offset.Y).Length();
		if (range >= distance)
		{
			continue;
		}
		if (!(flags & PXF_NOZ))
		{
			const double gap = ref->pos.Z > mo->pos.Z ? ref->pos.Z - (mo->pos.Z + mo->Height)
													   : mo->pos.Z - (ref->pos.Z + ref->Height);
			if (gap >= distance)
			{
				continue;
			}
		}
		if ((flags & PXF_CHECKSIGHT) && !P_CheckSight(mo, ref, ProximitySightFlags))
		{
			continue;
		}
		const bool dead = (mo->flags6 & MF6_KILLED) != 0;
		if (dead ? !(flags & (PXF_COUNTDEAD | PXF_DEADONLY)) : (flags & PXF_DEADONLY) != 0)
		{
			continue;
		}
		counted++;
		if (choosing)
		{
			if ((flags & PXF_CLOSEST) && range < closest)
			{
				closest = range;
				candidate = mo;
			}
			else if ((flags & PXF_FARTHEST) && range > farthest)
			{
				farthest = range;
				candidate = mo;
			}
			else if (candidate == nullptr)
			{
				candidate = mo;
			}
		}
		if (!counting && counted > count)
		{
			pending = !(flags & (PXF_LESSOREQUAL | PXF_EXACT));
			if (!(choosing && ordered))
			{
				break;
			}
		}
	}
	if (candidate != nullptr)
	{
		AActor* holder = (flags & PXF_SETONPTR) ? ref : self;
		if (flags & PXF_SETTARGET) holder->target = candidate;
		if (flags & PXF_SETMASTER) holder->master = candidate;
		if (flags & PXF_SETTRACER) holder->tracer = candidate;
	}
	if (counting)
	{
		return counted;
	}
	if (counted == count)
	{
		return true;
	}
	if (counted > count)
	{
		return pending;
	}
	return (flags & PXF_LESSOREQUAL) && !(flags & PXF_EXACT);
}

bool P_Thing_Warp(AActor* caller, AActor* reference, double xofs, double yofs, double zofs, double angle, int flags,
	double heightoffset, double radiusoffset, double pitch)
{
	if (caller == nullptr || reference == nullptr)
	{
		return false;
	}
	if (flags & WPF_MOVEPTR)
	{
		std::swap(caller, reference);
	}
	FLevelLocals* level = caller->Level;
	const TVector3<double> old = caller->pos;
	const int oldGroup = caller->Sector != nullptr ? caller->Sector->PortalGroup : 0;
	if (!(flags & WPF_ABSOLUTEANGLE))
	{
		angle += ((flags & WPF_USECALLERANGLE) ? caller : reference)->Angles.Yaw.Degrees();
	}
	const double height = reference->Height * heightoffset + zofs;
	const double radius = reference->radius * radiusoffset;
	const DAngle turn = DAngle::fromDeg(angle);
	const double c = turn.Cos(), s = turn.Sin();
	TVector3<double> target;
	if (flags & WPF_ABSOLUTEPOSITION)
	{
		target = TVector3<double>(radius * c + xofs, radius * s + yofs, height);
	}
	else
	{
		double dx = xofs, dy = yofs;
		if (!(flags & WPF_ABSOLUTEOFFSET))
		{
			dx = xofs * c + yofs * s;
			dy = xofs * s - yofs * c;
		}
		dx += radius * c;
		dy += radius * s;
		const DVector2 spot = level->GetPortalOffsetPosition(reference->pos.X, reference->pos.Y, dx, dy);
		target = TVector3<double>(spot.X, spot.Y, reference->pos.Z + height);
	}
	caller->SetOrigin(target.X, target.Y, target.Z, true);
	if (flags & WPF_TOFLOOR)
	{
		caller->SetOrigin(target.X, target.Y, height + caller->floorz, true);
	}
	if (!(flags & WPF_NOCHECKPOSITION) && !P_TestMobjLocation(caller))
	{
		caller->SetOrigin(old.X, old.Y, old.Z, true);
		return false;
	}
	if (flags & WPF_TESTONLY)
	{
		caller->SetOrigin(old.X, old.Y, old.Z, true);
		return true;
	}
	caller->Angles.Yaw = turn;
	if (flags & WPF_COPYPITCH)
	{
		caller->SetPitch(reference->Angles.Pitch, 0);
	}
	if (pitch != 0)
	{
		caller->SetPitch(caller->Angles.Pitch + DAngle::fromDeg(pitch), 0);
	}
	if (flags & WPF_COPYVELOCITY)
	{
		caller->Vel = reference->Vel;
	}
	if (flags & WPF_STOP)
	{
		caller->Vel = TVector3<double>(0, 0, 0);
	}
	const int group = caller->Sector != nullptr ? caller->Sector->PortalGroup : 0;
	if (flags & WPF_WARPINTERPOLATION)
	{
		const DVector2 displacement = level->Displacement(oldGroup, group);
		caller->Prev.X += caller->pos.X - (old.X + displacement.X);
		caller->Prev.Y += caller->pos.Y - (old.Y + displacement.Y);
		caller->Prev.Z += caller->pos.Z - old.Z;
		caller->PrevSectorGroup = group;
	}
	else if (flags & WPF_COPYINTERPOLATION)
	{
		const int refGroup = reference->Sector != nullptr ? reference->Sector->PortalGroup : 0;
		const DVector2 from = level->Displacement(reference->PrevSectorGroup, group);
		const DVector2 now = level->Displacement(refGroup, group);
		caller->Prev = TVector3<double>(caller->pos.X + from.X - now.X, caller->pos.Y + from.Y - now.Y, caller->pos.Z);
		caller->PrevSectorGroup = group;
	}
	else if (!(flags & WPF_INTERPOLATE))
	{
		ForgetInterpolation(caller);
	}
	if ((flags & WPF_BOB) && (reference->flags2 & MF2_FLOATBOB))
	{
		const double phase = reference->FloatBobFactor * level->maptime + reference->FloatBobPhase;
		caller->pos.Z += DAngle::fromDeg(phase * 5.625).Sin() * 8 * reference->FloatBobStrength;
	}
	P_TryMove(caller, DVector2(caller->pos.X, caller->pos.Y), 0);
	return true;
}

namespace
{

void VelInterceptDirect(AActor* self, AActor* targ, double speed, int aimpitch, int oldvel, int resetvel)
{
	if (targ == nullptr) NullParam("targ");
	InterceptVelocity(targ, self, aimpitch != 0, oldvel != 0, resetvel != 0, true, speed < 0 ? self->Speed : speed);
}

int WarpDirect(AActor* self, AActor* destination, double xofs, double yofs, double zofs, double angle, int flags,
	double heightoffset, double radiusoffset, double pitch)
{
	if (destination == nullptr)
	{
		return false;
	}
	return P_Thing_Warp(self, destination, xofs, yofs, zofs, angle, flags, heightoffset, radiusoffset, pitch);
}

double FloatArg(VMValue* param, int paramCount, int index, double fallback)
{
	return paramCount > index ? param[index].f : fallback;
}

int IntArg(VMValue* param, int paramCount, int index, int fallback)
{
	return paramCount > index ? param[index].i : fallback;
}

} // namespace

VELMOR_NATIVE_DIRECT(AActor, VelIntercept, VelInterceptDirect)
{
	VELMOR_NATIVE_SELF(AActor);
	AActor* targ = paramCount > 1 ? static_cast<AActor*>(param[1].a) : nullptr;
	VelInterceptDirect(self, targ, FloatArg(param, paramCount, 2, -1), IntArg(param, paramCount, 3, 0),
		IntArg(param, paramCount, 4, 0), IntArg(param, paramCount, 5, 0));
	return 0;
}

VELMOR_NATIVE_DIRECT(AActor, Warp, WarpDirect)
{
	VELMOR_NATIVE_SELF(AActor);
	AActor* destination = paramCount > 1 ? static_cast<AActor*>(param[1].a) : nullptr;
	return NativeReturnInt(ret, returnCount,
		WarpDirect(self, destination, FloatArg(param, paramCount, 2, 0), FloatArg(param, paramCount, 3, 0),
			FloatArg(param, paramCount, 4, 0), FloatArg(param, paramCount, 5, 0), IntArg(param, paramCount, 6, 0),
			FloatArg(param, paramCount, 7, 0), FloatArg(param, paramCount, 8, 0), FloatArg(param, paramCount, 9, 0)));
}
