#include "render/opengl/capabilities.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "render/opengl/entry_points.h"
#include "utility/arguments.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"

namespace OpenGLRenderer
{

GLCapabilities gl;
TArray<FString> glExtensions;

namespace
{

double glVersionNumber = 0;
bool bindlessTextures = false;

// The number at the start of a version text; 0 when it has none (an "OpenGL
// ES ..." text reads as 0 and is refused).
double LeadingNumber(const char* text)
{
	if (text == nullptr)
	{
		return 0;
	}
	char* end = nullptr;
	const double number = strtod(text, &end);
	return end == text ? 0 : number;
}

const char* GLString(GLenum name)
{
	return reinterpret_cast<const char*>(glGetString(name));
}

int GLInteger(GLenum name)
{
	GLint value = 0;
	glGetIntegerv(name, &value);
	return value;
}

} // namespace

bool CheckExtension(const char* name)
{
	for (const FString& extension : glExtensions)
	{
		if (strcasecmp(extension.GetChars(), name) == 0)
		{
			return true;
		}
	}
	return false;
}

void gl_LoadExtensions()
{
	gl.flags = 0;
	const int extensionCount = GLInteger(GL_NUM_EXTENSIONS);
	for (int i = 0; i < extensionCount; i++)
	{
		const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
		if (name != nullptr)
		{
			glExtensions.Push(name);
		}
	}

	const char* version = GLString(GL_VERSION);
	glVersionNumber = LeadingNumber(version);

	const char* requested = Args != nullptr ? Args->CheckValue("-glversion") : nullptr;
	if (requested != nullptr)
	{
		double wanted = LeadingNumber(requested);
		const bool raised = wanted >= 3.0 && wanted < 3.3;
		if (raised)
		{
			wanted = 3.3;
		}
		// A version above the real one cannot be emulated and is ignored.
		if (glVersionNumber >= wanted)
		{
			version = raised ? "3.3" : requested;
			Printf("Emulating OpenGL v %s\n", version);
		}
	}

	const float glversion = float(LeadingNumber(version)) + 0.01f;
	if (glversion < 3.3f)
	{
		I_FatalError("Unsupported OpenGL version.\nAt least OpenGL 3.3 is required to run Velmor.\n");
	}

	gl.glslversion = float(LeadingNumber(GLString(GL_SHADING_LANGUAGE_VERSION)) + 0.01);
	gl.vendorstring = GLString(GL_VENDOR);
	gl.modelstring = GLString(GL_RENDERER);
	gl.softwareRasterizer = IsSoftwareRasterizer(gl.modelstring);

	if (CheckExtension("GL_ARB_texture_compression")) gl.flags |= GLCAP_TEXTURE_COMPRESSION;
	if (CheckExtension("GL_EXT_texture_compression_s3tc")) gl.flags |= GLCAP_TEXTURE_COMPRESSION_S3TC;

	if (glversion < 4.0f)
	{
		gl.glslversion = 3.31f;
	}
	else if (glversion >= 4.5f)
	{
		gl.flags |= GLCAP_SHADER_STORAGE_BUFFER | GLCAP_BUFFER_STORAGE;
		if (GLInteger(GL_MAX_VERTEX_SHADER_STORAGE_BLOCKS) == 0)
		{
			gl.flags &= ~GLCAP_SHADER_STORAGE_BUFFER;
		}
	}
	if (glversion >= 4.3f || CheckExtension("GL_ARB_invalidate_subdata")) gl.flags |= GLCAP_INVALIDATE;
	if (glversion >= 4.3f || CheckExtension("GL_KHR_debug")) gl.flags |= GLCAP_DEBUG;

	gl.maxuniforms = GLInteger(GL_MAX_FRAGMENT_UNIFORM_COMPONENTS);
	gl.maxuniformblock = GLInteger(GL_MAX_UNIFORM_BLOCK_SIZE);
	if (gl.maxuniformblock > 65536)
	{
		gl.maxuniformblock = 65536;
	}
	gl.uniformblockalignment = GLInteger(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT);
	gl.max_texturesize = GLInteger(GL_MAX_TEXTURE_SIZE);
	glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

	bindlessTextures = CheckExtension("GL_ARB_bindless_texture");
}

bool IsSoftwareRasterizer(const char* renderer)
{
	if (renderer == nullptr)
	{
		return false;
	}
	for (const char* name : {"llvmpipe", "softpipe", "SwiftShader"})
	{
		if (strcasestr(renderer, name) != nullptr)
		{
			return true;
		}
	}
	return false;
}

void gl_PrintStartupLog()
{
	Printf("GL_VENDOR: %s\n", GLString(GL_VENDOR));
	Printf("GL_RENDERER: %s\n", GLString(GL_RENDERER));
	const bool core = (GLInteger(GL_CONTEXT_PROFILE_MASK) & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
	Printf("GL_VERSION: %s (%s profile)\n", GLString(GL_VERSION), core ? "Core" : "Compatibility");
	Printf("GL_SHADING_LANGUAGE_VERSION: %s\n", GLString(GL_SHADING_LANGUAGE_VERSION));
	if (IsSoftwareRasterizer(GLString(GL_RENDERER)))
	{
		Printf("The renderer runs on the CPU: textures are filtered without anisotropy.\n");
	}
	Printf(PRINT_LOG, "GL_EXTENSIONS:");
	for (const FString& extension : glExtensions)
	{
		Printf(PRINT_LOG, " %s", extension.GetChars());
	}
	Printf("\nMax. texture size: %d\n", GLInteger(GL_MAX_TEXTURE_SIZE));
	Printf("Max. texture units: %d\n", GLInteger(GL_MAX_TEXTURE_IMAGE_UNITS));
	Printf("Max. varying: %d\n", GLInteger(GL_MAX_VARYING_COMPONENTS));
	if ((gl.flags & GLCAP_SHADER_STORAGE_BUFFER) != 0)
	{
		Printf("Max. combined shader storage blocks: %d\n", GLInteger(GL_MAX_COMBINED_SHADER_STORAGE_BLOCKS));
		Printf("Max. vertex shader storage blocks: %d\n", GLInteger(GL_MAX_VERTEX_SHADER_STORAGE_BLOCKS));
	}
	else
	{
		Printf("Max. uniform block size: %d\n", GLInteger(GL_MAX_UNIFORM_BLOCK_SIZE));
		Printf("Uniform block alignment: %d\n", GLInteger(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT));
	}
}

void gl_getInfo(double& version, bool& bindless)
{
	version = glVersionNumber;
	bindless = bindlessTextures;
}

void setGlVersion(double version)
{
	glVersionNumber = version;
}

}
