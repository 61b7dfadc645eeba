// Run-time model changes of actors: model, skin and animation slot
// overrides and the forced model flags, kept in the actor's model data.

#include "simulation/actors/natives/models.h"

#include <cmath>

#include "console/printf.h"
#include "level/level_locals.h"
#include "models/models.h"
#include "utility/clock.h"
#include "scripting/vm/errors.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "scripting/vm/natives.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "simulation/actors/natives/action_conventions.h"
#include "world/player.h"

namespace
{

// A model slot hidden by the actor.
constexpr int MODEL_HIDDEN = -2;

FString WithTrailingSlash(const FString& path)
{
	if (path.IsEmpty() || path[path.Len() - 1] == '/')
	{
		return path;
	}
	return path + "/";
}

DActorModelData* ExistingModelData(AActor* actor)
{
	DActorModelData* data = actor->modelData.Get();
	return data != nullptr && !(data->Flags & FlagDestroyed) ? data : nullptr;
}

template<class T>
void GrowTo(TArray<T>& array, unsigned size, const T& filler)
{
	while (array.Size() < size)
	{
		array.Push(filler);
	}
}

// The name shown for the actor in messages: its tag, else its class.
const char* ModelActorName(AActor* actor)
{
	return actor->Tag != nullptr && actor->Tag[0] != '\0' ? actor->Tag : actor->GetClass()->TypeName();
}

// Slots are filled up to the one a change names, so data whose every
// entry keeps the definition's model, skin and animation overrides
// nothing.
bool OverridesAnything(const DActorModelData* data)
{
	if (data->modelDef != nullptr || data->flags >= MODELDATA_OVERRIDE_FLAGS)
	{
		return true;
	}
	for (const DActorModelData::ModelOverride& entry : data->models)
	{
		if (entry.modelID != -1)
		{
			return true;
		}
		for (const FTextureID& skin : entry.surfaceSkinIDs)
		{
			if (skin.isValid())
			{
				return true;
			}
		}
	}
	for (const int generator : data->modelFrameGenerators)
	{
		if (generator != -1)
		{
			return true;
		}
	}
	for (const FTextureID& skin : data->skinIDs)
	{
		if (skin.isValid())
		{
			return true;
		}
	}
	for (const DActorModelData::AnimModelOverride& animation : data->animationIDs)
	{
		if (animation.id != -1)
		{
			return true;
		}
	}
	return false;
}

// The animation clock: the level's time, plus the fraction of the tic
// while the level runs.
double AnimationTime(const AActor* actor, double ticFraction)
{
	if (actor->Level == nullptr)
	{
		return ticFraction;
	}
	return actor->Level->totaltime + ((actor->Level->frozenstate & 1) ? 0 : ticFraction);
}

void CheckDecoupled(const AActor* self)
{
	if (!(self->flags9 & MF9_DECOUPLEDANIMATIONS))
	{
		ThrowAbortException(X_OTHER, "Cannot set animation for non-decoupled actors");
	}
}

}

