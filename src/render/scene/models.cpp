#include "render/scene/models.h"

#include "filesystem/filesystem.h"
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
