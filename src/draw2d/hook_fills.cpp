#include "draw2d/hook_fills.h"

#include "console/terminal.h"
#include "draw2d/font.h"
#include "draw2d/frame_buffer.h"
#include "draw2d/video.h"
#include "scripting/vm/resource_hooks.h"
#include "textures/hardware_texture.h"
#include "textures/material.h"

namespace
{

IHardwareTexture* CreateScreenHardwareTexture(int bytesPerTexel)
{
	return activeFrameBuffer != nullptr ? activeFrameBuffer->CreateHardwareTexture(bytesPerTexel) : nullptr;
}

FMaterial* CreateScreenMaterial(FGameTexture* texture, int scaleFlags)
{
	if (activeFrameBuffer != nullptr)
	{
		return activeFrameBuffer->CreateMaterial(texture, scaleFlags);
	}
	return new FMaterial(texture, scaleFlags);
}

}

void InstallDraw2DHooks()
{
	// The terminal printer reads colour names through the font code.
	TerminalColors.ParseFontColor = &V_ParseFontColor;
	TerminalColors.LogColorFromColorRange = [](int range) { return V_LogColorFromColorRange(EColorRange(range)); };
	// The texture layer sits below this one and reaches the screen through
	// these.
	TextureBackendHooks.CreateHardwareTexture = CreateScreenHardwareTexture;
	TextureBackendHooks.ApplyLuminosityTranslation = V_ApplyLuminosityTranslation;
	CreateMaterialHook = CreateScreenMaterial;
	// Font pointers are saved by the font's name, since the fonts are rebuilt
	// from the game data.
	ScriptResourceHooks.FontName = [](const FFont* font) { return FName(font->GetName()); };
	ScriptResourceHooks.FindFont = [](const char* name) { return V_GetFont(name); };
}
