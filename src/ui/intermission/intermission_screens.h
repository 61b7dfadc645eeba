#pragma once
// The pages of an intermission sequence and the controller that walks its
// steps, keeping one live page: a picture with overlays, a fade, typed-out
// text, the cast call, a two-picture scroller or a cutscene.

#include <cstdint>

#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"
#include "objects/object.h"
#include "textures/textures.h"
#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/tarray.h"
#include "world/states.h"

class AActor;
struct FIntermissionAction;
struct FIntermissionDescriptor;
struct FInputEvent;
struct CutsceneDef;
class FFont;

class DIntermissionScreen : public DObject
{
	DECLARE_CLASS(DIntermissionScreen, DObject)

public:
	struct Overlay
	{
		FName mShowCondition = NAME_None;
		FTextureID mPicture;
		double x = 0;
		double y = 0;
	};

	virtual void Init(FIntermissionAction* action, bool first);
	virtual void Start();
	virtual int Responder(FInputEvent* event);
	virtual int Ticker();
	virtual void Drawer();
	void OnDestroy() override;
	bool CheckOverlay(unsigned index) const;

	int mDurationTics = 0;
	FTextureID mBackdrop;
	FString mSubtitleText;
	FString mMusicName;
	int mMusicSubsong = 0;
	bool mLoopMusic = true;
	bool mTiledBackdrop = false;
	bool mIsFirstPage = false;
	TArray<Overlay> mOverlayPics;
	int mPageTics = 0;

protected:
	void DrawOverlays(uint32_t overlayColor = 0) const;
};

class DIntermissionScreenFader : public DIntermissionScreen
{
	DECLARE_CLASS(DIntermissionScreenFader, DIntermissionScreen)

public:
	void Init(FIntermissionAction* action, bool first) override;
	int Responder(FInputEvent* event) override;
	int Ticker() override;
	void Drawer() override;

	int mFadeDirection = 0;
};

class DIntermissionScreenText : public DIntermissionScreen
{
	DECLARE_CLASS(DIntermissionScreenText, DIntermissionScreen)

public:
	void Init(FIntermissionAction* action, bool first) override;
	int Responder(FInputEvent* event) override;
	void Drawer() override;

	FString mBodyText;
	int mTicsPerChar = 2;
	int mTextLeft = 0;
	int mTextTop = 0;
	int mStartDelay = 10;
	int mCharCount = 0;
	int mTextColorRange = 0;
	bool mDefaultPlacement = false;
};

class DIntermissionScreenCast : public DIntermissionScreen
{
	DECLARE_CLASS(DIntermissionScreenCast, DIntermissionScreen)

public:
	void Init(FIntermissionAction* action, bool first) override;
	int Responder(FInputEvent* event) override;
	int Ticker() override;
	void Drawer() override;

	struct CastSound
	{
		uint8_t mAttackKind = 0; // 0 missile, else melee
		uint8_t mStateOffset = 0;
		FSoundID mSoundId;
	};

	// The step outlives the page: its caption is read, not copied.
	const FString* mCaption = nullptr;
	PClassActor* mActorClass = nullptr;
	AActor* mDefaultActor = nullptr;
	TArray<CastSound> mAttackSounds;
	int mStateTicsLeft = 0;
	int mTranslationId = 0;
	FState* mCurrentState = nullptr;
	FState* mAttackStartState = nullptr;
	FState* mPlayerAttackState = nullptr;
	bool mDying = false;
	bool mAttacking = false;
	int mStateChanges = 0;
	int mMeleeNext = 0;

private:
	void PlayAttackSound();
	bool IsPlayerClass() const;
};

class DIntermissionScreenScroller : public DIntermissionScreen
{
	DECLARE_CLASS(DIntermissionScreenScroller, DIntermissionScreen)

public:
	void Init(FIntermissionAction* action, bool first) override;
	int Responder(FInputEvent* event) override;
	void Drawer() override;

	FTextureID mStartPicture;
	FTextureID mEndPicture;
	int mHoldTics = 0;
	int mScrollTics = 0;
	int mScrollDirection = 0;
};

class DIntermissionScreenCutscene : public DIntermissionScreen
{
	DECLARE_CLASS(DIntermissionScreenCutscene, DIntermissionScreen)

public:
	void Init(FIntermissionAction* action, bool first) override;
	int Responder(FInputEvent* event) override;
	int Ticker() override;
	void Drawer() override;
	void OnDestroy() override;

	DObject* mJobRunner = nullptr;
};

class DIntermissionController : public DObject
{
	DECLARE_CLASS(DIntermissionController, DObject)

public:
	bool NextPage();
	void Start();
	bool Responder(FInputEvent* event);
	bool Ticker();
	void Drawer();
	void OnDestroy() override;

	FIntermissionDescriptor* mCurrentSequence = nullptr;
	DIntermissionScreen* mLivePage = nullptr;
	bool mOwnsSequence = false;
	bool mIsFirstPage = true;
	bool mAdvanceRequested = false;
	int mNextStep = 0;
	bool mIsEnding = false;
};

DIntermissionController* F_StartIntermission(FIntermissionDescriptor* descriptor, int state, bool deleteWhenDone,
	bool ending);
void DrawFullscreenSubtitle(FFont* font, const char* text);
// The screen size divided by the text scale of subtitles and text screens.
void GetTextScreenSize(int* width, int* height);

EXTERN_CVAR(Bool, nointerscrollabort)
