#pragma once
// What the texture layer needs of the layers above it: the backend's
// hardware textures and the font code's luminosity recolouring. The 2D layer
// fills TextureBackendHooks at start-up (draw2d/hook_fills.cpp); until then no hardware texture is made
// and luminosity translations leave the texels as they are.

#include <cstdint>

// A texture the active backend made on the GPU. The texture layer keeps and
// deletes them; canvases that change every frame write into a buffer the
// backend maps for them.
class IHardwareTexture
{
public:
	IHardwareTexture() = default;
	virtual ~IHardwareTexture() = default;
	IHardwareTexture(const IHardwareTexture&) = delete;
	IHardwareTexture& operator=(const IHardwareTexture&) = delete;

	virtual void AllocateBuffer(int /*width*/, int /*height*/, int /*bytesPerTexel*/) {}
	// Writable memory of the size AllocateBuffer asked for; the next
	// CreateTexture uploads it. Null when the backend keeps none.
	virtual uint8_t* MapBuffer() { return nullptr; }
	// Uploads the pixels (null: an empty texture); returns the backend's
	// name of the texture, 0 when none was made.
	virtual unsigned CreateTexture(uint8_t* /*pixels*/, int /*width*/, int /*height*/, int /*unit*/,
		bool /*mipmap*/, const char* /*name*/)
	{
		return 0;
	}

	// Box-filters 4-byte texels down to a smaller size; a colour averages
	// only the texels that are not fully transparent.
	static void Resize(int sourceWidth, int sourceHeight, int width, int height, const uint8_t* source,
		uint8_t* destination);
	// Nearest-sample downscale of texels of 1 to 3 bytes, rows packed.
	static void ResizeNearest(int sourceWidth, int sourceHeight, int width, int height, int bytesPerTexel,
		const uint8_t* source, uint8_t* destination);

	// The next mipmap level, max(1, width / 2) x max(1, height / 2) texels
	// of bytesPerTexel bytes, rows packed, as a GPU's linear blit of the
	// whole level makes it: each texel the bilinear sample at its centre,
	// with 8-bit weights, each of the three blends rounded to nearest, edges
	// clamped. That is the arithmetic of Mesa's llvmpipe, whose
	// glGenerateMipmap gives the same bytes; a driver that filters in float
	// lies within 1 of it.
	static void NextMipmapLevel(int sourceWidth, int sourceHeight, int bytesPerTexel, const uint8_t* source,
		uint8_t* destination);

	int GetBufferPitch() const { return bufferpitch; }

	// -1 until a buffer is allocated, then its width in texels.
	int bufferpitch = -1;
	// Sampled without filtering and mipmaps (8-bit indexed textures).
	bool forcenofilter = false;
};

struct TextureBackendCallbacks
{
	// A new hardware texture of 1 (palette indices) or 4 (BGRA) bytes per
	// texel; null when there is no backend.
	IHardwareTexture* (*CreateHardwareTexture)(int bytesPerTexel) = nullptr;
	// Recolours count BGRA texels through a luminosity translation (bit 30
	// set).
	void (*ApplyLuminosityTranslation)(int translation, uint8_t* pixels, int count) = nullptr;
};
extern TextureBackendCallbacks TextureBackendHooks;
