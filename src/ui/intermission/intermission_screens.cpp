#include "ui/intermission/intermission_screens.h"

#include <algorithm>
#include <cstdlib>

#include "common/audio/movies/screen_job.h"
#include "common/audio/music/music.h"
#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"
#include "console/events.h"
#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/font.h"
#include "draw2d/placement.h"
#include "draw2d/video.h"
#include "draw2d/wipes.h"
#include "level/gamedefs/game_info.h"
#include "level/mapinfo/intermission_definitions.h"
#include "objects/class_registry.h"
#include "utility/string_table.h"
#include "utility/utf8.h"
#include "simulation/actors/player_classes.h"
#include "world/skins.h"
#include "utility/random.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/actor_info.h"
#include "world/label_lists.h"
#include "world/sprites.h"
#include "world/player.h"
#include "world/world_state.h"
#include "simulation/actors/state_tics.h"
#include "hud/hud_messages.h"
#include "hud/status_bar.h"
#include "ui/intermission/intermission_settings.h"

IMPLEMENT_CLASS(DIntermissionScreen, false, false)
IMPLEMENT_CLASS(DIntermissionScreenFader, false, false)
IMPLEMENT_CLASS(DIntermissionScreenText, false, false)
IMPLEMENT_CLASS(DIntermissionScreenCast, false, false)
IMPLEMENT_CLASS(DIntermissionScreenScroller, false, false)
IMPLEMENT_CLASS(DIntermissionScreenCutscene, false, true)
IMPLEMENT_POINTERS_START(DIntermissionScreenCutscene)
IMPLEMENT_POINTER(mJobRunner)
IMPLEMENT_POINTERS_END

namespace
{

constexpr int InterfaceSoundFlag = 32;
// The players' translations: table 1, one per player slot.
constexpr int PlayerTranslationTable = 1;

// A state's duration as the cast call counts it: its tics, plus a random
// part from the states' own sequence when it has a range.
int CastStateTics(const FState* state)
{
	if (state == nullptr)
	{
		return 0;
	}
	int tics = state->Tics;
	if (state->TicRange != 0)
	{
		tics += int(pr_statetics() % (unsigned(state->TicRange) + 1));
	}
	return tics;
}

int PageWidth() { return drawer2D != nullptr ? drawer2D->GetWidth() : 320; }
int PageHeight() { return drawer2D != nullptr ? drawer2D->GetHeight() : 200; }

FFont* PageFont() { return generic_ui || SmallFont == nullptr ? NewSmallFont : SmallFont; }

// "$" names are string-table labels.
FString Localized(const FString& text)
{
	if (text.IsNotEmpty() && text[0] == '$')
	{
		return FString(LocalStrings.GetString(text.GetChars() + 1));
	}
	return text;
}

// Background names: a label, or "@" and the number of a finale page.
FTextureID FindBackground(const FString& name)
{
	FString resolved = Localized(name);
	if (resolved.IsNotEmpty() && resolved[0] == '@')
	{
		char* end = nullptr;
		const long page = strtol(resolved.GetChars() + 1, &end, 10);
		const bool whole = resolved.Len() > 1 && end != nullptr && *end == 0;
		if (whole && page >= 1 && page <= long(gameinfo.finalePages.Size()))
			resolved = gameinfo.finalePages[unsigned(page - 1)].GetChars();
		else if (gameinfo.finalePages.Size() > 0)
			resolved = gameinfo.finalePages[0].GetChars();
		else
			resolved = gameinfo.titlePage;
	}
	if (resolved.IsEmpty())
	{
		return FTextureID();
	}
	return TexMan.CheckForTexture(resolved.GetChars(), ETextureType::MiscPatch, TexLookup_AnyUseType);
}

void PlayPageSound(const FString& name)
{
	if (name.IsEmpty() || GlobalSoundEngine == nullptr)
	{
		return;
	}
	const FSoundID id = GlobalSoundEngine->FindSound(name.GetChars());
	if (id.isvalid())
	{
		S_Sound(2, InterfaceSoundFlag, id, 1.f, 0.f);
	}
}

int TextScale()
{
	return generic_ui ? GetConScale(drawer2D, *con_scaletext) : GetUIScale(drawer2D, *con_scaletext);
}

}

