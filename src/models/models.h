#pragma once
// The model definitions (MODELDEF and the voxel definitions) that draw
// sprite frames as models: the record table with its hash and the classes'
// base frames, the lookups renderers and play code make, and the animation
// arithmetic an actor's own animations run on.

#include <cstdint>
#include <unordered_map>

#include "console/cvars.h"
#include "models/model.h"
#include "textures/textures.h"
#include "utility/tarray.h"
#include "world/actor.h"

class AActor;
class PClass;

// Model flags of a record, as MODELDEF names them.
enum : uint32_t
{
	MDL_IGNORETRANSLATION = 1,
	MDL_PITCHFROMMOMENTUM = 2,
	MDL_ROTATING = 4,
	MDL_INTERPOLATEDOUBLEDFRAMES = 8,
	MDL_NOINTERPOLATION = 16,
	MDL_USEACTORPITCH = 32,
	MDL_USEACTORROLL = 64,
	MDL_BADROTATION = 128,
	MDL_DONTCULLBACKFACES = 256,
	MDL_USEROTATIONCENTER = 512,
	MDL_NOPERPIXELLIGHTING = 1024,
	MDL_SCALEWEAPONFOV = 2048,
	MDL_MODELSAREATTACHMENTS = 4096,
	MDL_CORRECTPIXELSTRETCH = 8192,
	MDL_FORCECULLBACKFACES = 16384,
};

// A sprite frame of a class drawn as models: up to 255 slots, each with its
// model, skins, frame and animation model.
struct FSpriteModelFrame
{
	uint8_t modelsAmount = 0;
	TArray<int> modelIDs;
	TArray<FTextureID> skinIDs;
	// MD3_MAX_SURFACES per slot: slot * MD3_MAX_SURFACES + surface.
	TArray<FTextureID> surfaceskinIDs;
	TArray<int> modelframes;
	TArray<int> animationIDs;
	float xscale = 1, yscale = 1, zscale = 1;
	float xoffset = 0, yoffset = 0, zoffset = 0;
	float xrotate = 0, yrotate = 0, zrotate = 0;
	float rotationCenterX = 0, rotationCenterY = 0, rotationCenterZ = 0;
	float rotationSpeed = 0;
	unsigned flags = 0;
	const PClass* type = nullptr;
	short sprite = -1;
	short frame = 0;
	int hashnext = -1;
	float angleoffset = 0;
	float pitchoffset = 0;
	float rolloffset = 0;
	bool isVoxel = false;

	// The flags in force: the record's, changed by the actor's model data
	// when that switches its override flags on.
	unsigned getFlags(DActorModelData* data) const;
};

// Every record, in the order made; the hash chains index it.
extern TArray<FSpriteModelFrame> SpriteModelFrameList;
// One chain head per record, -1 for an empty chain.
extern TArray<int> SpriteModelFrameHash;
// The base frame of each class whose actors play their own animations.
// Models keep pointers to these, so entries must not move: a node-based map.
extern std::unordered_map<const PClass*, FSpriteModelFrame> BaseModelFrameMap;

// Rebuilds the model list and every record: voxels first, then each
// MODELDEF lump in load order. Run by the sprite set-up, after the sprites,
// voxels and skins exist.
void InitModels();
// Reads one MODELDEF lump and the lumps it includes.
void ParseModelDefLump(int lump);
// CRC-32 of the record's key (class, sprite, frame).
unsigned ModelFrameHash(const FSpriteModelFrame* smf);

// The record for a class's sprite frame, the most recently made one when
// several share the key; else the voxel of the frame when voxels are drawn;
// else null. dropped picks a voxel's dropped-item record.
FSpriteModelFrame* FindModelFrameRaw(const AActor* defaults, const PClass* ti, unsigned sprite, unsigned frame,
	bool dropped);
FSpriteModelFrame* FindModelFrame(const PClass* ti, int sprite, int frame, bool dropped);
// With useBaseFrame the class's base frame (or null).
FSpriteModelFrame* FindModelFrame(const PClass* ti, bool useBaseFrame, int sprite, int frame, bool dropped);
// For an actor, through its model data's class override.
FSpriteModelFrame* FindModelFrame(AActor* thing, int sprite, int frame, bool dropped);
// The actor's model data, or null when it has none or it was destroyed.
DActorModelData* LiveModelData(AActor* thing);

// Animation time arithmetic: frames advance at the animation's frame rate
// over tics (GameTicRate to the second).
double getCurrentFrame(const DActorModelData::ModelAnim& anim, double tic, bool* looped = nullptr);
void calcFrame(const DActorModelData::ModelAnim& anim, double tic, ModelAnimFrameInterp& inter);
// The frame at tic, or while the animation still blends in, the frame at
// its start with the blend (else -1).
void calcFrames(const DActorModelData::ModelAnim& curAnim, double tic, ModelAnimFrameInterp& to, float& inter);
// The actor's stored previous animation frame in the form the models blend
// from.
ModelAnimFrame FromActorFrame(const DActorModelData::ModelAnimFrame& stored);

// What an actor's own animations ask of the definitions and the formats.
// False when the class has no base frame; otherwise the frame's first model
// and first animation model (-1 for none).
bool ModelBaseFrame(const PClass* cls, int* modelID, int* animationID);
// The number names a loaded model.
bool IsModelIndex(int modelID);
// -1 when there is no such model or it has no such animation.
int ModelAnimationFirstFrame(int modelID, FName animation);
int ModelAnimationLastFrame(int modelID, FName animation);
// 0 for a number that names no model.
double ModelAnimationFramerate(int modelID, FName animation);
// The frames the animation shows at tic, blended.
DActorModelData::ModelAnimFrameInterp ActorAnimationFrame(const DActorModelData::ModelAnim& animation, double tic);
// The pose of an animation still blending in from previous; empty for a
// number that names no model.
DActorModelData::ModelAnimFramePrecalculatedIQM PrecalculateActorPose(int modelID,
	const DActorModelData::ModelAnim& animation, const DActorModelData::ModelAnimFrame& previous, double tic);

EXTERN_CVAR(Bool, r_drawvoxels)
