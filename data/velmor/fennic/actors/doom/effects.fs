// Shots, puffs, blood, fog, the barrel and the map markers of the Doom
// games, and the bodies left lying about from the start.

extend class Actor
{
	// What bleeds out of this actor when it is hit: its own blood type when
	// it names one (the second and third for the saw and axe hits), else red
	// blood.
	virtual class<Actor> GetBloodType(int type = 0)
	{
		Name chosen = BloodType;
		if (type == 1 && BloodType2 != 'None')
		{
			chosen = BloodType2;
		}
		else if (type == 2 && BloodType3 != 'None')
		{
			chosen = BloodType3;
		}
		class<Actor> blood = chosen;
		return blood != null ? blood : (class<Actor>)("Blood");
	}

	// The blood of a hitscan that hit this actor, at bleedpos along the
	// shot's direction.
	virtual void SpawnLineAttackBlood(Actor attacker, Vector3 bleedpos, double srcAngleFromTarget, int originalDamage, int actualDamage)
	{
		if (bNoBlood || bDormant || bInvulnerable)
		{
			return;
		}
		int bleed = actualDamage > 0 ? actualDamage : originalDamage;
		if (bleed > 0)
		{
			SpawnBlood(bleedpos, srcAngleFromTarget, bleed);
		}
	}
}

class BulletPuff : Actor
{
	Default
	{
		+NOBLOCKMAP
		+NOGRAVITY
		+ALLOWPARTICLES
		+RANDOMIZE
		RenderStyle "Translucent";
		Alpha 0.5;
		Mass 5;
	}
	States
	{
	Spawn:
		PUFF A 4 Bright;
		PUFF B 4;
	Melee:
		PUFF CD 4;
		Stop;
	}
}

class Blood : Actor
{
	Default
	{
		Mass 5;
		+NOBLOCKMAP
		+NOTELEPORT
		+ALLOWPARTICLES
	}
	States
	{
	Spawn:
		BLUD CBA 8;
		Stop;
	}
}

class TeleportFog : Actor
{
	Default
	{
		+NOBLOCKMAP
		+NOTELEPORT
		+NOGRAVITY
		RenderStyle "Add";
	}
	States
	{
	Spawn:
		TFOG ABABCDEFGHIJ 6 Bright;
		Stop;
	}
}

class ItemFog : Actor
{
	Default
	{
		+NOBLOCKMAP
		+NOGRAVITY
	}
	States
	{
	Spawn:
		IFOG ABABCDE 6 Bright;
		Stop;
	}
}

class ExplosiveBarrel : Actor
{
	Default
	{
		Health 20;
		Radius 10;
		Height 42;
		Mass 100;
		+SOLID
		+SHOOTABLE
		+NOBLOOD
		+ACTIVATEMCROSS
		+DONTGIB
		+NOICEDEATH
		+OLDRADIUSDMG
		DeathSound "world/barrelx";
		Obituary "$OB_BARREL";
	}
	States
	{
	Spawn:
		BAR1 AB 6;
		Loop;
	Death:
		BEXP A 5 Bright;
		BEXP B 5 Bright A_Scream;
		BEXP C 5 Bright;
		BEXP D 10 Bright A_Explode;
		BEXP E 10 Bright;
		Stop;
	}
}

class Rocket : Actor
{
	Default
	{
		Radius 11;
		Height 8;
		Speed 20;
		Damage 20;
		Projectile;
		+RANDOMIZE
		+DEHEXPLOSION
		+ROCKETTRAIL
		SeeSound "weapons/rocklf";
		DeathSound "weapons/rocklx";
		Obituary "$OB_MPROCKET";
	}
	States
	{
	Spawn:
		MISL A 1 Bright;
		Loop;
	Death:
		MISL B 8 Bright A_Explode;
		MISL C 6 Bright;
		MISL D 4 Bright;
		Stop;
	}
}

class PlasmaBall : Actor
{
	Default
	{
		Radius 13;
		Height 8;
		Speed 25;
		Damage 5;
		Projectile;
		+RANDOMIZE
		RenderStyle "Add";
		Alpha 0.75;
		SeeSound "weapons/plasmaf";
		DeathSound "weapons/plasmax";
		Obituary "$OB_MPPLASMARIFLE";
	}
	States
	{
	Spawn:
		PLSS AB 6 Bright;
		Loop;
	Death:
		PLSE ABCDE 4 Bright;
		Stop;
	}
}

class BFGBall : Actor
{
	Default
	{
		Radius 13;
		Height 8;
		Speed 25;
		Damage 100;
		Projectile;
		+RANDOMIZE
		RenderStyle "Add";
		Alpha 0.75;
		DeathSound "weapons/bfgx";
		Obituary "$OB_MPBFG_BOOM";
	}
	States
	{
	Spawn:
		BFS1 AB 4 Bright;
		Loop;
	Death:
		BFE1 AB 8 Bright;
		BFE1 C 8 Bright A_BFGSpray;
		BFE1 DEF 8 Bright;
		Stop;
	}
}