void GetTextScreenSize(int* width, int* height)
{
	const int scale = std::max(1, TextScale());
	*width = PageWidth() / scale;
	*height = PageHeight() / scale;
}

void DrawFullscreenSubtitle(FFont* font, const char* text)
{
	if (text == nullptr || *text == 0 || !inter_subtitles || font == nullptr || drawer2D == nullptr)
	{
		return;
	}
	const FString shown = Localized(FString(text));
	int vw = 0, vh = 0;
	GetTextScreenSize(&vw, &vh);
	const int width = PageWidth(), height = PageHeight();
	const int wrap = vw >= 640 ? 560 : vw * 9 / 10 - 40;
	TArray<FBrokenLines> lines = V_BreakLines(font, wrap, shown.GetChars());
	const int boxHeight = int(lines.Size()) * font->GetHeight() + 20;
	int x, y, boxWidth;
	if (vw >= 640)
	{
		x = vw / 2 - 300;
		y = std::max(0, vh * 9 / 10 - boxHeight);
		boxWidth = 600;
	}
	else
	{
		x = vw / 20;
		y = vh * 9 / 10 - boxHeight;
		boxWidth = vw - 2 * x;
	}
	Dim(drawer2D, PalEntry(0, 0, 0), 0.5f, width * x / vw, height * y / vh, width * boxWidth / vw,
		height * boxHeight / vh);
	for (unsigned i = 0; i < lines.Size(); i++)
	{
		DrawText(drawer2D, font, CR_UNTRANSLATED, x + 20, y + 10 + int(i) * font->GetHeight(), lines[i].Text.GetChars(),
			DrawTag_VirtualWidth, vw, DrawTag_VirtualHeight, vh, DrawTag_PreserveAspect, true);
	}
}

// ---- the picture page, the base of all others

void DIntermissionScreen::Init(FIntermissionAction* action, bool first)
{
	if (!first && action->mMusicName.IsNotEmpty())
	{
		S_ChangeMusic(action->mMusicName.GetChars(), action->mMusicSubsong, action->mLoopMusic, false);
	}
	mDurationTics = action->mDurationTics;
	if (action->mBackdrop.IsNotEmpty())
	{
		mBackdrop = FindBackground(action->mBackdrop);
		mTiledBackdrop = action->mTiledBackdrop;
	}
	PlayPageSound(action->mStartSound);
	mOverlayPics.Clear();
	for (const FIntermissionOverlay& source : action->mOverlayPics)
	{
		Overlay overlay;
		overlay.mShowCondition = source.mShowCondition;
		overlay.mPicture = FindBackground(source.mPicName);
		overlay.x = source.x;
		overlay.y = source.y;
		mOverlayPics.Push(overlay);
	}
	mPageTics = 0;
	mSubtitleText = action->mSubtitleText;
	mIsFirstPage = first;
	mMusicName = action->mMusicName;
	mLoopMusic = action->mLoopMusic;
	mMusicSubsong = action->mMusicSubsong;
}

void DIntermissionScreen::Start()
{
	if (!mIsFirstPage)
	{
		return;
	}
	if (mMusicName.IsNotEmpty())
	{
		S_ChangeMusic(mMusicName.GetChars(), mMusicSubsong, mLoopMusic, false);
	}
	else
	{
		S_ChangeMusic(gameinfo.finaleMusic.GetChars(), gameinfo.finaleOrder, mLoopMusic, false);
	}
}

int DIntermissionScreen::Responder(FInputEvent* event)
{
	return event != nullptr && event->Type == EV_KeyDown ? -1 : 0;
}

int DIntermissionScreen::Ticker()
{
	mPageTics++;
	return mDurationTics > 0 && mPageTics >= mDurationTics ? -1 : 0;
}

