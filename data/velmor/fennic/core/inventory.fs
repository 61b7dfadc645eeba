// The bases of everything an actor can carry.

// How a weapon is drawn on the screen, as the owner's items may change it:
// a legacy render style (none chosen: the weapon's own), its alpha and
// whether its colours are inverted.
struct VisStyle native
{
	native bool Invert;
	native float Alpha;
	native int RenderStyle;
}

class Inventory : Actor
{
	const BLINKTHRESHOLD = 4 * 32;

	Actor Owner;
	int Amount;
	int MaxAmount;
	int InterHubAmount;
	int RespawnTics;
	TextureID Icon;
	TextureID AltHUDIcon;
	double DropTime;
	class<Actor> PickupFlash;
	Sound PickupSound;
	String PickupMsg;
	// The item's flags, named below; definitions write them with the class
	// prefix (+INVENTORY.INVBAR) or, in the old style, without it.
	int ItemFlags;

	flagdef Quiet: ItemFlags, 0;
	flagdef AutoActivate: ItemFlags, 1;
	flagdef Undroppable: ItemFlags, 2;
	flagdef InvBar: ItemFlags, 3;
	flagdef HubPower: ItemFlags, 4;
	flagdef Untossable: ItemFlags, 5;
	flagdef AdditiveTime: ItemFlags, 6;
	flagdef AlwaysPickup: ItemFlags, 7;
	flagdef FancyPickupSound: ItemFlags, 8;
	flagdef BigPowerup: ItemFlags, 9;
	flagdef KeepDepleted: ItemFlags, 10;
	flagdef IgnoreSkill: ItemFlags, 11;
	flagdef NoAttenPickupSound: ItemFlags, 12;
	flagdef PersistentPower: ItemFlags, 13;
	flagdef RestrictAbsolutely: ItemFlags, 14;
	flagdef NeverRespawn: ItemFlags, 15;
	flagdef NoScreenFlash: ItemFlags, 16;
	flagdef Tossed: ItemFlags, 17;
	flagdef AlwaysRespawn: ItemFlags, 18;
	flagdef Transfer: ItemFlags, 19;
	flagdef NoTeleportFreeze: ItemFlags, 20;
	flagdef NoScreenBlink: ItemFlags, 21;
	flagdef IsHealth: ItemFlags, 22;
	flagdef IsArmor: ItemFlags, 23;
	// Two older flags stand for property values: the pickup flash class and
	// an inter-hub amount of 0.
	flagdef PickupFlash: none, 6;
	flagdef InterHubStrip: none, 12;

	property Amount: Amount;
	property MaxAmount: MaxAmount;
	property InterHubAmount: InterHubAmount;
	property RespawnTics: RespawnTics;
	property PickupSound: PickupSound;
	property PickupMessage: PickupMsg;

	virtual bool Use(bool pickup)
	{
		return false;
	}

	native void BecomeItem();
	native void BecomePickup();
	native static void PrintPickupMessage(bool localview, String str);

	// The engine tells an item of its owner's life through these; the base
	// item does nothing at any of them.
	// The owner has arrived in a new level.
	virtual void Travelled() {}
	virtual void OwnerDied() {}
	// Once a tic while owned.
	virtual void DoEffect() {}
	// The colour this item tints its owner's view with; alpha 0 for none.
	virtual Color GetBlend()
	{
		return 0;
	}
	// The damage the owner deals (passive false) or takes (passive true),
	// each item in turn changing newdamage.
	virtual void ModifyDamage(int damage, Name damageType, out int newdamage, bool passive, Actor inflictor = null,
		Actor source = null, int flags = 0)
	{
	}
	// The part of the damage the item takes upon itself, as armour does.
	virtual void AbsorbDamage(int damage, Name damageType, out int newdamage, Actor inflictor = null,
		Actor source = null, int flags = 0)
	{
	}
	// How the owner's weapon is drawn; changed tells the later items that
	// an earlier one has had its say.
	virtual void AlterWeaponSprite(VisStyle vis, in out int changed) {}

	// An item that changes how the weapon sways (a power that steadies the
	// hands, say) returns the changed offset; the engine asks only items
	// whose class replaces these.
	virtual Vector2 ModifyBob(Vector2 bob, double ticfrac)
	{
		return bob;
	}

