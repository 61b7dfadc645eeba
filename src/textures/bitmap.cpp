#include "textures/bitmap.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "utility/printf.h"

bool FClipRect::Intersect(int x, int y, int width, int height)
{
	if (X < x)
	{
		Width -= x - X;
		X = x;
	}
	else
	{
		width -= X - x;
	}
	if (Y < y)
	{
		Height -= y - Y;
		Y = y;
	}
	else
	{
		height -= Y - y;
	}
	Width = std::min(Width, width);
	Height = std::min(Height, height);
	return Width > 0 && Height > 0;
}

FBitmap::FBitmap(int width, int height)
{
	Create(width, height);
}

FBitmap::FBitmap(uint8_t* buffer, int pitch, int width, int height)
	: Pixels(buffer), Width(width), Height(height), Pitch(pitch), OwnsPixels(false), Clip{0, 0, width, height}
{
}

FBitmap::FBitmap(FBitmap&& other) noexcept
	: Pixels(other.Pixels), Width(other.Width), Height(other.Height), Pitch(other.Pitch),
	  OwnsPixels(other.OwnsPixels), Clip(other.Clip)
{
	other.Pixels = nullptr;
	other.OwnsPixels = false;
	other.Width = other.Height = other.Pitch = 0;
	other.Clip = FClipRect();
}

FBitmap& FBitmap::operator=(FBitmap&& other) noexcept
{
	if (this != &other)
	{
		Destroy();
		std::swap(Pixels, other.Pixels);
		std::swap(Width, other.Width);
		std::swap(Height, other.Height);
		std::swap(Pitch, other.Pitch);
		std::swap(OwnsPixels, other.OwnsPixels);
		std::swap(Clip, other.Clip);
	}
	return *this;
}

FBitmap::~FBitmap()
{
	Destroy();
}

void FBitmap::Destroy()
{
	if (OwnsPixels)
	{
		delete[] Pixels;
	}
	Pixels = nullptr;
	OwnsPixels = false;
	Width = Height = Pitch = 0;
	Clip = FClipRect();
}

bool FBitmap::Create(int width, int height)
{
	Destroy();
	if (width < 0 || height < 0)
	{
		return false;
	}
	const size_t bytes = size_t(width) * 4 * size_t(height);
	Pixels = new uint8_t[bytes > 0 ? bytes : 1]();
	OwnsPixels = true;
	Width = width;
	Height = height;
	Pitch = width * 4;
	Clip = FClipRect{0, 0, width, height};
	return true;
}

uint8_t* FBitmap::Release()
{
	uint8_t* store = OwnsPixels ? Pixels : nullptr;
	OwnsPixels = false;
	Destroy();
	return store;
}

void FBitmap::SetClipRect(const FClipRect& clip)
{
	Clip = clip;
	Clip.Intersect(0, 0, Width, Height);
}

void FBitmap::Zero()
{
	if (Pixels == nullptr || Clip.Width <= 0 || Clip.Height <= 0)
	{
		return;
	}
	uint8_t* row = Pixels + Clip.Y * Pitch + Clip.X * 4;
	for (int y = 0; y < Clip.Height; y++, row += Pitch)
	{
		memset(row, 0, size_t(Clip.Width) * 4);
	}
}

