// How an item lying in the world becomes an owned one: touching it offers
// it to what the toucher already holds, and when none of those takes it in,
// the item itself joins the toucher's inventory.

extend class Inventory
{
	// Set by the held item that took this one in.
	bool PickupGood;

	// The tics of pickup flash each pickup adds.
	const BONUSADD = 6;

	override void Touch(Actor toucher)
	{
		if (toucher == null || toucher.health <= 0 || Owner != null)
		{
			return;
		}
		bool localview = toucher.CheckLocalView();
		// Read before the pickup, which may destroy the item.
		bool counted = bCountItem;
		bool quiet = bQuiet;
		bool flash = !bNoScreenFlash;
		if (!CallTryPickup(toucher))
		{
			return;
		}
		if (!quiet)
		{
			PrintPickupMessage(localview, PickupMessage());
			PlayPickupSound(toucher);
		}
		// A counted item adds to the level's tally of items found and to
		// its finder's (a voodoo doll's finds are its player's).
		if (counted)
		{
			if (toucher.player != null)
			{
				toucher.player.itemcount++;
			}
			Level.found_items++;
		}
		// The pickup flash: the view lights up in the game's pickup colour
		// and fades over the next tics, unless the item says it lights none.
		if (flash && toucher.player != null)
		{
			toucher.player.bonuscount += BONUSADD;
		}
	}

	bool CallTryPickup(Actor toucher)
	{
		return TryPickup(toucher);
	}

	// True when the item was taken in some way.
	virtual bool TryPickup(Actor toucher)
	{
		PickupGood = false;
		for (Inventory held = toucher.Inv; held != null; held = held.Inv)
		{
			if (held.HandlePickup(self))
			{
				if (PickupGood)
				{
					GoAwayAndDie();
				}
				return PickupGood;
			}
		}
		Inventory copy = CreateCopy(toucher);
		if (copy == null)
		{
			return false;
		}
		copy.AttachToOwner(toucher);
		// An item that acts at once is used as it is picked up; one used up
		// is gone again.
		if (copy.bAutoActivate && copy.Use(true) && --copy.Amount <= 0)
		{
			copy.DepleteOrDestroy();
		}
		return true;
	}

	// A held item of the same class adds the new one's amount, up to its
	// maximum; a full one leaves the new one lying unless it is always
	// picked up.
	virtual bool HandlePickup(Inventory item)
	{
		if (item.GetClass() != GetClass())
		{
			return false;
		}
		if (Amount < MaxAmount)
		{
			Amount = min(Amount + item.Amount, MaxAmount);
			item.PickupGood = true;
		}
		else if (item.bAlwaysPickup)
		{
			item.PickupGood = true;
		}
		return true;
	}

	// The item the toucher will hold: this one, taken out of the world.
	virtual Inventory CreateCopy(Actor other)
	{
		return self;
	}

	void GoAwayAndDie()
	{
		Destroy();
	}

	virtual String PickupMessage()
	{
		return PickupMsg;
	}

	override void MarkPrecacheSounds()
	{
		Super.MarkPrecacheSounds();
		MarkSound(PickupSound);
	}

	virtual void PlayPickupSound(Actor toucher)
	{
		if (PickupSound)
		{
			toucher.A_PlaySoundEx(PickupSound, "Item");
		}
	}

	// The first item from this one on along an owner's chain that the
	// inventory bar shows: one that belongs on it, with some of it held.
	static Inventory FirstOnBar(Inventory from)
	{
		for (let item = from; item != null; item = item.Inv)
		{
			if (item.bInvBar && item.Amount > 0)
			{
				return item;
			}
		}
		return null;
	}

	// The next and previous items of the owner's inventory bar.
	Inventory NextInv()
	{
		return FirstOnBar(Inv);
	}

	Inventory PrevInv()
	{
		if (Owner == null)
		{
			return null;
		}
		Inventory previous = null;
		for (let item = FirstOnBar(Owner.Inv); item != null && item != self; item = FirstOnBar(item.Inv))
		{
			previous = item;
		}
		return previous;
	}

	Default
	{
		Inventory.PickupSound "misc/i_pkup";
	}
}

