// The least menu classes the menu tests compile over the base package: the
// native bases with the fields and natives they declare, menus whose
// virtuals count their calls in `log` (one digit per call, see each class),
// a delegate, and the items the engine makes or filters.

struct UiEvent native ui
{
	native readonly int Type;
	native readonly int KeyChar;
}

struct InputEvent native play
{
}

struct CVar native
{
}

struct KeyBindings native
{
}

struct JoystickConfig native ui
{
	native float GetAxisScale(int axis);
	native int GetNumAxes();
}

struct Font native
{
}

struct PlayerClass native
{
}

class Menu : Object native ui
{
	native Menu mParentMenu;
	native bool DontDim;
	native bool DontBlur;
	native bool Animated;
	native bool AnimatedTransition;
	native static void SetMenu(Name mnu, int param = 0);
	native static void StartMessage(String msg, int mode = 0, Name command = 'None');
	native void Close();

	// Menu keys received, in order, each as its digit.
	String keys;
	int ticks;
	int draws;
	int returns;
	int uiEvents;
	int inputEvents;
	bool translate;

	void Init(Menu parent)
	{
		mParentMenu = parent;
		translate = true;
	}

	virtual bool MenuEvent(int mkey, bool fromcontroller)
	{
		keys = keys .. mkey;
		return true;
	}

	virtual bool OnUIEvent(UiEvent ev)
	{
		uiEvents++;
		return true;
	}

	virtual bool OnInputEvent(InputEvent ev)
	{
		inputEvents++;
		return true;
	}

	virtual void Ticker() { ticks++; }
	virtual void Drawer() { draws++; }
	virtual void OnReturn() { returns++; }
	virtual bool TranslateKeyboardEvents() { return translate; }
	virtual void ResetColor() {}
}

class MenuDescriptor : Object native ui
{
	native Name mMenuName;
	native Array<MenuItemBase> mItems;
}

class ListMenuDescriptor : MenuDescriptor native
{
	native int mSelectedItem;
	native double mYpos;
	native int mLinespacing;
}

class OptionMenuDescriptor : MenuDescriptor native
{
	native int mSelectedItem;
}

class ImageScrollerDescriptor : MenuDescriptor native
{
}

class MenuItemBase : Object native ui
{
	native double mXpos;
	native double mYpos;
	native Name mAction;
	native int mEnabled;

	// The last SetValue(0, ...), and how often Activate ran.
	int value0;
	int activations;

	virtual bool Activate()
	{
		activations++;
		return true;
	}

	virtual bool SetValue(int i, int value)
	{
		if (i == 0)
		{
			value0 = value;
		}
		return true;
	}

	virtual bool, int GetValue(int i) { return true, value0; }
}

class ListMenu : Menu
{
	ListMenuDescriptor mDesc;

	void Init(Menu parent, ListMenuDescriptor desc)
	{
		Super.Init(parent);
		mDesc = desc;
	}
}

class OptionMenu : Menu
{
	OptionMenuDescriptor mDesc;

	void Init(Menu parent, OptionMenuDescriptor desc)
	{
		Super.Init(parent);
		mDesc = desc;
	}
}

class ImageScrollerMenu : Menu
{
	void Init(Menu parent, ImageScrollerDescriptor desc)
	{
		Super.Init(parent);
	}
}

class GenericMenu : Menu
{
}

class SlidingMenu : ListMenu
{
	void Init(Menu parent, ListMenuDescriptor desc)
	{
		Super.Init(parent, desc);
		AnimatedTransition = true;
	}
}

class NotAListMenu : OptionMenu
{
}

class MessageBoxMenu : Menu
{
	String text;
	int mode;
	Name boxAction;
	voidptr handler;

	private native static void CallHandler(voidptr hnd);

	virtual void Init(Menu parent, String message, int messagemode, bool playsound = false, Name cmd = 'None', voidptr nativeHandler = null)
	{
		Super.Init(parent);
		text = message;
		mode = messagemode;
		boxAction = cmd;
		handler = nativeHandler;
	}

	// Enter answers yes.
	override bool MenuEvent(int mkey, bool fromcontroller)
	{
		if (mkey == 6)
		{
			voidptr h = handler;
			Close();
			if (h != null)
			{
				CallHandler(h);
			}
			else if (boxAction != 'None')
			{
				SetMenu(boxAction, 0);
			}
		}
		return true;
	}
}

class JoystickConfigMenu : OptionMenu
{
	JoystickConfig mJoy;
}

class MenuDelegateBase ui
{
}

class ListMenuItem : MenuItemBase
{
}

class ListMenuItemSelectable : ListMenuItem
{
	int mParam;
}

class ListMenuItemStaticPatch : ListMenuItem
{
	void Init(ListMenuDescriptor desc, double x, double y, TextureID patch)
	{
		mXpos = x;
		mYpos = y;
	}
}

