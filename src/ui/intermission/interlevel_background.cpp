#include "ui/intermission/interlevel_background.h"

#include <cmath>
#include <strings.h>

#include "common/audio/music/music.h"
#include "console/cvars.h"
#include "utility/printf.h"
#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "level/mapinfo/level_info.h"
#include "utility/engine_errors.h"
#include "utility/random.h"
#include "utility/scanner.h"
#include "ui/intermission/intermission_settings.h"

IMPLEMENT_CLASS(DInterBackground, false, false)

namespace
{

FRandom pr_interbackground("InterBackground");

// Game data names this with "GAMEINFO" flag 1: maps are MAPxx, not ExMy.
constexpr int GameUsesMapxx = 1;

FTextureID FindPicture(const char* name)
{
	return TexMan.CheckForTexture(name, ETextureType::MiscPatch, TexLookup_AnyUseType);
}

// "ExMy" with the episode 1 to 3; returns the episode digit or 0.
char ClassicEpisodeDigit(const FString& mapName)
{
	if (mapName.Len() < 4)
	{
		return 0;
	}
	const char* text = mapName.GetChars();
	if ((text[0] == 'E' || text[0] == 'e') && text[1] >= '1' && text[1] <= '3' && (text[2] == 'M' || text[2] == 'm'))
	{
		return text[1];
	}
	return 0;
}

// Map names are compared as the lump names they are: 8 characters, any case.
bool SameMap(const FString& a, const FString& b)
{
	return strncasecmp(a.GetChars(), b.GetChars(), 8) == 0;
}

bool LevelVisited(const char* mapName)
{
	level_info_t* info = FindLevelInfo(mapName, false);
	return info != nullptr && (info->flags & LEVEL_VISITED) != 0;
}

}

int32_t InterlevelSecondsToTics(double seconds)
{
	const double tics = std::round(seconds * 35.0);
	if (seconds > 0 && tics < 1)
	{
		return 1;
	}
	return int32_t(tics);
}

DInterBackground::DInterBackground(const char* currentMap, const char* nextMap)
	: current(currentMap != nullptr ? currentMap : "")
	, next(nextMap != nullptr ? nextMap : "")
{
}

