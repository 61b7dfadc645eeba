#include "simulation/actors/natives/random_generators.h"

FRandom pr_camissile("CustomActorfire");
FRandom pr_cwbullet("CustomBullet");
FRandom pr_cwjump("CustomWpJump");
FRandom pr_cwpunch("CustomWpPunch");
FRandom pr_grenade("ThrowGrenade");
FRandom pr_crailgun("CustomRailgun");
FRandom pr_spawndebris("SpawnDebris");
FRandom pr_spawnitemex("SpawnItemEx");
FRandom pr_burst("Burst");
FRandom pr_monsterrefire("MonsterRefire");
FRandom pr_teleport("A_Teleport");
FRandom pr_bfgselfdamage("BFGSelfDamage");
FRandom pr_cajump("CustomJump");
FRandom pr_seekermissile("SeekerMissile");
