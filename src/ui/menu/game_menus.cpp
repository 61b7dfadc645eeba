// The game's hooks into the menus, the questions (quit, end game, quick
// save and load) and the console commands that open menus.

#include "ui/menu/game_menus.h"

#include <algorithm>
#include <strings.h>

#include "common/audio/sound/sound_engine.h"
#include "console/bindings.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/game_state.h"
#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/font.h"
#include "draw2d/video.h"
#include "level/gamedefs/game_info.h"
#include "level/mapinfo/skills.h"
#include "objects/class_registry.h"
#include "platform/input.h"
#include "utility/clock.h"
#include "scripting/vm/errors.h"
#include "scripting/vm/natives.h"
#include "simulation/actors/player_classes.h"
#include "ui/menu/menu.h"
#include "ui/menu/menu_descriptor.h"
#include "ui/menu/message_box.h"
#include "ui/savegame/savegame_manager.h"
#include "ui/ticker_pause.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/string_table.h"
#include "widgets/end_screen.h"
#include "world/player.h"
#include "world/save_requests.h"
#include "world/viewpoint.h"
#include "world/world_state.h"
#include "ui/notify_lines.h"

FMenuGameCalls MenuGameCalls;

CVAR(Float, snd_menuvolume, 0.6f, Archived)
CVAR(Bool, m_quickexit, false, Archived)
CVAR(Bool, m_simpleoptions, true, Archived | GlobalSection)

CUSTOM_CVAR(Float, dimamount, -1.f, Archived)
{
	if (self < 0.f && self != -1.f)
	{
		self = -1.f;
	}
	else if (self > 1.f)
	{
		self = 1.f;
	}
}

CVAR(Color, dimcolor, 0xffd700, Archived)

CUSTOM_CVAR(Int, cl_gfxlocalization, 3, Archived)
{
	if (self < 0 || self > 4)
	{
		self = 0;
	}
}

namespace
{
FBaseCVar* CVarByName(const char* name)
{
	return FindCVar(name, nullptr);
}

bool BoolSetting(const char* name)
{
	FBaseCVar* variable = CVarByName(name);
	return variable != nullptr && variable->GetGenericRep(ECVarType::Bool).Bool;
}

int IntSetting(const char* name)
{
	FBaseCVar* variable = CVarByName(name);
	return variable != nullptr ? variable->GetGenericRep(ECVarType::Int).Int : 0;
}

void SetIntSetting(const char* name, int value)
{
	if (FBaseCVar* variable = CVarByName(name))
	{
		UCVarValue rep;
		rep.Int = value;
		variable->SetGenericRep(rep, ECVarType::Int);
	}
}

void SetFloatSetting(const char* name, float value)
{
	if (FBaseCVar* variable = CVarByName(name))
	{
		UCVarValue rep;
		rep.Float = value;
		variable->SetGenericRep(rep, ECVarType::Float);
	}
}

// A game of the player's own runs: a level that is neither the title level
// nor a demo playing back, or the intermission, text or ending the player's
// game has reached (whose end the end-game question leaves for the title).
bool PlayerStartedGame()
{
	if (demoplayback)
	{
		return false;
	}
	return gamestate == GS_LEVEL || (usergame && (gamestate == GS_FINALE || gamestate == GS_CUTSCENE));
}

bool DoomLikeGame()
{
	return (gameinfo.gametype & (GAME_Doom | GAME_Strife | GAME_Chex)) != 0;
}

void OpenMenu(const char* name)
{
	M_StartControlPanel(true, false);
	M_SetMenu(FName(name), -1);
}

// Starts the game PendingNewGame describes; the menus go.
void StartPendingGame()
{
	if (MenuGameCalls.DeferedInitNew != nullptr)
	{
		MenuGameCalls.DeferedInitNew(&PendingNewGame);
	}
	if (gamestate == GS_FULLCONSOLE)
	{
		gamestate = GS_HIDECONSOLE;
		gameaction = ga_newgame;
	}
	M_ClearMenus();
}

FString LocalText(const char* key)
{
	const char* text = LocalStrings.GetString(key);
	return text != nullptr ? FString(text) : FString(key);
}

FString TextOf(const FString& text)
{
	if (text.Len() > 0 && text[0] == '$')
	{
		return LocalText(text.GetChars() + 1);
	}
	return text;
}

void QuitAnswered()
{
	// The program waits for its quit sound only where the sound is heard: a
	// wait for nothing was a second and a half of a dead window.
	if (!netgame && !gameinfo.quitSound.IsEmpty() && M_MenuSound(gameinfo.quitSound.GetChars()))
	{
		I_WaitVBL(105);
	}
	if (GlobalSoundEngine != nullptr)
	{
		GlobalSoundEngine->StopAllChannels();
	}
	ST_Endoom();
}

void EndGameAnswered()
{
	M_ClearMenus();
	if (!netgame)
	{
		if (demorecording && MenuGameCalls.CheckDemoStatus != nullptr)
		{
			MenuGameCalls.CheckDemoStatus();
		}
		if (MenuGameCalls.StartTitle != nullptr)
		{
			MenuGameCalls.StartTitle();
		}
	}
}

void QuickSaveAnswered()
{
	FSaveGameNode* slot = savegameManager.QuickSaveNode();
	if (slot != nullptr)
	{
		G_SaveGame(slot->Filename.GetChars(), slot->SaveTitle.GetChars());
	}
	M_MenuSound("menu/dismiss");
	M_ClearMenus();
}

void QuickLoadAnswered()
{
	FSaveGameNode* slot = savegameManager.QuickSaveNode();
	if (slot != nullptr)
	{
		G_LoadGame(slot->Filename.GetChars(), false);
	}
	M_MenuSound("menu/dismiss");
	M_ClearMenus();
}

// A question over the current menu that calls the handler on yes.
void AskQuestion(const FString& text, MessageBoxHandler handler)
{
	DMenu* box = CreateMessageBoxMenu(CurrentMenu(), text.GetChars(), 0, false, NAME_None, handler);
	M_ActivateMenu(box);
}

bool ConsolePlayerAlive()
{
	return players[consoleplayer].health > 0 || multiplayer;
}
} // namespace

