// Health limits and healing, inventory access and the script hooks of the
// actor class that have a plain default.

#include "simulation/actors/actor_helpers.h"

#include <algorithm>
#include <cmath>

#include "console/cvars.h"

#include "utility/dmath.h"
#include "world/world_state.h"
#include "level/level_locals.h"
#include "level/mapinfo/skills.h"
#include "world/viewpoint.h"
#include "world/actor_info.h"
#include "objects/class_registry.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/value.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "world/actor_hooks.h"
#include "simulation/actors/interactions.h"
#include "simulation/actors/ai/item_glue.h"
#include "world/player.h"
#include "simulation/movement/portal_groups.h"
#include "textures/palette.h"

namespace
{

// The largest heal or hurt in percent that a call may ask for; beyond it
// num × maximum would overflow.
constexpr int GiveBodyLimit = 65536;

// Health a morphed body is limited to when its morph does not keep the
// player's own maximum.
constexpr int MorphedBodyHealth = 30;

int BonusHealthOf(AActor* actor)
{
	const auto* bonus = static_cast<const int*>(ActorScriptField(actor, NAME_BonusHealth));
	return bonus != nullptr ? *bonus : 0;
}

// Player cheat bits that tell the view interpolation what changed.
constexpr uint32_t CheatInterpolateView = 0x4000;
constexpr uint32_t CheatViewOffsetsChanged = 0x8000;
constexpr uint32_t CheatNoFovInterpolation = 0x10000;
constexpr uint32_t CheatScaledNoLerp = 0x20000;

// Pitch limits of actors without a player: straight up and down would
// make the view's direction undefined.
constexpr double UnclampedPitchLimit = 89;

// Plays the sound of the script variable on the body channel unless the
// actor plays it there already.
void PlayScriptSound(AActor* actor, FName variable)
{
	const auto* sound = static_cast<const FSoundID*>(ActorScriptField(actor, variable));
	if (sound == nullptr || S_IsActorPlayingSomething(actor, CHAN_ACTOR_BODY, *sound))
	{
		return;
	}
	S_Sound(actor, CHAN_ACTOR_BODY, 0, *sound, 1.f, ATTN_ACTOR_NORMAL);
}

// The console player's camera while it is alive (a destroyed one is
// dropped); null without a console player.
AActor* ConsoleCamera()
{
	if (consoleplayer < 0 || consoleplayer >= MAXPLAYERS)
	{
		return nullptr;
	}
	AActor*& camera = players[consoleplayer].camera;
	if (camera != nullptr && (camera->Flags & FlagDestroyed))
	{
		camera = nullptr;
	}
	return camera;
}

} // namespace

void* ActorScriptField(AActor* actor, FName name)
{
	PSymbol* symbol = actor->GetClass()->FindSymbol(name, true);
	if (symbol == nullptr || !symbol->IsKindOf(RUNTIME_CLASS(PField)))
	{
		return nullptr;
	}
	return actor->ScriptVar(name, nullptr);
}

int P_GetRealMaxHealth(AActor* actor, int max)
{
	const player_t* player = actor->player;
	const bool morphed = actor->alternative.Get() != nullptr && player != nullptr;
	const int style = player != nullptr ? player->MorphStyle : 0;
	if (max > 0)
	{
		if (morphed && !(style & MRF_ADDSTAMINA))
		{
			return max;
		}
		return max + BonusHealthOf(actor);
	}
	const int most = actor->GetMaxHealth(true);
	if (!morphed)
	{
		return most;
	}
	if ((style & MRF_FULLHEALTH) && (style & MRF_ADDSTAMINA))
	{
		return most;
	}
	if (style & MRF_FULLHEALTH)
	{
		return most - actor->stamina - BonusHealthOf(actor);
	}
	if (style & MRF_ADDSTAMINA)
	{
		return MorphedBodyHealth + actor->stamina + BonusHealthOf(actor);
	}
	return MorphedBodyHealth;
}

