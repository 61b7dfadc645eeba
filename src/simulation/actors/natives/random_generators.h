#pragma once
// The named generators of the actor action natives. Several exist only for
// scripts, which pick generators by name; all take part in savegames and
// demos through the generator lists.

#include "utility/random.h"

extern FRandom pr_cwbullet;     // "CustomBullet"
extern FRandom pr_cwjump;       // "CustomWpJump"
extern FRandom pr_cwpunch;      // "CustomWpPunch"
extern FRandom pr_grenade;      // "ThrowGrenade"
extern FRandom pr_crailgun;     // "CustomRailgun"
extern FRandom pr_spawndebris;  // "SpawnDebris"
extern FRandom pr_spawnitemex;  // "SpawnItemEx"
extern FRandom pr_burst;        // "Burst"
extern FRandom pr_monsterrefire; // "MonsterRefire"
extern FRandom pr_teleport;     // "A_Teleport"
extern FRandom pr_bfgselfdamage; // "BFGSelfDamage"
extern FRandom pr_cajump;       // "CustomJump"
extern FRandom pr_seekermissile; // "SeekerMissile"
extern FRandom pr_camissile;    // "CustomActorfire"

// The vertical error of shadow aim. The aiming code and the natives both
// draw from it, so it is defined here once, constructed on first use of the
// header's translation units under the usual guard of inline variables.
inline FRandom pr_shadowaimz("VerticalShadowAim");
