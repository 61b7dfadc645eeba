#include "render/opengl/shader.h"

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "filesystem/filesystem.h"
#include "filesystem/lump_text.h"
#include "render/opengl/capabilities.h"
#include "render/opengl/debug.h"
#include "render/opengl/renderer.h"
#include "render/opengl/shader_cache.h"
#include "render/postprocess/shader_tables.h"
#include "draw2d/bone_buffer.h"
#include "render/scene/light_buffer.h"
#include "render/postprocess/shader_patcher.h"
#include "textures/material.h"
#include "utility/cmdlib.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "draw2d/video.h"

namespace OpenGLRenderer
{

namespace
{

const char InterfaceText[] = R"(precision highp int;
precision highp float;

layout(std140) uniform ViewpointUBO
)" SHADER_VIEWPOINT_BLOCK R"(
uniform int uTextureMode;
uniform vec2 uClipSplit;
uniform float uAlphaThreshold;

uniform vec4 uObjectColor;
uniform vec4 uObjectColor2;
uniform vec4 uDynLightColor;
uniform vec4 uAddColor;
uniform vec4 uTextureBlendColor;
uniform vec4 uTextureModulateColor;
uniform vec4 uTextureAddColor;
uniform vec4 uFogColor;
uniform float uDesaturationFactor;
uniform float uInterpolationFactor;

uniform vec4 uGlowTopPlane;
uniform vec4 uGlowTopColor;
uniform vec4 uGlowBottomPlane;
uniform vec4 uGlowBottomColor;
uniform vec4 uGradientTopPlane;
uniform vec4 uGradientBottomPlane;
uniform vec4 uSplitTopPlane;
uniform vec4 uSplitBottomPlane;
uniform vec4 uDetailParms;

uniform vec4 uLightAttr;
#define uLightLevel uLightAttr.a
#define uFogDensity uLightAttr.b
#define uLightFactor uLightAttr.g
#define uLightDist uLightAttr.r
uniform int uFogEnabled;
uniform int uLightIndex;
uniform int uBoneIndexBase;
uniform vec2 uSpecularMaterial;

uniform mat4 ModelMatrix;
uniform mat4 NormalModelMatrix;
uniform mat4 TextureMatrix;

#ifdef SHADER_STORAGE_LIGHTS
layout(std430, binding = 1) buffer LightBufferSSO
{
	vec4 lights[];
};
#elif defined NUM_UBO_LIGHTS
layout(std140) uniform LightBufferUBO
{
	vec4 lights[NUM_UBO_LIGHTS];
};
#endif

#ifdef SHADER_STORAGE_BONES
layout(std430, binding = 7) buffer BoneBufferSSO
{
	mat4 bones[];
};
#elif defined NUM_UBO_BONES
layout(std140) uniform BoneBufferUBO
{
	mat4 bones[NUM_UBO_BONES];
};
#endif

uniform sampler2D tex;
uniform sampler2D ShadowMap;
uniform sampler2DArray LightMap;
uniform sampler2D texture2;
uniform sampler2D texture3;
uniform sampler2D texture4;
uniform sampler2D texture5;
uniform sampler2D texture6;
uniform sampler2D texture7;
uniform sampler2D texture8;
uniform sampler2D texture9;
uniform sampler2D texture10;
uniform sampler2D texture11;
uniform sampler2D texture12;
uniform float timer;

)" SHADER_MATERIAL_TEXTURE_ALIASES "\n" SHADER_NOISE_DEFINES;

// The file that holds the engine's own shaders: the engine archive, or the
// first file where none is marked.
int EngineFile()
{
	const int archive = fileSystem.GetEngineArchive();
	return archive >= 0 ? archive : 0;
}

int FindEngineLump(const char* name)
{
	return fileSystem.CheckNumForFullName(name, EngineFile());
}

FString ReadEngineLump(const char* name)
{
	const int lump = FindEngineLump(name);
	if (lump == -1)
	{
		I_Error("Unable to load '%s'", name);
	}
	return GetStringFromLump(lump, false);
}

// Collects one log into the error text under its heading.
void AppendLog(FString& error, const char* heading, bool program, GLuint object)
{
	static char buffer[10000];
	GLsizei length = 0;
	buffer[0] = 0;
	if (program)
	{
		glGetProgramInfoLog(object, sizeof(buffer), &length, buffer);
	}
	else
	{
		glGetShaderInfoLog(object, sizeof(buffer), &length, buffer);
	}
	if (length > 0)
	{
		error += heading;
		error += buffer;
		error += "\n";
	}
}

} // namespace

