// The alternative HUD: plain numbers and pictures in the corners of the
// full view, the same for every game. The engine makes one per status bar,
// calls Init once and Draw every frame with the HUD's virtual size.

class AltHud ui
{
	// The network's latency severity (0 good .. 3 bad), then the local and
	// the arbitrator's delay in milliseconds.
	native static int, int, int GetLatency();

	Font HudFont;
	Font StatFont;
	int hudwidth;
	int hudheight;

	// Space between the screen's edge and what is drawn, and between an
	// icon and its number.
	const MARGIN = 5;
	const GAP = 4;
	// The column the icons are fitted into: each keeps its shape and
	// stands centred in a box of this width and the row's height.
	const ICONWIDTH = 24;

	virtual void Init()
	{
		// The status bar's own digits where the game has them.
		HudFont = Font.GetFont("HUDFONT_DOOM");
		if (HudFont == null)
		{
			HudFont = BigFont != null ? BigFont : SmallFont;
		}
		StatFont = SmallFont;
	}

	virtual void Draw(PlayerInfo CPlayer, int w, int h)
	{
		hudwidth = w;
		hudheight = h;
		if (CPlayer == null || CPlayer.mo == null || HudFont == null)
		{
			return;
		}
		DrawStatistics();

		// Health and armour at the bottom left, from the bottom up: icon,
		// then the number beside it.
		int row = RowHeight();
		int y = h - MARGIN - row;
		String healthIcon = CPlayer.mo.FindInventory("PowerStrength") != null ? "PSTRA0" : "MEDIA0";
		DrawIconBox(TexMan.CheckForTexture(healthIcon, TexMan.Type_Sprite), MARGIN, y, row);
		DrawNumber(max(CPlayer.health, 0), MARGIN + ICONWIDTH + GAP, y, row, HealthColor(CPlayer.health));
		let armor = BasicArmor(CPlayer.mo.FindInventory("BasicArmor", true));
		if (armor != null && armor.Amount > 0)
		{
			y -= row + GAP;
			String icon = armor.SavePercent >= 0.5 ? "ARM2A0" : "ARM1A0";
			DrawIconBox(TexMan.CheckForTexture(icon, TexMan.Type_Sprite), MARGIN, y, row);
			DrawNumber(armor.Amount, MARGIN + ICONWIDTH + GAP, y, row, Font.CR_GREEN);
		}

		// The ready weapon's ammunition at the bottom right: the number,
		// then the ammunition's icon at the edge; a second kind above.
		let weapon = CPlayer.ReadyWeapon;
		if (weapon != null)
		{
			y = h - MARGIN - row;
			if (DrawAmmo(CPlayer, weapon.AmmoType1, y, row))
			{
				y -= row + GAP;
			}
			if (weapon.AmmoType2 != weapon.AmmoType1)
			{
				DrawAmmo(CPlayer, weapon.AmmoType2, y, row);
			}
		}

		DrawKeys(CPlayer);
	}

	// A row holds a number or an icon at the height it is drawn at: the
	// number font's, at least 16 (the pickups' icons).
	int RowHeight()
	{
		return max(HudFont.GetHeight(), 16);
	}

	// The count of an ammunition type held, right-aligned before its icon;
	// false when the type is none.
	protected bool DrawAmmo(PlayerInfo CPlayer, class<Ammo> type, int y, int row)
	{
		if (type == null)
		{
			return false;
		}
		let ammo = CPlayer.mo.FindInventory(type);
		int amount = ammo != null ? ammo.Amount : 0;
		int iconX = hudwidth - MARGIN - ICONWIDTH;
		if (ammo != null)
		{
			TextureID icon;
			bool applyScale;
			[icon, applyScale] = BaseStatusBar.GetInventoryIcon(ammo, 0);
			DrawIconBox(icon, iconX, y, row);
		}
		String text = String.Format("%d", amount);
		DrawNumber(amount, iconX - GAP - HudFont.StringWidth(text), y, row, amount > 0 ? Font.CR_GOLD : Font.CR_RED);
		return true;
	}