extend class Ammo
{
	// The ammunition a bigger pickup (a box of clips) gives: the class just
	// below Ammo.
	virtual class<Ammo> GetParentAmmo()
	{
		return (class<Ammo>)(GetClass());
	}

	override bool HandlePickup(Inventory item)
	{
		let other = Ammo(item);
		if (other == null || other.GetParentAmmo() != GetClass())
		{
			return false;
		}
		if (Amount < MaxAmount)
		{
			Amount = min(Amount + item.Amount, MaxAmount);
			item.PickupGood = true;
		}
		return true;
	}

	// A box held becomes the plain ammunition it holds.
	override Inventory CreateCopy(Actor other)
	{
		class<Ammo> kind = GetParentAmmo();
		if (kind == GetClass())
		{
			return self;
		}
		let copy = Inventory(Spawn(kind));
		if (copy == null)
		{
			return null;
		}
		copy.Amount = min(Amount, copy.MaxAmount);
		GoAwayAndDie();
		return copy;
	}

	Default
	{
		Inventory.PickupSound "misc/ammo_pkup";
		// All of it goes along into the next level and hub.
		Inventory.InterHubAmount 2147483647;
	}
}

class Health : Inventory
{
	int PrevHealth;
	int LowHealth;
	String LowHealthMessage;
	bool AlwaysPickup;

	property LowMessage: LowHealth, LowHealthMessage;
	property AlwaysPickup: AlwaysPickup;

	// The low-health text when the toucher was that badly hurt.
	override String PickupMessage()
	{
		if (PrevHealth < LowHealth && LowHealthMessage.Length() > 0)
		{
			return LowHealthMessage;
		}
		return Super.PickupMessage();
	}

	// Health is never held: it heals up to its maximum (0: the toucher's
	// full health) and is gone.
	override bool TryPickup(Actor toucher)
	{
		PrevHealth = toucher.health;
		if (!toucher.GiveBody(Amount, MaxAmount) && !AlwaysPickup)
		{
			return false;
		}
		GoAwayAndDie();
		return true;
	}

	Default
	{
		Inventory.Amount 1;
		Inventory.MaxAmount 0;
		Inventory.PickupSound "misc/health_pkup";
	}
}

// Armour the player wears: it takes a share of the damage until used up.
class Armor : Inventory
{
	Default
	{
		Inventory.PickupSound "misc/armor_pkup";
		// The points worn go along into the next level and hub.
		Inventory.InterHubAmount 2147483647;
	}
}

class BasicArmor : Armor
{
	int AbsorbCount;
	double SavePercent;
	int MaxAbsorb;
	int MaxFullAbsorb;
	int BonusCount;
	Name ArmorType;

	override void AbsorbDamage(int damage, Name damageType, out int newdamage, Actor inflictor, Actor source, int flags)
	{
		if (Amount <= 0 || damage <= 0)
		{
			return;
		}
		int saved = int(damage * SavePercent);
		if (Amount <= saved)
		{
			saved = Amount;
		}
		Amount -= saved;
		newdamage -= saved;
		AbsorbCount += saved;
		if (Amount == 0)
		{
			SavePercent = 0;
			ArmorType = 'None';
		}
	}

	// Armour pickups do not stack as items: each sets or adds to this one.
	override bool HandlePickup(Inventory item)
	{
		return false;
	}

	// The toucher's armour record, made empty for it when it has none yet.
	static BasicArmor WornBy(Actor toucher)
	{
		let worn = BasicArmor(toucher.FindInventory("BasicArmor"));
		if (worn != null)
		{
			return worn;
		}
		worn = BasicArmor(Spawn("BasicArmor"));
		if (worn != null)
		{
			worn.Amount = 0;
			worn.AttachToOwner(toucher);
		}
		return worn;
	}
}

