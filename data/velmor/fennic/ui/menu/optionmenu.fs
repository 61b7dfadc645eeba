// Option menus: a title over labelled lines, each showing and changing a
// setting, running a command or opening another menu.

class OptionMenuItem : MenuItemBase
{
	String mLabel;
	bool mCentered;
	// Whether the menu draws at the second set of clean factors, which it
	// falls back to where its lines would not fit the screen at the clean
	// scale; the menu sets it before it draws the line.
	bool mAltScale;

	// Room left of the labels and right of the values, and between a label
	// and its value, in menu units.
	const Margin = 4;
	const ValueGap = 8;

	// The clean factors of either set.
	static int XScale(bool alt) { return alt ? CleanXfac_1 : CleanXfac; }
	static int YScale(bool alt) { return alt ? CleanYfac_1 : CleanYfac; }

	// Text at a screen position, its letters scaled by the set's factors.
	static void DrawScaledText(bool alt, Font fnt, int color, int x, int y, String text)
	{
		Screen.DrawText(fnt, color, x, y, text, Screen.DrawTag_CleanSizeOnly, !alt, Screen.DrawTag_CleanSizeOnlyAlt, alt);
	}

	protected void InitItem(String label, Name command = 'None', bool center = false)
	{
		mLabel = label;
		mAction = command;
		mCentered = center;
		mEnabled = true;
	}

	virtual int Draw(OptionMenuDescriptor desc, int y, int indent, bool selected) { return indent; }

	// The widest value the line shows right of its label, in menu units:
	// the menu makes room for it.
	virtual int ValueWidth() { return 0; }

	override bool Selectable() { return true; }

	int DrawLabel(int indent, int y, int color)
	{
		String label = Menu.Localized(mLabel);
		int w = SmallFont.StringWidth(label) * XScale(mAltScale);
		int x = mCentered ? (Screen.GetWidth() - w) / 2 : indent - w;
		DrawScaledText(mAltScale, SmallFont, color, x, y, label);
		return x;
	}

	// Where the value starts, in screen pixels.
	int ValueLeft(int indent)
	{
		return indent + ValueGap * XScale(mAltScale);
	}

	void DrawValue(int indent, int y, int color, String text)
	{
		DrawScaledText(mAltScale, SmallFont, color, ValueLeft(indent), y, text);
	}

	int LabelColor(bool selected)
	{
		return selected ? OptionMenuSettings.mFontColorSelection : OptionMenuSettings.mFontColor;
	}
}

class OptionMenuItemSubmenu : OptionMenuItem
{
	int mParam;

	void Init(String label, Name command, int param = 0, bool centered = false)
	{
		InitItem(label, command, centered);
		mParam = param;
	}

	override int Draw(OptionMenuDescriptor desc, int y, int indent, bool selected)
	{
		DrawLabel(indent, y, selected ? OptionMenuSettings.mFontColorSelection : OptionMenuSettings.mFontColorMore);
		return indent;
	}

	override bool Activate()
	{
		Menu.MenuSound('menu/choose');
		Menu.SetMenu(mAction, mParam);
		return true;
	}
}

class OptionMenuItemCommand : OptionMenuItemSubmenu
{
	String ccmd;
	// A command of a menu outside the engine's own archive runs as untrusted
	// text; items the engine makes clear it.
	bool mUnsafe;
	bool mCloseOnSelect;

	protected native static void DoCommand(String cmd, bool runUnsafe);

	void Init(String label, Name command, bool centered = false, bool closeonselect = false)
	{
		Super.Init(label, command, 0, centered);
		ccmd = command;
		mCloseOnSelect = closeonselect;
		mUnsafe = true;
	}

	override bool Activate()
	{
		Menu.MenuSound('menu/choose');
		DoCommand(ccmd, mUnsafe);
		if (mCloseOnSelect)
		{
			let current = Menu.GetCurrentMenu();
			if (current != null)
			{
				current.Close();
			}
		}
		return true;
	}
}

// A command that asks first.
class OptionMenuItemSafeCommand : OptionMenuItemCommand
{
	String mPrompt;

	void Init(String label, Name command, String prompt = "")
	{
		Super.Init(label, command);
		mPrompt = prompt;
	}

	override bool MenuEvent(int mkey, bool fromcontroller)
	{
		if (mkey == Menu.MKEY_MBYes)
		{
			DoCommand(ccmd, mUnsafe);
			return true;
		}
		return Super.MenuEvent(mkey, fromcontroller);
	}

	override bool Activate()
	{
		String prompt = mPrompt.Length() > 0 ? Menu.Localized(mPrompt) : StringTable.Localize("$SAFEMESSAGE");
		prompt = prompt .. "\n\n" .. StringTable.Localize("$PRESSYN");
		Menu.StartMessage(prompt, 0);
		return true;
	}
}

class OptionMenuItemStaticText : OptionMenuItem
{
	int mColor;

	void Init(String label, int cr = -1)
	{
		InitItem(label, 'None', true);
		mColor = cr;
	}

	void InitDirect(String label, int cr)
	{
		Init(label, cr);
	}

	override int Draw(OptionMenuDescriptor desc, int y, int indent, bool selected)
	{
		int color = mColor < 0 ? OptionMenuSettings.mFontColorHeader : (mColor == 1 ? OptionMenuSettings.mFontColorHeader : mColor);
		DrawLabel(indent, y, color);
		return -1;
	}

	override bool Selectable() { return false; }
}

// A static line that shows one of two texts.
class OptionMenuItemStaticTextSwitchable : OptionMenuItem
{
	String mAltText;
	int mCurrent;
	int mColor;

	void Init(String label, String label2, Name command, int cr = -1)
	{
		InitItem(label, command, true);
		mAltText = label2;
		mColor = cr;
		mCurrent = 0;
	}

