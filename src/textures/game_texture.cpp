#include <cstring>

#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "textures/brightmap_image.h"
#include "textures/material.h"
#include "textures/palette.h"
#include "textures/palette_utilities.h"
#include "textures/textures.h"
#include "utility/printf.h"

int hwSpriteOffsetSet = 1;
int swSpriteOffsetSet = 0;

CUSTOM_CVAR(Int, r_spriteadjust, 2, Archived | GlobalSection)
{
	hwSpriteOffsetSet = (self & 2) ? 1 : 0;
	swSpriteOffsetSet = (self & 1) ? 1 : 0;
	for (int i = 0; i < texManager.NumTextures(); i++)
	{
		FGameTexture* texture = texManager.GetGameTexture(FTextureID(i));
		// Only textures whose two offset sets differ can move.
		if (texture != nullptr && (texture->GetTexelLeftOffset(0) != texture->GetTexelLeftOffset(1) ||
			texture->GetTexelTopOffset(0) != texture->GetTexelTopOffset(1)))
		{
			texture->SetSpriteRect();
		}
	}
}

FGameTexture::FGameTexture(std::unique_ptr<FTexture> texture, const char* name, ETextureType useType)
	: FGameTexture(texture.release(), name, useType)
{
}

FGameTexture::FGameTexture(FTexture* texture, const char* name, ETextureType useType) : name(name), useType(useType)
{
	base.reset(texture);
	ResetFromBase();
}

FGameTexture::~FGameTexture()
{
	if (base && base->GetSourceLump() >= 0)
	{
		texManager.UnlinkTexture(base->GetSourceLump(), this);
	}
	for (FMaterial*& material : materialCache)
	{
		DeleteMaterial(material);
		material = nullptr;
	}
	delete softwareCopy.exchange(nullptr);
}

void FGameTexture::Setup(FTexture* texture)
{
	base.reset(texture);
	ResetFromBase();
}

void FGameTexture::ResetFromBase()
{
	id = FTextureID(-1);
	scaleX = scaleY = 1;
	leftOffset[0] = leftOffset[1] = 0;
	topOffset[0] = topOffset[1] = 0;
	if (!base)
	{
		return;
	}
	pixelWidth = uint16_t(base->GetTexelWidth());
	pixelHeight = uint16_t(base->GetTexelHeight());
	displayWidth = float(pixelWidth);
	displayHeight = float(pixelHeight);
	if (FImageSource* image = base->GetSourceImage())
	{
		leftOffset[0] = leftOffset[1] = int16_t(image->GetLeftOffset());
		topOffset[0] = topOffset[1] = int16_t(image->GetTopOffset());
	}
}

void FGameTexture::ScaleToShownSize(float width, float height)
{
	displayWidth = width;
	displayHeight = height;
	scaleX = pixelWidth / width;
	scaleY = pixelHeight / height;
	if (int(scaleX * width) != pixelWidth) scaleX += 1.f / 65536;
	if (int(scaleY * height) != pixelHeight) scaleY += 1.f / 65536;
}

bool FGameTexture::isUserContent() const
{
	if (!base || base->GetSourceLump() < 0 || base->GetSourceLump() >= fileSystem.GetNumEntries())
	{
		return false;
	}
	return fileSystem.GetFileContainer(base->GetSourceLump()) > fileSystem.lastIwadFile;
}

void FGameTexture::CleanHardwareData(bool full)
{
	cleanCount++;
	if (full && base)
	{
		base->CleanHardwareTextures(false);
	}
	for (FMaterial* material : materialCache)
	{
		if (material != nullptr) material->DeleteDescriptors();
	}
}

FGameTextureLayers& FGameTexture::Layers()
{
	if (!extraLayers) extraLayers = std::make_unique<FGameTextureLayers>();
	return *extraLayers;
}