bool DInterBackground::LoadBackground(bool isenterpic)
{
	anim_clock = 0;
	if (!isenterpic)
	{
		tile = false;
	}

	level_info_t* currentInfo = FindLevelInfo(current.GetChars(), true);
	level_info_t* nextInfo = FindLevelInfo(next.GetChars(), true);
	if (currentInfo == nullptr) currentInfo = &DefaultLevelInfo;
	if (nextInfo == nullptr) nextInfo = &DefaultLevelInfo;

	FString name;
	bool isAnimation = false;
	if (currentInfo->ExitAnim.IsNotEmpty())
	{
		name = currentInfo->ExitAnim;
		isAnimation = true;
		tile = false;
	}
	else if (currentInfo->ExitPic.IsNotEmpty())
	{
		name = currentInfo->ExitPic;
		tile = false;
	}
	const bool exitNamed = name.IsNotEmpty();
	if (isenterpic)
	{
		name = "";
		isAnimation = false;
		if (nextInfo->EnterAnim.IsNotEmpty())
		{
			name = nextInfo->EnterAnim;
			isAnimation = true;
			tile = false;
		}
		else if (nextInfo->EnterPic.IsNotEmpty())
		{
			name = nextInfo->EnterPic;
			tile = false;
		}
	}

	if (name.IsEmpty())
	{
		const FString& pageLevel = isenterpic ? next : current;
		const bool usesMapxx = (gameinfo.flags & GameUsesMapxx) != 0;
		switch (gameinfo.gametype)
		{
		case GAME_Doom:
		case GAME_Chex:
			if (!usesMapxx && ClassicEpisodeDigit(pageLevel) != 0)
			{
				name.Format("$IN_EPI%c", ClassicEpisodeDigit(pageLevel));
				tile = false;
				break;
			}
			// The entering page has no picture after a level that named its
			// own; episode games show it only when an episode's map leads out
			// of the classic episodes. No name leaves the page black.
			if (isenterpic && (exitNamed
					|| (!usesMapxx && (ClassicEpisodeDigit(current) == 0 || ClassicEpisodeDigit(next) != 0))))
			{
				break;
			}
			name = "INTERPIC";
			tile = false;
			break;

		case GAME_Heretic:
			if (isenterpic)
			{
				if (ClassicEpisodeDigit(next) != 0)
				{
					name.Format("$IN_HTC%c", ClassicEpisodeDigit(next));
					tile = false;
				}
			}
			else
			{
				name = "FLOOR16";
				tile = true;
			}
			break;

		case GAME_Hexen:
			if (!isenterpic)
			{
				name = "INTERPIC";
			}
			break;

		default:
			if (!isenterpic)
			{
				name = gameinfo.borderFlat;
				tile = true;
			}
			break;
		}
	}

	if (name.IsEmpty())
	{
		background.SetInvalid();
		return false;
	}

	spots.Clear();
	layers.Clear();
	pointers.Clear();
	splat.SetInvalid();

	bool noAutostartMap = false;
	if (isAnimation)
	{
		try
		{
			ParseJsonAnimation(name);
		}
		catch (const CRecoverableError& error)
		{
			Printf("\x1cGFailed to parse intermission anim definition %s: %s.\nFalling back to non-anim definitions.\n",
				name.GetChars(), error.GetMessage());
			// The level keeps its pictures for the rest of this session;
			// the broken definition is not read again.
			if (isenterpic)
			{
				nextInfo->EnterAnim = "";
			}
			else
			{
				currentInfo->ExitAnim = "";
			}
			return LoadBackground(isenterpic);
		}
	}
	else
	{
		layers.Reserve(1);
		if (name[0] == '$')
		{
			const int lump = fileSystem.CheckNumForFullName(name.GetChars() + 1, true);
			if (lump < 0)
			{
				Printf("Intermission script %s not found!\n", name.GetChars() + 1);
				background = FindPicture("INTERPIC");
			}
			else
			{
				FScanner sc(lump);
				background.SetInvalid();
				noAutostartMap = ParseTextScript(sc);
			}
		}
		else
		{
			background = FindPicture(name.GetChars());
		}
	}

	if (background.isValid())
	{
		if (FGameTexture* texture = TexMan.GetGameTexture(background);
			texture != nullptr && texture->GetDisplayWidth() < 128 && texture->GetDisplayHeight() < 128)
		{
			tile = true;
		}
	}
	return noAutostartMap;
}

