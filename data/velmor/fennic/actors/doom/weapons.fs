// The Doom games' weapons: their pickups, ammunition and the frames of the
// player's view, in the order of the game's frame table. The frames carry no
// weapon code pointers yet: those run on the weapon sprite layers, whose
// natives the engine does not register so far.

class DoomWeapon : Weapon
{
	Default
	{
		Weapon.Kickback 100;
	}
}

class Fist : DoomWeapon
{
	Default
	{
		Weapon.SelectionOrder 3700;
		Weapon.SlotNumber 1;
		Obituary "$OB_MPFIST";
		Tag "$TAG_FIST";
	}
	States
	{
	Ready:
		PUNG A 1;
		Loop;
	Deselect:
		PUNG A 1;
		Loop;
	Select:
		PUNG A 1;
		Loop;
	Fire:
		PUNG B 4;
		PUNG C 4;
		PUNG D 5;
		PUNG C 4;
		PUNG B 5;
		Goto Ready;
	}
}

class Pistol : DoomWeapon
{
	Default
	{
		Weapon.SelectionOrder 1900;
		Weapon.AmmoUse 1;
		Weapon.AmmoGive 20;
		Weapon.AmmoType "Clip";
		Weapon.SlotNumber 2;
		Obituary "$OB_MPPISTOL";
		Inventory.PickupMessage "$PICKUP_PISTOL_DROPPED";
		Tag "$TAG_PISTOL";
	}
	States
	{
	Ready:
		PISG A 1;
		Loop;
	Deselect:
		PISG A 1;
		Loop;
	Select:
		PISG A 1;
		Loop;
	Fire:
		PISG A 4;
		PISG B 6;
		PISG C 4;
		PISG B 5;
		Goto Ready;
	Flash:
		PISF A 7 Bright;
		Stop;
	Spawn:
		PIST A -1;
		Stop;
	}
}

class Shotgun : DoomWeapon
{
	Default
	{
		Weapon.SelectionOrder 1300;
		Weapon.AmmoUse 1;
		Weapon.AmmoGive 8;
		Weapon.AmmoType "Shell";
		Weapon.SlotNumber 3;
		Inventory.PickupMessage "$GOTSHOTGUN";
		Obituary "$OB_MPSHOTGUN";
		Tag "$TAG_SHOTGUN";
	}
	States
	{
	Ready:
		SHTG A 1;
		Loop;
	Deselect:
		SHTG A 1;
		Loop;
	Select:
		SHTG A 1;
		Loop;
	Fire:
		SHTG A 3;
		SHTG A 7;
		SHTG BC 5;
		SHTG D 4;
		SHTG CB 5;
		SHTG A 3;
		SHTG A 7;
		Goto Ready;
	Flash:
		SHTF A 4 Bright;
		SHTF B 3 Bright;
		Stop;
	Spawn:
		SHOT A -1;
		Stop;
	}
}

class SuperShotgun : DoomWeapon
{
	Default
	{
		Weapon.SelectionOrder 400;
		Weapon.AmmoUse 2;
		Weapon.AmmoGive 8;
		Weapon.AmmoType "Shell";
		Weapon.SlotNumber 3;
		Inventory.PickupMessage "$GOTSHOTGUN2";
		Obituary "$OB_MPSSHOTGUN";
		Tag "$TAG_SUPERSHOTGUN";
	}
	States
	{
	Ready:
		SHT2 A 1;
		Loop;
	Deselect:
		SHT2 A 1;
		Loop;
	Select:
		SHT2 A 1;
		Loop;
	Fire:
		SHT2 A 3;
		SHT2 A 7;
		SHT2 B 7;
		SHT2 C 7;
		SHT2 D 7;
		SHT2 E 7;
		SHT2 F 7;
		SHT2 G 6;
		SHT2 H 6;
		SHT2 A 5;
		Goto Ready;
	// Not enough shells left for both barrels.
	Reload:
		SHT2 B 7;
		SHT2 A 3;
		Goto Deselect;
	Flash:
		SHT2 I 4 Bright;
		SHT2 J 3 Bright;
		Stop;
	Spawn:
		SGN2 A -1;
		Stop;
	}
}

class Chaingun : DoomWeapon
{
	Default
	{
		Weapon.SelectionOrder 700;
		Weapon.AmmoUse 1;
		Weapon.AmmoGive 20;
		Weapon.AmmoType "Clip";
		Weapon.SlotNumber 4;
		Inventory.PickupMessage "$GOTCHAINGUN";
		Obituary "$OB_MPCHAINGUN";
		Tag "$TAG_CHAINGUN";
	}
	States
	{
	Ready:
		CHGG A 1;
		Loop;
	Deselect:
		CHGG A 1;
		Loop;
	Select:
		CHGG A 1;
		Loop;
	Fire:
		CHGG AB 4;
		CHGG B 0;
		Goto Ready;
	Flash:
		CHGF A 5 Bright;
		Stop;
		CHGF B 5 Bright;
		Stop;
	Spawn:
		MGUN A -1;
		Stop;
	}
}

