// The Doom games' status bar: the classic bar of STBAR with its red
// numbers, arms panel, face, keys and ammunition table, and a compact HUD
// in the corners of the enlarged view.

class DoomStatusBar : BaseStatusBar
{
	HUDFont mHUDFont;
	HUDFont mIndexFont;
	HUDFont mAmountFont;

	// The face's accuracy: five health levels, as the face pictures have.
	const FACE_LEVELS = 5;

	override void Init()
	{
		Super.Init();
		SetSize(32, 320, 200);

		// The games' own digit fonts; a game without the pictures falls back
		// to its small font, so the bar still shows its numbers.
		Font fnt = Font.GetFont("HUDFONT_DOOM");
		if (fnt == null)
		{
			fnt = SmallFont;
		}
		mHUDFont = HUDFont.Create(fnt, fnt.GetCharWidth("0"), HUDFont.Mono_CellLeft, 1, 1);
		fnt = Font.GetFont("INDEXFONT_DOOM");
		if (fnt == null)
		{
			fnt = SmallFont;
		}
		mIndexFont = HUDFont.Create(fnt, fnt.GetCharWidth("0"), HUDFont.Mono_CellLeft);
		mAmountFont = HUDFont.Create(fnt);
	}

	override void Draw(int state, double TicFrac)
	{
		Super.Draw(state, TicFrac);
		if (state == HUD_StatusBar)
		{
			BeginStatusBar();
			DrawMainBar(TicFrac);
		}
		else if (state == HUD_Fullscreen)
		{
			BeginHUD();
			DrawFullScreenStuff();
		}
	}

	protected void DrawMainBar(double TicFrac)
	{
		DrawImage("STBAR", (0, 168), DI_ITEM_OFFSETS);
		DrawImage("STTPRCNT", (90, 171), DI_ITEM_OFFSETS);
		DrawImage("STTPRCNT", (221, 171), DI_ITEM_OFFSETS);

		int ammo = GetReadyAmmoAmount();
		if (ammo >= 0)
		{
			DrawString(mHUDFont, FormatNumber(ammo, 3), (44, 171), DI_TEXT_ALIGN_RIGHT | DI_NOSHADOW);
		}
		DrawString(mHUDFont, FormatNumber(GetHealthShown(), 3), (90, 171), DI_TEXT_ALIGN_RIGHT | DI_NOSHADOW);
		DrawString(mHUDFont, FormatNumber(GetArmorAmount(), 3), (221, 171), DI_TEXT_ALIGN_RIGHT | DI_NOSHADOW);

		DrawBarKeys();

		if (IsDeathmatch())
		{
			// The frag count takes the arms panel's place.
			DrawString(mHUDFont, FormatNumber(CPlayer.fragcount, 3), (138, 171), DI_TEXT_ALIGN_RIGHT | DI_NOSHADOW);
		}
		else
		{
			DrawBarWeapons();
		}

		if (multiplayer)
		{
			// The face's background in the player's colour.
			DrawImage("STFB" .. PlayerIndex(), (143, 169), DI_ITEM_OFFSETS | DI_TRANSLATABLE);
		}
		DrawTexture(GetMugshot(FACE_LEVELS), (143, 168), DI_ITEM_OFFSETS);

		DrawBarAmmo();
	}

	// Blue, yellow and red from the top; a skull key shows instead of the
	// card of its colour.
	protected void DrawBarKeys()
	{
		if (HasKey("BlueSkull"))
		{
			DrawImage("STKEYS3", (239, 171), DI_ITEM_OFFSETS);
		}
		else if (HasKey("BlueCard"))
		{
			DrawImage("STKEYS0", (239, 171), DI_ITEM_OFFSETS);
		}
		if (HasKey("YellowSkull"))
		{
			DrawImage("STKEYS4", (239, 181), DI_ITEM_OFFSETS);
		}
		else if (HasKey("YellowCard"))
		{
			DrawImage("STKEYS1", (239, 181), DI_ITEM_OFFSETS);
		}
		if (HasKey("RedSkull"))
		{
			DrawImage("STKEYS5", (239, 191), DI_ITEM_OFFSETS);
		}
		else if (HasKey("RedCard"))
		{
			DrawImage("STKEYS2", (239, 191), DI_ITEM_OFFSETS);
		}
	}

