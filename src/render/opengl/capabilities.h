#pragma once
// What the current OpenGL context offers: version, shading-language
// version, extensions and limits, read once per frame-buffer start into one
// process-wide record that the rest of the backend consults.

#include <cstdint>

#include "utility/fstring.h"
#include "utility/tarray.h"

namespace OpenGLRenderer
{

enum : uint32_t
{
	GLCAP_TEXTURE_COMPRESSION = 0x1,
	GLCAP_TEXTURE_COMPRESSION_S3TC = 0x2,
	GLCAP_SHADER_STORAGE_BUFFER = 0x4,
	GLCAP_BUFFER_STORAGE = 0x8,
	GLCAP_INVALIDATE = 0x40,
	GLCAP_DEBUG = 0x80,
};

struct GLCapabilities
{
	uint32_t flags = 0;
	int32_t maxuniforms = 0;
	int32_t maxuniformblock = 0;
	int32_t uniformblockalignment = 0;
	float glslversion = 0;
	int32_t max_texturesize = 0;
	const char* vendorstring = nullptr;
	const char* modelstring = nullptr;
	// A rasterizer that runs on the CPU (Mesa's llvmpipe or softpipe, a
	// SwiftShader device). Its anisotropic sampling can cost seconds per
	// frame on surfaces close to the eye, so texture filtering stays
	// isotropic there.
	bool softwareRasterizer = false;
};

// Whether a GL_RENDERER string names a rasterizer that runs on the CPU.
bool IsSoftwareRasterizer(const char* renderer);

extern GLCapabilities gl;
extern TArray<FString> glExtensions;

// Fills the record from the current context; a context (or a version asked
// for with -glversion) below 3.3 ends the start with a fatal error.
void gl_LoadExtensions();
void gl_PrintStartupLog();
// The driver's version number (before any -glversion) and whether bindless
// textures are available.
void gl_getInfo(double& version, bool& bindless);
void setGlVersion(double version);
bool CheckExtension(const char* name);

}
