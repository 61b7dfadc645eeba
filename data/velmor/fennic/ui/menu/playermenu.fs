// The player set-up: name, colour, colour set, class, skin, gender, team and
// the handling settings, with the player's picture turning in a box beside
// them. Every change goes through the engine's natives, which send it to the
// other players like any change of the player's settings.

class PlayerMenu : OptionMenu
{
	native static void ColorChanged(int red, int green, int blue);
	native static void PlayerNameChanged(String name);
	native static void ColorSetChanged(int which);
	native static void ClassChanged(int sel, readonly<PlayerClass> cls);
	native static void SkinChanged(int sel);
	native static void AutoaimChanged(double sel);
	native static void TeamChanged(int sel);
	native static void GenderChanged(int sel);
	native static void SwitchOnPickupChanged(int sel);
	native static void AlwaysRunChanged(int sel);
}

class NewPlayerMenu : PlayerMenu
{
	native static void UpdateColorsets(readonly<PlayerClass> cls);
	native static void UpdateSkinOptions(readonly<PlayerClass> cls);

	PlayerPreview mPreview;

	// The preview box, in menu units: right of the values, level with the
	// first line.
	const BoxWidth = 64;
	const BoxHeight = 80;
	const BoxGap = 112;

	override void Init(Menu parent, OptionMenuDescriptor desc)
	{
		Super.Init(parent, desc);
		mPreview = new("PlayerPreview");
		RefreshClassLists();
	}

	// The entry of PlayerClasses the player plays, -1 for Random.
	static int ChosenClass()
	{
		int selection = OptionMenuItemPlayerClass.Chosen('PlayerClass');
		if (selection < 0)
		{
			return PlayerClasses.Size() > 0 ? 0 : -1;
		}
		return int(OptionValues.GetValue('PlayerClass', selection));
	}

	// The colour sets and skins that fit the chosen class.
	static void RefreshClassLists()
	{
		int cls = ChosenClass();
		if (cls < 0)
		{
			cls = 0;
		}
		if (cls < PlayerClasses.Size())
		{
			UpdateColorsets(PlayerClasses[cls]);
			UpdateSkinOptions(PlayerClasses[cls]);
		}
	}

	override void Ticker()
	{
		Super.Ticker();
		mPreview.Ticker();
	}

	override void Drawer()
	{
		Super.Drawer();
		int xscale = OptionMenuItem.XScale(mAltScale);
		int w = BoxWidth * xscale;
		int left = min(LabelIndent() + BoxGap * xscale, Screen.GetWidth() - w - 8 * xscale);
		mPreview.Draw(left, ItemTop, w, BoxHeight * OptionMenuItem.YScale(mAltScale), xscale);
	}
}

// The player's sprite walking and turning in a box, in the player's colours.
class PlayerPreview ui
{
	// The players' translation table and its position that only scripts set.
	const PlayerTable = 1;
	const PreviewSlot = MAXPLAYERS;
	// Tics each of the eight views is shown.
	const TicsPerView = 12;
	// Tics each class is shown while Random is chosen.
	const TicsPerClass = 70;

	State mState;
	int mStateTics;
	int mClock;
	int mClass;
	int mShownClass;
	int mTranslation;
	String mColours;

	void Ticker()
	{
		mClock++;
		if (PlayerClasses.Size() == 0)
		{
			mState = null;
			return;
		}
		int cls = NewPlayerMenu.ChosenClass();
		if (cls < 0 || cls >= PlayerClasses.Size())
		{
			// Random: each class in turn.
			cls = (mClock / TicsPerClass) % PlayerClasses.Size();
		}
		if (cls != mShownClass || mState == null)
		{
			mShownClass = cls;
			let pawn = PlayerClasses[cls].Type;
			mState = pawn != null ? GetDefaultByType(pawn).SeeState : null;
			if (mState == null && pawn != null)
			{
				mState = GetDefaultByType(pawn).SpawnState;
			}
			mStateTics = mState != null ? mState.Tics : 0;
			mColours = "";
		}
		UpdateTranslation(cls);
		// Walk through the frames; a frame that lasts for ever starts the
		// sequence again.
		if (mState != null && --mStateTics <= 0)
		{
			State next = mState.NextState;
			if (next == null || next.Tics < 0)
			{
				let pawn = PlayerClasses[cls].Type;
				next = GetDefaultByType(pawn).SeeState;
			}
			if (next != null)
			{
				mState = next;
			}
			mStateTics = max(1, mState.Tics);
		}
	}