	// Kills, items and secrets of the level, top left.
	protected void DrawStatistics()
	{
		if (StatFont == null || level == null)
		{
			return;
		}
		int y = MARGIN;
		DrawText(StatFont, String.Format("K: %d/%d", level.killed_monsters, level.total_monsters), MARGIN, y);
		y += StatFont.GetHeight() + 1;
		DrawText(StatFont, String.Format("I: %d/%d", level.found_items, level.total_items), MARGIN, y);
		y += StatFont.GetHeight() + 1;
		DrawText(StatFont, String.Format("S: %d/%d", level.found_secrets, level.total_secrets), MARGIN, y);
	}

	// Every key held, in a row from the top right corner.
	protected void DrawKeys(PlayerInfo CPlayer)
	{
		int x = hudwidth - MARGIN;
		for (Inventory item = CPlayer.mo.Inv; item != null; item = item.Inv)
		{
			if (!(item is "Key"))
			{
				continue;
			}
			TextureID icon;
			bool applyScale;
			[icon, applyScale] = BaseStatusBar.GetInventoryIcon(item, 0);
			if (!icon.IsValid())
			{
				continue;
			}
			Vector2 size = TexMan.GetScaledSize(icon);
			x -= int(size.X) + 2;
			DrawIcon(icon, x, MARGIN);
		}
	}

	static int HealthColor(int health)
	{
		if (health < 25)
		{
			return Font.CR_RED;
		}
		if (health < 50)
		{
			return Font.CR_GOLD;
		}
		return health <= 100 ? Font.CR_GREEN : Font.CR_BLUE;
	}

	protected void DrawIcon(TextureID icon, int x, int y)
	{
		if (!icon.IsValid())
		{
			return;
		}
		Screen.DrawTexture(icon, true, x, y, Screen.DrawTag_VirtualWidth, hudwidth, Screen.DrawTag_VirtualHeight,
			hudheight, Screen.DrawTag_OriginTopLeft, true, Screen.DrawTag_PreserveAspect, true);
	}

	// The icon shrunk to fit the icon column's box of the row's height (it
	// is never enlarged), centred in it.
	protected void DrawIconBox(TextureID icon, int x, int y, int row)
	{
		if (!icon.IsValid())
		{
			return;
		}
		Vector2 size = TexMan.GetScaledSize(icon);
		if (size.X <= 0 || size.Y <= 0)
		{
			return;
		}
		double scale = min(1., min(ICONWIDTH / size.X, row / size.Y));
		double width = size.X * scale;
		double height = size.Y * scale;
		Screen.DrawTexture(icon, true, x + (ICONWIDTH - width) / 2, y + (row - height) / 2, Screen.DrawTag_VirtualWidth,
			hudwidth, Screen.DrawTag_VirtualHeight, hudheight, Screen.DrawTag_OriginTopLeft, true,
			Screen.DrawTag_TargetWidthF, width, Screen.DrawTag_TargetHeightF, height, Screen.DrawTag_PreserveAspect, true);
	}

	// The number's top stands so that it sits in the middle of the row.
	protected void DrawNumber(int value, int x, int y, int row, int color)
	{
		Screen.DrawText(HudFont, color, x, y + (row - HudFont.GetHeight()) / 2, String.Format("%d", value),
			Screen.DrawTag_VirtualWidth, hudwidth, Screen.DrawTag_VirtualHeight, hudheight,
			Screen.DrawTag_PreserveAspect, true);
	}

	protected void DrawText(Font fnt, String text, int x, int y)
	{
		Screen.DrawText(fnt, Font.CR_GRAY, x, y, text, Screen.DrawTag_VirtualWidth, hudwidth,
			Screen.DrawTag_VirtualHeight, hudheight, Screen.DrawTag_PreserveAspect, true);
	}
}
