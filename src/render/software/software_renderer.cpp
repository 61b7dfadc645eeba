#include "render/software/software_renderer.h"

void FSoftwareRenderer::Init()
{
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
