#include "textures/image.h"

#include <cstring>
#include <utility>

#include "filesystem/filesystem.h"
#include "textures/color_tables.h"
#include "textures/palette.h"

FMemArena ImageMemory(32768);
TArray<FImageSource*> FImageSource::ImageForLump;
int FImageSource::NextID = 0;

namespace
{
PrecacheCounts precacheInfo;

struct PalettedCacheEntry
{
	PalettedPixelBuffer Pixels;
	int RefCount = 0;
	int ImageNumber = 0;
	int Frame = 0;
};

struct TrueColorCacheEntry
{
	FBitmap Pixels;
	int Translucency = -1;
	int RefCount = 0;
	int ImageNumber = 0;
	int Frame = 0;
};

// Entries hold owning buffers, so they are kept by pointer: TArray moves its
// elements with memcpy.
TArray<PalettedCacheEntry*> palettedCache;
TArray<TrueColorCacheEntry*> trueColorCache;

// A view of the entry's pixels that the receiver must not free.
FBitmap BorrowBitmap(const FBitmap& bitmap)
{
	return FBitmap(bitmap.GetPixels(), bitmap.GetPitch(), bitmap.GetWidth(), bitmap.GetHeight());
}
} // namespace

PalettedPixelBuffer::PalettedPixelBuffer(size_t count)
{
	Allocate(count);
}

PalettedPixelBuffer::PalettedPixelBuffer(PalettedPixelBuffer&& other) noexcept
{
	*this = std::move(other);
}

PalettedPixelBuffer& PalettedPixelBuffer::operator=(PalettedPixelBuffer&& other) noexcept
{
	if (this != &other)
	{
		const bool owned = other.OwnsPixels();
		Store = std::move(other.Store);
		Count = other.Count;
		Pixels = owned ? Store.Data() : other.Pixels;
		other.Pixels = nullptr;
		other.Count = 0;
	}
	return *this;
}

void PalettedPixelBuffer::Allocate(size_t count)
{
	Store.Resize(unsigned(count));
	if (count > 0)
	{
		memset(Store.Data(), 0, count);
	}
	Pixels = Store.Data();
	Count = count;
}

void PalettedPixelBuffer::Borrow(const uint8_t* pixels, size_t count)
{
	Store.Reset();
	Pixels = pixels;
	Count = count;
}

bool IsValidImageSize(int64_t width, int64_t height)
{
	return width >= 1 && width <= MaxImageSide && height >= 1 && height <= MaxImageSide &&
		width * height <= (int64_t(1) << 26);
}

const uint8_t* SelectPaletteRemap(bool wantLuminance, bool srcIsGrayscale)
{
	if (wantLuminance)
	{
		return srcIsGrayscale ? GPalette.GrayRampTable.IndexMap : GPalette.LuminanceTable.IndexMap;
	}
	return srcIsGrayscale ? GPalette.GrayToIndex : GPalette.IndexRemap;
}

int RGBToPaletteIndex(int r, int g, int b, int a, bool wantLuminance)
{
	if (wantLuminance)
	{
		return ((r * 77 + g * 143 + b * 37) >> 8) * a / 255;
	}
	if (a < 128)
	{
		return 0;
	}
	return ColorCube256k()[(r >> 2) * 4096 + (g >> 2) * 64 + (b >> 2)];
}

FImageSource::FImageSource(int lump) : LumpNumber(lump), ImageNumber(++NextID)
{
}

PalettedPixelBuffer FImageSource::CreatePalettedPixels(int /*conversion*/, int /*frame*/)
{
	return PalettedPixelBuffer(size_t(Width) * size_t(Height));
}

namespace
{
// The game palette as paletted images are drawn with it: index 0 is the
// transparent index, every other colour opaque.
void ImagePalette(PalEntry* palette)
{
	palette[0] = PalEntry(0u);
	for (int i = 1; i < 256; i++)
	{
		palette[i] = GPalette.GameColors[i];
		palette[i].a = 255;
	}
}
} // namespace

int FImageSource::CopyPixels(FBitmap* bmp, int conversion, int frame)
{
	if (conversion == Conv_Luminance)
	{
		conversion = Conv_Normal;
	}
	PalettedPixelBuffer pixels = CreatePalettedPixels(conversion, frame);
	if (pixels.Count >= size_t(Width) * size_t(Height) && pixels.Pixels != nullptr)
	{
		PalEntry palette[256];
		ImagePalette(palette);
		bmp->CopyPixelData(0, 0, pixels.Pixels, Width, Height, Height, 1, 0, palette);
	}
	return 0;
}

