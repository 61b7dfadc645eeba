// The menus only the running system can fill: the sound-font and bank
// choices of the advanced sound options, and the device lists.

#include <cstdio>

#include "common/audio/music/instrument_banks.h"
#include "common/audio/music/music_settings.h"
#include "common/audio/music/soundfonts.h"
#include "common/audio/sound/al_option_lists.h"
#include "console/quoted_argument.h"
#include "objects/garbage_collector.h"
#include "ui/menu/menu_descriptor.h"
#include "ui/menu/menu_item.h"
#include "ui/option_values.h"
#include "ui/menu/sound_font_list.h"

namespace
{
void AddCommand(DOptionMenuDescriptor* menu, const FString& label, const FString& command)
{
	DMenuItemBase* item = CreateOptionMenuItemCommand(label.GetChars(), FName(command.GetChars()), true);
	menu->mItems.Push(item);
	GC::WriteBarrier(menu, item);
}
} // namespace

FString SoundFontCommand(const char* variable, const FString& name)
{
	FString quoted;
	if (!C_QuoteArgument(name.GetChars(), quoted))
	{
		return FString();
	}
	FString command = variable;
	command += " ";
	command += quoted;
	return command;
}

void M_CreateMenus()
{
	auto* advanced = dynamic_cast<DOptionMenuDescriptor*>(GetMenuDescriptor(FName("AdvSoundOptions")));
	const TArray<FSoundFontInfo> fonts = M_GetSoundFonts();
	struct FontMenu
	{
		const char* menu;
		int mask;
		const char* variable;
	};
	static const FontMenu fontMenus[] = {
		{"GusConfigMenu", 2, "midi_config"},
		{"WildMidiConfigMenu", 2, "wildmidi_config"},
		{"TimidityConfigMenu", 3, "timidity_config"},
		{"FluidPatchsetMenu", 1, "fluid_patchset"},
		{"ADLMIDICustomBanksMenu", 4, "adl_custom_bank"},
		{"OPNMIDICustomBanksMenu", 8, "opn_custom_bank"},
	};
	for (const FontMenu& entry : fontMenus)
	{
		auto* menu = dynamic_cast<DOptionMenuDescriptor*>(GetMenuDescriptor(FName(entry.menu)));
		if (menu == nullptr)
		{
			continue;
		}
		if (fonts.Size() > 0)
		{
			for (const FSoundFontInfo& font : fonts)
			{
				if ((font.kind & entry.mask) == 0)
				{
					continue;
				}
				const FString command = SoundFontCommand(entry.variable, font.name);
				if (command.IsEmpty())
				{
					continue;
				}
				FString label = font.name;
				label.ReplaceChars('_', ' ');
				AddCommand(menu, label, command);
			}
		}
		else if (advanced != nullptr)
		{
			for (unsigned i = 0; i < advanced->mItems.Size(); i++)
			{
				if (advanced->mItems[i]->mAction == FName(entry.menu))
				{
					advanced->mItems.Delete(i);
					break;
				}
			}
		}
	}
	if (auto* banks = dynamic_cast<DOptionMenuDescriptor*>(GetMenuDescriptor(FName("ADLBankMenu"))))
	{
		const TArray<FString> names = GetADLBankNames();
		for (unsigned i = 0; i < names.Size(); i++)
		{
			char command[32];
			snprintf(command, sizeof(command), "adl_bank %u", i);
			AddCommand(banks, names[i], command);
		}
	}
	if (FOptionValues* devices = GetOptionValues(FName("Mididevices")))
	{
		I_BuildMIDIMenuList(devices);
	}
	if (FOptionValues* devices = GetOptionValues(FName("Aldevices")))
	{
		I_BuildALDeviceList(devices);
	}
	if (FOptionValues* resamplers = GetOptionValues(FName("Alresamplers")))
	{
		I_BuildALResamplersList(resamplers);
	}
}

TArray<FSoundFontInfo> M_GetSoundFonts()
{
	// A copy: the menus keep their list while the manager's may be scanned
	// again.
	TArray<FSoundFontInfo> fonts;
	for (const FSoundFontEntry& entry : sfmanager.GetList())
	{
		fonts.Push({entry.mName, entry.mFilename, entry.type});
	}
	return fonts;
}
