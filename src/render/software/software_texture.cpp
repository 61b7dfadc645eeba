#include "render/software/software_texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "draw2d/video.h"
#include "level/sky_setup.h"
#include "render/software/camera_texture.h"
#include "render/software/render_thread.h"
#include "render/software/warp_texture.h"
#include "textures/bitmap.h"
#include "textures/color_tables.h"
#include "textures/upscalers/upscale.h"

CUSTOM_CVAR(Bool, vid_nopalsubstitutions, false, Archived | NoInitialCallback)
{
	// The sky's texture may be a paletted substitute.
	R_InitSkyMap();
}

int32_t FSoftwareTexture::CurrentUpdate = 0;

namespace
{

// The upscale use bit that decides for each texture use.
int UpscaleUseBit(ETextureType useType)
{
	switch (useType)
	{
	case ETextureType::Sprite:
	case ETextureType::SkinSprite:
		return 2;
	case ETextureType::FontChar:
		return 4;
	default:
		return 1;
	}
}

int BitLength(int value)
{
	int bits = 0;
	while (value > 0)
	{
		bits++;
		value >>= 1;
	}
	return bits;
}

// The channels of a BGRA texel in linear light.
struct LinearColor
{
	float a, r, g, b;
};

// 8-bit channel values in linear light: (c / 255)^2.2.
struct LinearTable
{
	float values[256];
	LinearTable()
	{
		for (int c = 0; c < 256; c++)
		{
			values[c] = std::pow(float(c) * 0.003921569f, 2.2f);
		}
	}
};

uint32_t ToGammaByte(float value)
{
	const int byte = int(std::pow(std::max(value, 0.0f), 0.45454544f) * 255.0f + 0.5f);
	return uint32_t(std::clamp(byte, 0, 255));
}

}

FSoftwareTexture::FSoftwareTexture(FGameTexture* texture) : gameTexture(texture), sourceTexture(texture->GetTexture())
{
	bufferFlags = TexBuf_ProcessData;
	if ((texture->GetUpscaleFlag() & 1) != 0 && (activeUpscaleKinds & UpscaleUseBit(texture->GetUseType())) != 0)
	{
		bufferFlags |= TexBuf_Upscale;
	}

	const int texelWidth = texture->GetTexelWidth();
	if (sourceTexture != nullptr)
	{
		const FTextureBuffer size = sourceTexture->CreateTexBuffer(0, bufferFlags | TexBuf_CheckOnly);
		physicalWidth = size.Width;
		physicalHeight = size.Height;
	}
	// A texture without pixels or size is drawn as one transparent texel.
	if (physicalWidth < 1 || physicalHeight < 1)
	{
		physicalWidth = 1;
		physicalHeight = 1;
	}
	physicalScale = texelWidth > 0 ? std::max(physicalWidth / texelWidth, 1) : physicalWidth;

	const double displayWidth = texture->GetDisplayWidth();
	const double displayHeight = texture->GetDisplayHeight();
	scaleX = displayWidth > 0 ? texelWidth / displayWidth : 1.0;
	scaleY = displayHeight > 0 ? texture->GetTexelHeight() / displayHeight : 1.0;
	CalcBitSize();
}

FSoftwareTexture::~FSoftwareTexture()
{
	FreeAllSpans();
}

void FSoftwareTexture::CalcBitSize()
{
	int bits = 0;
	while ((2 << bits) <= physicalWidth)
	{
		bits++;
	}
	widthBits = uint8_t(bits);
	widthMask = uint16_t((1 << bits) - 1);

	bits = 0;
	while ((1 << bits) < physicalHeight)
	{
		bits++;
	}
	heightBits = uint8_t(bits);
}

int FSoftwareTexture::MipmapLevels() const
{
	return std::max(BitLength(physicalWidth), BitLength(physicalHeight));
}

size_t FSoftwareTexture::MipmapPixelCount() const
{
	size_t count = 0;
	for (int level = 0; level < MipmapLevels(); level++)
	{
		count += size_t(std::max(physicalWidth >> level, 1)) * size_t(std::max(physicalHeight >> level, 1));
	}
	return count;
}

