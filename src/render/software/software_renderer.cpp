#include "render/software/software_renderer.h"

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

FSoftwareRenderer* CreateSWRenderer()
{
	return new FSoftwareRenderer();
}
