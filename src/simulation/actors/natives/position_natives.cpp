// Teleporting, warping, weaving, facing, resizing, angle setting,
// respawning and camera natives of actors, with their script entries.

#include "simulation/actors/natives/positions.h"

#include <algorithm>
#include <cmath>

#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "utility/dmath.h"
#include "world/actor_info.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/symbols.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "simulation/actors/ai/monster_move.h"
#include "simulation/actors/ai/monster_support.h"
#include "simulation/actors/natives/action_conventions.h"
#include "simulation/actors/natives/native_services.h"
#include "simulation/actors/teleport.h"
#include "simulation/actors/thing_functions.h"
#include "simulation/actors/natives/random_generators.h"
#include "world/player.h"
#include "world/state_labels.h"
#include "simulation/actors/states/label_storage.h"
#include "simulation/actors/states/pointer_selectors.h"
#include "simulation/actors/states/spot_state.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/position_check.h"
#include "simulation/movement/world_links.h"
#include "simulation/movement/try_move.h"

namespace
{

// The chance of a random teleport by the actor's health in eighths of its
// spawn health: a healthy actor never goes.
constexpr int TELEPORT_CHANCES[9] = { 192, 120, 120, 120, 64, 64, 32, 16, 0 };
// One weave step of the 64 around the circle, and the weave's amplitude
// per unit of distance.
constexpr double WEAVE_STEP_DEGREES = 360. / 64;
constexpr double WEAVE_AMPLITUDE = 8;
// The player cheat bit that sends the view back to the pawn when the
// camera goes.
constexpr uint32_t CF_REVERTPLEASE = 0x80;
// Drop-offs allowed for weaving actors.
constexpr int WEAVE_DROPOFF = 1;

double WeaveOffset(int index, double distance)
{
	return DAngle::fromDeg(index * WEAVE_STEP_DEGREES).Sin() * WEAVE_AMPLITUDE * distance;
}

void Resize(AActor* actor, double radius, double height)
{
	FLinkContext context;
	actor->UnlinkFromWorld(&context);
	actor->radius = radius;
	actor->Height = height;
	actor->LinkToWorld(&context);
}

}