	override int Draw(OptionMenuDescriptor desc, int y, int indent, bool selected)
	{
		String text = Menu.Localized(mCurrent != 0 ? mAltText : mLabel);
		int w = SmallFont.StringWidth(text) * XScale(mAltScale);
		DrawScaledText(mAltScale, SmallFont, mColor < 0 ? OptionMenuSettings.mFontColorHeader : mColor, (Screen.GetWidth() - w) / 2, y, text);
		return -1;
	}

	override bool SetValue(int i, int val)
	{
		if (i == 0)
		{
			mCurrent = val;
			return true;
		}
		return false;
	}

	override bool Selectable() { return false; }
}

// The bases of items that change a setting.
class OptionMenuItemOptionBase : OptionMenuItem
{
	Name mValues;
	CVar mGrayCheck;
	int mCenter;

	protected void InitOption(String label, Name command, Name values, CVar graycheck = null, int center = 0)
	{
		InitItem(label, command);
		mValues = values;
		mGrayCheck = graycheck;
		mCenter = center;
	}

	virtual int GetSelection() { return -1; }
	virtual void SetSelection(int selection) {}

	bool IsGrayed()
	{
		return mGrayCheck != null && !mGrayCheck.GetInt();
	}

	override int Draw(OptionMenuDescriptor desc, int y, int indent, bool selected)
	{
		DrawLabel(indent, y, LabelColor(selected));
		int selection = GetSelection();
		String text = selection >= 0 ? Menu.Localized(OptionValues.GetText(mValues, selection)) : "Unknown";
		DrawValue(indent, y, OptionMenuSettings.mFontColorValue, text);
		return indent;
	}

	// The widest of the choices, so that the layout stays as it is while
	// the player steps through them.
	override int ValueWidth()
	{
		int widest = SmallFont.StringWidth("Unknown");
		int count = OptionValues.GetCount(mValues);
		for (int i = 0; i < count; i++)
		{
			widest = max(widest, SmallFont.StringWidth(Menu.Localized(OptionValues.GetText(mValues, i))));
		}
		return widest;
	}

	override bool MenuEvent(int mkey, bool fromcontroller)
	{
		int count = OptionValues.GetCount(mValues);
		if (count <= 0 || IsGrayed())
		{
			return false;
		}
		int selection = GetSelection();
		if (mkey == Menu.MKEY_Left)
		{
			selection = selection <= 0 ? count - 1 : selection - 1;
		}
		else if (mkey == Menu.MKEY_Right || mkey == Menu.MKEY_Enter)
		{
			selection = selection < 0 || selection >= count - 1 ? 0 : selection + 1;
		}
		else
		{
			return false;
		}
		SetSelection(selection);
		Menu.MenuSound('menu/change');
		return true;
	}

	override bool Activate()
	{
		return MenuEvent(Menu.MKEY_Enter, false);
	}
}

class OptionMenuItemOption : OptionMenuItemOptionBase
{
	CVar mCVar;

	private static native void SetCVarDescription(CVar cv, String label);

	void Init(String label, Name command, Name values, CVar graycheck = null, int center = 0)
	{
		InitOption(label, command, values, graycheck, center);
		mCVar = CVar.FindCVar(mAction);
		if (mCVar != null)
		{
			SetCVarDescription(mCVar, label);
		}
	}

	override int GetSelection()
	{
		if (mCVar == null)
		{
			return -1;
		}
		int count = OptionValues.GetCount(mValues);
		if (count > 0 && OptionValues.GetValue(mValues, 0) == double.max)
		{
			String current = mCVar.GetString();
			for (int i = 0; i < count; i++)
			{
				if (OptionValues.GetTextValue(mValues, i) ~== current)
				{
					return i;
				}
			}
			return -1;
		}
		double value = mCVar.GetFloat();
		for (int i = 0; i < count; i++)
		{
			if (abs(OptionValues.GetValue(mValues, i) - value) < 0.0001)
			{
				return i;
			}
		}
		return -1;
	}

	override void SetSelection(int selection)
	{
		if (mCVar == null || selection < 0)
		{
			return;
		}
		double value = OptionValues.GetValue(mValues, selection);
		if (value == double.max)
		{
			mCVar.SetString(OptionValues.GetTextValue(mValues, selection));
		}
		else if (mCVar.GetRealType() == CVar.CVAR_Int || mCVar.GetRealType() == CVar.CVAR_Bool)
		{
			mCVar.SetInt(int(value));
		}
		else
		{
			mCVar.SetFloat(value);
		}
	}
}

class OptionMenuItemControlBase : OptionMenuItem
{
	KeyBindings mBindings;
	int mInput;
	bool mWaiting;

	void Init(String label, Name command, KeyBindings bindings)
	{
		InitItem(label, command);
		mBindings = bindings;
		mWaiting = false;
	}

	override int Draw(OptionMenuDescriptor desc, int y, int indent, bool selected)
	{
		DrawLabel(indent, y, mWaiting ? OptionMenuSettings.mFontColorHighlight : LabelColor(selected));
		DrawValue(indent, y, OptionMenuSettings.mFontColorValue, KeysText());
		return indent;
	}

	// The keys bound to the control, "---" for none.
	String KeysText()
	{
		if (mBindings != null)
		{
			Array<int> list;
			mBindings.GetAllKeysForCommand(list, mAction);
			if (list.Size() > 0)
			{
				return KeyBindings.NameAllKeys(list);
			}
		}
		return "---";
	}

	override int ValueWidth()
	{
		return SmallFont.StringWidth(KeysText());
	}

