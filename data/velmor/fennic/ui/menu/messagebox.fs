// Message boxes: a text over the scene, dismissed by any key (mode 1) or
// answered yes or no (mode 0). A yes runs the engine's handler, opens the
// action's menu, or tells the menu below.

class MessageBoxMenu : Menu
{
	BrokenLines mMessage;
	Font mFont;
	int mTextColor;
	int mMessageMode;
	int messageSelection;
	Name mAction;
	voidptr Handler;

	private native static void CallHandler(voidptr hnd);

	virtual void Init(Menu parent, String message, int messagemode, bool playsound = false, Name cmd = 'None', voidptr native_handler = null)
	{
		Super.Init(parent);
		mAction = cmd;
		Handler = native_handler;
		mMessageMode = messagemode;
		messageSelection = 0;
		DontDim = false;
		// A question is the game's, in its own font; a notice (the start's
		// unusable folders, a savegame that cannot be read) is written as the
		// notices at the top of the screen are.
		mFont = SmallFont != null ? SmallFont : NewSmallFont;
		mTextColor = Font.CR_UNTRANSLATED;
		if (messagemode == 1)
		{
			if (AlternativeSmallFont != null)
			{
				mFont = AlternativeSmallFont;
			}
			let noticeColor = CVar.FindCVar('msg2color');
			if (noticeColor != null)
			{
				mTextColor = noticeColor.GetInt();
			}
		}
		if (mFont != null)
		{
			mMessage = mFont.BreakLines(Menu.Localized(message), 300);
		}
		if (playsound)
		{
			MenuSound('menu/prompt');
		}
	}

	// Room between two lines and around the text, in menu units.
	const LineGap = 2;
	const Margin = 6;

	override void Drawer()
	{
		if (mMessage == null)
		{
			return;
		}
		int lineHeight = mFont.GetHeight() + LineGap;
		int count = mMessage.Count();
		String yes = StringTable.Localize("$TXT_YES");
		String no = StringTable.Localize("$TXT_NO");
		// A question's answers follow a blank line.
		int rows = mMessageMode == 0 ? count + 3 : count;
		int width = 0;
		for (int i = 0; i < count; i++)
		{
			width = max(width, mMessage.StringWidth(i));
		}
		if (mMessageMode == 0)
		{
			width = max(width, max(mFont.StringWidth(yes), mFont.StringWidth(no)));
		}
		int height = rows * lineHeight - LineGap;
		int y = 100 - height / 2;
		int left = CleanScreenX(160 - width / 2 - Margin);
		int top = CleanScreenY(y - Margin);
		DrawTextBacking(left, top, CleanScreenX(160 + (width + 1) / 2 + Margin) - left, CleanScreenY(y + height + Margin) - top);
		for (int i = 0; i < count; i++)
		{
			Screen.DrawText(mFont, mTextColor, 160 - mMessage.StringWidth(i) / 2, y, mMessage.StringAt(i), Screen.DrawTag_CleanScale, true);
			y += lineHeight;
		}
		if (mMessageMode == 0)
		{
			y += lineHeight;
			Screen.DrawText(mFont, messageSelection == 0 ? OptionMenuSettings.mFontColorSelection : mTextColor, 160 - mFont.StringWidth(yes) / 2, y, yes, Screen.DrawTag_CleanScale, true);
			Screen.DrawText(mFont, messageSelection == 1 ? OptionMenuSettings.mFontColorSelection : mTextColor, 160 - mFont.StringWidth(no) / 2, y + lineHeight, no, Screen.DrawTag_CleanScale, true);
		}
	}

	virtual void HandleResult(bool res)
	{
		if (!res)
		{
			CloseSound();
			Close();
			return;
		}
		if (Handler != null)
		{
			Close();
			CallHandler(Handler);
			return;
		}
		if (mAction != 'None')
		{
			Close();
			Menu.SetMenu(mAction, 0);
			return;
		}
		let parent = mParentMenu;
		Close();
		if (parent != null)
		{
			parent.MenuEvent(MKEY_MBYes, false);
		}
	}