bool GiveBodyRule(AActor* actor, int num, int max)
{
	player_t* player = actor->player;
	if (actor->health < 1 || (player != nullptr && player->playerstate == PST_DEAD))
	{
		return false;
	}
	num = std::clamp(num, -GiveBodyLimit, GiveBodyLimit);
	if (player != nullptr && player->mo != nullptr)
	{
		const int most = P_GetRealMaxHealth(player->mo, max);
		if (num < 0)
		{
			const int wanted = -(num * most) / 100;
			if (player->health >= wanted)
			{
				return false;
			}
			player->health = actor->health = wanted;
			return true;
		}
		if (num == 0 || player->health >= most)
		{
			return false;
		}
		const int given = std::max(1, int(num * G_SkillProperty(SKILLP_HealthFactor)));
		player->health = actor->health = std::min(given + player->health, most);
		return true;
	}
	const int most = actor->SpawnHealth();
	if (num < 0)
	{
		const int wanted = -(num * most) / 100;
		if (actor->health >= wanted)
		{
			return false;
		}
		actor->health = wanted;
		return true;
	}
	if (actor->health >= most)
	{
		return false;
	}
	actor->health = std::min(actor->health + num, most);
	return true;
}

int AActor::SpecialMissileHit(AActor* victim)
{
	static FActorHook hook("SpecialMissileHit");
	int result = -1;
	VMValue argument(static_cast<DObject*>(victim));
	VMReturn ret(&result);
	hook.Call(this, &argument, 1, &ret, 1);
	return result;
}

bool AActor::UseInventory(AActor* item)
{
	static FActorHook hook("UseInventory");
	int result = 0;
	VMValue argument(static_cast<DObject*>(item));
	VMReturn ret(&result);
	hook.Call(this, &argument, 1, &ret, 1);
	return result != 0;
}

void AActor::CallTouch(AActor* toucher)
{
	static FActorHook hook("Touch");
	VMValue argument(static_cast<DObject*>(toucher));
	hook.Call(this, &argument, 1, nullptr, 0);
}

bool AActor::CallGrind(bool items)
{
	static FActorHook hook("Grind");
	int result = 0;
	VMValue argument{ int(items) };
	VMReturn ret(&result);
	// A class without a script "Grind" grinds natively.
	if (!hook.Call(this, &argument, 1, &ret, 1))
	{
		return Grind(items);
	}
	return result != 0;
}

bool AActor::CallSlam(AActor* victim)
{
	static FActorHook hook("Slam");
	int result = 0;
	VMValue argument(static_cast<DObject*>(victim));
	VMReturn ret(&result);
	if (hook.Call(this, &argument, 1, &ret, 1))
	{
		return result != 0;
	}
	return Slam(victim);
}

PClassActor* AActor::GetBloodType(int type)
{
	static FActorHook hook("GetBloodType");
	void* result = nullptr;
	VMValue argument(type);
	VMReturn ret(&result);
	hook.Call(this, &argument, 1, &ret, 1);
	return static_cast<PClassActor*>(result);
}

AActor* AActor::DropInventory(AActor* item, int amount)
{
	static VMFunction* drop = nullptr;
	if (drop == nullptr)
	{
		PClass::FindFunction(&drop, NAME_Actor, FName("DropInventory"));
	}
	if (drop == nullptr)
	{
		return nullptr;
	}
	void* result = nullptr;
	VMValue arguments[] = { VMValue(static_cast<DObject*>(this)), VMValue(static_cast<DObject*>(item)), VMValue(amount) };
	VMReturn ret(&result);
	VMCall(drop, arguments, 3, &ret, 1);
	return static_cast<AActor*>(result);
}

int AActor::AbsorbDamage(int damage, FName damagetype, AActor* inflictor, AActor* source, int flags)
{
	static FActorHook hook("AbsorbDamage", "Inventory");
	int newdamage = damage;
	AActor* next = nullptr;
	// An item may use itself up while it absorbs: its successor is read
	// before the call.
	for (AActor* item = Inv; item != nullptr; item = next)
	{
		next = item->Inv;
		VMValue arguments[] = { VMValue(newdamage), VMValue(int(damagetype.GetIndex())),
			VMValue(static_cast<void*>(&newdamage)), VMValue(static_cast<DObject*>(inflictor)),
			VMValue(static_cast<DObject*>(source)), VMValue(flags) };
		hook.Call(item, arguments, 6, nullptr, 0);
	}
	return newdamage;
}

void AActor::AlterWeaponSprite(visstyle_t* style)
{
	static FActorHook hook("AlterWeaponSprite", "Inventory");
	TArray<AActor*> items;
	for (AActor* item = Inv; item != nullptr; item = item->Inv)
	{
		items.Push(item);
	}
	// The first item has the last word.
	int changed = 0;
	for (int i = int(items.Size()) - 1; i >= 0; i--)
	{
		VMValue arguments[] = { VMValue(static_cast<void*>(style)), VMValue(static_cast<void*>(&changed)) };
		hook.Call(items[unsigned(i)], arguments, 2, nullptr, 0);
	}
}

