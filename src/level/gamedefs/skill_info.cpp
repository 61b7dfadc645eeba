#include "level/gamedefs/skill_info.h"

TArray<FSkillInfo> AllSkills;
int CurrentSkill = -1;

FName FSkillInfo::GetReplacement(FName actorName)
{
	FName* found = Replace.CheckKey(actorName);
	return found != nullptr ? *found : FName(NAME_None);
}

void FSkillInfo::SetReplacement(FName actorName, FName replacementName)
{
	Replace[actorName] = replacementName;
}

FName FSkillInfo::GetReplacedBy(FName actorName)
{
	FName* found = Replaced.CheckKey(actorName);
	return found != nullptr ? *found : FName(NAME_None);
}

void FSkillInfo::SetReplacedBy(FName actorName, FName replacementName)
{
	Replaced[actorName] = replacementName;
}

FSkillInfo* GetCurrentSkill()
{
	if (CurrentSkill < 0 || unsigned(CurrentSkill) >= AllSkills.Size())
	{
		return nullptr;
	}
	return &AllSkills[CurrentSkill];
}
