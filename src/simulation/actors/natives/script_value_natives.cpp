// Messages, user variables, console variables, player values, flags by
// name, tics, countdowns, named-channel sounds, line effects and the status
// bar face, with their script entries.

#include "simulation/actors/natives/script_values.h"

#include <climits>

#include "console/cvars.h"
#include "console/printf.h"
#include "draw2d/font.h"
#include "hud/hud_messages.h"
#include "hud/status_bar.h"
#include "world/world_state.h"
#include "level/level_locals.h"
#include "level/mapload/binary_records.h"
#include "objects/class_registry.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/actor_hooks.h"
#include "simulation/actors/interactions.h"
#include "simulation/actors/missile_impact.h"
#include "simulation/actors/thing_functions.h"
#include "world/player.h"
#include "world/skins.h"
#include "world/state_labels.h"
#include "simulation/actors/states/label_storage.h"
#include "simulation/actors/states/pointer_selectors.h"
#include "simulation/specials/actions/specials.h"
#include "utility/cmdlib.h"
#include "utility/string_table.h"
#include "console/cvar_definitions.h"

namespace
{

// Field flags that keep a variable from scripts' user-variable setters:
// native, read-only, transient and internal fields.
constexpr uint32_t USER_VARIABLE_EXCLUDED_FLAGS = 0x2068;
// The channel flag of a looping sound.
constexpr int CHANF_LOOPING = 0x100;
// The damage flag that forces damage through every protection.
constexpr int COUNTDOWN_DAMAGE_FLAGS = DMG_FORCED;
// Line flag: the special may run again.
constexpr uint32_t LINE_REPEAT_SPECIAL = 0x200;

// The text with a leading "$" looked up in the string table, escapes
// processed.
FString MessageText(const FString& text)
{
	const char* chars = text.GetChars();
	if (chars[0] == '$')
	{
		chars = LocalStrings.GetString(chars + 1);
	}
	return strbin1(chars);
}

void ShowMidPrint(const FString& text, double time, FName font, bool bold)
{
	const float saved = con_midtime;
	if (time > 0)
	{
		con_midtime = float(time);
	}
	const FString message = MessageText(text);
	C_MidPrint(font != NAME_None ? V_GetFont(font.GetChars()) : nullptr, message.GetChars(), bold);
	con_midtime = saved;
}

bool LogIsShown(const AActor* self, bool localOnly)
{
	return !localOnly || ActorIsLocalView(self);
}

// The user variable of that name, or null when the class has none that
// scripts may set.
PField* UserField(AActor* self, FName name)
{
	PSymbol* symbol = self->GetClass()->FindSymbol(name, true);
	if (symbol == nullptr || !symbol->IsKindOf(RUNTIME_CLASS(PField)))
	{
		return nullptr;
	}
	auto* field = static_cast<PField*>(symbol);
	return (field->Flags & USER_VARIABLE_EXCLUDED_FLAGS) == 0 ? field : nullptr;
}

template<class Value>
void SetUserVariable(AActor* self, FName name, Value value)
{
	PField* field = UserField(self, name);
	if (field == nullptr || field->Type == nullptr || !field->Type->isScalar())
	{
		Printf("%s is not a user variable in class %s\n", name.GetChars(), self->GetClass()->TypeName());
		return;
	}
	field->Type->SetValue(reinterpret_cast<uint8_t*>(self) + field->Offset, value);
}

template<class Value>
void SetUserArrayElement(AActor* self, FName name, int index, Value value)
{
	PField* field = UserField(self, name);
	PArray* array = nullptr;
	if (field != nullptr && field->Type != nullptr && field->Type->isArray())
	{
		array = static_cast<PArray*>(field->Type);
	}
	if (array == nullptr || array->Element == nullptr || !array->Element->isScalar())
	{
		Printf("%s is not a user array in class %s\n", name.GetChars(), self->GetClass()->TypeName());
		return;
	}
	if (unsigned(index) >= array->Count)
	{
		Printf("%d is out of bounds in array %s in class %s\n", index, name.GetChars(), self->GetClass()->TypeName());
		return;
	}
	array->Element->SetValue(reinterpret_cast<uint8_t*>(self) + field->Offset + size_t(index) * array->Stride, value);
}

int PlayerNumber(const AActor* actor)
{
	return actor->player != nullptr ? int(actor->player - players) : -1;
}

// A cvar scripts may read: flagged-ignored ones do not exist for them.
FBaseCVar* ReadableCVar(AActor* self, const char* name)
{
	FBaseCVar* cvar = GetCVar(PlayerNumber(self), name);
	if (cvar == nullptr || (cvar->GetFlags() & CVarFlags::Ignored))
	{
		return nullptr;
	}
	return cvar;
}

// The sound channels scripts name, in channel order.
int NamedChannel(FName channel, bool& known)
{
	static const char* const names[] = { "Auto", "Weapon", "Voice", "Item", "Body", "SoundSlot5", "SoundSlot6",
		"SoundSlot7" };
	for (int i = 0; i < 8; i++)
	{
		if (channel == FName(names[i]))
		{
			known = true;
			return i;
		}
	}
	known = false;
	return 0;
}

float NamedAttenuation(int attenuation)
{
	switch (attenuation)
	{
	case -1:
		return 3.f;
	case 1:
	case 2:
		return 0.f;
	default:
		return 1.f;
	}
}

}