	// The translation is rebuilt only when the colours it comes from change.
	void UpdateTranslation(int cls)
	{
		String colours = String.Format("%d %d %d %s", cls, CVar.FindCVar('color').GetInt(), CVar.FindCVar('colorset').GetInt(), CVar.FindCVar('skin').GetString());
		if (colours == mColours)
		{
			return;
		}
		mColours = colours;
		Translation.SetPlayerTranslation(PlayerTable, PreviewSlot, consoleplayer, PlayerClasses[cls]);
		mTranslation = Translation.MakeID(PlayerTable, PreviewSlot);
	}

	// The number of the skin the player wears, 0 for the class's own look.
	int SkinNumber()
	{
		int selection = OptionMenuItemPlayerSkin.Chosen('PlayerSkin');
		return selection >= 0 ? max(0, int(OptionValues.GetValue('PlayerSkin', selection))) : 0;
	}

	// The box in screen pixels; the sprite is drawn that many pixels to one
	// of its own.
	void Draw(int left, int top, int w, int h, double pixelScale)
	{
		Screen.Dim(0xff000000, 0.6, left, top, w, h);
		Screen.DrawLineFrame(0xff707070, left - 1, top - 1, w + 2, h + 2);
		if (mState == null)
		{
			return;
		}
		int rotation = ((mClock / TicsPerView) % 8) * 2;
		TextureID tex;
		bool mirrored;
		Vector2 scale;
		[tex, mirrored, scale] = mState.GetSpriteTexture(rotation, SkinNumber());
		if (!tex.IsValid())
		{
			return;
		}
		if (scale.X <= 0 || scale.Y <= 0)
		{
			scale = (1, 1);
		}
		// The feet stand a little above the box's floor.
		Screen.SetClipRect(left, top, w, h);
		Screen.DrawTexture(tex, false, left + w / 2, top + h - 8 * pixelScale, Screen.DrawTag_TranslationRef, mTranslation, Screen.DrawTag_MirrorX, mirrored, Screen.DrawTag_ScaleX, scale.X * pixelScale, Screen.DrawTag_ScaleY, scale.Y * pixelScale);
		Screen.ClearClipRect();
	}
}

// The player's picture in a list menu, drawn as the set-up menu draws it.
class ListMenuItemPlayerDisplay : ListMenuItem
{
	PlayerPreview mPreview;

	void Init(ListMenuDescriptor desc, double x, double y, Color c1, Color c2, bool np = false, Name command = 'None')
	{
		mXpos = x;
		mYpos = y;
		mAction = command;
		mPreview = new("PlayerPreview");
	}

	override void Ticker()
	{
		mPreview.Ticker();
	}

	override void Drawer(ListMenuDescriptor desc, bool selected)
	{
		// The item stands at 320x200 positions of the clean-scaled menu.
		int left = Screen.GetWidth() / 2 + int(mXpos - 160) * CleanXfac;
		int top = Screen.GetHeight() / 2 + int(mYpos - 100) * CleanYfac;
		mPreview.Draw(left, top, NewPlayerMenu.BoxWidth * CleanXfac, NewPlayerMenu.BoxHeight * CleanYfac, CleanXfac);
	}
}

