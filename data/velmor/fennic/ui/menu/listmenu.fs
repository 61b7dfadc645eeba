// List menus: pictures and texts one below another, chosen with a cursor
// (the main, episode and skill menus).

class ListMenuItem : MenuItemBase
{
	virtual void Drawer(ListMenuDescriptor desc, bool selected) {}

	// Draws a picture or text at 320x200 positions of the menu.
	void DrawTexture(ListMenuDescriptor desc, TextureID tex, double x, double y)
	{
		Screen.DrawTexture(tex, true, x, y, Screen.DrawTag_CleanScale, true);
	}

	void DrawText(ListMenuDescriptor desc, Font fnt, int color, double x, double y, String text)
	{
		Screen.DrawText(fnt, color, x, y, text, Screen.DrawTag_CleanScale, true);
	}
}

class ListMenuItemStaticPatch : ListMenuItem
{
	TextureID mTexture;
	bool mCentered;

	void Init(ListMenuDescriptor desc, double x, double y, TextureID patch, bool centered = false)
	{
		mXpos = x;
		mYpos = y;
		mTexture = patch;
		mCentered = centered;
	}

	override void Drawer(ListMenuDescriptor desc, bool selected)
	{
		if (!mTexture.IsValid())
		{
			return;
		}
		double x = mXpos;
		if (mCentered)
		{
			int w, h;
			[w, h] = TexMan.GetSize(mTexture);
			x -= w / 2;
		}
		DrawTexture(desc, mTexture, x, mYpos);
	}
}

class ListMenuItemStaticPatchCentered : ListMenuItemStaticPatch
{
	void Init(ListMenuDescriptor desc, double x, double y, TextureID patch)
	{
		Super.Init(desc, x, y, patch, true);
	}
}

class ListMenuItemStaticText : ListMenuItem
{
	String mText;
	Font mFont;
	int mColor;
	bool mCentered;

	void Init(ListMenuDescriptor desc, double x, double y, String text, int color = -1)
	{
		mXpos = x;
		mYpos = y;
		mText = text;
		mFont = desc.mFont;
		mColor = color >= 0 ? color : desc.mFontColor;
		mCentered = false;
	}

	void InitDirect(double x, double y, String text, Font font, int color = Font.CR_UNTRANSLATED, bool centered = false)
	{
		mXpos = x;
		mYpos = y;
		mText = text;
		mFont = font;
		mColor = color;
		mCentered = centered;
	}

	override void Drawer(ListMenuDescriptor desc, bool selected)
	{
		if (mText.Length() == 0 || mFont == null)
		{
			return;
		}
		String text = Menu.Localized(mText);
		double x = mXpos;
		if (mCentered)
		{
			x -= mFont.StringWidth(text) / 2;
		}
		DrawText(desc, mFont, mColor, x, mYpos, text);
	}
}

class ListMenuItemStaticTextCentered : ListMenuItemStaticText
{
	void Init(ListMenuDescriptor desc, double x, double y, String text, int color = -1)
	{
		Super.Init(desc, x, y, text, color);
		mCentered = true;
	}
}

// An item the cursor can rest on; it opens its action's menu with its
// parameter when chosen.
class ListMenuItemSelectable : ListMenuItem
{
	int mHotkey;
	int mHeight;
	int mParam;

	protected void InitSelectable(double x, double y, int height, Name childmenu, int param = -1)
	{
		mXpos = x;
		mYpos = y;
		mHeight = height;
		mAction = childmenu;
		mEnabled = true;
		mParam = param;
		mHotkey = 0;
	}

	override bool Selectable()
	{
		return mEnabled && mAction != 'None';
	}

	override bool CheckHotkey(int c)
	{
		return c > 0 && c == mHotkey;
	}

	override bool Activate()
	{
		Menu.SetMenu(mAction, mParam);
		return true;
	}

	override bool, int GetValue(int i)
	{
		return true, mParam;
	}

	override bool SetValue(int i, int value)
	{
		mParam = value;
		return true;
	}

	virtual int GetWidth() { return 1; }
}

class ListMenuItemTextItem : ListMenuItemSelectable
{
	String mText;
	Font mFont;
	int mColor;
	int mColorSelected;

	void Init(ListMenuDescriptor desc, String text, String hotkey, Name child, int param = 0)
	{
		InitSelectable(desc.mXpos, desc.mYpos, desc.mLinespacing, child, param);
		mText = text;
		mFont = desc.mFont;
		mColor = desc.mFontColor;
		mColorSelected = desc.mFontColor2;
		mHotkey = hotkey.Length() > 0 ? hotkey.MakeUpper().CharCodeAt(0) : 0;
	}

	void InitDirect(double x, double y, int height, String hotkey, String text, Font font, int color, int color2, Name child, int param = 0)
	{
		InitSelectable(x, y, height, child, param);
		mText = text;
		mFont = font;
		mColor = color;
		mColorSelected = color2;
		mHotkey = hotkey.Length() > 0 ? hotkey.MakeUpper().CharCodeAt(0) : 0;
	}

	override void Drawer(ListMenuDescriptor desc, bool selected)
	{
		if (mFont == null)
		{
			return;
		}
		DrawText(desc, mFont, selected ? mColorSelected : mColor, mXpos, mYpos, Menu.Localized(mText));
	}

	override int GetWidth()
	{
		return mFont != null ? max(1, mFont.StringWidth(Menu.Localized(mText))) : 1;
	}
}

class ListMenuItemPatchItem : ListMenuItemSelectable
{
	TextureID mTexture;

