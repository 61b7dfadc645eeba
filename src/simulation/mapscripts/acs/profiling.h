#pragma once
// Instruction profiles of a level's scripts and functions, their listing
// ("acsprofile"), the running scripts' listing ("scriptstat") and the time of
// the last script tic (the statistics page "ACS").

#include <cstdint>

#include "utility/cycle_timer.h"
#include "utility/tarray.h"

class FBehavior;
class FCommandLine;
struct ACSProfileInfo;
struct FLevelLocals;

// One row of the listing.
struct ProfileCollector
{
	ACSProfileInfo* ProfileData;
	FBehavior* Module;
	int Index;
};

void ClearProfiles(TArray<ProfileCollector>& profiles);
void ACSProfile(FLevelLocals* level, FCommandLine& argv);
void ScriptStatus(FLevelLocals* level);

// Reset and started at the start of each script tic, stopped at its end.
extern cycle_t ACSTime;
