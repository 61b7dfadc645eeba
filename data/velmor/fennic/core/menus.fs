// The menus: every screen of the menu system is a Menu; the engine opens
// them by name and passes input and ticks to the one on top.

class Menu ui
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
		NUM_MENU_KEYS,
		MKEY_Abort,
		MKEY_MBYes,
		MKEY_MBNo,
	};

	enum EMenuMouse
	{
		MOUSE_Click,
		MOUSE_Move,
		MOUSE_Release,
	};

	Menu mParentMenu;
	bool mMouseCapture;
	bool mBackbuttonSelected;
	bool DontDim;
	bool DontBlur;
	bool AnimatedTransition;
	bool Animated;

	void Init(Menu parent)
	{
		mParentMenu = parent;
		mMouseCapture = false;
		mBackbuttonSelected = false;
	}

	virtual bool MenuEvent(int mkey, bool fromcontroller)
	{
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
}

class ListMenu : Menu
{
	int mFocusControl;

	override bool MenuEvent(int mkey, bool fromcontroller)
	{
		return mkey == MKEY_Back;
	}
}

class OptionMenu : Menu
{
	int mDesc;
	int ShownLines;
	int VisBottom;
	int CanScrollUp;
	int CanScrollDown;

	override bool MenuEvent(int mkey, bool fromcontroller)
	{
		return mkey == MKEY_Back;
	}
}

class ImageScrollerMenu : Menu
{
	int index;
	int pageCount;

	override bool MenuEvent(int mkey, bool fromcontroller)
	{
		if (mkey == MKEY_Left && index > 0)
		{
			index--;
			return true;
		}
		if ((mkey == MKEY_Right || mkey == MKEY_Enter) && index < pageCount - 1)
		{
			index++;
			return true;
		}
		return false;
	}
}

class GenericMenu : Menu
{
}

// The help screens shown by the F1 key.
class ReadThisMenu : GenericMenu
{
	int mScreen;
	int mInfoTic;

	override void Ticker()
	{
		mInfoTic++;
	}
}

// A question with a yes and a no answer; the answer goes to the handler
// or to the menu that asked.
class MessageBoxMenu : Menu
{
	int messageSelection;
	int mMouseLeft;
	int mMouseRight;
	int mMouseY;
	Name Handler;
	String Message;

	virtual void Init(Menu parent, String message, int messagemode, bool playsound = false, Name cmd = 'None')
	{
		Super.Init(parent);
		Message = message;
		Handler = cmd;
		messageSelection = 0;
	}

	virtual void HandleResult(bool res) {}

	override bool MenuEvent(int mkey, bool fromcontroller)
	{
		if (mkey == MKEY_Up || mkey == MKEY_Down)
		{
			messageSelection = !messageSelection;
			return true;
		}
		if (mkey == MKEY_Enter)
		{
			HandleResult(messageSelection == 0);
			return true;
		}
		if (mkey == MKEY_Back)
		{
			HandleResult(false);
			return true;
		}
		return false;
	}
}

// The game's hooks into the menus: what a game draws and plays differently
// in every menu goes through its delegate.
class MenuDelegateBase ui
{
	virtual int DrawCaption(String title, Font fnt, int y, bool drawit)
	{
		return y;
	}

	virtual void PlaySound(Name sound) {}

	virtual bool DrawSelector(Object desc)
	{
		return false;
	}

	virtual void MenuDismissed() {}

	virtual Font PickFont(Font fnt)
	{
		return fnt;
	}
}

class DoomMenuDelegate : MenuDelegateBase
{
}
