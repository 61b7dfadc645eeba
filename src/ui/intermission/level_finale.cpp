// The text screen or end-of-game finale that a level change shows after
// the statistics: the level's exit texts, else its cluster's exit text or
// the next cluster's enter text (FLevelLocals::CreateIntermission).
#include <cstdlib>

#include "console/cvars.h"
#include "level/gamedefs/game_info.h"
#include "level/level_exits.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "ui/intermission.h"
#include "utility/name.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/world_state.h"

DObject* FLevelLocals::CreateIntermission()
{
	if (flags & LEVEL_CHANGEMAPCHEAT)
	{
		return nullptr;
	}
	cluster_info_t* thisCluster = FindClusterInfo(cluster);
	const bool secretExit = (flags3 & LEVEL3_EXITSECRETUSED) != 0;
	FExitTextEntry* exitText = nullptr;
	auto finaleFromEntry = [](const FExitTextEntry* entry, bool ending, FName sequence) -> DObject* {
		if (!(entry->mDefined & FExitTextEntry::DEF_TEXT))
		{
			return nullptr;
		}
		const bool ownMusic = (entry->mDefined & FExitTextEntry::DEF_MUSIC) != 0;
		const bool ownBackdrop = (entry->mDefined & FExitTextEntry::DEF_BACKDROP) != 0;
		return F_StartFinale(ownMusic ? entry->mMusic.GetChars() : gameinfo.finaleMusic.GetChars(),
			ownMusic ? entry->mOrder : gameinfo.finaleOrder, -1, 0,
			ownBackdrop ? entry->mBackdrop.GetChars() : gameinfo.finaleFlat.GetChars(), entry->mText.GetChars(), false,
			(entry->mDefined & FExitTextEntry::DEF_PIC) != 0, (entry->mDefined & FExitTextEntry::DEF_LOOKUP) != 0,
			ending, sequence);
	};

	if (IsEndSequence(pendinglevel.GetChars()))
	{
		FName sequence = FName(ENamedName(strtoll(pendinglevel.GetChars() + 6, nullptr, 16)));
		if (sequence == FName("Inter_Strife"))
		{
			AActor* pawn = players[0].mo;
			const bool good = pawn != nullptr &&
				(pawn->FindInventory(FName("QuestItem25")) != nullptr || pawn->FindInventory(FName("QuestItem28")) != nullptr);
			sequence = FName(good ? "Inter_Strife_Good" : "Inter_Strife_Sad");
		}
		if (info != nullptr)
		{
			exitText = info->ExitTexts.CheckKey(FName(secretExit ? "Secret" : "Normal"));
		}
		// An exit entry without a text (only its music, say) leaves the
		// ending to the cluster's text or none.
		if (exitText != nullptr && (exitText->mDefined & FExitTextEntry::DEF_TEXT))
		{
			return finaleFromEntry(exitText, true, sequence);
		}
		if (thisCluster == nullptr || (flags2 & LEVEL2_NOCLUSTERTEXT))
		{
			// Without a cluster text the ending still shows, only its text
			// screen is left out.
			return F_StartFinale("", 0, -1, 0, "", "", false, false, false, true, sequence);
		}
		return F_StartFinale(thisCluster->MessageMusic.GetChars(), thisCluster->musicorder, thisCluster->cdtrack,
			thisCluster->CdId, thisCluster->FinaleFlat.GetChars(), thisCluster->ExitText.GetChars(),
			(thisCluster->flags & CLUSTER_EXITTEXTINLUMP) != 0, (thisCluster->flags & CLUSTER_FINALEPIC) != 0,
			(thisCluster->flags & CLUSTER_LOOKUPEXITTEXT) != 0, true, sequence);
	}

	if (deathmatch != 0)
	{
		return nullptr;
	}
	level_info_t* nextInfo = FindLevelInfo(pendinglevel.GetChars(), false);
	if (info != nullptr)
	{
		if (secretExit)
		{
			exitText = info->ExitTexts.CheckKey(FName("Secret"));
		}
		else if (flags3 & LEVEL3_EXITNORMALUSED)
		{
			exitText = info->ExitTexts.CheckKey(FName("Normal"));
		}
		if (exitText == nullptr && nextInfo != nullptr)
		{
			exitText = info->ExitTexts.CheckKey(FName(nextInfo->MapName.GetChars()));
		}
	}
	if (exitText != nullptr)
	{
		return finaleFromEntry(exitText, false, NAME_None);
	}
	if (nextInfo == nullptr)
	{
		return nullptr;
	}
	cluster_info_t* nextCluster = FindClusterInfo(nextInfo->cluster);
	if (nextCluster == thisCluster || (flags2 & LEVEL2_NOCLUSTERTEXT))
	{
		return nullptr;
	}
	if (nextCluster != nullptr && nextCluster->EnterText.IsNotEmpty())
	{
		return F_StartFinale(nextCluster->MessageMusic.GetChars(), nextCluster->musicorder, nextCluster->cdtrack,
			nextCluster->CdId, nextCluster->FinaleFlat.GetChars(), nextCluster->EnterText.GetChars(),
			(nextCluster->flags & CLUSTER_ENTERTEXTINLUMP) != 0, (nextCluster->flags & CLUSTER_FINALEPIC) != 0,
			(nextCluster->flags & CLUSTER_LOOKUPENTERTEXT) != 0, false, NAME_None);
	}
	if (thisCluster != nullptr && thisCluster->ExitText.IsNotEmpty())
	{
		return F_StartFinale(thisCluster->MessageMusic.GetChars(), thisCluster->musicorder, thisCluster->cdtrack,
			thisCluster->CdId, thisCluster->FinaleFlat.GetChars(), thisCluster->ExitText.GetChars(),
			(thisCluster->flags & CLUSTER_EXITTEXTINLUMP) != 0, (thisCluster->flags & CLUSTER_FINALEPIC) != 0,
			(thisCluster->flags & CLUSTER_LOOKUPEXITTEXT) != 0, false, NAME_None);
	}
	return nullptr;
}
