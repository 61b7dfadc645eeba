// The natives of the player set-up menu: each change goes to the console
// player's user information and to its console variable, mostly by running
// the command a player would type, so that it is saved and sent to the
// other players like any user-information change.

#include <algorithm>
#include <cstdio>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "scripting/vm/natives.h"
#include "simulation/actors/player_classes.h"
#include "world/skins.h"
#include "ui/menu/menu.h"
#include "ui/menu/menu_descriptor.h"
#include "world/actor.h"
#include "world/actor_info.h"
#include "world/player.h"
#include "world/player_colors.h"
#include "world/world_state.h"

namespace
{
userinfo_t& ConsoleUserInfo()
{
	return players[consoleplayer].userinfo;
}

void SetCVarText(const char* name, const char* text)
{
	if (FBaseCVar* variable = FindCVar(name, nullptr))
	{
		UCVarValue value;
		value.String = text;
		variable->SetGenericRep(value, ECVarType::String);
	}
}

void SetCVarInt(const char* name, int number)
{
	if (FBaseCVar* variable = FindCVar(name, nullptr))
	{
		UCVarValue value;
		value.Int = number;
		variable->SetGenericRep(value, ECVarType::Int);
	}
}

void SetCVarBool(const char* name, bool on)
{
	if (FBaseCVar* variable = FindCVar(name, nullptr))
	{
		UCVarValue value;
		value.Bool = on;
		variable->SetGenericRep(value, ECVarType::Bool);
	}
}

// Only menu code may change the player's settings.
bool InMenuCode()
{
	return DMenu::InMenu != 0;
}

PClassActor* PawnOf(void* entry)
{
	return entry != nullptr ? static_cast<FPlayerClass*>(entry)->Type : nullptr;
}
} // namespace

VELMOR_NATIVE(DPlayerMenu, ColorChanged)
{
	if (!InMenuCode())
	{
		return 0;
	}
	// Out-of-range parts would make a colour of another player's choosing
	// and spill past the two digits the command has room for.
	const int r = std::clamp(param[0].i, 0, 255);
	const int g = std::clamp(param[1].i, 0, 255);
	const int b = std::clamp(param[2].i, 0, 255);
	ConsoleUserInfo().ColorChanged(uint32_t(r * 65536 + g * 256 + b));
	char command[24];
	snprintf(command, sizeof(command), "color \"%02x %02x %02x\"", r, g, b);
	C_DoCommand(command);
	return 0;
}

VELMOR_NATIVE(DPlayerMenu, PlayerNameChanged)
{
	if (!InMenuCode())
	{
		return 0;
	}
	const FString& name = NativeStringParam(param, 0);
	FString command = "name \"";
	for (const char* c = name.GetChars(); *c != '\0'; c++)
	{
		if (*c == '"' || *c == '\\')
		{
			command += '\\';
		}
		command += *c;
	}
	command += '"';
	C_DoCommand(command.GetChars());
	return 0;
}

VELMOR_NATIVE(DPlayerMenu, ColorSetChanged)
{
	if (!InMenuCode())
	{
		return 0;
	}
	ConsoleUserInfo().ColorSetChanged(param[0].i);
	char command[24];
	snprintf(command, sizeof(command), "colorset %d", param[0].i);
	C_DoCommand(command);
	return 0;
}

VELMOR_NATIVE(DPlayerMenu, ClassChanged)
{
	if (!InMenuCode())
	{
		return 0;
	}
	const int selection = param[0].i;
	FString name = "Random";
	if (selection != -1)
	{
		PClassActor* pawn = PawnOf(param[1].a);
		if (pawn == nullptr)
		{
			NullParam("\"playerClass\"");
		}
		name = GetPrintableDisplayName(pawn);
	}
	ConsoleUserInfo().PlayerClassChanged(name.GetChars());
	SetCVarText("playerclass", name.GetChars());
	return 0;
}

VELMOR_NATIVE(DPlayerMenu, SkinChanged)
{
	if (!InMenuCode())
	{
		return 0;
	}
	const int skin = param[0].i;
	if (skin < 0 || unsigned(skin) >= PlayerSkins.Size())
	{
		return 0;
	}
	ConsoleUserInfo().SkinNumChanged(skin);
	SetCVarText("skin", PlayerSkins[unsigned(skin)].SkinName.GetChars());
	return 0;
}

