// The controller of an intermission sequence: it walks the steps, makes
// each page, follows links to other sequences and hands input, ticks and
// drawing to the live page. Also the cutscene page, which plays its
// definition through a screen-job runner.

#include <cstring>

#include "common/audio/movies/screen_job.h"
#include "common/audio/sound/sound_engine.h"
#include "console/bindings.h"
#include "console/cvars.h"
#include "console/events.h"
#include "console/game_state.h"
#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "draw2d/wipes.h"
#include "hud/script_virtual.h"
#include "level/mapinfo/intermission_definitions.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "utility/clock.h"
#include "scripting/vm/vm.h"
#include "ui/intermission/intermission_screens.h"
#include "ui/menu/menu.h"
#include "world/world_state.h"

// A key already handled by the page no longer skips the next one.
CVAR(Bool, nointerscrollabort, false, Archived | GlobalSection)

IMPLEMENT_CLASS(DIntermissionController, false, true)
IMPLEMENT_POINTERS_START(DIntermissionController)
IMPLEMENT_POINTER(mLivePage)
IMPLEMENT_POINTERS_END

namespace
{

// Key codes of the bindings; the pages ignore the joystick axes above them.
constexpr int LastBindableKey = 451;

bool Alive(const DObject* object)
{
	return object != nullptr && (object->Flags & FlagDestroyed) == 0;
}

// The page class that shows a step; null for the steps that show none.
PClass* PageClass(EIntermissionStep kind)
{
	switch (kind)
	{
	case EIntermissionStep::Image: return RUNTIME_CLASS(DIntermissionScreen);
	case EIntermissionStep::Fader: return RUNTIME_CLASS(DIntermissionScreenFader);
	case EIntermissionStep::Text: return RUNTIME_CLASS(DIntermissionScreenText);
	case EIntermissionStep::Cast: return RUNTIME_CLASS(DIntermissionScreenCast);
	case EIntermissionStep::Scroller: return RUNTIME_CLASS(DIntermissionScreenScroller);
	case EIntermissionStep::Cutscene: return RUNTIME_CLASS(DIntermissionScreenCutscene);
	case EIntermissionStep::Wiper:
	case EIntermissionStep::GotoTitle: break;
	}
	return nullptr;
}

// The pages are laid out for a 320x200 screen while they work.
class CleanScale320x200
{
public:
	CleanScale320x200() : x(CleanXfac), y(CleanYfac), width(CleanWidth), height(CleanHeight)
	{
		const int screenWidth = drawer2D != nullptr ? drawer2D->GetWidth() : 320;
		const int screenHeight = drawer2D != nullptr ? drawer2D->GetHeight() : 200;
		if (screenWidth > 0 && screenHeight > 0)
		{
			V_CalcCleanFacs(320, 200, screenWidth, screenHeight, &CleanXfac, &CleanYfac);
			CleanWidth = screenWidth / CleanXfac;
			CleanHeight = screenHeight / CleanYfac;
		}
	}
	~CleanScale320x200()
	{
		CleanXfac = x;
		CleanYfac = y;
		CleanWidth = width;
		CleanHeight = height;
	}

private:
	int x, y, width, height;
};

FScriptVirtual RunnerOnEvent("OnEvent");
FScriptVirtual RunnerOnTick("OnTick");
FScriptVirtual RunnerRunFrame("RunFrame");

PClass* RunnerClass() { return PClass::FindClass(FName("ScreenJobRunner")); }

}

// ---- the cutscene page

int DIntermissionScreenCutscene::Responder(FInputEvent* event)
{
	CleanScale320x200 scale;
	VMFunction* function = RunnerOnEvent.Find(mJobRunner, RunnerClass());
	if (function == nullptr)
	{
		return event != nullptr && event->Type == EV_KeyDown ? -1 : 0;
	}
	FInputEvent copy = *event;
	int used = 0;
	VMValue params[] = {mJobRunner, &copy};
	VMReturn ret(&used);
	VMCall(function, params, 2, &ret, 1);
	return used ? -1 : 0;
}

int DIntermissionScreenCutscene::Ticker()
{
	CleanScale320x200 scale;
	mPageTics++;
	VMFunction* function = RunnerOnTick.Find(mJobRunner, RunnerClass());
	if (function == nullptr)
	{
		return -1;
	}
	int done = 0;
	VMValue params[] = {mJobRunner};
	VMReturn ret(&done);
	VMCall(function, params, 1, &ret, 1);
	return done ? -1 : 0;
}

void DIntermissionScreenCutscene::Drawer()
{
	CleanScale320x200 scale;
	VMFunction* function = RunnerRunFrame.Find(mJobRunner, RunnerClass());
	if (function == nullptr)
	{
		return;
	}
	VMValue params[] = {mJobRunner, I_GetTimeFrac()};
	VMCall(function, params, 2, nullptr, 0);
}

void DIntermissionScreenCutscene::OnDestroy()
{
	if (mJobRunner != nullptr)
	{
		mJobRunner->Destroy();
		mJobRunner = nullptr;
	}
	Super::OnDestroy();
}

