// Loading and the top level of SBARINFO lumps: settings, bars, popups,
// protrusions and mug-shot states.

#include "hud/sbarinfo/sbarinfo.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <strings.h>

#include "draw2d/font.h"
#include "filesystem/filesystem.h"
#include "hud/mug_shot.h"
#include "hud/sbarinfo/command_model.h"
#include "hud/status_bar.h"
#include "level/gamedefs/game_info.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/scanner.h"
#include "world/world_state.h"

SBarInfo* SBarInfoScript[NUM_SCRIPTS] = {};

namespace
{

enum
{
	SBARINFO_BASE,
	SBARINFO_HEIGHT,
	SBARINFO_INTERPOLATEHEALTH,
	SBARINFO_INTERPOLATEARMOR,
	SBARINFO_COMPLETEBORDER,
	SBARINFO_MONOSPACEFONTS,
	SBARINFO_LOWERHEALTHCAP,
	SBARINFO_RESOLUTION,
	SBARINFO_STATUSBAR,
	SBARINFO_MUGSHOT,
	SBARINFO_CREATEPOPUP,
	SBARINFO_PROTRUSION,
	SBARINFO_APPENDSTATUSBAR,
};

const char* const SBarInfoTopLevel[] = {"base", "height", "interpolatehealth", "interpolatearmor", "completeborder",
	"monospacefonts", "lowerhealthcap", "resolution", "statusbar", "mugshot", "createpopup", "protrusion",
	"appendstatusbar", nullptr};

const char* const StatusBars[] = {"none", "fullscreen", "normal", "automap", "inventory", "inventoryfullscreen",
	"popuplog", "popupkeys", "popupstatus", nullptr};

// The standard bars a definition may build on, by game name.
struct StandardBar
{
	const char* name;
	const char* lump;
};
const StandardBar StandardBars[] = {
	{"doom", "sbarinfo/doom.txt"},
	{"heretic", "sbarinfo/heretic.txt"},
	{"hexen", "sbarinfo/hexen.txt"},
};

bool BatchMode()
{
	return batchrun;
}

// Reads "true" or "false"; trueFirst says which one is looked for first,
// which decides the error a missing boolean gives.
bool GetBool(FScanner& sc, bool trueFirst)
{
	if (trueFirst)
	{
		if (sc.CheckToken(TK_True))
		{
			return true;
		}
		sc.MustGetToken(TK_False);
		return false;
	}
	if (sc.CheckToken(TK_False))
	{
		return false;
	}
	sc.MustGetToken(TK_True);
	return true;
}

void ParseStatusBarDeclaration(SBarInfo* info, FScanner& sc, bool append, bool baseSet)
{
	if (!baseSet)
	{
		info->baseGame = 0;
	}
	int barType;
	if (sc.CheckToken(TK_None))
	{
		barType = SBarInfo::STBAR_NONE;
	}
	else
	{
		sc.MustGetToken(TK_Identifier);
		barType = sc.MustMatchString(StatusBars);
	}
	if (!append)
	{
		delete info->huds[barType];
		info->huds[barType] = new SBarInfoMainBlock(info);
	}
	if (barType == SBarInfo::STBAR_AUTOMAP)
	{
		info->automapBar = true;
	}
	info->huds[barType]->Parse(sc, false);
}

}

// ---------------------------------------------------------------------------

void Popup::init()
{
	x = width;
	y = height;
	switch (transition)
	{
	case TRANSITION_SLIDEINBOTTOM:
	case TRANSITION_PUSHUP:
		x = 0;
		break;
	case TRANSITION_FADE:
		alpha = 0;
		x = 0;
		y = 0;
		break;
	default:
		break;
	}
}

void Popup::open()
{
	opened = true;
	moving = true;
}

void Popup::close()
{
	opened = false;
	moving = true;
}

