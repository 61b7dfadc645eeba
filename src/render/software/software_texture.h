#pragma once
// The software renderer's view of a game texture: its 8-bit palette pixels
// (in the normal or the "alpha" form), its BGRA pixels with a full chain of
// mipmaps, and for each of these three pixel sets the runs of rows in every
// column that are not transparent. The drawers walk textures column by
// column, so every pixel array is column-major: pixel (x, y) of a w × h
// image is element x × h + y. Made once per game texture, on first use, and
// owned by it.

#include <atomic>
#include <cstdint>

#include "console/cvars.h"
#include "textures/textures.h"
#include "utility/tarray.h"

EXTERN_CVAR(Bool, vid_nopalsubstitutions)

class FBitmap;

// A run of rows of one column; a list ends with a span of length 0.
struct FSoftwareTextureSpan
{
	uint16_t TopOffset;
	uint16_t Length;
};

class FSoftwareTexture : public ISoftwareTexture
{
public:
	// The pixel sets: 8-bit normal, 8-bit alpha form, BGRA.
	enum : int
	{
		PixelsNormal = 0,
		PixelsAlpha = 1,
		PixelsBgra = 2,
	};

	explicit FSoftwareTexture(FGameTexture* texture);
	~FSoftwareTexture() override;
	FSoftwareTexture(const FSoftwareTexture&) = delete;
	FSoftwareTexture& operator=(const FSoftwareTexture&) = delete;

	// Drops the pixels (the span tables stay).
	virtual void Unload();
	// Whether the pixels of a style must be made again.
	virtual bool CheckModified(int /*style*/) { return false; }
	virtual bool HasMipmaps() const { return true; }
	// Build the pixels when needed and return them; callers hold loadmutex
	// or are the only thread using the texture.
	virtual uint32_t* GetPixelsBgraLocked();
	// One 8-bit array serves both styles: it keeps the form it was first
	// built in.
	virtual uint8_t* GetPixelsLocked(int style);

	// Brings a pixel set up to date for the current frame, with its span
	// table; several render threads may ask at once.
	void UpdatePixels(int index);

	// The pixels of a set and of one column, given as a 16.16 texel
	// position, with the column's spans when asked for.
	const uint8_t* GetPixels(int style);
	const uint32_t* GetPixelsBgra();
	const uint8_t* GetColumn(int style, uint32_t column, const FSoftwareTextureSpan** spans);
	const uint32_t* GetColumnBgra(uint32_t column, const FSoftwareTextureSpan** spans);
	// The physical column of a 16.16 texel column, wrapped: by mask for a
	// power-of-two width, else by remainder.
	int PhysicalColumn(uint32_t column) const;
	// A column by its physical index (0 ≤ column < physical width).
	const uint8_t* GetPhysicalColumn(int style, int column, const FSoftwareTextureSpan** spans);
	const uint32_t* GetPhysicalColumnBgra(int column, const FSoftwareTextureSpan** spans);

	void CalcBitSize();
	// The larger of the bit lengths of the physical width and height.
	int MipmapLevels() const;
	// Texels of all mip levels together.
	size_t MipmapPixelCount() const;

	void FreeSpans(int index);
	void FreeAllSpans();

	// Level 0 from a row-major bitmap, then the mip levels.
	void GenerateBgraFromBitmap(const FBitmap& bitmap);
	void CreatePixelsBgraWithMipmaps();
	// Levels 1 and up from level 0: box-filtered in linear light, then
	// sharpened a little.
	void GenerateBgraMipmaps();

	FGameTexture* GetGameTexture() const { return gameTexture; }
	FTexture* GetSourceTexture() const { return sourceTexture; }
	int GetPhysicalWidth() const { return physicalWidth; }
	int GetPhysicalHeight() const { return physicalHeight; }
	int GetPhysicalScale() const { return physicalScale; }
	int GetWidthBits() const { return widthBits; }
	int GetHeightBits() const { return heightBits; }
	int GetWidthMask() const { return widthMask; }
	double GetScaleX() const { return scaleX; }
	double GetScaleY() const { return scaleY; }
	int GetBufferFlags() const { return bufferFlags; }
	bool HasSpans(int index) const { return spans[index] != nullptr; }
	// Whether the 8-bit (false) or BGRA (true) pixels are built.
	bool HasPixels(bool bgra) const { return bgra ? pixelsBgra.Size() > 0 : pixels.Size() > 0; }

	// The frame number the scene sets at the start of each frame; a pixel
	// set fetched in this frame is not fetched again.
	static int32_t CurrentUpdate;

protected:
	struct PixelSet
	{
		void* pixels = nullptr;
		// Published after the pixels (release); -1 when never fetched.
		std::atomic<int32_t> lastUpdate{-1};
	};

	void ResetPixelSets();
	// The span table of a set from its pixels, a texel counting as opaque
	// when it is not 0 (8-bit) or its alpha is not 0 (BGRA).
	FSoftwareTextureSpan** CreateSpans(const uint8_t* pixels8, const uint32_t* pixels32) const;

	FGameTexture* gameTexture;
	FTexture* sourceTexture;
	TArray<uint8_t> pixels;
	TArray<uint32_t> pixelsBgra;
	PixelSet pixelSets[3];
	FSoftwareTextureSpan** spans[3] = {};
	double scaleX = 1;
	double scaleY = 1;
	uint8_t widthBits = 0;
	uint8_t heightBits = 0;
	uint16_t widthMask = 0;
	int32_t physicalWidth = 1;
	int32_t physicalHeight = 1;
	int32_t physicalScale = 1;
	int32_t bufferFlags = 0;
};

// The game texture's software texture, made on first use: a camera texture,
// a warping texture or a plain one.
FSoftwareTexture* GetSoftwareTexture(FGameTexture* texture);
// The software texture drawn for a texture id: through the animations when
// animate is set, the paletted variant in 8-bit modes, the raw single-patch
// form with checkCompat; null for an id out of range, and for the null
// texture unless allowNull.
FSoftwareTexture* GetPalettedSWTexture(FTextureID id, bool animate, bool checkCompat, bool allowNull);