bool M_MenuSound(const char* name)
{
	if (GlobalSoundEngine == nullptr)
	{
		return false;
	}
	FSoundID sound = GlobalSoundEngine->FindSound(name);
	S_Sound(2, CHANF_UI, sound, snd_menuvolume, ATTN_NONE);
	// A channel holds the sound only when an output took it.
	return sound.isvalid() && GlobalSoundEngine->GetSoundPlayingInfo(SourceNone, nullptr, sound, 2) > 0;
}

bool MenuOkForLocalization(FTextureID texture, const char* text)
{
	if (!texture.isValid() || cl_gfxlocalization == 1 || gameinfo.forcetextinmenus)
	{
		return false;
	}
	if (cl_gfxlocalization == 0 || gameinfo.forcenogfxsubstitution)
	{
		return true;
	}
	return TexMan.OkForLocalization(texture, text, cl_gfxlocalization);
}

bool M_SetSpecialMenu(FName& menu, int param)
{
	const FName name = menu;
	if (name == FName("Mainmenu"))
	{
		if (DoomLikeGame())
		{
			if (gameinfo.forcetextinmenus)
			{
				menu = FName("MainmenuTextOnly");
			}
			else if (cl_gfxlocalization != 0 && !gameinfo.forcenogfxsubstitution)
			{
				auto* main = dynamic_cast<DListMenuDescriptor*>(GetMenuDescriptor(name));
				if (main != nullptr && main->mFromEngineArchive &&
					!MenuOkForLocalization(TexMan.CheckForTexture("M_NGAME", TexUse_Graphic, TEXMAN_TryAny), "$MNU_NEWGAME"))
				{
					menu = FName("MainmenuTextOnly");
				}
			}
		}
	}
	else if (name == FName("Episodemenu"))
	{
		PendingNewGame.episodeIndex = -1;
		PendingNewGame.skillIndex = -1;
		if (param == -1000)
		{
			PendingNewGame.setsPlayerClass = false;
		}
		else
		{
			PendingNewGame.setsPlayerClass = true;
			if (param == -1)
			{
				PendingNewGame.playerClassName = "Random";
			}
			else if (unsigned(param) < PlayerClasses.Size())
			{
				PendingNewGame.playerClassName = GetPlayerClassDisplayName(PlayerClasses[unsigned(param)].Type);
			}
		}
		M_StartupEpisodeMenu(&PendingNewGame);
	}
	else if (name == FName("Skillmenu"))
	{
		PendingNewGame.episodeIndex = param;
		M_StartupSkillMenu(&PendingNewGame);
	}
	else if (name == FName("StartgameConfirm"))
	{
		PendingNewGame.skillIndex = LastChosenSkill = param;
		FString text;
		if (unsigned(param) < SkillList.Size())
		{
			text = SkillList[unsigned(param)].MustConfirmText;
		}
		text = text.IsEmpty() ? LocalText("NIGHTMARE") : TextOf(text);
		M_StartMessage(text.GetChars(), 0, FName("StartgameConfirmed"));
		return false;
	}
	else if (name == FName("Startgame"))
	{
		PendingNewGame.skillIndex = LastChosenSkill = param;
		StartPendingGame();
		return false;
	}
	else if (name == FName("StartgameConfirmed"))
	{
		StartPendingGame();
		return false;
	}
	else if (name == FName("Savegamemenu"))
	{
		if (!PlayerStartedGame() || gamestate != GS_LEVEL || !ConsolePlayerAlive())
		{
			M_StartMessage(LocalText("SAVEDEAD").GetChars(), 1);
			return false;
		}
	}
	else if (name == FName("Optionsmenu"))
	{
		if (m_simpleoptions)
		{
			menu = FName("OptionsmenuSimple");
		}
	}
	else if (name == FName("OptionsmenuFull"))
	{
		menu = FName("Optionsmenu");
	}
	else if (name == FName("Quitmenu"))
	{
		C_DoCommand("menu_quit");
		return false;
	}
	else if (name == FName("EndGameMenu"))
	{
		ActivateEndGameMenu();
		return false;
	}
	else if (name == FName("Readthismenu"))
	{
		menu = gameinfo.HelpMenuClass;
	}
	else if (name == FName("Playermenu"))
	{
		menu = FName("NewPlayerMenu");
	}

	DMenuDescriptor* desc = GetMenuDescriptor(menu);
	if (desc != nullptr && !desc->mNetgameMessage.IsEmpty() && netgame && !demoplayback)
	{
		M_StartMessage(TextOf(desc->mNetgameMessage).GetChars(), 1);
		return false;
	}
	return true;
}

