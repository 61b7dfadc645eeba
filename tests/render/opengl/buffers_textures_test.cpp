// GPU buffers and hardware textures on llvmpipe: persistent mapping and its
// absence under 3.3, resizing, attribute locations, fences, upload formats,
// the size limit with the box filter and the nearest-sample fallback,
// samplers and the binding cache.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "console/cvars.h"
#include "render/opengl/buffers.h"
#include "render/opengl/capabilities.h"
#include "render/opengl/test_context.h"
#include "render/opengl/hardware_texture.h"
#include "render/opengl/renderer.h"
#include "textures/textures.h"

EXTERN_CVAR(Int, gl_texture_filter)

using namespace OpenGLRenderer;

namespace
{

int syncWaits = 0;
int textureBinds = 0;
PFNGLCLIENTWAITSYNCPROC realClientWaitSync;
PFNGLBINDTEXTUREPROC realBindTexture;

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
