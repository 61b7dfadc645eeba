#pragma once
// Skill levels: what MAPINFO's skill blocks define. Only the class
// replacement tables and the current skill so far.

#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/tarray.h"

struct FSkillInfo
{
	FName Name = NAME_None;
	// Replacement class by replaced class, and the reverse.
	TMap<FName, FName> Replace;
	TMap<FName, FName> Replaced;

	// NAME_None when the skill replaces nothing.
	FName GetReplacement(FName actorName);
	void SetReplacement(FName actorName, FName replacementName);
	FName GetReplacedBy(FName actorName);
	void SetReplacedBy(FName actorName, FName replacementName);
};

extern TArray<FSkillInfo> AllSkills;
// Index into AllSkills of the skill being played; outside it, none.
extern int CurrentSkill;

// Null when no skill is selected.
FSkillInfo* GetCurrentSkill();
