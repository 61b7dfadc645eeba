// The menus: every screen of the menu system is a Menu; the engine opens
// them by name from their MENUDEF descriptors and passes input, ticks and
// drawing to the one on top.

// Interface event kinds of UiEvent.Type.
enum EGUIEventType
{
	UiEvent_None,
	UiEvent_KeyDown,
	UiEvent_KeyRepeat,
	UiEvent_KeyUp,
	UiEvent_Char,
};

class Menu : Object native ui
{
	enum EMenuKey
	{
		MKEY_Up,
		MKEY_Down,
		MKEY_Left,
		MKEY_Right,
		MKEY_PageUp,
		MKEY_PageDown,
		MKEY_Enter,
		MKEY_Back,
		MKEY_Clear,
		NUM_MKEYS,
		// Answers of message boxes; the keys never send them.
		MKEY_Abort,
		MKEY_MBYes,
		MKEY_MBNo,
	};

	// The values of menuactive.
	enum EMenuState
	{
		Off,
		On,
		// A control waits for its key: raw keys go to the menu.
		WaitingForKey,
		// Open while the game goes on.
		OnWithoutPause,
	};

	enum EMenuMouse
	{
		MOUSE_Click,
		MOUSE_Move,
		MOUSE_Release,
	};

	native Menu mParentMenu;
	native bool mMouseCapture;
	native bool mBackbuttonSelected;
	native bool DontDim;
	native bool DontBlur;
	native bool Animated;
	native bool AnimatedTransition;

	native static Menu GetCurrentMenu();
	native static int MenuTime();
	native static void SetMouseCapture(bool on);
	native static void SetMenu(Name mnu, int param = 0);
	native static void StartMessage(String msg, int mode = 0, Name command = 'None');
	native static void StartGameDirect(bool hasPlayerClass, bool randomPlayerClass, Class<Actor> playerClass, int episode, int skill);
	native static void MenuSound(Name snd);
	native void Close();
	native void ActivateMenu();

	void Init(Menu parent)
	{
		mParentMenu = parent;
		mMouseCapture = false;
		mBackbuttonSelected = false;
		DontDim = false;
		DontBlur = false;
		AnimatedTransition = false;
		Animated = false;
	}

	virtual bool MenuEvent(int mkey, bool fromcontroller)
	{
		if (mkey == MKEY_Back)
		{
			Close();
			MenuSound(GetCurrentMenu() != null ? 'menu/backup' : 'menu/clear');
			return true;
		}
		return false;
	}

	virtual bool OnUIEvent(UiEvent ev)
	{
		return false;
	}

	virtual bool OnInputEvent(InputEvent ev)
	{
		return false;
	}

	virtual bool MouseEvent(int type, int mx, int my)
	{
		return true;
	}

	virtual void Drawer() {}
	virtual void Ticker() {}
	virtual void OnReturn() {}
	virtual bool TranslateKeyboardEvents() { return true; }
	virtual void SetFocus(Object fc) {}
	virtual bool CheckFocus(Object fc) { return false; }
	virtual void ReleaseFocus() {}
	virtual void ResetColor() {}

	// The text of a string-table reference, or the text itself.
	static String Localized(String text)
	{
		return StringTable.Localize(text);
	}

	// Where a point of the 320 x 200 design lands on the screen, as
	// DrawTag_CleanScale places what is drawn at it.
	static int CleanScreenX(double x)
	{
		return int((Screen.GetWidth() - 320 * CleanXfac) / 2 + x * CleanXfac);
	}

	static int CleanScreenY(double y)
	{
		return int((Screen.GetHeight() - 200 * CleanYfac) / 2 + y * CleanYfac);
	}

	// The dark backing under a notice or prompt (a rectangle in screen
	// pixels), which lets its text read over any picture.
	static void DrawTextBacking(int x, int y, int w, int h)
	{
		Screen.Dim(0xff000000, 0.75, x, y, w, h);
	}
}

// A menu drawn by script alone, opened by its class name.
class GenericMenu : Menu
{
	virtual void Init(Menu parent)
	{
		Super.Init(parent);
	}
}

// The game's hooks into the menus: what a game draws and plays differently
// in every menu goes through its delegate.
class MenuDelegateBase ui
{
	virtual int DrawCaption(String title, Font fnt, int y, bool drawit)
	{
		if (drawit)
		{
			Screen.DrawText(fnt, OptionMenuSettings.mTitleColor, (Screen.GetWidth() - fnt.StringWidth(title) * CleanXfac_1) / 2, 10 * CleanYfac_1, title, Screen.DrawTag_CleanSizeOnlyAlt, true);
		}
		return (y + fnt.GetHeight()) * CleanYfac_1;
	}

	virtual void PlaySound(Name sound)
	{
		Menu.MenuSound(sound);
	}

	virtual bool DrawSelector(ListMenuDescriptor desc)
	{
		return false;
	}

	virtual void MenuDismissed() {}

	virtual Font PickFont(Font fnt)
	{
		return fnt != null ? fnt : BigFont;
	}
}

class DoomMenuDelegate : MenuDelegateBase
{
}
