// The menus built from the game definitions: player class, episode and
// skill, and the option lists that depend on the loaded game.

#include <algorithm>

#include "console/bindings.h"
#include "console/keyconf.h"
#include "draw2d/font.h"
#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "level/gamedefs/teams.h"
#include "level/mapinfo/map_info.h"
#include "level/mapinfo/skills.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "simulation/actors/player_classes.h"
#include "ui/menu/game_menus.h"
#include "ui/menu/menu_descriptor.h"
#include "ui/menu/menu_item.h"
#include "utility/engine_errors.h"
#include "utility/string_table.h"
#include "utility/scanner.h"

FNewGameStartup PendingNewGame;
int LastChosenSkill = -1;

namespace
{
bool DoomLikeGame()
{
	return (gameinfo.gametype & (GAME_Doom | GAME_Strife | GAME_Chex)) != 0;
}

FFont* OptionMenuFont()
{
	return gameinfo.gametype == GAME_Doom ? BigUpper : BigFont;
}

void AddItem(DMenuDescriptor* desc, DMenuItemBase* item)
{
	desc->mItems.Push(item);
	GC::WriteBarrier(desc, item);
}

// The items an earlier visit generated, from the first whose action is one
// of the names onward, go, and the next position returns to where the first
// of them stood: the list is rebuilt on every visit, and a position left
// below the old entries would make the second visit's list look too tall for
// the screen and fall back to a text menu. The number of items left.
unsigned TrimFrom(DListMenuDescriptor* desc, std::initializer_list<const char*> actions)
{
	for (unsigned i = 0; i < desc->mItems.Size(); i++)
	{
		for (const char* action : actions)
		{
			if (desc->mItems[i]->mAction == FName(action))
			{
				desc->mYpos = desc->mItems[i]->mYpos;
				desc->mItems.Resize(i);
				return i;
			}
		}
	}
	return desc->mItems.Size();
}

double TopOf(DListMenuDescriptor* desc)
{
	double top = desc->mYpos;
	for (DMenuItemBase* item : desc->mItems)
	{
		top = std::min(top, item->mYpos);
	}
	return top;
}

int SpacingFor(DListMenuDescriptor* desc, bool anyText)
{
	if (anyText && desc->mLinespacing == 16 && DoomLikeGame())
	{
		return 18;
	}
	return desc->mLinespacing;
}

const char* LocalizedText(const FString& text)
{
	if (text.Len() > 0 && text[0] == '$')
	{
		const char* found = LocalStrings.GetString(text.GetChars() + 1);
		return found != nullptr ? found : text.GetChars();
	}
	return text.GetChars();
}

// Moves text entries left so that the widest one fits the 320-wide screen.
int LeftPosition(DListMenuDescriptor* desc, const TArray<FString>& texts)
{
	int x = int(desc->mXpos);
	for (const FString& text : texts)
	{
		const int width = desc->mFont != nullptr ? desc->mFont->StringWidth(LocalizedText(text)) : 0;
		if (x + width + x > 320)
		{
			x = std::max(0, 320 - (x + width));
		}
	}
	return x;
}

// Moves the existing items and the next position up so that a tall list
// stays on the screen.
void MoveUp(DListMenuDescriptor* desc, double top, double height, bool centreWithTop)
{
	int margin = 200 - int(height);
	if (margin < 11)
	{
		margin = 10;
	}
	const double shift = centreWithTop ? (margin + top) / 2 - top : margin / 2 - top;
	if (shift < 0)
	{
		for (DMenuItemBase* item : desc->mItems)
		{
			item->mYpos += shift;
		}
		desc->mYpos += shift;
	}
}

struct MenuEntry
{
	FString text;
	FString picture;
	int hotkey = 0;
	int color = CR_UNTRANSLATED;
	FName action;
	int param = 0;
	bool asText = false;
};

bool ShownAsText(const FString& picture, const FString& text)
{
	if (picture.IsEmpty())
	{
		return true;
	}
	return !text.IsEmpty() && !MenuOkForLocalization(GetMenuTexture(picture.GetChars()), text.GetChars());
}

void AppendListEntries(DListMenuDescriptor* desc, TArray<MenuEntry>& entries, int spacing)
{
	TArray<FString> texts;
	for (const MenuEntry& entry : entries)
	{
		if (entry.asText)
		{
			texts.Push(entry.text);
		}
	}
	const int x = texts.Size() > 0 ? LeftPosition(desc, texts) : int(desc->mXpos);
	for (MenuEntry& entry : entries)
	{
		DMenuItemBase* item = nullptr;
		if (!entry.asText)
		{
			FTextureID texture = GetMenuTexture(entry.picture.GetChars());
			if (texture.Exists())
			{
				item = CreateListMenuItemPatch(desc->mXpos, desc->mYpos, spacing, entry.hotkey, texture, entry.action,
					entry.param);
			}
		}
		if (item == nullptr)
		{
			item = CreateListMenuItemText(x, desc->mYpos, spacing, entry.hotkey, entry.text.GetChars(), desc->mFont,
				entry.color, desc->mFontColor2, entry.action, entry.param);
		}
		AddItem(desc, item);
		desc->mYpos += spacing;
	}
}

DOptionMenuDescriptor* NewOptionMenu(FName name, const char* title, int selected)
{
	auto* desc = static_cast<DOptionMenuDescriptor*>(RUNTIME_CLASS(DOptionMenuDescriptor)->CreateNew());
	desc->mMenuName = name;
	desc->mTitle = title;
	desc->mFont = OptionMenuFont();
	desc->mIndent = 160;
	desc->mPosition = -15;
	desc->mSelectedItem = selected;
	MenuDescriptors[name] = desc;
	GC::WriteBarrier(desc);
	return desc;
}

void BuildPlayerClassMenu()
{
	TArray<int> shown;
	for (unsigned i = 0; i < PlayerClasses.Size(); i++)
	{
		if ((PlayerClasses[i].Flags & 1) == 0)
		{
			shown.Push(int(i));
		}
	}
	auto* list = dynamic_cast<DListMenuDescriptor*>(GetMenuDescriptor(FName("Playerclassmenu")));
	if (list != nullptr)
	{
		list->mSelectedItem = int(list->mItems.Size());
		const double top = TopOf(list);
		const int spacing = list->mLinespacing;
		if (shown.Size() <= 1)
		{
			// The class menu is skipped: its one hidden item goes straight
			// on to the episodes without a class.
			AddItem(list, CreateListMenuItemText(0, 0, 0, 'p', "player", list->mFont, list->mFontColor,
				list->mFontColor2, FName("Episodemenu"), -1000));
			list->mAutoselect = int(list->mItems.Size()) - 1;
			return;
		}
		const double height = spacing * (shown.Size() + 1) + (list->mYpos - top);
		if (list->mForceListLayout || height <= 190)
		{
			int margin = 200 - int(height);
			if (margin < 11)
			{
				margin = 10;
			}
			const double shift = (margin + top) / 2 - top;
			if (shift < 0)
			{
				for (DMenuItemBase* item : list->mItems)
				{
					item->mYpos += shift;
				}
			}
			int added = 0;
			for (int index : shown)
			{
				const FString name = GetPlayerClassDisplayName(PlayerClasses[unsigned(index)].Type);
				AddItem(list, CreateListMenuItemText(list->mXpos, list->mYpos, spacing, name.Len() > 0 ? name[0] : 0,
					name.GetChars(), list->mFont, list->mFontColor, list->mFontColor2, FName("Episodemenu"), index));
				list->mYpos += spacing;
				added++;
			}
			if (added > 1 && !gameinfo.norandomplayerclass)
			{
				AddItem(list, CreateListMenuItemText(list->mXpos, list->mYpos, spacing, 'r', "$MNU_RANDOM",
					list->mFont, list->mFontColor, list->mFontColor2, FName("Episodemenu"), -1));
			}
			return;
		}
	}
	DOptionMenuDescriptor* desc = NewOptionMenu(FName("Playerclassmenu"), "$MNU_CHOOSECLASS", -1);
	desc->mNetgameMessage = "$NEWGAME";
	for (int index : shown)
	{
		const FString name = GetPlayerClassDisplayName(PlayerClasses[unsigned(index)].Type);
		AddItem(desc, CreateOptionMenuItemSubmenu(name.GetChars(), FName("Episodemenu"), index));
	}
	AddItem(desc, CreateOptionMenuItemSubmenu("$MNU_RANDOM", FName("Episodemenu"), -1));
}

} // namespace

