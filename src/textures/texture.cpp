#include <cstring>

#include "textures/hardware_texture.h"
#include "textures/palette.h"
#include "textures/textures.h"

TextureBackendCallbacks TextureBackendHooks;

namespace
{
constexpr int LuminosityBit = 0x40000000;

bool IsLuminosity(int translation)
{
	return translation > 0 && (translation & LuminosityBit) != 0;
}
} // namespace

// ---------------------------------------------------------------------------
// Hardware texture slots

FHardwareTextureSlots::~FHardwareTextureSlots()
{
	Clean(true);
	Translated.Reset();
}

int32_t FHardwareTextureSlots::TranslationKey(int translation)
{
	if (translation < 0)
	{
		return int32_t(0x80000000u);
	}
	if (translation == 0)
	{
		return 0;
	}
	if ((translation & LuminosityBit) != 0)
	{
		return ((translation >> 16) & 0x3FFF) | 0xFF0000;
	}
	const FRemapTable* table = GPalette.TranslationToTable(translation);
	return table != nullptr && table->StoreIndex > 0 ? table->StoreIndex : 0;
}

FHardwareTextureSlots::Slot& FHardwareTextureSlots::GetSlot(int translation, int scaleFlags)
{
	const int32_t key = TranslationKey(translation);
	if (key == 0 && (scaleFlags & TexBuf_Upscale) == 0)
	{
		// Expand and indexed are the only flags left; each combination has
		// its own fixed slot.
		return Fixed[(scaleFlags & TexBuf_Expand) | ((scaleFlags & TexBuf_Indexed) >> 1)];
	}
	const int32_t fullKey = int32_t(uint32_t(key) | (uint32_t(scaleFlags) << 24));
	for (Slot& slot : Translated)
	{
		if (slot.Key == fullKey)
		{
			return slot;
		}
	}
	Slot slot;
	slot.Key = fullKey;
	return Translated[Translated.Push(slot)];
}

void FHardwareTextureSlots::Clean(bool all)
{
	for (int i = 0; i < (all ? 4 : 2); i++)
	{
		delete Fixed[i].Texture;
		Fixed[i].Texture = nullptr;
	}
	for (Slot& slot : Translated)
	{
		delete slot.Texture;
	}
	Translated.Clear();
}

void FHardwareTextureSlots::ClearKeepMarks()
{
	for (Slot& slot : Fixed)
	{
		slot.bKeep = 0;
	}
	for (Slot& slot : Translated)
	{
		slot.bKeep = 0;
	}
}

void FHardwareTextureSlots::DeleteUnkept()
{
	for (Slot& slot : Fixed)
	{
		if (!slot.bKeep)
		{
			delete slot.Texture;
			slot.Texture = nullptr;
		}
	}
	for (int i = int(Translated.Size()) - 1; i >= 0; i--)
	{
		if (!Translated[unsigned(i)].bKeep)
		{
			delete Translated[unsigned(i)].Texture;
			Translated.Delete(unsigned(i));
		}
	}
}

// ---------------------------------------------------------------------------
// FTexture

FTexture::~FTexture() = default;

TArray<uint8_t> FTexture::Get8BitPixels(bool /*alphatex*/)
{
	TArray<uint8_t> pixels;
	pixels.Resize(unsigned(Width) * Height);
	if (pixels.Size() > 0)
	{
		memset(pixels.Data(), 0, pixels.Size());
	}
	return pixels;
}

FBitmap FTexture::GetBgraBitmap(const PalEntry* /*remap*/, int* /*trans*/)
{
	return FBitmap(Width, Height);
}

bool FTexture::DetermineTranslucency()
{
	CreateTexBuffer(0, 0);
	return Translucency != 0;
}

int FTexture::CheckRealHeight()
{
	const TArray<uint8_t> pixels = Get8BitPixels(false);
	if (pixels.Size() < unsigned(Width) * Height)
	{
		return 0;
	}
	for (int y = Height - 1; y >= 0; y--)
	{
		for (int x = 0; x < Width; x++)
		{
			if (pixels[unsigned(x * Height + y)] != 0)
			{
				return y;
			}
		}
	}
	return 0;
}

