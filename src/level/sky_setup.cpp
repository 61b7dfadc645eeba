// The level's sky textures as a level starts or a script changes them:
// missing ones fall back to the "no flat" texture, a double sky takes its
// front layer, and the stretch of a short sky follows r_skymode and the
// free-look rules.
#include "level/sky_setup.h"

#include "console/cvars.h"
#include "level/level_locals.h"
#include "textures/textures.h"
#include "utility/printf.h"

CUSTOM_CVAR(Int, r_skymode, 2, Archived | NoInitialCallback)
{
	R_InitSkyMap();
}

void InitSkyMap(FLevelLocals* level)
{
	if (level->skytexture1.isNull()) level->skytexture1 = TexMan.CheckForTexture("-noflat-", TexUse_Any, 1);
	if (level->skytexture2.isNull()) level->skytexture2 = TexMan.CheckForTexture("-noflat-", TexUse_Any, 1);
	if (level->flags & LEVEL_DOUBLESKY) level->skytexture1 = TexMan.GetFrontSkyLayer(level->skytexture1);

	FGameTexture* first = TexMan.GetGameTexture(level->skytexture1);
	FGameTexture* second = TexMan.GetGameTexture(level->skytexture2);
	if (first == nullptr || second == nullptr) return;

	if ((level->flags & LEVEL_DOUBLESKY) && first->GetDisplayHeight() != second->GetDisplayHeight())
	{
		Printf("\x1c+Both sky textures must be the same height.\x1c-\n");
		level->flags &= ~LEVEL_DOUBLESKY;
		level->skytexture1 = level->skytexture2;
		first = second;
	}

	const float height = first->GetDisplayHeight();
	level->skystretch = r_skymode == 1 && height >= 128 && height <= 256 && level->IsFreelookAllowed() &&
		!(level->flags & LEVEL_FORCETILEDSKY);
}

void R_InitSkyMap()
{
	if (::Level != nullptr) InitSkyMap(::Level);
}