bool ActorIsLocalView(const AActor* actor)
{
	if (actor == nullptr || consoleplayer < 0 || consoleplayer >= MAXPLAYERS)
	{
		return false;
	}
	const player_t& player = players[consoleplayer];
	const AActor* viewed = player.camera != nullptr ? player.camera : player.mo;
	return viewed == actor;
}

void A_Print(AActor* self, const FString& text, double time, FName font)
{
	if (!ActorIsLocalView(self) && !ActorIsLocalView(self->target.Get()))
	{
		return;
	}
	ShowMidPrint(text, time, font, false);
}

void A_PrintBold(AActor*, const FString& text, double time, FName font)
{
	ShowMidPrint(text, time, font, true);
}

void A_Log(AActor* self, const FString& text, bool localOnly)
{
	if (LogIsShown(self, localOnly))
	{
		Printf("%s\n", MessageText(text).GetChars());
	}
}

void A_LogInt(AActor* self, int value, bool localOnly)
{
	if (LogIsShown(self, localOnly))
	{
		Printf("%d\n", value);
	}
}

void A_LogFloat(AActor* self, double value, bool localOnly)
{
	if (LogIsShown(self, localOnly))
	{
		Printf("%g\n", value);
	}
}

void A_SetUserVar(AActor* self, FName variable, int value)
{
	SetUserVariable(self, variable, value);
}

void A_SetUserVarFloat(AActor* self, FName variable, double value)
{
	SetUserVariable(self, variable, value);
}

void A_SetUserArray(AActor* self, FName array, int index, int value)
{
	SetUserArrayElement(self, array, index, value);
}

void A_SetUserArrayFloat(AActor* self, FName array, int index, double value)
{
	SetUserArrayElement(self, array, index, value);
}

double GetActorCVar(AActor* self, const char* name)
{
	FBaseCVar* cvar = ReadableCVar(self, name);
	if (cvar == nullptr)
	{
		return 0;
	}
	return FBaseCVar::ToFloat(cvar->GetGenericRep(ECVarType::Float), ECVarType::Float);
}

FString GetActorCVarString(AActor* self, const char* name)
{
	FBaseCVar* cvar = ReadableCVar(self, name);
	if (cvar == nullptr)
	{
		return FString();
	}
	return FBaseCVar::ToString(cvar->GetGenericRep(ECVarType::String), ECVarType::String);
}

int GetPlayerInput(AActor* self, int inputNumber, int selector)
{
	AActor* mobj = COPY_AAPTR(self, selector);
	if (mobj == nullptr || mobj->player == nullptr)
	{
		return 0;
	}
	return P_Thing_CheckInputNum(mobj->player, inputNumber);
}

double GetCrouchFactor(AActor* self, int selector)
{
	AActor* mobj = COPY_AAPTR(self, selector);
	if (mobj == nullptr || mobj->player == nullptr)
	{
		return 1.0;
	}
	return mobj->player->crouchfactor;
}

bool PlayerSkinCheck(AActor* self)
{
	if (self->player == nullptr)
	{
		return false;
	}
	// The skin index comes from the player's settings, which other players
	// send over the network: one outside the loaded skins is no skin.
	const int skin = self->player->userinfo.GetSkin();
	if (skin < 0 || unsigned(skin) >= PlayerSkins.Size())
	{
		return false;
	}
	return PlayerSkins[unsigned(skin)].othergame != 0;
}

void A_SetTics(AActor* self, const FStateParamInfo* stateinfo, int tics)
{
	// Player sprite layers keep their own tics, which their layer code
	// sets; item state chains have no tics of their own to set.
	if (stateinfo == nullptr || stateinfo->mStateType == STATE_Actor)
	{
		self->tics = tics;
	}
}