void FGameTexture::AddAutoMaterials()
{
	if ((flags & GTex_AutoMaterialsAdded) != 0)
	{
		return;
	}
	FString searchName = name;
	const bool fullName = isFullNameTexture();
	if (fullName)
	{
		const long dot = searchName.LastIndexOf('.');
		const long slash = searchName.LastIndexOf('/');
		if (dot > slash) searchName.Truncate(dot);
	}
	const char* middle = fullName ? "" : "auto/";

	// Layer 0 is the brightmap; the rest are the extra layers in the
	// order of FGameTextureLayers.
	static const char* const folders[] = { "brightmaps/", "materials/detailmaps/", "materials/glowmaps/",
		"materials/normalmaps/", "materials/specular/", "materials/metallic/", "materials/roughness/", "materials/ao/" };
	auto layerOf = [this](int index) -> RefCountedPtr<FTexture>* {
		if (index == 0) return &brightmapLayer;
		FGameTextureLayers& layers = Layers();
		RefCountedPtr<FTexture>* extra[] = { &layers.Detailmap, &layers.Glowmap, &layers.Normal, &layers.Specular,
			&layers.Metallic, &layers.Roughness, &layers.AmbientOcclusion };
		return extra[index - 1];
	};
	auto layerIsEmpty = [this](int index) -> bool {
		if (index == 0) return !brightmapLayer;
		if (!extraLayers) return true;
		const RefCountedPtr<FTexture>* extra[] = { &extraLayers->Detailmap, &extraLayers->Glowmap, &extraLayers->Normal,
			&extraLayers->Specular, &extraLayers->Metallic, &extraLayers->Roughness, &extraLayers->AmbientOcclusion };
		return !*extra[index - 1];
	};
	for (int i = 0; i < 8; i++)
	{
		if (!layerIsEmpty(i))
		{
			continue;
		}
		FString path;
		path.Format("%s%s%s", folders[i], middle, searchName.GetChars());
		// Only lumps of the loaded resource files: a layer name never reaches
		// the operating system's file system.
		const int lump = fileSystem.CheckNumForFullName(path.GetChars(), false, FileSys::ns_global, true);
		if (lump < 0)
		{
			continue;
		}
		FGameTexture* layer = texManager.FindGameTexture(fileSystem.GetFileFullName(lump), TexUse_Any, TexLookup_AnyUseType);
		if (layer != nullptr && layer->GetTexture() != nullptr)
		{
			layerOf(i)->reset(layer->GetTexture());
		}
	}
	flags |= GTex_AutoMaterialsAdded;
}

void FGameTexture::CreateDefaultBrightmap()
{
	if ((flags & GTex_BrightmapChecked) != 0)
	{
		return;
	}
	flags |= GTex_BrightmapChecked;
	FImageSource* image = base ? base->GetSourceImage() : nullptr;
	// Decals, graphics and font glyphs are drawn without lighting, so they
	// have nothing to be bright against.
	if (image == nullptr || !image->UsesGamePalette || !GPalette.GlobalBrightmapPresent || useType == ETextureType::Decal ||
		useType == TexUse_Graphic || useType == TexUse_FontChar || brightmapLayer)
	{
		return;
	}
	const int white = paletteMatcher.PickColor(255, 255, 255);
	const TArray<uint8_t> pixels = base->Get8BitPixels(false);
	for (uint8_t pixel : pixels)
	{
		if (GPalette.GlobalBrightmap.IndexMap[pixel] == white)
		{
			DPrintf(3, "brightmap created for texture '%s'\n", name.GetChars());
			brightmapLayer.reset(CreateBrightmapTexture(image));
			return;
		}
	}
	DPrintf(4, "No bright pixels found in texture '%s'\n", name.GetChars());
}