bool ClipCopyPixelRect(const FClipRect* clip, int& originx, int& originy, const uint8_t*& patch, int& srcwidth,
	int& srcheight, int& step_x, int& step_y, int rotate)
{
	const int sx = step_x;
	const int sy = step_y;
	const int w = srcwidth;
	const int h = srcheight;
	int xo = 0;
	int yo = 0;
	switch (rotate)
	{
	case 0: break;
	case 1: yo = h - 1; step_x = -sy; step_y = sx; break;
	case 2: xo = w - 1; yo = h - 1; step_x = -sx; step_y = -sy; break;
	case 3: xo = w - 1; step_x = sy; step_y = -sx; break;
	case 4: xo = w - 1; step_x = -sx; break;
	case 5: xo = w - 1; yo = h - 1; step_x = -sy; step_y = -sx; break;
	case 6: yo = h - 1; step_y = -sy; break;
	case 7: step_x = sy; step_y = sx; break;
	default:
		// No caller turns by anything else; copying nothing is safer than
		// guessing a direction.
		return false;
	}
	if (rotate & 1)
	{
		std::swap(srcwidth, srcheight);
	}
	patch += ptrdiff_t(xo) * sx + ptrdiff_t(yo) * sy;

	if (originx < clip->X)
	{
		const int cut = clip->X - originx;
		srcwidth -= cut;
		if (srcwidth <= 0) return false;
		patch += ptrdiff_t(cut) * step_x;
		originx = clip->X;
	}
	if (originx + srcwidth > clip->X + clip->Width)
	{
		srcwidth = clip->X + clip->Width - originx;
		if (srcwidth <= 0) return false;
	}
	if (originy < clip->Y)
	{
		const int cut = clip->Y - originy;
		srcheight -= cut;
		if (srcheight <= 0) return false;
		patch += ptrdiff_t(cut) * step_y;
		originy = clip->Y;
	}
	if (originy + srcheight > clip->Y + clip->Height)
	{
		srcheight = clip->Y + clip->Height - originy;
		if (srcheight <= 0) return false;
	}
	return srcwidth > 0 && srcheight > 0;
}

void FBitmap::CopyPixelDataRGB(int originx, int originy, const uint8_t* patch, int srcwidth, int srcheight,
	int step_x, int step_y, int rotate, int colortype, const FCopyInfo* info, int r, int g, int b)
{
	const int op = info != nullptr ? info->Operation : bCopy;
	// Both numbers index the function table; image sources and texture
	// definitions pass them through from data, so a bad one must not reach it.
	if (unsigned(colortype) >= unsigned(PixelColorTypeCount) || unsigned(op) >= unsigned(PixelCopyOpCount))
	{
		DPrintf(1, "CopyPixelDataRGB: colour type %d or copy operation %d is out of range\n", colortype, op);
		return;
	}
	if (Pixels == nullptr || !ClipCopyPixelRect(&Clip, originx, originy, patch, srcwidth, srcheight, step_x, step_y, rotate))
	{
		return;
	}
	const CopyColorsFunction copy = CopyFunctionTable[op * PixelColorTypeCount + colortype].Colors;
	uint8_t* dest = Pixels + originx * 4 + originy * Pitch;
	for (int y = 0; y < srcheight; y++, dest += Pitch, patch += step_y)
	{
		copy(dest, patch, srcwidth, step_x, info, uint8_t(r), uint8_t(g), uint8_t(b));
	}
}

void FBitmap::CopyPixelData(int originx, int originy, const uint8_t* patch, int srcwidth, int srcheight, int step_x,
	int step_y, int rotate, const PalEntry* palette, const FCopyInfo* info)
{
	const int op = info != nullptr ? info->Operation : bCopy;
	if (unsigned(op) >= unsigned(PixelCopyOpCount))
	{
		DPrintf(1, "CopyPixelData: copy operation %d is out of range\n", op);
		return;
	}
	if (Pixels == nullptr || !ClipCopyPixelRect(&Clip, originx, originy, patch, srcwidth, srcheight, step_x, step_y, rotate))
	{
		return;
	}
	PalEntry transformed[256];
	if (info != nullptr && info->BlendMode != PBM_None)
	{
		CopyFunctionTable[bCopy * PixelColorTypeCount + cPalEntry].Colors(reinterpret_cast<uint8_t*>(transformed),
			reinterpret_cast<const uint8_t*>(palette), 256, 4, info, 0, 0, 0);
		palette = transformed;
	}
	else if (info != nullptr && info->Palette != nullptr)
	{
		palette = info->Palette;
	}
	CopyFunctionTable[CopyPalettedBase + op].Paletted(Pixels + originx * 4 + originy * Pitch, patch, srcwidth,
		srcheight, Pitch, step_x, step_y, rotate, palette, info);
}
