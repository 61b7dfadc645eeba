// Taking actors out of and back into the sector lists and the blockmap.

#include "simulation/actors/actor.h"

int AActor::UnlinkCount;
int AActor::LinkCount;

void AActor::UnlinkFromWorld(FLinkContext*)
{
	// The sector lists and the blockmap links arrive with the movement code;
	// the count lets callers prove that every unlink is paired.
	UnlinkCount++;
}

void AActor::LinkToWorld(FLinkContext*, bool, sector_t*)
{
	LinkCount++;
}