const char* ShaderInterfaceText()
{
	return InterfaceText;
}

FShader::~FShader()
{
	if (!glContextAvailable)
	{
		return;
	}
	if (hShader != 0) glDeleteProgram(hShader);
	if (hVertProg != 0) glDeleteShader(hVertProg);
	if (hFragProg != 0) glDeleteShader(hFragProg);
}

bool FShader::Load(const char* name, const char* vertexLump, const char* fragmentLump, const char* materialLump,
	const char* lightLump, const char* defines)
{
	const int vertexNumber = FindEngineLump(vertexLump);
	if (vertexNumber == -1) I_Error("Unable to load '%s'", vertexLump);
	const int fragmentNumber = FindEngineLump(fragmentLump);
	if (fragmentNumber == -1) I_Error("Unable to load '%s'", fragmentLump);

	FLightBuffer* lightBuffer = activeFrameBuffer != nullptr ? activeFrameBuffer->lights : nullptr;
	BoneBuffer* boneBuffer = activeFrameBuffer != nullptr ? activeFrameBuffer->bones : nullptr;
	const bool storageBuffers = lightBuffer != nullptr && lightBuffer->storageBuffer;

	FString header;
	if ((gl.flags & GLCAP_SHADER_STORAGE_BUFFER) != 0)
	{
		header = "#version 430 core\n#define SUPPORTS_SHADOWMAPS\n";
	}
	else
	{
		header = "#version 330 core\n";
	}
	if (storageBuffers)
	{
		header += "#define SHADER_STORAGE_LIGHTS\n#define SHADER_STORAGE_BONES\n";
	}
	else
	{
		header.AppendFormat("#define NUM_UBO_LIGHTS %d\n#define NUM_UBO_BONES %d\n",
			lightBuffer != nullptr ? int(lightBuffer->blockSize) : 1, boneBuffer != nullptr ? int(boneBuffer->blockSize) : 1);
	}
	const char* defineText = defines != nullptr ? defines : "";

	FString vertexSource = header;
	vertexSource += defineText;
	vertexSource += InterfaceText;
	vertexSource += "#line 1\n";
	vertexSource += RemoveLayoutLocationDecl(GetStringFromLump(vertexNumber, false), "out");
	vertexSource += "\n";

	FString fragmentSource = header;
	fragmentSource += "$placeholder$\n";
	fragmentSource += defineText;
	fragmentSource += InterfaceText;
	fragmentSource += "#line 1\n";
	fragmentSource += RemoveLayoutLocationDecl(GetStringFromLump(fragmentNumber, false), "in");
	fragmentSource += "\n";
	FString placeholder = "\n";

	if (materialLump != nullptr)
	{
		fragmentSource += "#line 1\n";
		if (materialLump[0] == '#')
		{
			fragmentSource += (materialLump + 1);
		}
		else
		{
			int lump = FindEngineLump(materialLump);
			if (lump == -1) lump = fileSystem.CheckNumForFullName(materialLump);
			if (lump == -1) I_Error("Unable to load '%s'", materialLump);
			const FString code = GetStringFromLump(lump, false);
			const bool processMaterial = code.IndexOf("ProcessMaterial") >= 0;
			const bool setupMaterial = code.IndexOf("SetupMaterial") >= 0;
			const bool processLight = code.IndexOf("ProcessLight") >= 0;
			if (!processMaterial && !setupMaterial)
			{
				// A shader written for the older interface: it supplies a
				// texel or texture-coordinate function, and the defaults
				// build the material around it.
				if (code.IndexOf("GetTexCoord") < 0)
				{
					fragmentSource += "\n";
					fragmentSource += ReadEngineLump("shaders/glsl/func_defaultmat.fp");
					if (code.IndexOf("ProcessTexel") < 0)
					{
						fragmentSource.Substitute("material.Base = ProcessTexel();", "material.Base = Process(vec4(1.0));");
					}
				}
				else
				{
					fragmentSource += "\n";
					fragmentSource += ReadEngineLump("shaders/glsl/func_defaultmat2.fp");
				}
				if (processLight)
				{
					fragmentSource += "\nvec4 ProcessLight(vec4 color);\n";
					fragmentSource += "\nvec4 ProcessLight(Material material, vec4 color) { return ProcessLight(color); }\n";
				}
			}
			fragmentSource += RemoveLegacyUserUniforms(code);
			fragmentSource.Substitute("gl_TexCoord[0]", "vTexCoord");
			if (!processLight)
			{
				fragmentSource += "\n";
				fragmentSource += ReadEngineLump("shaders/glsl/func_defaultlight.fp");
			}
			if (processMaterial && !setupMaterial)
			{
				placeholder += "#define LEGACY_USER_SHADER\n";
			}
		}
	}
	fragmentSource.Substitute("$placeholder$", placeholder);
	if (lightLump != nullptr)
	{
		fragmentSource += ReadEngineLump(lightLump);
		fragmentSource += "\n";
	}

	hShader = glCreateProgram();
	FGLDebug::LabelObject(GL_PROGRAM, hShader, name);

	const bool linked = LinkCachedProgram(hShader, vertexSource, fragmentSource);
	if (!linked)
	{
		hVertProg = glCreateShader(GL_VERTEX_SHADER);
		hFragProg = glCreateShader(GL_FRAGMENT_SHADER);
		FGLDebug::LabelObject(GL_SHADER, hVertProg, vertexLump);
		FGLDebug::LabelObject(GL_SHADER, hFragProg, fragmentLump);
		const char* text = vertexSource.GetChars();
		GLint length = GLint(vertexSource.Len());
		glShaderSource(hVertProg, 1, &text, &length);
		text = fragmentSource.GetChars();
		length = GLint(fragmentSource.Len());
		glShaderSource(hFragProg, 1, &text, &length);
		glCompileShader(hVertProg);
		glCompileShader(hFragProg);
		glAttachShader(hShader, hVertProg);
		glAttachShader(hShader, hFragProg);
		glLinkProgram(hShader);

		FString error;
		AppendLog(error, "Vertex shader:\n", false, hVertProg);
		AppendLog(error, "Fragment shader:\n", false, hFragProg);
		AppendLog(error, "Linking:\n", true, hShader);
		GLint status = 0;
		glGetProgramiv(hShader, GL_LINK_STATUS, &status);
		if (status != GL_TRUE)
		{
			I_Error("Init Shader '%s':\n%s\n", name, error.GetChars());
		}
		SaveLinkedProgram(hShader, vertexSource, fragmentSource);
	}

	FindUniformLocations();
	BindBlocksAndSamplers();
	return true;
}