uint8_t* FSoftwareTexture::GetPixelsLocked(int style)
{
	if (pixels.Size() > 0 && !CheckModified(style))
	{
		return pixels.Data();
	}
	const size_t count = size_t(physicalWidth) * physicalHeight;
	const bool alpha = style == PixelsAlpha;
	if (sourceTexture == nullptr)
	{
		pixels.Clear();
		pixels.Resize(unsigned(count));
		std::fill(pixels.begin(), pixels.end(), uint8_t(0));
		return pixels.Data();
	}
	if (physicalScale == 1)
	{
		pixels = sourceTexture->Get8BitPixels(alpha);
		// A source that delivers fewer texels than its size is padded with
		// transparent ones rather than read past.
		const unsigned delivered = pixels.Size();
		if (delivered < count)
		{
			pixels.Resize(unsigned(count));
			std::fill(pixels.begin() + delivered, pixels.end(), uint8_t(0));
		}
		return pixels.Data();
	}

	const FTextureBuffer buffer = sourceTexture->CreateTexBuffer(0, bufferFlags);
	pixels.Resize(unsigned(count));
	for (int x = 0; x < physicalWidth; x++)
	{
		for (int y = 0; y < physicalHeight; y++)
		{
			uint8_t value = 0;
			if (x < buffer.Width && y < buffer.Height && buffer.Pixels != nullptr)
			{
				const uint8_t* texel = buffer.Pixels + (size_t(y) * buffer.Width + x) * 4;
				const int blue = texel[0], green = texel[1], red = texel[2], opacity = texel[3];
				if (alpha)
				{
					value = uint8_t((red * 77 + green * 143 + blue * 37) >> 8);
				}
				else if (opacity >= 128)
				{
					value = RGB256k[((red >> 2) << 12) | ((green >> 2) << 6) | (blue >> 2)];
				}
			}
			pixels[unsigned(x * physicalHeight + y)] = value;
		}
	}
	return pixels.Data();
}

uint32_t* FSoftwareTexture::GetPixelsBgraLocked()
{
	if (pixelsBgra.Size() > 0 && !CheckModified(PixelsBgra))
	{
		return pixelsBgra.Data();
	}
	if (sourceTexture == nullptr)
	{
		CreatePixelsBgraWithMipmaps();
		return pixelsBgra.Data();
	}
	if (physicalScale == 1)
	{
		const FBitmap bitmap = sourceTexture->GetBgraBitmap(nullptr);
		GenerateBgraFromBitmap(bitmap);
	}
	else
	{
		FTextureBuffer buffer = sourceTexture->CreateTexBuffer(0, bufferFlags);
		const FBitmap bitmap(buffer.Pixels, buffer.Width * 4, buffer.Width, buffer.Height);
		GenerateBgraFromBitmap(bitmap);
	}
	return pixelsBgra.Data();
}

void FSoftwareTexture::CreatePixelsBgraWithMipmaps()
{
	pixelsBgra.Clear();
	pixelsBgra.Resize(unsigned(MipmapPixelCount()));
	std::fill(pixelsBgra.begin(), pixelsBgra.end(), 0u);
}

void FSoftwareTexture::GenerateBgraFromBitmap(const FBitmap& bitmap)
{
	CreatePixelsBgraWithMipmaps();
	const uint8_t* source = bitmap.GetPixels();
	if (source != nullptr)
	{
		const int width = std::min(bitmap.GetWidth(), physicalWidth);
		const int height = std::min(bitmap.GetHeight(), physicalHeight);
		for (int x = 0; x < width; x++)
		{
			for (int y = 0; y < height; y++)
			{
				uint32_t texel;
				memcpy(&texel, source + size_t(y) * bitmap.GetPitch() + size_t(x) * 4, sizeof(texel));
				pixelsBgra[unsigned(x * physicalHeight + y)] = texel;
			}
		}
	}
	GenerateBgraMipmaps();
}