void OnMenuOpen(bool makeSound)
{
	if (BoolSetting("hud_toggled") && MenuGameCalls.ToggleHud != nullptr)
	{
		MenuGameCalls.ToggleHud();
	}
	if (menuactive == MENU_Off)
	{
		P_CheckTickerPaused();
		if (makeSound)
		{
			M_MenuSound("menu/activate");
		}
	}
}

void System_M_Dim()
{
	F2DDrawer* drawer = drawer2D != nullptr ? drawer2D : &screenDrawer;
	PalEntry color;
	float amount;
	if (dimamount >= 0)
	{
		color = PalEntry(uint32_t(*dimcolor));
		amount = dimamount;
	}
	else
	{
		color = PalEntry(gameinfo.dimcolor);
		amount = gameinfo.dimamount;
	}
	Dim(drawer, color, amount, 0, 0, drawer->GetWidth(), drawer->GetHeight());
}

bool CheckSkipGameOptionBlock(const char* word)
{
	if (!strcasecmp(word, "ReadThis"))
	{
		return gameinfo.drawreadthis;
	}
	if (!strcasecmp(word, "Swapmenu"))
	{
		return gameinfo.swapmenu;
	}
	return false;
}

void M_InstallGameMenuHooks()
{
	// The texture natives ask the game whether a localised picture may show.
	OkForLocalization = [](FTextureID texture, const char* name) { return int(MenuOkForLocalization(texture, name)); };
}