	override bool MenuEvent(int mkey, bool fromcontroller)
	{
		if (mkey == Menu.MKEY_Clear && mBindings != null)
		{
			mBindings.UnbindACommand(mAction);
			return true;
		}
		return false;
	}

	override bool Activate()
	{
		Menu.MenuSound('menu/choose');
		mWaiting = true;
		let input = new("EnterKey");
		input.Init(Menu.GetCurrentMenu(), self);
		input.ActivateMenu();
		return true;
	}

	// The key pressed for the control, or 0 when the wait was cancelled.
	void SendKey(int key)
	{
		mWaiting = false;
		if (key != 0 && mBindings != null)
		{
			mBindings.SetBind(key, mAction);
		}
	}
}

// Waits for the key to bind to a control. The engine hands it the next key
// or button raw, untranslated by the menu keys, so that any of them can be
// bound; Escape cancels.
class EnterKey : Menu
{
	// The key code of Escape.
	const EscapeKey = 1;

	OptionMenuItemControlBase mOwner;

	void Init(Menu parent, OptionMenuItemControlBase owner)
	{
		Super.Init(parent);
		mOwner = owner;
		menuactive = Menu.WaitingForKey;
	}

	override bool TranslateKeyboardEvents()
	{
		return false;
	}

	override bool OnInputEvent(InputEvent ev)
	{
		if (ev.Type != InputEvent.Type_KeyDown)
		{
			return true;
		}
		bool cancelled = ev.KeyScan == EscapeKey;
		mOwner.SendKey(cancelled ? 0 : ev.KeyScan);
		MenuSound(cancelled ? 'menu/backup' : 'menu/choose');
		menuactive = Menu.On;
		Close();
		return true;
	}

	override void Drawer()
	{
		if (mParentMenu != null)
		{
			mParentMenu.Drawer();
		}
		Font fnt = SmallFont != null ? SmallFont : NewSmallFont;
		if (fnt == null)
		{
			return;
		}
		String text = String.Format(StringTable.Localize("$PLYRMNU_PRESSKEY"), Menu.Localized(mOwner.mLabel));
		// In the middle of the screen over a dark backing, where the status
		// bar of a game cannot hide it: at the scale of the menu below, or
		// smaller where the prompt would not fit across the screen.
		int scale = OptionMenuItem.XScale(mOwner.mAltScale);
		int width = fnt.StringWidth(text) + 2 * Margin;
		while (scale > 1 && width * scale > Screen.GetWidth())
		{
			scale--;
		}
		int virtualWidth = Screen.GetWidth() / scale;
		int virtualHeight = Screen.GetHeight() / scale;
		int x = (virtualWidth - fnt.StringWidth(text)) / 2;
		int y = (virtualHeight - fnt.GetHeight()) / 2;
		// The virtual screen is stretched over the real one.
		double xstretch = double(Screen.GetWidth()) / virtualWidth;
		double ystretch = double(Screen.GetHeight()) / virtualHeight;
		DrawTextBacking(int((x - Margin) * xstretch), int((y - Margin) * ystretch), int(width * xstretch), int((fnt.GetHeight() + 2 * Margin) * ystretch));
		Screen.DrawText(fnt, OptionMenuSettings.mFontColorHighlight, x, y, text, Screen.DrawTag_VirtualWidth, virtualWidth, Screen.DrawTag_VirtualHeight, virtualHeight);
	}

	// Room around the prompt's text, in its own units.
	const Margin = 6;
}

class OptionMenuItemControl : OptionMenuItemControlBase
{
	void Init(String label, Name command)
	{
		Super.Init(label, command, Bindings);
	}
}

class OptionMenuItemMapControl : OptionMenuItemControlBase
{
	void Init(String label, Name command)
	{
		Super.Init(label, command, AutomapBindings);
	}
}

class OptionMenuSliderBase : OptionMenuItem
{
	double mMin, mMax, mStep;
	int mShowValue;
	CVar mGrayCheck;

	protected void InitSlider(String label, double min, double max, double step, int showval, Name command = 'None', CVar graycheck = null)
	{
		InitItem(label, command);
		mMin = min;
		mMax = max;
		mStep = step;
		mShowValue = showval;
		mGrayCheck = graycheck;
	}

	virtual double GetSliderValue() { return 0; }
	virtual void SetSliderValue(double val) {}
	// Whether the setting holds a value of its own off the track (the menu
	// dim's -1, the game's amount), which the slider names in words.
	virtual bool HasDefaultOffTrack() { return false; }
	virtual bool AtDefaultOffTrack() { return false; }

	// The width of the slider's track, in menu units.
	const TrackWidth = 80;

	override int Draw(OptionMenuDescriptor desc, int y, int indent, bool selected)
	{
		DrawLabel(indent, y, LabelColor(selected));
		double value = GetSliderValue();
		// A track with a thumb where the value lies between the ends.
		int xscale = XScale(mAltScale);
		int yscale = YScale(mAltScale);
		int x = ValueLeft(indent);
		int width = TrackWidth * xscale;
		int height = SmallFont.GetHeight() * yscale;
		int middle = y + height / 2;
		Screen.Clear(x, middle - yscale, x + width, middle + yscale, 0xff707070);
		bool atDefault = AtDefaultOffTrack();
		double fraction = mMax != mMin && !atDefault ? clamp((value - mMin) / (mMax - mMin), 0., 1.) : 0.;
		int thumbWidth = 3 * xscale;
		int thumb = x + int(fraction * (width - thumbWidth));
		Screen.Clear(thumb, y, thumb + thumbWidth, y + height, 0xffe8e8e8);
		if (mShowValue >= 0 || atDefault)
		{
			DrawScaledText(mAltScale, SmallFont, OptionMenuSettings.mFontColorValue, x + width + NumberGap * xscale, y, atDefault ? DefaultText() : NumberText(value));
		}
		return indent;
	}

