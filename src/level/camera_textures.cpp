#include "level/camera_textures.h"

#include "utility/printf.h"
#include "level/level_locals.h"
#include "objects/garbage_collector.h"
#include "objects/serializer.h"
#include "textures/texture_serializer.h"
#include "world/actor.h"

namespace
{

// The canvas behind a texture id; null when the id names no texture.
FTexture* BaseTextureOf(FTextureID id, FGameTexture** gameTexture)
{
	if (id.GetIndex() <= 0 || id.GetIndex() >= TexMan.NumTextures()) return nullptr;
	FGameTexture* game = TexMan.GetGameTexture(id);
	if (gameTexture != nullptr) *gameTexture = game;
	return game != nullptr ? game->GetTexture() : nullptr;
}

}

void FCanvasTextureInfo::Add(AActor* viewpoint, FTextureID id, double fov)
{
	FGameTexture* game = nullptr;
	FTexture* base = BaseTextureOf(id, &game);
	if (game == nullptr) return;
	if (base == nullptr || !base->isHardwareCanvas())
	{
		Printf("%s is not a valid target for a camera\n", game->GetName().GetChars());
		return;
	}
	auto* texture = static_cast<FCanvasTexture*>(base);
	GC::WriteBarrier(viewpoint);
	for (FCanvasTextureEntry& entry : List)
	{
		if (entry.texture != texture) continue;
		// Only a new camera or view shape makes the old picture useless.
		if (GC::ReadBarrier(entry.viewpoint) != viewpoint || entry.fov != fov) texture->firstUpdate = true;
		entry.viewpoint = viewpoint;
		entry.fov = fov;
		return;
	}
	List.Push({ viewpoint, texture, id, fov });
	texture->firstUpdate = true;
}

void FCanvasTextureInfo::UpdateAll(const std::function<void(AActor*, FCanvasTexture*, double)>& render)
{
	for (FCanvasTextureEntry& entry : List)
	{
		AActor* camera = GC::ReadBarrier(entry.viewpoint);
		if (camera != nullptr && entry.texture != nullptr && entry.texture->needsUpdate)
		{
			render(camera, entry.texture, entry.fov);
		}
	}
}

void FCanvasTextureInfo::Serialize(FSerializer& arc)
{
	if (arc.isWriting())
	{
		if (List.Size() == 0 || !arc.BeginArray("canvastextures")) return;
		for (FCanvasTextureEntry& entry : List)
		{
			AActor* camera = GC::ReadBarrier(entry.viewpoint);
			if (entry.texture == nullptr || camera == nullptr) continue;
			if (!arc.BeginObject(nullptr)) continue;
			::Serialize(arc, "viewpoint", camera, (AActor**)nullptr);
			::Serialize(arc, "fov", entry.fov, (double*)nullptr);
			::Serialize(arc, "texture", entry.textureId, (FTextureID*)nullptr);
			arc.EndObject();
		}
		arc.EndArray();
		return;
	}
	if (!arc.BeginArray("canvastextures")) return;
	const unsigned count = arc.ArraySize();
	for (unsigned i = 0; i < count; i++)
	{
		if (!arc.BeginObject(nullptr)) continue;
		AActor* camera = nullptr;
		double fov = 90;
		FTextureID id;
		::Serialize(arc, "viewpoint", camera, (AActor**)nullptr);
		::Serialize(arc, "fov", fov, (double*)nullptr);
		::Serialize(arc, "texture", id, (FTextureID*)nullptr);
		arc.EndObject();
		Add(camera, id, fov);
	}
	arc.EndArray();
}

void FCanvasTextureInfo::Mark()
{
	for (FCanvasTextureEntry& entry : List)
	{
		GC::Mark(entry.viewpoint);
	}
}

void SetCameraToTexture(AActor* viewpoint, FString name, double fov)
{
	// A missing camera is refused like any other unusable request.
	if (viewpoint == nullptr || viewpoint->Level == nullptr) return;
	const FTextureID id = TexMan.CheckForTexture(name.GetChars(), ETextureType::Wall, TEXMAN_Overridable);
	FTexture* base = BaseTextureOf(id, nullptr);
	if (base != nullptr && base->isHardwareCanvas())
	{
		viewpoint->Level->canvasTextureInfo.Add(viewpoint, id, fov);
	}
}