class ListMenuItemStaticText : ListMenuItem
{
	String mText;
	int mColor;

	void Init(ListMenuDescriptor desc, double x, double y, String text, int color = -1)
	{
		mXpos = x;
		mYpos = y;
		mText = text;
		mColor = color;
	}

	void InitDirect(double x, double y, String text, Font font, int color = 11, bool centered = false)
	{
		mText = text;
	}
}

class ListMenuItemTextItem : ListMenuItemSelectable
{
	String mText;
	String mHotkey;

	void Init(ListMenuDescriptor desc, String text, String hotkey, Name child, int param = 0)
	{
		mXpos = 10;
		mYpos = desc.mYpos;
		mText = text;
		mHotkey = hotkey;
		mAction = child;
		mParam = param;
	}

	void InitDirect(double x, double y, int height, String hotkey, String text, Font font, int color, int color2, Name child, int param = 0)
	{
		mXpos = x;
		mYpos = y;
		mText = text;
		mHotkey = hotkey;
		mAction = child;
		mParam = param;
	}
}

class ListMenuItemPatchItem : ListMenuItemSelectable
{
	void InitDirect(double x, double y, int height, TextureID patch, String hotkey, Name child, int param = 0)
	{
		mXpos = x;
		mYpos = y;
		mAction = child;
		mParam = param;
	}
}

// Reads a colour argument the way an item with an int colour does.
class ListMenuItemColored : ListMenuItem
{
	int mColor;

	void Init(int color)
	{
		mColor = color;
	}
}

class OptionMenuItem : MenuItemBase
{
	String mLabel;
}

class OptionMenuItemStaticText : OptionMenuItem
{
	int mColor;

	void Init(String label, int cr = -1)
	{
		mLabel = label;
		mColor = cr;
	}
}

class OptionMenuItemStaticTextSwitchable : OptionMenuItem
{
	void Init(String label, String label2, Name command, int cr = -1)
	{
		mLabel = label;
		mAction = command;
	}
}

class OptionMenuItemSubmenu : OptionMenuItem
{
	int mParam;

	void Init(String label, Name command, int param = 0, bool centered = false)
	{
		mLabel = label;
		mAction = command;
		mParam = param;
	}
}

class OptionMenuItemCommand : OptionMenuItemSubmenu
{
	bool mUnsafe;

	void Init(String label, Name command, bool centered = false, bool closeonselect = false)
	{
		Super.Init(label, command, 0, centered);
		mUnsafe = true;
	}
}

class OptionMenuItemSafeCommand : OptionMenuItemCommand
{
}

class OptionMenuItemControlBase : OptionMenuItem
{
	void Init(String label, Name command, KeyBindings bindings)
	{
		mLabel = label;
		mAction = command;
	}
}

class OptionMenuItemControl : OptionMenuItemControlBase
{
	void Init(String label, Name command)
	{
		mLabel = label;
		mAction = command;
	}
}

class OptionMenuItemOptionBase : OptionMenuItem
{
}

class OptionMenuItemOption : OptionMenuItemOptionBase
{
	int mColor;

	void Init(String label, Name command, Name values, CVar graycheck = null, int center = 0)
	{
		mLabel = label;
		mAction = command;
		mColor = center;
	}
}

class OptionMenuItemFloat : OptionMenuItem
{
	double mNumber;

	void Init(String label, double number)
	{
		mLabel = label;
		mNumber = number;
	}
}

class OptionMenuItemJoyConfigMenu : OptionMenuItemSubmenu
{
	JoystickConfig mJoy;

	void Init(String label, JoystickConfig joy)
	{
		mLabel = label;
		mAction = 'JoystickConfigMenu';
		mJoy = joy;
	}
}

// Calls a joystick native with a script-chosen axis.
class JoystickProbe ui
{
	static double ScaleOf(JoystickConfig joy, int axis)
	{
		return joy.GetAxisScale(axis);
	}
}

class PlayerMenu : Menu
{
	native static void ColorChanged(int red, int green, int blue);
	native static void TeamChanged(int sel);
	native static void GenderChanged(int sel);
}

class NewPlayerMenu : PlayerMenu
{
	native static void UpdateSkinOptions(PlayerClass cls);
}

// The conversation menu's least form: it keeps the reply it was asked to
// preselect and answers a vertical position of 30 plus that reply; a shop
// is one kind of it.
class ConversationMenu : Menu
{
	int preselected;

	virtual int Init(voidptr page, voidptr player, int activeReply)
	{
		preselected = activeReply;
		return 30 + activeReply;
	}
}

class ShopMenu : ConversationMenu
{
	override int Init(voidptr page, voidptr player, int activeReply)
	{
		Super.Init(page, player, activeReply);
		return 50;
	}
}
