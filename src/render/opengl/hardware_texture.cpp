#include "render/opengl/hardware_texture.h"

#include <cstring>
#include <memory>
#include <new>

#include "console/cvars.h"
#include "render/opengl/capabilities.h"
#include "render/opengl/debug.h"
#include "render/opengl/renderer.h"
#include "render/scene/hardware_settings.h"
#include "textures/textures.h"
#include "utility/system_hooks.h"

namespace OpenGLRenderer
{

namespace
{

GLuint lastBound[FHardwareTexture::MaxTextureUnits];

const TextureFilterMode FilterModes[] = {
	{GL_NEAREST, GL_NEAREST, false},
	{GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, true},
	{GL_LINEAR, GL_LINEAR, false},
	{GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, true},
	{GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, true},
	{GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST, true},
	{GL_LINEAR_MIPMAP_LINEAR, GL_NEAREST, true},
};

struct UploadFormat
{
	GLint internal;
	GLenum source;
};

UploadFormat FormatFor(int bytes)
{
	switch (bytes)
	{
	case 1: return {GL_R8, GL_RED};
	case 2: return {GL_RG8, GL_RG};
	case 3: return {GL_RGB8, GL_BGR};
	default: return {GL_RGBA8, GL_BGRA};
	}
}

void SelectUnit(int unit)
{
	if (unit > 0) glActiveTexture(GLenum(GL_TEXTURE0 + unit));
}

void SelectUnitZero(int unit)
{
	if (unit > 0) glActiveTexture(GL_TEXTURE0);
}

// The levels under the base, bytesPerTexel bytes a texel, made on the CPU
// and uploaded one by one to the bound texture.
void UploadMipmapLevels(const uint8_t* base, int width, int height, int bytesPerTexel, const UploadFormat& format)
{
	const size_t bytes = size_t(bytesPerTexel);
	// Two buffers, each level written from the one above: the first level
	// is the largest and takes a quarter of the base.
	const size_t largest = size_t(width > 1 ? width / 2 : 1) * size_t(height > 1 ? height / 2 : 1) * bytes;
	std::unique_ptr<uint8_t[]> levels(new (std::nothrow) uint8_t[largest * 2]);
	if (levels == nullptr)
	{
		glGenerateMipmap(GL_TEXTURE_2D);
		return;
	}
	// Rows are packed: the unpack alignment is 1 for texels under 4 bytes
	// here, as it was for the base level.
	const uint8_t* above = base;
	uint8_t* next = levels.get();
	for (int level = 1; width > 1 || height > 1; level++)
	{
		IHardwareTexture::NextMipmapLevel(width, height, int(bytes), above, next);
		width = width > 1 ? width / 2 : 1;
		height = height > 1 ? height / 2 : 1;
		glTexImage2D(GL_TEXTURE_2D, level, format.internal, width, height, 0, format.source, GL_UNSIGNED_BYTE, next);
		above = next;
		next = next == levels.get() ? levels.get() + largest : levels.get();
	}
}

} // namespace

const TextureFilterMode& FilterModeFor(int setting)
{
	return FilterModes[setting >= 0 && setting <= 6 ? setting : 4];
}

FHardwareTexture::FHardwareTexture(int bytesPerTexel)
{
	glTextureBytes = bytesPerTexel >= 1 && bytesPerTexel <= 4 ? bytesPerTexel : 4;
	if (glTextureBytes == 1)
	{
		forcenofilter = true;
	}
}

FHardwareTexture::~FHardwareTexture()
{
	delete[] stagingPixels;
	if (!glContextAvailable)
	{
		return;
	}
	if (glTexID != 0)
	{
		for (GLuint& bound : lastBound)
		{
			if (bound == glTexID) bound = 0;
		}
		glDeleteTextures(1, &glTexID);
	}
	if (glBufferID != 0) glDeleteBuffers(1, &glBufferID);
	if (glDepthID != 0) glDeleteRenderbuffers(1, &glDepthID);
}

void FHardwareTexture::ClearLastBound()
{
	memset(lastBound, 0, sizeof(lastBound));
}

void FHardwareTexture::AllocateBuffer(int width, int height, int bytesPerTexel)
{
	glTextureBytes = bytesPerTexel >= 1 && bytesPerTexel <= 4 ? bytesPerTexel : 4;
	bufferpitch = width;
	if (width > gl.max_texturesize || height > gl.max_texturesize)
	{
		// Too large for the GPU in some direction: the canvas writes into CPU
		// memory and CreateTexture uploads it downscaled.
		delete[] stagingPixels;
		stagingPixels = new (std::nothrow) uint8_t[size_t(width) * size_t(height) * size_t(glTextureBytes)];
		stagingWidth = width;
		stagingHeight = height;
		return;
	}
	if (glBufferID == 0) glGenBuffers(1, &glBufferID);
	bufferBytes = size_t(width) * size_t(height) * size_t(glTextureBytes);
	glBindBuffer(GL_PIXEL_UNPACK_BUFFER, glBufferID);
	glBufferData(GL_PIXEL_UNPACK_BUFFER, GLsizeiptr(bufferBytes), nullptr, GL_STREAM_DRAW);
	glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

uint8_t* FHardwareTexture::MapBuffer()
{
	if (stagingPixels != nullptr)
	{
		return stagingPixels;
	}
	if (glBufferID == 0)
	{
		return nullptr;
	}
	glBindBuffer(GL_PIXEL_UNPACK_BUFFER, glBufferID);
	return static_cast<uint8_t*>(glMapBufferRange(GL_PIXEL_UNPACK_BUFFER, 0, GLsizeiptr(bufferBytes), GL_MAP_WRITE_BIT));
}

unsigned FHardwareTexture::CreateTexture(uint8_t* pixels, int width, int height, int unit, bool mipmap,
	const char* name)
{
	const bool existed = glTexID != 0;
	if (!existed) glGenTextures(1, &glTexID);
	GLint previous = 0;
	if (unit == -1)
	{
		glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
	}
	SelectUnit(unit);
	if (unit >= 0 && unit < MaxTextureUnits) lastBound[unit] = glTexID;
	glBindTexture(GL_TEXTURE_2D, glTexID);
	FGLDebug::LabelObject(GL_TEXTURE, glTexID, name);

	const int limit = gl.max_texturesize > 0 ? gl.max_texturesize : 16384;
	const int uploadWidth = width < limit ? width : limit;
	const int uploadHeight = height < limit ? height : limit;
	const int bytes = glTextureBytes;
	UploadFormat format = FormatFor(bytes);

	if (stagingPixels != nullptr)
	{
		pixels = stagingPixels;
		width = stagingWidth;
		height = stagingHeight;
	}
	const bool fromPixelBuffer = glBufferID != 0 && stagingPixels == nullptr;
	std::unique_ptr<uint8_t[]> scaled;
	const void* source = pixels;
	if (fromPixelBuffer)
	{
		glBindBuffer(GL_PIXEL_UNPACK_BUFFER, glBufferID);
		glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
		source = nullptr;
		// The canvas writes rows of its full width; an upload cut to the
		// limit reads them with that stride.
		if (uploadWidth < width) glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
	}
	else if (pixels == nullptr)
	{
		scaled.reset(new (std::nothrow) uint8_t[size_t(uploadWidth) * size_t(uploadHeight + 1) * 4]());
		source = scaled.get();
		mipmapped = false;
	}
	else if (width > limit || height > limit)
	{
		scaled.reset(new (std::nothrow) uint8_t[size_t(uploadWidth) * size_t(uploadHeight + 1) * 4]);
		if (scaled != nullptr)
		{
			if (bytes == 4)
			{
				IHardwareTexture::Resize(width, height, uploadWidth, uploadHeight, pixels, scaled.get());
			}
			else
			{
				IHardwareTexture::ResizeNearest(width, height, uploadWidth, uploadHeight, bytes, pixels, scaled.get());
			}
			source = scaled.get();
		}
		else if (bytes != 4)
		{
			// Uploading the original at the cut size would read it with the
			// wrong stride: nothing at all is better than garbage.
			source = nullptr;
		}
	}
	if (bytes == 4 && glBufferID != 0)
	{
		// The software renderer's BGRA picture goes up as RGBA and is read
		// back swapped: a software rasteriser converts BGRA into its RGBA
		// texels texel by texel (1.8 ms a frame at 1280 x 720 on llvmpipe)
		// but copies RGBA (0.2 ms). A picture from CPU memory (one larger
		// than the device takes) keeps the BGRA upload.
		const GLint swapped[] = {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA};
		const GLint straight[] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
		glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, fromPixelBuffer ? swapped : straight);
		if (fromPixelBuffer) format.source = GL_RGBA;
	}
	if (bytes < 4) glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
	if (existed && fromPixelBuffer)
	{
		glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, uploadWidth, uploadHeight, format.source, GL_UNSIGNED_BYTE, source);
	}
	else
	{
		glTexImage2D(GL_TEXTURE_2D, 0, format.internal, uploadWidth, uploadHeight, 0, format.source, GL_UNSIGNED_BYTE,
			source);
	}
	if (fromPixelBuffer)
	{
		if (uploadWidth < width) glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
		glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
		glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
	}
	else if (bytes < 4)
	{
		// The capability set-up leaves the unpack alignment at 1.
		glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
	}