void SetAnimation(AActor* self, FName animation, double framerate, int startFrame, int loopFrame, int endFrame,
	int interpolateTics, int flags, double ticFraction)
{
	CheckDecoupled(self);
	int baseModel = -1;
	int baseAnimation = -1;
	if (!ModelBaseFrame(self->GetClass(), &baseModel, &baseAnimation))
	{
		ThrowAbortException(X_OTHER, "Actor class is missing a MODELDEF definition or a MODELDEF BaseFrame");
	}
	if (interpolateTics < 2)
	{
		interpolateTics = 1;
	}
	DActorModelData* data = EnsureModelData(self);
	if (animation == NAME_None)
	{
		data->curAnim.flags = MODELANIM_NONE;
		return;
	}
	const double tic = AnimationTime(self, ticFraction);

	int model = data->animationIDs.Size() > 0 && data->animationIDs[0].id >= 0 ? data->animationIDs[0].id
																				 : baseAnimation;
	if (!IsModelIndex(model))
	{
		model = data->models.Size() > 0 && IsModelIndex(data->models[0].modelID)
			? data->models[0].modelID
			: baseModel;
	}

	const int first = ModelAnimationFirstFrame(model, animation);
	if (first == -1)
	{
		data->curAnim.flags = MODELANIM_NONE;
		if (animation.GetIndex() == -1)
		{
			Printf("Could not find animation (animName.Index = -1)");
		}
		else
		{
			Printf("Could not find animation %s\n", animation.GetChars());
		}
		return;
	}
	if ((flags & SAF_NOOVERRIDE) && data->curAnim.flags != MODELANIM_NONE && data->curAnim.firstFrame == first)
	{
		return;
	}

	if (flags & SAF_INSTANT)
	{
		data->prevAnim = std::monostate();
	}
	else if (data->curAnim.startTic - data->curAnim.switchOffset != std::floor(tic))
	{
		if (data->curAnim.startTic > tic)
		{
			data->prevAnim = PrecalculateActorPose(model, data->curAnim, data->prevAnim, tic);
		}
		else
		{
			data->prevAnim = ActorAnimationFrame(data->curAnim, tic);
		}
	}

	const int last = ModelAnimationLastFrame(model, animation);
	if (framerate < 0)
	{
		framerate = ModelAnimationFramerate(model, animation);
	}
	const int length = last - first;
	const char* animationName = animation.GetChars();
	if (startFrame >= length)
	{
		data->curAnim.flags = MODELANIM_NONE;
		Printf("frame %d (startFrame) is past the end of animation %s\n", startFrame, animationName);
		return;
	}
	if (loopFrame >= length)
	{
		data->curAnim.flags = MODELANIM_NONE;
		Printf("frame %d (loopFrame) is past the end of animation %s\n", loopFrame, animationName);
		return;
	}
	if (endFrame >= length)
	{
		data->curAnim.flags = MODELANIM_NONE;
		Printf("frame %d (endFrame) is past the end of animation %s\n", endFrame, animationName);
		return;
	}

	DActorModelData::ModelAnim& current = data->curAnim;
	current.firstFrame = first;
	current.startFrame = startFrame < 0 ? first : first + startFrame;
	current.lastFrame = endFrame < 0 ? last - 1 : first + endFrame;
	current.loopFrame = loopFrame < 0 ? first : first + loopFrame;
	current.flags = flags & SAF_LOOP;
	current.framerate = float(framerate);
	if (flags & SAF_INSTANT)
	{
		current.startTic = tic;
		current.switchOffset = 0;
	}
	else
	{
		current.startTic = std::floor(tic) + interpolateTics;
		current.switchOffset = current.startTic - tic;
	}
}

void SetAnimationFrameRate(AActor* self, double framerate, double ticFraction)
{
	CheckDecoupled(self);
	DActorModelData* data = EnsureModelData(self);
	if (data->curAnim.flags & MODELANIM_NONE)
	{
		return;
	}
	if (framerate < 0)
	{
		ThrowAbortException(X_OTHER, "Cannot set negative framerate");
	}
	const double tic = AnimationTime(self, ticFraction);
	if (tic > data->curAnim.startTic)
	{
		data->curAnim.startFrame = getCurrentFrame(data->curAnim, tic);
		data->curAnim.startTic = tic;
		data->curAnim.switchOffset = 0;
	}
	data->curAnim.framerate = float(framerate);
}

DActorModelData* EnsureModelData(AActor* actor)
{
	if (DActorModelData* data = ExistingModelData(actor))
	{
		return data;
	}
	auto* data = Create<DActorModelData>();
	data->curAnim.flags = MODELANIM_NONE;
	data->prevAnim = std::monostate();
	data->flags = actor->HasModel ? MODELDATA_HADMODEL : 0;
	actor->modelData = data;
	GC::WriteBarrier(actor, data);
	actor->HasModel = 1;
	return data;
}

void SetModelFlag(AActor* self, int bits)
{
	DActorModelData* data = EnsureModelData(self);
	data->flags |= MODELDATA_OVERRIDE_FLAGS;
	data->overrideFlagsSet |= bits;
	data->overrideFlagsClear &= ~bits;
}

void ClearModelFlag(AActor* self, int bits)
{
	DActorModelData* data = EnsureModelData(self);
	data->flags |= MODELDATA_OVERRIDE_FLAGS;
	data->overrideFlagsSet &= ~bits;
	data->overrideFlagsClear |= bits;
}

void ResetModelFlags(AActor* self)
{
	DActorModelData* data = ExistingModelData(self);
	if (data == nullptr)
	{
		self->modelData = nullptr;
		return;
	}
	data->overrideFlagsSet = 0;
	data->overrideFlagsClear = 0;
	data->flags &= ~MODELDATA_OVERRIDE_FLAGS;
}