int FImageSource::CopyTranslatedPixels(FBitmap* bmp, const PalEntry* remap, int frame)
{
	PalettedPixelBuffer pixels = CreatePalettedPixels(Conv_Normal, frame);
	if (pixels.Count >= size_t(Width) * size_t(Height) && pixels.Pixels != nullptr)
	{
		bmp->CopyPixelData(0, 0, pixels.Pixels, Width, Height, Height, 1, 0, remap);
	}
	return 0;
}

void FImageSource::CollectForPrecache(PrecacheCounts& info, bool requireTrueColor)
{
	PrecacheUses& uses = info[ImageNumber];
	if (requireTrueColor)
	{
		uses.TrueColor++;
	}
	else
	{
		uses.Paletted++;
	}
}

PalettedPixelBuffer FImageSource::GetCachedPalettedPixels(int conversion, int frame)
{
	if (conversion == Conv_Normal)
	{
		for (unsigned i = 0; i < palettedCache.Size(); i++)
		{
			PalettedCacheEntry* entry = palettedCache[i];
			if (entry->ImageNumber != ImageNumber || entry->Frame != frame)
			{
				continue;
			}
			PalettedPixelBuffer result;
			if (entry->RefCount >= 2)
			{
				result.Borrow(entry->Pixels.Pixels, entry->Pixels.Count);
				entry->RefCount--;
				return result;
			}
			if (entry->Pixels.Pixels != nullptr)
			{
				result = std::move(entry->Pixels);
			}
			delete entry;
			palettedCache.Delete(i);
			return result;
		}
	}
	PrecacheUses* uses = precacheInfo.CheckKey(ImageNumber);
	if (uses == nullptr || conversion != Conv_Normal || uses->Paletted <= 1)
	{
		return CreatePalettedPixels(conversion, frame);
	}
	auto* entry = new PalettedCacheEntry;
	entry->RefCount = uses->Paletted - 1;
	entry->ImageNumber = ImageNumber;
	entry->Frame = frame;
	uses->Paletted = 0;
	palettedCache.Push(entry);
	entry->Pixels = CreatePalettedPixels(Conv_Normal, frame);
	PalettedPixelBuffer result;
	result.Borrow(entry->Pixels.Pixels, entry->Pixels.Count);
	return result;
}

TArray<uint8_t> FImageSource::GetPalettedPixels(int conversion, int frame)
{
	PalettedPixelBuffer pixels = GetCachedPalettedPixels(conversion, frame);
	if (pixels.OwnsPixels())
	{
		TArray<uint8_t> result = std::move(pixels.Store);
		result.Resize(unsigned(pixels.Count));
		return result;
	}
	TArray<uint8_t> result;
	result.Resize(unsigned(pixels.Count));
	if (pixels.Count > 0)
	{
		memcpy(result.Data(), pixels.Pixels, pixels.Count);
	}
	return result;
}

FBitmap FImageSource::GetCachedBitmap(const PalEntry* remap, int conversion, int* translucency, int frame)
{
	if (FrameCount == 1 && frame == 1)
	{
		frame = 0;
	}
	FBitmap result;
	int trans = -1;
	if (remap != nullptr)
	{
		result.Create(Width, Height);
		CopyTranslatedPixels(&result, remap, frame);
		if (translucency != nullptr)
		{
			*translucency = 0;
		}
		return result;
	}
	const bool cacheable = conversion == Conv_Normal || conversion == Conv_Luminance;
	if (conversion == Conv_Luminance)
	{
		conversion = Conv_Normal;
	}
	bool found = false;
	if (cacheable)
	{
		for (unsigned i = 0; i < trueColorCache.Size(); i++)
		{
			TrueColorCacheEntry* entry = trueColorCache[i];
			if (entry->ImageNumber != ImageNumber || entry->Frame != frame)
			{
				continue;
			}
			found = true;
			trans = entry->Translucency;
			if (entry->RefCount >= 2)
			{
				result = BorrowBitmap(entry->Pixels);
				entry->RefCount--;
			}
			else if (entry->Pixels.GetPixels() != nullptr)
			{
				result = std::move(entry->Pixels);
				delete entry;
				trueColorCache.Delete(i);
			}
			else
			{
				result.Create(Width, Height);
				trans = CopyPixels(&result, Conv_Normal, frame);
			}
			break;
		}
	}
	if (!found)
	{
		PrecacheUses* uses = precacheInfo.CheckKey(ImageNumber);
		if (uses != nullptr && cacheable && uses->TrueColor > 1)
		{
			auto* entry = new TrueColorCacheEntry;
			entry->RefCount = uses->TrueColor - 1;
			entry->ImageNumber = ImageNumber;
			entry->Frame = frame;
			uses->TrueColor = 0;
			trueColorCache.Push(entry);
			entry->Pixels.Create(Width, Height);
			entry->Translucency = CopyPixels(&entry->Pixels, Conv_Normal, frame);
			trans = entry->Translucency;
			result = BorrowBitmap(entry->Pixels);
		}
		else
		{
			result.Create(Width, Height);
			trans = CopyPixels(&result, conversion, frame);
		}
	}
	if (translucency != nullptr)
	{
		*translucency = trans;
	}
	return result;
}