	static String DefaultText()
	{
		return StringTable.Localize("$OPTVAL_DEFAULT");
	}

	// The room between the track and the number beside it, in menu units.
	const NumberGap = 6;

	String NumberText(double value)
	{
		return mShowValue > 0 ? String.Format(String.Format("%%.%df", mShowValue), value) : String.Format("%d", int(value));
	}

	override int ValueWidth()
	{
		int number = mShowValue < 0 ? 0 : max(SmallFont.StringWidth(NumberText(mMin)), SmallFont.StringWidth(NumberText(mMax)));
		if (HasDefaultOffTrack())
		{
			number = max(number, SmallFont.StringWidth(DefaultText()));
		}
		return number > 0 ? TrackWidth + NumberGap + number : TrackWidth;
	}

	override bool MenuEvent(int mkey, bool fromcontroller)
	{
		if (mGrayCheck != null && !mGrayCheck.GetInt())
		{
			return false;
		}
		double value = GetSliderValue();
		if (mkey == Menu.MKEY_Left)
		{
			value -= mStep;
		}
		else if (mkey == Menu.MKEY_Right)
		{
			value += mStep;
		}
		else
		{
			return false;
		}
		SetSliderValue(clamp(value, min(mMin, mMax), max(mMin, mMax)));
		Menu.MenuSound('menu/change');
		return true;
	}
}

class OptionMenuItemSlider : OptionMenuSliderBase
{
	CVar mCVar;

	void Init(String label, Name command, double min, double max, double step, int showval = 1, CVar graycheck = null)
	{
		InitSlider(label, min, max, step, showval, command, graycheck);
		mCVar = CVar.FindCVar(command);
	}

	override double GetSliderValue()
	{
		return mCVar != null ? mCVar.GetFloat() : 0;
	}

	override void SetSliderValue(double val)
	{
		if (mCVar != null)
		{
			mCVar.SetFloat(val);
		}
	}

	override bool HasDefaultOffTrack()
	{
		if (mCVar == null)
		{
			return false;
		}
		double value = mCVar.GetDefaultFloat();
		return value < min(mMin, mMax) || value > max(mMin, mMax);
	}

	override bool AtDefaultOffTrack()
	{
		return HasDefaultOffTrack() && abs(mCVar.GetFloat() - mCVar.GetDefaultFloat()) < 0.0001;
	}

	// From the default the first step goes to the track's nearer end; a step
	// past that end goes back to the default.
	override bool MenuEvent(int mkey, bool fromcontroller)
	{
		if (HasDefaultOffTrack() && (mGrayCheck == null || mGrayCheck.GetInt()))
		{
			double value = mCVar.GetFloat();
			double fallback = mCVar.GetDefaultFloat();
			bool belowTrack = fallback < min(mMin, mMax);
			// A float setting keeps the end only to its own precision.
			double slack = abs(mStep) / 2;
			bool pastEnd = belowTrack ? (mkey == Menu.MKEY_Left && value <= min(mMin, mMax) + slack) : (mkey == Menu.MKEY_Right && value >= max(mMin, mMax) - slack);
			if (pastEnd)
			{
				if (!AtDefaultOffTrack())
				{
					mCVar.ResetToDefault();
					Menu.MenuSound('menu/change');
				}
				return true;
			}
		}
		return Super.MenuEvent(mkey, fromcontroller);
	}
}

class OptionMenuFieldBase : OptionMenuItem
{
	CVar mCVar;
	CVar mGrayCheck;

	protected void InitField(String label, Name command, CVar graycheck = null)
	{
		InitItem(label, command);
		mCVar = CVar.FindCVar(command);
		mGrayCheck = graycheck;
	}

	virtual String Represent() { return mCVar != null ? mCVar.GetString() : ""; }

	override int Draw(OptionMenuDescriptor desc, int y, int indent, bool selected)
	{
		DrawLabel(indent, y, LabelColor(selected));
		DrawValue(indent, y, OptionMenuSettings.mFontColorValue, Represent());
		return indent;
	}

	override int ValueWidth()
	{
		return SmallFont.StringWidth(Represent());
	}

	override bool, String GetString(int i)
	{
		return i == 0, i == 0 ? Represent() : "";
	}

	override bool SetString(int i, String s)
	{
		if (i == 0 && mCVar != null)
		{
			mCVar.SetString(s);
			return true;
		}
		return false;
	}
}

class OptionMenuItemTextField : OptionMenuFieldBase
{
	// The longest text typed into a field.
	const MaxLength = 64;

	bool mEntering;
	String mInput;

	void Init(String label, Name command, CVar graycheck = null)
	{
		InitField(label, command, graycheck);
	}

	override String Represent()
	{
		if (!mEntering)
		{
			return Super.Represent();
		}
		return mInput .. ((Menu.MenuTime() % 16) < 8 ? "_" : " ");
	}

	override bool Activate()
	{
		if (mCVar == null || (mGrayCheck != null && !mGrayCheck.GetInt()))
		{
			return false;
		}
		mInput = mCVar.GetString();
		mEntering = true;
		Menu.MenuSound('menu/choose');
		return true;
	}

	// Typing while the field is open: Enter keeps the text, Escape drops it.
	bool TakeUIEvent(UiEvent ev)
	{
		if (ev.Type == UiEvent_Char)
		{
			if (ev.KeyChar >= 32 && mInput.CodePointCount() < MaxLength)
			{
				mInput.AppendCharacter(ev.KeyChar);
			}
			return true;
		}
		if (ev.Type == UiEvent_KeyDown || ev.Type == UiEvent_KeyRepeat)
		{
			switch (ev.KeyChar)
			{
			case 8:
				mInput.DeleteLastCharacter();
				break;
			case 13:
				mEntering = false;
				SetString(0, mInput);
				Menu.MenuSound('menu/choose');
				break;
			case 27:
				mEntering = false;
				Menu.MenuSound('menu/backup');
				break;
			}
		}
		return true;
	}
}