void A_ChangeModel(AActor* self, AActor* invoker, const FStateParamInfo* stateinfo, const FModelChange& change)
{
	PClass* modelDef = nullptr;
	if (change.modeldef != NAME_None)
	{
		modelDef = PClass::FindClass(change.modeldef);
		if (modelDef == nullptr || !modelDef->IsDescendantOf(RUNTIME_CLASS(AActor)))
		{
			Printf("Attempt to pass invalid modeldef name %s in %s.\n", change.modeldef.GetChars(),
				ModelActorName(self));
			return;
		}
	}
	// Slots come from scripts and grow the arrays up to them: more than a
	// model definition can have would only eat memory.
	for (const int slot : { change.modelindex, change.skinindex, change.animationindex })
	{
		if (slot > MAX_MODEL_CHANGE_SLOT)
		{
			Printf("A_ChangeModel: slot %d out of range\n", slot);
			return;
		}
	}

	AActor* mobj = invoker != nullptr ? invoker : self;
	const EStateType kind = stateinfo != nullptr ? stateinfo->mStateType : STATE_Actor;
	if ((kind == STATE_Psprite && self->player != nullptr && (change.flags & CMDL_WEAPONTOPLAYER)) ||
		kind == STATE_StateChain)
	{
		mobj = self;
	}

	const FString modelPath = WithTrailingSlash(change.modelpath);
	const FString skinPath = WithTrailingSlash(change.skinpath);
	const FString animationPath = WithTrailingSlash(change.animationpath);
	DActorModelData* data = EnsureModelData(mobj);

	int model = -1;
	if (change.flags & CMDL_HIDEMODEL)
	{
		model = MODEL_HIDDEN;
	}
	else if (change.model != NAME_None)
	{
		model = FindModel(modelPath.GetChars(), change.model.GetChars());
	}
	const int animation = change.animation != NAME_None
		? FindModel(animationPath.GetChars(), change.animation.GetChars())
		: -1;
	data->modelDef = modelDef;

	const unsigned modelSlot = unsigned(change.modelindex < 0 ? 0 : change.modelindex);
	const unsigned skinSlot = unsigned(change.skinindex < 0 ? 0 : change.skinindex);
	const unsigned animationSlot = unsigned(change.animationindex < 0 ? 0 : change.animationindex);
	GrowTo(data->models, modelSlot, DActorModelData::ModelOverride());
	GrowTo(data->modelFrameGenerators, modelSlot, -1);
	GrowTo(data->animationIDs, animationSlot, DActorModelData::AnimModelOverride());

	// A skin that is not found clears the slot.
	FTextureID skin(0);
	if (change.skin != NAME_None)
	{
		const FTextureID found = LoadSkin(skinPath.GetChars(), change.skin.GetChars());
		if (found.isValid())
		{
			skin = found;
		}
	}
	const bool surfaceSkin = (change.flags & CMDL_USESURFACESKIN) != 0;
	if (modelSlot < data->models.Size())
	{
		DActorModelData::ModelOverride& entry = data->models[modelSlot];
		if (surfaceSkin)
		{
			GrowTo(entry.surfaceSkinIDs, skinSlot, FTextureID(0));
			if (skinSlot < entry.surfaceSkinIDs.Size())
			{
				entry.surfaceSkinIDs[skinSlot] = skin;
			}
			else
			{
				entry.surfaceSkinIDs.Push(skin);
			}
		}
		if (model != -1)
		{
			entry.modelID = model;
		}
		if (change.generatorindex != -1)
		{
			data->modelFrameGenerators[modelSlot] = change.generatorindex;
		}
	}
	else
	{
		DActorModelData::ModelOverride entry;
		entry.modelID = model;
		if (surfaceSkin)
		{
			GrowTo(entry.surfaceSkinIDs, skinSlot, FTextureID(0));
			entry.surfaceSkinIDs.Push(skin);
		}
		data->models.Push(entry);
		data->modelFrameGenerators.Push(change.generatorindex);
	}

	if (animationSlot == 0 && !(data->curAnim.flags & MODELANIM_NONE) &&
		(data->animationIDs.Size() == 0 || data->animationIDs[0].id != animation))
	{
		data->curAnim.flags |= MODELANIM_NONE;
		data->prevAnim = std::monostate();
	}
	DActorModelData::AnimModelOverride animationEntry;
	animationEntry.id = animation;
	if (animationSlot < data->animationIDs.Size())
	{
		data->animationIDs[animationSlot] = animationEntry;
	}
	else
	{
		data->animationIDs.Push(animationEntry);
	}

	if (!surfaceSkin)
	{
		GrowTo(data->skinIDs, skinSlot, FTextureID(0));
		if (skinSlot < data->skinIDs.Size())
		{
			data->skinIDs[skinSlot] = skin;
		}
		else
		{
			data->skinIDs.Push(skin);
		}
	}

	if (!(mobj->flags9 & MF9_DECOUPLEDANIMATIONS) && !OverridesAnything(data))
	{
		mobj->HasModel = uint8_t(data->flags);
		data->Destroy();
		mobj->modelData = nullptr;
	}
}