void Popup::tick()
{
	switch (transition)
	{
	case TRANSITION_SLIDEINBOTTOM:
	case TRANSITION_PUSHUP:
		if (moving)
		{
			int change;
			if (opened)
			{
				change = -(y < 1 ? 1 : std::min(speed, y));
			}
			else
			{
				const int left = height - y;
				change = left < 1 ? 1 : std::min(speed, left);
			}
			y += change;
			if (transition == TRANSITION_PUSHUP)
			{
				displacementY += change;
			}
		}
		moving = y != 0 && y != height;
		break;
	case TRANSITION_FADE:
		if (moving)
		{
			alpha = std::clamp(opened ? alpha + fadeInStep : alpha - fadeOutStep, 0.0, 1.0);
		}
		moving = alpha != 0 && alpha != 1;
		break;
	default:
		if (opened)
		{
			x = 0;
			y = 0;
		}
		else
		{
			x = width;
			y = height;
		}
		moving = false;
		break;
	}
}

// ---------------------------------------------------------------------------

SBarInfo::SBarInfo()
{
	Init();
}

SBarInfo::~SBarInfo()
{
	for (SBarInfoMainBlock*& hud : huds)
	{
		delete hud;
		hud = nullptr;
	}
}

void SBarInfo::Init()
{
	automapBar = false;
	interpolateHealth = false;
	interpolateArmor = false;
	completeBorder = false;
	lowerHealthCap = true;
	monospaceCharacter = 0;
	monospaceAlignment = ALIGN_CENTER;
	healthInterpolationSpeed = 8;
	armorInterpolationSpeed = 8;
	height = 0;
	baseGame = gameinfo.gametype;
	resolutionWidth = 320;
	resolutionHeight = 200;
	protrusions.Clear();
	for (Popup& popup : popups)
	{
		popup = Popup();
	}
	for (SBarInfoMainBlock*& hud : huds)
	{
		delete hud;
		hud = new SBarInfoMainBlock(this);
	}
}

void SBarInfo::Load()
{
	if (gameinfo.statusbar.IsNotEmpty())
	{
		const int lump = fileSystem.CheckNumForFullName(gameinfo.statusbar.GetChars(), true);
		if (lump != -1)
		{
			if (!BatchMode())
			{
				Printf("ParseSBarInfo: Loading default status bar definition.\n");
			}
			if (SBarInfoScript[SCRIPT_DEFAULT] == nullptr)
			{
				SBarInfoScript[SCRIPT_DEFAULT] = new SBarInfo();
			}
			SBarInfoScript[SCRIPT_DEFAULT]->ParseSBarInfo(lump);
		}
	}
	if (fileSystem.CheckNumForName("SBARINFO") == -1)
	{
		return;
	}
	if (!BatchMode())
	{
		Printf("ParseSBarInfo: Loading custom status bar definition.\n");
	}
	int lastLump = 0;
	int lump;
	while ((lump = fileSystem.FindLump("SBARINFO", &lastLump)) != -1)
	{
		if (SBarInfoScript[SCRIPT_CUSTOM] == nullptr)
		{
			SBarInfoScript[SCRIPT_CUSTOM] = new SBarInfo();
		}
		SBarInfoScript[SCRIPT_CUSTOM]->ParseSBarInfo(lump);
	}
}