void FGameTexture::GetGlowColor(float* rgb)
{
	if (isGlowing() && glowColor.d == 0 && base)
	{
		FBitmap bitmap = base->GetBgraBitmap(nullptr);
		const int count = bitmap.GetWidth() * bitmap.GetHeight();
		// 153: a glow is never brighter than 60% of full intensity.
		glowColor = averageColor(reinterpret_cast<const uint32_t*>(bitmap.GetPixels()), count, 153);
		// The average carries an opaque alpha; only its colour tells whether
		// anything glows.
		if ((glowColor.d & 0xFFFFFF) == 0)
		{
			flags &= ~GTex_Glowing;
		}
	}
	rgb[0] = glowColor.r * (1 / 255.f);
	rgb[1] = glowColor.g * (1 / 255.f);
	rgb[2] = glowColor.b * (1 / 255.f);
}

bool FGameTexture::ShouldExpandSprite()
{
	if (expandDecision != -1)
	{
		return expandDecision != 0;
	}
	auto differs = [this](const FTexture* layer) {
		return layer != nullptr &&
			(layer->GetTexelWidth() != base->GetTexelWidth() || layer->GetTexelHeight() != base->GetTexelHeight());
	};
	const bool expand = shaderNumber == 0 && dynamic_cast<FImageTexture*>(base.get()) != nullptr &&
		!differs(brightmapLayer.get()) && !differs(GetGlowmap());
	expandDecision = expand ? 1 : 0;
	return expand;
}

void FGameTexture::SetupSpriteData()
{
	if (!spriteInfo)
	{
		spriteInfo = std::make_unique<SpriteRectInfo[]>(2);
	}
	for (int i = 0; i < 2; i++)
	{
		SpriteRectInfo& info = spriteInfo[i];
		info.RangeU[0] = info.RangeV[0] = 0;
		info.RangeU[1] = info.RangeV[1] = 1;
		info.FrameWidth = pixelWidth;
		info.FrameHeight = pixelHeight;
		info.Trimmed = false;
	}
	if (ShouldExpandSprite())
	{
		SpriteRectInfo& info = spriteInfo[1];
		// The trim is taken before the frame is added.
		info.Trimmed = base->TrimBorders(info.Trim) && (flags & GTex_NoTrim) == 0;
		info.FrameWidth += 2;
		info.FrameHeight += 2;
	}
	SetSpriteRect();
}

void FGameTexture::SetSpriteRect()
{
	if (!spriteInfo)
	{
		return;
	}
	const float left = leftOffset[hwSpriteOffsetSet];
	const float top = topOffset[hwSpriteOffsetSet];
	const float sx = scaleX;
	const float sy = scaleY;
	for (int i = 0; i < 2; i++)
	{
		SpriteRectInfo& info = spriteInfo[i];
		info.SpriteRect = { -left / sx, -top / sy, info.FrameWidth / sx, info.FrameHeight / sy };
		if (i == 1 && ShouldExpandSprite())
		{
			const float w0 = float(info.FrameWidth - 2);
			const float h0 = float(info.FrameHeight - 2);
			info.SpriteRect = { -(left + 1) / sx, -(top + 1) / sy, info.FrameWidth / sx, info.FrameHeight / sy };
			if (info.Trimmed)
			{
				const float trimX = info.Trim[0], trimY = info.Trim[1], trimW = info.Trim[2], trimH = info.Trim[3];
				info.SpriteRect.left += trimX / sx;
				info.SpriteRect.top += trimY / sy;
				info.SpriteRect.width -= (w0 - trimW) / sx;
				info.SpriteRect.height -= (h0 - trimH) / sy;
				info.RangeU[0] = trimX / info.FrameWidth;
				info.RangeV[0] = trimY / info.FrameHeight;
				// From 1, not from the stored value: a change of r_spriteadjust
				// recomputes the rectangle, which must not shrink each time.
				info.RangeU[1] = 1 - (w0 - trimX - trimW) / info.FrameWidth;
				info.RangeV[1] = 1 - (h0 - trimY - trimH) / info.FrameHeight;
			}
		}
	}
}

int FGameTexture::GetAreas(FloatRect** areas) const
{
	if (shaderNumber != 0 || !base)
	{
		return 0;
	}
	*areas = base->Areas;
	return base->AreaCount;
}
