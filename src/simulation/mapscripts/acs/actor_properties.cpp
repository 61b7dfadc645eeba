// Actor properties and inventory as map scripts read and change them.

#include <strings.h>

#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"
#include "objects/class_registry.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "simulation/actors/interactions.h"
#include "simulation/mapscripts/acs/actor_operations.h"
#include "simulation/mapscripts/acs/script_run.h"
#include "utility/printf.h"
#include "utility/render_style.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/actor_info.h"
#include "world/player.h"
#include "world/world_state.h"

void* FindScriptField(DObject* object, const char* name, PType** type)
{
	if (object == nullptr) return nullptr;
	PClass* cls = object->GetClass();
	const FName key(name, true);
	if (cls == nullptr || key == NAME_None) return nullptr;
	PSymbol* symbol = cls->FindSymbol(key, true);
	if (symbol == nullptr || !symbol->IsKindOf(RUNTIME_CLASS(PField))) return nullptr;
	const PField* field = static_cast<PField*>(symbol);
	if (type != nullptr) *type = field->Type;
	if (field->Flags & VARF_Meta) return cls->MetaBlock != nullptr ? cls->MetaBlock + field->Offset : nullptr;
	return reinterpret_cast<uint8_t*>(object) + field->Offset;
}

int CheckInventory(AActor* actor, const char* item, bool max)
{
	if (actor == nullptr || item == nullptr) return 0;
	if (strcasecmp(item, "Armor") == 0) item = "BasicArmor";
	else if (strcasecmp(item, "Health") == 0) return max ? actor->GetMaxHealth(false) : actor->health;

	PClass* cls = PClass::FindClass(item);
	if (cls == nullptr || !cls->IsDescendantOf(RUNTIME_CLASS(AActor)))
	{
		DPrintf(1, "ACS: '%s': Unknown actor class.\n", item);
		return 0;
	}
	if (!cls->IsDescendantOf(FName("Inventory")))
	{
		DPrintf(1, "ACS: '%s' is not an inventory item.\n", item);
		return 0;
	}
	AActor* carried = actor->FindInventory(cls, false);
	AActor* source = carried != nullptr ? carried : max ? GetDefaultByType(cls) : nullptr;
	if (source == nullptr) return 0;
	const int* value = static_cast<int*>(FindScriptField(source, max ? "MaxAmount" : "Amount"));
	return value != nullptr ? *value : 0;
}

namespace
{

// The script numbers of the legacy render styles, in the order of the
// engine's style list.
constexpr int LegacyStyleNumbers[] = { 0, 1, 2, 3, 4, 5, 64, 65, 66, 67, 68, 69, 6, 7 };

double Fixed(int value) { return double(value) / 65536.0; }

void SetFlag(uint32_t& word, uint32_t bit, int value)
{
	if (value != 0) word |= bit;
	else word &= ~bit;
}

double* DoubleVar(AActor* actor, const char* name)
{
	return static_cast<double*>(FindScriptField(actor, name));
}

// Friendliness changes keep the level's monster total in step.
void SetFriendly(AActor* actor, bool friendly)
{
	const bool was = (actor->flags & MF_FRIENDLY) != 0;
	if (was == friendly) return;
	if (actor->flags & MF_COUNTKILL) actor->Level->total_monsters += friendly ? -1 : 1;
	SetFlag(actor->flags, MF_FRIENDLY, friendly ? 1 : 0);
}

FSoundID* SoundProperty(AActor* actor, int property)
{
	switch (property)
	{
	case 5: return &actor->SeeSound;
	case 6: return &actor->AttackSound;
	case 7: return &actor->PainSound;
	case 8: return &actor->DeathSound;
	case 9: return &actor->ActiveSound;
	default: return nullptr;
	}
}

const char* SoundName(FSoundID sound)
{
	if (GlobalSoundEngine == nullptr || !sound.isvalid()) return "";
	const FName name = GlobalSoundEngine->GetSoundName(sound);
	return name != NAME_None ? name.GetChars() : "";
}

int StyleNumber(const FRenderStyle& style)
{
	for (int i = 0; i < STYLE_Count; i++)
	{
		if (LegacyRenderStyles[i].AsDWORD == style.AsDWORD)
		{
			if (i < 14) return LegacyStyleNumbers[i];
			return i == 14 ? -1 : 1;
		}
	}
	return 1;
}

} // namespace