class RocketLauncher : DoomWeapon
{
	Default
	{
		Weapon.SelectionOrder 2500;
		Weapon.AmmoUse 1;
		Weapon.AmmoGive 2;
		Weapon.AmmoType "RocketAmmo";
		Weapon.SlotNumber 5;
		Inventory.PickupMessage "$GOTLAUNCHER";
		Tag "$TAG_ROCKETLAUNCHER";
	}
	States
	{
	Ready:
		MISG A 1;
		Loop;
	Deselect:
		MISG A 1;
		Loop;
	Select:
		MISG A 1;
		Loop;
	Fire:
		MISG B 8;
		MISG B 12;
		MISG B 0;
		Goto Ready;
	Flash:
		MISF A 3 Bright;
		MISF B 4 Bright;
		MISF CD 4 Bright;
		Stop;
	Spawn:
		LAUN A -1;
		Stop;
	}
}

class PlasmaRifle : DoomWeapon
{
	Default
	{
		Weapon.SelectionOrder 100;
		Weapon.AmmoUse 1;
		Weapon.AmmoGive 40;
		Weapon.AmmoType "Cell";
		Weapon.SlotNumber 6;
		Inventory.PickupMessage "$GOTPLASMA";
		Tag "$TAG_PLASMARIFLE";
	}
	States
	{
	Ready:
		PLSG A 1;
		Loop;
	Deselect:
		PLSG A 1;
		Loop;
	Select:
		PLSG A 1;
		Loop;
	Fire:
		PLSG A 3;
		PLSG B 20;
		Goto Ready;
	Flash:
		PLSF A 4 Bright;
		Stop;
		PLSF B 4 Bright;
		Stop;
	Spawn:
		PLAS A -1;
		Stop;
	}
}

class BFG9000 : DoomWeapon
{
	Default
	{
		Height 20;
		Weapon.SelectionOrder 2800;
		Weapon.AmmoUse 40;
		Weapon.AmmoGive 40;
		Weapon.AmmoType "Cell";
		Weapon.SlotNumber 7;
		Inventory.PickupMessage "$GOTBFG9000";
		Tag "$TAG_BFG9000";
	}
	States
	{
	Ready:
		BFGG A 1;
		Loop;
	Deselect:
		BFGG A 1;
		Loop;
	Select:
		BFGG A 1;
		Loop;
	Fire:
		BFGG A 20;
		BFGG B 10;
		BFGG B 10;
		BFGG B 20;
		Goto Ready;
	Flash:
		BFGF A 11 Bright;
		BFGF B 6 Bright;
		Stop;
	Spawn:
		BFUG A -1;
		Stop;
	}
}

class Chainsaw : DoomWeapon
{
	Default
	{
		Weapon.Kickback 0;
		Weapon.SelectionOrder 2200;
		Weapon.SlotNumber 1;
		Inventory.PickupMessage "$GOTCHAINSAW";
		Obituary "$OB_MPCHAINSAW";
		Tag "$TAG_CHAINSAW";
	}
	States
	{
	Ready:
		SAWG CD 4;
		Loop;
	Deselect:
		SAWG C 1;
		Loop;
	Select:
		SAWG C 1;
		Loop;
	Fire:
		SAWG AB 4;
		SAWG B 0;
		Goto Ready;
	Spawn:
		CSAW A -1;
		Stop;
	}
}

extend class Actor
{
	// The BFG ball's burst: forty rays fanned across the shooter's view; each
	// that finds a target bursts green on it and hurts it.
	void A_BFGSpray(class<Actor> spraytype = "BFGExtra", int numrays = 40, int damagecount = 15, double angle = 90, double distance = 16 * 64, double vrange = 32, int defdamage = 0)
	{
		Actor shooter = target;
		if (shooter == null || numrays <= 0)
		{
			return;
		}
		for (int i = 0; i < numrays; i++)
		{
			double rayAngle = Angle - angle / 2 + angle / numrays * i;
			double pitch;
			Actor hit;
			[pitch, hit] = shooter.AimLineAttack(rayAngle, distance, vrange);
			if (hit == null)
			{
				continue;
			}
			Actor spray = Spawn(spraytype, hit.Pos + (0, 0, hit.Height / 4), ALLOW_REPLACE);
			if (spray != null)
			{
				spray.target = shooter;
			}
			int damage = defdamage;
			if (damage <= 0)
			{
				for (int j = 0; j < damagecount; j++)
				{
					damage += random[BFGSpray](1, 8);
				}
			}
			hit.DamageMobj(shooter, shooter, damage, 'BFGSplash');
		}
	}
}
