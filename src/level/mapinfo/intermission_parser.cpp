// The reader of MAPINFO's "intermission" blocks and "endgame" end
// sequences, the one-picture end sequences, and the table of sequences.

#include <cstdlib>
#include <memory>
#include <strings.h>

#include "draw2d/font.h"
#include "filesystem/filesystem.h"
#include "level/mapinfo/intermission_definitions.h"
#include "level/mapinfo/map_info.h"
#include "utility/scanner.h"
#include "utility/string_table.h"

TMap<FName, FIntermissionDescriptor*> RegisteredIntermissions;

namespace
{

int EndSequenceCounter = 0;

// "=" then seconds (truncated to tics) or "-" and a count of tics.
int ParseTime(FScanner& sc)
{
	sc.MustGetStringName("=");
	sc.MustGetString();
	if (sc.Compare("-"))
	{
		sc.MustGetNumber();
		return sc.Number;
	}
	if (sc.TokenText[0] == '-')
	{
		return std::abs(atoi(sc.TokenText + 1));
	}
	return int(atof(sc.TokenText) * 35.0);
}

FString ParseStringValue(FScanner& sc)
{
	sc.MustGetString();
	return FString(sc.TokenText);
}

// Reads a text lump for a text screen. Text lumps of the original Hexen
// game files are replaced by the string table's translations when it has
// them.
FString TextFromLump(FScanner& sc, const char* lumpName)
{
	const int lump = fileSystem.CheckNumForFullName(lumpName, true);
	if (lump < 0)
	{
		FString missing;
		missing.Format("Unknown text lump '%s'", lumpName);
		// The engine's own files and the base game are checked before release.
		if (sc.ScriptLump >= 0 && fileSystem.GetFileContainer(sc.ScriptLump) > 1)
		{
			sc.ScriptMessage("Unknown text lump '%s'", lumpName);
		}
		return missing;
	}
	const char* archive = fileSystem.GetResourceFileName(fileSystem.GetFileContainer(lump));
	if (archive != nullptr && (strcasecmp(archive, "HEXEN.WAD") == 0 || strcasecmp(archive, "HEXDD.WAD") == 0))
	{
		FString key;
		key.Format("TXT_%.5s_%s", archive, lumpName);
		if (LocalStrings.exists(key.GetChars()))
		{
			return FString("$") + key;
		}
	}
	FileSys::FileData data = fileSystem.ReadFile(lump);
	return FString(static_cast<const char*>(data.data()), data.size());
}

void DeleteSteps(TArray<FIntermissionAction*>& steps)
{
	for (FIntermissionAction* step : steps)
	{
		delete step;
	}
	steps.Clear();
}

}

FIntermissionDescriptor::~FIntermissionDescriptor()
{
	DeleteSteps(mSteps);
}

void RegisterIntermission(FName name, FIntermissionDescriptor* descriptor)
{
	if (FIntermissionDescriptor** old = RegisteredIntermissions.CheckKey(name))
	{
		if (*old != descriptor)
		{
			delete *old;
		}
		*old = descriptor;
		return;
	}
	RegisteredIntermissions.Insert(name, descriptor);
}

FIntermissionDescriptor* FindIntermission(FName name)
{
	FIntermissionDescriptor** found = RegisteredIntermissions.CheckKey(name);
	return found != nullptr ? *found : nullptr;
}

FIntermissionActionFader::FIntermissionActionFader() { mKind = EIntermissionStep::Fader; }
FIntermissionActionWiper::FIntermissionActionWiper() { mKind = EIntermissionStep::Wiper; }
FIntermissionActionTextscreen::FIntermissionActionTextscreen() { mKind = EIntermissionStep::Text; }
FIntermissionActionCast::FIntermissionActionCast() { mKind = EIntermissionStep::Cast; }
FIntermissionActionScroller::FIntermissionActionScroller() { mKind = EIntermissionStep::Scroller; }
FIntermissionActionCutscene::FIntermissionActionCutscene() { mKind = EIntermissionStep::Cutscene; }

