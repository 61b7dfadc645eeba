// Inventory and weapon operations that the map-script interpreters reach by
// name. Each takes the activator first; a null activator means every
// player where the operation makes sense for all of them.

class ScriptUtil play
{
	static void ClearInventory(Actor activator)
	{
		if (activator != null)
		{
			ClearHeldItems(activator);
			return;
		}
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			if (playeringame[i] && players[i].mo != null)
			{
				ClearHeldItems(players[i].mo);
			}
		}
	}

	// Each item leaves as a used-up one does, so that a power's effect ends
	// with it (the view's colour, invulnerability); an undroppable item is
	// the holder's for good and stays.
	private static void ClearHeldItems(Actor holder)
	{
		Inventory next;
		for (let item = holder.Inv; item != null; item = next)
		{
			next = item.Inv;
			if (!item.bUndroppable)
			{
				item.DepleteOrDestroy();
			}
		}
	}

	static void GiveInventory(Actor activator, Name type, int amount)
	{
		if (amount <= 0 || type == 'None')
		{
			return;
		}
		class<Inventory> info = type;
		if (info == null)
		{
			Console.Printf("GiveInventory: Unknown item type %s.", type);
			return;
		}
		if (activator != null)
		{
			activator.GiveInventory(info, amount);
			return;
		}
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			if (playeringame[i] && players[i].mo != null)
			{
				players[i].mo.GiveInventory(info, amount);
			}
		}
	}

	static void TakeInventory(Actor activator, Name type, int amount)
	{
		if (amount <= 0 || type == 'None')
		{
			return;
		}
		class<Inventory> info = type;
		if (info == null)
		{
			return;
		}
		if (activator != null)
		{
			activator.TakeInventory(info, amount);
			return;
		}
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			if (playeringame[i] && players[i].mo != null)
			{
				players[i].mo.TakeInventory(info, amount);
			}
		}
	}

	// Makes a weapon the player holds the one to switch to; 1 when held.
	static int SetWeapon(Actor activator, class<Inventory> weapon)
	{
		if (activator == null || activator.player == null || weapon == null)
		{
			return 0;
		}
		let held = Weapon(activator.FindInventory(weapon));
		if (held == null)
		{
			return 0;
		}
		let player = activator.player;
		// Asking for the weapon already up calls off a switch to another.
		player.PendingWeapon = player.ReadyWeapon == held ? WP_NOCHANGE : held;
		return 1;
	}

	// Hands map-script marines a weapon: the marines with the thing id, or
	// the activator for id 0. The number of marines changed.
	static int SetMarineWeapon(LevelLocals level, Actor activator, int tid, int marineweapontype)
	{
		int changed = 0;
		if (tid != 0)
		{
			let it = ActorIterator.Create(tid, "ScriptedMarine");
			ScriptedMarine marine;
			while ((marine = ScriptedMarine(it.Next())) != null)
			{
				marine.SetWeapon(marineweapontype);
				changed++;
			}
			return changed;
		}
		let marine = ScriptedMarine(activator);
		if (marine == null)
		{
			return 0;
		}
		marine.SetWeapon(marineweapontype);
		return 1;
	}

	// Gives map-script marines the look of another class, chosen like
	// SetMarineWeapon chooses them.
	static int SetMarineSprite(LevelLocals level, Actor activator, int tid, class<Actor> type)
	{
		if (type == null)
		{
			return 0;
		}
		int changed = 0;
		if (tid != 0)
		{
			let it = ActorIterator.Create(tid, "ScriptedMarine");
			ScriptedMarine marine;
			while ((marine = ScriptedMarine(it.Next())) != null)
			{
				marine.SetSprite(type);
				changed++;
			}
			return changed;
		}
		let marine = ScriptedMarine(activator);
		if (marine == null)
		{
			return 0;
		}
		marine.SetSprite(type);
		return 1;
	}

	// The amount of the ammunition held; a given amount is set first,
	// within 0 and the maximum.
	static int PlayerAmmo(Actor activator, class<Inventory> type, int newamount = int.min)
	{
		if (activator == null || type == null)
		{
			return 0;
		}
		let item = activator.FindInventory(type);
		if (newamount != int.min)
		{
			newamount = max(newamount, 0);
			if (item != null)
			{
				item.Amount = item.MaxAmount > 0 ? min(newamount, item.MaxAmount) : newamount;
			}
			else if (newamount > 0)
			{
				activator.GiveInventory(type, newamount);
				item = activator.FindInventory(type);
			}
		}
		return item != null ? item.Amount : 0;
	}

	// The maximum of the ammunition; given maximums (with and without a
	// backpack) are set first, and an ammunition not held yet is added empty.
	static int MaxPlayerAmmo(Actor activator, class<Ammo> type, int newmaxamount = int.min, int newbpmaxamount = int.min)
	{
		if (activator == null || type == null)
		{
			return 0;
		}
		let item = Ammo(activator.FindInventory(type));
		if (item == null)
		{
			if (newmaxamount == int.min && newbpmaxamount == int.min)
			{
				return 0;
			}
			item = Ammo(Actor.Spawn(type, activator.Pos));
			if (item == null)
			{
				return 0;
			}
			item.Amount = 0;
			item.AttachToOwner(activator);
		}
		if (newmaxamount != int.min)
		{
			item.MaxAmount = max(newmaxamount, 0);
			item.Amount = min(item.Amount, item.MaxAmount);
		}
		if (newbpmaxamount != int.min)
		{
			item.BackpackMaxAmount = max(newbpmaxamount, 0);
		}
		return item.MaxAmount;
	}
}