	virtual Vector3, Vector3 ModifyBob3D(Vector3 translation, Vector3 rotation, double ticfrac)
	{
		return translation, rotation;
	}

	// Moves the item out of the world into the other's inventory.
	virtual void AttachToOwner(Actor other)
	{
		BecomeItem();
		other.AddInventory(self);
	}

	// A used-up item leaves its owner's inventory and the game, unless it is
	// kept when depleted: then it stays held with none of it.
	virtual void DepleteOrDestroy()
	{
		if (bKeepDepleted && Owner != null)
		{
			Amount = 0;
			return;
		}
		LeaveAndDestroy();
	}

	protected void LeaveAndDestroy()
	{
		if (Owner != null)
		{
			Owner.RemoveInventory(self);
		}
		Destroy();
	}

	// What of the item leaves its owner when dropped: the whole item for
	// amt < 1 or at least what is held, else a new one holding amt.
	virtual Inventory CreateTossable(int amt = -1)
	{
		if (Owner == null || Amount <= 0 || bUndroppable || bUntossable)
		{
			return null;
		}
		if (amt < 1 || amt >= Amount)
		{
			let previous = Owner;
			previous.RemoveInventory(self);
			SetOrigin(previous.Pos, false);
			BecomePickup();
			DropTime = 30;
			return self;
		}
		let copy = Inventory(Spawn(GetClass(), Owner.Pos, NO_REPLACE));
		if (copy == null)
		{
			return null;
		}
		copy.Amount = amt;
		copy.DropTime = 30;
		Amount -= amt;
		return copy;
	}

	// A dropped item holds the amount the dropper names, when it names one.
	virtual void ModifyDropAmount(int dropamount)
	{
		if (dropamount > 0)
		{
			Amount = dropamount;
		}
	}

	Default
	{
		Inventory.Amount 1;
		Inventory.MaxAmount 1;
		// One of an item crosses into the next hub unless it says otherwise.
		Inventory.InterHubAmount 1;
		+SPECIAL
	}
}

// Items and weapons whose states may run actions on the owner.
class StateProvider : Inventory
{
}

// An item made of state sequences: picking it up runs its Pickup states,
// using it its Use states.
class CustomInventory : StateProvider
{
	native bool CallStateChain(Actor actor, State state);

	Default
	{
		DefaultStateUsage SUF_ACTOR|SUF_OVERLAY|SUF_ITEM;
	}
}

class Weapon : StateProvider
{
	enum EFireMode
	{
		PrimaryFire,
		AltFire,
		EitherFire,
	};

	enum EBobStyle
	{
		BobNormal,
		BobInverse,
		BobAlpha,
		BobInverseAlpha,
		BobSmooth,
		BobInverseSmooth,
		BobThrust,
		BobInverseThrust,
	};

	class<Ammo> AmmoType1;
	class<Ammo> AmmoType2;
	// The owner's items of those types, set when the weapon is taken; the
	// status bars read them.
	Ammo Ammo1;
	Ammo Ammo2;
	int AmmoGive1;
	int AmmoGive2;
	int AmmoUse1;
	int AmmoUse2;
	int Kickback;
	int BobStyle;
	double BobSpeed;
	double BobRangeX;
	double BobRangeY;
	int SelectionOrder;
	int SlotNumber;
	double SlotPriority;
	Sound UpSound;
	Sound ReadySound;
	// The weapon's own crosshair picture number; 0 uses the player's choice.
	int Crosshair;
	// The weapon's flags, named below: the engine reads NoAutoaim, and
	// DeHackEd patches write the word whole.
	int WeaponFlags;
	// The layer's picture scale, and how far the layer sinks below a
	// status bar that covers the bottom of the view.
	double WeaponScaleX;
	double WeaponScaleY;
	double YAdjust;
	// The point a weapon model turns about while it bobs.
	Vector3 BobPivot3D;