namespace
{

int ModelInt(VMValue* param, int paramCount, int index, int fallback)
{
	return index < paramCount ? param[index].i : fallback;
}

FName ModelName(VMValue* param, int paramCount, int index)
{
	return FName(ENamedName(ModelInt(param, paramCount, index, NAME_None)));
}

FString ModelString(VMValue* param, int paramCount, int index)
{
	if (index >= paramCount || param[index].a == nullptr)
	{
		return FString();
	}
	return *static_cast<const FString*>(param[index].a);
}

double ModelFloat(VMValue* param, int paramCount, int index, double fallback)
{
	return index < paramCount ? param[index].f : fallback;
}

int AnimationNative(VMValue* param, int paramCount, double ticFraction)
{
	VELMOR_NATIVE_SELF(AActor);
	SetAnimation(self, ModelName(param, paramCount, 1), ModelFloat(param, paramCount, 2, -1),
		ModelInt(param, paramCount, 3, -1), ModelInt(param, paramCount, 4, -1), ModelInt(param, paramCount, 5, -1),
		ModelInt(param, paramCount, 6, 1), ModelInt(param, paramCount, 7, 0), ticFraction);
	return 0;
}

}

VELMOR_NATIVE(AActor, SetAnimation) { return AnimationNative(param, paramCount, 1.0); }
VELMOR_NATIVE(AActor, SetAnimationUI) { return AnimationNative(param, paramCount, I_GetTimeFrac(GameTicRate)); }

VELMOR_NATIVE(AActor, SetAnimationFrameRate)
{
	VELMOR_NATIVE_SELF(AActor);
	SetAnimationFrameRate(self, ModelFloat(param, paramCount, 1, 0), 1.0);
	return 0;
}

VELMOR_NATIVE(AActor, SetAnimationFrameRateUI)
{
	VELMOR_NATIVE_SELF(AActor);
	SetAnimationFrameRate(self, ModelFloat(param, paramCount, 1, 0), I_GetTimeFrac(GameTicRate));
	return 0;
}

VELMOR_NATIVE(AActor, SetModelFlag)
{
	VELMOR_NATIVE_SELF(AActor);
	SetModelFlag(self, ModelInt(param, paramCount, 1, 0));
	return 0;
}

VELMOR_NATIVE(AActor, ClearModelFlag)
{
	VELMOR_NATIVE_SELF(AActor);
	ClearModelFlag(self, ModelInt(param, paramCount, 1, 0));
	return 0;
}

VELMOR_NATIVE(AActor, ResetModelFlags)
{
	VELMOR_NATIVE_SELF(AActor);
	ResetModelFlags(self);
	return 0;
}

VELMOR_NATIVE(AActor, A_ChangeModel)
{
	const FActionContext context = ActionContext(param, paramCount);
	FModelChange change;
	change.modeldef = ModelName(param, paramCount, 3);
	change.modelindex = ModelInt(param, paramCount, 4, 0);
	change.modelpath = ModelString(param, paramCount, 5);
	change.model = ModelName(param, paramCount, 6);
	change.skinindex = ModelInt(param, paramCount, 7, 0);
	change.skinpath = ModelString(param, paramCount, 8);
	change.skin = ModelName(param, paramCount, 9);
	change.flags = ModelInt(param, paramCount, 10, 0);
	change.generatorindex = ModelInt(param, paramCount, 11, -1);
	change.animationindex = ModelInt(param, paramCount, 12, 0);
	change.animationpath = ModelString(param, paramCount, 13);
	change.animation = ModelName(param, paramCount, 14);
	A_ChangeModel(context.self, context.invoker, context.stateinfo, change);
	return 0;
}