bool FIntermissionAction::ParseKey(FScanner& sc)
{
	if (sc.Compare("music"))
	{
		sc.MustGetStringName("=");
		mMusicName = ParseStringValue(sc);
		mMusicSubsong = 0;
		if (sc.CheckString(","))
		{
			sc.MustGetNumber();
			mMusicSubsong = sc.Number;
		}
		return true;
	}
	if (sc.Compare("cdmusic"))
	{
		sc.MustGetStringName("=");
		sc.MustGetNumber();
		mCdAudioTrack = sc.Number;
		mCdDiscId = 0;
		if (sc.CheckString(","))
		{
			sc.MustGetNumber();
			mCdDiscId = sc.Number;
		}
		return true;
	}
	if (sc.Compare("Time"))
	{
		mDurationTics = ParseTime(sc);
		return true;
	}
	if (sc.Compare("Background"))
	{
		sc.MustGetStringName("=");
		mBackdrop = ParseStringValue(sc);
		mTiledBackdrop = false;
		if (sc.CheckString(","))
		{
			sc.MustGetNumber();
			mTiledBackdrop = sc.Number != 0;
			if (sc.CheckString(","))
			{
				sc.MustGetString();
				sc.ScriptMessage("Palette override will be ignored");
			}
		}
		return true;
	}
	if (sc.Compare("Sound"))
	{
		sc.MustGetStringName("=");
		mStartSound = ParseStringValue(sc);
		return true;
	}
	if (sc.Compare("Subtitle"))
	{
		sc.MustGetStringName("=");
		mSubtitleText = ParseStringValue(sc);
		return true;
	}
	if (sc.Compare("Draw") || sc.Compare("DrawConditional"))
	{
		const bool conditional = sc.Compare("DrawConditional");
		FIntermissionOverlay overlay;
		sc.MustGetStringName("=");
		if (conditional)
		{
			overlay.mShowCondition = FName(ParseStringValue(sc).GetChars());
			sc.MustGetStringName(",");
		}
		overlay.mPicName = ParseStringValue(sc);
		sc.MustGetStringName(",");
		sc.MustGetNumber();
		overlay.x = sc.Number;
		sc.MustGetStringName(",");
		sc.MustGetNumber();
		overlay.y = sc.Number;
		mOverlayPics.Push(overlay);
		return true;
	}
	return false;
}

bool FIntermissionAction::Parse(FMapInfoParser&, FScanner& sc)
{
	sc.MustGetStringName("{");
	while (!sc.CheckString("}"))
	{
		sc.MustGetString();
		if (!ParseKey(sc))
		{
			sc.ScriptMessage("Unknown key name '%s'\n", sc.TokenText);
			return false;
		}
	}
	return true;
}

bool FIntermissionActionFader::ParseKey(FScanner& sc)
{
	if (sc.Compare("FadeType"))
	{
		sc.MustGetStringName("=");
		sc.MustGetString();
		if (sc.Compare("FadeIn")) mFadeDirection = 0;
		else if (sc.Compare("FadeOut")) mFadeDirection = 1;
		return true;
	}
	return FIntermissionAction::ParseKey(sc);
}

bool FIntermissionActionWiper::ParseKey(FScanner& sc)
{
	if (sc.Compare("WipeType"))
	{
		sc.MustGetStringName("=");
		sc.MustGetString();
		if (sc.Compare("Crossfade")) mWipeKind = -2;
		else if (sc.Compare("Melt")) mWipeKind = -4;
		else if (sc.Compare("Burn")) mWipeKind = -3;
		else if (sc.Compare("Default")) mWipeKind = -1;
		return true;
	}
	return FIntermissionAction::ParseKey(sc);
}

bool FIntermissionActionTextscreen::ParseKey(FScanner& sc)
{
	if (sc.Compare("Position"))
	{
		sc.MustGetStringName("=");
		sc.MustGetNumber();
		mTextLeft = sc.Number;
		sc.MustGetStringName(",");
		sc.MustGetNumber();
		mTextTop = sc.Number;
		return true;
	}
	if (sc.Compare("TextLump"))
	{
		sc.MustGetStringName("=");
		sc.MustGetString();
		const FString lumpName = sc.TokenText;
		mBodyText = TextFromLump(sc, lumpName.GetChars());
		return true;
	}
	if (sc.Compare("Text"))
	{
		sc.MustGetStringName("=");
		sc.MustGetString();
		FString value = sc.TokenText;
		bool more = sc.CheckString(",");
		// One string-table reference stands for the whole text.
		if (!more && value.IsNotEmpty() && value[0] == '$')
		{
			mBodyText = value;
			return true;
		}
		for (;;)
		{
			mBodyText += value;
			mBodyText += '\n';
			if (!more) break;
			sc.MustGetString();
			value = sc.TokenText;
			more = sc.CheckString(",");
		}
		return true;
	}
	if (sc.Compare("TextColor"))
	{
		sc.MustGetStringName("=");
		sc.MustGetString();
		mTextColorRange = V_FindFontColor(sc.TokenText);
		return true;
	}
	if (sc.Compare("TextDelay"))
	{
		mStartDelay = ParseTime(sc);
		return true;
	}
	if (sc.Compare("textspeed"))
	{
		sc.MustGetStringName("=");
		sc.MustGetNumber();
		mTicsPerChar = sc.Number;
		return true;
	}
	return FIntermissionAction::ParseKey(sc);
}