AActor* AActor::FindInventory(PClassActor* type, bool subclass)
{
	if (type == nullptr)
	{
		return nullptr;
	}
	for (AActor* item = Inv; item != nullptr; item = item->Inv)
	{
		if (item->GetClass() == type || (subclass && item->IsKindOf(type)))
		{
			return item;
		}
	}
	return nullptr;
}

AActor* AActor::FindInventory(FName type, bool subclass)
{
	PClass* cls = PClass::FindClass(type);
	if (cls == nullptr || !cls->IsDescendantOf(RUNTIME_CLASS(AActor)))
	{
		return nullptr;
	}
	return FindInventory(cls, subclass);
}

AActor* AActor::GiveInventoryType(PClassActor* type)
{
	if (type == nullptr)
	{
		return nullptr;
	}
	AActor* item = StaticSpawn(Level, type, TVector3<double>(0, 0, 0), NO_REPLACE);
	if (item == nullptr || (item->Flags & FlagDestroyed))
	{
		return nullptr;
	}
	if (!CallTryPickup(item, this))
	{
		item->Destroy();
		return nullptr;
	}
	return item;
}

void AActor::CopyFriendliness(AActor* other, bool changeTarget, bool resetHealth)
{
	const auto countsAsKill = [this] { return health > 0 && (flags & MF_COUNTKILL) && !(flags & MF_FRIENDLY); };
	if (Level != nullptr && countsAsKill())
	{
		Level->total_monsters--;
	}
	TIDtoHate = other->TIDtoHate;
	LastLookActor = other->LastLookActor;
	LastLookPlayerNumber = other->LastLookPlayerNumber;
	flags = (flags & ~MF_FRIENDLY) | (other->flags & MF_FRIENDLY);
	constexpr uint32_t Flags3Copied = MF3_NOSIGHTCHECK | MF3_HUNTPLAYERS;
	constexpr uint32_t Flags4Copied = MF4_NOHATEPLAYERS | MF4_BOSSSPAWNED;
	flags3 = (flags3 & ~Flags3Copied) | (other->flags3 & Flags3Copied);
	flags4 = (flags4 & ~Flags4Copied) | (other->flags4 & Flags4Copied);
	FriendPlayer = other->FriendPlayer;
	DesignatedTeam = other->DesignatedTeam;
	AActor* otherTarget = other->target;
	if (changeTarget && otherTarget != nullptr && otherTarget->health > 0 && !(otherTarget->flags3 & MF3_NOTARGET) &&
		!(otherTarget->flags7 & MF7_NEVERTARGET))
	{
		target = otherTarget;
		LastHeard = otherTarget;
	}
	if (resetHealth)
	{
		health = SpawnHealth();
	}
	if (Level != nullptr && countsAsKill())
	{
		Level->total_monsters++;
	}
}

bool AActor::CheckLocalView() const
{
	AActor* camera = ConsoleCamera();
	if (consoleplayer < 0 || consoleplayer >= MAXPLAYERS)
	{
		return false;
	}
	if (camera == this)
	{
		return true;
	}
	return players[consoleplayer].mo == this && camera != nullptr && camera->player == nullptr &&
		!(camera->flags3 & MF3_ISMONSTER);
}

void AActor::DisableLocalRendering(unsigned playerNumber, bool disable)
{
	if (playerNumber == unsigned(consoleplayer))
	{
		LocalRenderOff = disable;
	}
}

bool AActor::IsInsideVisibleAngles() const
{
	AActor* camera = ConsoleCamera();
	if (!(renderflags & RF_MASKROTATION) || camera == nullptr)
	{
		return true;
	}
	double viewX = MainViewpoint.Pos.X;
	double viewY = MainViewpoint.Pos.Y;
	const double viewZ = MainViewpoint.Pos.Z;
	if (Level != nullptr && Sector != nullptr && camera->Sector != nullptr)
	{
		const DVector2 offset = GroupOffset(Level, camera->Sector->PortalGroup, Sector->PortalGroup);
		viewX += offset.X;
		viewY += offset.Y;
	}
	const double dx = viewX - pos.X;
	const double dy = viewY - pos.Y;
	DAngle direction = DAngle::fromRad(dm_atan2(dy, dx));
	if (!(renderflags & RF_ABSMASKANGLE))
	{
		direction -= Angles.Yaw;
	}
	const double yaw = direction.Normalized180().Degrees();
	const double startAngle = std::min(VisibleStartAngle, VisibleEndAngle);
	const double endAngle = std::max(VisibleStartAngle, VisibleEndAngle);
	if (yaw < startAngle || yaw > endAngle)
	{
		return false;
	}
	DAngle elevation = -DAngle::fromRad(dm_atan2(viewZ - pos.Z, std::sqrt(dx * dx + dy * dy)));
	if (!(renderflags & RF_ABSMASKPITCH))
	{
		elevation -= Angles.Pitch;
	}
	const double pitch = elevation.Normalized180().Degrees();
	const double startPitch = std::min(VisibleStartPitch, VisibleEndPitch);
	const double endPitch = std::max(VisibleStartPitch, VisibleEndPitch);
	return pitch >= startPitch && pitch <= endPitch;
}