class BasicArmorPickup : Armor
{
	double SavePercent;
	int SaveAmount;

	property SavePercent: SavePercent;
	property SaveAmount: SaveAmount;

	// Worn armour of at least this much stays; otherwise the new armour
	// replaces it.
	override bool TryPickup(Actor toucher)
	{
		let worn = BasicArmor.WornBy(toucher);
		if (worn == null)
		{
			return false;
		}
		if (worn.Amount >= SaveAmount)
		{
			return false;
		}
		worn.Amount = SaveAmount;
		worn.MaxAmount = SaveAmount;
		worn.SavePercent = SavePercent / 100;
		worn.ArmorType = GetClassName();
		GoAwayAndDie();
		return true;
	}
}

class BasicArmorBonus : Armor
{
	double SavePercent;
	int SaveAmount;
	int MaxSaveAmount;

	property SavePercent: SavePercent;
	property SaveAmount: SaveAmount;
	property MaxSaveAmount: MaxSaveAmount;

	// Adds to the worn armour up to its own limit; with none worn it gives
	// armour of its own kind. Always picked up.
	override bool TryPickup(Actor toucher)
	{
		let worn = BasicArmor.WornBy(toucher);
		if (worn == null)
		{
			return false;
		}
		if (worn.Amount < MaxSaveAmount)
		{
			if (worn.Amount == 0)
			{
				worn.SavePercent = SavePercent / 100;
				worn.ArmorType = GetClassName();
			}
			worn.Amount = min(worn.Amount + SaveAmount, MaxSaveAmount);
			worn.MaxAmount = max(worn.MaxAmount, worn.Amount);
		}
		GoAwayAndDie();
		return true;
	}
}

// The armour of the game whose classes wear four pieces of different
// worth; the Doom games give it to no one.
class HexenArmor : Armor
{
	double Slots[5];
	double SlotsIncrement[4];
}

// A held power: it counts down its time while its owner carries it. Its
// colour tints the owner's view; a colour naming a special colormap (the
// mark 0xB6 above the map's number, alpha 0) recolours the whole view
// through the player's fixed colormap instead. In its last seconds a
// power blinks: tint and colormap are off every other eight tics.
class Powerup : Inventory
{
	int EffectTics;
	Color BlendColor;
	// How the power works where a power has ways: a radiation suit guards
	// "Normal"ly (a leaking floor still hurts now and then) or "Full"y.
	Name Mode;
	double Strength;

	property Duration: EffectTics;
	property Mode: Mode;
	property Strength: Strength;

	const SPECIALCOLORMAP_MARK = 0xB60000;
	const NOFIXEDCOLORMAP = -1;

	// The power takes hold of its new owner.
	virtual void InitEffect() {}

	// The power lets go: what it changed on its owner goes back.
	virtual void EndEffect()
	{
		let player = OwnerPlayer();
		int map = SpecialColormap();
		if (player != null && map != NOFIXEDCOLORMAP && player.fixedcolormap == map)
		{
			player.fixedcolormap = NOFIXEDCOLORMAP;
		}
	}

	override void AttachToOwner(Actor other)
	{
		Super.AttachToOwner(other);
		InitEffect();
	}

	// However the power leaves (run out, taken, the level left, the cheat
	// that toggles it), its effect ends while the owner is still known. A
	// spent power is gone even when kept depleted: held on, it would put
	// its effect back each tic.
	override void DepleteOrDestroy()
	{
		EndEffect();
		LeaveAndDestroy();
	}

	override void DoEffect()
	{
		if (Owner == null)
		{
			return;
		}
		if (EffectTics > 0 && --EffectTics == 0)
		{
			DepleteOrDestroy();
			return;
		}
		let player = OwnerPlayer();
		int map = SpecialColormap();
		if (player != null && map != NOFIXEDCOLORMAP)
		{
			if (!IsBlinking())
			{
				player.fixedcolormap = map;
			}
			else if (player.fixedcolormap == map)
			{
				player.fixedcolormap = NOFIXEDCOLORMAP;
			}
		}
	}