VELMOR_NATIVE(DPlayerMenu, AutoaimChanged)
{
	if (!InMenuCode())
	{
		return 0;
	}
	if (FBaseCVar* variable = FindCVar("autoaim", nullptr))
	{
		UCVarValue value;
		value.Float = float(param[0].f);
		variable->SetGenericRep(value, ECVarType::Float);
	}
	return 0;
}

VELMOR_NATIVE(DPlayerMenu, TeamChanged)
{
	if (!InMenuCode())
	{
		return 0;
	}
	const int selection = param[0].i;
	SetCVarInt("team", selection == 0 ? 255 : selection - 1);
	return 0;
}

VELMOR_NATIVE(DPlayerMenu, GenderChanged)
{
	if (!InMenuCode())
	{
		return 0;
	}
	static const char* const genders[] = {"male", "female", "neutral", "other"};
	const int selection = param[0].i;
	if (selection >= 0 && selection < 4)
	{
		SetCVarText("gender", genders[selection]);
	}
	return 0;
}

VELMOR_NATIVE(DPlayerMenu, SwitchOnPickupChanged)
{
	if (InMenuCode())
	{
		SetCVarBool("neverswitchonpickup", param[0].i != 0);
	}
	return 0;
}

VELMOR_NATIVE(DPlayerMenu, AlwaysRunChanged)
{
	if (InMenuCode())
	{
		SetCVarBool("cl_run", param[0].i != 0);
	}
	return 0;
}

VELMOR_NATIVE(DNewPlayerMenu, UpdateColorsets)
{
	FOptionValues* values = GetOptionValues(FName("PlayerColors"));
	PClassActor* pawn = PawnOf(param[0].a);
	if (values == nullptr || pawn == nullptr)
	{
		return 0;
	}
	TArray<int> sets;
	EnumColorSets(pawn, &sets);
	values->mValues.Resize(sets.Size() + 1);
	values->mValues[0].Value = -1;
	values->mValues[0].Text = "$OPTVAL_CUSTOM";
	for (unsigned i = 0; i < sets.Size(); i++)
	{
		FPlayerColorSet* set = GetColorSet(pawn, sets[i]);
		values->mValues[i + 1].Value = sets[i];
		values->mValues[i + 1].Text = set != nullptr ? FString(set->Name.GetChars()) : FString("?");
	}
	return 0;
}

VELMOR_NATIVE(DNewPlayerMenu, UpdateSkinOptions)
{
	FOptionValues* values = GetOptionValues(FName("PlayerSkin"));
	PClassActor* pawn = PawnOf(param[0].a);
	if (values == nullptr)
	{
		return 0;
	}
	const AActor* defaults = pawn != nullptr ? GetDefaultByType(pawn) : nullptr;
	const bool noSkin = defaults == nullptr || (defaults->flags4 & MF4_NOSKIN) != 0;
	if (!noSkin && ConsoleUserInfo().GetPlayerClassNum() != -1)
	{
		values->mValues.Clear();
		for (unsigned i = 0; i < PlayerSkins.Size(); i++)
		{
			FOptionValues::Pair pair;
			pair.Value = i;
			pair.Text = PlayerSkins[i].SkinName;
			values->mValues.Push(pair);
		}
	}
	else
	{
		values->mValues.Resize(1);
		values->mValues[0].Value = -1;
		values->mValues[0].Text = "$OPTVAL_DEFAULT";
		values->mValues[0].TextValue = "";
	}
	return 0;
}

// The classes as the set-up menu reads them: the entry handed back to the
// natives above, its pawn class and its skins.
VELMOR_NATIVE_GLOBAL_ARRAY(PlayerClasses, PlayerClasses)
VELMOR_NATIVE_FIELD(FPlayerClass, Type)
VELMOR_NATIVE_FIELD(FPlayerClass, Flags)
VELMOR_NATIVE_ARRAY_AS(FPlayerClass, FPlayerClass, Skins, Skins)