bool DIntermissionScreen::CheckOverlay(unsigned index) const
{
	if (index >= mOverlayPics.Size())
	{
		return false;
	}
	const FName condition = mOverlayPics[index].mShowCondition;
	if (condition == NAME_None)
	{
		return true;
	}
	if (condition == FName("Multiplayer"))
	{
		return multiplayer;
	}
	if (multiplayer || players[0].mo == nullptr)
	{
		return false;
	}
	PClass* cls = PClass::FindClass(condition);
	return cls != nullptr && players[0].mo->IsKindOf(cls);
}

void DIntermissionScreen::DrawOverlays(uint32_t overlayColor) const
{
	for (unsigned i = 0; i < mOverlayPics.Size(); i++)
	{
		if (CheckOverlay(i))
		{
			DrawTexture(drawer2D, mOverlayPics[i].mPicture, false, mOverlayPics[i].x, mOverlayPics[i].y,
				DrawTag_VirtualWidth, 320, DrawTag_VirtualHeight, 200, DrawTag_OverlayColor, overlayColor);
		}
	}
}

void DIntermissionScreen::Drawer()
{
	if (drawer2D == nullptr)
	{
		return;
	}
	if (!mBackdrop.isValid())
	{
		ClearRect(drawer2D, 0, 0, PageWidth(), PageHeight(), 0, 0);
	}
	else if (mTiledBackdrop)
	{
		drawer2D->AddFlatFill(0, 0, PageWidth(), PageHeight(), TexMan.GetGameTexture(mBackdrop),
			inter_classic_scaling ? -1 : 0, 1, PalEntry(255, 255, 255, 255), STYLE_Normal);
	}
	else
	{
		DrawTexture(drawer2D, mBackdrop, false, 0, 0, DrawTag_FillScreen, true);
	}
	DrawOverlays();
	DrawFullscreenSubtitle(PageFont(), mSubtitleText.GetChars());
}

void DIntermissionScreen::OnDestroy()
{
	if (GlobalSoundEngine != nullptr)
	{
		GlobalSoundEngine->StopSound(2, FSoundID());
	}
	Super::OnDestroy();
}

// ---- fades to and from black

void DIntermissionScreenFader::Init(FIntermissionAction* action, bool first)
{
	Super::Init(action, first);
	mFadeDirection = static_cast<FIntermissionActionFader*>(action)->mFadeDirection;
}

int DIntermissionScreenFader::Responder(FInputEvent* event)
{
	return Super::Responder(event);
}

int DIntermissionScreenFader::Ticker()
{
	if (mTiledBackdrop || !mBackdrop.isValid())
	{
		return -1;
	}
	return Super::Ticker();
}

void DIntermissionScreenFader::Drawer()
{
	if (mTiledBackdrop || !mBackdrop.isValid() || drawer2D == nullptr)
	{
		return;
	}
	double fraction = mDurationTics > 0 ? double(mPageTics) / mDurationTics : 1.0;
	fraction = std::clamp(fraction, 0.0, 1.0);
	const int alpha = int((mFadeDirection == 1 ? fraction : 1 - fraction) * 255);
	const uint32_t overlay = uint32_t(alpha) << 24;
	DrawTexture(drawer2D, mBackdrop, false, 0, 0, DrawTag_FillScreen, true, DrawTag_OverlayColor, overlay);
	DrawOverlays(overlay);
}

// ---- typed-out text

void DIntermissionScreenText::Init(FIntermissionAction* action, bool first)
{
	Super::Init(action, first);
	auto* text = static_cast<FIntermissionActionTextscreen*>(action);
	FString body = Localized(text->mBodyText);

	// Each line loses its trailing blanks; the text ends in a line feed.
	mBodyText = "";
	const char* start = body.GetChars();
	for (;;)
	{
		const char* end = strchr(start, '\n');
		FString line = end != nullptr ? FString(start, size_t(end - start)) : FString(start);
		line.StripRight();
		mBodyText += line;
		mBodyText += '\n';
		if (end == nullptr) break;
		start = end + 1;
	}

	mTicsPerChar = text->mTicsPerChar;
	mTextLeft = text->mTextLeft;
	mDefaultPlacement = text->mTextLeft < 0;
	if (mDefaultPlacement) mTextLeft = gameinfo.textscreenx;
	mTextTop = text->mTextTop < 0 ? gameinfo.textscreeny : text->mTextTop;

	int referenceWidth = 320;
	FFont* font = SmallFont;
	if (generic_ui)
	{
		mTextLeft *= 2;
		mTextTop *= 2;
		referenceWidth = 640;
		font = NewSmallFont;
	}
	if (mDefaultPlacement && font != nullptr)
	{
		const int width = font->StringWidth(mBodyText.GetChars());
		if (referenceWidth - mTextLeft < mTextLeft + width)
		{
			mTextLeft = (referenceWidth - width) / 2;
		}
	}
	mCharCount = mBodyText.CharacterCount();
	mStartDelay = text->mStartDelay;
	mTextColorRange = text->mTextColorRange;
	if (mDurationTics > 0)
	{
		mDurationTics += mStartDelay + mCharCount * mTicsPerChar;
	}
}

