#include "textures/multipatch_texture.h"

#include <cstring>
#include <new>

#include "textures/color_tables.h"
#include "textures/multipatch_build.h"
#include "textures/palette.h"
#include "textures/special_colormaps.h"

FMultiPatchTexture::FMultiPatchTexture(int width, int height, const TArray<TexPartBuild>& parts, bool complex,
	bool textual)
	: FImageSource(-1), Complex(complex), Textual(textual)
{
	Width = width;
	Height = height;
	NumParts = int(parts.Size());
	if (NumParts > 0)
	{
		// The array lives in the image arena with the image itself.
		Parts = static_cast<CompositePart*>(ImageMemory.Alloc(sizeof(CompositePart) * size_t(NumParts)));
	}
	bool gamePalette = !complex;
	for (int i = 0; i < NumParts; i++)
	{
		const TexPartBuild& from = parts[unsigned(i)];
		CompositePart* part = new (&Parts[i]) CompositePart;
		part->Translation = from.Translation;
		part->Image = from.TexImage != nullptr ? from.TexImage->GetSourceImage() : nullptr;
		part->Blend = from.Blend;
		part->Alpha = from.Alpha;
		part->OriginX = from.OriginX;
		part->OriginY = from.OriginY;
		part->Rotate = from.Rotate;
		part->Op = from.op;
		if (part->Image == nullptr || !part->Image->UsesGamePalette)
		{
			gamePalette = false;
		}
	}
	UsesGamePalette = gamePalette;
}

int FMultiPatchTexture::ResolveConversion(int conversion) const
{
	// Index 0 can only be kept where every part draws in the game palette
	// and none was recoloured by a definition.
	if (conversion == Conv_KeepIndex0 && (Textual || !UsesGamePalette))
	{
		return Conv_Normal;
	}
	return conversion;
}

bool FMultiPatchTexture::NeedsTrueColor(int conversion) const
{
	if (conversion == Conv_Luminance)
	{
		return !UsesGamePalette;
	}
	if (Complex)
	{
		return true;
	}
	for (int i = 0; i < NumParts; i++)
	{
		if (Parts[i].Op != bCopy)
		{
			return true;
		}
	}
	return false;
}

void FMultiPatchTexture::CopyToBlock(uint8_t* dest, int destWidth, int destHeight, FImageSource* source, int x, int y,
	int rotate, const uint8_t* remap, int conversion)
{
	if (source == nullptr)
	{
		return;
	}
	const TArray<uint8_t> pixels = source->GetPalettedPixels(conversion);
	int srcWidth = source->GetWidth();
	int srcHeight = source->GetHeight();
	if (pixels.Size() < unsigned(srcWidth) * unsigned(srcHeight))
	{
		return;
	}
	const uint8_t* patch = pixels.Data();
	// Column-major source: one step right is a whole column.
	int stepX = srcHeight;
	int stepY = 1;
	const FClipRect clip = { 0, 0, destWidth, destHeight };
	if (!ClipCopyPixelRect(&clip, x, y, patch, srcWidth, srcHeight, stepX, stepY, rotate))
	{
		return;
	}
	if (conversion != Conv_Normal)
	{
		remap = nullptr;
	}
	for (int column = 0; column < srcWidth; column++)
	{
		uint8_t* out = dest + size_t(x + column) * size_t(destHeight) + size_t(y);
		const uint8_t* in = patch + ptrdiff_t(column) * stepX;
		for (int row = 0; row < srcHeight; row++, in += stepY)
		{
			const uint8_t value = *in;
			if (value != 0)
			{
				out[row] = remap != nullptr ? remap[value] : value;
			}
		}
	}
}