void BuildCrosshairs()
{
	FOptionValues* values = GetOptionValues(FName("Crosshairs"), true);
	values->mValues.Clear();
	FOptionValues::Pair none;
	none.Value = 0;
	none.Text = "None";
	values->mValues.Push(none);
	int lastLump = 0;
	int lump;
	while ((lump = fileSystem.FindLump("XHAIRS", &lastLump)) != -1)
	{
		FScanner sc(lump);
		while (sc.GetNumber())
		{
			const int number = sc.Number;
			sc.MustGetString();
			if (number == 0)
			{
				continue;
			}
			FOptionValues::Pair* existing = nullptr;
			for (unsigned i = 1; i < values->mValues.Size(); i++)
			{
				if (values->mValues[i].Value == number)
				{
					existing = &values->mValues[i];
					break;
				}
			}
			if (existing != nullptr)
			{
				existing->Text = sc.TokenText;
			}
			else
			{
				FOptionValues::Pair pair;
				pair.Value = number;
				pair.Text = sc.TokenText;
				values->mValues.Push(pair);
			}
		}
	}
}

namespace
{

void BuildKeySections()
{
	auto* controls = dynamic_cast<DOptionMenuDescriptor*>(GetMenuDescriptor(FName("CustomizeControls")));
	if (controls == nullptr)
	{
		return;
	}
	for (const FKeySection& section : MenuKeySections)
	{
		AddItem(controls, CreateOptionMenuItemStaticText(" ", -1));
		AddItem(controls, CreateOptionMenuItemStaticText(section.title.GetChars(), 1));
		for (const FKeyAction& action : section.actions)
		{
			AddItem(controls, CreateOptionMenuItemControl(action.title.GetChars(), FName(action.command.GetChars()),
				&Bindings));
		}
	}
}

void BuildTeams()
{
	FOptionValues* values = GetOptionValues(FName("PlayerTeam"));
	if (values == nullptr)
	{
		return;
	}
	values->mValues.Clear();
	FOptionValues::Pair none;
	none.Value = 0;
	none.Text = "$OPTVAL_NONE";
	values->mValues.Push(none);
	for (unsigned i = 0; i < Teams.Size(); i++)
	{
		FOptionValues::Pair pair;
		pair.Value = i + 1;
		pair.Text = Teams[i].GetName();
		values->mValues.Push(pair);
	}
}

void BuildPlayerClassList()
{
	FOptionValues* values = GetOptionValues(FName("PlayerClass"));
	if (values == nullptr)
	{
		return;
	}
	values->mValues.Clear();
	if (!gameinfo.norandomplayerclass && PlayerClasses.Size() > 1)
	{
		FOptionValues::Pair random;
		random.Value = -1;
		random.Text = "$MNU_RANDOM";
		values->mValues.Push(random);
	}
	for (unsigned i = 0; i < PlayerClasses.Size(); i++)
	{
		FOptionValues::Pair pair;
		pair.Value = i;
		pair.Text = GetPrintableDisplayName(PlayerClasses[i].Type);
		values->mValues.Push(pair);
	}
}
} // namespace

