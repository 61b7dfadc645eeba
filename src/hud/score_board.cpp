#include "hud/score_board.h"

#include <algorithm>

#include "console/cvars.h"
#include "draw2d/font.h"
#include "level/gamedefs/teams.h"
#include "objects/class_registry.h"
#include "textures/textures.h"
#include "utility/name.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/world_state.h"

EXTERN_CVAR(Int, deathmatch)

CVAR(Bool, sb_cooperative_enable, true, Archived)
CVAR(Int, sb_cooperative_headingcolor, 6, Archived)
CVAR(Int, sb_cooperative_yourplayercolor, 3, Archived)
CVAR(Int, sb_cooperative_otherplayercolor, 2, Archived)
CVAR(Bool, sb_deathmatch_enable, true, Archived)
CVAR(Int, sb_deathmatch_headingcolor, 6, Archived)
CVAR(Int, sb_deathmatch_yourplayercolor, 3, Archived)
CVAR(Int, sb_deathmatch_otherplayercolor, 2, Archived)
CVAR(Bool, sb_teamdeathmatch_enable, true, Archived)
CVAR(Int, sb_teamdeathmatch_headingcolor, 6, Archived)

namespace
{

constexpr int DefaultRowColor = 2;
// The console player's row while a demo plays back.
constexpr int DemoPlayerRowColor = 5;

int CompareNames(const player_t* a, const player_t* b)
{
	return FString(a->userinfo.GetName()).CompareNoCase(b->userinfo.GetName());
}

// The score icon of the player's pawn; invalid without a pawn or icon.
FTextureID ScoreIconOf(const player_t& player)
{
	if (player.mo == nullptr || player.mo->GetClass()->FindSymbol(NAME_ScoreIcon, true) == nullptr)
	{
		return FTextureID();
	}
	return FTextureID(*static_cast<int*>(player.mo->ScriptVar(NAME_ScoreIcon, nullptr)));
}

} // namespace

bool comparepoints(const player_t* a, const player_t* b)
{
	const int scoreA = deathmatch ? a->fragcount : a->killcount;
	const int scoreB = deathmatch ? b->fragcount : b->killcount;
	if (scoreA != scoreB)
	{
		return scoreA > scoreB;
	}
	return CompareNames(a, b) < 0;
}

bool compareteams(const player_t* a, const player_t* b)
{
	const int teamA = a->userinfo.GetTeam();
	const int teamB = b->userinfo.GetTeam();
	if (teamA != teamB)
	{
		return teamA < teamB;
	}
	if (a->fragcount != b->fragcount)
	{
		return a->fragcount > b->fragcount;
	}
	return CompareNames(a, b) < 0;
}

void HU_GetPlayerWidths(int& maxnamewidth, int& maxscorewidth, int& maxiconheight)
{
	FFont* font = NewSmallFont;
	maxnamewidth = font != nullptr ? font->StringWidth("Name") : 0;
	maxscorewidth = 0;
	maxiconheight = 0;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
		{
			continue;
		}
		if (font != nullptr)
		{
			maxnamewidth = std::max(maxnamewidth, font->StringWidth(players[i].userinfo.GetName()));
		}
		const FTextureID icon = ScoreIconOf(players[i]);
		FGameTexture* picture = icon.isValid() ? TexMan.GetGameTexture(icon) : nullptr;
		if (picture == nullptr)
		{
			continue;
		}
		const double leftOffset = picture->GetTexelLeftOffset(0) / picture->GetScaleX();
		const double topOffset = picture->GetTexelTopOffset(0) / picture->GetScaleY();
		// The top offset does not add to the height: icons hang from the row.
		const int width = int(picture->GetDisplayWidth() - leftOffset + 2.5);
		const int height = int(picture->GetDisplayHeight() - topOffset + 0.5);
		maxscorewidth = std::max(maxscorewidth, width);
		maxiconheight = std::max(maxiconheight, height);
	}
}

int HU_GetRowColor(const player_t* player, bool highlight)
{
	if (teamplay && deathmatch)
	{
		const int team = player->userinfo.GetTeam();
		return FTeam::IsValid(unsigned(team)) ? Teams[unsigned(team)].GetTextColor() : DefaultRowColor;
	}
	if (highlight)
	{
		return deathmatch ? *sb_deathmatch_yourplayercolor : *sb_cooperative_yourplayercolor;
	}
	if (demoplayback && player == &players[consoleplayer])
	{
		return DemoPlayerRowColor;
	}
	return deathmatch ? *sb_deathmatch_otherplayercolor : *sb_cooperative_otherplayercolor;
}