void FShader::FindUniformLocations()
{
	auto find = [this](const char* uniform) { return glGetUniformLocation(hShader, uniform); };
	muDesaturation = {0, find("uDesaturationFactor")};
	muFogEnabled = {0, find("uFogEnabled")};
	muTextureMode = {0, find("uTextureMode")};
	muLightParms = {{}, find("uLightAttr")};
	muClipSplit = {{0, 0}, find("uClipSplit")};
	muLightIndex = {0, find("uLightIndex")};
	muBoneIndexBase = {0, find("uBoneIndexBase")};
	muFogColor = {{}, find("uFogColor")};
	muDynLightColor = {{}, find("uDynLightColor")};
	muObjectColor = {{}, find("uObjectColor")};
	muObjectColor2 = {{}, find("uObjectColor2")};
	muAddColor = {{}, find("uAddColor")};
	muTextureBlendColor = {{}, find("uTextureBlendColor")};
	muTextureModulateColor = {{}, find("uTextureModulateColor")};
	muTextureAddColor = {{}, find("uTextureAddColor")};
	glowbottomcolor_index = find("uGlowBottomColor");
	glowtopcolor_index = find("uGlowTopColor");
	glowbottomplane_index = find("uGlowBottomPlane");
	glowtopplane_index = find("uGlowTopPlane");
	gradientbottomplane_index = find("uGradientBottomPlane");
	gradienttopplane_index = find("uGradientTopPlane");
	splitbottomplane_index = find("uSplitBottomPlane");
	splittopplane_index = find("uSplitTopPlane");
	detailparms_index = find("uDetailParms");
	muInterpolationFactor = {0, find("uInterpolationFactor")};
	muAlphaThreshold = {0, find("uAlphaThreshold")};
	muSpecularMaterial = {{0, 0}, find("uSpecularMaterial")};
	muTimer = {0, find("timer")};
	lights_index = find("lights");
	modelmatrix_index = find("ModelMatrix");
	normalmodelmatrix_index = find("NormalModelMatrix");
	texturematrix_index = find("TextureMatrix");
}