FTextureBuffer FTexture::CreateTexBuffer(int translation, int flags)
{
	FTextureBuffer result;
	if ((flags & TexBuf_Indexed) != 0)
	{
		const TArray<uint8_t> columns = Get8BitPixels(false);
		const size_t count = size_t(Width) * Height;
		result.Pixels = new uint8_t[count > 0 ? count : 1]();
		if (columns.Size() >= count)
		{
			for (int y = 0; y < Height; y++)
			{
				uint8_t* row = result.Pixels + size_t(y) * Width;
				for (int x = 0; x < Width; x++)
				{
					row[x] = columns[unsigned(x * Height + y)];
				}
			}
		}
		result.Width = Width;
		result.Height = Height;
		return result;
	}

	const int expand = (flags & TexBuf_Expand) != 0 ? 1 : 0;
	int width = Width + 2 * expand;
	int height = Height + 2 * expand;
	bool hasAlpha = true;

	if ((flags & TexBuf_CheckOnly) == 0)
	{
		const PalEntry* remap = nullptr;
		if (translation > 0 && (translation & LuminosityBit) == 0)
		{
			FRemapTable* table = GPalette.TranslationToTable(translation);
			if (table != nullptr && !table->Disabled)
			{
				translation = table->StoreIndex;
				remap = table->TargetColors;
			}
		}
		int trans = -1;
		FBitmap bitmap = GetBgraBitmap(remap, &trans);
		const FClipRect& clip = bitmap.GetClipRect();
		const bool wholeClip =
			clip.X == 0 && clip.Y == 0 && clip.Width == bitmap.GetWidth() && clip.Height == bitmap.GetHeight();
		// A bitmap of another size or row pitch than the texture cannot be
		// handed on as the buffer: the receiver reads Width × Height texels.
		const bool sameLayout =
			bitmap.GetWidth() == width && bitmap.GetHeight() == height && bitmap.GetPitch() == width * 4;
		if (expand == 1 || !wholeClip || !sameLayout || bitmap.GetPixels() == nullptr ||
			(!bitmap.OwnsStore() && IsLuminosity(translation)))
		{
			// One row more than needed, as the uploaders expect of expanded
			// buffers.
			const size_t bytes = size_t(width) * (height + 1) * 4;
			result.Pixels = new uint8_t[bytes]();
			result.OwnsPixels = true;
			if (bitmap.GetPixels() != nullptr)
			{
				FBitmap target(result.Pixels, width * 4, width, height);
				target.CopyPixelDataRGB(expand, expand, bitmap.GetPixels(), bitmap.GetWidth(), bitmap.GetHeight(), 4,
					bitmap.GetPitch(), 0, cBGRA);
			}
		}
		else if (bitmap.OwnsStore())
		{
			result.Pixels = bitmap.Release();
			result.OwnsPixels = true;
		}
		else
		{
			result.Pixels = bitmap.GetPixels();
			result.OwnsPixels = false;
		}
		if (IsLuminosity(translation) && TextureBackendHooks.ApplyLuminosityTranslation != nullptr)
		{
			TextureBackendHooks.ApplyLuminosityTranslation(translation, result.Pixels, width * height);
		}
		if (remap == nullptr)
		{
			if (Translucency == -1)
			{
				Translucency = int8_t(trans);
			}
			if (Translucency == -1)
			{
				Translucency = 0;
				const uint8_t* texel = result.Pixels;
				for (int i = 0; i < width * height; i++, texel += 4)
				{
					if (texel[3] != 0 && texel[3] != 255)
					{
						Translucency = 1;
						break;
					}
				}
			}
			hasAlpha = Translucency != 0;
		}
		else
		{
			hasAlpha = false;
		}
	}

	FImageSource* image = GetSourceImage();
	if (image != nullptr)
	{
		result.ContentKey = uint64_t(image->ImageNumber & 0xFFFFFF) |
			(uint64_t(translation < 0 ? 0 : translation & 0xFFFF) << 32) | (uint64_t(expand) << 48);
	}
	result.Width = width;
	result.Height = height;

	if ((flags & TexBuf_ProcessData) != 0 && image != nullptr)
	{
		if ((flags & TexBuf_Upscale) != 0)
		{
			CreateUpsampledTextureBuffer(result, hasAlpha, (flags & TexBuf_CheckOnly) != 0);
		}
		if ((flags & TexBuf_CheckOnly) == 0 && Masked && result.Pixels != nullptr)
		{
			Masked = SmoothEdges(result.Pixels, result.Width, result.Height);
			if (Masked)
			{
				FindHoles(result.Pixels, result.Width, result.Height);
			}
		}
	}
	return result;
}

