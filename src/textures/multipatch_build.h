#pragma once
// The build records of composite textures: what a texture directory or a
// TEXTURES definition says about one texture, before its pixel source is
// made. The texture manager hands each record to the game's fix-up hook just
// before that step, so that known defects of released data can be mended.

#include "textures/textures.h"
#include "utility/fstring.h"
#include "utility/tarray.h"

// One part as parsed: where its patch goes, and the patch once resolved.
struct TexPartBuild
{
	int OriginX = 0;
	int OriginY = 0;
	// Null until the patch name is resolved.
	FTexture* TexImage = nullptr;
};

// One composite definition.
struct BuildInfo
{
	FString Name;
	TArray<TexPartBuild> Parts;
	int Width = 0;
	int Height = 0;
	double ScaleX = 1.0;
	double ScaleY = 1.0;
	// Created with the record; the fix-up keeps its size in step.
	FGameTexture* texture = nullptr;
};