void A_CountdownArg(AActor* self, int argument, FState* state)
{
	if (argument < 0 || argument >= 5)
	{
		return;
	}
	const int before = self->args[argument];
	// An argument at the bottom of the range wraps instead of overflowing.
	self->args[argument] = before == INT_MIN ? INT_MAX : before - 1;
	if (before != 0)
	{
		return;
	}
	if (self->flags & MF_MISSILE)
	{
		P_ExplodeMissile(self, nullptr, nullptr, false, NAME_None);
	}
	else if (self->flags & MF_SHOOTABLE)
	{
		P_DamageMobj(self, nullptr, nullptr, self->health, NAME_None, COUNTDOWN_DAMAGE_FLAGS,
			self->Angles.Yaw.Degrees());
	}
	else
	{
		self->SetState(state != nullptr ? state : FindState(self->GetClass(), NAME_Death));
	}
}

void A_PlaySoundEx(AActor* self, FSoundID sound, FName channel, bool looping, int attenuation)
{
	bool known = false;
	const int number = NamedChannel(channel, known);
	int flags = 0;
	if (looping)
	{
		if (S_IsActorPlayingSomething(self, number, sound))
		{
			return;
		}
		flags = CHANF_LOOPING;
	}
	S_Sound(self, number, flags, sound, 1.f, NamedAttenuation(attenuation));
}

void A_StopSoundEx(AActor* self, FName channel)
{
	bool known = false;
	const int number = NamedChannel(channel, known);
	if (known && number > 0)
	{
		S_StopSound(self, number);
	}
}

void A_DropInventory(AActor* self, PClass* itemType, int amount)
{
	if (itemType == nullptr)
	{
		return;
	}
	for (AActor* item = self->Inv.Get(); item != nullptr; item = item->Inv.Get())
	{
		if (item->GetClass() != itemType)
		{
			continue;
		}
		static FActorHook dropInventory("DropInventory");
		VMValue arguments[] = { VMValue(static_cast<DObject*>(item)), VMValue(amount) };
		void* dropped = nullptr;
		VMReturn result(&dropped);
		dropInventory.Call(self, arguments, 2, &result, 1);
		return;
	}
}

bool A_LineEffect(AActor* self, int special, int tag)
{
	if ((self->flags6 & MF6_LINEDONE) || special == 0 || self->Level == nullptr)
	{
		return false;
	}
	maplinedef_t definition{};
	definition.special = int16_t(special);
	definition.tag = int16_t(tag);
	line_t line;
	self->Level->TranslateLineDef(&line, &definition, -1);
	if (line.special == 0)
	{
		return false;
	}
	const bool success = P_ExecuteSpecial(self->Level, line.special, nullptr, self, false, line.args[0], line.args[1],
							 line.args[2], line.args[3], line.args[4]) != 0;
	if (success && !(line.flags & LINE_REPEAT_SPECIAL))
	{
		self->flags6 |= MF6_LINEDONE;
	}
	return success;
}

void A_SetMugshotState(AActor* self, const char* stateName)
{
	if (ActorIsLocalView(self))
	{
		if (StatusBar != nullptr)
		{
			StatusBar->SetMugShotState(stateName, false, false);
		}
	}
}

namespace
{

int ValueArgInt(VMValue* param, int paramCount, int index, int fallback)
{
	return index < paramCount ? param[index].i : fallback;
}

double ValueArgFloat(VMValue* param, int paramCount, int index, double fallback)
{
	return index < paramCount ? param[index].f : fallback;
}

FName ValueArgName(VMValue* param, int paramCount, int index)
{
	return FName(ENamedName(ValueArgInt(param, paramCount, index, NAME_None)));
}

FString ValueArgString(VMValue* param, int paramCount, int index)
{
	if (index >= paramCount || param[index].a == nullptr)
	{
		return FString();
	}
	return *static_cast<const FString*>(param[index].a);
}

}

VELMOR_NATIVE(AActor, A_Print)
{
	VELMOR_NATIVE_SELF(AActor);
	A_Print(self, ValueArgString(param, paramCount, 1), ValueArgFloat(param, paramCount, 2, 0),
		ValueArgName(param, paramCount, 3));
	return 0;
}

VELMOR_NATIVE(AActor, A_PrintBold)
{
	VELMOR_NATIVE_SELF(AActor);
	A_PrintBold(self, ValueArgString(param, paramCount, 1), ValueArgFloat(param, paramCount, 2, 0),
		ValueArgName(param, paramCount, 3));
	return 0;
}

VELMOR_NATIVE(AActor, A_Log)
{
	VELMOR_NATIVE_SELF(AActor);
	A_Log(self, ValueArgString(param, paramCount, 1), ValueArgInt(param, paramCount, 2, 0) != 0);
	return 0;
}

VELMOR_NATIVE(AActor, A_LogInt)
{
	VELMOR_NATIVE_SELF(AActor);
	A_LogInt(self, ValueArgInt(param, paramCount, 1, 0), ValueArgInt(param, paramCount, 2, 0) != 0);
	return 0;
}

