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