void DLevelScript::DoSetActorProperty(AActor* actor, int property, int value)
{
	if (actor == nullptr) return;
	const char* text = nullptr;
	if ((property >= 5 && property <= 9) || property == 20 || property == 21 || property == 46 || property == 47)
	{
		text = Level->Behaviors.LookupString(uint32_t(value));
		if (text == nullptr) return;
	}
	switch (property)
	{
	case 0:
		if (actor->health <= 0 || (actor->player != nullptr && actor->player->playerstate == PST_DEAD)) break;
		actor->health = value;
		if (actor->player != nullptr) actor->player->health = value;
		if (value <= 0)
		{
			AActor* who = activator.Get();
			actor->Die(who, who, 0, NAME_None);
		}
		break;
	case 1: actor->Speed = Fixed(value); break;
	case 2:
		actor->Damage = value;
		actor->DamageFunc = nullptr;
		break;
	case 3: actor->Alpha = Fixed(value); break;
	case 4:
		for (int i = 0; i < 14; i++)
		{
			if (LegacyStyleNumbers[i] == value)
			{
				actor->RenderStyle = LegacyRenderStyles[i];
				break;
			}
		}
		break;
	case 5:
	case 6:
	case 7:
	case 8:
	case 9:
		if (GlobalSoundEngine != nullptr) *SoundProperty(actor, property) = GlobalSoundEngine->FindSound(text);
		break;
	case 10: SetFlag(actor->flags, MF_AMBUSH, value); break;
	case 11: SetFlag(actor->flags2, MF2_INVULNERABLE, value); break;
	case 12:
		if (IsPlayerPawn(actor))
		{
			if (double* jump = DoubleVar(actor, "JumpZ")) *jump = Fixed(value);
		}
		break;
	case 13: SetFlag(actor->flags5, MF5_CHASEGOAL, value); break;
	case 14: SetFlag(actor->flags4, MF4_FRIGHTENED, value); break;
	case 15: actor->Gravity = Fixed(value); break;
	case 16: SetFriendly(actor, value != 0); break;
	case 17:
		if (IsPlayerPawn(actor))
		{
			if (int* most = static_cast<int*>(FindScriptField(actor, "MaxHealth"))) *most = value;
		}
		break;
	case 18: SetFlag(actor->flags, MF_DROPPED, value); break;
	case 19: SetFlag(actor->flags3, MF3_NOTARGET, value); break;
	case 20: actor->Species = FName(text); break;
	case 21: actor->SetTag(text); break;
	case 22: actor->Score = value; break;
	case 23: SetFlag(actor->flags6, MF6_NOTRIGGER, value); break;
	case 24: actor->DamageFactor = Fixed(value); break;
	case 25: DoSetMaster(actor, value != 0 ? FirstActorWithTid(Level, value) : nullptr); break;
	case 29: actor->Scale.X = float(Fixed(value)); break;
	case 30: actor->Scale.Y = float(Fixed(value)); break;
	case 32: actor->Mass = value; break;
	case 33: actor->accuracy = value; break;
	case 34: actor->stamina = value; break;
	case 37: actor->reactiontime = value; break;
	case 38: actor->meleerange = Fixed(value); break;
	case 39:
		if (IsPlayerPawn(actor))
		{
			if (double* view = DoubleVar(actor, "ViewHeight")) *view = Fixed(value);
			if (actor->player != nullptr) actor->player->viewheight = Fixed(value);
		}
		break;
	case 40:
		if (IsPlayerPawn(actor))
		{
			if (double* offset = DoubleVar(actor, "AttackZOffset")) *offset = Fixed(value);
		}
		break;
	case 41: actor->SetShade(uint32_t(value)); break;
	case 42: actor->Friction = Fixed(value); break;
	case 43: actor->DamageMultiply = Fixed(value); break;
	case 44: actor->MaxStepHeight = Fixed(value); break;
	case 45: actor->MaxDropOffHeight = Fixed(value); break;
	case 46: actor->DamageType = FName(text); break;
	case 47:
		if (IsPlayerPawn(actor) && actor->player != nullptr) actor->player->SoundClass = text;
		break;
	case 48: actor->friendlyseeblocks = value; break;
	default: break;
	}
}

void DLevelScript::SetActorProperty(int tid, int property, int value)
{
	if (tid == 0)
	{
		DoSetActorProperty(activator.Get(), property, value);
		return;
	}
	ForEachActorWithTid(Level, tid, [&](AActor* actor) { DoSetActorProperty(actor, property, value); });
}