	// DeHackEd's MBF21 bits name NoAutoFire, NoAlert, Wimpy_Weapon,
	// MeleeWeapon and NoAutoSwitchTo by these numbers.
	flagdef NoAutoFire: WeaponFlags, 0;
	flagdef ReadySndHalf: WeaponFlags, 1;
	flagdef DontBob: WeaponFlags, 2;
	flagdef AxeBlood: WeaponFlags, 3;
	flagdef NoAlert: WeaponFlags, 4;
	flagdef Ammo_Optional: WeaponFlags, 5;
	flagdef Alt_Ammo_Optional: WeaponFlags, 6;
	flagdef Primary_Uses_Both: WeaponFlags, 7;
	flagdef Alt_Uses_Both: WeaponFlags, 8;
	flagdef Wimpy_Weapon: WeaponFlags, 9;
	flagdef Powered_Up: WeaponFlags, 10;
	flagdef Ammo_CheckBoth: WeaponFlags, 11;
	flagdef No_Auto_Switch: WeaponFlags, 12;
	flagdef Staff2_Kickback: WeaponFlags, 13;
	flagdef NoAutoaim: WeaponFlags, 14;
	flagdef MeleeWeapon: WeaponFlags, 15;
	flagdef NoDeathDeselect: WeaponFlags, 16;
	flagdef NoDeathInput: WeaponFlags, 17;
	flagdef CheatNotWeapon: WeaponFlags, 18;
	flagdef NoAutoSwitchTo: WeaponFlags, 19;
	flagdef Explosive: WeaponFlags, 20;
	flagdef BFG: WeaponFlags, 21;

	property AmmoType: AmmoType1;
	property AmmoType1: AmmoType1;
	property AmmoType2: AmmoType2;
	property AmmoGive: AmmoGive1;
	property AmmoGive1: AmmoGive1;
	property AmmoGive2: AmmoGive2;
	property AmmoUse: AmmoUse1;
	property AmmoUse1: AmmoUse1;
	property AmmoUse2: AmmoUse2;
	property Kickback: Kickback;
	property BobSpeed: BobSpeed;
	property BobRangeX: BobRangeX;
	property BobRangeY: BobRangeY;
	property SelectionOrder: SelectionOrder;
	property SlotNumber: SlotNumber;
	property SlotPriority: SlotPriority;
	property UpSound: UpSound;
	property ReadySound: ReadySound;
	property Crosshair: Crosshair;
	property WeaponScaleX: WeaponScaleX;
	property WeaponScaleY: WeaponScaleY;
	property YAdjust: YAdjust;

	// Where the layer stands when the weapon is fully raised or lowered,
	// and how far it moves per tic on the way.
	const WEAPONTOP = 32.;
	const WEAPONBOTTOM = 128.;
	const RAISESPEED = 6.;
	const LOWERSPEED = 6.;

	bool bAltFire;

	// Using a held weapon readies it: it is lowered into and raised out of
	// the player's hands by the weapon change, and never used up.
	override bool Use(bool pickup)
	{
		if (Owner != null && Owner.player != null && Owner.player.ReadyWeapon != self)
		{
			Owner.player.PendingWeapon = self;
		}
		return false;
	}

	// A weapon may change the bob of each of its layers that bobs; the
	// renderer calls only weapons whose class replaces these.
	virtual Vector2 ModifyBobLayer(Vector2 bob, int layer, double ticfrac)
	{
		return bob;
	}

	virtual Vector3, Vector3 ModifyBobLayer3D(Vector3 translation, Vector3 rotation, int layer, double ticfrac)
	{
		return translation, rotation;
	}

	virtual Vector3 ModifyBobPivotLayer3D(Vector3 pivot, int layer, double ticfrac)
	{
		return pivot;
	}

	virtual State GetUpState()
	{
		return FindState("Select");
	}

	virtual State GetDownState()
	{
		return FindState("Deselect");
	}

	virtual State GetReadyState()
	{
		return FindState("Ready");
	}

	// The attack states; a weapon with a Hold state uses it while the
	// trigger stays down.
	virtual State GetAtkState(bool hold)
	{
		State s = null;
		if (hold)
		{
			s = FindState("Hold");
		}
		return s != null ? s : FindState("Fire");
	}

	virtual State GetAltAtkState(bool hold)
	{
		State s = null;
		if (hold)
		{
			s = FindState("AltHold");
		}
		return s != null ? s : FindState("AltFire");
	}

	Ammo HeldAmmo1()
	{
		return AmmoType1 != null && Owner != null ? Ammo(Owner.FindInventory(AmmoType1)) : null;
	}

