// The Doom games' items: ammunition, health, armour, keys and powers, with
// their pickup texts. Frames follow the game's frame table.

class Clip : Ammo
{
	Default
	{
		Inventory.PickupMessage "$GOTCLIP";
		Inventory.Amount 10;
		Inventory.MaxAmount 200;
		Ammo.BackpackAmount 10;
		Ammo.BackpackMaxAmount 400;
		Ammo.DropAmount 5;
		Radius 20;
		Height 16;
	}
	States
	{
	Spawn:
		CLIP A -1;
		Stop;
	}
}

class ClipBox : Clip
{
	Default
	{
		Inventory.PickupMessage "$GOTCLIPBOX";
		Inventory.Amount 50;
		Radius 20;
		Height 16;
	}
	override class<Ammo> GetParentAmmo()
	{
		return "Clip";
	}

	States
	{
	Spawn:
		AMMO A -1;
		Stop;
	}
}

class RocketAmmo : Ammo
{
	Default
	{
		Inventory.PickupMessage "$GOTROCKET";
		Inventory.Amount 1;
		Inventory.MaxAmount 50;
		Ammo.BackpackAmount 1;
		Ammo.BackpackMaxAmount 100;
		Radius 20;
		Height 16;
	}
	States
	{
	Spawn:
		ROCK A -1;
		Stop;
	}
}

class RocketBox : RocketAmmo
{
	Default
	{
		Inventory.PickupMessage "$GOTROCKBOX";
		Inventory.Amount 5;
		Radius 20;
		Height 16;
	}
	override class<Ammo> GetParentAmmo()
	{
		return "RocketAmmo";
	}

	States
	{
	Spawn:
		BROK A -1;
		Stop;
	}
}

class Cell : Ammo
{
	Default
	{
		Inventory.PickupMessage "$GOTCELL";
		Inventory.Amount 20;
		Inventory.MaxAmount 300;
		Ammo.BackpackAmount 20;
		Ammo.BackpackMaxAmount 600;
		Radius 20;
		Height 16;
	}
	States
	{
	Spawn:
		CELL A -1;
		Stop;
	}
}

class CellPack : Cell
{
	Default
	{
		Inventory.PickupMessage "$GOTCELLBOX";
		Inventory.Amount 100;
		Radius 20;
		Height 16;
	}
	override class<Ammo> GetParentAmmo()
	{
		return "Cell";
	}

	States
	{
	Spawn:
		CELP A -1;
		Stop;
	}
}

class Shell : Ammo
{
	Default
	{
		Inventory.PickupMessage "$GOTSHELLS";
		Inventory.Amount 4;
		Inventory.MaxAmount 50;
		Ammo.BackpackAmount 4;
		Ammo.BackpackMaxAmount 100;
		Radius 20;
		Height 16;
	}
	States
	{
	Spawn:
		SHEL A -1;
		Stop;
	}
}

class ShellBox : Shell
{
	Default
	{
		Inventory.PickupMessage "$GOTSHELLBOX";
		Inventory.Amount 20;
		Radius 20;
		Height 16;
	}
	override class<Ammo> GetParentAmmo()
	{
		return "Shell";
	}

	States
	{
	Spawn:
		SBOX A -1;
		Stop;
	}
}

// Doubles what the player may carry and gives one of each ammunition's
// small pickup.
class Backpack : Inventory
{
	override bool TryPickup(Actor toucher)
	{
		static const class<Ammo> kinds[] = { "Clip", "Shell", "RocketAmmo", "Cell" };
		for (int i = 0; i < 4; i++)
		{
			let held = Ammo(toucher.FindInventory(kinds[i]));
			if (held == null)
			{
				held = Ammo(Spawn(kinds[i]));
				if (held == null)
				{
					continue;
				}
				held.Amount = 0;
				held.AttachToOwner(toucher);
			}
			if (held.MaxAmount < held.BackpackMaxAmount)
			{
				held.MaxAmount = held.BackpackMaxAmount;
			}
			held.Amount = min(held.Amount + held.BackpackAmount, held.MaxAmount);
		}
		GoAwayAndDie();
		return true;
	}