int DLevelScript::GetActorProperty(int tid, int property)
{
	AActor* actor = tid == 0 ? activator.Get() : FirstActorWithTid(Level, tid);
	if (actor == nullptr) return 0;
	const auto flag = [](uint32_t word, uint32_t bit) { return (word & bit) != 0 ? 1 : 0; };
	switch (property)
	{
	case 0: return actor->health;
	case 1: return DoubleToACS(actor->Speed);
	case 2: return GetMissileDamage(actor, 0, 1);
	case 3: return DoubleToACS(actor->Alpha);
	case 4: return StyleNumber(actor->RenderStyle);
	case 5:
	case 6:
	case 7:
	case 8:
	case 9: return GlobalStringPool.AddString(SoundName(*SoundProperty(actor, property)));
	case 10: return flag(actor->flags, MF_AMBUSH);
	case 11: return flag(actor->flags2, MF2_INVULNERABLE);
	case 12:
	{
		const double* jump = IsPlayerPawn(actor) ? DoubleVar(actor, "JumpZ") : nullptr;
		return jump != nullptr ? DoubleToACS(*jump) : 0;
	}
	case 13: return flag(actor->flags5, MF5_CHASEGOAL);
	case 14: return flag(actor->flags4, MF4_FRIGHTENED);
	case 15: return DoubleToACS(actor->Gravity);
	case 16: return flag(actor->flags, MF_FRIENDLY);
	case 17: return actor->GetMaxHealth(false);
	case 18: return flag(actor->flags, MF_DROPPED);
	case 19: return flag(actor->flags3, MF3_NOTARGET);
	case 20: return GlobalStringPool.AddString(actor->GetSpecies().GetChars());
	case 21: return GlobalStringPool.AddString(actor->GetTag(nullptr));
	case 22: return actor->Score;
	case 23: return flag(actor->flags6, MF6_NOTRIGGER);
	case 24: return DoubleToACS(actor->DamageFactor);
	case 25: return DoGetMasterTID(actor);
	case 26:
	{
		const AActor* target = actor->target.Get();
		return target != nullptr ? target->tid : 0;
	}
	case 27:
	{
		const AActor* tracer = actor->tracer.Get();
		return tracer != nullptr ? tracer->tid : 0;
	}
	case 28: return actor->waterlevel;
	case 29: return DoubleToACS(actor->Scale.X);
	case 30: return DoubleToACS(actor->Scale.Y);
	case 31: return flag(actor->flags2, MF2_DORMANT);
	case 32: return actor->Mass;
	case 33: return actor->accuracy;
	case 34: return actor->stamina;
	case 35: return DoubleToACS(actor->Height);
	case 36: return DoubleToACS(actor->radius);
	case 37: return actor->reactiontime;
	case 38: return DoubleToACS(actor->meleerange);
	case 39:
	{
		AActor* body = actor->player != nullptr ? actor->player->mo : nullptr;
		const double* view = body != nullptr ? DoubleVar(body, "ViewHeight") : nullptr;
		return view != nullptr ? DoubleToACS(*view) : 0;
	}
	case 40:
	{
		const double* offset = IsPlayerPawn(actor) ? DoubleVar(actor, "AttackZOffset") : nullptr;
		return offset != nullptr ? DoubleToACS(*offset) : 0;
	}
	case 41: return int32_t(actor->fillcolor);
	case 42: return DoubleToACS(actor->Friction);
	case 43: return DoubleToACS(actor->DamageMultiply);
	case 44: return DoubleToACS(actor->MaxStepHeight);
	case 45: return DoubleToACS(actor->MaxDropOffHeight);
	case 46: return GlobalStringPool.AddString(actor->DamageType.GetChars());
	case 47:
	{
		const char* soundClass = actor->player != nullptr && !actor->player->SoundClass.IsEmpty()
			? actor->player->SoundClass.GetChars()
			: "player";
		return GlobalStringPool.AddString(soundClass);
	}
	case 48: return actor->friendlyseeblocks;
	case 49: return DoubleToACS(actor->waterdepth);
	default: return 0;
	}
}