bool FIntermissionActionCast::ParseKey(FScanner& sc)
{
	if (sc.Compare("CastName"))
	{
		sc.MustGetStringName("=");
		mCaption = ParseStringValue(sc);
		return true;
	}
	if (sc.Compare("CastClass"))
	{
		sc.MustGetStringName("=");
		mActorClassName = FName(ParseStringValue(sc).GetChars());
		return true;
	}
	if (sc.Compare("AttackSound"))
	{
		FCastAttackSound sound;
		sc.MustGetStringName("=");
		sc.MustGetString();
		sound.mAttackKind = sc.Compare("Missile") ? 0 : 1;
		sc.MustGetStringName(",");
		sc.MustGetNumber();
		sound.mStateOffset = uint8_t(sc.Number);
		sc.MustGetStringName(",");
		sound.mSoundName = ParseStringValue(sc);
		mAttackSounds.Push(sound);
		return true;
	}
	return FIntermissionAction::ParseKey(sc);
}

bool FIntermissionActionScroller::ParseKey(FScanner& sc)
{
	if (sc.Compare("ScrollDirection"))
	{
		sc.MustGetStringName("=");
		sc.MustGetString();
		if (sc.Compare("Left")) mScrollDirection = 0;
		else if (sc.Compare("Right")) mScrollDirection = 1;
		else if (sc.Compare("Up")) mScrollDirection = 2;
		else if (sc.Compare("Down")) mScrollDirection = 3;
		return true;
	}
	if (sc.Compare("InitialDelay"))
	{
		mHoldTics = ParseTime(sc);
		return true;
	}
	if (sc.Compare("ScrollTime"))
	{
		mScrollTics = ParseTime(sc);
		return true;
	}
	if (sc.Compare("Background2"))
	{
		sc.MustGetStringName("=");
		mEndPicture = ParseStringValue(sc);
		return true;
	}
	return FIntermissionAction::ParseKey(sc);
}

bool FIntermissionActionCutscene::Parse(FMapInfoParser& parse, FScanner&)
{
	parse.ParseCutscene(mCutsceneDef);
	// Intermission cutscenes play videos and sounds only.
	mCutsceneDef.function = "";
	return true;
}

void ParseIntermissionAction(FMapInfoParser& parse, FIntermissionDescriptor* descriptor)
{
	FScanner& sc = parse.sc;
	sc.MustGetString();
	std::unique_ptr<FIntermissionAction> action;
	if (sc.Compare("image")) action = std::make_unique<FIntermissionAction>();
	else if (sc.Compare("scroller")) action = std::make_unique<FIntermissionActionScroller>();
	else if (sc.Compare("cast")) action = std::make_unique<FIntermissionActionCast>();
	else if (sc.Compare("cutscene")) action = std::make_unique<FIntermissionActionCutscene>();
	else if (sc.Compare("Fader")) action = std::make_unique<FIntermissionActionFader>();
	else if (sc.Compare("Wiper")) action = std::make_unique<FIntermissionActionWiper>();
	else if (sc.Compare("TextScreen")) action = std::make_unique<FIntermissionActionTextscreen>();
	else if (sc.Compare("GotoTitle"))
	{
		action = std::make_unique<FIntermissionAction>();
		action->mKind = EIntermissionStep::GotoTitle;
	}
	else if (sc.Compare("Link"))
	{
		sc.MustGetStringName("=");
		sc.MustGetString();
		descriptor->mNextSequence = FName(sc.TokenText);
		return;
	}
	else
	{
		sc.ScriptMessage("Unknown intermission type '%s'", sc.TokenText);
		return;
	}

	// A script error inside the step leaves through Parse: the step is
	// freed on the way out.
	if (action->Parse(parse, sc))
	{
		descriptor->mSteps.Push(action.release());
		return;
	}
	action.reset();
	parse.SkipToNext();
	// The rest of the dropped step's block is read past, so the next step
	// of the sequence is read as one.
	int depth = 1;
	while (depth > 0 && sc.GetString())
	{
		if (sc.Compare("{")) depth++;
		else if (sc.Compare("}")) depth--;
	}
}