bool FTexture::SmoothEdges(uint8_t* buffer, int w, int h)
{
	if (w < 2 || h < 2)
	{
		return false;
	}
	struct Offset
	{
		int dx;
		int dy;
	};
	// Inner texels look at all eight neighbours in this order; edge texels
	// only at the straight neighbours that exist, above, left, right, below.
	static const Offset inner[] = {
		{ 0, -1 }, { -1, 0 }, { 1, 0 }, { -1, -1 }, { 1, -1 }, { -1, 1 }, { 1, 1 }, { 0, 1 },
	};
	static const Offset straight[] = { { 0, -1 }, { -1, 0 }, { 1, 0 }, { 0, 1 } };

	bool result = buffer[3] == 0;
	const int pitch = w * 4;
	for (int y = 0; y < h; y++)
	{
		uint8_t* row = buffer + size_t(y) * pitch;
		const bool innerRow = y > 0 && y < h - 1;
		for (int x = 0; x < w; x++)
		{
			uint8_t* texel = row + x * 4;
			const uint8_t alpha = texel[3];
			if (alpha == 255)
			{
				continue;
			}
			if (alpha != 0)
			{
				result = true;
				continue;
			}
			const bool innerTexel = innerRow && x > 0 && x < w - 1;
			if (innerTexel)
			{
				// All eight neighbours exist; no bounds to check.
				for (const Offset& offset : inner)
				{
					const uint8_t* neighbour = texel + offset.dy * pitch + offset.dx * 4;
					if (neighbour[3] == 255)
					{
						texel[0] = neighbour[0];
						texel[1] = neighbour[1];
						texel[2] = neighbour[2];
						result = true;
						break;
					}
				}
				continue;
			}
			for (const Offset& offset : straight)
			{
				const int nx = x + offset.dx;
				const int ny = y + offset.dy;
				if (nx < 0 || nx >= w || ny < 0 || ny >= h)
				{
					continue;
				}
				const uint8_t* neighbour = buffer + size_t(ny) * pitch + nx * 4;
				if (neighbour[3] == 255)
				{
					texel[0] = neighbour[0];
					texel[1] = neighbour[1];
					texel[2] = neighbour[2];
					result = true;
					break;
				}
			}
		}
	}
	return result;
}

bool FTexture::FindHoles(const uint8_t* buffer, int w, int h)
{
	if (AreaCount != 0)
	{
		return false;
	}
	AreaCount = -1;
	// Taller textures would make the band search cost more than it saves.
	if (h > 512 || GetSourceImage() == nullptr)
	{
		return false;
	}
	struct Band
	{
		int start;
		int length;
	};
	constexpr int MaxBands = 4;
	Band bands[MaxBands];
	int bandCount = 0;
	int openStart = -1;
	for (int y = 0; y < h; y++)
	{
		const uint8_t* row = buffer + size_t(y) * w * 4;
		bool visible = false;
		for (int x = 0; x < w; x++)
		{
			if (row[x * 4 + 3] != 0)
			{
				visible = true;
				break;
			}
		}
		if (visible)
		{
			if (openStart >= 0)
			{
				continue;
			}
			// Gaps under 16 rows are not worth a split.
			if (bandCount > 0 && bands[bandCount - 1].start + bands[bandCount - 1].length + 16 >= y)
			{
				bandCount--;
				openStart = bands[bandCount].start;
			}
			else if (bandCount == MaxBands)
			{
				return false;
			}
			else
			{
				openStart = y;
			}
		}
		else if (openStart >= 0)
		{
			const int length = y - openStart;
			bands[bandCount++] = Band{ openStart, length == 1 ? 2 : length };
			openStart = -1;
		}
	}
	if (openStart >= 0)
	{
		bands[bandCount++] = Band{ openStart, h - openStart };
	}
	if (bandCount == 1 && bands[0].start == 0 && bands[0].length >= h)
	{
		return false;
	}
	if (bandCount == 0)
	{
		Areas = nullptr;
		AreaCount = 0;
		return true;
	}
	Areas = static_cast<FloatRect*>(ImageMemory.Alloc(sizeof(FloatRect) * size_t(bandCount)));
	for (int i = 0; i < bandCount; i++)
	{
		Areas[i] = FloatRect{ -1.f, float(bands[i].start) / float(h), -1.f, float(bands[i].length) / float(h) };
	}
	AreaCount = int8_t(bandCount);
	return true;
}

