#pragma once
// Image sources: the objects that decode one picture (a lump in one of the
// picture formats, or a picture built in memory), the registry that maps a
// lump to its image source, and the precache caches through which several
// textures share one decoded copy of an image.

#include <cstddef>
#include <cstdint>

#include "textures/bitmap.h"
#include "utility/memory_arena.h"
#include "utility/palette_entry.h"
#include "utility/tarray.h"

namespace FileSys { class FileReader; }

// What kind of 8-bit pixels a caller wants.
enum ImageConversion
{
	Conv_Normal = 0,
	// Grey levels for alpha textures; true-colour paths treat it as normal.
	Conv_Luminance = 1,
	// Palette index 0 stays 0 instead of being remapped (front sky layers).
	Conv_KeepIndex0 = 2,
};

// 8-bit pixels, column by column (texel (x, y) at x × height + y). The view
// points either into the owned store or into a precache entry that lends it.
struct PalettedPixelBuffer
{
	const uint8_t* Pixels = nullptr;
	size_t Count = 0;
	TArray<uint8_t> Store;

	PalettedPixelBuffer() = default;
	// An owned store of count zero bytes.
	explicit PalettedPixelBuffer(size_t count);
	PalettedPixelBuffer(PalettedPixelBuffer&& other) noexcept;
	PalettedPixelBuffer& operator=(PalettedPixelBuffer&& other) noexcept;
	PalettedPixelBuffer(const PalettedPixelBuffer&) = delete;
	PalettedPixelBuffer& operator=(const PalettedPixelBuffer&) = delete;

	bool OwnsPixels() const { return Store.Size() > 0 && Pixels == Store.Data(); }
	// Writable only when the buffer owns its pixels.
	uint8_t* Data() { return Store.Data(); }
	// Makes the view an owned store of count zero bytes.
	void Allocate(size_t count);
	// Makes the view borrow bytes that somebody else keeps alive.
	void Borrow(const uint8_t* pixels, size_t count);
};

// Counts per image number: (true-colour uses, paletted uses) registered for
// the coming frame.
struct PrecacheUses
{
	int TrueColor = 0;
	int Paletted = 0;
};
using PrecacheCounts = TMap<int, PrecacheUses>;

// Every image source lives in this arena (blocks of 32768 bytes) and is freed
// with it, all at once.
extern FMemArena ImageMemory;

class FImageSource
{
public:
	explicit FImageSource(int lump = -1);
	virtual ~FImageSource() = default;
	FImageSource(const FImageSource&) = delete;
	FImageSource& operator=(const FImageSource&) = delete;

	// Image sources are taken from ImageMemory and never freed one by one.
	static void* operator new(size_t size) { return ImageMemory.Alloc(size); }
	static void operator delete(void*) {}
	// For the rare image made on the stack or in another owner.
	static void* operator new(size_t, void* place) { return place; }

	virtual PalettedPixelBuffer CreatePalettedPixels(int conversion, int frame = 0);
	virtual bool SupportRemap0() { return false; }
	virtual bool AllowsRawUse() { return true; }
	// The image of a composite's first part; null for images made of no
	// parts. A single-part composite that denies raw use is drawn through it.
	virtual FImageSource* GetFirstPartImage() { return nullptr; }
	// Returns the translucency found: -1 unknown, 0 opaque, 1 translucent.
	virtual int CopyPixels(FBitmap* bmp, int conversion, int frame = 0);
	virtual void CollectForPrecache(PrecacheCounts& info, bool requireTrueColor);

	int CopyTranslatedPixels(FBitmap* bmp, const PalEntry* remap, int frame = 0);
	TArray<uint8_t> GetPalettedPixels(int conversion, int frame = 0);
	FBitmap GetCachedBitmap(const PalEntry* remap, int conversion, int* translucency = nullptr, int frame = 0);