int DIntermissionScreenText::Responder(FInputEvent* event)
{
	if (event == nullptr || event->Type != EV_KeyDown)
	{
		return 0;
	}
	const int whole = mStartDelay + mCharCount * mTicsPerChar;
	if (mPageTics < whole)
	{
		mPageTics = whole;
		return 1;
	}
	return -1;
}

void DIntermissionScreenText::Drawer()
{
	Super::Drawer();
	if (mPageTics < mStartDelay || drawer2D == nullptr)
	{
		return;
	}
	FFont* font = PageFont();
	if (font == nullptr)
	{
		return;
	}
	const int width = PageWidth(), height = PageHeight();
	int scale = generic_ui ? std::min(width / 640, height / 400) : std::min(width / 400, height / 250);
	scale = std::max(scale, 1);

	int rows = 1;
	for (const char* c = mBodyText.GetChars(); *c; c++)
	{
		if (*c == '\n') rows++;
	}
	const int rowHeight = font->GetHeight() * scale;
	const bool spaciousGame = (gameinfo.gametype & (GAME_Doom | GAME_Strife | GAME_Chex)) != 0;
	int spacing = scale * (generic_ui ? 2 : spaciousGame ? 3 : -1);
	const int referenceHeight = generic_ui ? 400 : 200;
	const int referenceWidth = generic_ui ? 640 : 320;
	int y = (mTextTop - referenceHeight / 2) * scale + height / 2;
	const int startX = std::max(0, (mTextLeft - referenceWidth / 2) * scale + width / 2);

	if (mDefaultPlacement)
	{
		while (spacing > 0 && rows * (rowHeight + spacing) > height) spacing--;
		const int total = rows * (rowHeight + spacing);
		if (height - y - total < y) y = std::max(0, (height - total) / 2);
	}
	else
	{
		while (spacing > 0 && y + rows * (rowHeight + spacing) - spacing > height) spacing--;
	}

	int count = mTicsPerChar > 0 ? (mPageTics - mStartDelay) / mTicsPerChar : mCharCount;
	const uint8_t* text = reinterpret_cast<const uint8_t*>(mBodyText.GetChars());
	int x = startX;
	while (count > 0)
	{
		const int c = GetCharFromString(text);
		if (c == 0) break;
		count--;
		if (c == '\n')
		{
			x = startX;
			y += rowHeight + spacing;
			continue;
		}
		const int advance = (font->GetCharWidth(c) + font->GetDefaultKerning()) * scale;
		if (x + advance <= width)
		{
			DrawChar(drawer2D, font, mTextColorRange, double(x) / scale, double(y) / scale, c, DrawTag_PreserveAspect,
				true, DrawTag_VirtualWidth, width / scale, DrawTag_VirtualHeight, height / scale);
			x += advance;
		}
	}
}

// ---- the cast call

