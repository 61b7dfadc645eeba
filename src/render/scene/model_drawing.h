#pragma once
// Drawing a model-frame record: the frame and per-actor overrides worked out
// for a draw, and the draws of an actor's and a weapon layer's models.

#include "console/cvars.h"
#include "models/models.h"
#include "textures/textures.h"
#include "utility/tarray.h"

class AActor;
class DPSprite;
class FModelRenderer;
struct FLevelLocals;
struct FState;
struct player_t;

// One of the player's weapon layers would be drawn as a model.
bool IsHUDModelForPlayerAvailable(player_t* player);

struct CalcModelFrameInfo
{
	// The record drawn: the one asked for, or the class's base frame for
	// an actor that plays its own animations.
	const FSpriteModelFrame* smf = nullptr;
	unsigned modelsamount = 0;
	FSpriteModelFrame* smfNext = nullptr;
	float inter = 0;
	bool is_decoupled = false;
	ModelAnimFrameInterp decoupled_frame;
	ModelAnimFrame prev_anim_frame;
	bool has_prev_anim_frame = false;
	unsigned modelFlags = 0;
};

struct ModelDrawInfo
{
	TArray<FTextureID> surfaceSkinIDs;
	int modelid = -1;
	int animationid = -1;
	int modelframe = -1;
	int modelframenext = -1;
	FTextureID skinID = FTextureID(0);
};

CalcModelFrameInfo CalcModelFrame(FLevelLocals* level, const FSpriteModelFrame* smf, const FState* curState,
	int curTics, DActorModelData* modelData, AActor* actor, bool is_decoupled, double tic);
// False when slot i is not drawn.
bool CalcModelOverrides(int i, const FSpriteModelFrame* smf, DActorModelData* modelData, const CalcModelFrameInfo& frameinfo,
	ModelDrawInfo& drawinfo, bool is_decoupled);
// The bones of slot i's model for this frame, null for a model without.
const TArray<VSMatrix>* ProcessModelFrame(FModel* animation, bool nextFrame, int i, const FSpriteModelFrame* smf,
	DActorModelData* modelData, const CalcModelFrameInfo& frameinfo, ModelDrawInfo& drawinfo, bool is_decoupled,
	double tic);

// Draws the record's models for an actor at a map position.
void RenderModel(FModelRenderer* renderer, float x, float y, float z, FSpriteModelFrame* smf, AActor* actor,
	double ticFrac);
// Draws a weapon layer's models in view space.
void RenderHUDModel(FModelRenderer* renderer, DPSprite* psp, const float* translation, const float* rotation,
	const float* rotation_pivot, FSpriteModelFrame* smf);
void RenderFrameModels(FModelRenderer* renderer, FLevelLocals* level, const FSpriteModelFrame* smf,
	const FState* curState, int curTics, FTranslationID translation, AActor* actor);

EXTERN_CVAR(Bool, gl_interpolate_model_frames)