FMoveResult A_Teleport(AActor* self, AActor* invoker, FState* jumpState, PClass* spotType, PClass* fogType,
	int flags, double minDistance, double maxDistance, int selector)
{
	FMoveResult result;
	AActor* mobj = COPY_AAPTR(self, selector);
	if (mobj == nullptr || mobj->Level == nullptr)
	{
		return result;
	}
	if ((mobj->flags2 & MF2_NOTELEPORT) && !(flags & TF_OVERRIDE))
	{
		return result;
	}
	if (flags & TF_RANDOMDECIDE)
	{
		const int spawnHealth = mobj->SpawnHealth();
		const int eighth = (spawnHealth >= -7 && spawnHealth <= 7) ? 1 : spawnHealth / 8;
		const unsigned index = std::min(unsigned(mobj->health / eighth), 8u);
		if (ActionRandomByte(pr_teleport) >= TELEPORT_CHANCES[index])
		{
			return result;
		}
	}

	DSpotState* spots = GetSpotState(mobj->Level, false);
	if (spots == nullptr)
	{
		return result;
	}
	if (spotType == nullptr)
	{
		spotType = PClass::FindClass(FName("BossSpot", true));
		if (spotType != nullptr && !spotType->IsDescendantOf(RUNTIME_CLASS(AActor)))
		{
			spotType = nullptr;
		}
	}
	AActor* spot = spots->GetSpotWithMinMaxDistance(spotType, mobj->pos.X, mobj->pos.Y, minDistance, maxDistance);
	if (spot == nullptr)
	{
		return result;
	}

	if (flags & TF_SENSITIVEZ)
	{
		const double z = (flags & TF_USESPOTZ) ? spot->pos.Z : spot->floorz;
		if (z + mobj->Height > spot->ceilingz || z < spot->floorz)
		{
			return result;
		}
	}

	const TVector3<double> previous = mobj->pos;
	double destinationZ = spot->pos.Z;
	if (spot->pos.Z + mobj->Height > spot->ceilingz)
	{
		destinationZ = spot->ceilingz - mobj->Height;
	}
	else if (spot->pos.Z < spot->floorz)
	{
		destinationZ = spot->floorz;
	}
	const TVector3<double> destination(spot->pos.X, spot->pos.Y, destinationZ);
	bool moved = P_TeleportMove(mobj, destination, (flags & TF_TELEFRAG) != 0, true);
	if (!moved && (flags & TF_FORCED))
	{
		mobj->SetOrigin(destination.X, destination.Y, destination.Z, false);
		moved = true;
	}

	if (moved)
	{
		if (fogType != nullptr || (flags & TF_USEACTORFOG))
		{
			const auto makeFog = [&](const TVector3<double>& where, bool before) {
				if (flags & TF_USEACTORFOG)
				{
					P_SpawnTeleportFog(mobj, where, before, true);
					return;
				}
				AActor* fog = AActor::StaticSpawn(mobj->Level, static_cast<PClassActor*>(fogType), where, ALLOW_REPLACE);
				if (fog != nullptr && !(fog->Flags & FlagDestroyed))
				{
					fog->target = mobj;
				}
			};
			if (!(flags & TF_NOSRCFOG))
			{
				makeFog(previous, true);
			}
			if (!(flags & TF_NODESTFOG))
			{
				makeFog(mobj->pos, false);
			}
		}
		const double finalZ = (flags & TF_USESPOTZ) ? spot->pos.Z : mobj->floorz;
		mobj->SetOrigin(mobj->pos.X, mobj->pos.Y, finalZ, false);
		if (!(flags & TF_KEEPANGLE))
		{
			mobj->Angles.Yaw = spot->Angles.Yaw;
		}
		if (!(flags & TF_KEEPVELOCITY))
		{
			mobj->Vel.Zero();
		}
		if (!(flags & TF_NOJUMP))
		{
			AActor* owner = invoker != nullptr ? invoker : self;
			FState* state = jumpState != nullptr ? jumpState : FindState(owner->GetClass(), FName("Teleport"));
			result.state = state;
			return result;
		}
	}
	result.success = moved;
	return result;
}

FMoveResult A_Warp(AActor* self, int destination, double xofs, double yofs, double zofs, double angle, int flags,
	FState* jumpState, double heightoffset, double radiusoffset, double pitch)
{
	FMoveResult result;
	AActor* reference = nullptr;
	if (flags & WARPF_USETID)
	{
		reference = destination == 0 ? self
			: self->Level != nullptr ? NextWithTid(self->Level, destination, nullptr)
									  : nullptr;
	}
	else
	{
		reference = COPY_AAPTR(self, destination);
	}
	if (reference == nullptr)
	{
		return result;
	}
	if (P_Thing_Warp(self, reference, xofs, yofs, zofs, angle, flags, heightoffset, radiusoffset,
			pitch))
	{
		if (jumpState != nullptr)
		{
			result.state = jumpState;
		}
		else
		{
			result.success = true;
		}
	}
	return result;
}

void A_Weave(AActor* self, int xySpeed, int zSpeed, double xyDistance, double zDistance)
{
	int indexXY = self->WeaveIndexXY & 63;
	int indexZ = self->WeaveIndexZ & 63;
	if (xySpeed != 0 && xyDistance != 0)
	{
		const DAngle side = self->Angles.Yaw + DAngle::fromDeg(90);
		const double before = WeaveOffset(indexXY, xyDistance);
		indexXY = (indexXY + xySpeed) & 63;
		const double after = WeaveOffset(indexXY, xyDistance);
		const TVector2<double> shift = side.ToVector(after - before);
		if (self->flags5 & MF5_NOINTERACTION)
		{
			FLinkContext context;
			self->UnlinkFromWorld(&context);
			self->flags |= MF_NOBLOCKMAP;
			self->pos.X += shift.X;
			self->pos.Y += shift.Y;
			self->LinkToWorld(&context);
		}
		else
		{
			const TVector2<double> to = self->pos.XY() + shift;
			P_TryMove(self, DVector2(to.X, to.Y), WEAVE_DROPOFF);
		}
		self->WeaveIndexXY = uint8_t(indexXY);
	}
	if (zSpeed != 0 && zDistance != 0)
	{
		self->pos.Z -= WeaveOffset(indexZ, zDistance);
		indexZ = (indexZ + zSpeed) & 63;
		self->pos.Z += WeaveOffset(indexZ, zDistance);
		self->WeaveIndexZ = uint8_t(indexZ);
	}
}

