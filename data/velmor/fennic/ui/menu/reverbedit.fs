// The reverb editor: the environment being edited, its values as sliders and
// switches, and the menus that choose, create and save environments.

class ReverbEdit : OptionMenu
{
	// Field indices run over the REVERBS keywords in their table order:
	// 0 Environment to 28 Density, then the eight flags 29 to 36.
	native static double GetValue(int index);
	native static double SetValue(int index, double value);
	// Whether the environment being edited is built in: those keep their
	// values.
	native static bool GrayCheck();
	native static String, int GetSelectedEnvironment();
	native static void FillSelectMenu(String ccmd, OptionMenuDescriptor desc);
	native static void FillSaveMenu(OptionMenuDescriptor desc);
	native static bool GetSaveSelection(int index);
	native static void ToggleSaveSelection(int index);
}

// The environments to edit, one command item each.
class ReverbSelectMenu : OptionMenu
{
	override void Init(Menu parent, OptionMenuDescriptor desc)
	{
		ReverbEdit.FillSelectMenu("selectenvironment", desc);
		Super.Init(parent, desc);
	}
}

// The environments that can be saved, each with its switch.
class ReverbSaveMenu : OptionMenu
{
	override void Init(Menu parent, OptionMenuDescriptor desc)
	{
		ReverbEdit.FillSaveMenu(desc);
		Super.Init(parent, desc);
	}
}

// Opens the list of environments and shows the one being edited.
class OptionMenuItemReverbSelect : OptionMenuItemSubmenu
{
	override int Draw(OptionMenuDescriptor desc, int y, int indent, bool selected)
	{
		DrawLabel(indent, y, selected ? OptionMenuSettings.mFontColorSelection : OptionMenuSettings.mFontColorMore);
		DrawValue(indent, y, OptionMenuSettings.mFontColorValue, EnvironmentText());
		return indent;
	}

	String EnvironmentText()
	{
		String name;
		int id;
		[name, id] = ReverbEdit.GetSelectedEnvironment();
		return id < 0 ? "---" : String.Format("(%d, %d) %s", id >> 8, id & 255, name);
	}

	override int ValueWidth()
	{
		return SmallFont.StringWidth(EnvironmentText());
	}
}

// A flag of the environment being edited.
class OptionMenuItemReverbOption : OptionMenuItemOptionBase
{
	int mValIndex;

	void Init(String label, int valindex, Name values)
	{
		InitOption(label, 'None', values);
		mValIndex = valindex;
	}

	override int GetSelection()
	{
		return ReverbEdit.GetValue(mValIndex) != 0 ? 1 : 0;
	}

	override void SetSelection(int selection)
	{
		ReverbEdit.SetValue(mValIndex, selection);
	}

	override bool MenuEvent(int mkey, bool fromcontroller)
	{
		return !ReverbEdit.GrayCheck() && Super.MenuEvent(mkey, fromcontroller);
	}
}

// A value of the environment being edited.
class OptionMenuItemSliderReverbEditOption : OptionMenuSliderBase
{
	int mValIndex;

	void Init(String label, double min, double max, double step, int showval, int valindex)
	{
		InitSlider(label, min, max, step, showval);
		mValIndex = valindex;
	}

	override double GetSliderValue()
	{
		return ReverbEdit.GetValue(mValIndex);
	}

	override void SetSliderValue(double val)
	{
		ReverbEdit.SetValue(mValIndex, val);
	}

	override bool MenuEvent(int mkey, bool fromcontroller)
	{
		return !ReverbEdit.GrayCheck() && Super.MenuEvent(mkey, fromcontroller);
	}
}

// Whether savereverbs writes one environment of the save list.
class OptionMenuItemReverbSaveSelect : OptionMenuItemOptionBase
{
	int mValIndex;

	void Init(String label, int index, Name values)
	{
		InitOption(label, 'None', values);
		mValIndex = index;
	}

	override int GetSelection()
	{
		return ReverbEdit.GetSaveSelection(mValIndex) ? 1 : 0;
	}

	override void SetSelection(int selection)
	{
		if ((selection != 0) != ReverbEdit.GetSaveSelection(mValIndex))
		{
			ReverbEdit.ToggleSaveSelection(mValIndex);
		}
	}
}
