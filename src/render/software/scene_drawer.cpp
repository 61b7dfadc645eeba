#include "render/software/scene_drawer.h"

#include "console/cvars.h"
#include "draw2d/draw.h"
#include "draw2d/frame_buffer.h"
#include "draw2d/frame_time_split.h"
#include "draw2d/software_canvas.h"
#include "draw2d/video.h"
#include "render/scene/renderer_setup.h"
#include "textures/bitmap.h"
#include "textures/hardware_texture.h"
#include "textures/material.h"
#include "textures/palette.h"
#include "textures/special_colormaps.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"
#include "world/viewpoint.h"

namespace
{

// Use types of the palette texture and of the frame textures: neither is a
// texture the game names or draws by itself.
constexpr ETextureType PaletteUseType = ETextureType(15);
constexpr ETextureType FrameUseType = TexUse_SWCanvas;

}

FSWPaletteTexture::FSWPaletteTexture()
{
	Width = 256;
	Height = 1;
}

int FSWPaletteTexture::CopyPixels(FBitmap* bmp, int, int)
{
	auto* pixels = reinterpret_cast<PalEntry*>(bmp->GetPixels());
	for (int i = 0; i < 256; i++)
	{
		pixels[i] = GPalette.GameColors[i] | 0xFF000000;
	}
	return 0;
}

SWSceneDrawer::SWSceneDrawer()
{
	FTextureID id = TexMan.CheckForTexture("@@palette@@", ETextureType::Any, TEXMAN_TryAny);
	if (!id.Exists())
	{
		auto* image = new FSWPaletteTexture();
		auto texture = std::make_unique<FGameTexture>(new FImageTexture(image), "@@palette@@", PaletteUseType);
		id = TexMan.AddGameTexture(std::move(texture), true);
	}
	paletteTexture = TexMan.GetGameTexture(id);
}

SWSceneDrawer::~SWSceneDrawer() = default;

sector_t* SWSceneDrawer::RenderView(player_t* player)
{
	DFrameBuffer* screen = activeFrameBuffer;
	if (screen == nullptr || SWRenderer == nullptr)
	{
		return nullptr;
	}
	const int width = screen->GetWidth();
	const int height = screen->GetHeight();
	const bool truecolor = vid_rendermode == 1 || vid_rendermode == 4;

	currentTexture = 1 - currentTexture;
	std::unique_ptr<FGameTexture>& frame = frameTextures[currentTexture];
	auto* wrapper = frame != nullptr ? static_cast<FWrapperTexture*>(frame->GetTexture()) : nullptr;
	if (wrapper == nullptr || wrapper->GetSystemTexture() == nullptr || frame->GetTexelWidth() != width ||
		frame->GetTexelHeight() != height || wrapper->GetColorFormat() != (truecolor ? 1 : 0))
	{
		frame.reset();
		frame = std::make_unique<FGameTexture>(new FWrapperTexture(width, height, truecolor ? 1 : 0), "", FrameUseType);
		wrapper = static_cast<FWrapperTexture*>(frame->GetTexture());
		IHardwareTexture* hardware = wrapper->GetHardwareTexture(0, 0);
		if (hardware != nullptr)
		{
			hardware->AllocateBuffer(width, height, truecolor ? 4 : 1);
		}
		if (FMaterial* material = FMaterial::ValidateTexture(frame.get(), 0, true))
		{
			material->AddTextureLayer(paletteTexture->GetTexture(), 0);
		}
	}
	// The other frame texture may still be of the size and depth the canvas
	// was made for last; the canvas follows the texture of this frame.
	if (canvas == nullptr || canvas->GetWidth() != width || canvas->GetHeight() != height ||
		canvas->IsBgra() != truecolor)
	{
		canvas = std::make_unique<DCanvas>(width, height, truecolor);
	}

	IHardwareTexture* hardware = wrapper->GetSystemTexture();
	uint8_t* buffer = nullptr;
	{
		// Mapping may wait for the device to be done with the last upload.
		FFramePartScope backEnd(EFramePart::BackEnd);
		buffer = hardware != nullptr ? hardware->MapBuffer() : nullptr;
	}
	if (buffer == nullptr)
	{
		I_FatalError("Unable to map buffer for software rendering");
	}
	SWRenderer->RenderView(player, canvas.get(), buffer, hardware->GetBufferPitch());
	// The picture's upload and the passes that put it on the screen.
	FFramePartScope backEnd(EFramePart::BackEnd);
	hardware->CreateTexture(nullptr, width, height, 0, false, "swbuffer");

	const FSpecialColormap* special = SWRenderer->ViewSpecialColormap();
	const float* ramp = special != nullptr ? special->ColorizeStart : nullptr;
	F2DDrawer* drawer = drawer2D;
	// A picture coloured through a special colormap needs the 2D layer's
	// colormap step on its way.
	if (ramp == nullptr && screen->ShowSoftwarePictureInOnePass(frame.get(), !truecolor))
	{
		// Drawn at once: a step that later takes the picture into the scene
		// buffer (the menu's blur) takes the weapon with it, as below.
		if (SWRenderer != nullptr)
			SWRenderer->DrawRemainingPlayerSprites();
		screen->Draw2D();
		if (drawer != nullptr) drawer->Clear();
		return MainViewpoint.ViewSector;
	}
	DrawTexture(drawer, frame.get(), 0, 0, DrawTag_SpecialColormap, ramp);
	screen->Draw2D();
	if (drawer != nullptr) drawer->Clear();
	// Whatever was queued for 2D after the frame texture shows after bloom
	// and the other post-processing steps.
	screen->PostProcessScene(true, 0, 1.f, [screen, drawer] {
		if (SWRenderer != nullptr)
			SWRenderer->DrawRemainingPlayerSprites();
		screen->Draw2D();
		if (drawer != nullptr) drawer->Clear();
	});
	return MainViewpoint.ViewSector;
}
