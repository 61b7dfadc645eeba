#pragma once
// Moving an actor to a point at once.

class AActor;

// Moves actor to (x, y, z); telefrag kills what stands there, modifyZ puts
// the actor on the floor below the point.
bool P_TeleportMove(AActor* actor, double x, double y, double z, bool telefrag, bool modifyZ);
