#include "render/scene/scene_serialization.h"

#include "objects/thinker.h"
#include "world/actor.h"
#include "textures/texture_serializer.h"

FSerializer& Serialize(FSerializer& arc, const char* key, FInterpolator& value, FInterpolator*)
{
	if (arc.BeginObject(key))
	{
		Serialize(arc, "head", value.Head, (DThinker**)nullptr);
		Serialize(arc, "count", value.count, (int*)nullptr);
		arc.EndObject();
	}
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, FCanvasTextureInfo& value, FCanvasTextureInfo*)
{
	if (arc.isWriting() && value.List.Size() == 0)
		return arc;
	if (!arc.BeginArray(key))
	{
		value.List.Clear();
		return arc;
	}
	if (arc.isReading())
		value.List.Resize(arc.ArraySize());
	for (FCanvasTextureEntry& entry : value.List)
	{
		if (!arc.BeginObject(nullptr))
			continue;
		Serialize(arc, "viewpoint", entry.Viewpoint, (AActor**)nullptr);
		Serialize(arc, "texture", entry.Texture, (FTextureID*)nullptr);
		Serialize(arc, "fov", entry.FOV, (double*)nullptr);
		arc.EndObject();
	}
	arc.EndArray();
	if (arc.isReading())
	{
		// An entry without a viewpoint or texture would show nothing and
		// could never be replaced by Add.
		for (unsigned i = value.List.Size(); i-- > 0;)
		{
			if (value.List[i].Viewpoint == nullptr || !value.List[i].Texture.isValid())
				value.List.Delete(i);
		}
	}
	return arc;
}
