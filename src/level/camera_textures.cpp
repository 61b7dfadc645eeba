#include "level/camera_textures.h"

#include "objects/garbage_collector.h"
#include "world/actor.h"

void FCanvasTextureInfo::Add(AActor* viewpoint, FTextureID texture, double fov)
{
	if (viewpoint == nullptr || !texture.isValid())
	{
		return;
	}
	for (FCanvasTextureEntry& entry : List)
	{
		if (entry.Texture == texture)
		{
			entry.Viewpoint = viewpoint;
			entry.FOV = fov;
			GC::WriteBarrier(viewpoint);
			return;
		}
	}
	List.Push({ viewpoint, texture, fov });
	GC::WriteBarrier(viewpoint);
}

void FCanvasTextureInfo::Mark()
{
	for (unsigned i = List.Size(); i-- > 0;)
	{
		GC::Mark(List[i].Viewpoint);
		if (List[i].Viewpoint == nullptr)
		{
			List.Delete(i);
		}
	}
}

void FCanvasTextureInfo::UpdateAll(const std::function<void(AActor*, FCanvasTexture*, double)>& render)
{
	for (FCanvasTextureEntry& entry : List)
	{
		if (entry.Viewpoint == nullptr)
		{
			continue;
		}
		FGameTexture* texture = TexMan.GetGameTexture(entry.Texture);
		FTexture* base = texture != nullptr ? texture->GetTexture() : nullptr;
		if (base == nullptr || !base->isHardwareCanvas())
		{
			continue;
		}
		auto* canvas = static_cast<FCanvasTexture*>(base);
		if (!canvas->needsUpdate)
		{
			continue;
		}
		render(entry.Viewpoint, canvas, entry.FOV);
		canvas->needsUpdate = false;
		canvas->firstUpdate = false;
		canvas->lastUpdateType = false;
	}
}