PalettedPixelBuffer FMultiPatchTexture::CreatePalettedPixels(int conversion, int frame)
{
	conversion = ResolveConversion(conversion);
	PalettedPixelBuffer result(size_t(Width) * size_t(Height));
	if (Width <= 0 || Height <= 0)
	{
		return result;
	}
	uint8_t* block = result.Data();
	if (!NeedsTrueColor(conversion))
	{
		uint8_t blendRemap[256];
		for (int i = 0; i < NumParts; i++)
		{
			const CompositePart& part = Parts[i];
			const uint8_t* remap = part.Translation != nullptr ? part.Translation->IndexMap : nullptr;
			const uint32_t blend = part.Blend.d;
			if (blend != 0)
			{
				remap = nullptr;
				if (blend == PBM_IceRamp)
				{
					remap = GPalette.IceTable.IndexMap;
				}
				else if (part.Blend.a != 0)
				{
					const int alpha = part.Blend.a;
					blendRemap[0] = 0;
					for (int c = 1; c < 256; c++)
					{
						const PalEntry color = GPalette.GameColors[c];
						int r, g, b;
						if (alpha == 255)
						{
							r = color.r * part.Blend.r / 255;
							g = color.g * part.Blend.g / 255;
							b = color.b * part.Blend.b / 255;
						}
						else
						{
							r = (part.Blend.r * alpha + color.r * (255 - alpha)) / 255;
							g = (part.Blend.g * alpha + color.g * (255 - alpha)) / 255;
							b = (part.Blend.b * alpha + color.b * (255 - alpha)) / 255;
						}
						blendRemap[c] = uint8_t(paletteMatcher.PickColor(r, g, b));
					}
					remap = blendRemap;
				}
				else if (blend >= uint32_t(PBM_SpecialColormap))
				{
					const uint32_t map = blend - PBM_SpecialColormap;
					if (map < SpecialColormaps.Size())
					{
						remap = SpecialColormaps[map].Colormap;
					}
				}
				else if (blend >= uint32_t(PBM_Desaturate))
				{
					remap = DesaturationMap(int(blend - PBM_Desaturate));
				}
			}
			CopyToBlock(block, Width, Height, part.Image, part.OriginX, part.OriginY, part.Rotate, remap, conversion);
		}
		return result;
	}

	FBitmap bitmap;
	bitmap.Create(Width, Height);
	CopyPixels(&bitmap, Conv_Normal, frame);
	const uint8_t* pixels = bitmap.GetPixels();
	const int pitch = bitmap.GetPitch();
	for (int y = 0; y < Height; y++)
	{
		const uint8_t* in = pixels + ptrdiff_t(y) * pitch;
		for (int x = 0; x < Width; x++, in += 4)
		{
			// BGRA in memory.
			if (in[3] == 0)
			{
				continue;
			}
			const int b = in[0];
			const int g = in[1];
			const int r = in[2];
			block[size_t(x) * size_t(Height) + size_t(y)] = conversion == Conv_Luminance
				? uint8_t((r * 77 + g * 143 + b * 37) >> 8)
				: ColorCube256k()[(r >> 2) * 4096 + (g >> 2) * 64 + (b >> 2)];
		}
	}
	return result;
}

int FMultiPatchTexture::CopyPixels(FBitmap* bmp, int conversion, int frame)
{
	conversion = ResolveConversion(conversion);
	for (int i = 0; i < NumParts; i++)
	{
		const CompositePart& part = Parts[i];
		if (part.Image == nullptr)
		{
			continue;
		}
		FCopyInfo info;
		info.Operation = part.Op;
		info.Alpha = part.Alpha;
		info.InverseAlpha = 65536 - part.Alpha;
		const PalEntry blend = part.Blend;
		if (blend.d != 0)
		{
			if (blend.a == 0)
			{
				info.BlendMode = int(blend.d);
			}
			else if (blend.a == 255)
			{
				info.BlendMode = PBM_Modulate;
				info.BlendParam[0] = blend.r * 65536 / 255;
				info.BlendParam[1] = blend.g * 65536 / 255;
				info.BlendParam[2] = blend.b * 65536 / 255;
			}
			else
			{
				const int blendAlpha = blend.a * 65536 / 255;
				info.BlendMode = PBM_Overlay;
				info.BlendParam[0] = blend.r * blendAlpha;
				info.BlendParam[1] = blend.g * blendAlpha;
				info.BlendParam[2] = blend.b * blendAlpha;
				info.BlendParam[3] = 65536 - blendAlpha;
			}
		}
		const PalEntry* remap = part.Translation != nullptr ? part.Translation->TargetColors : nullptr;
		FBitmap source = part.Image->GetCachedBitmap(remap, conversion);
		if (source.GetPixels() == nullptr)
		{
			continue;
		}
		bmp->CopyPixelDataRGB(part.OriginX, part.OriginY, source.GetPixels(), source.GetWidth(), source.GetHeight(), 4,
			source.GetPitch(), part.Rotate, cBGRA, &info);
	}
	// The parts' translucency says nothing about the whole after blending.
	return -1;
}

bool FMultiPatchTexture::SupportRemap0()
{
	if (Textual || UsesGamePalette)
	{
		return false;
	}
	for (int i = 0; i < NumParts; i++)
	{
		if (Parts[i].Image == nullptr || !Parts[i].Image->SupportRemap0())
		{
			return false;
		}
	}
	return true;
}

bool FMultiPatchTexture::AllowsRawUse()
{
	// A lone patch moved up or down in a binary directory shows a different
	// picture than the patch drawn as it is.
	return !(NumParts == 1 && Parts[0].OriginY != 0 && !Textual);
}

void FMultiPatchTexture::CollectForPrecache(PrecacheCounts& info, bool requireTrueColor)
{
	FImageSource::CollectForPrecache(info, requireTrueColor);
	if (!requireTrueColor)
	{
		requireTrueColor = Complex;
		for (int i = 0; i < NumParts && !requireTrueColor; i++)
		{
			requireTrueColor = Parts[i].Op != bCopy;
		}
	}
	for (int i = 0; i < NumParts; i++)
	{
		if (Parts[i].Image != nullptr)
		{
			Parts[i].Image->CollectForPrecache(info, requireTrueColor);
		}
	}
}
