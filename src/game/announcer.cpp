#include "game/announcer.h"

#include "console/cvars.h"

// Off until the announcer has voices to play.
CVAR(Bool, cl_bbannounce, false, Archived)

bool AnnounceKill(AActor*, AActor*)
{
	return false;
}

bool AnnounceTelefrag(AActor*, AActor*)
{
	return false;
}

bool AnnounceSpree(AActor*)
{
	return false;
}

bool AnnounceSpreeLoss(AActor*)
{
	return false;
}

bool AnnounceMultikill(AActor*)
{
	return false;
}
