// The JSON form of an intermission background: a music, a background
// picture and layers of timed frame animations, each layer and anim with
// conditions on the level change. Every fault is a recoverable error, which
// the loader turns into a fall-back to the level's plain pictures.

#include "filesystem/filesystem.h"
#include "objects/serializer.h"
#include "ui/intermission/interlevel_background.h"
#include "utility/engine_errors.h"

namespace
{

// Scopes of the reader must be left on every path, errors included, or the
// serializer would complain about an open scope when it closes.
struct ScopeGuard
{
	FSerializer& arc;
	bool isArray;
	~ScopeGuard()
	{
		if (isArray)
			arc.EndArray();
		else
			arc.EndObject();
	}
};

FString ReadString(FSerializer& arc, const char* key)
{
	const char* text = arc.GetString(key);
	return text != nullptr ? FString(text) : FString();
}

double ReadDouble(FSerializer& arc, const char* key)
{
	double value = 0;
	arc(key, value);
	return value;
}

bool HasNonNull(FSerializer& arc, const char* key)
{
	return arc.HasKey(key) && !arc.IsKeyNull(key);
}

// The conditions list at the key; false when it is absent or null. An empty
// list is the caller's error, since it says nothing yet is not "none".
bool ReadConditions(FSerializer& arc, TArray<DInterBackground::condition_t>& conditions)
{
	if (!HasNonNull(arc, "conditions") || !arc.BeginArray("conditions"))
	{
		return true;
	}
	ScopeGuard guard{arc, true};
	const unsigned count = arc.ArraySize();
	for (unsigned i = 0; i < count; i++)
	{
		if (!arc.BeginObject(nullptr))
		{
			continue;
		}
		ScopeGuard element{arc, false};
		DInterBackground::condition_t condition;
		arc.ReadOptionalInt("condition", condition.condition);
		arc.ReadOptionalInt("param", condition.param);
		conditions.Push(condition);
	}
	return count > 0;
}

}

void DInterBackground::ParseJsonAnimation(const FString& lumpName)
{
	const int lump = fileSystem.CheckNumForFullName(lumpName.GetChars(), true);
	if (lump < 0)
	{
		I_Error("Intermission animation lump %s not found!", lumpName.GetChars());
	}
	FSerializer arc;
	if (!arc.OpenReader(fileSystem.ReadFile(lump)))
	{
		background.SetInvalid();
		return;
	}
	if (ReadString(arc, "type").Compare("interlevel") != 0)
	{
		I_Error("Interlevel lump %s is not interlevel!", lumpName.GetChars());
	}
	if (!arc.HasObject("data") || !arc.BeginObject("data"))
	{
		background.SetInvalid();
		return;
	}
	ScopeGuard dataScope{arc, false};

	music = ReadString(arc, "music");
	if (music.IsEmpty())
	{
		I_Error("No music lump specified for intermission animation %s!", lumpName.GetChars());
	}
	if (fileSystem.CheckNumForFullName(music.GetChars(), true) < 0)
	{
		I_Error("Music lump %s not found!", music.GetChars());
	}
	const FString backgroundName = ReadString(arc, "backgroundimage");
	if (backgroundName.IsEmpty())
	{
		I_Error("No background image specified for intermission animation %s!", lumpName.GetChars());
	}
	const FTextureID backgroundId =
		TexMan.CheckForTexture(backgroundName.GetChars(), ETextureType::MiscPatch, TexLookup_AnyUseType);
	if (!backgroundId.isValid())
	{
		I_Error("Texture %s not found!", backgroundName.GetChars());
	}

	if (HasNonNull(arc, "layers") && arc.BeginArray("layers"))
	{
		ScopeGuard layersScope{arc, true};
		const unsigned layerCount = arc.ArraySize();
		if (layerCount == 0)
		{
			I_Error("Zero-length 'layers' array in %s", lumpName.GetChars());
		}
		for (unsigned layerIndex = 1; layerIndex <= layerCount; layerIndex++)
		{
			if (!arc.BeginObject(nullptr))
			{
				continue;
			}
			ScopeGuard layerScope{arc, false};
			layer_t& layer = layers[layers.Reserve(1)];
			if (!ReadConditions(arc, layer.conditions))
			{
				if (HasNonNull(arc, "conditions"))
				{
					I_Error("Condition array empty and not null for layer %u in lump %s", layerIndex,
						lumpName.GetChars());
				}
			}
			const unsigned animCount = HasNonNull(arc, "anims") && arc.BeginArray("anims") ? arc.ArraySize() + 1 : 0;
			if (animCount <= 1)
			{
				if (animCount == 1)
				{
					arc.EndArray();
				}
				I_Error("No animations defined for layer %u in lump %s", layerIndex, lumpName.GetChars());
			}
			ScopeGuard animsScope{arc, true};
			for (unsigned animIndex = 1; animIndex < animCount; animIndex++)
			{
				if (!arc.BeginObject(nullptr))
				{
					continue;
				}
				ScopeGuard animScope{arc, false};
				in_anim_t& anim = layer.anims[layer.anims.Reserve(1)];
				anim.type = ANIM_TIMED;
				anim.current = 0;
				anim.next_tic = 0;
				arc.ReadOptionalInt("x", anim.x);
				arc.ReadOptionalInt("y", anim.y);
				if (!ReadConditions(arc, anim.conditions) && HasNonNull(arc, "conditions"))
				{
					I_Error("Condition array empty and not null for anim %u, layer %u in lump %s", animIndex,
						layerIndex, lumpName.GetChars());
				}
				const unsigned frameCount =
					HasNonNull(arc, "frames") && arc.BeginArray("frames") ? arc.ArraySize() + 1 : 0;
				if (frameCount <= 1)
				{
					if (frameCount == 1)
					{
						arc.EndArray();
					}
					I_Error("No frames defined for anim %u, layer %u in lump %s", animIndex, layerIndex,
						lumpName.GetChars());
				}
				ScopeGuard framesScope{arc, true};
				for (unsigned frameIndex = 1; frameIndex < frameCount; frameIndex++)
				{
					if (!arc.BeginObject(nullptr))
					{
						continue;
					}
					ScopeGuard frameScope{arc, false};
					frame_t frame;
					frame.duration = InterlevelSecondsToTics(ReadDouble(arc, "duration"));
					frame.maxduration = InterlevelSecondsToTics(ReadDouble(arc, "maxduration"));
					int type = 0;
					arc.ReadOptionalInt("type", type);
					frame.type = uint32_t(type);
					const FString image = ReadString(arc, "image");
					if (image.IsEmpty())
					{
						I_Error("No image defined for frame %u, anim %u, layer %u in lump %s", frameIndex, animIndex,
							layerIndex, lumpName.GetChars());
					}
					frame.image = TexMan.CheckForTexture(image.GetChars(), ETextureType::MiscPatch, TexLookup_AnyUseType);
					if (!frame.image.isValid())
					{
						I_Error("Texture '%s' not found!", image.GetChars());
					}
					anim.frames.Push(frame);
					if (frameIndex == 1)
					{
						StartFrame(anim, true);
					}
				}
			}
		}
	}
	background = backgroundId;
}
