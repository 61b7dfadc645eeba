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

FSoftwareRenderer* CreateSWRenderer()
{
	return new FSoftwareRenderer();
}
