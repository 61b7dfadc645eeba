#pragma once
// Camera textures: textures that show the view of an actor in the level.
// The level keeps the list, one entry per canvas texture, in order of
// creation; its viewpoints stay alive while they are shown. Entries are
// never removed one by one: an entry whose camera was destroyed stays with
// a null viewpoint until a later Add gives its texture a new camera.

#include <functional>

#include "textures/textures.h"
#include "utility/tarray.h"

class AActor;
class FSerializer;
#include "utility/fstring.h"

struct FCanvasTextureEntry
{
	// Read through GC::ReadBarrier: the camera may be destroyed meanwhile.
	AActor* viewpoint = nullptr;
	FCanvasTexture* texture = nullptr;
	FTextureID textureId;
	double fov = 90;
};

struct FCanvasTextureInfo
{
	TArray<FCanvasTextureEntry> List;

	// Assigns a camera to a canvas texture. Ids outside the table are
	// ignored; a texture that is no longer a canvas is refused aloud.
	void Add(AActor* viewpoint, FTextureID id, double fov);
	// Hands each camera texture with a living camera that wants a new
	// picture to the renderer.
	void UpdateAll(const std::function<void(AActor* camera, FCanvasTexture* texture, double fov)>& render);
	void EmptyList() { List.Clear(); }
	// The array "canvastextures", written only when there is something in it.
	void Serialize(FSerializer& arc);
	void Mark();
};

// The script entry of _TexMan.SetCameraToTexture: assigns the camera when
// the name is a canvas texture and does nothing otherwise, aloud or not.
void SetCameraToTexture(AActor* viewpoint, FString name, double fov);