void FShader::BindBlocksAndSamplers()
{
	FLightBuffer* lightBuffer = activeFrameBuffer != nullptr ? activeFrameBuffer->lights : nullptr;
	auto bindBlock = [this](const char* block, GLuint bindingPoint) {
		const GLuint index = glGetUniformBlockIndex(hShader, block);
		if (index != GL_INVALID_INDEX)
		{
			glUniformBlockBinding(hShader, index, bindingPoint);
		}
	};
	if (lightBuffer == nullptr || !lightBuffer->storageBuffer)
	{
		bindBlock("LightBufferUBO", 1);
		bindBlock("BoneBufferUBO", 7);
	}
	bindBlock("ViewpointUBO", 3);

	glUseProgram(hShader);
	for (int unit = 2; unit <= 15; unit++)
	{
		char sampler[20];
		snprintf(sampler, sizeof(sampler), "texture%d", unit);
		const GLint location = glGetUniformLocation(hShader, sampler);
		if (location != -1) glUniform1i(location, unit - 1);
	}
	const GLint shadowMap = glGetUniformLocation(hShader, "ShadowMap");
	if (shadowMap != -1) glUniform1i(shadowMap, 16);
	const GLint lightMap = glGetUniformLocation(hShader, "LightMap");
	if (lightMap != -1) glUniform1i(lightMap, 17);
	glUseProgram(0);
	// The manager's record of the current program no longer holds.
	if (glRenderer != nullptr && glRenderer->mShaderManager != nullptr)
	{
		glRenderer->mShaderManager->ForgetActiveShader();
	}
}

bool FShader::Bind()
{
	if (glRenderer != nullptr && glRenderer->mShaderManager != nullptr)
	{
		glRenderer->mShaderManager->SetActiveShader(this);
	}
	return true;
}

FShader* FShaderCollection::Compile(const char* name, const char* materialLump, const char* lightLump,
	const char* defines, bool usediscard, EPassType passType)
{
	FString allDefines = defines != nullptr ? defines : "";
	if (!usediscard) allDefines += "#define NO_ALPHATEST\n";
	if (passType == GBUFFER_PASS) allDefines += "#define GBUFFER_PASS\n";

	FShader* shader = new FShader(name);
	try
	{
		shader->Load(name, "shaders/glsl/main.vp", "shaders/glsl/main.fp", materialLump, lightLump,
			allDefines.GetChars());
	}
	catch (const CRecoverableError& error)
	{
		delete shader;
		I_FatalError("Unable to load shader %s:\n%s\n", name, error.GetMessage());
	}
	return shader;
}

unsigned FShaderCollection::MaterialCount() const
{
	return unsigned(MaterialShaderCount) + UserShaderList.Size();
}