IHardwareTexture* FTexture::GetHardwareTexture(int translation, int scaleFlags)
{
	if ((scaleFlags & TexBuf_Indexed) != 0)
	{
		translation = -1;
	}
	FHardwareTextureSlots::Slot& slot = HardwareTextures.GetSlot(translation, scaleFlags);
	if (slot.Texture == nullptr && TextureBackendHooks.CreateHardwareTexture != nullptr)
	{
		slot.Texture = TextureBackendHooks.CreateHardwareTexture((scaleFlags & TexBuf_Indexed) != 0 ? 1 : 4);
	}
	return slot.Texture;
}

bool FTexture::TrimBorders(uint16_t* rect)
{
	const FTextureBuffer buffer = CreateTexBuffer(0, 0);
	if (buffer.Pixels == nullptr || buffer.Width != Width || buffer.Height != Height)
	{
		return false;
	}
	const int w = buffer.Width;
	const int h = buffer.Height;
	int left = w;
	int right = -1;
	int top = h;
	int bottom = -1;
	for (int y = 0; y < h; y++)
	{
		const uint8_t* row = buffer.Pixels + size_t(y) * w * 4;
		for (int x = 0; x < w; x++)
		{
			if (row[x * 4 + 3] == 0)
			{
				continue;
			}
			if (x < left) left = x;
			if (x > right) right = x;
			if (y < top) top = y;
			if (y > bottom) bottom = y;
		}
	}
	if (right < 0 || (w <= 1 && h <= 1))
	{
		rect[0] = 0;
		rect[1] = 0;
		rect[2] = 1;
		rect[3] = 1;
		return true;
	}
	rect[0] = uint16_t(left);
	rect[1] = uint16_t(top);
	rect[2] = uint16_t(right - left + 1);
	rect[3] = uint16_t(bottom - top + 1);
	return true;
}

// ---------------------------------------------------------------------------
// FImageTexture, FWrapperTexture

FImageTexture::FImageTexture(FImageSource* img, int frame)
	: FTexture(img != nullptr ? img->LumpNumber : 0), SourceImage(img), Frame(frame)
{
	if (img != nullptr)
	{
		SetFromImage();
	}
}

void FImageTexture::SetFromImage()
{
	Width = uint16_t(SourceImage->Width);
	Height = uint16_t(SourceImage->Height);
	Masked = SourceImage->Masked;
	Translucency = SourceImage->Translucency;
}

TArray<uint8_t> FImageTexture::Get8BitPixels(bool alphatex)
{
	if (SourceImage == nullptr)
	{
		return FTexture::Get8BitPixels(alphatex);
	}
	const int conversion = alphatex ? Conv_Luminance : KeepIndexZero ? Conv_KeepIndex0 : Conv_Normal;
	return SourceImage->GetPalettedPixels(conversion, Frame);
}

FBitmap FImageTexture::GetBgraBitmap(const PalEntry* remap, int* trans)
{
	if (SourceImage == nullptr)
	{
		return FTexture::GetBgraBitmap(remap, trans);
	}
	return SourceImage->GetCachedBitmap(remap, KeepIndexZero ? Conv_KeepIndex0 : Conv_Normal, trans, Frame);
}

bool FImageTexture::DetermineTranslucency()
{
	if (SourceImage == nullptr || SourceImage->Translucency == -1)
	{
		return FTexture::DetermineTranslucency();
	}
	Translucency = SourceImage->Translucency;
	return Translucency != 0;
}

FTexture* CreateImageTexture(FImageSource* img, int frame)
{
	return new FImageTexture(img, frame);
}

FWrapperTexture::FWrapperTexture(int width, int height, int format) : FTexture(width, height), Format(format)
{
	if (TextureBackendHooks.CreateHardwareTexture != nullptr)
	{
		HardwareTextures.GetSlot(0, 0).Texture = TextureBackendHooks.CreateHardwareTexture(4);
	}
}

FSkyBox::FSkyBox(const char* name) : FImageTexture(nullptr)
{
	const FTextureID id = texManager.CheckForTexture(name, TexUse_Wall, TexLookup_AnyUseType);
	if (id.GetIndex() > 0)
	{
		ReplacedTexture = texManager.GetGameTexture(id);
	}
}

void FSkyBox::SetSize()
{
	if (ReplacedTexture == nullptr)
	{
		ReplacedTexture = FaceTextures[0];
	}
	if (ReplacedTexture != nullptr && ReplacedTexture->GetTexture() != nullptr)
	{
		if (FImageSource* image = ReplacedTexture->GetTexture()->GetSourceImage())
		{
			SourceImage = image;
			SetFromImage();
		}
	}
}