	Default
	{
		Height 26;
		Inventory.PickupMessage "$GOTBACKPACK";
	}
	States
	{
	Spawn:
		BPAK A -1;
		Stop;
	}
}

class Stimpack : Health
{
	Default
	{
		Inventory.Amount 10;
		Inventory.PickupMessage "$GOTSTIM";
	}
	States
	{
	Spawn:
		STIM A -1;
		Stop;
	}
}

class Medikit : Health
{
	Default
	{
		Inventory.Amount 25;
		Inventory.PickupMessage "$GOTMEDIKIT";
		Health.LowMessage 25, "$GOTMEDINEED";
	}
	States
	{
	Spawn:
		MEDI A -1;
		Stop;
	}
}

class HealthBonus : Health
{
	Default
	{
		+COUNTITEM
		Inventory.Amount 1;
		Inventory.MaxAmount 200;
		Health.AlwaysPickup true;
		Inventory.PickupMessage "$GOTHTHBONUS";
	}
	States
	{
	Spawn:
		BON1 ABCDCB 6;
		Loop;
	}
}

class Soulsphere : Health
{
	Default
	{
		+COUNTITEM
		+NOGRAVITY
		Inventory.Amount 100;
		Inventory.MaxAmount 200;
		Inventory.PickupMessage "$GOTSUPER";
		Inventory.PickupSound "misc/p_pkup";
	}
	States
	{
	Spawn:
		SOUL ABCDCB 6 Bright;
		Loop;
	}
}

// Health to 200 and armour of the better kind to 200.
class Megasphere : Inventory
{
	override bool TryPickup(Actor toucher)
	{
		toucher.GiveBody(200, 200);
		let armor = BasicArmorPickup(Spawn("BlueArmorForMegasphere"));
		if (armor != null && !armor.TryPickup(toucher))
		{
			armor.Destroy();
		}
		GoAwayAndDie();
		return true;
	}

	Default
	{
		+COUNTITEM
		+NOGRAVITY
		Inventory.PickupMessage "$GOTMSPHERE";
		Inventory.PickupSound "misc/p_pkup";
	}
	States
	{
	Spawn:
		MEGA ABCD 6 Bright;
		Loop;
	}
}

class BlueArmorForMegasphere : BasicArmorPickup
{
	Default
	{
		BasicArmorPickup.SavePercent 50;
		BasicArmorPickup.SaveAmount 200;
	}
}

class GreenArmor : BasicArmorPickup
{
	Default
	{
		Radius 20;
		Height 16;
		Inventory.PickupMessage "$GOTARMOR";
		BasicArmorPickup.SavePercent 33.335;
		BasicArmorPickup.SaveAmount 100;
	}
	States
	{
	Spawn:
		ARM1 A 6;
		ARM1 B 7 Bright;
		Loop;
	}
}

class BlueArmor : BasicArmorPickup
{
	Default
	{
		Radius 20;
		Height 16;
		Inventory.PickupMessage "$GOTMEGA";
		BasicArmorPickup.SavePercent 50;
		BasicArmorPickup.SaveAmount 200;
	}
	States
	{
	Spawn:
		ARM2 A 6;
		ARM2 B 6 Bright;
		Loop;
	}
}

class ArmorBonus : BasicArmorBonus
{
	Default
	{
		Radius 20;
		Height 16;
		+COUNTITEM
		Inventory.PickupMessage "$GOTARMBONUS";
		BasicArmorBonus.SavePercent 33.335;
		BasicArmorBonus.SaveAmount 1;
		BasicArmorBonus.MaxSaveAmount 200;
	}
	States
	{
	Spawn:
		BON2 ABCDCB 6;
		Loop;
	}
}

// Keys: the locks the lock definitions name open for them.
class DoomKey : Key
{
	Default
	{
		Radius 20;
		Height 16;
		+NOTDMATCH
	}
}

class BlueCard : DoomKey
{
	Default
	{
		Inventory.PickupMessage "$GOTBLUECARD";
	}
	States
	{
	Spawn:
		BKEY A 10;
		BKEY B 10 Bright;
		Loop;
	}
}