bool DInterBackground::ParseTextScript(FScanner& sc)
{
	static const char* const keywords[] = {"Background", "Splat", "Pointer", "Spots", "IfVisited", "IfNotVisited",
		"IfEntering", "IfNotEntering", "IfLeaving", "IfNotLeaving", "IfTravelling", "IfNotTravelling", "Animation",
		"Pic", "NoAutostartMap", "Screensize", "TileBackground", nullptr};
	enum
	{
		KW_Background, KW_Splat, KW_Pointer, KW_Spots, KW_IfVisited, KW_IfNotVisited, KW_IfEntering,
		KW_IfNotEntering, KW_IfLeaving, KW_IfNotLeaving, KW_IfTravelling, KW_IfNotTravelling, KW_Animation,
		KW_Pic, KW_NoAutostartMap, KW_Screensize, KW_TileBackground,
	};

	bool noAutostartMap = false;
	while (sc.GetString())
	{
		in_anim_t anim;
		int keyword = sc.MatchString(keywords);
		switch (keyword)
		{
		case KW_Background:
			sc.MustGetString();
			background = FindPicture(sc.TokenText);
			continue;

		case KW_Splat:
			sc.MustGetString();
			splat = FindPicture(sc.TokenText);
			continue;

		case KW_Pointer:
			while (sc.GetString())
			{
				if (sc.Crossed)
				{
					sc.UnGet();
					break;
				}
				pointers.Push(FindPicture(sc.TokenText));
			}
			continue;

		case KW_Spots:
			sc.MustGetStringName("{");
			while (!sc.CheckString("}"))
			{
				yahpt_t spot;
				sc.MustGetString();
				spot.level = sc.TokenText;
				sc.MustGetNumber();
				spot.x = sc.Number;
				sc.MustGetNumber();
				spot.y = sc.Number;
				spots.Push(spot);
			}
			continue;

		case KW_NoAutostartMap:
			noAutostartMap = true;
			continue;

		case KW_Screensize:
			sc.MustGetNumber();
			screen_w = sc.Number;
			sc.MustGetNumber();
			screen_h = sc.Number;
			continue;

		case KW_TileBackground:
			tile = true;
			continue;

		case KW_IfVisited: case KW_IfNotVisited: case KW_IfEntering: case KW_IfNotEntering: case KW_IfLeaving:
		case KW_IfNotLeaving:
		{
			static const int32_t bits[] = {ANIM_IFVISITED, ANIM_IFNOTVISITED, ANIM_IFENTERING,
				ANIM_IFNOTENTERING, ANIM_IFLEAVING, ANIM_IFNOTLEAVING};
			anim.type = bits[keyword - KW_IfVisited];
			sc.MustGetString();
			anim.level = sc.TokenText;
			break;
		}

		case KW_IfTravelling: case KW_IfNotTravelling:
			anim.type = keyword == KW_IfTravelling ? ANIM_IFTRAVELLING : ANIM_IFNOTTRAVELLING;
			sc.MustGetString();
			anim.level2 = sc.TokenText;
			sc.MustGetString();
			anim.level = sc.TokenText;
			break;

		case KW_Animation: case KW_Pic:
			sc.UnGet();
			break;

		default:
			sc.ScriptError("Unknown token %s in intermission script", sc.TokenText);
		}

		// A condition, or none, is followed by the anim it applies to.
		sc.MustGetString();
		keyword = sc.MatchString(keywords);
		if (keyword == KW_Animation)
		{
			sc.MustGetNumber();
			anim.x = sc.Number;
			sc.MustGetNumber();
			anim.y = sc.Number;
			sc.MustGetNumber();
			anim.period = sc.Number;
			anim.type |= ANIM_ALWAYS;
			sc.MustGetString();
			if (sc.Compare("ONCE"))
			{
				anim.once = true;
				sc.MustGetString();
			}
			if (sc.Compare("{"))
			{
				while (!sc.CheckString("}"))
				{
					sc.MustGetString();
					frame_t frame;
					frame.image = FindPicture(sc.TokenText);
					anim.frames.Push(frame);
				}
			}
			else
			{
				frame_t frame;
				frame.image = FindPicture(sc.TokenText);
				anim.frames.Push(frame);
			}
			anim.current = -1;
			const int roll = pr_interbackground();
			anim.next_tic = 1 + (anim.period != 0 ? roll % anim.period : roll);
		}
		else if (keyword == KW_Pic)
		{
			sc.MustGetNumber();
			anim.x = sc.Number;
			sc.MustGetNumber();
			anim.y = sc.Number;
			anim.type |= ANIM_PIC;
			sc.MustGetString();
			frame_t frame;
			frame.image = FindPicture(sc.TokenText);
			anim.frames.Push(frame);
		}
		else
		{
			sc.ScriptError("Unknown token %s in intermission script", sc.TokenText);
		}
		layers[0].anims.Push(std::move(anim));
	}
	return noAutostartMap;
}