VELMOR_NATIVE(AActor, A_LogFloat)
{
	VELMOR_NATIVE_SELF(AActor);
	A_LogFloat(self, ValueArgFloat(param, paramCount, 1, 0), ValueArgInt(param, paramCount, 2, 0) != 0);
	return 0;
}

VELMOR_NATIVE(AActor, A_SetUserVar)
{
	VELMOR_NATIVE_SELF(AActor);
	A_SetUserVar(self, ValueArgName(param, paramCount, 1), ValueArgInt(param, paramCount, 2, 0));
	return 0;
}

VELMOR_NATIVE(AActor, A_SetUserVarFloat)
{
	VELMOR_NATIVE_SELF(AActor);
	A_SetUserVarFloat(self, ValueArgName(param, paramCount, 1), ValueArgFloat(param, paramCount, 2, 0));
	return 0;
}

VELMOR_NATIVE(AActor, A_SetUserArray)
{
	VELMOR_NATIVE_SELF(AActor);
	A_SetUserArray(self, ValueArgName(param, paramCount, 1), ValueArgInt(param, paramCount, 2, 0),
		ValueArgInt(param, paramCount, 3, 0));
	return 0;
}

VELMOR_NATIVE(AActor, A_SetUserArrayFloat)
{
	VELMOR_NATIVE_SELF(AActor);
	A_SetUserArrayFloat(self, ValueArgName(param, paramCount, 1), ValueArgInt(param, paramCount, 2, 0),
		ValueArgFloat(param, paramCount, 3, 0));
	return 0;
}

VELMOR_NATIVE(AActor, GetCVar)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnFloat(ret, returnCount, GetActorCVar(self, ValueArgString(param, paramCount, 1).GetChars()));
}

VELMOR_NATIVE(AActor, GetCVarString)
{
	VELMOR_NATIVE_SELF(AActor);
	const FString name = ValueArgString(param, paramCount, 1);
	return NativeReturnString(ret, returnCount, GetActorCVarString(self, name.GetChars()));
}

VELMOR_NATIVE(AActor, GetPlayerInput)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount,
		GetPlayerInput(self, ValueArgInt(param, paramCount, 1, 0), ValueArgInt(param, paramCount, 2, AAPTR_DEFAULT)));
}

VELMOR_NATIVE(AActor, GetCrouchFactor)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnFloat(ret, returnCount, GetCrouchFactor(self, ValueArgInt(param, paramCount, 1, AAPTR_PLAYER1)));
}

VELMOR_NATIVE(AActor, PlayerSkinCheck)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, PlayerSkinCheck(self));
}

VELMOR_NATIVE(AActor, A_SetTics)
{
	VELMOR_NATIVE_SELF(AActor);
	const auto* stateinfo = paramCount > 2 ? static_cast<const FStateParamInfo*>(param[2].a) : nullptr;
	A_SetTics(self, stateinfo, ValueArgInt(param, paramCount, 3, 0));
	return 0;
}

VELMOR_NATIVE(AActor, A_CountdownArg)
{
	VELMOR_NATIVE_SELF(AActor);
	FState* state = StateLabels.GetState(ValueArgInt(param, paramCount, 2, 0), self->GetClass(), false);
	A_CountdownArg(self, ValueArgInt(param, paramCount, 1, 0), state);
	return 0;
}

VELMOR_NATIVE(AActor, A_PlaySoundEx)
{
	VELMOR_NATIVE_SELF(AActor);
	A_PlaySoundEx(self, FSoundID(ValueArgInt(param, paramCount, 1, 0)), ValueArgName(param, paramCount, 2),
		ValueArgInt(param, paramCount, 3, 0) != 0, ValueArgInt(param, paramCount, 4, 0));
	return 0;
}

VELMOR_NATIVE(AActor, A_StopSoundEx)
{
	VELMOR_NATIVE_SELF(AActor);
	A_StopSoundEx(self, ValueArgName(param, paramCount, 1));
	return 0;
}

VELMOR_NATIVE(AActor, A_DropInventory)
{
	VELMOR_NATIVE_SELF(AActor);
	A_DropInventory(self, paramCount > 1 ? static_cast<PClass*>(param[1].a) : nullptr,
		ValueArgInt(param, paramCount, 2, -1));
	return 0;
}

VELMOR_NATIVE(AActor, A_LineEffect)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount,
		A_LineEffect(self, ValueArgInt(param, paramCount, 1, 0), ValueArgInt(param, paramCount, 2, 0)));
}

VELMOR_NATIVE(AActor, A_SetMugshotState)
{
	VELMOR_NATIVE_SELF(AActor);
	A_SetMugshotState(self, ValueArgString(param, paramCount, 1).GetChars());
	return 0;
}
