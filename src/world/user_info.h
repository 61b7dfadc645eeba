#pragma once
// User info: each player's own copies of the console variables marked as
// user info, the escaped backslash-separated strings that carry them between
// the nodes, the special rules for team, skin, gender, class and colour, and
// the sending and applying of user-info and server-variable changes.

#include <cstdint>

#include "console/cvars.h"
#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/tarray.h"

class FSerializer;

enum EGender
{
	GENDER_MALE = 0,
	GENDER_FEMALE = 1,
	GENDER_NEUTER = 2,
	GENDER_OTHER = 3,
};

// One player's copies, keyed by variable name. The copies of "skin",
// "gender" and "playerclass" are numbers (skin index, gender, class index
// with -1 for random). The map owns its copies.
class FUserInfo
{
public:
	FUserInfo() = default;
	~FUserInfo();
	FUserInfo(const FUserInfo&) = delete;
	FUserInfo& operator=(const FUserInfo&) = delete;
	// Takes over other's copies and slot, leaving other empty.
	void TransferFrom(FUserInfo& other);

	// One copy per user-info variable, valued like the shared one.
	void Reset(int player);
	void Clear();

	FBaseCVar* Find(FName key) const;
	const TMap<FName, FBaseCVar*>& Entries() const { return map; }
	int Player() const { return player; }

	int TeamChanged(int team);
	int SkinChanged(const char* skinName, int playerClass);
	int SkinNumChanged(int skin);
	int GenderChanged(const char* gender);
	int PlayerClassChanged(const char* classname);
	int ColorSetChanged(int set);
	uint32_t ColorChanged(const char* text);
	uint32_t ColorChanged(uint32_t color);

	const char* GetName() const;
	// The name cut to limit characters followed by "..." when it is longer;
	// a limit of 0 keeps the whole name.
	FString GetNameLimited(unsigned limit) const;
	int GetTeam() const;
	int GetSkin() const;
	int GetGender() const;
	int GetPlayerClassNum() const;
	int GetColorSet() const;
	uint32_t GetColor() const;
	double GetAutoaim() const;
	bool GetNeverSwitch() const;
	double GetMoveBob() const;
	double GetStillBob() const;
	bool GetFViewBob() const;
	double GetWBobSpeed() const;
	double GetWBobFire() const;
	bool GetClassicFlight() const;
	bool GetNoAutostartMap() const;

private:
	int IntValue(const char* key, int fallback) const;
	double FloatValue(const char* key, double fallback) const;
	void SetInt(const char* key, int value);

	TMap<FName, FBaseCVar*> map;
	int player = -1;
};

bool TeamIsValid(int team);

FString D_EscapeUserInfo(const char* text);
FString D_UnescapeUserInfo(const char* text, size_t maxLength);
int D_GenderToInt(const char* gender);
const char* D_GenderToString(int gender);
int D_PlayerClassToInt(const char* classname);

void D_SetupUserInfo();
// Empty for a player number above 7.
FString D_GetUserInfoStrings(int player, bool compact = false);
// Applies a user-info string; update prints what changed.
void D_ReadUserInfoStrings(int player, const char* info, bool update);
// The console's user-info callback: sends the changed local variable.
void D_UserInfoChanged(FBaseCVar* variable);
// True when the change was taken over (sent or refused).
bool D_SendServerInfoChange(FBaseCVar* variable, UCVarValue value, ECVarType type);
bool D_SendServerFlagChange(FBaseCVar* variable, int bitnum, bool set, bool silent);
// Applies a received server-variable change from player; only server
// variables, and only from a settings controller.
void D_DoServerInfoChange(int player, const char* name, ECVarType type, UCVarValue value);
// Sets (on) or clears bit of the integer server variable.
void D_DoServerFlagChange(int player, const char* name, int bit, bool on);

int D_PickRandomTeam();
void D_PickRandomTeam(int player);
// Hue in degrees, saturation and value in 0..1.
void D_GetPlayerColor(int player, float* h, float* s, float* v);
// The player's display colour, 0xRRGGBB.
int D_GetDisplayColor(int player);
int D_GetFragCount(int player);

void WriteUserInfo(FSerializer& arc, FUserInfo& info);
// skin receives the saved skin name for the caller to apply.
void ReadUserInfo(FSerializer& arc, FUserInfo& info, FString& skin);
