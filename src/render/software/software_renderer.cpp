#include "render/software/software_renderer.h"

#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "render/software/colormaps.h"
#include "render/software/shade_tables.h"

FSoftwareRenderer::~FSoftwareRenderer()
{
	DeinitSWColorMaps();
}

void FSoftwareRenderer::Init()
{
	swrenderer::R_InitShadeMaps();
	InitSWColorMaps();
	initialized = true;
	clearColor = -1;
}

void FSoftwareRenderer::SetClearColor(int paletteIndex)
{
	clearColor = paletteIndex & 255;
}

void FSoftwareRenderer::WriteSavePic(player_t*, FileSys::FileWriter*, int, int)
{
	savePicCount++;
}

void FSoftwareRenderer::SetColormap(FLevelLocals* level)
{
	normalColormap.maps = colormapTable.maps;
	if (uint32_t(normalColormap.lightColor) != 0x00FFFFFF || normalColormap.desaturation != 0)
	{
		normalColormap.ChangeColor(0x00FFFFFF, 0);
	}
	if (level == nullptr)
	{
		return;
	}
	normalColormap.ChangeFade(level->fadeto);
	if (level->info == nullptr)
	{
		return;
	}
	if (level->globalcolormap != 0)
	{
		SetDefaultColormap(level->info->Colormap.GetChars());
	}
	else if (level->fadeto == 0)
	{
		SetDefaultColormap(level->info->FadeTable.GetChars());
	}
}

FSoftwareRenderer* CreateSWRenderer()
{
	return new FSoftwareRenderer();
}
