#include "platform/screen_wipe.h"

#include "common/audio/sound/sound_renderer.h"
#include "console/cvars.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "utility/clock.h"
#include "textures/textures.h"

// A capture nobody else holds is deleted.
void ReleaseWipeScreen(FTexture* screen)
{
	if (screen != nullptr)
	{
		screen->IncRef();
		screen->DecRef();
	}
}

void PerformWipe(FTexture* startScreen, FTexture* endScreen, int type, bool /*stopSound*/, void (*overlay)())
{
	Wiper* wiper = startScreen != nullptr && endScreen != nullptr ? Wiper::Create(type) : nullptr;
	if (wiper == nullptr)
	{
		// No transition of that type: the captures go, and the frame loop goes
		// on as if no wipe had been asked for.
		ReleaseWipeScreen(startScreen);
		ReleaseWipeScreen(endScreen);
		return;
	}

	// Sound effects always pause: a wipe holds the game still, and effects
	// that ran on would be heard out of step.
	if (soundRenderer != nullptr) soundRenderer->SetSfxPaused(true, 1);
	I_FreezeTime(true);
	F2DDrawer* drawer = drawer2D != nullptr ? drawer2D : &screenDrawer;
	drawer->inFrame = false;
	wiper->SetTextures(new FGameTexture(startScreen, "", TexUse_SWCanvas),
		new FGameTexture(endScreen, "", TexUse_SWCanvas));

	uint64_t start = I_msTime();
	bool done = false;
	while (!done)
	{
		uint64_t now = I_msTime();
		const bool wholeTics = !wiper->CanInterpolate() || cl_capfps;
		if (wholeTics)
		{
			// Whole tics at 40 a second.
			while ((now - start) * 40 < 1000)
			{
				I_WaitVBL(2);
				now = I_msTime();
			}
		}
		if (activeFrameBuffer != nullptr)
		{
			drawer->SetSize(activeFrameBuffer->GetWidth(), activeFrameBuffer->GetHeight());
		}
		drawer->inFrame = true;
		done = wholeTics ? wiper->Run(1) : wiper->RunInterpolated(double(now - start) * 40 / 1000);
		if (overlay != nullptr)
		{
			overlay();
		}
		drawer->inFrame = false;
		if (activeFrameBuffer != nullptr)
		{
			activeFrameBuffer->Update();
		}
		drawer->OnFrameDone();
		start = now;
	}

	delete wiper;
	I_FreezeTime(false);
	if (soundRenderer != nullptr) soundRenderer->SetSfxPaused(false, 1);
}
