#pragma once
// Decals sprayed by a player.

class AActor;

// Sprays the named decal on the wall the actor looks at.
void SprayDecal(AActor* shooter, const char* decalName);
