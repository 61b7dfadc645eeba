#include "render/scene/render_state.h"

#include <cstring>

#include "render/postprocess/shader_tables.h"
#include "textures/material.h"
#include "textures/textures.h"

void FRenderState::ResetFields()
{
	mFogEnabled = 0;
	mSwitches = RSW_Texture;
	mLightIndex = -1;
	mBoneIndexBase = -1;
	mSpecialEffect = -1;
	mTextureMode = -1;
	mTextureClamp = 0;
	mTextureModeFlags = 0;
	mLightParms[0] = mLightParms[1] = mLightParms[2] = 0;
	mLightParms[3] = -1;
	mAlphaThreshold = 0.5f;
	mClipSplit[0] = -1000000.f;
	mClipSplit[1] = 1000000.f;
	memset(static_cast<void*>(&mStreamData), 0, sizeof(mStreamData));
	mStreamData.uObjectColor = {1, 1, 1, 1};
	mStreamData.uDynLightColor = {0, 0, 0, 1};
	mStreamData.uFogColor = {1, 1, 1, 1};
	mStreamData.uVertexColor = {1, 1, 1, 1};
	mFogColor = PalEntry(0xffffffff);
	mRenderStyle = LegacyRenderStyles[STYLE_Normal];
	mMaterial.Reset();
	mBias.Reset();
	mVertexBuffer = nullptr;
	mVertexOffsets[0] = mVertexOffsets[1] = 0;
	mIndexBuffer = nullptr;
	mPassType = NORMAL_PASS;
	mModelMatrix.loadIdentity();
	mTextureMatrix.loadIdentity();
}

void FRenderState::SetFog(PalEntry color, float density)
{
	mFogColor = color;
	mStreamData.uFogColor = ColorVector(color);
	if (density >= 0)
	{
		// Fog density in the exponent of exp2, scaled for map distances.
		mLightParms[2] = density * (-1.442692f / 64000.f);
	}
}

void FRenderState::SetMaterialState(FMaterial* material, int clampMode, int translation, int overrideShader)
{
	mMaterial.mMaterial = material;
	mMaterial.mClampMode = clampMode;
	mMaterial.mTranslation = translation;
	mMaterial.mOverrideShader = overrideShader;
	mMaterial.mChanged = true;
}

void FRenderState::SetMaterial(FGameTexture* texture, int upscaleMask, int scaleFlags, int clampMode,
	int translation, int overrideShader)
{
	// Used for drawing: precaching and the texture browser look for this mark.
	texture->SetFlags(GTex_UsedForDrawing);
	if (upscaleMask != 0 && (texture->GetUpscaleFlag() & 1) != 0)
	{
		scaleFlags |= TexBuf_Upscale;
	}
	FMaterial* material = FMaterial::ValidateTexture(texture, scaleFlags, true);
	SetMaterialState(material, clampMode, translation, overrideShader);
	mTextureModeFlags = material != nullptr ? material->GetLayerFlags() : 0;
	mStreamData.uDetailParms = {texture->GetDetailScaleX(), texture->GetDetailScaleY(), 2.f, 0.f};
}

void FRenderState::SetTextureColors(const TextureManipulation* colors)
{
	if (colors == nullptr || colors->AddColor.a == 0)
	{
		mStreamData.uTextureAddColor.W = 0;
		return;
	}
	const PalEntry add = colors->AddColor;
	const PalEntry modulate = colors->ModulateColor;
	const PalEntry blend = colors->BlendColor;
	mStreamData.uTextureAddColor = {add.r / 255.f, add.g / 255.f, add.b / 255.f, float(add.a)};
	// The modulate colour's alpha scales its other three components.
	mStreamData.uTextureModulateColor = {modulate.r * modulate.a / 255.f, modulate.g * modulate.a / 255.f,
		modulate.b * modulate.a / 255.f, colors->DesaturationFactor};
	mStreamData.uTextureBlendColor = ColorVector(blend);
}

unsigned FRenderState::ShaderSkips(int fogValue, int textureMode, bool levelHasLightmap) const
{
	unsigned skips = 0;
	if (fogValue == -3)
	{
		skips |= SKIP_SCENE;
	}
	else
	{
		skips |= SKIP_2D;
		if (fogValue == 0) skips |= SKIP_FOG;
	}
	if (mLightIndex < 0) skips |= SKIP_DYNAMIC_LIGHTS;
	const int flags = textureMode < 0 ? 0 : textureMode;
	if ((flags & (TEXF_Brightmap | TEXF_Detailmap | TEXF_Glowmap)) == 0) skips |= SKIP_LAYERS;
	// Glow and gradient reach a program only while switched on; switched
	// off, the walls set them to nothing first.
	const bool glow = SwitchIsOn(RSW_Glow) && (mStreamData.uGlowTopColor.W > 0 || mStreamData.uGlowBottomColor.W > 0);
	const bool gradient = SwitchIsOn(RSW_Gradient) && mStreamData.uObjectColor2.W != 0;
	if ((flags & ~(TEXF_Brightmap | TEXF_Detailmap | TEXF_Glowmap)) == 0 && !glow && !gradient &&
		mStreamData.uTextureAddColor.W == 0 && mStreamData.uTextureBlendColor.W <= 0 &&
		mStreamData.uDesaturationFactor <= 0)
	{
		skips |= SKIP_SURFACE_EFFECTS;
	}
	if (!levelHasLightmap) skips |= SKIP_LIGHTMAP;
	return skips;
}