void SetDefaultMenuColors()
{
	OptionSettings.mTitleColor = V_FindFontColor(gameinfo.menufontcolor_title);
	OptionSettings.mFontColor = V_FindFontColor(gameinfo.menufontcolor_label);
	OptionSettings.mFontColorValue = V_FindFontColor(gameinfo.menufontcolor_value);
	OptionSettings.mFontColorMore = V_FindFontColor(gameinfo.menufontcolor_action);
	OptionSettings.mFontColorHeader = V_FindFontColor(gameinfo.menufontcolor_header);
	OptionSettings.mFontColorHighlight = V_FindFontColor(gameinfo.menufontcolor_highlight);
	OptionSettings.mFontColorSelection = V_FindFontColor(gameinfo.menufontcolor_selection);
	if (gameinfo.HelpMenuClass != NAME_None)
	{
		PClass* help = PClass::FindClass(gameinfo.HelpMenuClass);
		if (help == nullptr)
		{
			I_FatalError("%s: Undefined help menu class", gameinfo.HelpMenuClass.GetChars());
		}
		if (!help->IsDescendantOf(RUNTIME_CLASS(DMenu)))
		{
			I_FatalError("'%s' does not inherit from Menu", gameinfo.HelpMenuClass.GetChars());
		}
	}
	M_CreateMenuDelegate(gameinfo.MenuDelegateClass);
}

void ActivateEndGameMenu()
{
	AskQuestion(LocalText(netgame ? "NETEND" : "ENDGAME"), &EndGameAnswered);
}

CCMD(menu_main)
{
	if (gamestate == GS_FULLCONSOLE)
	{
		gamestate = GS_DEMOSCREEN;
	}
	OpenMenu("Mainmenu");
}

CCMD(menu_load) { OpenMenu("Loadgamemenu"); }
CCMD(menu_save) { OpenMenu("Savegamemenu"); }
CCMD(menu_help) { OpenMenu("Readthismenu"); }
CCMD(menu_game) { OpenMenu("Playerclassmenu"); }
CCMD(menu_options) { OpenMenu("Optionsmenu"); }
CCMD(menu_player) { OpenMenu("Playermenu"); }
CCMD(menu_messages) { OpenMenu("MessageOptions"); }
CCMD(menu_automap) { OpenMenu("AutomapOptions"); }
CCMD(menu_scoreboard) { OpenMenu("ScoreboardOptions"); }
CCMD(menu_mapcolors) { OpenMenu("MapColorMenu"); }
CCMD(menu_keys) { OpenMenu("CustomizeControls"); }
CCMD(menu_gameplay) { OpenMenu("GameplayOptions"); }
CCMD(menu_compatibility) { OpenMenu("CompatibilityOptions"); }
CCMD(menu_mouse) { OpenMenu("MouseOptions"); }
CCMD(menu_joystick) { OpenMenu("JoystickOptions"); }
CCMD(menu_sound) { OpenMenu("SoundOptions"); }
CCMD(menu_advsound) { OpenMenu("AdvSoundOptions"); }
CCMD(menu_modreplayer) { OpenMenu("ModReplayerOptions"); }
CCMD(menu_display) { OpenMenu("VideoOptions"); }
CCMD(menu_video) { OpenMenu("VideoModeMenu"); }

CCMD(menu_quit)
{
	if (m_quickexit)
	{
		ST_Endoom();
	}
	M_StartControlPanel(true, false);
	const TArray<FString>& messages = gameinfo.quitmessages;
	FString text;
	if (messages.Size() == 0)
	{
		// A game without quit messages still tells how to answer.
		text = LocalText("DOSY");
	}
	else
	{
		const FString& entry = messages[unsigned(gametic) % messages.Size()];
		if (entry.Len() > 1 && entry[0] == '$' && entry[1] == '*')
		{
			text = LocalText(entry.GetChars() + 2);
		}
		else if (entry.Len() > 0 && entry[0] == '$')
		{
			text.Format("%s\n\n%s", LocalText(entry.GetChars() + 1).GetChars(), LocalText("DOSY").GetChars());
		}
		else
		{
			text = entry;
		}
	}
	AskQuestion(text, &QuitAnswered);
}

CCMD(menu_endgame)
{
	if (!PlayerStartedGame())
	{
		M_MenuSound("menu/invalid");
		return;
	}
	M_MenuSound("menu/activate");
	M_StartControlPanel(true, false);
	ActivateEndGameMenu();
}