// ---- the controller

bool DIntermissionController::NextPage()
{
	if (mCurrentSequence == nullptr)
	{
		return false;
	}
	if (mNextStep == int(mCurrentSequence->mSteps.Size()) && mCurrentSequence->mNextSequence == NAME_None)
	{
		// An ending keeps its last page up.
		return mIsEnding;
	}

	FTextureID background;
	bool tiled = false;
	if (Alive(mLivePage))
	{
		background = mLivePage->mBackdrop;
		tiled = mLivePage->mTiledBackdrop;
		mLivePage->Destroy();
	}
	mLivePage = nullptr;

	for (;;)
	{
		if (mNextStep >= int(mCurrentSequence->mSteps.Size()))
		{
			FIntermissionDescriptor* linked = mCurrentSequence->mNextSequence != NAME_None
				? FindIntermission(mCurrentSequence->mNextSequence)
				: nullptr;
			if (linked == nullptr)
			{
				return false;
			}
			if (mOwnsSequence)
			{
				delete mCurrentSequence;
			}
			mOwnsSequence = false;
			mNextStep = 0;
			mCurrentSequence = linked;
			continue;
		}
		FIntermissionAction* step = mCurrentSequence->mSteps[unsigned(mNextStep++)];
		if (step->mKind == EIntermissionStep::GotoTitle)
		{
			return false;
		}
		if (step->mKind == EIntermissionStep::Wiper)
		{
			wipegamestate = static_cast<FIntermissionActionWiper*>(step)->mWipeKind;
			continue;
		}
		PClass* pageClass = PageClass(step->mKind);
		if (pageClass == nullptr)
		{
			continue;
		}
		auto* page = static_cast<DIntermissionScreen*>(pageClass->CreateNew());
		page->mBackdrop = background;
		page->mTiledBackdrop = tiled;
		page->Init(step, mIsFirstPage);
		mIsFirstPage = false;
		mLivePage = page;
		GC::WriteBarrier(this, page);
		return true;
	}
}

void DIntermissionController::Start()
{
	if (Alive(mLivePage))
	{
		mLivePage->Start();
	}
}

bool DIntermissionController::Responder(FInputEvent* event)
{
	if (!Alive(mLivePage) || event == nullptr)
	{
		return false;
	}
	if (event->Type == EV_KeyDown && event->KeyScan >= 0 && event->KeyScan <= LastBindableKey)
	{
		const FString& command = Bindings.GetBinding(event->KeyScan);
		if (command.IsNotEmpty())
		{
			if (command.CompareNoCase("toggleconsole") == 0 || command.CompareNoCase("screenshot") == 0)
			{
				return false;
			}
			if (command.CompareNoCase("menu_main") == 0 || command.CompareNoCase("pause") == 0)
			{
				M_StartControlPanel(true);
				M_SetMenu(FName("Mainmenu"));
				return true;
			}
		}
	}
	// A page that has just come up ignores the key that ended the last one.
	if (mLivePage->mPageTics < 2)
	{
		return false;
	}
	const int result = mLivePage->Responder(event);
	if (result == -1)
	{
		mAdvanceRequested = true;
	}
	return result != 0;
}

bool DIntermissionController::Ticker()
{
	if (Alive(mLivePage) && mLivePage->Ticker() == -1)
	{
		mAdvanceRequested = true;
	}
	if (mAdvanceRequested)
	{
		mAdvanceRequested = false;
		return NextPage();
	}
	return true;
}

void DIntermissionController::Drawer()
{
	if (!Alive(mLivePage))
	{
		return;
	}
	if (drawer2D != nullptr)
	{
		drawer2D->ClearScreen(PalEntry(255, 0, 0, 0));
	}
	mLivePage->Drawer();
}

void DIntermissionController::OnDestroy()
{
	if (Alive(mLivePage))
	{
		mLivePage->Destroy();
	}
	mLivePage = nullptr;
	if (mOwnsSequence)
	{
		delete mCurrentSequence;
	}
	mCurrentSequence = nullptr;
	Super::OnDestroy();
}

DIntermissionController* F_StartIntermission(FIntermissionDescriptor* descriptor, int state, bool deleteWhenDone,
	bool ending)
{
	CleanScale320x200 scale;
	if (GlobalSoundEngine != nullptr)
	{
		GlobalSoundEngine->StopAllChannels();
	}
	gameaction = ga_nothing;
	gamestate = GS_FINALE;
	if (state == GS_DEMOSCREEN)
	{
		wipegamestate = GS_FINALE;
	}
	DIntermissionController* controller = Create<DIntermissionController>();
	controller->mCurrentSequence = descriptor;
	controller->mOwnsSequence = deleteWhenDone;
	controller->mIsEnding = ending;
	if (!controller->NextPage())
	{
		controller->Destroy();
		return nullptr;
	}
	GC::WriteBarrier(controller);
	return controller;
}
