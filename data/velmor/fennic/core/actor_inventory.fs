// How actors hold the items they carry: an item is in its owner's chain (Inv)
// and out of the world; giving, taking, dropping and handing over move items
// between the world and the chain.

extend class Actor
{
	enum EReplace
	{
		NO_REPLACE = 0,
		ALLOW_REPLACE = 1,
	};

	// Flags of A_TakeInventory.
	enum ETakeFlags
	{
		TIF_NOTAKEINFINITE = 1,
	};

	// A new actor of the class in the level being played; null for no class.
	native static Actor Spawn(class<Actor> type, Vector3 pos = (0, 0, 0), int replace = NO_REPLACE);
	// The first held item of exactly that class, or of a class derived from it.
	native clearscope Inventory FindInventory(class<Inventory> type, bool subclass = false) const;

	// Items go in newest first; one held by another actor leaves it first.
	virtual void AddInventory(Inventory item)
	{
		if (item == null || item.Owner == self)
		{
			return;
		}
		if (item.Owner != null)
		{
			item.Owner.RemoveInventory(item);
		}
		item.Owner = self;
		item.InventoryID = InventoryID++;
		item.Inv = Inv;
		Inv = item;
	}

	virtual void RemoveInventory(Inventory item)
	{
		if (item == null || item.Owner != self)
		{
			return;
		}
		if (Inv == item)
		{
			Inv = item.Inv;
		}
		else
		{
			for (Actor previous = Inv; previous != null; previous = previous.Inv)
			{
				if (previous.Inv == item)
				{
					previous.Inv = item.Inv;
					break;
				}
			}
		}
		item.Owner = null;
		item.Inv = null;
	}

	// The item decides what using it does; one that was used loses one of
	// its count, and the last one leaves the inventory.
	virtual bool UseInventory(Inventory item)
	{
		if (item == null || item.Owner != self || Health <= 0 || item.Amount <= 0)
		{
			return false;
		}
		if (!item.Use(false))
		{
			return false;
		}
		item.Amount--;
		if (item.Amount <= 0)
		{
			item.DepleteOrDestroy();
		}
		return true;
	}

	// Gives the item as touching it would: a new one is offered to what is
	// held and picked up, so that a held item of the class takes in the
	// amount up to its maximum and a power-up's giver starts its power at
	// once. The amount counts items: health and armour give that many times
	// their worth. False when nothing could be given. The give cheat passes
	// givecheat for the classes that override this; here its items are
	// given as any others are.
	bool GiveInventory(class<Inventory> type, int amount, bool givecheat = false)
	{
		if (type == null || amount <= 0)
		{
			return false;
		}
		let item = Inventory(Spawn(type, Pos, NO_REPLACE));
		if (item == null)
		{
			return false;
		}
		// A given item is no find of the level's.
		item.ClearCounters();
		let armor = BasicArmorPickup(item);
		let bonus = BasicArmorBonus(item);
		if (armor != null)
		{
			armor.SaveAmount *= amount;
		}
		else if (bonus != null)
		{
			bonus.SaveAmount *= amount;
		}
		else if (item is "Health")
		{
			item.Amount *= amount;
		}
		else
		{
			// The held item's maximum holds, not the class's: a backpack
			// raises it for the ammunition already carried.
			Inventory held = FindInventory(type);
			let ammo = Ammo(item);
			if (held == null && ammo != null)
			{
				held = FindInventory(ammo.GetParentAmmo());
			}
			int most = held != null ? held.MaxAmount : item.MaxAmount;
			item.Amount = most > 0 ? min(amount, most) : amount;
		}
		if (!item.CallTryPickup(self))
		{
			item.Destroy();
			return false;
		}
		return true;
	}

	// The item actions of actor, weapon and item states: on the actor the
	// pointer selector names (self by default). Each answers whether it did
	// what it says, which decides whether an item's state chain succeeded.

	// Gives amount of the item (one for 0) as GiveInventory does.
	action bool A_GiveInventory(class<Inventory> itemtype, int amount = 0, int giveto = 0)
	{
		let receiver = GetPointer(giveto);
		return receiver != null && receiver.GiveInventory(itemtype, amount > 0 ? amount : 1);
	}

	// Takes amount of the item (all of it for 0); true when any was held.
	// TIF_NOTAKEINFINITE is passed on to TakeInventory for the classes that
	// override it; ammunition here is never infinite, so the flag changes
	// nothing in what is taken.
	action bool A_TakeInventory(class<Inventory> itemtype, int amount = 0, int flags = 0, int takefrom = 0)
	{
		let holder = GetPointer(takefrom);
		return itemtype != null && holder != null &&
			holder.TakeInventory(itemtype, amount, true, (flags & TIF_NOTAKEINFINITE) != 0);
	}

	// Jumps when the actor holds at least itemamount of the item, or for 0
	// as much as it may hold.
	action state A_JumpIfInventory(class<Inventory> itemtype, int itemamount, statelabel label, int owner = 0)
	{
		let holder = GetPointer(owner);
		let item = holder != null && itemtype != null ? holder.FindInventory(itemtype) : null;
		if (item == null || item.Amount < (itemamount > 0 ? itemamount : max(item.MaxAmount, 1)))
		{
			return null;
		}
		return ResolveState(label);
	}

	// Makes a held weapon the one the player switches to; false when the
	// player holds none of it.
	action bool A_SelectWeapon(class<Weapon> whichweapon)
	{
		return ScriptUtil.SetWeapon(self, whichweapon) != 0;
	}

	// A line special named in a state runs as if this actor activated it;
	// its result is the special's.
	int A_CallSpecial(int special, int arg1 = 0, int arg2 = 0, int arg3 = 0, int arg4 = 0, int arg5 = 0)
	{
		return Level.ExecuteSpecial(special, self, null, false, arg1, arg2, arg3, arg4, arg5);
	}

	// An amount taken from outside definitions (fromdecorate false) only
	// lowers the count and reports nothing; from definitions it reports
	// whether anything was held, and an amount of 0 takes the whole item.
	// notakeinfinite is the caller's TIF_NOTAKEINFINITE, unread while no
	// ammunition is infinite.
	protected bool TakeHeldInventory(class<Inventory> itemclass, int amount, bool fromdecorate, bool notakeinfinite)
	{
		amount = abs(amount);
		let item = FindInventory(itemclass);
		if (item == null)
		{
			return false;
		}
		if (!fromdecorate)
		{
			item.Amount -= amount;
			if (item.Amount <= 0)
			{
				item.DepleteOrDestroy();
			}
			return false;
		}
		bool held = item.Amount > 0;
		if (item.Amount <= amount || amount == 0)
		{
			item.DepleteOrDestroy();
		}
		else
		{
			item.Amount -= amount;
		}
		return held;
	}

	// Throws amt of a held item (all of it for -1) into the world a little
	// above the dropper, moving as it moves.
	protected Actor DropHeldInventory(Inventory item, int amt)
	{
		if (item == null || item.Owner != self)
		{
			return null;
		}
		let dropped = item.CreateTossable(amt);
		if (dropped == null)
		{
			return null;
		}
		dropped.SetOrigin(Pos + (0, 0, 10), false);
		dropped.Vel = Vel + (0, 0, 1);
		dropped.bNoGravity = false;
		dropped.ClearCounters();
		return dropped;
	}

	// A morphed actor's replacement takes over the other's items.
	protected void TakeOverInventory(Actor other)
	{
		if (other == null || other == self)
		{
			return;
		}
		while (other.Inv != null)
		{
			let item = other.Inv;
			other.RemoveInventory(item);
			AddInventory(item);
		}
	}

	// The item a dying monster leaves on the floor below it; chance is out
	// of 256.
	protected Actor DropNewItem(class<Actor> type, int dropamount, int chance)
	{
		if (type == null || (chance < 256 && random[DropItem]() > chance))
		{
			return null;
		}
		let dropped = Spawn(type, (Pos.X, Pos.Y, FloorZ), ALLOW_REPLACE);
		if (dropped == null)
		{
			return null;
		}
		dropped.bDropped = true;
		dropped.bNoGravity = false;
		let item = Inventory(dropped);
		if (item != null)
		{
			item.ModifyDropAmount(dropamount);
		}
		return dropped;
	}
}
