#pragma once
// Run-time model overrides of actors: the model data object, the forced
// model flags and A_ChangeModel.

#include "world/actor.h"
#include "utility/fstring.h"
#include "utility/name.h"

struct FStateParamInfo;

// Flags of A_ChangeModel.
enum : int
{
	CMDL_WEAPONTOPLAYER = 0x1,
	CMDL_HIDEMODEL = 0x2,
	CMDL_USESURFACESKIN = 0x4,
};

// The highest model, skin or animation slot a script may change; a model
// definition has no more.
constexpr int MAX_MODEL_CHANGE_SLOT = 255;

struct FModelChange
{
	FName modeldef = NAME_None;
	int modelindex = 0;
	FString modelpath;
	FName model = NAME_None;
	int skinindex = 0;
	FString skinpath;
	FName skin = NAME_None;
	int flags = 0;
	int generatorindex = -1;
	int animationindex = 0;
	FString animationpath;
	FName animation = NAME_None;
};

// The actor's model data, made and attached when it has none.
DActorModelData* EnsureModelData(AActor* actor);
void SetModelFlag(AActor* self, int bits);
void ClearModelFlag(AActor* self, int bits);
void ResetModelFlags(AActor* self);
// Flags of SetAnimation.
enum : int
{
	SAF_INSTANT = 0x1,
	SAF_LOOP = 0x2,
	SAF_NOOVERRIDE = 0x4,
};

// The tic fraction is added to the level's time while the game runs.
void SetAnimation(AActor* self, FName animation, double framerate, int startFrame, int loopFrame, int endFrame,
	int interpolateTics, int flags, double ticFraction);
void SetAnimationFrameRate(AActor* self, double framerate, double ticFraction);
void A_ChangeModel(AActor* self, AActor* invoker, const FStateParamInfo* stateinfo, const FModelChange& change);