	int GetWidth() const { return Width; }
	int GetHeight() const { return Height; }
	int GetLeftOffset() const { return DrawOffsetX; }
	int GetTopOffset() const { return DrawOffsetY; }
	int GetLumpNumber() const { return LumpNumber; }
	int GetImageNumber() const { return ImageNumber; }
	int GetFrameCount() const { return FrameCount; }
	bool IsMasked() const { return Masked; }
	int GetTranslucency() const { return Translucency; }

	// The image source for a lump, created on first request; null for lump
	// -1, an unreadable lump and data no format accepts.
	static FImageSource* GetImage(int lump, bool isFlat);
	static void RegisterForPrecache(FImageSource* img, bool requireTrueColor);
	static void BeginPrecaching();
	static void EndPrecaching();
	// Frees every image source with the arena and resets the registry; the
	// texture manager's DeleteAll calls it.
	static void ClearImages();
	// Size of the lump registry (for tests and diagnostics).
	static unsigned RegistrySize() { return ImageForLump.Size(); }

	int32_t LumpNumber;
	int32_t Width = 0;
	int32_t Height = 0;
	int32_t DrawOffsetX = 0;
	int32_t DrawOffsetY = 0;
	bool UsesGamePalette = false;
	int32_t ImageNumber;
	int32_t FrameCount = 1;
	bool Masked = true;
	int8_t Translucency = -1;

	static TArray<FImageSource*> ImageForLump;
	static int NextID;

private:
	PalettedPixelBuffer GetCachedPalettedPixels(int conversion, int frame);
};

// A probe: a new image source for the reader's data, or null.
using ImageProbe = FImageSource* (*)(FileSys::FileReader& reader, int lump);

// The picture formats recognised by their content (each in its own file);
// the start-up page probe goes by the lump's name and size.
FImageSource* IMGOImage_TryCreate(FileSys::FileReader& reader, int lump);
FImageSource* DDSImage_TryCreate(FileSys::FileReader& reader, int lump);
FImageSource* PCXImage_TryCreate(FileSys::FileReader& reader, int lump);
FImageSource* StbImage_TryCreate(FileSys::FileReader& reader, int lump);
FImageSource* QOIImage_TryCreate(FileSys::FileReader& reader, int lump);
FImageSource* WebPImage_TryCreate(FileSys::FileReader& reader, int lump);
FImageSource* TGAImage_TryCreate(FileSys::FileReader& reader, int lump);
FImageSource* AnmImage_TryCreate(FileSys::FileReader& reader, int lump);
FImageSource* StartupPageImage_TryCreate(FileSys::FileReader& reader, int lump);

// PNG files and lumps (png_image.cpp).
FImageSource* PNGImage_TryCreate(FileSys::FileReader& reader, int lump);

// The Doom formats.
FImageSource* RawPageImage_TryCreate(FileSys::FileReader& reader, int lump);
FImageSource* FlatImage_TryCreate(FileSys::FileReader& reader, int lump);
FImageSource* PatchImage_TryCreate(FileSys::FileReader& reader, int lump);
FImageSource* EmptyImage_TryCreate(FileSys::FileReader& reader, int lump);
FImageSource* AutomapImage_TryCreate(FileSys::FileReader& reader, int lump);

// The engine's texture limit: the largest side the renderers' devices take
// (and the iOS GPUs the application runs on).
constexpr int64_t MaxImageSide = 16384;
// The size every format reader accepts: 1..MaxImageSide on each side and at
// most 2^26 texels, checked before any pixel buffer is allocated, so that a
// header of a few bytes cannot make the decoder fill tens of megabytes.
bool IsValidImageSize(int64_t width, int64_t height);

// The 256-byte map that turns an image's stored values into palette indices:
// luminance and greyscale → grey identity; luminance → luminance of each
// palette colour; greyscale → nearest palette index of each grey level;
// neither → the palette's index remap.
const uint8_t* SelectPaletteRemap(bool wantLuminance, bool srcIsGrayscale);

// The paletted value of one true-colour pixel.
int RGBToPaletteIndex(int r, int g, int b, int a, bool wantLuminance);