	void Init(ListMenuDescriptor desc, TextureID patch, String hotkey, Name child, int param = 0)
	{
		InitSelectable(desc.mXpos, desc.mYpos, desc.mLinespacing, child, param);
		mTexture = patch;
		mHotkey = hotkey.Length() > 0 ? hotkey.MakeUpper().CharCodeAt(0) : 0;
	}

	void InitDirect(double x, double y, int height, TextureID patch, String hotkey, Name child, int param = 0)
	{
		InitSelectable(x, y, height, child, param);
		mTexture = patch;
		mHotkey = hotkey.Length() > 0 ? hotkey.MakeUpper().CharCodeAt(0) : 0;
	}

	override void Drawer(ListMenuDescriptor desc, bool selected)
	{
		DrawTexture(desc, mTexture, mXpos, mYpos);
	}

	override int GetWidth()
	{
		int w, h;
		[w, h] = TexMan.GetSize(mTexture);
		return max(1, w);
	}
}

class ListMenu : Menu
{
	ListMenuDescriptor mDesc;
	MenuItemBase mFocusControl;

	virtual void Init(Menu parent = null, ListMenuDescriptor desc = null)
	{
		Super.Init(parent);
		mDesc = desc;
		if (desc != null)
		{
			AnimatedTransition = desc.mAnimatedTransition;
			Animated = desc.mAnimated;
			DontDim = desc.mDontDim;
			DontBlur = desc.mDontBlur;
			if (desc.mSelectedItem < 0 || desc.mSelectedItem >= desc.mItems.Size() || !desc.mItems[desc.mSelectedItem].Selectable())
			{
				desc.mSelectedItem = FirstSelectable();
			}
		}
	}

	int FirstSelectable()
	{
		for (int i = 0; i < mDesc.mItems.Size(); i++)
		{
			if (mDesc.mItems[i].Selectable())
			{
				return i;
			}
		}
		return -1;
	}

	MenuItemBase GetItem(Name name)
	{
		for (int i = 0; i < mDesc.mItems.Size(); i++)
		{
			if (mDesc.mItems[i].mAction == name)
			{
				return mDesc.mItems[i];
			}
		}
		return null;
	}

	// Moves the cursor to the next selectable item in that direction.
	void MoveCursor(int dir)
	{
		int count = mDesc.mItems.Size();
		if (count == 0)
		{
			return;
		}
		int start = mDesc.mSelectedItem;
		int sel = start;
		for (int tries = 0; tries < count; tries++)
		{
			sel += dir;
			if (sel < 0)
			{
				sel = count - 1;
			}
			else if (sel >= count)
			{
				sel = 0;
			}
			if (mDesc.mItems[sel].Selectable())
			{
				mDesc.mSelectedItem = sel;
				return;
			}
		}
	}

	override bool MenuEvent(int mkey, bool fromcontroller)
	{
		if (mDesc == null)
		{
			return Super.MenuEvent(mkey, fromcontroller);
		}
		switch (mkey)
		{
		case MKEY_Up:
			MoveCursor(-1);
			MenuSound('menu/cursor');
			return true;
		case MKEY_Down:
			MoveCursor(1);
			MenuSound('menu/cursor');
			return true;
		case MKEY_Enter:
			if (mDesc.mSelectedItem >= 0 && mDesc.mSelectedItem < mDesc.mItems.Size() && mDesc.mItems[mDesc.mSelectedItem].Activate())
			{
				MenuSound('menu/choose');
			}
			return true;
		default:
			return Super.MenuEvent(mkey, fromcontroller);
		}
	}

	override bool OnUIEvent(UiEvent ev)
	{
		if (mDesc != null && ev.Type == UiEvent_KeyDown && ev.KeyChar > 0)
		{
			int ch = String.CharUpper(ev.KeyChar);
			for (int i = 0; i < mDesc.mItems.Size(); i++)
			{
				if (mDesc.mItems[i].CheckHotkey(ch))
				{
					mDesc.mSelectedItem = i;
					MenuSound('menu/cursor');
					return true;
				}
			}
		}
		return false;
	}

	override void Ticker()
	{
		if (mDesc == null)
		{
			return;
		}
		for (int i = 0; i < mDesc.mItems.Size(); i++)
		{
			mDesc.mItems[i].Ticker();
		}
	}

	override void Drawer()
	{
		if (mDesc == null)
		{
			return;
		}
		for (int i = 0; i < mDesc.mItems.Size(); i++)
		{
			let item = ListMenuItem(mDesc.mItems[i]);
			if (item != null)
			{
				item.Drawer(mDesc, i == mDesc.mSelectedItem);
			}
		}
		if (mDesc.mSelectedItem >= 0 && mDesc.mSelectedItem < mDesc.mItems.Size())
		{
			DrawSelector();
		}
	}

	// The skull beside the chosen item, blinking between its two pictures.
	virtual void DrawSelector()
	{
		let item = mDesc.mItems[mDesc.mSelectedItem];
		if (menuDelegate != null && menuDelegate.DrawSelector(mDesc))
		{
			return;
		}
		TextureID skull = mDesc.mSelector;
		if (!skull.IsValid())
		{
			return;
		}
		if ((MenuTime() % 16) >= 8)
		{
			TextureID alternate = TexMan.CheckForTexture("M_SKULL2", TexMan.Type_MiscPatch);
			if (alternate.IsValid() && TexMan.GetName(skull) ~== "M_SKULL1")
			{
				skull = alternate;
			}
		}
		Screen.DrawTexture(skull, true, item.mXpos + mDesc.mSelectOfsX, item.mYpos + mDesc.mSelectOfsY, Screen.DrawTag_CleanScale, true);
	}
}