void DIntermissionScreenCast::Init(FIntermissionAction* action, bool first)
{
	Super::Init(action, first);
	auto* cast = static_cast<FIntermissionActionCast*>(action);
	mCaption = &cast->mCaption;
	mDying = mAttacking = false;
	mStateChanges = mMeleeNext = 0;
	PClass* cls = PClass::FindClass(cast->mActorClassName);
	mActorClass = cls != nullptr && cls->IsDescendantOf(RUNTIME_CLASS(AActor)) ? cls : nullptr;
	if (mActorClass == nullptr)
	{
		mDefaultActor = nullptr;
		mCurrentState = nullptr;
		return;
	}
	mDefaultActor = GetDefaultByType(mActorClass);
	mAttackSounds.Clear();
	for (const FCastAttackSound& sound : cast->mAttackSounds)
	{
		CastSound& entry = mAttackSounds[mAttackSounds.Reserve(1)];
		entry.mAttackKind = sound.mAttackKind;
		entry.mStateOffset = sound.mStateOffset;
		entry.mSoundId = GlobalSoundEngine != nullptr ? GlobalSoundEngine->FindSound(sound.mSoundName.GetChars())
													  : FSoundID();
	}
	mCurrentState = mDefaultActor != nullptr ? mDefaultActor->SeeState : nullptr;
	if (IsPlayerClass())
	{
		mPlayerAttackState = mDefaultActor != nullptr ? mDefaultActor->MissileState : nullptr;
		mTranslationId = TRANSLATION(PlayerTranslationTable, consoleplayer);
	}
	else
	{
		mPlayerAttackState = nullptr;
		mTranslationId = mDefaultActor != nullptr ? int(mDefaultActor->Translation) : 0;
	}
	mStateTicsLeft = CastStateTics(mCurrentState);
	if (mDefaultActor != nullptr && mDefaultActor->SeeSound.isvalid())
	{
		S_Sound(2, InterfaceSoundFlag, mDefaultActor->SeeSound, 1.f, 0.f);
	}
}

bool DIntermissionScreenCast::IsPlayerClass() const
{
	PClass* pawn = PClass::FindClass(NAME_PlayerPawn);
	return mActorClass != nullptr && pawn != nullptr && mActorClass->IsDescendantOf(pawn);
}

void DIntermissionScreenCast::PlayAttackSound()
{
	if (mDefaultActor == nullptr || mAttackStartState == nullptr)
	{
		return;
	}
	const bool missile = mAttackStartState == mDefaultActor->MissileState;
	for (const CastSound& sound : mAttackSounds)
	{
		// Any kind but missile counts as melee.
		if ((sound.mAttackKind == 0) != missile)
		{
			continue;
		}
		if (mCurrentState != mAttackStartState + sound.mStateOffset)
		{
			continue;
		}
		if (GlobalSoundEngine != nullptr)
		{
			GlobalSoundEngine->StopAllChannels();
		}
		S_Sound(1, InterfaceSoundFlag, sound.mSoundId, 1.f, 0.f);
		return;
	}
}

int DIntermissionScreenCast::Responder(FInputEvent* event)
{
	if (event == nullptr || event->Type != EV_KeyDown)
	{
		return 0;
	}
	if (mDying)
	{
		return 1;
	}
	mDying = true;
	if (mActorClass == nullptr)
	{
		return 1;
	}
	static const FName deathCast[] = {NAME_Death, NAME_Cast};
	mCurrentState = FindState(mActorClass, 2, deathCast, false);
	if (mCurrentState == nullptr)
	{
		return -1;
	}
	mStateTicsLeft = CastStateTics(mCurrentState);
	mStateChanges = 0;
	mAttacking = false;
	FSoundID death;
	if (IsPlayerClass())
	{
		const FSoundID playerDeath = GlobalSoundEngine != nullptr ? GlobalSoundEngine->FindSound("*death") : FSoundID();
		if (playerDeath.isvalid())
		{
			death = GlobalSoundEngine->FindSkinnedSound(players[consoleplayer].mo, playerDeath);
		}
	}
	else if (mDefaultActor != nullptr)
	{
		death = mDefaultActor->DeathSound;
	}
	if (death.isvalid())
	{
		S_Sound(2, InterfaceSoundFlag, death, 1.f, 0.f);
	}
	return 1;
}

