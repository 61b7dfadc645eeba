// The intermission between two levels: the statistics of the level just
// finished, then the title of the level ahead. The engine makes the screen
// of the class the game names (single player, cooperative, deathmatch),
// calls Start with the level change, and a screen job ticks and draws it
// until it is ready to leave.

class StatusScreen ui
{
	enum EState
	{
		NoState = -1,
		StatCount,
		ShowNextLoc,
		LeavingIntermission,
	};

	// How long the level ahead is shown, and the pause before leaving.
	const SHOWNEXTLOCDELAY = 4;
	const LEAVEDELAY = 10;

	int CurState;
	int acceleratestage;
	int bcnt;
	int cnt;
	int me;
	int pagetics;

	// The level change, copied from the engine's record.
	int finished_ep;
	int next_ep;
	String current;
	String next;
	String thisname;
	String nextname;
	TextureID thistitle;
	TextureID nexttitle;
	int maxkills;
	int maxitems;
	int maxsecret;
	int partime;
	int sucktime;
	int totaltime;
	int plrskills[MAXPLAYERS];
	int plritems[MAXPLAYERS];
	int plrsecret[MAXPLAYERS];
	int plrtime[MAXPLAYERS];
	int plrfragcount[MAXPLAYERS];

	// The frame the screen draws in: cwidth x cheight units fitted to the
	// screen as scalemode says (a DrawTag_FillScreenScale mode), the same
	// area the background's pictures fill, so that every line stands on the
	// backdrop at any shape of screen. The engine sets it for its own
	// screens.
	int cwidth;
	int cheight;
	int scalemode;
	double scalefactorx;
	double scalefactory;
	int wrapwidth;

	// The background: the level's picture or animated map, or the game's.
	InterBackground bg;
	Font numberfont;
	Font textfont;

	// The score board's widest name, widest and tallest score icon.
	native static int, int, int GetPlayerWidths();
	// The text colour of a player's row.
	native static int GetRowColor(PlayerInfo player, bool highlight);
	// The eight player numbers in the score board's order: by team, then
	// frags, when teams is set, else by score.
	native static void GetSortedPlayers(in out Array<int> sorted, bool teams);

	virtual void Start(WBStartStruct wbstartstruct)
	{
		finished_ep = wbstartstruct.finished_ep;
		next_ep = wbstartstruct.next_ep;
		current = wbstartstruct.current;
		next = wbstartstruct.next;
		thisname = wbstartstruct.thisname;
		nextname = wbstartstruct.nextname;
		thistitle = wbstartstruct.LName0;
		nexttitle = wbstartstruct.LName1;
		maxkills = wbstartstruct.maxkills;
		maxitems = wbstartstruct.maxitems;
		maxsecret = wbstartstruct.maxsecret;
		partime = wbstartstruct.partime;
		sucktime = wbstartstruct.sucktime;
		totaltime = wbstartstruct.totaltime;
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			plrskills[i] = wbstartstruct.plyr[i].skills;
			plritems[i] = wbstartstruct.plyr[i].sitems;
			plrsecret[i] = wbstartstruct.plyr[i].ssecret;
			plrtime[i] = wbstartstruct.plyr[i].stime;
			plrfragcount[i] = wbstartstruct.plyr[i].fragcount;
		}
		me = clamp(wbstartstruct.pnum, 0, MAXPLAYERS - 1);

		cwidth = 320;
		cheight = 200;
		scalemode = 3;
		scalefactorx = 1;
		scalefactory = 1;
		wrapwidth = 320;

		numberfont = IntermissionFont != null ? IntermissionFont : BigFont;
		textfont = BigFont != null ? BigFont : SmallFont;
		bg = InterBackground.Create(wbstartstruct);
		bg.LoadBackground(false);