// The player's settings: options whose choices are the engine's lists and
// whose changes go through the player natives.
class OptionMenuItemPlayerTeam : OptionMenuItemOptionBase
{
	void Init(String label, Name command = 'team', Name values = 'PlayerTeam')
	{
		InitOption(label, command, values);
	}

	// The list is "none" and then the teams in order.
	override int GetSelection()
	{
		int team = CVar.FindCVar('team').GetInt();
		int count = OptionValues.GetCount(mValues);
		return team >= 0 && team + 1 < count ? team + 1 : 0;
	}

	override void SetSelection(int selection)
	{
		PlayerMenu.TeamChanged(selection);
	}
}

class OptionMenuItemPlayerClass : OptionMenuItemOptionBase
{
	void Init(String label, Name command = 'playerclass', Name values = 'PlayerClass')
	{
		InitOption(label, command, values);
	}

	override int GetSelection()
	{
		return Chosen(mValues);
	}

	// The class by its name; with no name chosen the first class plays.
	static int Chosen(Name values)
	{
		String chosen = CVar.FindCVar('playerclass').GetString();
		int count = OptionValues.GetCount(values);
		for (int i = 0; i < count; i++)
		{
			double value = OptionValues.GetValue(values, i);
			if ((value < 0 && chosen ~== "Random") || (value >= 0 && Menu.Localized(OptionValues.GetText(values, i)) ~== chosen))
			{
				return i;
			}
		}
		for (int i = 0; i < count; i++)
		{
			if (OptionValues.GetValue(values, i) >= 0)
			{
				return i;
			}
		}
		return -1;
	}

	override void SetSelection(int selection)
	{
		int cls = int(OptionValues.GetValue(mValues, selection));
		if (PlayerClasses.Size() == 0 || cls >= PlayerClasses.Size())
		{
			return;
		}
		PlayerMenu.ClassChanged(cls, PlayerClasses[max(cls, 0)]);
		NewPlayerMenu.RefreshClassLists();
	}
}

class OptionMenuItemPlayerColorSet : OptionMenuItemOptionBase
{
	void Init(String label, Name command = 'colorset', Name values = 'PlayerColors')
	{
		InitOption(label, command, values);
	}

	// A set the class does not have shows as the custom colour.
	override int GetSelection()
	{
		int set = CVar.FindCVar('colorset').GetInt();
		int count = OptionValues.GetCount(mValues);
		for (int i = 0; i < count; i++)
		{
			if (OptionValues.GetValue(mValues, i) == set)
			{
				return i;
			}
		}
		return count > 0 ? 0 : -1;
	}

	override void SetSelection(int selection)
	{
		PlayerMenu.ColorSetChanged(int(OptionValues.GetValue(mValues, selection)));
	}
}

class OptionMenuItemPlayerSkin : OptionMenuItemOptionBase
{
	void Init(String label, Name command = 'skin', Name values = 'PlayerSkin')
	{
		InitOption(label, command, values);
	}

	override int GetSelection()
	{
		return Chosen(mValues);
	}

	// The skin by its name; the list holds one "default" entry where the
	// class wears none.
	static int Chosen(Name values)
	{
		String chosen = CVar.FindCVar('skin').GetString();
		int count = OptionValues.GetCount(values);
		for (int i = 0; i < count; i++)
		{
			if (OptionValues.GetText(values, i) ~== chosen)
			{
				return i;
			}
		}
		return count > 0 ? 0 : -1;
	}

	override void SetSelection(int selection)
	{
		int skin = int(OptionValues.GetValue(mValues, selection));
		if (skin >= 0)
		{
			PlayerMenu.SkinChanged(skin);
		}
	}
}

// The player's colour: the picker's red, green and blue go through the
// player natives rather than straight into the variable.
class OptionMenuItemPlayerColor : OptionMenuItemColorPicker
{
	override void SetColor(int rgb)
	{
		PlayerMenu.ColorChanged((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
	}
}