	// Slots 2 to 7 in two rows of three: yellow digits for the slots the
	// player holds a weapon of, grey ones for the rest.
	protected void DrawBarWeapons()
	{
		DrawImage("STARMS", (104, 168), DI_ITEM_OFFSETS);
		for (int slot = 2; slot <= 7; slot++)
		{
			int column = (slot - 2) % 3;
			int row = (slot - 2) / 3;
			Vector2 pos = (111 + column * 12, 172 + row * 10);
			String picture = CPlayer.HasWeaponsInSlot(slot) ? "STYSNUM" : "STGNUM";
			DrawImage(picture .. slot, pos, DI_ITEM_OFFSETS);
		}
	}

	// The table on the right: how much of each ammunition is carried, and
	// how much may be.
	protected void DrawBarAmmo()
	{
		DrawAmmoRow("Clip", 173);
		DrawAmmoRow("Shell", 179);
		DrawAmmoRow("RocketAmmo", 185);
		DrawAmmoRow("Cell", 191);
	}

	protected void DrawAmmoRow(class<Ammo> ammoType, int y)
	{
		if (ammoType == null)
		{
			return;
		}
		DrawString(mIndexFont, FormatNumber(GetAmount(ammoType), 3), (288, y), DI_TEXT_ALIGN_RIGHT | DI_NOSHADOW);
		DrawString(mIndexFont, FormatNumber(GetMaxAmount(ammoType), 3), (314, y), DI_TEXT_ALIGN_RIGHT | DI_NOSHADOW);
	}

	// The enlarged view: health and armour at the bottom left, the ready
	// weapon's ammunition at the bottom right, keys in the top right corner
	// and frags in deathmatch.
	protected void DrawFullScreenStuff()
	{
		// Health, with the berserk pack's icon while it is in force.
		let berserk = CPlayer.mo != null ? CPlayer.mo.FindInventory("PowerStrength") : null;
		DrawImage(berserk != null ? "PSTRA0" : "MEDIA0", (20, -2));
		DrawString(mHUDFont, FormatNumber(GetHealthShown(), 3), (44, -20));

		let armor = GetArmor();
		if (armor != null && armor.Amount > 0)
		{
			// The blue armour's picture for the better protection.
			String icon = armor.SavePercent >= 0.5 ? "ARM2A0" : "ARM1A0";
			DrawImage(icon, (20, -24));
			DrawString(mHUDFont, FormatNumber(armor.Amount, 3), (44, -39));
		}

		let ammoType = GetAmmoType(1);
		if (ammoType != null)
		{
			let held = CPlayer.mo != null ? CPlayer.mo.FindInventory(ammoType) : null;
			if (held != null)
			{
				DrawTexture(GetIcon(held, DI_SKIPREADY), (-14, -4));
			}
			DrawString(mHUDFont, FormatNumber(GetAmount(ammoType), 3), (-30, -20), DI_TEXT_ALIGN_RIGHT);
		}

		if (IsDeathmatch())
		{
			DrawString(mHUDFont, FormatNumber(CPlayer.fragcount, 3), (-3, 1), DI_TEXT_ALIGN_RIGHT);
		}
		else
		{
			DrawFullscreenKeys();
		}
	}

	protected void DrawFullscreenKeys()
	{
		// A column from the top right corner, one picture per key held.
		Vector2 keypos = (-10, 2);
		for (int i = 0; i < 6; i++)
		{
			if (HasKey(KeyOfPicture(i)))
			{
				DrawImage("STKEYS" .. i, keypos, DI_SCREEN_RIGHT | DI_SCREEN_TOP | DI_ITEM_LEFT | DI_ITEM_TOP);
				keypos.Y += 10;
			}
		}
	}

	// The key each of the pictures STKEYS0 to STKEYS5 shows.
	static class<Key> KeyOfPicture(int picture)
	{
		switch (picture)
		{
		case 0: return "BlueCard";
		case 1: return "YellowCard";
		case 2: return "RedCard";
		case 3: return "BlueSkull";
		case 4: return "YellowSkull";
		default: return "RedSkull";
		}
	}

	// The shown player's number, for the face's coloured background.
	int PlayerIndex() const
	{
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			if (CPlayer.mo != null && players[i].mo == CPlayer.mo)
			{
				return i;
			}
		}
		return 0;
	}
}