void M_StartupEpisodeMenu(FNewGameStartup* startup)
{
	startup->episodeIndex = -1;
	startup->skillIndex = -1;
	DMenuDescriptor* existing = GetMenuDescriptor(FName("Episodemenu"));
	if (existing != nullptr && !existing->IsKindOf(RUNTIME_CLASS(DListMenuDescriptor)))
	{
		return;
	}
	auto* list = static_cast<DListMenuDescriptor*>(existing);
	if (list != nullptr)
	{
		const unsigned before = list->mItems.Size();
		const unsigned left = TrimFrom(list, {"Skillmenu"});
		if (left == before)
		{
			list->mSelectedItem = int(left);
		}
		TArray<MenuEntry> entries;
		bool anyText = false;
		for (unsigned i = 0; i < EpisodeList.Size(); i++)
		{
			const FEpisodeEntry& episode = EpisodeList[i];
			MenuEntry entry;
			entry.text = episode.EpisodeName;
			entry.picture = episode.PicName;
			entry.hotkey = episode.Shortcut;
			entry.color = list->mFontColor;
			entry.action = FName("Skillmenu");
			entry.param = int(i);
			entry.asText = ShownAsText(episode.PicName, episode.EpisodeName);
			anyText |= entry.asText;
			entries.Push(entry);
		}
		const double top = TopOf(list);
		const int spacing = SpacingFor(list, anyText);
		const double height = (list->mYpos - top) + double(EpisodeList.Size()) * spacing;
		if (list->mForceListLayout || height < 190 || EpisodeList.Size() == 1)
		{
			MoveUp(list, top, height, false);
			const int first = int(list->mItems.Size());
			AppendListEntries(list, entries, spacing);
			list->mAutoselect = EpisodeList.Size() == 1 ? first : -1;
			if (EpisodeList.Size() == 1)
			{
				list->mAutoselect = list->mSelectedItem;
			}
			return;
		}
	}
	DOptionMenuDescriptor* desc = NewOptionMenu(FName("Episodemenu"), "$MNU_EPISODE", 0);
	for (unsigned i = 0; i < EpisodeList.Size(); i++)
	{
		AddItem(desc, CreateOptionMenuItemSubmenu(EpisodeList[i].EpisodeName.GetChars(), FName("Skillmenu"), int(i)));
	}
}

