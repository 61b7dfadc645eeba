#pragma once
// True-colour pictures: FBitmap holds 32-bit pixels in blue, green, red,
// alpha byte order (the memory order of PalEntry) and fills them from source
// rectangles of twelve colour types or of palette indices, clipped, rotated
// and combined with the pixels already there under one of ten operations.

#include <cstdint>

#include "utility/palette_entry.h"

// Source colour types; the numbers are the colour-type argument of
// CopyPixelDataRGB.
enum PixelColorType
{
	cRGB = 0,
	cRGBT = 1,
	cRGBA = 2,
	cIA = 3,
	cCMYK = 4,
	cYCbCr = 5,
	cYCCK = 6,
	cBGR = 7,
	cBGRA = 8,
	cI16 = 9,
	cRGB555 = 10,
	cPalEntry = 11,
};
constexpr int PixelColorTypeCount = 12;

// How a source pixel is combined with the destination pixel; the numbers are
// FCopyInfo::Operation.
enum PixelCopyOp
{
	bCopy = 0,
	bBlend = 1,
	bAdd = 2,
	bSubtract = 3,
	bReverseSubtract = 4,
	bModulate = 5,
	bCopyAlpha = 6,
	bCopyNewAlpha = 7,
	bOverlay = 8,
	bOverwrite = 9,
};
constexpr int PixelCopyOpCount = 10;

// Colour transformation of each source pixel before the operation. Values 2
// to 32 are the desaturation levels 1 to 31, values from 33 up name special
// colormap value − 33.
enum PixelBlendMode
{
	PBM_None = 0,
	PBM_IceRamp = 1,
	PBM_Desaturate = 2,
	PBM_SpecialColormap = 33,
	PBM_Modulate = -1,
	PBM_Overlay = -2,
};

struct FClipRect
{
	int X = 0;
	int Y = 0;
	int Width = 0;
	int Height = 0;

	// Shrinks to the intersection; true when something is left.
	bool Intersect(int x, int y, int width, int height);
};

// Filled by the caller for one copy; weights are 16.16 fixed point.
struct FCopyInfo
{
	int Operation = bCopy;
	int BlendMode = PBM_None;
	int BlendParam[4] = {};
	int Alpha = 65536;
	int InverseAlpha = 0;
	// Replaces the palette argument of CopyPixelData when set.
	const PalEntry* Palette = nullptr;
};

// The 16 colours of the ice translation, darkest first, as red, green, blue.
extern const uint8_t IceRamp[16][3];

class FBitmap
{
public:
	FBitmap() = default;
	// Owns a store of width × height transparent black pixels.
	FBitmap(int width, int height);
	// Wraps a store that belongs to someone else; the clip rectangle is the
	// whole bitmap.
	FBitmap(uint8_t* buffer, int pitch, int width, int height);
	FBitmap(FBitmap&& other) noexcept;
	FBitmap& operator=(FBitmap&& other) noexcept;
	FBitmap(const FBitmap&) = delete;
	FBitmap& operator=(const FBitmap&) = delete;
	~FBitmap();

	// Replaces the contents with an owned store of transparent black pixels;
	// false for a negative size.
	bool Create(int width, int height);
	void Destroy();

	uint8_t* GetPixels() const { return Pixels; }
	int GetWidth() const { return Width; }
	int GetHeight() const { return Height; }
	int GetPitch() const { return Pitch; }
	bool OwnsStore() const { return OwnsPixels; }
	// Hands the store (allocated with new[]) to the caller and leaves the
	// bitmap empty; null when the bitmap does not own its store.
	uint8_t* Release();
	const FClipRect& GetClipRect() const { return Clip; }
	// The clip rectangle never reaches outside the bitmap.
	void SetClipRect(const FClipRect& clip);

	void CopyPixelDataRGB(int originx, int originy, const uint8_t* patch, int srcwidth, int srcheight, int step_x,
		int step_y, int rotate, int colortype, const FCopyInfo* info = nullptr, int r = 0, int g = 0, int b = 0);
	void CopyPixelData(int originx, int originy, const uint8_t* patch, int srcwidth, int srcheight, int step_x,
		int step_y, int rotate, const PalEntry* palette, const FCopyInfo* info = nullptr);
	void Zero();

private:
	uint8_t* Pixels = nullptr;
	int Width = 0;
	int Height = 0;
	int Pitch = 0;
	bool OwnsPixels = false;
	FClipRect Clip;
};

// Shared clipping and rotation step of both copies: turns the source steps
// so that the destination is filled row by row, then clips against the
// rectangle. False when nothing is left to copy, or for a rotation outside
// 0-7.
bool ClipCopyPixelRect(const FClipRect* clip, int& originx, int& originy, const uint8_t*& patch, int& srcwidth,
	int& srcheight, int& step_x, int& step_y, int rotate);

// The row functions: one per colour type and operation for true-colour rows,
// one per operation for whole rectangles of palette indices.
using CopyColorsFunction = void (*)(uint8_t* dest, const uint8_t* src, int count, int step, const FCopyInfo* info,
	uint8_t r, uint8_t g, uint8_t b);
using CopyPalettedFunction = void (*)(uint8_t* dest, const uint8_t* src, int srcwidth, int srcheight, int pitch,
	int step_x, int step_y, int rotate, const PalEntry* palette, const FCopyInfo* info);

union CopyFunction
{
	CopyColorsFunction Colors;
	CopyPalettedFunction Paletted;
};

// Entries 0-119: the true-colour row of colour type T under operation O at
// O × 12 + T. Entries 120-129: the paletted rectangle under operation O.
constexpr int CopyFunctionCount = PixelColorTypeCount * PixelCopyOpCount + PixelCopyOpCount;
constexpr int CopyPalettedBase = PixelColorTypeCount * PixelCopyOpCount;
class FCopyFunctionTable
{
public:
	// Defined with the row functions; built at compile time there.
	constexpr FCopyFunctionTable();
	const CopyFunction& operator[](int index) const { return entries[index]; }

private:
	CopyFunction entries[CopyFunctionCount] = {};
};
extern const FCopyFunctionTable CopyFunctionTable;