	if (mipmap && FilterModeFor(gl_texture_filter).mipmapping)
	{
		// On a CPU device, glGenerateMipmap is a blit per level through a
		// shader the driver compiles again each start: half the CPU time of
		// a drawn start. The same bytes made here cost a fraction of it.
		if (gl.softwareRasterizer && source != nullptr && !fromPixelBuffer)
		{
			UploadMipmapLevels(static_cast<const uint8_t*>(source), uploadWidth, uploadHeight, bytes, format);
		}
		else
		{
			glGenerateMipmap(GL_TEXTURE_2D);
		}
		mipmapped = true;
	}
	SelectUnitZero(unit);
	if (unit == -1)
	{
		glBindTexture(GL_TEXTURE_2D, GLuint(previous));
	}
	return glTexID;
}

unsigned FHardwareTexture::Bind(int unit, bool mipmap)
{
	if (glTexID == 0)
	{
		return 0;
	}
	if (unit >= 0 && unit < MaxTextureUnits && lastBound[unit] == glTexID)
	{
		return glTexID;
	}
	if (unit >= 0 && unit < MaxTextureUnits) lastBound[unit] = glTexID;
	SelectUnit(unit);
	glBindTexture(GL_TEXTURE_2D, glTexID);
	if (mipmap && !mipmapped && FilterModeFor(gl_texture_filter).mipmapping)
	{
		glGenerateMipmap(GL_TEXTURE_2D);
		mipmapped = true;
	}
	SelectUnitZero(unit);
	return glTexID;
}

