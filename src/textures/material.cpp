#include "textures/material.h"

#include "console/cvars.h"
#include "utility/checks.h"

CVAR(Bool, gl_customshader, true, Archived | GlobalSection)

TArray<UserShaderDesc> UserShaderList;
FMaterial* (*CreateMaterialHook)(FGameTexture* tex, int scaleFlags) = nullptr;

namespace
{
// Textures that cover the sixteen layers of the largest material; more
// layers still fit, the array just grows.
constexpr unsigned InitialLayerRoom = 16;
// Camera textures are clamped on both axes and never mipmapped.
constexpr int CameraClamping = 9;

int MaterialSlot(int scaleFlags)
{
	return (scaleFlags & TexBuf_Indexed) != 0 ? 4 : (scaleFlags & (TexBuf_Expand | TexBuf_Upscale));
}
} // namespace

FMaterial::FMaterial(FGameTexture* tex, int scaleFlags) : OwnerTexture(tex)
{
	FTexture* base = tex->GetTexture();
	LayerList.Grow(InitialLayerRoom);
	LayerList.Push({ base, scaleFlags, -1 });

	auto* wrapper = dynamic_cast<FWrapperTexture*>(base);
	if (tex->GetUseType() == TexUse_SWCanvas && wrapper != nullptr && wrapper->GetColorFormat() == 0)
	{
		ShaderNumber = Shader_Paletted;
	}
	else if ((scaleFlags & TexBuf_Indexed) != 0)
	{
		LayerList[0].ScaleFlags |= TexBuf_Indexed;
		ShaderNumber = Shader_Paletted;
	}
	else if (base != nullptr && base->isHardwareCanvas())
	{
		if (tex->GetShaderIndex() >= Shader_FirstUser)
		{
			ShaderNumber = tex->GetShaderIndex();
		}
		// Camera textures get no brightmap.
		LayerList[0].Clamping = CameraClamping;
	}
	else
	{
		const FGameTextureLayers* layers = tex->GetLayers();
		if (tex->GetWarpKind() != 0)
		{
			ShaderNumber = tex->GetWarpKind();
		}
		else if (layers != nullptr && layers->Normal && layers->Specular)
		{
			LayerList.Push({ layers->Normal.get(), 0, -1 });
			LayerList.Push({ layers->Specular.get(), 0, -1 });
			ShaderNumber = Shader_Specular;
		}
		else if (layers != nullptr && layers->Normal && layers->Metallic && layers->Roughness && layers->AmbientOcclusion)
		{
			LayerList.Push({ layers->Normal.get(), 0, -1 });
			LayerList.Push({ layers->Metallic.get(), 0, -1 });
			LayerList.Push({ layers->Roughness.get(), 0, -1 });
			LayerList.Push({ layers->AmbientOcclusion.get(), 0, -1 });
			ShaderNumber = Shader_PBR;
		}

		tex->CreateDefaultBrightmap();

		// The three layers always follow, so that no texture unit a shader
		// samples is left unbound: texture 1 is the one-texel empty picture.
		FGameTexture* placeholderTexture = texManager.GetGameTexture(FTextureID(1));
		FTexture* placeholder = placeholderTexture != nullptr ? placeholderTexture->GetTexture() : nullptr;
		if (FTexture* brightmap = tex->GetBrightmap())
		{
			LayerList.Push({ brightmap, scaleFlags, -1 });
			LayerMask |= TEXF_Brightmap;
		}
		else
		{
			LayerList.Push({ placeholder, 0, -1 });
		}
		if (FTexture* detail = tex->GetDetailmap())
		{
			LayerList.Push({ detail, 0, 0 });
			LayerMask |= TEXF_Detailmap;
		}
		else
		{
			LayerList.Push({ placeholder, 0, -1 });
		}
		if (FTexture* glow = tex->GetGlowmap())
		{
			LayerList.Push({ glow, scaleFlags, -1 });
			LayerMask |= TEXF_Glowmap;
		}
		else
		{
			LayerList.Push({ placeholder, 0, -1 });
		}

		const int userShader = tex->GetShaderIndex();
		if (gl_customshader && userShader >= Shader_FirstUser && unsigned(userShader - Shader_FirstUser) < UserShaderList.Size() &&
			UserShaderList[unsigned(userShader - Shader_FirstUser)].shaderType == ShaderNumber)
		{
			if (layers != nullptr)
			{
				for (const RefCountedPtr<FTexture>& custom : layers->CustomShaderTextures)
				{
					if (custom) LayerList.Push({ custom.get(), 0, 0 });
				}
			}
			ShaderNumber = userShader;
		}
	}
	ScaleFlags = scaleFlags;
	LayerList.ShrinkToFit();
	tex->SetMaterial(MaterialSlot(scaleFlags), this);
	if (base != nullptr && base->isHardwareCanvas())
	{
		base->Translucency = 0;
	}
}

FMaterial* FMaterial::ValidateTexture(FGameTexture* tex, int scaleFlags, bool create)
{
	if (tex == nullptr || tex->GetUseType() == TexUse_Null)
	{
		return nullptr;
	}
	if ((scaleFlags & TexBuf_Indexed) != 0)
	{
		scaleFlags = TexBuf_Indexed;
	}
	if (!tex->ShouldExpandSprite())
	{
		scaleFlags &= ~TexBuf_Expand;
	}
	FMaterial* material = tex->GetMaterial(MaterialSlot(scaleFlags));
	if (material == nullptr && create)
	{
		material = CreateMaterialHook != nullptr ? CreateMaterialHook(tex, scaleFlags) : new FMaterial(tex, scaleFlags);
	}
	return material;
}

IHardwareTexture* FMaterial::GetLayer(int i, int translation, MaterialLayerInfo** info) const
{
	VELMOR_CHECK_INDEX(i, int(LayerList.Size()));
	MaterialLayerInfo& layer = const_cast<MaterialLayerInfo&>(LayerList[unsigned(i)]);
	if (info != nullptr)
	{
		*info = &layer;
	}
	if ((ScaleFlags & TexBuf_Indexed) != 0)
	{
		translation = -1;
	}
	return layer.LayerTex != nullptr ? layer.LayerTex->GetHardwareTexture(translation, layer.ScaleFlags) : nullptr;
}

void DeleteMaterial(FMaterial* material)
{
	delete material;
}
