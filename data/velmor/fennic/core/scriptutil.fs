// Inventory and weapon operations that the map-script interpreters reach by
// name. Each takes the activator first; a null activator means every
// player where the operation makes sense for all of them.

class ScriptUtil play
{
	static void ClearInventory(Actor activator)
	{
		if (activator != null)
		{
			activator.DestroyAllInventory();
		}
	}

	static void GiveInventory(Actor activator, Name type, int amount)
	{
		if (activator == null || amount <= 0 || type == 'None')
		{
			return;
		}
		class<Actor> info = type;
		if (info == null)
		{
			Console.Printf("GiveInventory: Unknown item type %s.\n", type);
		}
	}

	static void TakeInventory(Actor activator, Name type, int amount)
	{
		if (activator == null || amount <= 0 || type == 'None')
		{
			return;
		}
		class<Inventory> info = type;
		if (info != null)
		{
			activator.TakeInventory(info, amount);
		}
	}

	static int SetWeapon(Actor activator, class<Inventory> weapon)
	{
		return 0;
	}

	static void SetMarineWeapon(LevelLocals level, Actor activator, int tid, int marineweapontype)
	{
	}

	static void SetMarineSprite(LevelLocals level, Actor activator, int tid, class<Actor> type)
	{
	}

	static int PlayerAmmo(Actor activator, class<Inventory> type, int newamount = int.min)
	{
		return 0;
	}

	static int MaxPlayerAmmo(Actor activator, class<Ammo> type, int newmaxamount = int.min, int newbpmaxamount = int.min)
	{
		return 0;
	}
}