void FImageSource::RegisterForPrecache(FImageSource* img, bool requireTrueColor)
{
	if (img != nullptr)
	{
		img->CollectForPrecache(precacheInfo, requireTrueColor);
	}
}

void FImageSource::BeginPrecaching()
{
	precacheInfo.Clear();
}

void FImageSource::EndPrecaching()
{
	for (PalettedCacheEntry* entry : palettedCache)
	{
		delete entry;
	}
	for (TrueColorCacheEntry* entry : trueColorCache)
	{
		delete entry;
	}
	palettedCache.Clear();
	trueColorCache.Clear();
}

void FImageSource::ClearImages()
{
	// Cached pixels name images by number, and numbers start again at 1.
	EndPrecaching();
	precacheInfo.Clear();
	ImageMemory.FreeAll();
	ImageForLump.Clear();
	NextID = 0;
}


FImageSource* FImageSource::GetImage(int lump, bool isFlat)
{
	struct Probe
	{
		ImageProbe TryCreate;
		bool FlatsOnly;
	};
	// Formats with a reliable signature first; the flat test looks only at
	// the size, and the patch and empty tests accept much, so they come last.
	static const Probe probes[] = {
		{ IMGOImage_TryCreate, false },
		{ PNGImage_TryCreate, false },
		{ DDSImage_TryCreate, false },
		{ PCXImage_TryCreate, false },
		{ StbImage_TryCreate, false },
		{ QOIImage_TryCreate, false },
		{ WebPImage_TryCreate, false },
		{ TGAImage_TryCreate, false },
		{ AnmImage_TryCreate, false },
		{ StartupPageImage_TryCreate, false },
		{ RawPageImage_TryCreate, false },
		{ FlatImage_TryCreate, true },
		{ PatchImage_TryCreate, false },
		{ EmptyImage_TryCreate, false },
		{ AutomapImage_TryCreate, false },
	};

	if (lump < 0 || lump >= fileSystem.GetNumEntries())
	{
		return nullptr;
	}
	// Lumps can be added after start-up, so the registry grows on demand.
	if (unsigned(lump) >= ImageForLump.Size())
	{
		const unsigned oldSize = ImageForLump.Size();
		ImageForLump.Resize(unsigned(lump) + 1);
		for (unsigned i = oldSize; i < ImageForLump.Size(); i++)
		{
			ImageForLump[i] = nullptr;
		}
	}
	if (ImageForLump[unsigned(lump)] != nullptr)
	{
		return ImageForLump[unsigned(lump)];
	}
	FileSys::FileReader reader;
	try
	{
		// Every probe starts again from the first byte: a compressed member
		// must be opened for random access to be read more than once.
		reader = fileSystem.OpenFileReader(lump, FileSys::READERKIND_WINDOW, FileSys::READERFLAG_RANDOMACCESS);
	}
	catch (const FileSys::FileSystemException&)
	{
		return nullptr;
	}
	if (!reader.isOpen())
	{
		return nullptr;
	}
	for (const Probe& probe : probes)
	{
		if (probe.FlatsOnly && !isFlat)
		{
			continue;
		}
		reader.Seek(0, SEEK_SET);
		FImageSource* image = probe.TryCreate(reader, lump);
		if (image != nullptr)
		{
			ImageForLump[unsigned(lump)] = image;
			return image;
		}
	}
	return nullptr;
}
