// Translation ids for scripts: lookups by name and ids built from their parts.

#include "utility/name.h"
#include "simulation/actors/player_classes.h"
#include "textures/game_translations.h"
#include "textures/textures.h"
#include "scripting/vm/natives.h"

namespace
{
int Translation_GetID(FName name)
{
	return R_FindCustomTranslation(name);
}

int Translation_MakeID(int group, int number)
{
	return TRANSLATION(group & 0xFF, number);
}
}

VELMOR_NATIVE_DIRECT(_Translation, GetID, Translation_GetID)
{
	return NativeReturnInt(ret, returnCount, Translation_GetID(FName(ENamedName(param[0].i))));
}

// The older spelling of GetID, kept for scripts written against it.
VELMOR_NATIVE_DIRECT(DObject, BuiltinFindTranslation, Translation_GetID)
{
	return NativeReturnInt(ret, returnCount, Translation_GetID(FName(ENamedName(param[0].i))));
}

VELMOR_NATIVE_DIRECT(_Translation, MakeID, Translation_MakeID)
{
	return NativeReturnInt(ret, returnCount, Translation_MakeID(param[0].i, param[1].i));
}

// The table of a player (0..7) rebuilt for a player class into any table
// position; false for a player, table or position out of range. Scripts
// hand the player class record; without one nothing is rebuilt.
VELMOR_NATIVE(_Translation, SetPlayerTranslation)
{
	const auto* playerClass = static_cast<const FPlayerClass*>(param[3].a);
	return NativeReturnInt(ret, returnCount,
		SetScriptPlayerTranslation(param[0].i, param[1].i, param[2].i, playerClass != nullptr ? playerClass->Type : nullptr)
			? 1
			: 0);
}

// Self is the struct's 256 colours.
VELMOR_NATIVE(_Translation, AddTranslation)
{
	VELMOR_NATIVE_SELF(PalEntry);
	return NativeReturnInt(ret, returnCount, AddScriptTranslation(self).index());
}