void FSoftwareTexture::GenerateBgraMipmaps()
{
	const int levels = MipmapLevels();
	if (levels < 2)
	{
		return;
	}
	static const LinearTable linear;
	std::vector<LinearColor> image(pixelsBgra.Size());
	const size_t levelZero = size_t(physicalWidth) * physicalHeight;
	for (size_t i = 0; i < levelZero; i++)
	{
		const uint32_t texel = pixelsBgra[unsigned(i)];
		image[i] = { linear.values[texel >> 24], linear.values[(texel >> 16) & 0xFF], linear.values[(texel >> 8) & 0xFF],
			linear.values[texel & 0xFF] };
	}

	std::vector<LinearColor> smoothed;
	size_t sourceOffset = 0;
	int sourceWidth = physicalWidth;
	int sourceHeight = physicalHeight;
	for (int level = 1; level < levels; level++)
	{
		const size_t offset = sourceOffset + size_t(sourceWidth) * sourceHeight;
		const int width = std::max(physicalWidth >> level, 1);
		const int height = std::max(physicalHeight >> level, 1);
		const LinearColor* source = image.data() + sourceOffset;
		LinearColor* target = image.data() + offset;

		for (int x = 0; x < width; x++)
		{
			const int x0 = 2 * x;
			const int x1 = std::min(2 * x + 2, sourceWidth - 1);
			for (int y = 0; y < height; y++)
			{
				const int y0 = 2 * y;
				const int y1 = std::min(2 * y + 2, sourceHeight - 1);
				const LinearColor& c00 = source[x0 * sourceHeight + y0];
				const LinearColor& c01 = source[x0 * sourceHeight + y1];
				const LinearColor& c10 = source[x1 * sourceHeight + y0];
				const LinearColor& c11 = source[x1 * sourceHeight + y1];
				target[x * height + y] = { (c00.a + c01.a + c10.a + c11.a) * 0.25f,
					(c00.r + c01.r + c10.r + c11.r) * 0.25f, (c00.g + c01.g + c10.g + c11.g) * 0.25f,
					(c00.b + c01.b + c10.b + c11.b) * 0.25f };
			}
		}

		// The box filter blurs; a little of the difference to the 3 × 3
		// average is added back.
		smoothed.resize(size_t(width) * height);
		for (int x = 0; x < width; x++)
		{
			for (int y = 0; y < height; y++)
			{
				LinearColor sum = { 0, 0, 0, 0 };
				for (int dx = -1; dx <= 1; dx++)
				{
					const int sx = (x + dx + width) % width;
					for (int dy = -1; dy <= 1; dy++)
					{
						const int sy = (y + dy + height) % height;
						const LinearColor& c = target[sx * height + sy];
						sum.a += c.a;
						sum.r += c.r;
						sum.g += c.g;
						sum.b += c.b;
					}
				}
				smoothed[size_t(x) * height + y] = { sum.a * 0.11111111f, sum.r * 0.11111111f, sum.g * 0.11111111f,
					sum.b * 0.11111111f };
			}
		}
		for (size_t i = 0; i < smoothed.size(); i++)
		{
			LinearColor& c = target[i];
			const LinearColor& s = smoothed[i];
			c.a = c.a + (c.a - s.a) * 0.08f;
			c.r = c.r + (c.r - s.r) * 0.08f;
			c.g = c.g + (c.g - s.g) * 0.08f;
			c.b = c.b + (c.b - s.b) * 0.08f;
			pixelsBgra[unsigned(offset + i)] =
				(ToGammaByte(c.a) << 24) | (ToGammaByte(c.r) << 16) | (ToGammaByte(c.g) << 8) | ToGammaByte(c.b);
		}

		sourceOffset = offset;
		sourceWidth = width;
		sourceHeight = height;
	}
}

void FSoftwareTexture::ResetPixelSets()
{
	for (PixelSet& set : pixelSets)
	{
		set.pixels = nullptr;
		set.lastUpdate.store(-1, std::memory_order_release);
	}
}

