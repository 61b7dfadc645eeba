#pragma once
// Camera textures: textures that show the view of an actor in the level.
// The level keeps the list; its viewpoints stay alive while they are shown.

#include "textures/textures.h"
#include "utility/tarray.h"

class AActor;

struct FCanvasTextureEntry
{
	AActor* Viewpoint = nullptr;
	FTextureID Texture;
	double FOV = 90;
};

struct FCanvasTextureInfo
{
	TArray<FCanvasTextureEntry> List;

	void Add(AActor* viewpoint, FTextureID texture, double fov);
	// Marks the viewpoints; an entry whose viewpoint was destroyed goes.
	void Mark();
	void EmptyList() { List.Clear(); }
};
