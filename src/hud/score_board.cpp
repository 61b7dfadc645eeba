#include "hud/score_board.h"

#include <algorithm>
#include <array>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/game_state.h"
#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/font.h"
#include "draw2d/video.h"
#include "hud/status_bar.h"
#include "level/level_locals.h"
#include "utility/color_space.h"
#include "utility/string_table.h"
#include "world/user_info.h"
#include "level/gamedefs/teams.h"
#include "objects/class_registry.h"
#include "textures/textures.h"
#include "utility/name.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/player_net_state.h"
#include "world/world_state.h"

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

int ScoreFontScale = 1;
bool ScoreBoardForced = false;

namespace
{

constexpr int DefaultRowColor = 2;
constexpr int ScoreTicsPerHour = 35 * 60 * 60;
constexpr int TicsPerMinute = 35 * 60;
// The delay shown is in milliseconds, as a network tic lasts 28 of them.
constexpr int MillisecondsPerTic = 28;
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

namespace
{

// Text at real-pixel coordinates in the board's scaled text space.
void DrawScoreText(F2DDrawer* drawer, FFont* font, int color, int x, int y, const char* text)
{
	const int scale = ScoreFontScale;
	DrawText(drawer, font, color, x / scale, y / scale, text, DrawTag_VirtualWidth, drawer->GetWidth() / scale,
		DrawTag_VirtualHeight, drawer->GetHeight() / scale, DrawTag_End);
}

bool ScoreBoardEnabled()
{
	if (deathmatch)
	{
		return teamplay ? *sb_teamdeathmatch_enable : *sb_deathmatch_enable;
	}
	return sb_cooperative_enable && multiplayer;
}

void DrawTimeLeft(F2DDrawer* drawer, FFont* font, int bottom)
{
	if (!deathmatch || timelimit == 0 || gamestate != GS_LEVEL || Level == nullptr)
	{
		return;
	}
	const int left = std::max(int(timelimit * TicsPerMinute) - Level->maptime, 0);
	const int hours = left / ScoreTicsPerHour;
	const int minutes = (left % ScoreTicsPerHour) / TicsPerMinute;
	const int seconds = (left % ScoreTicsPerHour % TicsPerMinute) / 35;
	const FString text = left >= ScoreTicsPerHour ? FStringf("Level ends in %d:%02d:%02d", hours, minutes, seconds)
											  : FStringf("Level ends in %d:%02d", minutes, seconds);
	const int scale = ScoreFontScale;
	const int x = (drawer->GetWidth() / 2 - (font->StringWidth(text.GetChars()) / 2) * scale);
	DrawScoreText(drawer, font, CR_GRAY, x, bottom, text.GetChars());
}

// Team deathmatch: each team's frags in the big font, in a row of columns
// above the headings.
void DrawTeamScores(F2DDrawer* drawer, const std::array<player_t*, MAXPLAYERS>& sorted, int y)
{
	std::array<int, MAX_TEAMS> counts{};
	std::array<int, MAX_TEAMS> scores{};
	int teamCount = 0;
	for (const player_t* player : sorted)
	{
		const int number = PlayerSlotNumber(player);
		const unsigned team = unsigned(player->userinfo.GetTeam());
		if (!playeringame[number] || !FTeam::IsValid(team) || team >= MAX_TEAMS)
		{
			continue;
		}
		if (counts[team]++ == 0)
		{
			teamCount++;
		}
		scores[team] += player->fragcount;
	}
	if (BigFont == nullptr || teamCount == 0)
	{
		return;
	}
	const int columnWidth = drawer->GetWidth() / std::max(teamCount, 8);
	int x = (drawer->GetWidth() - (teamCount - 1) * columnWidth) / 2;
	for (unsigned team = 0; team < Teams.Size() && team < MAX_TEAMS; team++)
	{
		if (counts[team] == 0)
		{
			continue;
		}
		const FString score = FStringf("%d", scores[team]);
		DrawText(drawer, BigFont, Teams[team].GetTextColor(),
			x - (CleanXfac * BigFont->StringWidth(score.GetChars())) / 2, y - (BigFont->GetHeight() + 8) * CleanYfac,
			score.GetChars(), DrawTag_CleanSizeOnly, true, DrawTag_End);
		x += columnWidth;
	}
}

} // namespace

void HU_DrawColorBar(int x, int y, int height, int playerNumber)
{
	if (drawer2D == nullptr)
	{
		return;
	}
	float hue = 0, saturation = 0, value = 0;
	D_GetPlayerColor(playerNumber, &hue, &saturation, &value);
	float red = 0, green = 0, blue = 0;
	HSVtoRGB(&red, &green, &blue, hue, saturation, value);
	auto channel = [](float component) { return uint8_t(std::clamp(int(component * 255), 0, 255)); };
	ClearRect(drawer2D, x, y, x + 24 * ScoreFontScale, y + height, -1,
		PalEntry(255, channel(red), channel(green), channel(blue)));
}

void HU_DrawScores(player_t* player)
{
	F2DDrawer* drawer = drawer2D;
	if (drawer == nullptr || player == nullptr)
	{
		return;
	}
	ScoreFontScale = std::max(drawer->GetHeight() / 400, 1);
	if (!ScoreBoardEnabled())
	{
		return;
	}
	if (player->camera != nullptr && player->camera->player != nullptr)
	{
		player = player->camera->player;
	}
	FFont* font = NewSmallFont;
	if (font == nullptr)
	{
		return;
	}

	// The viewed player last, so that the sort leaves it after the players
	// it ties with.
	std::array<player_t*, MAXPLAYERS> sorted{};
	const int viewed = PlayerSlotNumber(player);
	int slot = 0;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (i != viewed)
		{
			sorted[slot++] = &players[i];
		}
	}
	sorted[MAXPLAYERS - 1] = player;
	const bool teamGame = teamplay && deathmatch;
	std::stable_sort(sorted.begin(), sorted.end(), teamGame ? compareteams : comparepoints);