CCMD(quicksave)
{
	if (!PlayerStartedGame() || (players[consoleplayer].health <= 0 && !multiplayer))
	{
		M_MenuSound("menu/invalid");
		return;
	}
	if (gamestate != GS_LEVEL)
	{
		return;
	}
	if (BoolSetting("quicksaverotation"))
	{
		if (MenuGameCalls.DoQuickSave != nullptr)
		{
			MenuGameCalls.DoQuickSave();
		}
		return;
	}
	FSaveGameNode* slot = savegameManager.QuickSaveNode();
	if (slot == nullptr)
	{
		M_MenuSound("menu/activate");
		M_StartControlPanel(false, false);
		M_SetMenu(FName("Savegamemenu"), -1);
		return;
	}
	if (!BoolSetting("saveloadconfirmation"))
	{
		G_SaveGame(slot->Filename.GetChars(), slot->SaveTitle.GetChars());
		return;
	}
	M_MenuSound("menu/activate");
	M_StartControlPanel(false, false);
	FString text = LocalText("QSPROMPT");
	text.Substitute("%s", slot->SaveTitle.GetChars());
	AskQuestion(text, &QuickSaveAnswered);
}

CCMD(quickload)
{
	if (netgame)
	{
		M_StartControlPanel(true, false);
		M_StartMessage(LocalText("QLOADNET").GetChars(), 1);
		return;
	}
	FSaveGameNode* slot = savegameManager.QuickSaveNode();
	if (slot == nullptr)
	{
		M_StartControlPanel(true, false);
		savegameManager.quickSaveSlot = FSavegameManagerBase::PendingQuickSave();
		M_SetMenu(FName("Loadgamemenu"), -1);
		return;
	}
	if (!BoolSetting("saveloadconfirmation"))
	{
		G_LoadGame(slot->Filename.GetChars(), false);
		return;
	}
	M_StartControlPanel(true, false);
	FString text = LocalText("QLPROMPT");
	text.Substitute("%s", slot->SaveTitle.GetChars());
	AskQuestion(text, &QuickLoadAnswered);
}

CCMD(togglemessages)
{
	if (show_messages)
	{
		Printf(PRINT_HIGH, "\x1cG%s\n", LocalText("MSGOFF").GetChars());
		show_messages = false;
	}
	else
	{
		show_messages = true;
		Printf(PRINT_HIGH, "\x1cG%s\n", LocalText("MSGON").GetChars());
	}
}

namespace
{
void ChangeSize(int step)
{
	if (shiftState)
	{
		FBaseCVar* scale = CVarByName("hud_scalefactor");
		if (scale != nullptr)
		{
			SetFloatSetting("hud_scalefactor", scale->GetGenericRep(ECVarType::Float).Float + 0.04f * step);
		}
	}
	else
	{
		SetIntSetting("screenblocks", IntSetting("screenblocks") + step);
	}
	M_MenuSound("menu/change");
}

void ResetView()
{
	R_SetViewSize(IntSetting("screenblocks"));
}
} // namespace

CCMD(sizedown) { ChangeSize(-1); }
CCMD(sizeup) { ChangeSize(1); }

CCMD(reset2defaults)
{
	C_SetDefaultBindings();
	C_SetCVarsToDefaults();
	ResetView();
}

CCMD(reset2saved)
{
	if (MenuGameCalls.ReloadSettings != nullptr)
	{
		MenuGameCalls.ReloadSettings();
	}
	ResetView();
}

CCMD(resetb2defaults)
{
	C_SetDefaultBindings();
}

VELMOR_NATIVE(DMenu, StartGameDirect)
{
	if (DMenu::InMenu == 0)
	{
		ThrowAbortException(X_OTHER, "Attempt to start a new game outside of menu code");
	}
	if (netgame)
	{
		DPrintf(2, "\x1cGCannot start a new game during a netgame\n");
		M_ClearMenus();
		return 0;
	}
	const bool hasClass = param[0].i != 0;
	const bool randomClass = param[1].i != 0;
	auto* playerClass = static_cast<PClassActor*>(param[2].a);
	PendingNewGame.setsPlayerClass = hasClass;
	if (hasClass)
	{
		if (randomClass)
		{
			PendingNewGame.playerClassName = "Random";
		}
		else
		{
			if (playerClass == nullptr)
			{
				NullParam("\"playerClass\"");
			}
			PendingNewGame.playerClassName = GetPlayerClassDisplayName(playerClass);
		}
	}
	PendingNewGame.episodeIndex = param[3].i;
	PendingNewGame.skillIndex = param[4].i;
	StartPendingGame();
	return 0;
}
