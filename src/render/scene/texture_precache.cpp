// The texture precache of a new level: which hardware textures the level
// needs, freeing those nobody needs any more, and with "gl_precache" making
// the needed ones before the first frame.

#include <set>
#include <unordered_set>
#include <vector>

#include "console/cvars.h"
#include "objects/class_registry.h"
#include "draw2d/frame_buffer.h"
#include "render/scene/level_render_data.h"
#include "render/scene/model_renderer.h"
#include "models/models.h"
#include "textures/image.h"
#include "textures/material.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "textures/upscalers/upscale.h"
#include "utility/cycle_timer.h"
#include "utility/printf.h"
#include "world/actor.h"
#include "world/actor_info.h"
#include "world/sprites.h"
#include "world/states.h"
#include "textures/sprite_frames.h"
#include "draw2d/video.h"
#include "render/scene/hardware_settings.h"

namespace
{
// Walls 1, flats 2, sky 4.
constexpr uint8_t AnyUse = 1 | 2 | 4;

using FTranslationSet = std::set<int>;

// The pixel textures a game texture draws with: base, brightmap and the
// further material layers.
void CollectTextures(const FGameTexture* texture, std::unordered_set<FTexture*>& listed)
{
	auto add = [&listed](FTexture* layer) {
		if (layer != nullptr && listed.insert(layer).second)
		{
			layer->HardwareTextures.ClearKeepMarks();
		}
	};
	add(texture->GetTexture());
	add(texture->GetBrightmap());
	if (const FGameTextureLayers* layers = texture->GetLayers())
	{
		for (FTexture* layer : { layers->Detailmap.get(), layers->Glowmap.get(), layers->Normal.get(),
				 layers->Specular.get(), layers->Metallic.get(), layers->Roughness.get(),
				 layers->AmbientOcclusion.get() })
		{
			add(layer);
		}
		for (const RefCountedPtr<FTexture>& custom : layers->CustomShaderTextures)
		{
			add(custom.get());
		}
	}
}

void KeepLayers(const FMaterial* material, int translation)
{
	if (material == nullptr)
	{
		return;
	}
	for (int i = 0; i < material->NumLayers(); i++)
	{
		const MaterialLayerInfo& layer = material->GetLayerInfo(i);
		if (layer.LayerTex != nullptr)
		{
			layer.LayerTex->HardwareTextures.GetSlot(translation, layer.ScaleFlags).bKeep = 1;
		}
	}
}

int TextureScaleFlags(const FGameTexture* texture)
{
	return (activeUpscaleKinds & 1) != 0 && (texture->GetUpscaleFlag() & 1) != 0 ? TexBuf_Upscale : 0;
}

int SpriteScaleFlags(const FGameTexture* texture)
{
	return (activeUpscaleKinds & 2) != 0 && (texture->GetUpscaleFlag() & 1) != 0 ? TexBuf_Expand | TexBuf_Upscale
																		   : TexBuf_Expand;
}

// The skins a model frame draws with get hit bit 2, and its models their
// mark.
void MarkModels(const FSpriteModelFrame* smf, std::vector<uint8_t>& hits, std::vector<uint8_t>& modelMarks)
{
	if (smf == nullptr)
	{
		return;
	}
	for (unsigned slot = 0; slot < smf->modelsAmount; slot++)
	{
		const int model = smf->modelIDs[slot];
		const FTextureID skin = smf->skinIDs[slot];
		if (skin.isValid())
		{
			if (size_t(skin.GetIndex()) < hits.size())
			{
				hits[size_t(skin.GetIndex())] |= 2;
			}
		}
		else if (model >= 0 && unsigned(model) < ModelList.Size())
		{
			const FTextureID* surfaceSkins = smf->surfaceskinIDs.Size() >= (slot + 1) * MD3_MAX_SURFACES
				? &smf->surfaceskinIDs[slot * MD3_MAX_SURFACES]
				: nullptr;
			ModelList[unsigned(model)]->AddSkins(hits.data(), surfaceSkins);
		}
		if (model >= 0 && unsigned(model) < ModelList.Size())
		{
			modelMarks[unsigned(model)] = 1;
		}
	}
}

// The translation an actor class is drawn with, 0 for none.
int ClassTranslation(const PClass* cls)
{
	const AActor* defaults = GetDefaultByType(cls);
	if (defaults == nullptr)
	{
		return 0;
	}
	const int translation = int(defaults->Translation);
	return GPalette.TranslationToTable(translation) != nullptr ? translation : 0;
}
}

