#pragma once
// The GPU copy of a texture for one translation and scale flags: upload
// with a format by channel count, the size limit, mipmaps, pixel-buffer
// streaming for canvases, binding through a per-unit cache, and use as a
// render target.

#include <cstddef>
#include <cstdint>

#include "render/opengl/entry_points.h"
#include "textures/hardware_texture.h"

class FTexture;

namespace OpenGLRenderer
{

class FHardwareTexture : public IHardwareTexture
{
public:
	static constexpr int MaxTextureUnits = 16;

	explicit FHardwareTexture(int bytesPerTexel = 4);
	~FHardwareTexture() override;

	void AllocateBuffer(int width, int height, int bytesPerTexel) override;
	uint8_t* MapBuffer() override;
	unsigned CreateTexture(uint8_t* pixels, int width, int height, int unit, bool mipmap, const char* name) override;

	unsigned Bind(int unit, bool mipmap);
	bool BindOrCreate(FTexture* texture, int unit, int clampMode, int translation, int flags);
	unsigned GetDepthBuffer(int width, int height);
	void BindToFrameBuffer(int width, int height);
	unsigned GetTextureHandle() const { return glTexID; }

	static void Unbind(int unit);
	static void UnbindAll();
	// Every unit's last bound texture forgotten (the frame buffer starts).
	static void ClearLastBound();

	GLuint glTexID = 0;
	GLuint glDepthID = 0;
	GLuint glBufferID = 0;
	int glTextureBytes = 4;
	bool mipmapped = false;

private:
	// A CPU stand-in for the pixel buffer when the texture is larger than the
	// GPU takes: CreateTexture downscales it.
	uint8_t* stagingPixels = nullptr;
	int stagingWidth = 0;
	int stagingHeight = 0;
	size_t bufferBytes = 0;
};

// The anisotropy the filtered samplers get: none without filtering and none
// on a rasterizer that runs on the CPU, else the requested one (at least 1).
float EffectiveAnisotropy(int filterSetting, float requested, bool softwareRasterizer);

// The ten sampler objects that give each clamp mode its wrapping and
// filtering.
class FSamplerManager
{
public:
	static constexpr int SamplerCount = 10;

	FSamplerManager();
	~FSamplerManager();
	FSamplerManager(const FSamplerManager&) = delete;
	FSamplerManager& operator=(const FSamplerManager&) = delete;

	void SetTextureFilterMode();
	uint8_t Bind(int unit, int sampler, int lastValue);
	void UnbindAll();
	GLuint Sampler(int index) const { return mSamplers[index]; }

private:
	GLuint mSamplers[SamplerCount] = {};
};

// The texture-filter table entry of a gl_texture_filter value; any value
// outside 0..6 (an INI runs no callback) reads as 4.
struct TextureFilterMode
{
	GLint minify;
	GLint magnify;
	bool mipmapping;
};
const TextureFilterMode& FilterModeFor(int setting);

}
