#include "render/software/software_renderer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "console/cvars.h"
#include "draw2d/software_canvas.h"
#include "draw2d/video.h"
#include "level/camera_textures.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "render/scene/scene_entry.h"
#include "render/scene/view_setup.h"
#include "render/software/camera_texture.h"
#include "render/software/colormaps.h"
#include "render/software/light_visibility.h"
#include "render/software/player_sprites.h"
#include "render/software/render_thread.h"
#include "render/software/shade_tables.h"
#include "render/software/software_texture.h"
#include "render/software/viewport.h"
#include "textures/image.h"
#include "textures/png_file.h"
#include "textures/sprite_frames.h"
#include "textures/textures.h"
#include "utility/render_style.h"
#include "world/player.h"
#include "world/sprites.h"
#include "world/states.h"
#include "world/viewpoint.h"

namespace
{

// The hit value of a sprite picture.
constexpr uint8_t SpriteHit = 8;

bool TrueColorMode()
{
	return vid_rendermode == 1 || vid_rendermode == 4;
}

// Textures that never get software pixels: absent ones, the null texture
// and camera textures.
FGameTexture* PrecachedTexture(int index)
{
	FGameTexture* texture = TexMan.GetGameTexture(FTextureID(index));
	if (texture == nullptr || texture->GetUseType() == TexUse_Null)
	{
		return nullptr;
	}
	FTexture* base = texture->GetTexture();
	if (base != nullptr && base->isHardwareCanvas())
	{
		return nullptr;
	}
	return texture;
}

}

FSoftwareRenderer::~FSoftwareRenderer()
{
	scene.Deinit();
	DeinitSWColorMaps();
}

void FSoftwareRenderer::Init()
{
	swrenderer::R_InitShadeMaps();
	InitSWColorMaps();
	initialized = true;
}

void FSoftwareRenderer::SetClearColor(int paletteIndex)
{
	scene.SetClearColor(paletteIndex & 255);
}

void FSoftwareRenderer::CopyViewIn()
{
	swrenderer::RenderViewport* viewport = scene.MainThread()->viewport.get();
	viewport->viewpoint = MainViewpoint;
	viewport->viewWindow = MainViewWindow;
}

void FSoftwareRenderer::CopyViewOut()
{
	swrenderer::RenderViewport* viewport = scene.MainThread()->viewport.get();
	MainViewpoint = viewport->viewpoint;
	MainViewWindow = viewport->viewWindow;
}

void FSoftwareRenderer::RenderView(player_t* player, DCanvas* target, void* videoBuffer, int bufferPitch)
{
	CopyViewIn();
	try
	{
		scene.RenderView(player, target, videoBuffer, bufferPitch);
	}
	catch (...)
	{
		CopyViewOut();
		throw;
	}
	CopyViewOut();

	if (FLevelLocals* level = MainViewpoint.Level)
	{
		level->canvasTextureInfo.UpdateAll([this](AActor* camera, FCanvasTexture* texture, double fov) {
			RenderTextureView(texture, camera, fov);
		});
	}
}

void FSoftwareRenderer::DrawRemainingPlayerSprites()
{
	CopyViewIn();
	scene.MainThread()->playerSprites->RenderRemaining();
	CopyViewOut();
}

const FSpecialColormap* FSoftwareRenderer::ViewSpecialColormap() const
{
	return scene.MainThread()->viewport->cameraLight.specialColormap;
}

void FSoftwareRenderer::RenderTextureView(FCanvasTexture* cameraTexture, AActor* viewer, double fov)
{
	CopyViewIn();
	FSWCanvasTexture* texture = GetSWCamTex(cameraTexture);
	if (texture == nullptr)
	{
		CopyViewOut();
		return;
	}
	swrenderer::RenderViewport* viewport = scene.MainThread()->viewport.get();
	const bool truecolor = viewport->RenderTargetIsBgra();
	texture->UpdatePixels(truecolor ? FSoftwareTexture::PixelsBgra : FSoftwareTexture::PixelsNormal);
	DCanvas* canvas = truecolor ? texture->GetCanvasBgra() : texture->GetCanvas();

	swrenderer::CameraLight* cameraLight = &viewport->cameraLight;
	const swrenderer::CameraLight savedLight = *cameraLight;
	const double savedFov = viewport->viewpoint.FieldOfView;
	R_SetFOV(viewport->viewpoint, fov);

	struct Restore
	{
		FSoftwareRenderer* renderer;
		swrenderer::RenderViewport* viewport;
		swrenderer::CameraLight* cameraLight;
		const swrenderer::CameraLight& light;
		double fov;
		~Restore()
		{
			R_SetFOV(viewport->viewpoint, fov);
			*cameraLight = light;
			renderer->CopyViewOut();
		}
	} restore{this, viewport, cameraLight, savedLight, savedFov};

	if (canvas != nullptr)
	{
		scene.RenderViewToCanvas(viewer, canvas, 0, 0, cameraTexture->GetTexelWidth(),
			cameraTexture->GetTexelHeight(), cameraTexture->firstUpdate);
	}
	texture->UpdatePixels(truecolor);
}

