// GPU buffers and hardware textures on llvmpipe: persistent mapping and its
// absence under 3.3, resizing, attribute locations, fences, upload formats,
// the size limit with the box filter and the nearest-sample fallback,
// samplers and the binding cache.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "console/cvars.h"
#include "render/opengl/buffers.h"
#include "render/opengl/capabilities.h"
#include "render/opengl/test_context.h"
#include "render/opengl/hardware_texture.h"
#include "render/opengl/renderer.h"
#include "textures/textures.h"
#include "render/scene/hardware_settings.h"

using namespace OpenGLRenderer;

namespace
{

int syncWaits = 0;
int textureBinds = 0;
int mipmapGenerations = 0;
PFNGLCLIENTWAITSYNCPROC realClientWaitSync;
PFNGLBINDTEXTUREPROC realBindTexture;
PFNGLGENERATEMIPMAPPROC realGenerateMipmap;

GLenum APIENTRY CountClientWaitSync(GLsync sync, GLbitfield flags, GLuint64 timeout)
{
	syncWaits++;
	return realClientWaitSync(sync, flags, timeout);
}

void APIENTRY CountBindTexture(GLenum target, GLuint texture)
{
	textureBinds++;
	realBindTexture(target, texture);
}

void APIENTRY CountGenerateMipmap(GLenum target)
{
	mipmapGenerations++;
	realGenerateMipmap(target);
}

class GLResources : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!context.Ready()) return;
		glExtensions.Clear();
		gl_LoadExtensions();
		FHardwareTexture::ClearLastBound();
	}
	void TearDown() override { FHardwareTexture::ClearLastBound(); }

	GLint TextureLevel(GLenum parameter)
	{
		GLint value = 0;
		glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, parameter, &value);
		return value;
	}

	gltest::GLContext context;
};

} // namespace

TEST_F(GLResources, PersistentBuffersAndTheirEmulation)
{
	REQUIRE_GL_CONTEXT(context);
	{
		GLVertexBuffer buffer;
		buffer.SetData(1024, nullptr, BufferUsage_Persistent);
		EXPECT_TRUE(buffer.IsPersistent());
		ASSERT_NE(buffer.Memory(), nullptr);
		static_cast<uint8_t*>(buffer.Memory())[10] = 7;
		buffer.Resize(512);
		EXPECT_EQ(buffer.Size(), 1024u);
		buffer.Resize(4096);
		EXPECT_EQ(buffer.Size(), 4096u);
		ASSERT_NE(buffer.Memory(), nullptr);
		EXPECT_EQ(static_cast<uint8_t*>(buffer.Memory())[10], 7);
	}
	{
		// 3.3 has no buffer storage: no mapped memory, but Map works.
		const uint32_t flags = gl.flags;
		gl.flags &= ~GLCAP_BUFFER_STORAGE;
		GLDataBuffer buffer(3, false);
		buffer.SetData(256, nullptr, BufferUsage_Persistent);
		EXPECT_EQ(buffer.Memory(), nullptr);
		buffer.Map();
		EXPECT_NE(buffer.Memory(), nullptr);
		buffer.Unmap();
		EXPECT_EQ(buffer.Memory(), nullptr);
		gl.flags = flags;
	}
	{
		GLIndexBuffer buffer;
		const uint32_t data[2] = {1, 2};
		buffer.SetData(sizeof(data), data, BufferUsage_Static);
		buffer.Resize(64);
		EXPECT_EQ(buffer.Size(), sizeof(data));
	}
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLResources, FormatsAndFences)
{
	REQUIRE_GL_CONTEXT(context);
	GLVertexBuffer buffer;
	const FVertexBufferAttribute attributes[] = {{0, 0, 1, 0}, {0, 9, 2, 12}, {1, 5, 5, 20}};
	buffer.SetFormat(2, 3, 44, attributes);
	EXPECT_EQ(buffer.attributes[0].size, 3);
	EXPECT_EQ(buffer.attributes[5].format, GL_INT_2_10_10_10_REV);
	EXPECT_EQ(buffer.attributes[5].bindingPoint, 1);
	for (int location : {1, 2, 3, 4, 6, 7, 8})
	{
		EXPECT_EQ(buffer.attributes[location].size, 0) << location;
	}

	realClientWaitSync = glClientWaitSync;
	glClientWaitSync = &CountClientWaitSync;
	syncWaits = 0;
	buffer.GPUWaitSync();
	EXPECT_EQ(syncWaits, 0);
	buffer.GPUDropSync();
	buffer.GPUWaitSync();
	EXPECT_EQ(syncWaits, 1);
	glClientWaitSync = realClientWaitSync;
}