void M_StartupSkillMenu(FNewGameStartup* startup)
{
	TArray<int> skills;
	for (unsigned i = 0; i < SkillList.Size(); i++)
	{
		if (!SkillList[i].NoMenu)
		{
			skills.Push(int(i));
		}
	}
	if (skills.Size() == 0)
	{
		I_Error("No valid skills for menu found. At least one must be defined.");
	}
	int defaultSkill = LastChosenSkill >= 0 ? LastChosenSkill : DefaultSkillIndex;
	if (unsigned(defaultSkill) >= skills.Size())
	{
		defaultSkill = skills[(skills.Size() - 1) / 2];
	}
	if (unsigned(defaultSkill) < SkillList.Size() && SkillList[unsigned(defaultSkill)].NoMenu)
	{
		defaultSkill = skills[0];
	}
	int defaultPosition = 0;
	for (unsigned i = 0; i < skills.Size(); i++)
	{
		if (skills[i] == defaultSkill)
		{
			defaultPosition = int(i);
		}
	}
	const unsigned episode = unsigned(startup->episodeIndex);
	const bool noSkillMenu = episode < EpisodeList.Size() && EpisodeList[episode].NoSkillMenu;
	const FName className = startup->setsPlayerClass ? FName(startup->playerClassName.GetChars()) : FName(NAME_None);

	TArray<MenuEntry> entries;
	bool anyText = false;
	for (int index : skills)
	{
		const FSkillInfo& skill = SkillList[unsigned(index)];
		MenuEntry entry;
		entry.action = skill.MustConfirm && !noSkillMenu ? FName("StartgameConfirm") : FName("Startgame");
		entry.param = index;
		entry.hotkey = skill.Shortcut;
		entry.text = skill.MenuName;
		entry.picture = skill.PicName;
		const FString* classText = className != NAME_None ? skill.MenuNamesForPlayerClass.CheckKey(className) : nullptr;
		if (classText != nullptr)
		{
			entry.text = *classText;
			entry.asText = true;
		}
		else
		{
			entry.asText = ShownAsText(skill.PicName, skill.MenuName);
		}
		entry.color = skill.TextColor.IsEmpty() ? CR_UNTRANSLATED : V_FindFontColor(skill.TextColor.GetChars());
		anyText |= entry.asText;
		entries.Push(entry);
	}

	DMenuDescriptor* existing = GetMenuDescriptor(FName("Skillmenu"));
	auto* list = dynamic_cast<DListMenuDescriptor*>(existing);
	if (list != nullptr)
	{
		const unsigned left = TrimFrom(list, {"Startgame", "StartgameConfirm"});
		list->mSelectedItem = int(left) + defaultPosition;
		const double top = TopOf(list);
		const int spacing = SpacingFor(list, anyText);
		const double height = (list->mYpos - top) + double(skills.Size()) * spacing;
		if (list->mForceListLayout || skills.Size() == 1 || height < 190)
		{
			MoveUp(list, top, height, false);
			for (MenuEntry& entry : entries)
			{
				if (entry.color == CR_UNTRANSLATED)
				{
					entry.color = list->mFontColor;
				}
			}
			const int first = int(list->mItems.Size());
			AppendListEntries(list, entries, spacing);
			list->mAutoselect = skills.Size() == 1 || noSkillMenu ? first + defaultPosition : -1;
			return;
		}
	}
	DOptionMenuDescriptor* desc;
	if (existing != nullptr && list == nullptr && existing->IsKindOf(RUNTIME_CLASS(DOptionMenuDescriptor)))
	{
		desc = static_cast<DOptionMenuDescriptor*>(existing);
		desc->mItems.Clear();
	}
	else
	{
		desc = NewOptionMenu(FName("Skillmenu"), "$MNU_CHOOSESKILL", defaultPosition);
	}
	for (const MenuEntry& entry : entries)
	{
		AddItem(desc, CreateOptionMenuItemSubmenu(entry.text.GetChars(), entry.action, entry.param));
	}
}

void M_CreateGameMenus()
{
	BuildPlayerClassMenu();
	BuildCrosshairs();
	BuildKeySections();
	BuildTeams();
	BuildPlayerClassList();
}