class YellowCard : DoomKey
{
	Default
	{
		Inventory.PickupMessage "$GOTYELWCARD";
	}
	States
	{
	Spawn:
		YKEY A 10;
		YKEY B 10 Bright;
		Loop;
	}
}

class RedCard : DoomKey
{
	Default
	{
		Inventory.PickupMessage "$GOTREDCARD";
	}
	States
	{
	Spawn:
		RKEY A 10;
		RKEY B 10 Bright;
		Loop;
	}
}

class BlueSkull : DoomKey
{
	Default
	{
		Inventory.PickupMessage "$GOTBLUESKUL";
	}
	States
	{
	Spawn:
		BSKU A 10;
		BSKU B 10 Bright;
		Loop;
	}
}

class YellowSkull : DoomKey
{
	Default
	{
		Inventory.PickupMessage "$GOTYELWSKUL";
	}
	States
	{
	Spawn:
		YSKU A 10;
		YSKU B 10 Bright;
		Loop;
	}
}

class RedSkull : DoomKey
{
	Default
	{
		Inventory.PickupMessage "$GOTREDSKULL";
	}
	States
	{
	Spawn:
		RSKU A 10;
		RSKU B 10 Bright;
		Loop;
	}
}

// The power-up spheres and the suit, each giving its power.

class InvulnerabilitySphere : PowerupGiver
{
	Default
	{
		+COUNTITEM
		Powerup.Type "PowerInvulnerable";
		Inventory.PickupMessage "$GOTINVUL";
		Inventory.PickupSound "misc/p_pkup";
	}
	States
	{
	Spawn:
		PINV ABCD 6 Bright;
		Loop;
	}
}

class Berserk : PowerupGiver
{
	Default
	{
		+COUNTITEM
		Powerup.Type "PowerStrength";
		Inventory.PickupMessage "$GOTBERSERK";
		Inventory.PickupSound "misc/p_pkup";
	}
	States
	{
	Spawn:
		PSTR A -1 Bright;
		Stop;
	}
}

class BlurSphere : PowerupGiver
{
	Default
	{
		+COUNTITEM
		Powerup.Type "PowerInvisibility";
		Inventory.PickupMessage "$GOTINVIS";
		Inventory.PickupSound "misc/p_pkup";
	}
	States
	{
	Spawn:
		PINS ABCD 6 Bright;
		Loop;
	}
}

class RadSuit : PowerupGiver
{
	Default
	{
		Height 46;
		+COUNTITEM
		Powerup.Type "PowerIronFeet";
		Inventory.PickupMessage "$GOTSUIT";
		Inventory.PickupSound "misc/p_pkup";
	}
	States
	{
	Spawn:
		SUIT A -1 Bright;
		Stop;
	}
}

class Infrared : PowerupGiver
{
	Default
	{
		+COUNTITEM
		Powerup.Type "PowerLightAmp";
		Inventory.PickupMessage "$GOTVISOR";
		Inventory.PickupSound "misc/p_pkup";
	}
	States
	{
	Spawn:
		PVIS A 6 Bright;
		PVIS B 6;
		Loop;
	}
}

// Berserk also heals fully and raises the fist.
extend class Berserk
{
	override bool TryPickup(Actor toucher)
	{
		toucher.GiveBody(100);
		if (!Super.TryPickup(toucher))
		{
			return false;
		}
		// With the fist already up, asking for it again would call off a
		// switch the player has under way.
		if (toucher.player != null && toucher.player.ReadyWeapon != toucher.FindInventory("Fist"))
		{
			ScriptUtil.SetWeapon(toucher, "Fist");
		}
		return true;
	}
}

// The computer map shows the whole level on the automap.
class Allmap : Inventory
{
	override bool TryPickup(Actor toucher)
	{
		level.allmap = true;
		GoAwayAndDie();
		return true;
	}

	Default
	{
		+COUNTITEM
		Inventory.PickupMessage "$GOTMAP";
		Inventory.PickupSound "misc/p_pkup";
	}
	States
	{
	Spawn:
		PMAP ABCDCB 6 Bright;
		Loop;
	}
}