bool AActor::IsVisibleToPlayer() const
{
	AActor* camera = ConsoleCamera();
	if (camera == nullptr)
	{
		return true;
	}
	if (LocalRenderOff)
	{
		return false;
	}
	if (VisibleToTeam != 0 && *teamplay && VisibleToTeam != uint32_t(players[consoleplayer].userinfo.GetTeam() + 1))
	{
		return false;
	}
	const FActorInfo* info = ActorInfo(GetClass());
	if (info == nullptr || info->VisibleToPlayerClass.Size() == 0 || camera->player == nullptr ||
		camera->player->mo == nullptr)
	{
		return true;
	}
	for (PClassActor* allowed : info->VisibleToPlayerClass)
	{
		if (allowed != nullptr && camera->player->mo->IsKindOf(allowed))
		{
			return true;
		}
	}
	return false;
}

void AActor::Howl()
{
	PlayScriptSound(this, NAME_HowlSound);
}

void AActor::PlayPushSound()
{
	PlayScriptSound(this, NAME_PushSound);
}

void AActor::PlayActiveSound()
{
	// Any sound on the voice channel holds the active sound back (-1: any).
	if (!ActiveSound.isvalid() || S_IsActorPlayingSomething(this, CHAN_ACTOR_VOICE, FSoundID(-1)))
	{
		return;
	}
	S_Sound(this, CHAN_ACTOR_VOICE, 0, ActiveSound, 1.f,
		(flags3 & MF3_FULLVOLACTIVE) ? ATTN_NONE : ATTN_ACTOR_IDLE);
}

void AActor::SetShade(uint32_t rgb)
{
	SetShade(int((rgb >> 16) & 0xff), int((rgb >> 8) & 0xff), int(rgb & 0xff));
}

void AActor::SetShade(int r, int g, int b)
{
	// Without a game palette every shade takes palette index 1.
	const int index = GPalette.NumTranslationTables() == 0 ? 1 : BestColor(GPalette.GameColors, r, g, b, 1, 255);
	fillcolor = (uint32_t(index) << 24) | (uint32_t(r & 0xff) << 16) | (uint32_t(g & 0xff) << 8) | uint32_t(b & 0xff);
}

DAngle AActor::ClampPitch(DAngle value) const
{
	const double low = player != nullptr ? player->MinPitch : -UnclampedPitchLimit;
	const double high = player != nullptr ? player->MaxPitch : UnclampedPitchLimit;
	return DAngle::fromDeg(std::clamp(value.Degrees(), low, high));
}

namespace
{

// The three setters share one rule: without a player the angle is simply
// set; with one, a scaled change is handed to the view interpolation as an
// offset, anything else is set and may ask for an interpolated turn.
void SetViewedAngle(AActor* actor, DAngle& field, DAngle TRotator<double>::* offset, DAngle value, int flags)
{
	if (value.Degrees() == field.Degrees())
	{
		return;
	}
	player_t* player = actor->player;
	if (player == nullptr)
	{
		field = value;
		return;
	}
	if (flags & SPF_SCALEDNOLERP)
	{
		player->angleOffsetTargets.*offset = (value - field).Normalized180();
		player->cheats |= CheatScaledNoLerp;
		return;
	}
	field = value;
	if (flags & SPF_INTERPOLATE)
	{
		player->cheats |= CheatInterpolateView;
	}
}

void SetViewOffsetAngle(AActor* actor, DAngle& field, DAngle value, int flags)
{
	if (value.Degrees() == field.Degrees())
	{
		return;
	}
	field = value;
	if ((flags & SPF_INTERPOLATE) && actor->player != nullptr)
	{
		actor->player->cheats |= CheatViewOffsetsChanged;
	}
}

} // namespace