bool A_FaceMovementDirection(AActor* self, double offset, double angleLimit, double pitchLimit, int flags,
	int selector)
{
	AActor* mobj = COPY_AAPTR(self, selector);
	if (mobj == nullptr)
	{
		return false;
	}
	if ((flags & FMDF_NOPITCH) && (flags & FMDF_NOANGLE))
	{
		return false;
	}
	if (!(flags & FMDF_NOANGLE) && !mobj->Vel.XY().isZero())
	{
		const DAngle target = DAngle::fromRad(dm_atan2(mobj->Vel.Y, mobj->Vel.X));
		DAngle angle = target + DAngle::fromDeg(offset);
		if (angleLimit > 0)
		{
			const double difference = (mobj->Angles.Yaw - target).Normalized180().Degrees();
			if (std::fabs(difference) > angleLimit)
			{
				angle = difference < 0 ? mobj->Angles.Yaw + DAngle::fromDeg(offset + angleLimit)
									   : mobj->Angles.Yaw - DAngle::fromDeg(offset + angleLimit);
			}
		}
		mobj->Angles.Yaw = angle;
	}
	if (!(flags & FMDF_NOPITCH))
	{
		const double target = -DAngle::fromRad(dm_atan2(mobj->Vel.Z, mobj->Vel.XY().Length())).Degrees();
		const double difference = (DAngle::fromDeg(target) - mobj->Angles.Pitch).Normalized180().Degrees();
		if (pitchLimit > 0 && std::fabs(difference) > pitchLimit)
		{
			mobj->Angles.Pitch += DAngle::fromDeg(difference < 0 ? -pitchLimit : pitchLimit);
		}
		else
		{
			mobj->Angles.Pitch = DAngle::fromDeg(target);
		}
	}
	return true;
}

bool A_SetSize(AActor* self, double newRadius, double newHeight, bool testPosition)
{
	const double oldRadius = self->radius;
	const double oldHeight = self->Height;
	const double radius = newRadius < 0 ? oldRadius : newRadius;
	const double height = newHeight < 0 ? oldHeight : newHeight;
	Resize(self, radius, height);
	if (!testPosition || P_TestMobjLocation(self))
	{
		if (self->player != nullptr && self->player->mo == self)
		{
			PSymbol* symbol = self->GetClass()->FindSymbol(NAME_FullHeight, true);
			if (symbol != nullptr && symbol->IsKindOf(RUNTIME_CLASS(PField)))
			{
				*static_cast<double*>(self->ScriptVar(NAME_FullHeight, nullptr)) = height;
			}
		}
		return true;
	}
	Resize(self, oldRadius, oldHeight);
	return false;
}