void SBarInfo::ParseSBarInfo(int lump)
{
	baseGame = gameinfo.gametype;
	bool baseSet = false;
	FScanner sc(lump);
	sc.SetCMode(true);
	// A lump that includes itself, however indirectly, would parse without
	// end; the stack of lumps being read shows it.
	if (parseStack.Find(lump) < parseStack.Size())
	{
		sc.ScriptError("Recursive #include of %s", fileSystem.GetFileFullName(lump));
	}
	if (parseStack.Size() >= MaxSBarInfoIncludeDepth)
	{
		sc.ScriptError("#include nested too deeply (limit %d)", MaxSBarInfoIncludeDepth);
	}
	parseStack.Push(lump);
	struct PopOnExit
	{
		TArray<int>& stack;
		~PopOnExit() { stack.Pop(); }
	} popOnExit{parseStack};

	while (sc.CheckToken(TK_Identifier) || sc.CheckToken(TK_Include))
	{
		if (sc.TokenKind == TK_Include)
		{
			sc.MustGetToken(TK_StringConst);
			const int included = fileSystem.CheckNumForFullName(sc.TokenText, true);
			if (included == -1)
			{
				sc.ScriptError("Lump '%s' not found", sc.TokenText);
			}
			ParseSBarInfo(included);
			continue;
		}
		switch (sc.MustMatchString(SBarInfoTopLevel))
		{
		case SBARINFO_BASE:
		{
			baseSet = true;
			if (!sc.CheckToken(TK_None))
			{
				sc.MustGetToken(TK_Identifier);
			}
			const FString gameName = sc.TokenText;
			if (sc.TokenKind == TK_None || gameName.CompareNoCase("none") == 0)
			{
				baseGame = 0;
			}
			else if (gameName.CompareNoCase("strife") == 0)
			{
				baseGame = GAME_Strife;
			}
			else
			{
				const StandardBar* standard = nullptr;
				for (const StandardBar& bar : StandardBars)
				{
					if (gameName.CompareNoCase(bar.name) == 0)
					{
						standard = &bar;
					}
				}
				if (standard == nullptr)
				{
					sc.ScriptError("Bad game name: %s", gameName.GetChars());
				}
				const int baseLump = fileSystem.CheckNumForFullName(standard->lump, true);
				if (baseLump == -1)
				{
					sc.ScriptError("Standard %s status bar not found.", gameName.GetChars());
				}
				if (fileSystem.GetFileContainer(baseLump) > 0)
				{
					I_FatalError("File %s is overriding core lump sbarinfo/%s.txt.",
						fileSystem.GetResourceFileFullName(fileSystem.GetFileContainer(baseLump)),
						gameName.GetChars());
				}
				ParseSBarInfo(baseLump);
			}
			sc.MustGetToken(';');
			continue;
		}
		case SBARINFO_HEIGHT:
			sc.MustGetToken(TK_IntConst);
			height = sc.Number;
			break;
		case SBARINFO_INTERPOLATEHEALTH:
			interpolateHealth = GetBool(sc, true);
			if (sc.CheckToken(','))
			{
				sc.MustGetToken(TK_IntConst);
				healthInterpolationSpeed = sc.Number;
			}
			break;
		case SBARINFO_INTERPOLATEARMOR:
			interpolateArmor = GetBool(sc, true);
			if (sc.CheckToken(','))
			{
				sc.MustGetToken(TK_IntConst);
				armorInterpolationSpeed = sc.Number;
			}
			break;
		case SBARINFO_COMPLETEBORDER:
			completeBorder = GetBool(sc, true);
			break;
		case SBARINFO_MONOSPACEFONTS:
		{
			const bool on = GetBool(sc, true);
			sc.MustGetToken(',');
			sc.MustGetToken(TK_StringConst);
			monospaceCharacter = on ? sc.TokenText[0] : 0;
			if (sc.CheckToken(','))
			{
				sc.MustGetToken(TK_Identifier);
				if (sc.Compare("left"))
				{
					monospaceAlignment = ALIGN_LEFT;
				}
				else if (sc.Compare("center"))
				{
					monospaceAlignment = ALIGN_CENTER;
				}
				else if (sc.Compare("right"))
				{
					monospaceAlignment = ALIGN_RIGHT;
				}
				else
				{
					sc.ScriptError("Unknown alignment '%s'.", sc.TokenText);
				}
			}
			break;
		}
		case SBARINFO_LOWERHEALTHCAP:
			lowerHealthCap = GetBool(sc, false);
			break;
		case SBARINFO_RESOLUTION:
			sc.MustGetToken(TK_IntConst);
			resolutionWidth = sc.Number;
			sc.MustGetToken(',');
			sc.MustGetToken(TK_IntConst);
			resolutionHeight = sc.Number;
			break;
		case SBARINFO_STATUSBAR:
			ParseStatusBarDeclaration(this, sc, false, baseSet);
			continue;
		case SBARINFO_APPENDSTATUSBAR:
			ParseStatusBarDeclaration(this, sc, true, baseSet);
			continue;
		case SBARINFO_MUGSHOT:
		{
			sc.MustGetToken(TK_StringConst);
			FMugShotState state{FName(sc.TokenText)};
			if (sc.CheckToken(','))
			{
				do
				{
					sc.MustGetToken(TK_Identifier);
					if (sc.Compare("health"))
					{
						state.StateFlagBits |= FMugShotState::USES_LEVELS;
					}
					else if (sc.Compare("health2"))
					{
						state.StateFlagBits |= FMugShotState::USES_LEVELS | FMugShotState::HEALTH2;
					}
					else if (sc.Compare("healthspecial"))
					{
						state.StateFlagBits |= FMugShotState::USES_LEVELS | FMugShotState::HEALTHSPECIAL;
					}
					else if (sc.Compare("directional"))
					{
						state.StateFlagBits |= FMugShotState::DIRECTIONAL;
					}
					else
					{
						sc.ScriptError("Unknown MugShot state flag '%s'.", sc.TokenText);
					}
				} while (sc.CheckToken(',') || sc.CheckToken('|'));
			}
			ParseMugShotBlock(sc, state);
			const int existing = FindMugShotStateIndex(state.StateName);
			if (existing != -1)
			{
				MugShotStateTable.Delete(unsigned(existing));
			}
			MugShotStateTable.Push(state);
			continue;
		}
		case SBARINFO_CREATEPOPUP:
		{
			int index = 0;
			sc.MustGetToken(TK_Identifier);
			if (sc.Compare("log"))
			{
				index = 0;
			}
			else if (sc.Compare("keys"))
			{
				index = 1;
			}
			else if (sc.Compare("status"))
			{
				index = 2;
			}
			else
			{
				sc.ScriptError("Unkown popup: '%s'", sc.TokenText);
			}
			Popup& popup = popups[index];
			sc.MustGetToken(',');
			sc.MustGetToken(TK_IntConst);
			popup.width = sc.Number;
			sc.MustGetToken(',');
			sc.MustGetToken(TK_IntConst);
			popup.height = sc.Number;
			sc.MustGetToken(',');
			if (!sc.CheckToken(TK_None))
			{
				sc.MustGetToken(TK_Identifier);
				if (sc.Compare("slideinbottom"))
				{
					popup.transition = Popup::TRANSITION_SLIDEINBOTTOM;
					sc.MustGetToken(',');
					sc.MustGetToken(TK_IntConst);
					popup.speed = sc.Number;
				}
				else if (sc.Compare("pushup"))
				{
					popup.transition = Popup::TRANSITION_PUSHUP;
					sc.MustGetToken(',');
					sc.MustGetToken(TK_IntConst);
					popup.speed = sc.Number;
				}
				else if (sc.Compare("fade"))
				{
					popup.transition = Popup::TRANSITION_FADE;
					sc.MustGetToken(',');
					sc.MustGetFloat();
					popup.fadeInStep = 1. / (sc.Float * 35.);
					sc.MustGetToken(',');
					sc.MustGetFloat();
					popup.fadeOutStep = 1. / (sc.Float * 35.);
				}
				else
				{
					sc.ScriptError("Unkown transition type: '%s'", sc.TokenText);
				}
			}
			popup.init();
			sc.MustGetToken(';');
			continue;
		}
		case SBARINFO_PROTRUSION:
		{
			double lastFactor = -DBL_EPSILON;
			do
			{
				sc.MustGetFloat();
				if (sc.Float <= lastFactor)
				{
					sc.ScriptError("Protrusion factors must be in ascending order");
				}
				lastFactor = sc.Float;
				sc.MustGetToken(',');
				sc.MustGetNumber();
				protrusions.Push({lastFactor, sc.Number});
			} while (sc.CheckToken(','));
			sc.MustGetToken(';');
			continue;
		}
		default:
			break;
		}
		sc.MustGetToken(';');
	}
}