		acceleratestage = 0;
		bcnt = 0;
		cnt = 0;
		pagetics = 0;
		CurState = StatCount;
		InitStats();
	}

	virtual void StartMusic()
	{
		// A background definition may choose the music itself.
		if (bg.IsUsingMusic())
		{
			return;
		}
		if (gameinfo.intermissionMusic.Length() > 0)
		{
			System.PlayMusic(gameinfo.intermissionMusic, gameinfo.intermissionOrder);
		}
	}

	// Any key hurries the counting along or turns the page.
	virtual bool OnEvent(InputEvent evt)
	{
		if (evt.Type == InputEvent.Type_KeyDown)
		{
			acceleratestage = 1;
			return true;
		}
		return false;
	}

	virtual void Ticker()
	{
		bcnt++;
		pagetics++;
		bg.updateAnimatedBack();
		CheckAutoAdvance();
		CheckPlayerButtons();
		switch (CurState)
		{
		case StatCount:
			UpdateStats();
			break;
		case ShowNextLoc:
			UpdateShowNextLoc();
			break;
		case NoState:
			UpdateNoState();
			break;
		default:
			break;
		}
	}

	virtual void Drawer()
	{
		DrawBackground();
		switch (CurState)
		{
		case StatCount:
			DrawStats();
			break;
		case ShowNextLoc:
		case NoState:
			DrawShowNextLoc();
			break;
		default:
			break;
		}
	}

	// A server may turn the pages by itself after a number of seconds.
	protected void CheckAutoAdvance()
	{
		let setting = CVar.FindCVar('wi_autoadvance');
		int seconds = setting != null ? setting.GetInt() : 0;
		if (seconds > 0 && pagetics > seconds * GameTicRate)
		{
			acceleratestage = 1;
			pagetics = 0;
		}
	}

	// Fire or use, pressed on this tic, does what a key does; in a network
	// game any player's press turns the page, as the key of the one at this
	// machine never reaches the others.
	protected void CheckPlayerButtons()
	{
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			if (playeringame[i] && (players[i].cmd.buttons & ~players[i].oldbuttons & (BT_ATTACK | BT_USE)))
			{
				acceleratestage = 1;
			}
		}
	}

	protected virtual void InitStats() {}
	protected virtual void UpdateStats() {}
	protected virtual void DrawStats() {}

	protected void InitShowNextLoc()
	{
		CurState = ShowNextLoc;
		bg.LoadBackground(true);
		acceleratestage = 0;
		pagetics = 0;
		cnt = SHOWNEXTLOCDELAY * GameTicRate;
		if (next.Length() == 0)
		{
			// The end of the game: no level to enter.
			InitNoState();
		}
	}

	protected void UpdateShowNextLoc()
	{
		// A player who asked for it leaves the "entering" page only by a
		// key.
		bool waitForKey = players[me].userinfo.GetNoAutostartMap();
		if ((!waitForKey && --cnt <= 0) || acceleratestage)
		{
			InitNoState();
		}
	}

	protected void InitNoState()
	{
		CurState = NoState;
		acceleratestage = 0;
		cnt = LEAVEDELAY;
	}

	protected void UpdateNoState()
	{
		if (--cnt <= 0)
		{
			CurState = LeavingIntermission;
		}
	}

	// ---------------------------------------------------------------------
	// Drawing, in the screen's frame of cwidth x cheight units.

	// The "you are here" pointer blinks on the page of the level ahead.
	protected void DrawBackground()
	{
		bool entering = CurState != StatCount;
		bg.drawBackground(CurState, entering, entering && (bcnt & 31) < 20);
	}

	protected void DrawPicture(TextureID tex, double x, double y)
	{
		if (!tex.IsValid())
		{
			return;
		}
		Screen.DrawTexture(tex, true, x, y, Screen.DrawTag_VirtualWidthF, double(cwidth), Screen.DrawTag_VirtualHeightF,
			double(cheight), Screen.DrawTag_FillScreenScale, scalemode);
	}

	// A picture centred at y; its height.
	protected int DrawCentredPicture(TextureID tex, double y)
	{
		if (!tex.IsValid())
		{
			return 0;
		}
		Vector2 size = TexMan.GetScaledSize(tex);
		Vector2 offset = TexMan.GetScaledOffset(tex);
		DrawPicture(tex, (cwidth - size.X) / 2 + offset.X, y + offset.Y);
		return int(size.Y);
	}

	protected void DrawText(Font fnt, int color, double x, double y, String text)
	{
		if (fnt == null)
		{
			return;
		}
		Screen.DrawText(fnt, color, x, y, text, Screen.DrawTag_VirtualWidthF, double(cwidth), Screen.DrawTag_VirtualHeightF,
			double(cheight), Screen.DrawTag_FillScreenScale, scalemode);
	}

	// A text centred at y, in lines of the frame's width where it is wider
	// (a long level name); its height.
	protected int DrawCentredText(Font fnt, int color, double y, String text)
	{
		if (fnt == null || text.Length() == 0)
		{
			return 0;
		}
		int height = fnt.GetHeight();
		if (fnt.StringWidth(text) <= cwidth)
		{
			DrawText(fnt, color, (cwidth - fnt.StringWidth(text)) / 2, y, text);
			return height;
		}
		BrokenLines lines = fnt.BreakLines(text, cwidth);
		for (int i = 0; i < lines.Count(); i++)
		{
			DrawText(fnt, color, (cwidth - lines.StringWidth(i)) / 2, y + i * height, lines.StringAt(i));
		}
		return lines.Count() * height;
	}

	// The label picture of the game, or its text in the game's big font.
	protected int DrawLabel(String picture, String text, double x, double y)
	{
		TextureID tex = TexMan.CheckForTexture(picture, TexMan.Type_MiscPatch);
		if (tex.IsValid())
		{
			DrawPicture(tex, x, y);
		}
		else
		{
			DrawText(textfont, Font.CR_RED, x, y, StringTable.Localize(text));
		}
		return LabelHeight(picture);
	}

	// The height DrawLabel takes for the picture or, without it, the text.
	protected int LabelHeight(String picture)
	{
		TextureID tex = TexMan.CheckForTexture(picture, TexMan.Type_MiscPatch);
		if (tex.IsValid())
		{
			Vector2 size = TexMan.GetScaledSize(tex);
			return int(size.Y);
		}
		return textfont != null ? textfont.GetHeight() : 0;
	}

	// A number whose right edge is at x; returns its left edge.
	protected double DrawNumber(int value, double x, double y, bool percent = false)
	{
		if (numberfont == null)
		{
			return x;
		}
		String text = String.Format(percent ? "%d%%" : "%d", value);
		double left = x - numberfont.StringWidth(text);
		DrawText(numberfont, Font.CR_UNTRANSLATED, left, y, text);
		return left;
	}

	// A time in tics as minutes and seconds (hours first when there are
	// any), its right edge at x.
	protected void DrawTime(int tics, double x, double y)
	{
		if (tics < 0)
		{
			return;
		}
		int seconds = tics / GameTicRate;
		int hours = seconds / 3600;
		seconds %= 3600;
		int minutes = seconds / 60;
		seconds %= 60;
		String text = hours > 0 ? String.Format("%d:%02d:%02d", hours, minutes, seconds)
			: String.Format("%d:%02d", minutes, seconds);
		if (numberfont != null)
		{
			DrawText(numberfont, Font.CR_UNTRANSLATED, x - numberfont.StringWidth(text), y, text);
		}
	}

	// The finished level's title and "finished" under it; the height used.
	protected int DrawFinished()
	{
		int y = 2;
		int h = thistitle.IsValid() ? DrawCentredPicture(thistitle, y) : DrawCentredText(textfont, Font.CR_RED, y, thisname);
		y += h * 5 / 4;
		TextureID finished = TexMan.CheckForTexture("WIF", TexMan.Type_MiscPatch);
		if (finished.IsValid())
		{
			y += DrawCentredPicture(finished, y);
		}
		else
		{
			y += DrawCentredText(textfont, Font.CR_RED, y, StringTable.Localize("$WI_FINISHED"));
		}
		return y;
	}

	// "Entering" and the next level's title.
	protected void DrawShowNextLoc()
	{
		if (next.Length() == 0)
		{
			return;
		}
		int y = 2;
		TextureID entering = TexMan.CheckForTexture("WIENTER", TexMan.Type_MiscPatch);
		int h = entering.IsValid() ? DrawCentredPicture(entering, y)
			: DrawCentredText(textfont, Font.CR_RED, y, StringTable.Localize("$WI_ENTERING"));
		y += h * 5 / 4;
		if (nexttitle.IsValid())
		{
			DrawCentredPicture(nexttitle, y);
		}
		else
		{
			DrawCentredText(textfont, Font.CR_RED, y, nextname);
		}
	}

	static int Percent(int part, int whole)
	{
		return whole > 0 ? part * 100 / whole : 100;
	}

	// The counting sounds: on the voice channel, heard everywhere, as an
	// interface sound that no pause stops.
	const SOUND_CHANNEL = 2;
	const SOUND_UI = 0x20;

	static void PlaySound(Sound snd)
	{
		S_StartSound(snd, SOUND_CHANNEL, SOUND_UI, 1, 0);
	}
}