void A_Respawn(AActor* self, int flags)
{
	const TVector3<double> previous = self->pos;
	const AActor* defaults = GetDefaultByType(self->GetClass());
	self->flags |= MF_SOLID;
	Resize(self, defaults->radius, defaults->Height);
	self->RestoreSpecialPosition();

	const bool fits = (flags & RSF_TELEFRAG) ? P_TeleportMove(self, self->pos, true, false)
											 : P_CheckPosition(self, DVector2(self->pos.X, self->pos.Y), true);
	if (!fits)
	{
		self->flags &= ~MF_SOLID;
		return;
	}

	self->health = defaults->health;
	if (!(flags & RSF_KEEPTARGET))
	{
		self->target = nullptr;
		self->lastenemy = nullptr;
		self->LastHeard = nullptr;
	}
	else
	{
		if (self->target.Get() == self)
		{
			self->target = nullptr;
		}
		if (self->lastenemy.Get() == self)
		{
			self->lastenemy = nullptr;
		}
	}
	self->flags = (defaults->flags & ~MF_FRIENDLY) | (self->flags & MF_FRIENDLY);
	self->flags2 = defaults->flags2;
	self->flags3 = (defaults->flags3 & ~(MF3_NOSIGHTCHECK | MF3_HUNTPLAYERS)) |
		(self->flags3 & (MF3_NOSIGHTCHECK | MF3_HUNTPLAYERS));
	self->flags4 = (defaults->flags4 & ~MF4_NOHATEPLAYERS) | (self->flags4 & MF4_NOHATEPLAYERS);
	self->flags5 = defaults->flags5;
	self->flags6 = defaults->flags6;
	self->flags7 = defaults->flags7;
	self->flags8 = defaults->flags8;
	self->flags9 = defaults->flags9;
	if (!self->SetState(defaults->SpawnState))
	{
		return;
	}
	self->renderflags &= ~RF_INVISIBLE;
	if (flags & RSF_FOG)
	{
		P_SpawnTeleportFog(self, previous, true, true);
		P_SpawnTeleportFog(self, self->pos, false, true);
	}
	if ((self->flags & MF_COUNTKILL) && !(self->flags & MF_FRIENDLY) && self->Level != nullptr)
	{
		self->Level->total_monsters++;
	}
}

void SetCamera(AActor* self, AActor* camera, bool revert)
{
	player_t* player = self->player;
	if (player == nullptr || player->mo != self)
	{
		return;
	}
	AActor* previous = player->camera;
	player->camera = camera != nullptr ? camera : self;
	if (camera != nullptr && revert)
	{
		player->cheats |= CF_REVERTPLEASE;
	}
	if (player->camera != previous)
	{
		ActorNativeServices.ClearPastViewer(player->camera);
	}
}

namespace
{

int PositionInt(VMValue* param, int paramCount, int index, int fallback)
{
	return index < paramCount ? param[index].i : fallback;
}

double PositionFloat(VMValue* param, int paramCount, int index, double fallback)
{
	return index < paramCount ? param[index].f : fallback;
}

PClass* PositionClass(VMValue* param, int paramCount, int index)
{
	return index < paramCount ? static_cast<PClass*>(param[index].a) : nullptr;
}

int ReturnMove(VMReturn* ret, int returnCount, const FMoveResult& result)
{
	if (returnCount > 0)
	{
		ret[0].SetPointer(result.state);
	}
	if (returnCount > 1)
	{
		ret[1].SetInt(result.success);
	}
	return std::min(returnCount, 2);
}

// The angle setters: the selector's actor takes the value.
enum class EAngleField
{
	Yaw,
	Pitch,
	Roll,
	ViewYaw,
	ViewPitch,
	ViewRoll,
};

int SetAngleNative(EAngleField field, VMValue* param, int paramCount)
{
	VELMOR_NATIVE_SELF(AActor);
	AActor* mobj = COPY_AAPTR(self, PositionInt(param, paramCount, 3, AAPTR_DEFAULT));
	if (mobj == nullptr)
	{
		return 0;
	}
	const DAngle value = DAngle::fromDeg(PositionFloat(param, paramCount, 1, 0));
	switch (field)
	{
	case EAngleField::Yaw:
		mobj->Angles.Yaw = value;
		break;
	case EAngleField::Pitch:
		mobj->Angles.Pitch = value;
		break;
	case EAngleField::Roll:
		mobj->Angles.Roll = value;
		break;
	case EAngleField::ViewYaw:
		mobj->ViewAngles.Yaw = value;
		break;
	case EAngleField::ViewPitch:
		mobj->ViewAngles.Pitch = value;
		break;
	case EAngleField::ViewRoll:
		mobj->ViewAngles.Roll = value;
		break;
	}
	return 0;
}

}

