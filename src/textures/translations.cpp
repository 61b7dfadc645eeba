#include "utility/fstring.h"
#include "textures/textures.h"

TMap<FName, int> customTranslationMap;

namespace
{

// The translation tables that exist in every game, by group.
constexpr int TRANSLATION_Players = 1;
constexpr int TRANSLATION_Standard = 3;
constexpr int TRANSLATION_RainPillar = 9;
// Entry 7 of the standard tables is the ice translation.
constexpr int StandardIce = 7;
constexpr int NumberedCount = 8;

struct BuiltinNames
{
	FName Ice;
	FName RainPillar[NumberedCount];
	FName Player[NumberedCount];

	BuiltinNames() : Ice("Ice")
	{
		FString text;
		for (int i = 0; i < NumberedCount; i++)
		{
			text.Format("RainPillar%d", i + 1);
			RainPillar[i] = FName(text);
			text.Format("Player%d", i + 1);
			Player[i] = FName(text);
		}
	}
};

}

// Compared as names, never as text: a script may hand in any integer as a
// name, and one beyond the name table must not be read.
int R_FindCustomTranslation(FName name)
{
	if (name == NAME_None)
	{
		return 0;
	}
	static const BuiltinNames builtins;
	if (name == builtins.Ice)
	{
		return TRANSLATION(TRANSLATION_Standard, StandardIce);
	}
	for (int i = 0; i < NumberedCount; i++)
	{
		if (name == builtins.RainPillar[i])
		{
			return TRANSLATION(TRANSLATION_RainPillar, i);
		}
		if (name == builtins.Player[i])
		{
			return TRANSLATION(TRANSLATION_Players, i);
		}
	}
	const int* found = customTranslationMap.CheckKey(name);
	return found != nullptr ? *found : -1;
}
