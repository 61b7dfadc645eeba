#pragma once
// The intermission and finale sequences of MAPINFO: named lists of steps
// (pictures, scrollers, text screens, the cast call, fades, wipes, cutscenes
// and jumps back to the title) that the intermission controller plays, read
// from the "intermission" and "endgame" blocks and the end sequences named
// by map destinations, and the table that holds them.

#include <cstdint>

#include "level/mapinfo/level_info.h"
#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/tarray.h"

class FMapInfoParser;
class FScanner;

// What a step is; the intermission controller (ui/intermission) makes the
// page of each kind. A wiper only sets the next wipe and "GotoTitle" ends
// the sequence; neither shows a page.
enum class EIntermissionStep : uint8_t
{
	Image,
	Fader,
	Wiper,
	Text,
	Cast,
	Scroller,
	Cutscene,
	GotoTitle,
};

struct FIntermissionOverlay
{
	FName mShowCondition = NAME_None;
	FString mPicName;
	double x = 0;
	double y = 0;
};

struct FCastAttackSound
{
	uint8_t mAttackKind = 0; // 0 missile, 1 melee
	uint8_t mStateOffset = 0;
	FString mSoundName;
};

struct FIntermissionAction
{
	FIntermissionAction() = default;
	virtual ~FIntermissionAction() = default;
	virtual bool ParseKey(FScanner& sc);
	virtual bool Parse(FMapInfoParser& parse, FScanner& sc);

	EIntermissionStep mKind = EIntermissionStep::Image;
	FString mMusicName;
	int mMusicSubsong = 0;
	int mCdAudioTrack = 0;
	int mCdDiscId = 0;
	int mDurationTics = 0;
	FString mBackdrop;
	FString mStartSound;
	FString mSubtitleText;
	bool mTiledBackdrop = false;
	bool mLoopMusic = true;
	TArray<FIntermissionOverlay> mOverlayPics;
};

struct FIntermissionActionFader : FIntermissionAction
{
	FIntermissionActionFader();
	bool ParseKey(FScanner& sc) override;

	int mFadeDirection = 0; // 0 in, 1 out
};

struct FIntermissionActionWiper : FIntermissionAction
{
	FIntermissionActionWiper();
	bool ParseKey(FScanner& sc) override;

	int mWipeKind = -1; // -1 default, -2 crossfade, -3 burn, -4 melt
};

struct FIntermissionActionTextscreen : FIntermissionAction
{
	FIntermissionActionTextscreen();
	bool ParseKey(FScanner& sc) override;

	FString mBodyText;
	int mStartDelay = 10;
	int mTicsPerChar = 2;
	int mTextLeft = -1;
	int mTextTop = -1;
	int mTextColorRange = 11; // untranslated
};

struct FIntermissionActionCast : FIntermissionAction
{
	FIntermissionActionCast();
	bool ParseKey(FScanner& sc) override;

	FString mCaption;
	FName mActorClassName = NAME_None;
	TArray<FCastAttackSound> mAttackSounds;
};

struct FIntermissionActionScroller : FIntermissionAction
{
	FIntermissionActionScroller();
	bool ParseKey(FScanner& sc) override;

	FString mEndPicture;
	int mHoldTics = 0;
	int mScrollTics = 640;
	int mScrollDirection = 1; // 0 left, 1 right, 2 up, 3 down
};

struct FIntermissionActionCutscene : FIntermissionAction
{
	FIntermissionActionCutscene();
	bool Parse(FMapInfoParser& parse, FScanner& sc) override;

	CutsceneDef mCutsceneDef;
};

struct FIntermissionDescriptor
{
	FIntermissionDescriptor() = default;
	FIntermissionDescriptor(const FIntermissionDescriptor&) = delete;
	FIntermissionDescriptor& operator=(const FIntermissionDescriptor&) = delete;
	~FIntermissionDescriptor();

	FName mNextSequence = NAME_None;
	TArray<FIntermissionAction*> mSteps;
};

// Every named sequence; the table owns the descriptors.
extern TMap<FName, FIntermissionDescriptor*> RegisteredIntermissions;

// Stores the descriptor under the name, deleting one stored there before.
void RegisterIntermission(FName name, FIntermissionDescriptor* descriptor);
FIntermissionDescriptor* FindIntermission(FName name);
// One step or "Link" of an intermission block.
void ParseIntermissionAction(FMapInfoParser& parse, FIntermissionDescriptor* descriptor);

// Registers the end sequence that shows one picture ("@EndPic_" and the
// picture's name) and returns its name.
FName MakeEndPic(const char* endpic);
// Forgets every registered intermission definition.
void DeinitIntermissions();
