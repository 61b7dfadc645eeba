#pragma once
// What the texture layer needs of the layers above it: the backend's
// hardware textures and the font code's luminosity recolouring. Those layers
// fill TextureBackendHooks at start-up; until then no hardware texture is made
// and luminosity translations leave the texels as they are.

#include <cstdint>

// A texture the active backend made on the GPU. The texture layer only keeps
// and deletes them.
class IHardwareTexture
{
public:
	IHardwareTexture() = default;
	virtual ~IHardwareTexture() = default;
	IHardwareTexture(const IHardwareTexture&) = delete;
	IHardwareTexture& operator=(const IHardwareTexture&) = delete;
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