class OptionMenuItemNumberField : OptionMenuFieldBase
{
	double mMin, mMax, mStep;

	void Init(String label, Name command, double min = 0, double max = 100, double step = 1, CVar graycheck = null)
	{
		InitField(label, command, graycheck);
		mMin = min;
		mMax = max;
		mStep = step;
	}

	override bool MenuEvent(int mkey, bool fromcontroller)
	{
		if (mCVar == null)
		{
			return false;
		}
		double value = mCVar.GetFloat();
		if (mkey == Menu.MKEY_Left)
		{
			value -= mStep;
		}
		else if (mkey == Menu.MKEY_Right)
		{
			value += mStep;
		}
		else
		{
			return false;
		}
		mCVar.SetFloat(clamp(value, mMin, mMax));
		Menu.MenuSound('menu/change');
		return true;
	}
}

class OptionMenuItemColorPicker : OptionMenuItem
{
	CVar mCVar;

	// Left and right step through these colours: the four of the original
	// network game first, then a spread that tells players apart. Enter
	// opens the picker that mixes any colour.
	static const int Choices[] =
	{
		0x40cf00, 0x6f6fff, 0xbf7b4b, 0xff2f2f,
		0xffff4f, 0xff8f00, 0xff6fff, 0x2fffff,
		0xffffff, 0x9f9f9f, 0x4f4f4f, 0x2f7f2f,
		0x2f2f9f, 0x7f2f7f, 0x7f4f1f, 0xcf9f6f
	};

	void Init(String label, Name command)
	{
		InitItem(label, command);
		mCVar = CVar.FindCVar(command);
	}

	// The colour as 0xRRGGBB.
	int GetColor()
	{
		return mCVar != null ? mCVar.GetInt() & 0xffffff : 0;
	}

	virtual void SetColor(int rgb)
	{
		if (mCVar != null)
		{
			mCVar.SetInt(rgb & 0xffffff);
		}
	}

	override int Draw(OptionMenuDescriptor desc, int y, int indent, bool selected)
	{
		DrawLabel(indent, y, LabelColor(selected));
		if (mCVar != null)
		{
			int h = SmallFont.GetHeight() * YScale(mAltScale);
			int left = ValueLeft(indent);
			Screen.Clear(left, y, left + 3 * h, y + h, GetColor() | 0xff000000);
		}
		return indent;
	}

	// The sample is three times as wide as the text is high.
	override int ValueWidth()
	{
		return 3 * SmallFont.GetHeight();
	}

	override bool MenuEvent(int mkey, bool fromcontroller)
	{
		int step = mkey == Menu.MKEY_Left ? -1 : mkey == Menu.MKEY_Right ? 1 : 0;
		if (step == 0 || mCVar == null)
		{
			return false;
		}
		// From a colour that is not in the list the steps start at its ends.
		int current = GetColor();
		int count = Choices.Size();
		int index = step > 0 ? count - 1 : 0;
		for (int i = 0; i < count; i++)
		{
			if (Choices[i] == current)
			{
				index = i;
				break;
			}
		}
		index = (index + step + count) % count;
		SetColor(Choices[index]);
		Menu.MenuSound('menu/change');
		return true;
	}

	override bool Activate()
	{
		if (mCVar == null)
		{
			return false;
		}
		Menu.MenuSound('menu/choose');
		ColorPickerMenu.Open(self);
		return true;
	}
}

// One of red, green and blue of the colour the picker mixes.
class OptionMenuItemColorChannel : OptionMenuSliderBase
{
	int mChannel;

	void Init(String label, int channel)
	{
		InitSlider(label, 0, 255, 5, 0);
		mChannel = channel;
	}

	override double GetSliderValue()
	{
		let picker = ColorPickerMenu(Menu.GetCurrentMenu());
		return picker != null ? picker.GetChannel(mChannel) : 0;
	}

	override void SetSliderValue(double value)
	{
		let picker = ColorPickerMenu(Menu.GetCurrentMenu());
		if (picker != null)
		{
			picker.SetChannel(mChannel, int(value));
		}
	}
}

// Mixes the colour of a colour item from red, green and blue. Each change
// applies at once; "undocolorpic" puts back the colour the picker opened
// with.
class ColorPickerMenu : OptionMenu
{
	OptionMenuItemColorPicker mOwner;
	int mStartColor;
	int mChannels[3];

	// The two boxes, old colour left and new right, below the lines, in
	// menu units.
	const BoxWidth = 40;
	const BoxHeight = 24;

	static void Open(OptionMenuItemColorPicker owner)
	{
		Menu.SetMenu('ColorPickerMenu', 0);
		let picker = ColorPickerMenu(Menu.GetCurrentMenu());
		if (picker != null)
		{
			picker.mOwner = owner;
			picker.mStartColor = owner.GetColor();
			picker.Split(picker.mStartColor);
		}
	}

	void Split(int rgb)
	{
		mChannels[0] = (rgb >> 16) & 0xff;
		mChannels[1] = (rgb >> 8) & 0xff;
		mChannels[2] = rgb & 0xff;
	}

	int Mixed()
	{
		return (mChannels[0] << 16) | (mChannels[1] << 8) | mChannels[2];
	}

	int GetChannel(int channel)
	{
		return channel >= 0 && channel < 3 ? mChannels[channel] : 0;
	}

