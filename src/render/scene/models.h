#pragma once
// The model definitions (MODELDEF) that replace sprite frames with models.

// Reads the model definitions; run at start-up after the sprites and skins
// exist, as definitions name sprite frames.
void InitModels();

struct player_t;

// The player's weapon has a model to draw into the scene.
bool IsHUDModelForPlayerAvailable(player_t* player);

class AActor;

// MODELDEF flags of a frame that the scene reads.
enum : int
{
	MDL_DONTCULLBACKFACES = 0x100,
	MDL_FORCECULLBACKFACES = 0x4000,
	MDL_NOPERPIXELLIGHTING = 0x20000,
};

// A sprite frame drawn as a model: what the definitions say for one frame
// of one class.
struct FSpriteModelFrame
{
	int flags = 0;
};

// The model frame drawn instead of the sprite frame, or null. Until the
// definitions are read no frame has one.
FSpriteModelFrame* FindModelFrame(AActor* thing, int sprite, int frame, bool dropped);
// The frame's flags with the actor's run-time overrides.
int ModelFrameFlags(const FSpriteModelFrame* modelFrame, AActor* thing);

class DPSprite;
class FModelRenderer;

// Draws the frame's models at the position for the actor, and a weapon
// layer's models in view space. The model formats are not read yet, so no
// frame reaches these.
void RenderModel(FModelRenderer* renderer, float x, float y, float z, FSpriteModelFrame* modelFrame, AActor* actor,
	double ticFrac);
void RenderHUDModel(FModelRenderer* renderer, DPSprite* layer, const float* translation, const float* rotation,
	const float* pivot, FSpriteModelFrame* modelFrame);
