#pragma once
// The teams that TEAMINFO defines; an actor's designated team and a player's
// team setting index them.

#include <cstdint>

#include "utility/fstring.h"
#include "utility/tarray.h"

class FScanner;

class FTeam
{
public:
	// The user-information code and the actor loader read the name directly.
	FString Name;
	int mPlayerColor = 0;
	FString mTextColor;
	FString mLogo;
	bool mAllowCustomPlayerColor = false;

	// Reads every TEAMINFO lump; too few or too many teams end the engine.
	static void ParseTeamInfo();
	static void ParseTeamDefinition(FScanner& sc);
	static void ClearTeams();
	static bool IsValid(unsigned int team);
	static bool ChangeTeam(unsigned int player, unsigned int team);

	const char* GetName() const { return Name.GetChars(); }
	int GetPlayerColor() const { return mPlayerColor; }
	int GetTextColor() const;
	FString GetLogo() const { return mLogo; }
	bool GetAllowCustomPlayerColor() const { return mAllowCustomPlayerColor; }
};

constexpr unsigned MAX_TEAMS = 16;
// The colour of a team without a text colour of its own (and of an unknown one).
constexpr int TEAM_DEFAULT_TEXT_COLOR = 11;

extern TArray<FTeam> Teams;