bool DLevelScript::CheckActorProperty(int tid, int property, int value)
{
	AActor* actor = tid == 0 ? activator.Get() : FirstActorWithTid(Level, tid);
	if (actor == nullptr || property < 0 || property > 49) return false;
	switch (property)
	{
	case 10:
	case 11:
	case 13:
	case 14:
	case 16:
	case 18:
	case 19:
	case 23:
	case 31: return GetActorProperty(tid, property) == (value != 0 ? 1 : 0);
	case 5:
	case 6:
	case 7:
	case 8:
	case 9:
	case 20:
	case 21:
	case 46:
	case 47:
	{
		const char* mine = GlobalStringPool.GetString(GetActorProperty(tid, property));
		const char* theirs = Level->Behaviors.LookupString(uint32_t(value));
		return mine != nullptr && theirs != nullptr && strcasecmp(mine, theirs) == 0;
	}
	default: return GetActorProperty(tid, property) == value;
	}
}

bool DLevelScript::DoSetMaster(AActor* actor, AActor* master)
{
	if (actor == nullptr || !(actor->flags3 & MF3_ISMONSTER)) return false;
	const auto clearWhere = [actor](const auto& matches) {
		if (matches(actor->target.Get())) actor->target = nullptr;
		if (matches(actor->lastenemy.Get())) actor->lastenemy = nullptr;
		if (matches(actor->LastHeard.Get())) actor->LastHeard = nullptr;
	};
	if (master == nullptr)
	{
		actor->master = nullptr;
		actor->FriendPlayer = 0;
		SetFriendly(actor, (GetDefaultByType(actor->GetClass())->flags & MF_FRIENDLY) != 0);
		clearWhere([actor](AActor* other) { return other != nullptr && !actor->IsHostile(other); });
		return true;
	}
	const auto isMaster = [master](AActor* other) { return other == master; };
	if (master->flags3 & MF3_ISMONSTER)
	{
		actor->FriendPlayer = 0;
		actor->master = master;
		SetFriendly(actor, (master->flags & MF_FRIENDLY) != 0);
		clearWhere(isMaster);
		return true;
	}
	if (master->player != nullptr)
	{
		player_t* player = master->player;
		actor->master = nullptr;
		SetFriendly(actor, true);
		actor->FriendPlayer = uint8_t(int(player - players) + 1);
		AActor* attacker = player->attacker.Get();
		if (attacker != nullptr &&
			(!(attacker->flags & MF_FRIENDLY) ||
				(deathmatch && attacker->FriendPlayer != 0 && attacker->FriendPlayer != actor->FriendPlayer)))
		{
			actor->target = attacker;
			actor->LastHeard = attacker;
		}
		clearWhere(isMaster);
		return true;
	}
	return false;
}

int DLevelScript::DoGetMasterTID(AActor* actor)
{
	if (AActor* master = actor->master.Get()) return master->tid;
	if (actor->FriendPlayer != 0)
	{
		const AActor* body = players[actor->FriendPlayer - 1].mo;
		return body != nullptr ? body->tid : 0;
	}
	return 0;
}

int DLevelScript::DoClassifyActor(int tid)
{
	enum
	{
		ACTOR_NONE = 1,
		ACTOR_PLAYER = 2,
		ACTOR_BOT = 4,
		ACTOR_VOODOODOLL = 8,
		ACTOR_MONSTER = 16,
		ACTOR_ALIVE = 32,
		ACTOR_DEAD = 64,
		ACTOR_MISSILE = 128,
		ACTOR_GENERIC = 256,
	};
	AActor* actor = nullptr;
	if (tid == 0)
	{
		actor = activator.Get();
		if (actor == nullptr) return ACTOR_NONE;
	}
	else
	{
		actor = FirstActorWithTid(Level, tid);
		if (actor == nullptr) return 0;
	}
	if (player_t* player = actor->player)
	{
		int classify = ACTOR_PLAYER;
		classify |= player->playerstate == PST_DEAD ? ACTOR_DEAD : ACTOR_ALIVE;
		if (player->mo != actor) classify |= ACTOR_VOODOODOLL;
		if (player->Bot != nullptr) classify |= ACTOR_BOT;
		return classify;
	}
	if (actor->flags3 & MF3_ISMONSTER) return ACTOR_MONSTER | (actor->health > 0 ? ACTOR_ALIVE : ACTOR_DEAD);
	if (actor->flags & MF_MISSILE) return ACTOR_MISSILE;
	return ACTOR_GENERIC;
}