	const int headingColor = teamGame ? *sb_teamdeathmatch_headingcolor
		: deathmatch ? *sb_deathmatch_headingcolor
					 : *sb_cooperative_headingcolor;
	int nameWidth = 0, iconWidth = 0, iconHeight = 0;
	HU_GetPlayerWidths(nameWidth, iconWidth, iconHeight);
	const int scale = ScoreFontScale;
	const int textHeight = font->GetHeight() * scale;
	const int rowHeight = std::max(textHeight, iconHeight * CleanYfac);
	const int top = StatusBar != nullptr ? StatusBar->BarTop : drawer->GetHeight();
	int y = std::max(48 * CleanYfac, (top - 8 * (CleanYfac + textHeight) - 8) / 2);
	const int bottom = top - textHeight;

	DrawTimeLeft(drawer, font, bottom);
	if (teamGame)
	{
		DrawTeamScores(drawer, sorted, y);
	}

	const char* colorHeading = LocalStrings.GetString("SCORE_COLOR");
	const char* scoreHeading = LocalStrings.GetString(deathmatch ? "SCORE_FRAGS" : "SCORE_KILLS");
	const char* nameHeading = LocalStrings.GetString("SCORE_NAME");
	const char* delayHeading = LocalStrings.GetString("SCORE_DELAY");
	const int column2 = (font->StringWidth(colorHeading) + 16) * scale;
	const int column3 = column2 + (font->StringWidth(scoreHeading) + 16) * scale;
	const int column4 = column3 + iconWidth * scale;
	const int column5 = column4 + (nameWidth + 16) * scale;
	const int left = drawer->GetWidth() / 2 - (column5 + scale * font->StringWidth(delayHeading)) / 2;
	DrawScoreText(drawer, font, headingColor, left + column2, y, scoreHeading);
	DrawScoreText(drawer, font, headingColor, left + column4, y, nameHeading);
	DrawScoreText(drawer, font, headingColor, left + column5, y, delayHeading);
	y += textHeight + 6 * CleanYfac;

	int rows = 0;
	for (player_t* row : sorted)
	{
		if (rows == MAXPLAYERS || bottom < y)
		{
			break;
		}
		const int number = PlayerSlotNumber(row);
		if (!playeringame[number])
		{
			continue;
		}
		rows++;
		const int textY = y + (rowHeight - textHeight + 1) / 2;
		const bool isViewed = row == player;
		if (isViewed)
		{
			Dim(drawer, PalEntry(200, 245, 255), 0.125f, left - 12 * scale, y - 1, column5 + (nameWidth + 24) * scale,
				rowHeight + 2);
		}
		HU_DrawColorBar(left, y, rowHeight, number);
		const int color = HU_GetRowColor(row, isViewed);
		const FString score = !deathmatch && row->playerstate == PST_DEAD
			? FString("DEAD")
			: FStringf("%d", deathmatch ? row->fragcount : row->killcount);
		DrawScoreText(drawer, font, color, left + column2, textY, score.GetChars());
		const FTextureID icon = ScoreIconOf(*row);
		if (icon.GetIndex() > 0)
		{
			DrawTexture(drawer, icon, false, left + column3, y, DrawTag_CleanSizeOnly, true, DrawTag_End);
		}
		DrawScoreText(drawer, font, color, left + column4, textY, row->userinfo.GetName());
		const FString delay = FStringf("%d", AverageNetDelay(number) * ticdup * MillisecondsPerTic);
		DrawScoreText(drawer, font, color, left + column5, textY, delay.GetChars());
		if (teamplay)
		{
			const unsigned team = unsigned(row->userinfo.GetTeam());
			if (FTeam::IsValid(team))
			{
				FGameTexture* logo = TexMan.FindGameTexture(Teams[team].GetLogo().GetChars(), TexUse_Graphic, 0);
				if (logo != nullptr)
				{
					DrawTexture(drawer, logo, left - (int(logo->GetDisplayWidth()) + 2) * CleanXfac, y,
						DrawTag_CleanSizeOnly, true, DrawTag_End);
				}
			}
		}
		y += rowHeight + CleanYfac;
	}
}

CCMD(togglescoreboard)
{
	ScoreBoardForced = !ScoreBoardForced;
}
