#pragma once
// Camera textures: textures that show the view of an actor in the level.
// The level keeps the list; its viewpoints stay alive while they are shown.

#include <functional>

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
	// Hands each camera texture that wants a new picture to the renderer,
	// then marks it drawn.
	void UpdateAll(const std::function<void(AActor* camera, FCanvasTexture* texture, double fov)>& render);
};
