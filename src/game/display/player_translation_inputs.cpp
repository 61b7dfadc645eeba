// What the players' translation tables are built from, handed to the
// texture code: each player's colour, the colour set and skin of the
// player's class (or of a class a script names).

#include "game/hook_fills.h"

#include <algorithm>
#include <cstring>

#include "world/user_info.h"
#include "render/scene/sprite_definitions.h"
#include "scripting/frontend/actor_properties.h"
#include "world/sprites.h"
#include "world/player.h"
#include "simulation/actors/player_classes.h"
#include "world/skins.h"
#include "textures/game_translations.h"

namespace
{
bool GetPlayerRemapInputs(int playernum, PClassActor* playerClass, PlayerRemapInputs& inputs)
{
	if (playernum < 0 || playernum >= MAXPLAYERS)
	{
		return false;
	}
	const player_t& player = players[playernum];
	PClassActor* cls = playerClass != nullptr ? playerClass : player.cls;
	D_GetPlayerColor(playernum, &inputs.Hue, &inputs.Saturation, &inputs.Value);
	if (const FPlayerColorSet* set = GetColorSet(cls, player.userinfo.GetColorSet()))
	{
		inputs.HasColorSet = true;
		inputs.ColorSet.Lump = set->Lump;
		inputs.ColorSet.FirstColor = set->FirstColor;
		inputs.ColorSet.LastColor = set->LastColor;
		inputs.ColorSet.RepresentativeColor = set->RepresentativeColor;
		inputs.ColorSet.NumExtraRanges = std::min<int>(set->NumExtraRanges, 6);
		for (int i = 0; i < inputs.ColorSet.NumExtraRanges; i++)
		{
			inputs.ColorSet.Extra[i] = { set->Extra[i].RangeStart, set->Extra[i].RangeEnd, set->Extra[i].FirstColor,
				set->Extra[i].LastColor };
		}
	}
	const int skin = player.userinfo.GetSkin();
	if (skin >= 0 && unsigned(skin) < PlayerSkins.Size())
	{
		const FPlayerSkin& entry = PlayerSkins[unsigned(skin)];
		inputs.Skin.RangeStart = entry.range0start;
		inputs.Skin.RangeEnd = entry.range0end;
		inputs.Skin.OtherGame = entry.othergame != 0;
		inputs.Skin.OtherGameRemap = ForeignSkinRemap;
		inputs.Skin.OtherGamePalette = ForeignSkinPalette;
		inputs.Skin.SpriteIsPlay = entry.sprite >= 0 && unsigned(entry.sprite) < SpriteDefinitions.Size() &&
			strncmp(SpriteDefinitions[unsigned(entry.sprite)].name, "PLAY", 4) == 0;
	}
	return true;
}
} // namespace

void FillPlayerTranslationHooks()
{
	playerTranslationHooks.GetPlayerRemapInputs = GetPlayerRemapInputs;
}
