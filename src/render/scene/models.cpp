#include "render/scene/models.h"

#include "filesystem/filesystem.h"
#include "world/actor.h"
#include "utility/printf.h"

void InitModels()
{
	int definitionLumps = 0;
	int lastLump = 0;
	while (fileSystem.FindLump("MODELDEF", &lastLump) != -1)
	{
		definitionLumps++;
	}
	// The model formats are not read yet: things with model definitions
	// keep drawing their sprites.
	if (definitionLumps > 0)
	{
		DPrintf(1, "%d MODELDEF lumps not read: models are not supported yet\n", definitionLumps);
	}
}

bool IsHUDModelForPlayerAvailable(player_t*)
{
	// No model definitions are read yet, so no weapon has a model.
	return false;
}

FSpriteModelFrame* FindModelFrame(AActor*, int, int, bool)
{
	// No model definitions are read yet, so every frame draws as a sprite.
	return nullptr;
}

int ModelFrameFlags(const FSpriteModelFrame* modelFrame, AActor* thing)
{
	int flags = modelFrame->flags;
	DActorModelData* data = thing->modelData.Get();
	if (data != nullptr && (data->Flags & FlagDestroyed))
	{
		thing->modelData = nullptr;
		data = nullptr;
	}
	if (data != nullptr)
	{
		flags = (flags | data->overrideFlagsSet) & ~data->overrideFlagsClear;
	}
	return flags;
}

void RenderModel(FModelRenderer*, float, float, float, FSpriteModelFrame*, AActor*, double)
{
}

void RenderHUDModel(FModelRenderer*, DPSprite*, const float*, const float*, const float*, FSpriteModelFrame*)
{
}