void DInterBackground::StartFrame(in_anim_t& anim, bool first)
{
	frame_t& frame = anim.frames[unsigned(anim.current)];
	if (first && (frame.type & FRAME_RANDOM_START) != 0)
	{
		frame.type &= ~FRAME_RANDOM_START;
		const int roll = pr_interbackground();
		anim.next_tic = 1 + (frame.duration != 0 ? roll % frame.duration : roll);
		return;
	}
	const int32_t base = first ? 1 : anim_clock;
	if ((frame.type & FRAME_RANDOM) != 0)
	{
		const uint32_t span = uint32_t(frame.maxduration - frame.duration + 1);
		anim.next_tic = base + frame.duration + (span != 0 ? int32_t(pr_interbackground.GenRand32() % span) : 0);
	}
	else if ((frame.type & FRAME_FIXED) != 0)
	{
		anim.next_tic = base + frame.duration;
	}
	else if ((frame.type & FRAME_STOP) != 0)
	{
		anim.type = (anim.type & ANIM_CONDITION) | ANIM_STOPPED;
	}
}

void DInterBackground::updateAnimatedBack()
{
	anim_clock++;
	if (anim_clock == 1 && music.IsNotEmpty())
	{
		S_ChangeMusic(music.GetChars(), 0, true, false);
	}
	for (layer_t& layer : layers)
	{
		for (in_anim_t& anim : layer.anims)
		{
			switch (anim.type & ANIM_TYPE)
			{
			case ANIM_ALWAYS:
				if (anim_clock >= anim.next_tic)
				{
					if (++anim.current >= int32_t(anim.frames.Size()))
					{
						anim.current = anim.once ? int32_t(anim.frames.Size()) - 1 : 0;
					}
					anim.next_tic = anim_clock + anim.period;
				}
				break;

			case ANIM_PIC:
				anim.current = 0;
				break;

			case ANIM_TIMED:
				if (anim_clock >= anim.next_tic && anim.frames.Size() > 0)
				{
					if (++anim.current >= int32_t(anim.frames.Size()))
					{
						anim.current = 0;
					}
					StartFrame(anim, false);
				}
				break;

			default:
				break;
			}
		}
	}
}

bool DInterBackground::CheckAnimCondition(const in_anim_t& anim, bool entering) const
{
	const int32_t condition = anim.type & ANIM_CONDITION;
	switch (condition)
	{
	case ANIM_IFVISITED:
		return LevelVisited(anim.level.GetChars());
	case ANIM_IFNOTVISITED:
	{
		level_info_t* info = FindLevelInfo(anim.level.GetChars(), false);
		return info != nullptr && (info->flags & LEVEL_VISITED) == 0;
	}
	case ANIM_IFENTERING:
		return entering && SameMap(anim.level, next);
	case ANIM_IFNOTENTERING:
		return !(entering && SameMap(anim.level, next));
	case ANIM_IFLEAVING:
		return !entering && SameMap(anim.level, current);
	case ANIM_IFNOTLEAVING:
		return !(!entering && SameMap(anim.level, current));
	case ANIM_IFTRAVELLING:
		return SameMap(anim.level2, current) && SameMap(anim.level, next);
	case ANIM_IFNOTTRAVELLING:
		return !(SameMap(anim.level2, current) && SameMap(anim.level, next));
	default:
		return true;
	}
}

bool DInterBackground::CheckConditions(const TArray<condition_t>& conditions, bool entering) const
{
	level_info_t* page = FindLevelInfo((entering ? next : current).GetChars(), false);
	const int pageNumber = page != nullptr ? page->levelnum : 0;
	for (const condition_t& condition : conditions)
	{
		bool holds = true;
		switch (condition.condition)
		{
		case 1: holds = pageNumber > condition.param; break;
		case 2: holds = pageNumber == condition.param; break;
		case 3:
		{
			level_info_t* numbered = FindLevelByNum(condition.param);
			holds = numbered != nullptr && (numbered->flags & LEVEL_VISITED) != 0;
			break;
		}
		case 4: holds = page != nullptr && (page->flags3 & LEVEL3_SECRET) == 0; break;
		case 5: holds = SecretLevelVisited(); break;
		case 6: holds = !entering; break;
		case 7: holds = entering; break;
		default: break;
		}
		if (!holds)
		{
			return false;
		}
	}
	return true;
}