	// The tint of the owner's view; none while blinking or where the colour
	// names a colormap (its alpha is 0).
	override Color GetBlend()
	{
		return IsBlinking() ? 0 : BlendColor;
	}

	// The special colormap the colour names, or NOFIXEDCOLORMAP.
	int SpecialColormap()
	{
		int color = BlendColor;
		if ((color & 0xFFFF0000) != SPECIALCOLORMAP_MARK || (color & 0xFFFF) == 0xFFFF)
		{
			return NOFIXEDCOLORMAP;
		}
		return color & 0xFFFF;
	}

	bool IsBlinking()
	{
		return EffectTics > 0 && EffectTics <= BLINKTHRESHOLD && (EffectTics & 8);
	}

	// The player whose own body holds the power; a body that is not the
	// player's (a voodoo doll) changes nobody's view.
	protected PlayerInfo OwnerPlayer()
	{
		if (Owner == null || Owner.player == null || Owner.player.mo != Owner)
		{
			return null;
		}
		return Owner.player;
	}

	// A second of the same power adds its time.
	override bool HandlePickup(Inventory item)
	{
		if (item.GetClass() != GetClass())
		{
			return false;
		}
		let other = Powerup(item);
		if (other.EffectTics > EffectTics)
		{
			EffectTics = other.EffectTics;
		}
		item.PickupGood = true;
		return true;
	}
}

// Nothing hurts its owner; the view shows in inverted grey.
class PowerInvulnerable : Powerup
{
	override void InitEffect()
	{
		if (Owner != null)
		{
			Owner.bInvulnerable = true;
		}
	}

	override void EndEffect()
	{
		Super.EndEffect();
		if (Owner != null && !GetDefaultByType(Owner.GetClass()).bInvulnerable)
		{
			Owner.bInvulnerable = false;
		}
	}

	Default
	{
		Powerup.Duration -30;
		Powerup.Color "InverseMap";
	}
}

// The fists hit ten times as hard for the rest of the level. Its count runs
// up from the pickup and fades the red of the view away.
class PowerStrength : Powerup
{
	Default
	{
		Powerup.Duration 1;
		Powerup.Strength 10;
		Powerup.Color "ff 00 00", 0.5;
	}

	override void DoEffect()
	{
		EffectTics++;
	}

	// The red starts at half the colour's alpha and is gone after 1024
	// tics.
	override Color GetBlend()
	{
		int left = 128 - (EffectTics >> 3);
		if (left <= 0)
		{
			return 0;
		}
		int color = BlendColor;
		int alpha = ((color >> 24) & 0xFF) * left / 256;
		return (alpha << 24) | (color & 0xFFFFFF);
	}

	// Another berserk pack brings the red back.
	override bool HandlePickup(Inventory item)
	{
		if (item.GetClass() != GetClass())
		{
			return false;
		}
		EffectTics = Powerup(item).EffectTics;
		item.PickupGood = true;
		return true;
	}
}

// Partial invisibility: the owner is drawn as a blur, the fuzz of the
// player's settings (Mode "Translucent": see-through, 1 - Strength / 100
// opaque), and is hard to notice and to aim at. The weapon in hand, drawn
// in its owner's style, blurs with him; in the power's last seconds it
// shows solid every other eight tics.
class PowerInvisibility : Powerup
{
	Default
	{
		Powerup.Duration -60;
		Powerup.Strength 80;
		Powerup.Mode "Fuzzy";
	}

	override void InitEffect()
	{
		Super.InitEffect();
		if (Owner != null)
		{
			Owner.bShadow = true;
			Blur();
		}
	}

	// Set again each tic: a script or another power may have changed the
	// owner's style meanwhile.
	override void DoEffect()
	{
		Super.DoEffect();
		if (Owner != null)
		{
			Blur();
		}
	}