void SBarInfo::ParseMugShotBlock(FScanner& sc, FMugShotState& state)
{
	sc.MustGetToken('{');
	while (!sc.CheckToken('}'))
	{
		FMugShotFrame frame;
		const bool multiple = sc.CheckToken('{');
		do
		{
			sc.MustGetToken(TK_Identifier);
			if (strlen(sc.TokenText) > 5)
			{
				sc.ScriptError("MugShot frames cannot exceed 5 characters.");
			}
			frame.GraphicNames.Push(sc.TokenText);
		} while (multiple && sc.CheckToken(','));
		if (multiple)
		{
			sc.MustGetToken('}');
		}
		frame.FrameTics = getSignedInteger(sc);
		sc.MustGetToken(';');
		state.FrameList.Push(frame);
	}
}

int SBarInfo::newImage(const char* name)
{
	if (name == nullptr || name[0] == 0 || strcasecmp(name, "nullimage") == 0)
	{
		return -1;
	}
	for (unsigned i = 0; i < images.Size(); i++)
	{
		if (images[i].CompareNoCase(name) == 0)
		{
			return int(i);
		}
	}
	return int(images.Push(name));
}

void SBarInfo::ResetHuds()
{
	for (SBarInfoMainBlock* hud : huds)
	{
		hud->Reset();
	}
}