void DInterBackground::DrawOnSpot(const yahpt_t& spot, const FTextureID* pictures, unsigned count) const
{
	for (unsigned i = 0; i < count; i++)
	{
		FGameTexture* texture = TexMan.GetGameTexture(pictures[i]);
		if (texture == nullptr || !pictures[i].isValid())
		{
			continue;
		}
		const double left = spot.x - texture->GetTexelLeftOffset(0) / texture->GetScaleX();
		const double top = spot.y - texture->GetTexelTopOffset(0) / texture->GetScaleY();
		const double right = left + texture->GetDisplayWidth();
		const double bottom = top + texture->GetDisplayHeight();
		if (left >= 0 && right < 320 && top >= 0 && bottom < 200)
		{
			DrawTexture(drawer2D, pictures[i], false, spot.x, spot.y, DrawTag_FillScreenScale, 3,
				DrawTag_VirtualWidthF, virtualWidth, DrawTag_VirtualHeightF, virtualHeight);
			return;
		}
	}
}

void DInterBackground::drawBackground(int state, bool drawsplat, bool snl_pointeron)
{
	const bool entering = state != 0;
	const int screenWidth = drawer2D != nullptr ? drawer2D->GetWidth() : 320;
	const int screenHeight = drawer2D != nullptr ? drawer2D->GetHeight() : 200;
	FGameTexture* backgroundTexture = background.isValid() ? TexMan.GetGameTexture(background) : nullptr;

	virtualWidth = screen_w > 0 ? screen_w : 320;
	virtualHeight = screen_h > 0 ? screen_h : 200;
	if (backgroundTexture == nullptr)
	{
		if (drawer2D != nullptr)
		{
			ClearRect(drawer2D, 0, 0, screenWidth, screenHeight, 0, 0);
		}
	}
	else if (tile)
	{
		if (drawer2D != nullptr)
		{
			drawer2D->AddFlatFill(0, 0, screenWidth, screenHeight, backgroundTexture, inter_classic_scaling ? -1 : 0,
				1, PalEntry(255, 255, 255, 255), STYLE_Normal);
		}
	}
	else
	{
		DrawTexture(drawer2D, background, false, 0, 0, DrawTag_FillScreenMode, 3);
		if (screen_w < 0 || screen_h < 0)
		{
			virtualWidth = backgroundTexture->GetDisplayWidth();
			virtualHeight = backgroundTexture->GetDisplayHeight();
			if (virtualHeight == 200)
			{
				virtualWidth = 320;
			}
		}
	}

	for (const layer_t& layer : layers)
	{
		if (!CheckConditions(layer.conditions, entering))
		{
			continue;
		}
		for (const in_anim_t& anim : layer.anims)
		{
			if (!CheckAnimCondition(anim, entering) || anim.current < 0
				|| unsigned(anim.current) >= anim.frames.Size() || !CheckConditions(anim.conditions, entering))
			{
				continue;
			}
			DrawTexture(drawer2D, anim.frames[unsigned(anim.current)].image, false, anim.x, anim.y,
				DrawTag_VirtualWidthF, virtualWidth, DrawTag_VirtualHeightF, virtualHeight, DrawTag_FillScreenScale,
				3);
		}
	}

	if (drawsplat)
	{
		for (const yahpt_t& spot : spots)
		{
			if (LevelVisited(spot.level.GetChars()))
			{
				DrawOnSpot(spot, &splat, 1);
			}
		}
	}
	if (snl_pointeron && pointers.Size() > 0)
	{
		for (const yahpt_t& spot : spots)
		{
			if (spot.level.CompareNoCase(next) == 0)
			{
				DrawOnSpot(spot, &pointers[0], pointers.Size());
			}
		}
	}
}