	// Whether a shot can be fired; a weapon without ammunition of its own
	// always can.
	virtual bool CheckAmmo(int fireMode, bool autoSwitch, bool requireAmmo = false, int ammocount = -1)
	{
		if (AmmoType1 == null)
		{
			return true;
		}
		// A weapon whose ammunition is optional fires without it.
		bool optional = fireMode == AltFire ? bAlt_Ammo_Optional : bAmmo_Optional;
		if (optional && !requireAmmo)
		{
			return true;
		}
		let ammo = HeldAmmo1();
		int needed = ammocount >= 0 ? ammocount : AmmoUse1;
		if (ammo != null && ammo.Amount >= needed)
		{
			return true;
		}
		if (autoSwitch && Owner != null && Owner.player != null)
		{
			let pawn = PlayerPawn(Owner);
			let best = pawn != null ? pawn.BestWeapon(self) : null;
			if (best != null && best != self)
			{
				Owner.player.PendingWeapon = best;
			}
		}
		return false;
	}

	// Takes the ammunition of one shot; false when there was not enough.
	virtual bool DepleteAmmo(bool altFire, bool checkEnough = true, int ammouse = -1)
	{
		if (AmmoType1 == null)
		{
			return true;
		}
		if (checkEnough && !CheckAmmo(altFire ? AltFire : PrimaryFire, false, false, ammouse))
		{
			return false;
		}
		let ammo = HeldAmmo1();
		if (ammo != null)
		{
			ammo.Amount = max(0, ammo.Amount - (ammouse >= 0 ? ammouse : AmmoUse1));
		}
		return true;
	}

	// Where the weapon goes in the player's slots when the game's slot
	// lists do not place it: -1 leaves it out.
	virtual int, double CheckAddToSlots()
	{
		return SlotNumber, SlotPriority;
	}

	Default
	{
		DefaultStateUsage SUF_ACTOR|SUF_OVERLAY|SUF_WEAPON;
		Weapon.WeaponScaleX 1.0;
		Weapon.WeaponScaleY 1.2;
	}
}

class Ammo : Inventory
{
	int BackpackAmount;
	int BackpackMaxAmount;
	int DropAmount;

	property BackpackAmount: BackpackAmount;
	property BackpackMaxAmount: BackpackMaxAmount;
	property DropAmount: DropAmount;

	// Without an amount of its own a dropped clip holds the class's drop
	// amount, when it has one. The parameter is not called dropamount:
	// names ignore case, and that one would hide the field.
	override void ModifyDropAmount(int requested)
	{
		Super.ModifyDropAmount(requested <= 0 && DropAmount > 0 ? DropAmount : requested);
	}
}

// Items defined by old definition formats that do nothing but run a special
// when picked up.
class FakeInventory : Inventory
{
	bool Respawnable;

	property Respawns: Respawnable;
}

// The pickups that patches of the old executable define: the real class is
// chosen when the first one is spawned.
class DehackedPickup : Inventory
{
	Inventory RealPickup;
	bool DroppedByPatch;

	// The item class this pickup gives, from its sprite; null when no item
	// uses that sprite.
	native virtual class<Inventory> DetermineType();
}

// Keys open locks; which key opens which lock is the lock definitions'.
class Key : Inventory
{
	native static bool IsLockDefined(int locknum);
	native static Color GetMapColorForLock(int locknum);
	native static Color GetMapColorForKey(Key key);
	native static int GetKeyTypeCount();
	native static class<Key> GetKeyType(int index);

	Default
	{
		// A key opens the doors of its own level only.
		Inventory.InterHubAmount 0;
	}
}

// The weapon of five pieces; its health is the number of pieces, which map
// scripts read.
class Sigil : Weapon
{
	const MAXPIECES = 5;

	int NumPieces;

	// Adds a piece to the receiver's sigil, giving a sigil of one piece
	// when it has none, and answers the pieces held before: a full sigil
	// (MAXPIECES) takes no more, and the cheat that calls this then
	// removes it.
	static int GiveSigilPiece(Actor receiver)
	{
		if (receiver == null)
		{
			return 0;
		}
		let sigil = Sigil(receiver.FindInventory("Sigil"));
		if (sigil == null)
		{
			sigil = Sigil(Spawn("Sigil", receiver.Pos, NO_REPLACE));
			if (sigil == null)
			{
				return 0;
			}
			sigil.NumPieces = sigil.Health = 1;
			sigil.AttachToOwner(receiver);
			return 0;
		}
		int held = sigil.NumPieces;
		if (held < MAXPIECES)
		{
			sigil.NumPieces = sigil.Health = held + 1;
		}
		return held;
	}
}