int SBarInfo::GetProtrusion(double scaleRatio) const
{
	int value = 0;
	for (const Protrusion& protrusion : protrusions)
	{
		if (protrusion.factor > scaleRatio)
		{
			break;
		}
		value = protrusion.value;
	}
	return value;
}

int SBarInfo::getSignedInteger(FScanner& sc)
{
	if (sc.CheckToken('-'))
	{
		sc.MustGetToken(TK_IntConst);
		return -sc.Number;
	}
	sc.MustGetToken(TK_IntConst);
	return sc.Number;
}

void SBarInfo::getCoordinates(FScanner& sc, bool fullScreenOffsets, SBarInfoCoordinate& x, SBarInfoCoordinate& y)
{
	for (SBarInfoCoordinate* coordinate : {&x, &y})
	{
		if (coordinate == &y)
		{
			sc.MustGetToken(',');
		}
		const int value = getSignedInteger(sc);
		bool relativeCenter = false;
		if (sc.CheckToken('+'))
		{
			sc.MustGetToken(TK_Identifier);
			if (!sc.Compare("center"))
			{
				sc.ScriptError("Expected 'center' but got '%s' instead.", sc.TokenText);
			}
			relativeCenter = fullScreenOffsets;
		}
		*coordinate = SBarInfoCoordinate(value, relativeCenter);
	}
}

EColorRange SBarInfo::GetTranslation(FScanner& sc, const char* name)
{
	const FString escape = FStringf("[%s]", name);
	const uint8_t* cursor = reinterpret_cast<const uint8_t*>(escape.GetChars());
	const int range = V_ParseFontColor(cursor, CR_UNTRANSLATED, CR_UNTRANSLATED);
	if (range == CR_UNTRANSLATED && strcasecmp(name, "untranslated") != 0)
	{
		sc.ScriptError("Missing definition for color %s.", name);
	}
	return EColorRange(range);
}

void FreeSBarInfoScript()
{
	for (SBarInfo*& script : SBarInfoScript)
	{
		delete script;
		script = nullptr;
	}
}