VELMOR_NATIVE(AActor, A_Teleport)
{
	const FActionContext context = ActionContext(param, paramCount);
	FState* jumpState = ActionStateArgument(context, PositionInt(param, paramCount, 3, 0));
	return ReturnMove(ret, returnCount,
		A_Teleport(context.self, context.invoker, jumpState, PositionClass(param, paramCount, 4),
			PositionClass(param, paramCount, 5), PositionInt(param, paramCount, 6, 0),
			PositionFloat(param, paramCount, 7, 128), PositionFloat(param, paramCount, 8, 0),
			PositionInt(param, paramCount, 9, AAPTR_DEFAULT)));
}

VELMOR_NATIVE(AActor, A_Warp)
{
	const FActionContext context = ActionContext(param, paramCount);
	FState* jumpState = ActionStateArgument(context, PositionInt(param, paramCount, 9, 0));
	return ReturnMove(ret, returnCount,
		A_Warp(context.self, PositionInt(param, paramCount, 3, 0), PositionFloat(param, paramCount, 4, 0),
			PositionFloat(param, paramCount, 5, 0), PositionFloat(param, paramCount, 6, 0),
			PositionFloat(param, paramCount, 7, 0), PositionInt(param, paramCount, 8, 0), jumpState,
			PositionFloat(param, paramCount, 10, 0), PositionFloat(param, paramCount, 11, 0),
			PositionFloat(param, paramCount, 12, 0)));
}

VELMOR_NATIVE(AActor, A_Weave)
{
	VELMOR_NATIVE_SELF(AActor);
	A_Weave(self, PositionInt(param, paramCount, 1, 0), PositionInt(param, paramCount, 2, 0),
		PositionFloat(param, paramCount, 3, 0), PositionFloat(param, paramCount, 4, 0));
	return 0;
}

VELMOR_NATIVE(AActor, A_FaceMovementDirection)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount,
		A_FaceMovementDirection(self, PositionFloat(param, paramCount, 1, 0), PositionFloat(param, paramCount, 2, 0),
			PositionFloat(param, paramCount, 3, 0), PositionInt(param, paramCount, 4, 0),
			PositionInt(param, paramCount, 5, AAPTR_DEFAULT)));
}

VELMOR_NATIVE(AActor, A_SetSize)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount,
		A_SetSize(self, PositionFloat(param, paramCount, 1, -1), PositionFloat(param, paramCount, 2, -1),
			PositionInt(param, paramCount, 3, 0) != 0));
}

VELMOR_NATIVE(AActor, A_SetAngle) { return SetAngleNative(EAngleField::Yaw, param, paramCount); }
VELMOR_NATIVE(AActor, A_SetPitch) { return SetAngleNative(EAngleField::Pitch, param, paramCount); }
VELMOR_NATIVE(AActor, A_SetRoll) { return SetAngleNative(EAngleField::Roll, param, paramCount); }
VELMOR_NATIVE(AActor, A_SetViewAngle) { return SetAngleNative(EAngleField::ViewYaw, param, paramCount); }
VELMOR_NATIVE(AActor, A_SetViewPitch) { return SetAngleNative(EAngleField::ViewPitch, param, paramCount); }
VELMOR_NATIVE(AActor, A_SetViewRoll) { return SetAngleNative(EAngleField::ViewRoll, param, paramCount); }

VELMOR_NATIVE(AActor, A_Respawn)
{
	VELMOR_NATIVE_SELF(AActor);
	A_Respawn(self, PositionInt(param, paramCount, 1, RSF_FOG));
	return 0;
}

VELMOR_NATIVE(AActor, SetCamera)
{
	const FActionContext context = ActionContext(param, paramCount);
	SetCamera(context.self, paramCount > 3 ? static_cast<AActor*>(param[3].a) : nullptr,
		PositionInt(param, paramCount, 4, 0) != 0);
	return 0;
}
