// What every status bar asks of the player it shows: health, armour, the
// ready weapon's ammunition, items and keys. The bars only read.

extend class BaseStatusBar
{
	// The amount of an item the player carries; 0 without it.
	int GetAmount(class<Inventory> item) const
	{
		if (CPlayer == null || CPlayer.mo == null || item == null)
		{
			return 0;
		}
		let held = CPlayer.mo.FindInventory(item);
		return held != null ? held.Amount : 0;
	}

	// How much of an item the player may carry: the held item's limit (which
	// a backpack raises), else the class's own.
	int GetMaxAmount(class<Inventory> item) const
	{
		if (item == null)
		{
			return 0;
		}
		if (CPlayer != null && CPlayer.mo != null)
		{
			let held = CPlayer.mo.FindInventory(item);
			if (held != null)
			{
				return held.MaxAmount;
			}
		}
		return GetDefaultByType(item).MaxAmount;
	}

	bool CheckInventory(class<Inventory> item, int amount = 1) const
	{
		return item != null && GetAmount(item) >= amount;
	}

	// The worn armour (BasicArmor and its kin); null without any.
	BasicArmor GetArmor() const
	{
		if (CPlayer == null || CPlayer.mo == null)
		{
			return null;
		}
		return BasicArmor(CPlayer.mo.FindInventory("BasicArmor", true));
	}

	int GetArmorAmount() const
	{
		let armor = GetArmor();
		return armor != null ? armor.Amount : 0;
	}

	// The saved fraction of damage, 0 to 100.
	int GetArmorSavePercent() const
	{
		let armor = GetArmor();
		return armor != null && armor.Amount > 0 ? int(armor.SavePercent * 100 + 0.5) : 0;
	}

	// The ammunition classes of the ready weapon; null for a weapon that
	// uses none.
	class<Ammo> GetAmmoType(int which = 1) const
	{
		if (CPlayer == null || CPlayer.ReadyWeapon == null)
		{
			return null;
		}
		return which == 2 ? CPlayer.ReadyWeapon.AmmoType2 : CPlayer.ReadyWeapon.AmmoType1;
	}

	// The ready weapon's main ammunition: the amount carried, or -1 when the
	// weapon uses none (a fist, a chainsaw).
	int GetReadyAmmoAmount() const
	{
		let ammoType = GetAmmoType(1);
		if (ammoType == null)
		{
			ammoType = GetAmmoType(2);
		}
		return ammoType != null ? GetAmount(ammoType) : -1;
	}

	// The player's health as the bars show it: never below 0.
	int GetHealthShown() const
	{
		return CPlayer != null ? max(CPlayer.health, 0) : 0;
	}

	// Whether a key of the class, or one derived from it, is carried.
	bool HasKey(class<Key> keyType) const
	{
		return CPlayer != null && CPlayer.mo != null && CPlayer.mo.FindInventory(keyType, true) != null;
	}

	// The big picture of an item for a HUD: its icon, else its spawn
	// sprite.
	TextureID GetIcon(Inventory item, int flags = 0)
	{
		TextureID icon;
		bool applyScale;
		[icon, applyScale] = GetInventoryIcon(item, flags);
		return icon;
	}

	static bool IsDeathmatch()
	{
		let setting = CVar.FindCVar('deathmatch');
		return setting != null && setting.GetInt() != 0;
	}
}