void hw_PrecacheTexture(const TArray<uint8_t>& hitList, const TArray<PClass*>& classes)
{
	const int textureCount = TexMan.NumTextures();
	std::vector<uint8_t> hits(size_t(textureCount > 0 ? textureCount : 0), 0);
	for (unsigned i = 0; i < hitList.Size() && i < hits.size(); i++)
	{
		hits[i] = hitList[i];
	}
	std::vector<FTranslationSet> spriteHits(SpriteDefinitions.Size());
	std::vector<const FTranslationSet*> spriteHitOfTexture(hits.size(), nullptr);
	std::unordered_set<FTexture*> listed;
	std::vector<uint8_t> modelMarks(ModelList.Size(), 0);

	for (int index = 1; index < textureCount; index++)
	{
		FGameTexture* texture = TexMan.GetGameTexture(FTextureID(index));
		if (texture == nullptr)
		{
			continue;
		}
		FTexture* base = texture->GetTexture();
		const ETextureType use = texture->GetUseType();
		if (use != TexUse_Null && base != nullptr && base->GetSourceImage() != nullptr && use != TexUse_FontChar &&
			use <= TexUse_FirstDefined)
		{
			CollectTextures(texture, listed);
		}
		// A sky box drawn as the sky needs its faces, which the level's
		// planes never name.
		if ((hits[size_t(index)] & 4) != 0)
		{
			if (const auto* skyBox = dynamic_cast<const FSkyBox*>(base))
			{
				for (const FGameTexture* face : skyBox->FaceTextures)
				{
					const int faceIndex = face != nullptr ? face->GetID().GetIndex() : -1;
					if (faceIndex >= 0 && faceIndex < textureCount)
					{
						hits[size_t(faceIndex)] |= 2;
					}
				}
			}
		}
	}

	for (const PClass* cls : classes)
	{
		if (cls == nullptr)
		{
			continue;
		}
		const int translation = ClassTranslation(cls);
		const FStateBlock states = GetOwnedStates(cls);
		for (int i = 0; i < states.NumOwnedStates; i++)
		{
			const int sprite = states.States[i].sprite;
			if (sprite >= 0 && size_t(sprite) < spriteHits.size())
			{
				spriteHits[size_t(sprite)].insert(translation);
			}
			MarkModels(FindModelFrame(cls, sprite, states.States[i].Frame, false), hits, modelMarks);
		}
	}
	// Models no class of the level draws give their buffers back.
	for (unsigned i = 0; i < ModelList.Size(); i++)
	{
		if (!modelMarks[i])
		{
			ModelList[i]->DestroyVertexBuffer();
		}
	}

	for (int sprite = int(spriteHits.size()) - 1; sprite >= 0; sprite--)
	{
		if (spriteHits[size_t(sprite)].empty())
		{
			continue;
		}
		const spritedef_t& definition = SpriteDefinitions[unsigned(sprite)];
		for (unsigned frame = 0; frame < definition.numframes; frame++)
		{
			const unsigned record = definition.spriteframes + frame;
			if (record >= SpriteFrameRecords.Size())
			{
				break;
			}
			for (const FTextureID& rotation : SpriteFrameRecords[record].Texture)
			{
				if (rotation.isValid() && rotation.GetIndex() < textureCount)
				{
					spriteHitOfTexture[size_t(rotation.GetIndex())] = &spriteHits[size_t(sprite)];
				}
			}
		}
	}

	if (activeFrameBuffer != nullptr)
	{
		activeFrameBuffer->StartPrecaching();
	}

	for (int index = textureCount - 1; index >= 0; index--)
	{
		FGameTexture* texture = TexMan.GetGameTexture(FTextureID(index));
		if (texture == nullptr)
		{
			continue;
		}
		if ((hits[size_t(index)] & AnyUse) != 0)
		{
			KeepLayers(FMaterial::ValidateTexture(texture, TextureScaleFlags(texture), true), 0);
		}
		if (const FTranslationSet* used = spriteHitOfTexture[size_t(index)])
		{
			const FMaterial* material = FMaterial::ValidateTexture(texture, TexBuf_Expand, true);
			for (const int translation : *used)
			{
				KeepLayers(material, translation);
			}
		}
	}

	// What the old level used and this one does not goes before anything
	// new is made.
	for (FTexture* texture : listed)
	{
		texture->HardwareTextures.DeleteUnkept();
	}

	if (!gl_precache)
	{
		return;
	}
	cycle_t precache;
	precache.Reset();
	precache.Clock();
	const bool cache = vid_rendermode == 1 || vid_rendermode == 4;
	FImageSource::BeginPrecaching();
	for (int index = textureCount - 1; index >= 0; index--)
	{
		FGameTexture* texture = TexMan.GetGameTexture(FTextureID(index));
		FTexture* base = texture != nullptr ? texture->GetTexture() : nullptr;
		FImageSource* image = base != nullptr ? base->GetSourceImage() : nullptr;
		if (image == nullptr)
		{
			continue;
		}
		if ((hits[size_t(index)] & AnyUse) != 0 &&
			base->HardwareTextures.GetSlot(0, TextureScaleFlags(texture)).Texture == nullptr)
		{
			FImageSource::RegisterForPrecache(image, cache);
		}
		const FTranslationSet* used = spriteHitOfTexture[size_t(index)];
		if (used != nullptr && used->count(0) != 0)
		{
			FImageSource::RegisterForPrecache(image, cache);
		}
	}
	for (int index = textureCount - 1; index >= 0; index--)
	{
		FGameTexture* texture = TexMan.GetGameTexture(FTextureID(index));
		if (texture == nullptr || activeFrameBuffer == nullptr)
		{
			continue;
		}
		if ((hits[size_t(index)] & AnyUse) != 0)
		{
			activeFrameBuffer->PrecacheMaterial(FMaterial::ValidateTexture(texture, TextureScaleFlags(texture), true), 0);
		}
		if (const FTranslationSet* used = spriteHitOfTexture[size_t(index)])
		{
			FMaterial* material = FMaterial::ValidateTexture(texture, SpriteScaleFlags(texture), true);
			for (const int translation : *used)
			{
				activeFrameBuffer->PrecacheMaterial(material, translation);
			}
		}
	}
	FImageSource::EndPrecaching();
	if (FRenderState* renderState = activeFrameBuffer != nullptr ? activeFrameBuffer->RenderState() : nullptr)
	{
		FHWModelRenderer renderer(nullptr, *renderState, -1);
		for (unsigned i = 0; i < ModelList.Size(); i++)
		{
			if (modelMarks[i])
			{
				ModelList[i]->BuildVertexBuffer(&renderer);
			}
		}
	}
	precache.Unclock();
	DPrintf(3, "Textures precached in %.3f ms\n", precache.TimeMS());
}
