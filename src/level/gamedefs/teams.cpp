#include "level/gamedefs/teams.h"

#include "console/colors.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "draw2d/font.h"
#include "filesystem/filesystem.h"
#include "world/world_state.h"
#include "world/user_info.h"
#include "level/gamedefs/game_info.h"
#include "scripting/vm/natives.h"
#include "world/player.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/scanner.h"

TArray<FTeam> Teams;

namespace
{
// Options whose one value is read and left unused.
const char* const IgnoredWordOptions[] = {
	"RailColor", "FlagItem", "SkullItem", "SmallFlagHUDIcon", "SmallSkullHUDIcon", "LargeFlagHUDIcon",
	"LargeSkullHUDIcon", "WinnerPic", "LoserPic", "WinnerTheme", "LoserTheme", nullptr,
};
} // namespace

void FTeam::ParseTeamInfo()
{
	Teams.Clear();
	int lastLump = 0;
	int lump;
	while ((lump = fileSystem.FindLump("TEAMINFO", &lastLump)) != -1)
	{
		FScanner sc(lump);
		while (sc.GetString())
		{
			if (sc.Compare("ClearTeams")) ClearTeams();
			else if (sc.Compare("Team")) ParseTeamDefinition(sc);
			else sc.ScriptError("ParseTeamInfo: Unknown team command '%s'.\n", sc.TokenText);
		}
	}
	if (Teams.Size() < 2) I_FatalError("ParseTeamInfo: At least two teams must be defined in TEAMINFO.");
	if (Teams.Size() > MAX_TEAMS) I_FatalError("ParseTeamInfo: Too many teams defined. (Maximum: %d)", int(MAX_TEAMS));
}

void FTeam::ParseTeamDefinition(FScanner& sc)
{
	FTeam team;
	bool wanted = false;
	bool unwanted = false;
	sc.MustGetString();
	team.Name = sc.TokenText;
	sc.MustGetStringName("{");
	while (!sc.CheckString("}"))
	{
		sc.MustGetString();
		if (sc.Compare("Game"))
		{
			sc.MustGetString();
			if (sc.Compare("Any") || CheckGame(sc.TokenText, false)) wanted = true;
			else unwanted = true;
		}
		else if (sc.Compare("PlayerColor"))
		{
			sc.MustGetString();
			team.mPlayerColor = V_GetColor(sc.TokenText);
		}
		else if (sc.Compare("TextColor"))
		{
			sc.MustGetString();
			team.mTextColor.AppendFormat("[%s]", sc.TokenText);
		}
		else if (sc.Compare("Logo"))
		{
			sc.MustGetString();
			team.mLogo = sc.TokenText;
		}
		else if (sc.Compare("AllowCustomPlayerColor"))
		{
			team.mAllowCustomPlayerColor = true;
		}
		else if (sc.Compare("PlayerStartThingNumber"))
		{
			sc.MustGetNumber();
		}
		else if (sc.MatchString(IgnoredWordOptions) >= 0)
		{
			sc.MustGetString();
		}
		else
		{
			sc.ScriptError("ParseTeamDefinition: Unknown team option '%s'.\n", sc.TokenText);
		}
	}
	if (!unwanted || wanted) Teams.Push(team);
}

void FTeam::ClearTeams()
{
	Teams.Clear();
}

bool FTeam::IsValid(unsigned int team)
{
	return team < Teams.Size();
}

int FTeam::GetTextColor() const
{
	if (mTextColor.IsEmpty()) return TEAM_DEFAULT_TEXT_COLOR;
	const uint8_t* cursor = reinterpret_cast<const uint8_t*>(mTextColor.GetChars());
	const int color = V_ParseFontColor(cursor, 0, 0);
	// The colour reader answers "untranslated" for a name it does not know.
	if (color == CR_UNDEFINED || color == CR_UNTRANSLATED)
	{
		Printf("GetTextColor: Undefined color '%s' in definition of team '%s'.\n", mTextColor.GetChars(), Name.GetChars());
		return TEAM_DEFAULT_TEXT_COLOR;
	}
	return color;
}

CCMD(teamlist)
{
	Printf("Defined teams are as follows:\n");
	for (unsigned i = 0; i < Teams.Size(); i++) Printf("%d : %s\n", int(i), Teams[i].Name.GetChars());
	Printf("End of team list.\n");
}

VELMOR_NATIVE_GLOBAL_ARRAY(Teams, Teams)

VELMOR_NATIVE(FTeam, IsValid)
{
	return NativeReturnInt(ret, returnCount, FTeam::IsValid(unsigned(paramCount > 0 ? param[0].i : -1)));
}

VELMOR_NATIVE(FTeam, GetPlayerColor)
{
	VELMOR_NATIVE_SELF(FTeam);
	return NativeReturnInt(ret, returnCount, self->GetPlayerColor());
}

VELMOR_NATIVE(FTeam, GetTextColor)
{
	VELMOR_NATIVE_SELF(FTeam);
	return NativeReturnInt(ret, returnCount, self->GetTextColor());
}

VELMOR_NATIVE(FTeam, GetLogo)
{
	VELMOR_NATIVE_SELF(FTeam);
	if (self->mLogo.IsEmpty()) return NativeReturnInt(ret, returnCount, -1);
	return NativeReturnInt(ret, returnCount, TexMan.CheckForTexture(self->mLogo.GetChars(), 0, 1).GetIndex());
}

VELMOR_NATIVE(FTeam, GetLogoName)
{
	VELMOR_NATIVE_SELF(FTeam);
	return NativeReturnString(ret, returnCount, self->mLogo);
}

VELMOR_NATIVE(FTeam, AllowsCustomPlayerColor)
{
	VELMOR_NATIVE_SELF(FTeam);
	return NativeReturnInt(ret, returnCount, self->mAllowCustomPlayerColor);
}