void FSoftwareTexture::Unload()
{
	pixels.Reset();
	pixelsBgra.Reset();
	ResetPixelSets();
}

FSoftwareTextureSpan** FSoftwareTexture::CreateSpans(const uint8_t* pixels8, const uint32_t* pixels32) const
{
	auto opaque = [&](int x, int y) {
		const size_t index = size_t(x) * physicalHeight + y;
		return pixels32 != nullptr ? (pixels32[index] >> 24) != 0 : pixels8[index] != 0;
	};
	const bool masked = sourceTexture != nullptr && sourceTexture->isMasked();

	// One allocation: the column pointers, then the span lists.
	size_t spanCount = 2;
	if (masked)
	{
		spanCount = 0;
		for (int x = 0; x < physicalWidth; x++)
		{
			bool inRun = false;
			for (int y = 0; y < physicalHeight; y++)
			{
				const bool solid = opaque(x, y);
				spanCount += solid && !inRun ? 1 : 0;
				inRun = solid;
			}
			spanCount++;
		}
	}
	const size_t pointerBytes = size_t(physicalWidth) * sizeof(FSoftwareTextureSpan*);
	uint8_t* block = new uint8_t[pointerBytes + spanCount * sizeof(FSoftwareTextureSpan)];
	FSoftwareTextureSpan** columns = reinterpret_cast<FSoftwareTextureSpan**>(block);
	FSoftwareTextureSpan* span = reinterpret_cast<FSoftwareTextureSpan*>(block + pointerBytes);

	if (!masked)
	{
		span[0] = { 0, uint16_t(physicalHeight) };
		span[1] = { 0, 0 };
		std::fill(columns, columns + physicalWidth, span);
		return columns;
	}
	for (int x = 0; x < physicalWidth; x++)
	{
		columns[x] = span;
		int y = 0;
		while (y < physicalHeight)
		{
			while (y < physicalHeight && !opaque(x, y))
			{
				y++;
			}
			if (y >= physicalHeight)
			{
				break;
			}
			const int top = y;
			while (y < physicalHeight && opaque(x, y))
			{
				y++;
			}
			*span++ = { uint16_t(top), uint16_t(y - top) };
		}
		*span++ = { 0, 0 };
	}
	return columns;
}

void FSoftwareTexture::FreeSpans(int index)
{
	delete[] reinterpret_cast<uint8_t*>(spans[index]);
	spans[index] = nullptr;
}

void FSoftwareTexture::FreeAllSpans()
{
	for (int index = 0; index < 3; index++)
	{
		FreeSpans(index);
	}
}

void FSoftwareTexture::UpdatePixels(int index)
{
	std::lock_guard<std::mutex> lock(swrenderer::loadmutex);
	PixelSet& set = pixelSets[index];
	if (set.lastUpdate.load(std::memory_order_relaxed) == CurrentUpdate)
	{
		return;
	}
	if (index == PixelsBgra)
	{
		uint32_t* data = GetPixelsBgraLocked();
		if (spans[index] == nullptr)
		{
			spans[index] = CreateSpans(nullptr, data);
		}
		set.pixels = data;
	}
	else
	{
		uint8_t* data = GetPixelsLocked(index);
		if (spans[index] == nullptr)
		{
			spans[index] = CreateSpans(data, nullptr);
		}
		set.pixels = data;
	}
	set.lastUpdate.store(CurrentUpdate, std::memory_order_release);
}

const uint8_t* FSoftwareTexture::GetPixels(int style)
{
	if (pixelSets[style].lastUpdate.load(std::memory_order_acquire) != CurrentUpdate)
	{
		UpdatePixels(style);
	}
	return static_cast<const uint8_t*>(pixelSets[style].pixels);
}

const uint32_t* FSoftwareTexture::GetPixelsBgra()
{
	if (pixelSets[PixelsBgra].lastUpdate.load(std::memory_order_acquire) != CurrentUpdate)
	{
		UpdatePixels(PixelsBgra);
	}
	return static_cast<const uint32_t*>(pixelSets[PixelsBgra].pixels);
}

