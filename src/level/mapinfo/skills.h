#pragma once
// The skills of the new-game menu and the properties the game asks of the
// current one.

#include "console/cvars.h"
#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/tarray.h"

enum ESkillProperty
{
	SKILLP_FastMonsters,
	SKILLP_Respawn,
	SKILLP_RespawnLimit,
	SKILLP_DisableCheats,
	SKILLP_AutoUseHealth,
	SKILLP_SpawnFilter,
	SKILLP_EasyBossBrain,
	SKILLP_ACSReturn,
	SKILLP_NoPain,
	SKILLP_EasyKey,
	SKILLP_SlowMonsters,
	SKILLP_Infight,
	SKILLP_PlayerRespawn,
	SKILLP_SpawnMulti,
	SKILLP_InstantReaction,
	SKILLP_SpawnMultiCoopOnly,
};

enum EFSkillProperty
{
	SKILLP_AmmoFactor,
	SKILLP_DropAmmoFactor,
	SKILLP_ArmorFactor,
	SKILLP_HealthFactor,
	SKILLP_DamageFactor,
	SKILLP_Aggressiveness,
	SKILLP_MonsterHealth,
	SKILLP_FriendlyHealth,
	SKILLP_KickbackFactor,
};

struct FSkillInfo
{
	FName Name;
	double AmmoFactor = 1;
	double DoubleAmmoFactor = 2;
	double DropAmmoFactor = -1;
	double DamageFactor = 1;
	double ArmorFactor = 1;
	double HealthFactor = 1;
	double KickbackFactor = 1;
	bool FastMonsters = false;
	bool SlowMonsters = false;
	bool DisableCheats = false;
	bool AutoUseHealth = false;
	bool EasyBossBrain = false;
	bool EasyKey = false;
	bool NoMenu = false;
	int RespawnCounter = 0;
	int RespawnLimit = 0;
	double Aggressiveness = 1;
	int SpawnFilter = 0;
	bool SpawnMulti = false;
	bool InstantReaction = false;
	bool SpawnMultiCoopOnly = false;
	int ACSReturn = 0;
	FString MenuName;
	FString PicName;
	TMap<FName, FString> MenuNamesForPlayerClass;
	bool MustConfirm = false;
	FString MustConfirmText;
	char Shortcut = 0;
	FString TextColor;
	TMap<FName, FName> Replace;
	TMap<FName, FName> Replaced;
	double MonsterHealth = 1;
	double FriendlyHealth = 1;
	bool NoPain = false;
	int Infighting = 0;
	bool PlayerRespawn = false;

	void SetReplacement(FName actor, FName replacement);
	FName GetReplacement(FName actor);
	void SetReplacedBy(FName actor, FName replacement);
	FName GetReplacedBy(FName actor);
	int GetTextColor() const;
};

extern TArray<FSkillInfo> SkillList;
extern int DefaultSkillIndex;

EXTERN_CVAR(Int, skill)

// The skill being played: skill clamped into the list; null without skills.
FSkillInfo* G_CurrentSkill();

int G_SkillProperty(ESkillProperty prop);
double G_SkillProperty(EFSkillProperty prop);
const char* G_SkillName();
void G_VerifySkill();