class BFGExtra : Actor
{
	Default
	{
		+NOBLOCKMAP
		+NOGRAVITY
		RenderStyle "Add";
		Alpha 0.75;
		DamageType "BFGSplash";
	}
	States
	{
	Spawn:
		BFE2 ABCD 8 Bright;
		Stop;
	}
}

// The gibs a crusher leaves of a body.
class RealGibs : Actor
{
	Default
	{
		+DROPOFF
		+CORPSE
		+NOTELEPORT
		+DONTGIB
	}
	States
	{
	Spawn:
		Goto GenericCrush;
	}
}

// What a map thing of an unknown number spawns: a marker the player sees.
class Unknown : Actor
{
	Default
	{
		Radius 32;
		Height 56;
		+NOGRAVITY
		+NOBLOCKMAP
		+DONTSPLASH
	}
	States
	{
	Spawn:
		UNKN A -1;
		Stop;
	}
}

class MapSpot : Actor
{
	Default
	{
		+NOBLOCKMAP
		+NOSECTOR
		+NOGRAVITY
		+DONTSPLASH
		RenderStyle "None";
	}
}

// Map editors place a camera thing for their own previews; the game has no
// use for it and lets it go at once.
class DoomBuilderCamera : Actor
{
	Default
	{
		+NOBLOCKMAP
		+NOSECTOR
		+NOGRAVITY
		+DONTSPLASH
		RenderStyle "None";
	}
	States
	{
	Spawn:
		TNT1 A 1;
		Stop;
	}
}

// Where teleporters land: on the floor below the spot.
class TeleportDest : Actor
{
	Default
	{
		+NOBLOCKMAP
		+NOSECTOR
		+DONTSPLASH
		+NOTONAUTOMAP
	}
}

// A destination whose own height is kept.
class TeleportDest2 : TeleportDest
{
	Default
	{
		+NOGRAVITY
	}
}

// A destination that keeps its height until it falls to the floor.
class TeleportDest3 : TeleportDest2
{
	Default
	{
		-NOGRAVITY
	}
}

class BossSpot : MapSpot
{
}

// Counts as a secret; touching it, or the script that activates it,
// reveals it.
class SecretTrigger : Actor
{
	Default
	{
		+NOBLOCKMAP
		+NOSECTOR
		+NOGRAVITY
		+DONTSPLASH
		RenderStyle "None";
	}
}

// Floats over a player who is typing a chat message.
class SpeakerIcon : Actor
{
	Default
	{
		+NOBLOCKMAP
		+NOGRAVITY
		+NOINTERACTION
		Scale 0.5;
	}
	States
	{
	Spawn:
		TNT1 A -1;
		Stop;
	}
}

// The push and pull points of the sector current and wind specials.
class PointPusher : Actor
{
	Default
	{
		+NOBLOCKMAP
		+NOSECTOR
		+NOGRAVITY
		+NOCLIP
		+DONTSPLASH
		RenderStyle "None";
	}
}

class PointPuller : PointPusher
{
}

// Bodies already lying in the map when it starts: the last frame of the
// monster's death, so they need no frames of their own. Skip_Super leaves
// them none of the living monster's properties.
// The player's last frame; the player class is no base for a body.
class DeadMarine : Actor
{
	States
	{
	Spawn:
		PLAY N -1;
		Stop;
	}
}

// A marine's torso and legs: frames no map uses, kept because patch files
// number them and may give them to other things.
class DeadMarineParts : Actor
{
	States
	{
	Spawn:
		PLAY N -1;
		Stop;
	Legs:
		PLAY S -1;
		Stop;
	}
}

// The player's last frame; the player class is no base for a body.
class GibbedMarine : Actor
{
	States
	{
	Spawn:
		PLAY W -1;
		Stop;
	}
}

class GibbedMarineExtra : GibbedMarine
{
}

class DeadZombieMan : ZombieMan
{
	Default
	{
		Skip_Super;
		DropItem "None";
	}
	States
	{
	Spawn:
		Goto Super::Death + 4;
	}
}

class DeadShotgunGuy : ShotgunGuy
{
	Default
	{
		Skip_Super;
		DropItem "None";
	}
	States
	{
	Spawn:
		Goto Super::Death + 4;
	}
}

class DeadDoomImp : DoomImp
{
	Default
	{
		Skip_Super;
		DropItem "None";
	}
	States
	{
	Spawn:
		Goto Super::Death + 4;
	}
}

class DeadDemon : Demon
{
	Default
	{
		Skip_Super;
		DropItem "None";
	}
	States
	{
	Spawn:
		Goto Super::Death + 5;
	}
}

class DeadCacodemon : Cacodemon
{
	Default
	{
		Skip_Super;
		DropItem "None";
	}
	States
	{
	Spawn:
		Goto Super::Death + 5;
	}
}

class DeadLostSoul : LostSoul
{
	Default
	{
		Skip_Super;
		DropItem "None";
	}
	States
	{
	Spawn:
		Goto Super::Death + 5;
	}
}

class Gibs : Actor
{
	Default
	{
		+DROPOFF
		+CORPSE
	}
	States
	{
	Spawn:
		POL5 A -1;
		Stop;
	}
}
