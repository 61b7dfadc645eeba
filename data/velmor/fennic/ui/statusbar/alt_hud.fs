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

	// Space between the screen's edge and what is drawn.
	const MARGIN = 5;

	virtual void Init()
	{
		HudFont = BigFont != null ? BigFont : SmallFont;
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

		// Health and armour at the bottom left.
		int y = h - MARGIN - HudFont.GetHeight();
		DrawIcon(TexMan.CheckForTexture("MEDIA0", TexMan.Type_Sprite), MARGIN, y);
		DrawNumber(max(CPlayer.health, 0), MARGIN + 24, y, HealthColor(CPlayer.health));
		let armor = BasicArmor(CPlayer.mo.FindInventory("BasicArmor", true));
		if (armor != null && armor.Amount > 0)
		{
			y -= HudFont.GetHeight() + 2;
			String icon = armor.SavePercent >= 0.5 ? "ARM2A0" : "ARM1A0";
			DrawIcon(TexMan.CheckForTexture(icon, TexMan.Type_Sprite), MARGIN, y);
			DrawNumber(armor.Amount, MARGIN + 24, y, Font.CR_GREEN);
		}

		// The ready weapon's ammunition at the bottom right.
		let weapon = CPlayer.ReadyWeapon;
		if (weapon != null && weapon.AmmoType1 != null)
		{
			let ammo = CPlayer.mo.FindInventory(weapon.AmmoType1);
			int amount = ammo != null ? ammo.Amount : 0;
			String text = String.Format("%d", amount);
			int x = w - MARGIN - HudFont.StringWidth(text);
			DrawNumber(amount, x, h - MARGIN - HudFont.GetHeight(), amount > 0 ? Font.CR_GOLD : Font.CR_RED);
		}

		DrawKeys(CPlayer);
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

	protected void DrawNumber(int value, int x, int y, int color)
	{
		Screen.DrawText(HudFont, color, x, y, String.Format("%d", value), Screen.DrawTag_VirtualWidth, hudwidth,
			Screen.DrawTag_VirtualHeight, hudheight, Screen.DrawTag_PreserveAspect, true);
	}

	protected void DrawText(Font fnt, String text, int x, int y)
	{
		Screen.DrawText(fnt, Font.CR_GRAY, x, y, text, Screen.DrawTag_VirtualWidth, hudwidth,
			Screen.DrawTag_VirtualHeight, hudheight, Screen.DrawTag_PreserveAspect, true);
	}
}