FShader* FShaderCollection::Material(unsigned index)
{
	if (index >= MaterialCount())
	{
		return nullptr;
	}
	while (mMaterialShaders.Size() <= index) mMaterialShaders.Push(nullptr);
	FShader*& shader = mMaterialShaders[index];
	if (shader != nullptr)
	{
		return shader;
	}
	if (index < unsigned(MaterialShaderCount))
	{
		const MaterialShaderEntry& entry = MaterialShaderTable[index];
		shader = Compile(entry.ShaderName, entry.gettexelfunc, entry.lightfunc, entry.Defines, true, mPassType);
		return shader;
	}
	const UserShaderDesc& user = UserShaderList[index - unsigned(MaterialShaderCount)];
	// The material type chooses the light lump and defines; an index outside
	// the table falls back to the default material.
	const int type = user.shaderType >= 0 && user.shaderType < MaterialShaderCount ? user.shaderType : 0;
	const MaterialShaderEntry& base = MaterialShaderTable[type];
	const FString name = ExtractFileBase(user.shader.GetChars());
	const FString defines = FString(base.Defines) + user.defines;
	shader = Compile(name.GetChars(), user.shader.GetChars(), base.lightfunc, defines.GetChars(), true, mPassType);
	return shader;
}

FShader* FShaderCollection::NoAlphaTest(unsigned index)
{
	if (index >= NoAlphaTestMaterials)
	{
		return nullptr;
	}
	FShader*& shader = mMaterialShadersNAT[index];
	if (shader == nullptr)
	{
		const MaterialShaderEntry& entry = MaterialShaderTable[index];
		shader = Compile(entry.ShaderName, entry.gettexelfunc, entry.lightfunc, entry.Defines, false, mPassType);
	}
	return shader;
}

FShader* FShaderCollection::Effect(unsigned index)
{
	if (index >= unsigned(MAX_EFFECTS))
	{
		return nullptr;
	}
	FShader*& shader = mEffectShaders[index];
	if (shader == nullptr)
	{
		const EffectShaderEntry& entry = EffectShaderTable[index];
		auto* built = new FShader(entry.ShaderName);
		try
		{
			built->Load(entry.ShaderName, entry.vp, entry.fp1, entry.fp2, entry.fp3, entry.defines);
		}
		catch (...)
		{
			delete built;
			throw;
		}
		shader = built;
	}
	return shader;
}

unsigned FShaderCollection::BuiltCount() const
{
	unsigned built = 0;
	for (const FShader* shader : mMaterialShaders) built += shader != nullptr;
	for (const FShader* shader : mMaterialShadersNAT) built += shader != nullptr;
	for (const FShader* shader : mEffectShaders) built += shader != nullptr;
	return built;
}

FShader* FShaderCollection::BindEffect(int effect)
{
	FShader* shader = effect < 0 ? nullptr : Effect(unsigned(effect));
	if (shader != nullptr)
	{
		shader->Bind();
	}
	return shader;
}

int FShaderCollection::Find(const char* name)
{
	const FName wanted(name);
	for (unsigned i = 0; i < MaterialCount(); i++)
	{
		const FName material = i < unsigned(MaterialShaderCount) ?
			FName(MaterialShaderTable[i].ShaderName) :
			FName(ExtractFileBase(UserShaderList[i - unsigned(MaterialShaderCount)].shader.GetChars()).GetChars());
		if (material == wanted)
		{
			return int(i);
		}
	}
	return -1;
}

FShader* FShaderCollection::Reduced(unsigned materialShader, bool usediscard, unsigned skips)
{
	if (materialShader >= unsigned(MaterialShaderCount) || (skips & ~unsigned(SKIP_ALL)) != 0)
	{
		return nullptr;
	}
	const unsigned key = materialShader | (usediscard ? 0x100u : 0u) | skips << 9;
	const auto found = mReducedShaders.find(key);
	if (found != mReducedShaders.end())
	{
		return found->second;
	}
	const MaterialShaderEntry& entry = MaterialShaderTable[materialShader];
	FString defines = entry.Defines;
	// The material's own define of the same name is already there.
	if ((skips & SKIP_LAYERS) != 0 && defines.IndexOf("#define NO_LAYERS\n") >= 0) skips &= ~unsigned(SKIP_LAYERS);
	defines += ShaderSkipDefines(skips);
	if (!usediscard) defines += "#define NO_ALPHATEST\n";
	if (mPassType == GBUFFER_PASS) defines += "#define GBUFFER_PASS\n";

	auto* shader = new FShader(entry.ShaderName);
	try
	{
		shader->Load(entry.ShaderName, "shaders/glsl/main.vp", "shaders/glsl/main.fp", entry.gettexelfunc,
			entry.lightfunc, defines.GetChars());
	}
	catch (const CRecoverableError& error)
	{
		// Only speed is lost: the full program draws the same.
		DPrintf(1, "Shader %s without parts %#x did not build:\n%s\n", entry.ShaderName, skips,
			error.GetMessage());
		delete shader;
		shader = nullptr;
	}
	mReducedShaders[key] = shader;
	return shader;
}

