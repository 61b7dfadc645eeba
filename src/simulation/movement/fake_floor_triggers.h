#pragma once
// The sector actions of a fake floor (a height-transfer sector's planes
// standing for water or a ledge) when an actor's feet or eyes cross them.

class AActor;

// Runs the sector actions of a fake floor whose surface the actor's feet or
// eyes crossed since oldz (its feet's height, or its eyes' with
// oldzHasViewheight).
void P_CheckFakeFloorTriggers(AActor* mo, double oldz, bool oldzHasViewheight = false);
