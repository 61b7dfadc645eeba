#include "render/opengl/shader.h"

#include "render/opengl/renderer.h"

namespace OpenGLRenderer
{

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

bool FShader::Bind()
{
	if (glRenderer != nullptr && glRenderer->mShaderManager != nullptr)
	{
		glRenderer->mShaderManager->SetActiveShader(this);
	}
	return true;
}

void FShader::FindUniformLocations()
{
	auto find = [this](const char* name) { return glGetUniformLocation(hShader, name); };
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
	muInterpolationFactor = {0, find("uInterpolationFactor")};
	muTimer = {0, find("timer")};
	muAlphaThreshold = {0, find("uAlphaThreshold")};
	muSpecularMaterial = {{0, 0}, find("uSpecularMaterial")};
	glowbottomcolor_index = find("uGlowBottomColor");
	glowtopcolor_index = find("uGlowTopColor");
	glowbottomplane_index = find("uGlowBottomPlane");
	glowtopplane_index = find("uGlowTopPlane");
	gradientbottomplane_index = find("uGradientBottomPlane");
	gradienttopplane_index = find("uGradientTopPlane");
	splitbottomplane_index = find("uSplitBottomPlane");
	splittopplane_index = find("uSplitTopPlane");
	detailparms_index = find("uDetailParms");
	modelmatrix_index = find("ModelMatrix");
	normalmodelmatrix_index = find("NormalModelMatrix");
	texturematrix_index = find("TextureMatrix");
}

FShaderManager::~FShaderManager()
{
	if (mActiveShader != nullptr && glContextAvailable)
	{
		glUseProgram(0);
	}
	mActiveShader = nullptr;
}

FShader* FShaderManager::Get(unsigned, bool, EPassType)
{
	return nullptr;
}

FShader* FShaderManager::BindEffect(int, EPassType)
{
	return nullptr;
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