void FMapInfoParser::ParseIntermission()
{
	FMapInfoParser& parse = *this;
	FScanner& sc = parse.sc;
	sc.MustGetString();
	const FName name(sc.TokenText);
	auto* descriptor = new FIntermissionDescriptor;
	RegisterIntermission(name, descriptor);
	// The block is read as tokens: "10," is a number and a comma.
	parse.ParseOpenBrace();
	while (!sc.CheckString("}"))
	{
		ParseIntermissionAction(parse, descriptor);
	}
	sc.SetCMode(false);
}

FName FMapInfoParser::ParseEndGame()
{
	FMapInfoParser& parse = *this;
	enum
	{
		EndNone,
		EndPicture,
		EndHorizontalScroll,
		EndVerticalScroll,
		EndCast,
	};
	FScanner& sc = parse.sc;
	int kind = EndNone;
	bool theEndFollows = false;
	bool looping = true;
	FString picture, picture2, music;

	while (!sc.CheckString("}"))
	{
		sc.MustGetString();
		if (sc.Compare("pic"))
		{
			parse.ParseAssign();
			sc.MustGetString();
			picture = sc.TokenText;
			kind = EndPicture;
		}
		else if (sc.Compare("hscroll"))
		{
			parse.ParseAssign();
			sc.MustGetString();
			picture = sc.TokenText;
			parse.ParseComma();
			sc.MustGetString();
			picture2 = sc.TokenText;
			if (parse.CheckNumber())
			{
				theEndFollows = sc.Number != 0;
			}
			kind = EndHorizontalScroll;
		}
		else if (sc.Compare("vscroll"))
		{
			parse.ParseAssign();
			sc.MustGetString();
			picture = sc.TokenText;
			parse.ParseComma();
			sc.MustGetString();
			picture2 = sc.TokenText;
			kind = EndVerticalScroll;
		}
		else if (sc.Compare("cast"))
		{
			kind = EndCast;
			if (picture.IsEmpty())
			{
				picture = "$bgcastcall";
			}
		}
		else if (sc.Compare("music"))
		{
			parse.ParseAssign();
			sc.MustGetString();
			music = sc.TokenText;
			if (parse.CheckNumber())
			{
				looping = sc.Number != 0;
			}
		}
		else if (parse.SyntaxMode == FMapInfoParser::FMT_New)
		{
			sc.ScriptMessage("Unknown property '%s' found in endgame definition\n", sc.TokenText);
			parse.SkipToNext();
		}
		else
		{
			sc.ScriptError("Unknown property '%s' found in endgame definition\n", sc.TokenText);
		}
	}

	FIntermissionAction* step = nullptr;
	auto* descriptor = new FIntermissionDescriptor;
	switch (kind)
	{
	case EndPicture:
		step = new FIntermissionAction;
		break;
	case EndHorizontalScroll:
	case EndVerticalScroll:
	{
		auto* scroller = new FIntermissionActionScroller;
		scroller->mEndPicture = picture2;
		if (kind == EndHorizontalScroll)
		{
			scroller->mScrollDirection = 0;
			scroller->mHoldTics = 230;
			scroller->mScrollTics = 640;
			scroller->mDurationTics = 1130;
			if (theEndFollows)
			{
				descriptor->mNextSequence = FName("TheEnd");
			}
		}
		else
		{
			scroller->mScrollDirection = 2;
			scroller->mHoldTics = 70;
			scroller->mScrollTics = 600;
			scroller->mDurationTics = 0;
		}
		step = scroller;
		break;
	}
	case EndCast:
		step = new FIntermissionAction;
		step->mDurationTics = 1;
		descriptor->mNextSequence = FName("Doom2Cast");
		break;
	default:
		delete descriptor;
		sc.ScriptError("Endgame type was not defined");
	}
	step->mBackdrop = picture;
	step->mMusicName = music;
	step->mLoopMusic = looping;
	descriptor->mSteps.Push(step);

	FString name;
	name.Format("@EndSequence_%d_", EndSequenceCounter++);
	const FName sequence(name.GetChars());
	RegisterIntermission(sequence, descriptor);
	return sequence;
}

FName MakeEndPic(const char* picture)
{
	auto* descriptor = new FIntermissionDescriptor;
	auto* step = new FIntermissionAction;
	step->mBackdrop = picture;
	descriptor->mSteps.Push(step);
	const FName name((FString("@EndPic_") + picture).GetChars());
	RegisterIntermission(name, descriptor);
	return name;
}

void DeinitIntermissions()
{
	for (auto& pair : RegisteredIntermissions)
	{
		delete pair.Value;
		pair.Value = nullptr;
	}
	RegisteredIntermissions.Clear();
}