void DLevelScript::DoSetCVar(FBaseCVar* variable, int value, bool isString, bool force)
{
	if ((variable->GetFlags() & CVarFlags::ServerInfo) && consoleplayer != Net_Arbitrator) return;
	UCVarValue rep;
	ECVarType type;
	if (isString)
	{
		rep.String = Level->Behaviors.LookupString(uint32_t(value));
		if (rep.String == nullptr) rep.String = "";
		type = ECVarType::String;
	}
	else if (variable->GetRealType() == ECVarType::Float)
	{
		rep.Float = float(double(value) / 65536.0);
		type = ECVarType::Float;
	}
	else
	{
		rep.Int = value;
		type = ECVarType::Int;
	}
	if (force) variable->ForceSet(rep, type, true);
	else variable->SetGenericRep(rep, type);
}

bool DLevelScript::SetUserCVar(int playerNum, const char* name, int value, bool isString)
{
	if (unsigned(playerNum) >= unsigned(MAXPLAYERS) || !playeringame[playerNum] || name == nullptr) return false;
	const FName key(name, true);
	if (key == NAME_None) return false;
	FBaseCVar* variable = players[playerNum].userinfo.Find(key);
	if (variable == nullptr || !(variable->GetFlags() & CVarFlags::ModDefined) ||
		(variable->GetFlags() & CVarFlags::Ignored))
	{
		return false;
	}
	DoSetCVar(variable, value, isString, false);
	// The console player's own copy is the process-wide variable.
	if (playerNum == consoleplayer)
	{
		if (FBaseCVar* global = FindCVar(name, nullptr)) DoSetCVar(global, value, isString, true);
	}
	return true;
}

bool DLevelScript::SetCVar(AActor* who, const char* name, int value, bool isString)
{
	if (name == nullptr) return false;
	FBaseCVar* variable = FindCVar(name, nullptr);
	if (variable == nullptr) return false;
	const uint32_t flags = variable->GetFlags();
	if (!(flags & CVarFlags::ModDefined) || (flags & (CVarFlags::Ignored | CVarFlags::NoSetInGame))) return false;
	if (!(flags & CVarFlags::UserInfo))
	{
		DoSetCVar(variable, value, isString, false);
		return true;
	}
	if (who == nullptr || who->player == nullptr) return false;
	return SetUserCVar(int(who->player - players), name, value, isString);
}

bool GetVarAddrType(AActor* self, FName varname, int index, void*& addr, PType*& type, bool readonly)
{
	if (self == nullptr || varname == NAME_None) return false;
	PSymbol* symbol = self->GetClass()->FindSymbol(varname, true);
	if (symbol == nullptr || !symbol->IsKindOf(RUNTIME_CLASS(PField))) return false;
	const PField* field = static_cast<PField*>(symbol);
	// Engine fields are the engine's to change.
	if ((field->Flags & VARF_Native) && !readonly) return false;
	type = field->Type;
	uint8_t* base = reinterpret_cast<uint8_t*>(self) + field->Offset;
	if (type->isArray())
	{
		const PArray* array = static_cast<const PArray*>(type);
		if (unsigned(index) >= array->Count) return false;
		base += size_t(array->Stride) * unsigned(index);
		type = array->Element;
	}
	else if (index != 0)
	{
		return false;
	}
	addr = base;
	const bool plainInt = type == BuiltinInt8 || type == BuiltinUInt8 || type == BuiltinInt16 || type == BuiltinUInt16 ||
		type == BuiltinInt32 || type == BuiltinUInt32;
	if (plainInt || type->isFloat() || type == BuiltinBool || type == BuiltinString) return true;
	return readonly && type == BuiltinName;
}

void DLevelScript::SetUserVariable(AActor* self, FName varname, int index, int value)
{
	void* addr = nullptr;
	PType* type = nullptr;
	if (!GetVarAddrType(self, varname, index, addr, type, false)) return;
	if (type == BuiltinString)
	{
		const char* text = Level->Behaviors.LookupString(uint32_t(value));
		*static_cast<FString*>(addr) = text != nullptr ? text : "";
	}
	else if (type->isFloat())
	{
		type->SetValue(addr, double(value) / 65536.0);
	}
	else
	{
		type->SetValue(addr, value);
	}
}

int ACS_GetUserVariable(AActor* self, FName varname, int index)
{
	void* addr = nullptr;
	PType* type = nullptr;
	if (!GetVarAddrType(self, varname, index, addr, type, true)) return 0;
	if (type->isFloat()) return DoubleToACS(type->GetValueFloat(addr));
	if (type == BuiltinName) return GlobalStringPool.AddString(static_cast<FName*>(addr)->GetChars());
	if (type == BuiltinString) return GlobalStringPool.AddString(*static_cast<FString*>(addr));
	return type->GetValueInt(addr);
}