	override void EndEffect()
	{
		Super.EndEffect();
		if (Owner == null)
		{
			return;
		}
		let defaults = GetDefaultByType(Owner.GetClass());
		Owner.bShadow = defaults.bShadow;
		int style = defaults.GetRenderStyle();
		Owner.A_SetRenderStyle(defaults.Alpha, style >= 0 ? style : STYLE_Normal);
	}

	override void AlterWeaponSprite(VisStyle vis, in out int changed)
	{
		if (changed == 0 && IsBlinking())
		{
			vis.RenderStyle = STYLE_Normal;
			vis.Alpha = 1;
			changed = 1;
		}
	}

	private void Blur()
	{
		double alpha = clamp(1 - Strength / 100, 0, 1);
		Owner.A_SetRenderStyle(alpha, Mode == 'Translucent' ? STYLE_Translucent : STYLE_OptFuzzy);
	}
}

// Floors that hurt do not; the view is tinted green.
class PowerIronFeet : Powerup
{
	Default
	{
		Powerup.Duration -60;
		Powerup.Mode "Normal";
		Powerup.Color "00 ff 00", 0.125;
	}
}

// Everything is seen as in full light: the owner's view takes light level
// 1 of the 32 (full light is 0; 1 keeps the faint fall-off of the light
// tables the software renderer draws with).
class PowerLightAmp : Powerup
{
	override void DoEffect()
	{
		Super.DoEffect();
		let player = OwnerPlayer();
		if (player != null && Owner != null && player.fixedcolormap == NOFIXEDCOLORMAP)
		{
			player.fixedlightlevel = IsBlinking() ? -1 : 1;
		}
	}

	override void EndEffect()
	{
		Super.EndEffect();
		let player = OwnerPlayer();
		if (player != null)
		{
			player.fixedlightlevel = -1;
		}
	}

	Default
	{
		Powerup.Duration -120;
	}
}

class PowerBuddha : Powerup {}
class PowerTargeter : Powerup {}
class PowerReflection : Powerup {}
class PowerDrain : Powerup {}
class PowerWeaponLevel2 : Powerup {}
class PowerFlight : Powerup {}
class PowerSpeed : Powerup {}
class PowerTorch : PowerLightAmp {}
class PowerHighJump : Powerup {}
class PowerDoubleFiringSpeed : Powerup {}
class PowerInfiniteAmmo : Powerup {}
class PowerScanner : Powerup {}

// A pickup that gives its power: the power is the item held.
class PowerupGiver : Inventory
{
	class<Powerup> PowerupType;
	int EffectTics;
	// A colour of the giver's own replaces the power's; the mark 0xB6FFFF
	// asks for none.
	Color BlendColor;

	property PowerupType: PowerupType;

	override bool TryPickup(Actor toucher)
	{
		if (PowerupType == null)
		{
			return false;
		}
		let power = Powerup(Spawn(PowerupType));
		if (power == null)
		{
			return false;
		}
		if (EffectTics != 0)
		{
			power.EffectTics = EffectTics;
		}
		int color = BlendColor;
		if (color != 0)
		{
			power.BlendColor = color == 0xB6FFFF ? 0 : color;
		}
		// Negative durations count in seconds.
		if (power.EffectTics < 0)
		{
			power.EffectTics = -power.EffectTics * TICRATE;
		}
		if (!power.TryPickup(toucher))
		{
			power.Destroy();
			return false;
		}
		GoAwayAndDie();
		return true;
	}
}

// An item made of state sequences, run with the toucher or the holder as
// self and the item as invoker. Its Pickup states run when it is touched;
// when they fail the item stays where it lies. An item with Use states
// joins the inventory and is spent by each use whose states succeed; one
// without them is spent by its pickup.
extend class CustomInventory
{
	override bool TryPickup(Actor toucher)
	{
		State pickup = FindState("Pickup");
		bool usable = FindState("Use") != null;
		if (pickup != null && !CallStateChain(toucher, pickup))
		{
			return false;
		}
		if (usable)
		{
			return Super.TryPickup(toucher);
		}
		if (pickup == null)
		{
			return false;
		}
		GoAwayAndDie();
		return true;
	}

	override bool Use(bool pickup)
	{
		return Owner != null && CallStateChain(Owner, FindState("Use"));
	}
}