int DIntermissionScreenCast::Ticker()
{
	mPageTics++;
	if (--mStateTicsLeft > 0 && mCurrentState != nullptr)
	{
		return 0;
	}
	if (mCurrentState == nullptr || mCurrentState->Tics == -1 || mCurrentState->NextState == nullptr ||
		(mDying && mCurrentState->NextState == mCurrentState))
	{
		return -1;
	}

	bool stopAttacking = mCurrentState == mPlayerAttackState;
	if (!stopAttacking)
	{
		mCurrentState = mCurrentState->NextState;
		if (mAttacking)
		{
			PlayAttackSound();
		}
		mStateChanges++;

		if (mStateChanges == 12 && !mDying)
		{
			mAttacking = true;
			if (IsPlayerClass())
			{
				mAttackStartState = mCurrentState = mDefaultActor->MissileState;
			}
			else
			{
				// Monsters alternate, missile first; one without the chosen
				// attack uses the other.
				FState* first = mMeleeNext ? mDefaultActor->MeleeState : mDefaultActor->MissileState;
				FState* other = mMeleeNext ? mDefaultActor->MissileState : mDefaultActor->MeleeState;
				mMeleeNext ^= 1;
				mAttackStartState = mCurrentState = first != nullptr ? first : other;
			}
			if (mCurrentState != nullptr)
			{
				PlayAttackSound();
			}
		}
		if (mAttacking && (mStateChanges == 24 || mCurrentState == mDefaultActor->SeeState))
		{
			stopAttacking = true;
		}
	}
	if (stopAttacking)
	{
		mAttacking = false;
		mStateChanges = 0;
		mCurrentState = mDefaultActor->SeeState;
	}
	mStateTicsLeft = CastStateTics(mCurrentState);
	if (mStateTicsLeft == -1)
	{
		mStateTicsLeft = 15;
	}
	return 0;
}

void DIntermissionScreenCast::Drawer()
{
	Super::Drawer();
	if (drawer2D == nullptr)
	{
		return;
	}
	FFont* font = PageFont();
	if (mCaption != nullptr && mCaption->IsNotEmpty() && font != nullptr)
	{
		const FString caption = Localized(*mCaption);
		const int textWidth = font->StringWidth(caption.GetChars());
		DrawText(drawer2D, font, CR_UNTRANSLATED, (PageWidth() - CleanXfac * textWidth) / 2,
			PageHeight() * 180 / 200, caption.GetChars(), DrawTag_CleanScale, true);
	}
	if (mCurrentState == nullptr || mDefaultActor == nullptr)
	{
		return;
	}
	int sprite = mCurrentState->sprite;
	TVector2<double> scale = mDefaultActor->Scale;
	// A player class shows the console player's skin, as the game would.
	if (!(mDefaultActor->flags4 & MF4_NOSKIN) && mDefaultActor->SpawnState != nullptr &&
		mDefaultActor->SpawnState->sprite == sprite && IsPlayerClass() && PlayerSkins.Size() > 0)
	{
		for (const FPlayerClass& playerClass : PlayerClasses)
		{
			if (playerClass.Type != mActorClass)
			{
				continue;
			}
			const int skin = players[consoleplayer].userinfo.GetSkin();
			if (skin >= 0 && unsigned(skin) < PlayerSkins.Size())
			{
				sprite = PlayerSkins[unsigned(skin)].sprite;
				scale = PlayerSkins[unsigned(skin)].Scale;
			}
			break;
		}
	}
	if (sprite < 0 || unsigned(sprite) >= SpriteDefinitions.Size())
	{
		return;
	}
	bool mirror = false;
	const FTextureID picture = SpriteDefinitions[unsigned(sprite)].GetSpriteFrame(mCurrentState->Frame, 0, 0., &mirror);
	FGameTexture* texture = picture.isValid() ? TexMan.GetGameTexture(picture) : nullptr;
	if (texture == nullptr)
	{
		return;
	}
	DrawTexture(drawer2D, picture, false, 160, 170, DrawTag_VirtualWidth, 320, DrawTag_VirtualHeight, 200,
		DrawTag_TargetWidthF, texture->GetDisplayWidth() * scale.X, DrawTag_TargetHeightF,
		texture->GetDisplayHeight() * scale.Y, DrawTag_Style, int(mDefaultActor->RenderStyle.AsDWORD),
		DrawTag_Opacity, mDefaultActor->Alpha, DrawTag_TranslationRef, mTranslationId, DrawTag_MirrorX, mirror);
}