void FShaderCollection::Clean()
{
	for (auto& reduced : mReducedShaders) delete reduced.second;
	mReducedShaders.clear();
	for (FShader*& shader : mMaterialShadersNAT)
	{
		delete shader;
		shader = nullptr;
	}
	for (FShader* shader : mMaterialShaders) delete shader;
	for (FShader*& shader : mEffectShaders)
	{
		delete shader;
		shader = nullptr;
	}
	mMaterialShaders.Clear();
}

FShaderManager::FShaderManager()
{
	mPassShaders.Push(new FShaderCollection(NORMAL_PASS));
	mPassShaders.Push(new FShaderCollection(GBUFFER_PASS));
}

FShaderManager::~FShaderManager()
{
	if (glContextAvailable)
	{
		glUseProgram(0);
	}
	mActiveShader = nullptr;
	for (FShaderCollection* collection : mPassShaders) delete collection;
	mPassShaders.Clear();
	// The programs linked since the last frame's end.
	SaveShaderCache();
}

bool FShaderManager::CompileNextShader()
{
	// All of them before the first frame that shows a level: a user shader
	// that does not build ends the start, not a game in progress.
	for (FShaderCollection* collection : mPassShaders)
	{
		for (unsigned index = unsigned(MaterialShaderCount); index < collection->MaterialCount(); index++)
		{
			if (!collection->MaterialBuilt(index))
			{
				collection->Material(index);
				return false;
			}
		}
	}
	return true;
}

FShader* FShaderManager::Get(unsigned materialShader, bool alphaTest, EPassType pass)
{
	if (unsigned(pass) >= mPassShaders.Size())
	{
		return nullptr;
	}
	FShaderCollection* collection = mPassShaders[unsigned(pass)];
	if (r_skipmats && (materialShader == 3 || materialShader == 4))
	{
		materialShader = 0;
	}
	if (materialShader < FShaderCollection::NoAlphaTestMaterials && !alphaTest)
	{
		return collection->NoAlphaTest(materialShader);
	}
	return collection->Material(materialShader);
}

FShader* FShaderManager::GetReduced(unsigned materialShader, bool alphaTest, EPassType pass, unsigned skips)
{
	if (skips == 0 || unsigned(pass) >= mPassShaders.Size())
	{
		return Get(materialShader, alphaTest, pass);
	}
	unsigned material = materialShader;
	if (r_skipmats && (material == 3 || material == 4))
	{
		material = 0;
	}
	// As Get chooses: only the first six materials have programs without
	// the alpha test.
	FShader* shader = mPassShaders[unsigned(pass)]->Reduced(material, alphaTest || material >= FShaderCollection::NoAlphaTestMaterials, skips);
	return shader != nullptr ? shader : Get(materialShader, alphaTest, pass);
}

FShader* FShaderManager::BindEffect(int effect, EPassType pass)
{
	if (unsigned(pass) >= mPassShaders.Size())
	{
		return nullptr;
	}
	return mPassShaders[unsigned(pass)]->BindEffect(effect);
}

void FShaderManager::SetActiveShader(FShader* shader)
{
	if (shader == mActiveShader)
	{
		return;
	}
	glUseProgram(shader != nullptr ? shader->GetHandle() : 0);
	mActiveShader = shader;
}

}