	void CloseSound()
	{
		MenuSound(GetCurrentMenu() != self ? 'menu/clear' : 'menu/dismiss');
	}

	override bool OnUIEvent(UiEvent ev)
	{
		if (ev.Type != UiEvent_KeyDown)
		{
			return false;
		}
		if (mMessageMode == 1)
		{
			Close();
			CloseSound();
			return true;
		}
		int ch = String.CharLower(ev.KeyChar);
		if (ch == 121)
		{
			HandleResult(true);
			return true;
		}
		if (ch == 110)
		{
			HandleResult(false);
			return true;
		}
		return false;
	}

	override bool MenuEvent(int mkey, bool fromcontroller)
	{
		if (mMessageMode == 1)
		{
			if (mkey == MKEY_Enter || mkey == MKEY_Back)
			{
				Close();
				CloseSound();
			}
			return true;
		}
		if (mkey == MKEY_Up || mkey == MKEY_Down)
		{
			messageSelection = !messageSelection;
			MenuSound('menu/cursor');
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

// The help screens: the game's help pictures, one per Enter.
class ReadThisMenu : GenericMenu
{
	int mScreen;

	override void Init(Menu parent)
	{
		Super.Init(parent);
		mScreen = 1;
	}

	override void Drawer()
	{
		String name = mScreen == 1 ? "HELP1" : "HELP2";
		TextureID tex = TexMan.CheckForTexture(name, TexMan.Type_MiscPatch);
		if (!tex.IsValid())
		{
			tex = TexMan.CheckForTexture(mScreen == 1 ? "HELP" : "CREDIT", TexMan.Type_MiscPatch);
		}
		if (tex.IsValid())
		{
			Screen.DrawTexture(tex, false, 0, 0, Screen.DrawTag_FillScreen, true);
		}
	}

	override bool MenuEvent(int mkey, bool fromcontroller)
	{
		if (mkey == MKEY_Enter)
		{
			MenuSound('menu/choose');
			mScreen++;
			if (mScreen > 2)
			{
				Close();
			}
			return true;
		}
		return Super.MenuEvent(mkey, fromcontroller);
	}
}

// Pages of pictures or texts turned with the arrow keys.
class ImageScrollerPage : MenuItemBase
{
	virtual void Drawer(bool selected) {}
}

class ImageScrollerPageImageItem : ImageScrollerPage
{
	TextureID mTexture;

	void Init(ImageScrollerDescriptor desc, String patch)
	{
		mTexture = TexMan.CheckForTexture(patch, TexMan.Type_MiscPatch);
	}

	override void Drawer(bool selected)
	{
		Screen.DrawTexture(mTexture, true, 0, 0, Screen.DrawTag_FillScreen, true);
	}
}

class ImageScrollerMenu : Menu
{
	ImageScrollerDescriptor mDesc;
	int index;

	virtual void Init(Menu parent, ImageScrollerDescriptor desc)
	{
		Super.Init(parent);
		mDesc = desc;
		index = 0;
		if (desc != null)
		{
			AnimatedTransition = desc.mAnimatedTransition;
			Animated = desc.mAnimated;
			DontDim = desc.mDontDim;
			DontBlur = desc.mDontBlur;
		}
	}

	override bool MenuEvent(int mkey, bool fromcontroller)
	{
		int count = mDesc != null ? mDesc.mItems.Size() : 0;
		if (mkey == MKEY_Left && index > 0)
		{
			index--;
			MenuSound('menu/choose');
			return true;
		}
		if ((mkey == MKEY_Right || mkey == MKEY_Enter) && index < count - 1)
		{
			index++;
			MenuSound('menu/choose');
			return true;
		}
		if (mkey == MKEY_Enter)
		{
			Close();
			return true;
		}
		return Super.MenuEvent(mkey, fromcontroller);
	}

	override void Drawer()
	{
		if (mDesc != null && index < mDesc.mItems.Size())
		{
			let page = ImageScrollerPage(mDesc.mItems[index]);
			if (page != null)
			{
				page.Drawer(false);
			}
		}
	}
}