void FSoftwareRenderer::WriteSavePic(player_t* player, FileSys::FileWriter* file, int width, int height)
{
	if (player == nullptr || player->mo == nullptr || width <= 0 || height <= 0)
	{
		return;
	}
	DCanvas canvas(width, height, false);
	CopyViewIn();
	try
	{
		scene.RenderViewToCanvas(player->mo, &canvas, 0, 0, width, height, false);
	}
	catch (...)
	{
		CopyViewOut();
		throw;
	}
	CopyViewOut();
	// The canvas's rows may be padded: the picture is written from packed
	// rows.
	std::vector<uint8_t> pixels(size_t(width) * size_t(height));
	for (int y = 0; y < height; y++)
	{
		memcpy(&pixels[size_t(y) * size_t(width)], canvas.GetPixels() + size_t(y) * size_t(canvas.GetPitch()),
			size_t(width));
	}
	DoWriteSavePic(file, SST_Paletted, pixels.data(), width, height, MainViewpoint.ViewSector, false);
}

void FSoftwareRenderer::SetColormap(FLevelLocals* level)
{
	normalColormap.maps = colormapTable.maps;
	if (uint32_t(normalColormap.lightColor) != 0x00FFFFFF || normalColormap.desaturation != 0)
	{
		normalColormap.ChangeColor(0x00FFFFFF, 0);
	}
	if (level == nullptr)
	{
		return;
	}
	normalColormap.ChangeFade(level->fadeto);
	if (level->info == nullptr)
	{
		return;
	}
	if (level->globalcolormap != 0)
	{
		SetDefaultColormap(level->info->Colormap.GetChars());
	}
	else if (level->fadeto == 0)
	{
		SetDefaultColormap(level->info->FadeTable.GetChars());
	}
}

void FSoftwareRenderer::Precache(TArray<uint8_t>& textureHits, const TArray<PClass*>& actorClasses)
{
	const int count = std::min(int(textureHits.Size()), TexMan.NumTextures());

	std::vector<uint8_t> spriteMarks(SpriteDefinitions.Size(), 0);
	for (const PClass* cls : actorClasses)
	{
		if (cls == nullptr) continue;
		const FStateBlock states = GetOwnedStates(cls);
		for (int i = 0; i < states.NumOwnedStates; i++)
		{
			const int sprite = states.States[i].sprite;
			if (sprite >= 0 && size_t(sprite) < spriteMarks.size()) spriteMarks[unsigned(sprite)] = 1;
		}
	}
	for (unsigned sprite = 0; sprite < spriteMarks.size(); sprite++)
	{
		if (!spriteMarks[sprite]) continue;
		const spritedef_t& definition = SpriteDefinitions[sprite];
		for (unsigned frame = 0; frame < definition.numframes; frame++)
		{
			const unsigned record = definition.spriteframes + frame;
			if (record >= SpriteFrameRecords.Size()) break;
			for (const FTextureID& rotation : SpriteFrameRecords[record].Texture)
			{
				if (rotation.GetIndex() >= 1 && rotation.GetIndex() < count)
				{
					textureHits[unsigned(rotation.GetIndex())] = SpriteHit;
				}
			}
		}
	}

	const bool truecolor = TrueColorMode();
	const int normalSet = (LegacyRenderStyles[STYLE_Normal].flags & STYLEF_RedIsAlpha) != 0
		? FSoftwareTexture::PixelsAlpha
		: FSoftwareTexture::PixelsNormal;
	FImageSource::BeginPrecaching();
	for (int index = count - 1; index >= 0; index--)
	{
		FGameTexture* texture = PrecachedTexture(index);
		if (texture == nullptr) continue;
		FSoftwareTexture* software = GetSoftwareTexture(texture);
		if (software == nullptr) continue;
		if (software->HasPixels(truecolor))
		{
			if (textureHits[unsigned(index)] == 0)
			{
				software->Unload();
			}
		}
		else if (textureHits[unsigned(index)] != 0)
		{
			FTexture* base = texture->GetTexture();
			if (FImageSource* image = base != nullptr ? base->GetSourceImage() : nullptr)
			{
				FImageSource::RegisterForPrecache(image, truecolor);
			}
		}
	}
	for (int index = count - 1; index >= 0; index--)
	{
		if (textureHits[unsigned(index)] == 0) continue;
		FGameTexture* texture = PrecachedTexture(index);
		FSoftwareTexture* software = texture != nullptr ? GetSoftwareTexture(texture) : nullptr;
		if (software != nullptr)
		{
			software->UpdatePixels(truecolor ? FSoftwareTexture::PixelsBgra : normalSet);
		}
	}
	FImageSource::EndPrecaching();
}

FSoftwareRenderer* CreateSWRenderer()
{
	return new FSoftwareRenderer();
}