	void SetChannel(int channel, int value)
	{
		if (channel < 0 || channel >= 3)
		{
			return;
		}
		mChannels[channel] = clamp(value, 0, 255);
		if (mOwner != null)
		{
			mOwner.SetColor(Mixed());
		}
	}

	override void ResetColor()
	{
		Split(mStartColor);
		if (mOwner != null)
		{
			mOwner.SetColor(mStartColor);
		}
	}

	override void Drawer()
	{
		Super.Drawer();
		int indent = LabelIndent();
		int xscale = OptionMenuItem.XScale(mAltScale);
		int yscale = OptionMenuItem.YScale(mAltScale);
		int w = BoxWidth * xscale;
		int h = BoxHeight * yscale;
		int top = VisBottom + 4 * yscale;
		DrawBox(indent - w - 4 * xscale, top, w, h, mStartColor);
		DrawBox(indent + 4 * xscale, top, w, h, Mixed());
	}

	void DrawBox(int left, int top, int w, int h, int rgb)
	{
		Screen.DrawLineFrame(0xff707070, left - 1, top - 1, w + 2, h + 2);
		Screen.Clear(left, top, left + w, top + h, rgb | 0xff000000);
	}
}

// The submenu of one controller.
class OptionMenuItemJoyConfigMenu : OptionMenuItemSubmenu
{
	JoystickConfig mJoy;

	void Init(String label = "", JoystickConfig joy = null)
	{
		Super.Init(label, "JoystickConfigMenu");
		mJoy = joy;
	}

	override bool Activate()
	{
		JoystickConfigMenu.Open(mJoy);
		return true;
	}
}

class OptionMenu : Menu
{
	OptionMenuDescriptor mDesc;
	// The screen row of the first line drawn.
	int ItemTop;
	int VisBottom;
	bool CanScrollUp;
	bool CanScrollDown;
	// Whether the last frame was drawn at the second set of clean factors,
	// and the widths it was laid out by.
	bool mAltScale;
	int mWidestLabel;
	int mWidestValue;
	int mWidestCentred;
	// What the widths were measured for: the screen's width (-1 once a line's
	// text may have changed), the number of lines, and whether the menu was
	// the one in front. A menu in front of this one may change its texts (a
	// key bound, a choice made in a submenu, the language).
	int mMeasuredWidth;
	int mMeasuredCount;
	bool mMeasuredInFront;

	// The least room between two lines, in menu units.
	const LineGap = 3;

