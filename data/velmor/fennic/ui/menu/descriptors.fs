// What MENUDEF says of each menu, as the menus read it.

class MenuDescriptor : Object native ui
{
	native Name mMenuName;
	native String mNetgameMessage;
	native Class<Menu> mClass;
	native Array<MenuItemBase> mItems;

	native static MenuDescriptor GetDescriptor(Name n);
}

class ListMenuDescriptor : MenuDescriptor native
{
	native int mSelectedItem;
	native double mSelectOfsX;
	native double mSelectOfsY;
	native TextureID mSelector;
	native int mDisplayTop;
	native double mXpos;
	native double mYpos;
	native int mWLeft;
	native int mWRight;
	native int mLinespacing;
	native int mAutoselect;
	native Font mFont;
	native int mFontColor;
	native int mFontColor2;
	native bool mCenter;
	native bool mCenterText;
	native bool mAnimated;
	native bool mAnimatedTransition;
	native bool mDontDim;
	native bool mDontBlur;
	native int mVirtWidth;
	native int mVirtHeight;

	native void Reset();
}

class OptionMenuDescriptor : MenuDescriptor native
{
	native String mTitle;
	native int mSelectedItem;
	native int mDrawTop;
	native int mScrollTop;
	native int mScrollPos;
	native int mIndent;
	native int mPosition;
	native bool mDontDim;
	native bool mDontBlur;
	native bool mAnimatedTransition;
	native bool mAnimated;
	native Font mFont;
}

class ImageScrollerDescriptor : MenuDescriptor native
{
	native TextureID textBackground;
	native Color textBackgroundBrightness;
	native Font textFont;
	native double textScale;
	native bool mAnimatedTransition;
	native bool mAnimated;
	native bool mDontDim;
	native bool mDontBlur;
	native int virtWidth;
	native int virtHeight;
}

struct OptionMenuSettingsData native
{
	native int mTitleColor;
	native int mFontColor;
	native int mFontColorValue;
	native int mFontColorMore;
	native int mFontColorHeader;
	native int mFontColorHighlight;
	native int mFontColorSelection;
	native int mLinespacing;
}

// The named lists of choices option items show.
struct OptionValues native
{
	native static int GetCount(Name group);
	native static double GetValue(Name group, int index);
	native static String GetTextValue(Name group, int index);
	native static String GetText(Name group, int index);
}

// The base of every item: where it is and what it does.
class MenuItemBase : Object native ui
{
	native double mXpos;
	native double mYpos;
	native Name mAction;
	native int mEnabled;

	virtual bool Activate() { return false; }
	virtual bool SetString(int i, String s) { return false; }
	virtual bool, String GetString(int i) { return false, ""; }
	virtual bool SetValue(int i, int value) { return false; }
	virtual bool, int GetValue(int i) { return false, 0; }
	virtual void Ticker() {}
	virtual bool Selectable() { return false; }
	virtual bool MenuEvent(int mkey, bool fromcontroller) { return false; }
	virtual bool CheckHotkey(int c) { return false; }
	virtual void OnMenuCreated() {}
	virtual void Enable(bool on) { mEnabled = on; }
	void SetPos(double x, double y) { mXpos = x; mYpos = y; }
}