TEST_F(GLResources, UploadFormatsAndTheSizeLimit)
{
	REQUIRE_GL_CONTEXT(context);
	{
		FHardwareTexture texture(1);
		uint8_t pixels[6] = {1, 2, 3, 4, 5, 6};
		ASSERT_NE(texture.CreateTexture(pixels, 3, 2, 0, false, "one channel"), 0u);
		EXPECT_EQ(TextureLevel(GL_TEXTURE_INTERNAL_FORMAT), GL_R8);
		GLint alignment = 0;
		glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
		EXPECT_EQ(alignment, 1);
	}
	{
		FHardwareTexture texture(4);
		uint8_t pixels[4] = {10, 20, 30, 255};
		texture.CreateTexture(pixels, 1, 1, 0, false, "four channels");
		EXPECT_EQ(TextureLevel(GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
		uint8_t read[4] = {};
		glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, read);
		EXPECT_EQ(read[2], 30);
	}

	// Twice the maximum width: box-filtered, transparent areas black.
	const int saved = gl.max_texturesize;
	gl.max_texturesize = 4;
	{
		std::vector<uint8_t> pixels(8 * 2 * 4, 0);
		for (int x = 0; x < 4; x++)
		{
			for (int y = 0; y < 2; y++)
			{
				uint8_t* texel = &pixels[size_t(y * 8 + x) * 4];
				texel[0] = 200;
				texel[3] = 255;
			}
		}
		FHardwareTexture texture(4);
		texture.CreateTexture(pixels.data(), 8, 2, 0, false, "wide");
		EXPECT_EQ(TextureLevel(GL_TEXTURE_WIDTH), 4);
		std::vector<uint8_t> read(4 * 2 * 4);
		glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, read.data());
		EXPECT_EQ(read[0], 200);
		EXPECT_EQ(read[3], 255);
		const uint8_t* right = &read[3 * 4];
		EXPECT_EQ(right[0] + right[1] + right[2] + right[3], 0);
	}
	{
		// One byte a texel, over the limit both ways: downscaled by nearest
		// samples, never read past the given pixels.
		std::vector<uint8_t> pixels(9 * 7);
		for (size_t i = 0; i < pixels.size(); i++) pixels[i] = uint8_t(i);
		FHardwareTexture texture(1);
		texture.CreateTexture(pixels.data(), 9, 7, 0, false, "indexed");
		EXPECT_EQ(TextureLevel(GL_TEXTURE_WIDTH), 4);
		EXPECT_EQ(TextureLevel(GL_TEXTURE_HEIGHT), 4);
	}
	gl.max_texturesize = saved;
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// On a CPU device the levels under the base are made on the CPU, and are
// the bytes the driver's glGenerateMipmap gives: on llvmpipe every byte,
// elsewhere within 1. Sizes that halve evenly, odd sizes whose texels
// sample between two of the level above, and single rows and columns; one
// to four bytes a texel.
TEST_F(GLResources, MipmapsMadeOnTheCpuAreTheDriversOwn)
{
	REQUIRE_GL_CONTEXT(context);
	const bool llvmpipe = strstr(reinterpret_cast<const char*>(glGetString(GL_RENDERER)), "llvmpipe") != nullptr;
	const bool software = gl.softwareRasterizer;
	const int filter = gl_texture_filter;
	gl_texture_filter = 4;
	realGenerateMipmap = glGenerateMipmap;
	glGenerateMipmap = &CountGenerateMipmap;
	const struct
	{
		int width, height;
	} sizes[] = {{64, 64}, {128, 32}, {72, 128}, {320, 200}, {57, 99}, {9, 9}, {3, 7}, {8, 1}, {1, 13}, {1, 1}};
	const GLenum sources[] = {GL_RED, GL_RG, GL_BGR, GL_BGRA};
	const GLint internals[] = {GL_R8, GL_RG8, GL_RGB8, GL_RGBA8};
	uint32_t seed = 12345;
	for (const auto& size : sizes)
	{
		for (int bytes = 1; bytes <= 4; bytes++)
		{
			SCOPED_TRACE(testing::Message() << size.width << " x " << size.height << ", " << bytes << " bytes a texel");
			std::vector<uint8_t> pixels(size_t(size.width) * size_t(size.height) * size_t(bytes));
			for (uint8_t& byte : pixels)
			{
				seed = seed * 1664525u + 1013904223u;
				byte = uint8_t(seed >> 24);
			}
			gl.softwareRasterizer = true;
			mipmapGenerations = 0;
			FHardwareTexture made(bytes);
			ASSERT_NE(made.CreateTexture(pixels.data(), size.width, size.height, 0, true, "mipmapped"), 0u);
			EXPECT_EQ(mipmapGenerations, 0);
			EXPECT_TRUE(made.mipmapped);

			// The driver's levels of the same base.
			GLuint driver = 0;
			glGenTextures(1, &driver);
			glBindTexture(GL_TEXTURE_2D, driver);
			glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
			glTexImage2D(GL_TEXTURE_2D, 0, internals[bytes - 1], size.width, size.height, 0, sources[bytes - 1],
				GL_UNSIGNED_BYTE, pixels.data());
			realGenerateMipmap(GL_TEXTURE_2D);

			glPixelStorei(GL_PACK_ALIGNMENT, 1);
			size_t differing = 0, compared = 0;
			int largest = 0;
			for (int level = 1, width = size.width, height = size.height; width > 1 || height > 1; level++)
			{
				width = width > 1 ? width / 2 : 1;
				height = height > 1 ? height / 2 : 1;
				std::vector<uint8_t> ours(size_t(width) * size_t(height) * size_t(bytes));
				std::vector<uint8_t> theirs(ours.size());
				glBindTexture(GL_TEXTURE_2D, made.glTexID);
				GLint madeWidth = 0;
				glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &madeWidth);
				ASSERT_EQ(madeWidth, width) << "level " << level;
				glGetTexImage(GL_TEXTURE_2D, level, sources[bytes - 1], GL_UNSIGNED_BYTE, ours.data());
				glBindTexture(GL_TEXTURE_2D, driver);
				glGetTexImage(GL_TEXTURE_2D, level, sources[bytes - 1], GL_UNSIGNED_BYTE, theirs.data());
				for (size_t i = 0; i < ours.size(); i++)
				{
					const int difference = std::abs(int(ours[i]) - int(theirs[i]));
					differing += difference != 0;
					largest = std::max(largest, difference);
				}
				compared += ours.size();
			}
			if (llvmpipe)
				EXPECT_EQ(differing, 0u) << "of " << compared << " bytes";
			else
				EXPECT_LE(largest, 1);
			glDeleteTextures(1, &driver);
			glPixelStorei(GL_PACK_ALIGNMENT, 4);
		}
	}

	// A device of its own builds them itself.
	gl.softwareRasterizer = false;
	mipmapGenerations = 0;
	{
		std::vector<uint8_t> pixels(16 * 16 * 4, 7);
		FHardwareTexture texture(4);
		texture.CreateTexture(pixels.data(), 16, 16, 0, true, "driver mipmaps");
		EXPECT_EQ(mipmapGenerations, 1);
	}
	glGenerateMipmap = realGenerateMipmap;
	gl.softwareRasterizer = software;
	gl_texture_filter = filter;
	glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLResources, SamplersAndTheBindingCache)
{
	REQUIRE_GL_CONTEXT(context);
	FGLRenderer renderer(nullptr);
	renderer.mSamplerManager = new FSamplerManager;
	glRenderer = &renderer;

	GLfloat anisotropy = 0;
	gl_texture_filter = 0;
	renderer.mSamplerManager->SetTextureFilterMode();
	glGetSamplerParameterfv(renderer.mSamplerManager->Sampler(0), GL_TEXTURE_MAX_ANISOTROPY, &anisotropy);
	EXPECT_EQ(anisotropy, 1.f);
	gl_texture_filter = 4;
	const bool software = gl.softwareRasterizer;
	gl.softwareRasterizer = false;
	renderer.mSamplerManager->SetTextureFilterMode();
	glGetSamplerParameterfv(renderer.mSamplerManager->Sampler(0), GL_TEXTURE_MAX_ANISOTROPY, &anisotropy);
	EXPECT_EQ(anisotropy, 8.f);
	// On a CPU rasterizer the same setting samples isotropically.
	gl.softwareRasterizer = true;
	renderer.mSamplerManager->SetTextureFilterMode();
	glGetSamplerParameterfv(renderer.mSamplerManager->Sampler(0), GL_TEXTURE_MAX_ANISOTROPY, &anisotropy);
	EXPECT_EQ(anisotropy, 1.f);
	gl.softwareRasterizer = software;
	EXPECT_EQ(FilterModeFor(-1).minify, GL_LINEAR_MIPMAP_LINEAR);

	FTexture source(2, 2);
	FHardwareTexture texture(4);
	ASSERT_TRUE(texture.BindOrCreate(&source, 0, 2, 0, TexBuf_Indexed));
	GLint sampler = 0;
	glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
	EXPECT_EQ(GLuint(sampler), renderer.mSamplerManager->Sampler(7));

	realBindTexture = glBindTexture;
	glBindTexture = &CountBindTexture;
	textureBinds = 0;
	texture.Bind(0, false);
	EXPECT_EQ(textureBinds, 0);
	FHardwareTexture::Unbind(0);
	texture.Bind(0, false);
	EXPECT_EQ(textureBinds, 2);
	glBindTexture = realBindTexture;

	glRenderer = nullptr;
	delete renderer.mSamplerManager;
	renderer.mSamplerManager = nullptr;
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