	virtual void Init(Menu parent, OptionMenuDescriptor desc)
	{
		Super.Init(parent);
		mDesc = desc;
		mMeasuredWidth = -1;
		if (desc == null)
		{
			return;
		}
		DontDim = desc.mDontDim;
		DontBlur = desc.mDontBlur;
		AnimatedTransition = desc.mAnimatedTransition;
		Animated = desc.mAnimated;
		if (desc.mSelectedItem < 0 || desc.mSelectedItem >= desc.mItems.Size() || !desc.mItems[desc.mSelectedItem].Selectable())
		{
			desc.mSelectedItem = FirstSelectable();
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

	void MoveCursor(int dir)
	{
		int count = mDesc.mItems.Size();
		int sel = mDesc.mSelectedItem;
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
		// A key may step a value or type into a field.
		mMeasuredWidth = -1;
		if (mDesc == null || mDesc.mItems.Size() == 0)
		{
			return Super.MenuEvent(mkey, fromcontroller);
		}
		int sel = mDesc.mSelectedItem;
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
			if (sel >= 0 && sel < mDesc.mItems.Size())
			{
				mDesc.mItems[sel].Activate();
			}
			return true;
		default:
			if (sel >= 0 && sel < mDesc.mItems.Size() && mDesc.mItems[sel].MenuEvent(mkey, fromcontroller))
			{
				return true;
			}
			return Super.MenuEvent(mkey, fromcontroller);
		}
	}

	// The text field being typed into, if any: it takes the keys raw.
	OptionMenuItemTextField EditedField()
	{
		if (mDesc == null || mDesc.mSelectedItem < 0 || mDesc.mSelectedItem >= mDesc.mItems.Size())
		{
			return null;
		}
		let field = OptionMenuItemTextField(mDesc.mItems[mDesc.mSelectedItem]);
		return field != null && field.mEntering ? field : null;
	}

	override bool TranslateKeyboardEvents()
	{
		return EditedField() == null;
	}

	override bool OnUIEvent(UiEvent ev)
	{
		let field = EditedField();
		if (field != null)
		{
			mMeasuredWidth = -1;
			return field.TakeUIEvent(ev);
		}
		return Super.OnUIEvent(ev);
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

	// Where the labels end and the values begin, in screen pixels, at the
	// menu's scale.
	int LabelIndent()
	{
		return IndentAt(mAltScale);
	}

	// A menu without an Indent of its own centres that line, moved right as
	// far as its widest label needs and back left as far as its widest value
	// needs.
	int IndentAt(bool alt)
	{
		int scale = OptionMenuItem.XScale(alt);
		int width = Screen.GetWidth();
		if (mDesc.mIndent > 0)
		{
			return width / 2 + (mDesc.mIndent - 160) * scale;
		}
		int indent = max(width / 2, (mWidestLabel + 16) * scale);
		indent = min(indent, width - (OptionMenuItem.ValueGap + mWidestValue + OptionMenuItem.Margin) * scale);
		return max(indent, (mWidestLabel + OptionMenuItem.Margin) * scale);
	}

	// The widest label, value and centred line of the menu, in menu units.
	void MeasureLines()
	{
		mWidestLabel = 0;
		mWidestValue = 0;
		mWidestCentred = 0;
		for (int i = 0; i < mDesc.mItems.Size(); i++)
		{
			let item = OptionMenuItem(mDesc.mItems[i]);
			if (item == null)
			{
				continue;
			}
			int label = SmallFont.StringWidth(Menu.Localized(item.mLabel));
			if (item.mCentered)
			{
				mWidestCentred = max(mWidestCentred, label);
			}
			else
			{
				mWidestLabel = max(mWidestLabel, label);
				mWidestValue = max(mWidestValue, item.ValueWidth());
			}
		}
	}

	// Measures the lines again where what they were measured for changed:
	// labels are localized and values worked out only then, not each frame.
	void UpdateMeasurement()
	{
		bool inFront = Menu.GetCurrentMenu() == self;
		int width = Screen.GetWidth();
		if (width == mMeasuredWidth && mDesc.mItems.Size() == mMeasuredCount && inFront && mMeasuredInFront)
		{
			return;
		}
		MeasureLines();
		mMeasuredWidth = width;
		mMeasuredCount = mDesc.mItems.Size();
		mMeasuredInFront = inFront;
	}

	// Whether every line of the menu fits the screen's width at the set's
	// scale, labels and values side by side.
	bool FitsAt(bool alt)
	{
		int scale = OptionMenuItem.XScale(alt);
		int width = Screen.GetWidth();
		int margin = OptionMenuItem.Margin;
		int indent = IndentAt(alt);
		return indent >= (mWidestLabel + margin) * scale &&
			indent + (OptionMenuItem.ValueGap + mWidestValue + margin) * scale <= width &&
			(mWidestCentred + 2 * margin) * scale <= width;
	}

	override void Drawer()
	{
		if (mDesc == null)
		{
			return;
		}
		// The menu grows with the screen as the list menus do, at the clean
		// scale, unless its lines would not fit the screen's width so.
		UpdateMeasurement();
		mAltScale = !FitsAt(false);
		int xscale = OptionMenuItem.XScale(mAltScale);
		int yscale = OptionMenuItem.YScale(mAltScale);
		int y = mDesc.mPosition;
		Font titleFont = mDesc.mFont != null ? mDesc.mFont : BigFont;
		if (y <= 0 && titleFont != null)
		{
			String title = Menu.Localized(mDesc.mTitle);
			if (title.Length() > 0)
			{
				int w = titleFont.StringWidth(title) * xscale;
				OptionMenuItem.DrawScaledText(mAltScale, titleFont, OptionMenuSettings.mTitleColor, (Screen.GetWidth() - w) / 2, 10 * yscale, title);
				y = -y + titleFont.GetHeight();
			}
			else
			{
				y = -y;
			}
		}
		int ytop = y * yscale;
		int indent = LabelIndent();
		int lastRow = Screen.GetHeight() - SmallFont.GetHeight() * yscale;
		// The lines stand the menus' line spacing apart where all of them fit
		// so, else as close as the font's height allows before the menu
		// scrolls.
		int count = mDesc.mItems.Size();
		int lineHeight = OptionMenuSettings.mLinespacing * yscale;
		if (count > 1 && ytop + (count - 1) * lineHeight > lastRow)
		{
			lineHeight = min(lineHeight, (SmallFont.GetHeight() + LineGap) * yscale);
		}
		int sel = mDesc.mSelectedItem;
		// Scroll so that the chosen line shows.
		int visible = max(1, (lastRow - ytop) / max(1, lineHeight));
		int top = mDesc.mScrollTop;
		if (sel >= 0 && sel - mDesc.mScrollPos >= visible)
		{
			mDesc.mScrollPos = sel - visible + 1;
		}
		if (sel >= 0 && sel < mDesc.mScrollPos + top)
		{
			mDesc.mScrollPos = max(0, sel - top);
		}
		int row = ytop;
		ItemTop = ytop;
		for (int i = 0; i < count && row <= lastRow; i++)
		{
			if (i >= top && i < top + mDesc.mScrollPos)
			{
				continue;
			}
			let item = OptionMenuItem(mDesc.mItems[i]);
			if (item != null)
			{
				item.mAltScale = mAltScale;
				int cursorSpace = item.Draw(mDesc, row, indent, i == sel);
				if (i == sel && cursorSpace >= 0 && (MenuTime() % 16) < 8)
				{
					OptionMenuItem.DrawScaledText(mAltScale, ConFont, OptionMenuSettings.mFontColorSelection, cursorSpace - 12 * xscale, row, "\xd");
				}
			}
			row += lineHeight;
		}
		CanScrollUp = mDesc.mScrollPos > 0;
		CanScrollDown = row > lastRow;
		VisBottom = row;
	}
}

// The options menu of one controller: whether it is used, its overall
// sensitivity, and for each of its axes the action it drives, its speed and
// its dead zone. The lines are made anew for the controller it opens with.
class JoystickConfigMenu : OptionMenu
{
	JoystickConfig mJoy;

	// The lines of a controller met before may outlive it: none are kept
	// until Open names the controller.
	override void Init(Menu parent, OptionMenuDescriptor desc)
	{
		Super.Init(parent, desc);
		if (desc != null)
		{
			desc.mItems.Clear();
		}
	}

	static void Open(JoystickConfig joy)
	{
		Menu.SetMenu('JoystickConfigMenu', 0);
		let current = JoystickConfigMenu(Menu.GetCurrentMenu());
		if (current != null)
		{
			current.mJoy = joy;
			current.BuildItems();
		}
	}

	void BuildItems()
	{
		if (mDesc == null || mJoy == null)
		{
			return;
		}
		mDesc.mItems.Clear();
		OptionMenuItemJoyOption(AddLine("OptionMenuItemJoyOption")).InitJoy("$JOYMNU_ENABLED", mJoy, OptionMenuItemJoyOption.Enabled);
		if (mJoy.AllowsEnabledInBackground())
		{
			OptionMenuItemJoyOption(AddLine("OptionMenuItemJoyOption")).InitJoy("$JOYMNU_BACKGROUND", mJoy, OptionMenuItemJoyOption.InBackground);
		}
		OptionMenuItemJoySlider(AddLine("OptionMenuItemJoySlider")).InitJoy("$JOYMNU_SENSITIVITY", mJoy, -1, OptionMenuItemJoySlider.Sensitivity);
		for (int axis = 0; axis < mJoy.GetNumAxes(); axis++)
		{
			OptionMenuItemStaticText(AddLine("OptionMenuItemStaticText")).Init(" ");
			OptionMenuItemStaticText(AddLine("OptionMenuItemStaticText")).Init(mJoy.GetAxisName(axis), 1);
			OptionMenuItemJoyOption(AddLine("OptionMenuItemJoyOption")).InitJoy("$JOYMNU_AXISMAP", mJoy, OptionMenuItemJoyOption.AxisMap, axis);
			OptionMenuItemJoySlider(AddLine("OptionMenuItemJoySlider")).InitJoy("$JOYMNU_AXISSCALE", mJoy, axis, OptionMenuItemJoySlider.AxisScale);
			OptionMenuItemJoySlider(AddLine("OptionMenuItemJoySlider")).InitJoy("$JOYMNU_DEADZONE", mJoy, axis, OptionMenuItemJoySlider.DeadZone);
		}
		mDesc.mScrollPos = 0;
		mDesc.mSelectedItem = FirstSelectable();
	}

	// A line joins the menu as soon as it is made, before the device is
	// asked anything: a collection meanwhile keeps what the menu holds but
	// frees a line that only the script's registers hold.
	private OptionMenuItem AddLine(class<OptionMenuItem> type)
	{
		let line = OptionMenuItem(new(type));
		mDesc.mItems.Push(line);
		return line;
	}
}

// A yes-or-no or the axis action of a controller.
class OptionMenuItemJoyOption : OptionMenuItemOptionBase
{
	enum EWhat
	{
		Enabled,
		InBackground,
		AxisMap,
	};

	JoystickConfig mJoy;
	int mWhat;
	int mAxis;

	OptionMenuItemJoyOption InitJoy(String label, JoystickConfig joy, int what, int axis = 0)
	{
		InitOption(label, 'None', what == AxisMap ? 'JoyAxisMapNames' : 'YesNo');
		mJoy = joy;
		mWhat = what;
		mAxis = axis;
		return self;
	}

	int Current()
	{
		switch (mWhat)
		{
		case Enabled:
			return mJoy.GetEnabled();
		case InBackground:
			return mJoy.GetEnabledInBackground();
		default:
			return mJoy.GetAxisMap(mAxis);
		}
	}

	override int GetSelection()
	{
		int value = Current();
		int count = OptionValues.GetCount(mValues);
		for (int i = 0; i < count; i++)
		{
			if (OptionValues.GetValue(mValues, i) == value)
			{
				return i;
			}
		}
		return -1;
	}

	override void SetSelection(int selection)
	{
		int value = int(OptionValues.GetValue(mValues, selection));
		switch (mWhat)
		{
		case Enabled:
			mJoy.SetEnabled(value != 0);
			break;
		case InBackground:
			mJoy.SetEnabledInBackground(value != 0);
			break;
		default:
			mJoy.SetAxisMap(mAxis, value);
			break;
		}
	}
}

// The sensitivity, or the speed or dead zone of one axis, of a controller.
// A negative speed turns the axis round.
class OptionMenuItemJoySlider : OptionMenuSliderBase
{
	enum EWhat
	{
		Sensitivity,
		AxisScale,
		DeadZone,
	};

	JoystickConfig mJoy;
	int mWhat;
	int mAxis;

	OptionMenuItemJoySlider InitJoy(String label, JoystickConfig joy, int axis, int what)
	{
		switch (what)
		{
		case Sensitivity:
			InitSlider(label, 0, 2, 0.1, 1);
			break;
		case AxisScale:
			InitSlider(label, -4, 4, 0.1, 1);
			break;
		default:
			InitSlider(label, 0, 0.9, 0.05, 2);
			break;
		}
		mJoy = joy;
		mWhat = what;
		mAxis = axis;
		return self;
	}

	override double GetSliderValue()
	{
		switch (mWhat)
		{
		case Sensitivity:
			return mJoy.GetSensitivity();
		case AxisScale:
			return mJoy.GetAxisScale(mAxis);
		default:
			return mJoy.GetAxisDeadZone(mAxis);
		}
	}

	override void SetSliderValue(double value)
	{
		switch (mWhat)
		{
		case Sensitivity:
			mJoy.SetSensitivity(value);
			break;
		case AxisScale:
			mJoy.SetAxisScale(mAxis, value);
			break;
		default:
			mJoy.SetAxisDeadZone(mAxis, value);
			break;
		}
	}
}

// A controller as the joystick menus see it.
struct JoystickConfig native ui
{
	native float GetSensitivity();
	native void SetSensitivity(float scale);
	native float GetAxisScale(int axis);
	native void SetAxisScale(int axis, float scale);
	native float GetAxisDeadZone(int axis);
	native void SetAxisDeadZone(int axis, float zone);
	native int GetAxisMap(int axis);
	native void SetAxisMap(int axis, int gameaxis);
	native String GetName();
	native String GetAxisName(int axis);
	native int GetNumAxes();
	native bool GetEnabled();
	native void SetEnabled(bool enabled);
	native bool AllowsEnabledInBackground();
	native bool GetEnabledInBackground();
	native void SetEnabledInBackground(bool enabled);
}
