#include "simulation/actors/skin_choice.h"

#include <strings.h>

#include "simulation/actors/player_classes.h"
#include "world/skins.h"

int R_FindSkin(const char* name, int playerClass)
{
	// The class number comes from user settings that peers and savegames
	// send; one without a base skin falls back to the first.
	const int baseSkin = playerClass >= 0 && unsigned(playerClass) < PlayerSkins.Size() ? playerClass : 0;
	if (name == nullptr || strcasecmp(name, "base") == 0)
	{
		return baseSkin;
	}
	for (unsigned i = PlayerClasses.Size(); i < PlayerSkins.Size(); i++)
	{
		if (PlayerSkins[i].SkinName.CompareNoCase(name) != 0)
		{
			continue;
		}
		const bool classKnown = playerClass >= 0 && unsigned(playerClass) < PlayerClasses.Size();
		return classKnown && PlayerClasses[unsigned(playerClass)].CheckSkin(int(i)) ? int(i) : baseSkin;
	}
	return baseSkin;
}