void AActor::SetPitch(DAngle value, int flags)
{
	if ((flags & SPF_FORCECLAMP) || player != nullptr)
	{
		value = ClampPitch(value);
	}
	SetViewedAngle(this, Angles.Pitch, &DRotator::Pitch, value, flags);
}

void AActor::SetAngle(DAngle value, int flags)
{
	SetViewedAngle(this, Angles.Yaw, &DRotator::Yaw, value, flags);
}

void AActor::SetRoll(DAngle value, int flags)
{
	SetViewedAngle(this, Angles.Roll, &DRotator::Roll, value, flags);
}

void AActor::SetViewPitch(DAngle value, int flags)
{
	if ((flags & SPF_FORCECLAMP) || player != nullptr)
	{
		value = ClampPitch(value);
	}
	SetViewOffsetAngle(this, ViewAngles.Pitch, value, flags);
}

void AActor::SetViewAngle(DAngle value, int flags)
{
	SetViewOffsetAngle(this, ViewAngles.Yaw, value, flags);
}

void AActor::SetViewRoll(DAngle value, int flags)
{
	SetViewOffsetAngle(this, ViewAngles.Roll, value, flags);
}

double AActor::GetFOV(double ticFrac) const
{
	double fov = CameraFOV;
	if (player != nullptr)
	{
		if (player->cheats & CheatNoFovInterpolation)
		{
			return player->FOV;
		}
		fov = player->FOV;
	}
	return fov * ticFrac + PrevFieldOfView * (1 - ticFrac);
}

VELMOR_NATIVE(AActor, GiveBody)
{
	VELMOR_NATIVE_SELF(AActor);
	const int amount = paramCount > 1 ? param[1].i : 0;
	const int max = paramCount > 2 ? param[2].i : 0;
	return NativeReturnInt(ret, returnCount, P_GiveBody(self, amount, max));
}

VELMOR_NATIVE(AActor, FindInventory)
{
	VELMOR_NATIVE_SELF(AActor);
	auto* type = paramCount > 1 ? static_cast<PClassActor*>(param[1].a) : nullptr;
	const bool subclass = paramCount > 2 && param[2].i != 0;
	return NativeReturnPointer(ret, returnCount, self->FindInventory(type, subclass));
}

VELMOR_NATIVE(AActor, GiveInventoryType)
{
	VELMOR_NATIVE_SELF(AActor);
	auto* type = paramCount > 1 ? static_cast<PClassActor*>(param[1].a) : nullptr;
	return NativeReturnPointer(ret, returnCount, self->GiveInventoryType(type));
}

VELMOR_NATIVE(AActor, CopyFriendliness)
{
	VELMOR_NATIVE_SELF(AActor);
	if (paramCount < 2 || param[1].a == nullptr)
	{
		NullParam("\"other\"");
	}
	const bool changeTarget = paramCount > 2 && param[2].i != 0;
	const bool resetHealth = paramCount > 3 ? param[3].i != 0 : true;
	self->CopyFriendliness(static_cast<AActor*>(param[1].a), changeTarget, resetHealth);
	return 0;
}

VELMOR_NATIVE(AActor, CheckLocalView)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, self->CheckLocalView());
}

VELMOR_NATIVE(AActor, DisableLocalRendering)
{
	VELMOR_NATIVE_SELF(AActor);
	const unsigned playerNumber = paramCount > 1 ? unsigned(param[1].i) : 0u;
	const bool disable = paramCount > 2 && param[2].i != 0;
	self->DisableLocalRendering(playerNumber, disable);
	return 0;
}

VELMOR_NATIVE(AActor, ShouldRenderLocally)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, self->ShouldRenderLocally());
}

VELMOR_NATIVE(AActor, Howl)
{
	VELMOR_NATIVE_SELF(AActor);
	self->Howl();
	return 0;
}

VELMOR_NATIVE(AActor, PlayActiveSound)
{
	VELMOR_NATIVE_SELF(AActor);
	self->PlayActiveSound();
	return 0;
}

VELMOR_NATIVE(AActor, PlayPushSound)
{
	VELMOR_NATIVE_SELF(AActor);
	self->PlayPushSound();
	return 0;
}

VELMOR_NATIVE(AActor, SetShade)
{
	VELMOR_NATIVE_SELF(AActor);
	self->SetShade(uint32_t(paramCount > 1 ? param[1].i : 0));
	return 0;
}

VELMOR_NATIVE(AActor, IsVisibleToPlayer)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, self->IsVisibleToPlayer());
}

VELMOR_NATIVE(AActor, IsInsideVisibleAngles)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, self->IsInsideVisibleAngles());
}