bool FHardwareTexture::BindOrCreate(FTexture* texture, int unit, int clampMode, int translation, int flags)
{
	bool mipmaps = clampMode <= 3 && !forcenofilter;
	if (glTexID != 0)
	{
		Bind(unit, mipmaps);
	}
	else
	{
		if ((flags & TexBuf_Indexed) != 0)
		{
			mipmaps = false;
			glTextureBytes = 1;
			forcenofilter = true;
		}
		if (texture == nullptr)
		{
			return false;
		}
		if (texture->isHardwareCanvas())
		{
			if (CreateTexture(nullptr, texture->GetTexelWidth(), texture->GetTexelHeight(), unit, false, "Canvas") == 0)
				return false;
		}
		else
		{
			FTextureBuffer buffer = texture->CreateTexBuffer(translation, flags | TexBuf_ProcessData);
			if (CreateTexture(buffer.Pixels, buffer.Width, buffer.Height, unit, mipmaps,
					"FHardwareTexture.BindOrCreate") == 0)
				return false;
		}
	}
	if (glRenderer != nullptr && glRenderer->mSamplerManager != nullptr)
	{
		const int sampler = clampMode < 4 && forcenofilter ? clampMode + 5 : clampMode;
		glRenderer->mSamplerManager->Bind(unit, sampler, 255);
	}
	return true;
}

unsigned FHardwareTexture::GetDepthBuffer(int width, int height)
{
	if (glDepthID == 0)
	{
		const int limit = gl.max_texturesize > 0 ? gl.max_texturesize : 16384;
		glGenRenderbuffers(1, &glDepthID);
		glBindRenderbuffer(GL_RENDERBUFFER, glDepthID);
		glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width < limit ? width : limit,
			height < limit ? height : limit);
		glBindRenderbuffer(GL_RENDERBUFFER, 0);
	}
	return glDepthID;
}