class PuzzleItem : Inventory
{
	int PuzzleItemNumber;
	String PuzzFailMessage;

	property Number: PuzzleItemNumber;
	property FailMessage: PuzzFailMessage;

	// Spent when what lies ahead takes it; otherwise the owner is told
	// why nothing happened.
	override bool Use(bool pickup)
	{
		if (Owner == null)
		{
			return false;
		}
		if (Owner.UsePuzzleItem(PuzzleItemNumber))
		{
			return true;
		}
		if (PuzzFailMessage.Length() > 0)
		{
			Owner.A_Print(PuzzFailMessage);
		}
		// On the voice channel (2), as the player's other cries.
		Owner.A_StartSound("*puzzfail", 2);
		return false;
	}
}

class QuestItem : Inventory {}

class WeaponGiver : Weapon {}

// Holds the pieces of a weapon a class has found.
class WeaponHolder : Inventory
{
	int PieceMask;
	class<Weapon> PieceWeapon;
}

// A weapon picked up: the second of a kind only gives its ammunition.
extend class Weapon
{
	override bool HandlePickup(Inventory item)
	{
		if (item.GetClass() != GetClass())
		{
			return false;
		}
		let other = Weapon(item);
		if (other.GiveWeaponAmmo(Owner))
		{
			item.PickupGood = true;
		}
		return true;
	}

	// A new weapon brings its ammunition along and goes into the player's
	// hands, unless the player asked never to switch on pickup or the weapon
	// asks not to be switched to; one already held takes the ammunition in
	// HandlePickup instead.
	override void AttachToOwner(Actor other)
	{
		Super.AttachToOwner(other);
		GiveWeaponAmmo(other);
		Ammo1 = AddAmmo(other, AmmoType1);
		Ammo2 = AddAmmo(other, AmmoType2);
		if (other.player != null && !other.player.GetNeverSwitch() && !bNo_Auto_Switch && !bNoAutoSwitchTo)
		{
			other.player.PendingWeapon = self;
		}
	}

	// The owner's item of an ammunition type; an empty one when it has none
	// yet, so that a weapon always finds its ammunition.
	protected Ammo AddAmmo(Actor other, class<Ammo> ammotype)
	{
		if (ammotype == null)
		{
			return null;
		}
		let held = Ammo(other.FindInventory(ammotype));
		if (held == null)
		{
			held = Ammo(Spawn(ammotype));
			if (held == null)
			{
				return null;
			}
			held.Amount = 0;
			held.AttachToOwner(other);
		}
		return held;
	}

	override void MarkPrecacheSounds()
	{
		Super.MarkPrecacheSounds();
		MarkSound(UpSound);
		MarkSound(ReadySound);
	}

	// The ammunition that comes with the weapon; true when any was taken.
	bool GiveWeaponAmmo(Actor toucher)
	{
		if (AmmoType1 == null || AmmoGive1 <= 0)
		{
			return false;
		}
		let held = toucher.FindInventory(AmmoType1);
		if (held != null && held.Amount >= held.MaxAmount)
		{
			return false;
		}
		return toucher.GiveInventory(AmmoType1, AmmoGive1);
	}

	Default
	{
		Inventory.PickupSound "misc/w_pkup";
	}
}

extend class Key
{
	override bool HandlePickup(Inventory item)
	{
		// Keys are never stacked: a second of the same is simply taken.
		if (item.GetClass() == GetClass())
		{
			item.PickupGood = true;
			return true;
		}
		return false;
	}

	Default
	{
		Inventory.PickupSound "misc/k_pkup";
	}
}