// ---- two pictures scrolling past

void DIntermissionScreenScroller::Init(FIntermissionAction* action, bool first)
{
	Super::Init(action, first);
	auto* scroller = static_cast<FIntermissionActionScroller*>(action);
	mStartPicture = mBackdrop;
	mEndPicture = FindBackground(scroller->mEndPicture);
	mHoldTics = scroller->mHoldTics;
	mScrollTics = scroller->mScrollTics;
	mScrollDirection = scroller->mScrollDirection;
}

int DIntermissionScreenScroller::Responder(FInputEvent* event)
{
	if (event == nullptr || event->Type != EV_KeyDown)
	{
		return 0;
	}
	if (!nointerscrollabort)
	{
		mBackdrop = mEndPicture;
		mPageTics = mHoldTics + mScrollTics;
	}
	return -1;
}

void DIntermissionScreenScroller::Drawer()
{
	if (drawer2D == nullptr)
	{
		return;
	}
	FGameTexture* first = TexMan.GetGameTexture(mStartPicture);
	FGameTexture* second = TexMan.GetGameTexture(mEndPicture);
	if (!mStartPicture.isValid() || first == nullptr)
	{
		// Nothing to measure the scroll by: the page is black.
		ClearRect(drawer2D, 0, 0, PageWidth(), PageHeight(), 0, 0);
		mBackdrop = mEndPicture;
		return;
	}
	const int fw = int(first->GetDisplayWidth());
	const int fh = int(first->GetDisplayHeight());
	const int fw2 = second != nullptr ? int(second->GetDisplayWidth()) : 0;
	const double h = fh == 200 ? 240 : fh == 400 ? 480 : fh;
	// A scroll time below one tic shows the end position at once.
	const int t = mScrollTics < 1 ? 1 : std::clamp(mPageTics - mHoldTics, 0, mScrollTics);
	const double tics = mScrollTics < 1 ? 1 : mScrollTics;

	DoubleRect rect;
	double firstX = 0, firstY = 0, secondX = 0, secondY = 0;
	if (mScrollDirection == 0 || mScrollDirection == 1)
	{
		const double w4 = int(4 * h / 3);
		GetFullscreenRect(fw + fw2 - 4 * h / 3, h, 3, &rect);
		const double d = t * w4 / tics;
		if (mScrollDirection == 1)
		{
			firstX = -d;
			secondX = fw - d;
		}
		else
		{
			firstX = fw2 - w4 + d;
			secondX = d - w4;
		}
	}
	else
	{
		GetFullscreenRect(fw, h, 3, &rect);
		const double d = t * h / tics;
		if (mScrollDirection == 3)
		{
			firstY = -d;
			secondY = h - d;
		}
		else
		{
			firstY = d;
			secondY = d - h;
		}
	}
	const double unit = rect.height / h;
	drawer2D->SetClipRect(int(rect.left), int(rect.top), int(rect.width), int(rect.height));
	const auto place = [&](FTextureID picture, FGameTexture* texture, double x, double y) {
		if (texture == nullptr) return;
		DrawTexture(drawer2D, picture, false, rect.left + x * unit, rect.top + y * unit, DrawTag_TargetWidthF,
			texture->GetDisplayWidth() * unit, DrawTag_TargetHeightF, h * unit, DrawTag_Masked, false);
	};
	place(mStartPicture, first, firstX, firstY);
	place(mEndPicture, second, secondX, secondY);
	drawer2D->ClearClipRect();
	mBackdrop = mEndPicture;
}

// ---- cutscenes through the screen-job runner

void DIntermissionScreenCutscene::Init(FIntermissionAction* action, bool first)
{
	Super::Init(action, first);
	mJobRunner = CreateRunner(false);
	if (first)
	{
		NoWipe++;
	}
	if (mJobRunner != nullptr)
	{
		CreateCutscene(&static_cast<FIntermissionActionCutscene*>(action)->mCutsceneDef, mJobRunner, nullptr);
	}
}