void FHardwareTexture::BindToFrameBuffer(int width, int height)
{
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, glTexID, 0);
	const GLuint depth = GetDepthBuffer(width, height);
	glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
	glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
}

void FHardwareTexture::Unbind(int unit)
{
	if (unit < 0 || unit >= MaxTextureUnits || lastBound[unit] == 0)
	{
		return;
	}
	SelectUnit(unit);
	glBindTexture(GL_TEXTURE_2D, 0);
	SelectUnitZero(unit);
	lastBound[unit] = 0;
}

void FHardwareTexture::UnbindAll()
{
	for (int unit = 0; unit < MaxTextureUnits; unit++)
	{
		Unbind(unit);
	}
}

FSamplerManager::FSamplerManager()
{
	glGenSamplers(SamplerCount, mSamplers);
	for (int i = 0; i < SamplerCount; i++)
	{
		const GLuint sampler = mSamplers[i];
		const bool clampS = i == 1 || i == 3 || i == 4 || i == 6 || i == 8;
		const bool clampT = i == 2 || i == 3 || i == 4 || i == 7 || i == 8;
		if (clampS) glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
		if (clampT) glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
		if (i >= 5 && i <= 8)
		{
			glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
			glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
		}
		if (i >= 4)
		{
			glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY, 1.f);
		}
	}
	SetTextureFilterMode();
	for (int i = 0; i < SamplerCount; i++)
	{
		char label[32];
		snprintf(label, sizeof(label), "mSamplers[%d]", i);
		FGLDebug::LabelObject(GL_SAMPLER, mSamplers[i], label);
	}
}

FSamplerManager::~FSamplerManager()
{
	if (!glContextAvailable)
	{
		return;
	}
	UnbindAll();
	glDeleteSamplers(SamplerCount, mSamplers);
}

void FSamplerManager::UnbindAll()
{
	for (int unit = 0; unit < FHardwareTexture::MaxTextureUnits; unit++)
	{
		glBindSampler(GLuint(unit), 0);
	}
}

uint8_t FSamplerManager::Bind(int unit, int sampler, int)
{
	if (sampler >= 0 && sampler < SamplerCount)
	{
		glBindSampler(GLuint(unit), mSamplers[sampler]);
	}
	return 255;
}

float EffectiveAnisotropy(int filterSetting, float requested, bool softwareRasterizer)
{
	if (filterSetting < 1 || softwareRasterizer || !(requested > 1.f))
	{
		return 1.f;
	}
	return requested;
}

void FSamplerManager::SetTextureFilterMode()
{
	GLint bound[FHardwareTexture::MaxTextureUnits] = {};
	for (int unit = FHardwareTexture::MaxTextureUnits - 1; unit >= 0; unit--)
	{
		glActiveTexture(GLenum(GL_TEXTURE0 + unit));
		glGetIntegerv(GL_SAMPLER_BINDING, &bound[unit]);
		glBindSampler(GLuint(unit), 0);
	}
	const bool overridden = SystemHooks.DisableTextureFilter != nullptr && SystemHooks.DisableTextureFilter();
	const int setting = overridden ? 0 : int(gl_texture_filter);
	const TextureFilterMode& mode = FilterModeFor(setting);
	const float anisotropy = EffectiveAnisotropy(setting, gl_texture_filter_anisotropic, gl.softwareRasterizer);
	for (int i = 0; i < 4; i++)
	{
		glSamplerParameteri(mSamplers[i], GL_TEXTURE_MIN_FILTER, mode.minify);
		glSamplerParameteri(mSamplers[i], GL_TEXTURE_MAG_FILTER, mode.magnify);
		glSamplerParameterf(mSamplers[i], GL_TEXTURE_MAX_ANISOTROPY, anisotropy);
	}
	for (int i : {4, 9})
	{
		glSamplerParameteri(mSamplers[i], GL_TEXTURE_MIN_FILTER, mode.magnify);
		glSamplerParameteri(mSamplers[i], GL_TEXTURE_MAG_FILTER, mode.magnify);
	}
	for (int unit = 0; unit < FHardwareTexture::MaxTextureUnits; unit++)
	{
		glBindSampler(GLuint(unit), GLuint(bound[unit]));
	}
	glActiveTexture(GL_TEXTURE0);
}

}