int FSoftwareTexture::PhysicalColumn(uint32_t column) const
{
	uint64_t physical = (uint64_t(column) * uint64_t(physicalScale)) >> 16;
	if (physical >= uint64_t(physicalWidth))
	{
		physical = widthMask + 1 == physicalWidth ? physical & widthMask : physical % uint64_t(physicalWidth);
	}
	return int(physical);
}

const uint8_t* FSoftwareTexture::GetColumn(int style, uint32_t column, const FSoftwareTextureSpan** spanList)
{
	const uint8_t* data = GetPixels(style);
	const int physical = PhysicalColumn(column);
	if (spanList != nullptr)
	{
		*spanList = spans[style][physical];
	}
	return data + size_t(physical) * physicalHeight;
}

const uint8_t* FSoftwareTexture::GetPhysicalColumn(int style, int column, const FSoftwareTextureSpan** spanList)
{
	const uint8_t* data = GetPixels(style);
	if (spanList != nullptr)
	{
		*spanList = spans[style][column];
	}
	return data + size_t(column) * physicalHeight;
}

const uint32_t* FSoftwareTexture::GetPhysicalColumnBgra(int column, const FSoftwareTextureSpan** spanList)
{
	const uint32_t* data = GetPixelsBgra();
	if (spanList != nullptr)
	{
		*spanList = spans[PixelsBgra][column];
	}
	return data + size_t(column) * physicalHeight;
}

const uint32_t* FSoftwareTexture::GetColumnBgra(uint32_t column, const FSoftwareTextureSpan** spanList)
{
	const uint32_t* data = GetPixelsBgra();
	const int physical = PhysicalColumn(column);
	if (spanList != nullptr)
	{
		*spanList = spans[PixelsBgra][physical];
	}
	return data + size_t(physical) * physicalHeight;
}

FSoftwareTexture* GetSoftwareTexture(FGameTexture* texture)
{
	if (ISoftwareTexture* existing = texture->GetSoftwareTexture())
	{
		return static_cast<FSoftwareTexture*>(existing);
	}
	static std::mutex creationMutex;
	std::lock_guard<std::mutex> lock(creationMutex);
	if (ISoftwareTexture* existing = texture->GetSoftwareTexture())
	{
		return static_cast<FSoftwareTexture*>(existing);
	}
	FSoftwareTexture* made;
	if (dynamic_cast<FCanvasTexture*>(texture->GetTexture()) != nullptr)
	{
		made = new FSWCanvasTexture(texture);
	}
	else if (texture->GetWarpKind() != 0)
	{
		made = new FWarpTexture(texture, texture->GetWarpKind());
	}
	else
	{
		made = new FSoftwareTexture(texture);
	}
	texture->SetSoftwareTexture(std::unique_ptr<ISoftwareTexture>(made));
	return made;
}

FSoftwareTexture* GetPalettedSWTexture(FTextureID id, bool animate, bool checkCompat, bool allowNull)
{
	const bool substitute = !*vid_nopalsubstitutions && *vid_rendermode != 1 && *vid_rendermode != 4;
	if (!id.Exists() || id.GetIndex() >= TexMan.NumTextures())
	{
		return nullptr;
	}
	FGameTexture* texture = animate ? TexMan.GetTranslatedGameTexture(id) : TexMan.GetGameTexture(id);
	if (texture == nullptr)
	{
		return nullptr;
	}
	if (substitute)
	{
		const int variant = TexMan.GetPalettedVariant(texture->GetID());
		if (variant > 0)
		{
			if (FGameTexture* paletted = TexMan.GetGameTexture(FTextureID(variant)))
			{
				texture = paletted;
			}
		}
	}
	if (!allowNull && texture->GetUseType() == TexUse_Null)
	{
		return nullptr;
	}
	if (checkCompat)
	{
		if (FGameTexture* raw = TexMan.GetGameTexture(TexMan.GetRawTexture(texture->GetID())))
		{
			texture = raw;
		}
	}
	return GetSoftwareTexture(texture);
}
