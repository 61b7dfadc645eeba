// The animation arithmetic of models and what an actor's own animations
// ask of the model definitions and formats: base frames, the frame ranges
// and rates of named animations, and the poses blended from.

#include "models/models.h"

#include <algorithm>
#include <cmath>

#include "utility/clock.h"
#include "world/actor.h"

namespace
{

// Floats per stored joint: translation, rotation, scaling.
constexpr unsigned FloatsPerJoint = 10;

FModel* ModelAt(int id)
{
	return id >= 0 && unsigned(id) < ModelList.Size() ? ModelList[unsigned(id)] : nullptr;
}

DActorModelData::ModelAnimFramePrecalculatedIQM ToActorPose(const ModelAnimFrame& frame)
{
	DActorModelData::ModelAnimFramePrecalculatedIQM pose;
	if (const auto* bones = std::get_if<ModelAnimFramePrecalculatedIQM>(&frame))
	{
		for (const TRS& bone : bones->precalcBones)
		{
			const float values[FloatsPerJoint] = { bone.translation.X, bone.translation.Y, bone.translation.Z,
				bone.rotation.X, bone.rotation.Y, bone.rotation.Z, bone.rotation.W, bone.scaling.X, bone.scaling.Y,
				bone.scaling.Z };
			for (float value : values)
			{
				pose.boneData.Push(value);
			}
		}
	}
	return pose;
}

} // namespace

// The actor's stored previous animation frame in the form the models
// blend from.
ModelAnimFrame FromActorFrame(const DActorModelData::ModelAnimFrame& stored)
{
	if (const auto* interp = std::get_if<DActorModelData::ModelAnimFrameInterp>(&stored))
	{
		ModelAnimFrameInterp frame;
		frame.inter = interp->inter;
		frame.frame1 = interp->frame1;
		frame.frame2 = interp->frame2;
		return frame;
	}
	if (const auto* pose = std::get_if<DActorModelData::ModelAnimFramePrecalculatedIQM>(&stored))
	{
		ModelAnimFramePrecalculatedIQM bones;
		const unsigned joints = pose->boneData.Size() / FloatsPerJoint;
		bones.precalcBones.Resize(joints);
		for (unsigned j = 0; j < joints; j++)
		{
			const float* f = &pose->boneData[j * FloatsPerJoint];
			TRS& bone = bones.precalcBones[j];
			bone.translation = TVector3<float>(f[0], f[1], f[2]);
			bone.rotation = FVector4(f[3], f[4], f[5], f[6]);
			bone.scaling = TVector3<float>(f[7], f[8], f[9]);
		}
		return bones;
	}
	return std::monostate();
}

double getCurrentFrame(const DActorModelData::ModelAnim& anim, double tic, bool* looped)
{
	if (anim.framerate <= 0)
	{
		return anim.startFrame;
	}
	const double frame = ((tic - anim.startTic) / GameTicRate) * anim.framerate;
	const double duration = double(anim.lastFrame) - anim.startFrame;
	if ((anim.flags & MODELANIM_LOOP) && frame >= duration)
	{
		if (looped != nullptr)
		{
			*looped = true;
		}
		const double loopLength = double(anim.lastFrame) - anim.loopFrame;
		// A loop of no length holds its one frame.
		if (!(loopLength > 0))
		{
			return anim.loopFrame;
		}
		return std::fmod(frame - duration, loopLength) + anim.loopFrame;
	}
	return anim.startFrame + std::min(frame, duration);
}

void calcFrame(const DActorModelData::ModelAnim& anim, double tic, ModelAnimFrameInterp& inter)
{
	bool looped = false;
	double frame = getCurrentFrame(anim, tic, &looped);
	// A frame past the int range (a wild frame rate or clock) shows the
	// last one.
	if (!(std::fabs(frame) < 2147483647.0))
	{
		frame = anim.lastFrame;
	}
	inter.inter = float(frame - std::floor(frame));
	inter.frame1 = int(std::floor(frame));
	inter.frame2 = int(std::ceil(frame));
	const int base = looped ? anim.loopFrame : int(anim.startFrame);
	if (inter.frame1 < base)
	{
		inter.frame1 = anim.lastFrame;
	}
	if (inter.frame2 > anim.lastFrame)
	{
		inter.frame2 = base;
	}
}

void calcFrames(const DActorModelData::ModelAnim& curAnim, double tic, ModelAnimFrameInterp& to, float& inter)
{
	if (tic < curAnim.startTic && curAnim.switchOffset > 0)
	{
		inter = float((tic - (curAnim.startTic - curAnim.switchOffset)) / curAnim.switchOffset);
		calcFrame(curAnim, curAnim.startTic, to);
	}
	else
	{
		inter = -1;
		calcFrame(curAnim, tic, to);
	}
}

bool ModelBaseFrame(const PClass* cls, int* modelID, int* animationID)
{
	auto found = BaseModelFrameMap.find(cls);
	if (found == BaseModelFrameMap.end())
	{
		return false;
	}
	const FSpriteModelFrame& base = found->second;
	*modelID = base.modelIDs.Size() > 0 ? base.modelIDs[0] : -1;
	*animationID = base.animationIDs.Size() > 0 ? base.animationIDs[0] : -1;
	return true;
}

bool IsModelIndex(int id)
{
	return ModelAt(id) != nullptr;
}

int ModelAnimationFirstFrame(int id, FName animation)
{
	FModel* model = ModelAt(id);
	return model != nullptr ? model->FindFirstFrame(animation) : -1;
}

int ModelAnimationLastFrame(int id, FName animation)
{
	FModel* model = ModelAt(id);
	return model != nullptr ? model->FindLastFrame(animation) : -1;
}

double ModelAnimationFramerate(int id, FName animation)
{
	FModel* model = ModelAt(id);
	return model != nullptr ? model->FindFramerate(animation) : 0;
}

DActorModelData::ModelAnimFrameInterp ActorAnimationFrame(const DActorModelData::ModelAnim& animation, double tic)
{
	ModelAnimFrameInterp frame;
	calcFrame(animation, tic, frame);
	DActorModelData::ModelAnimFrameInterp out;
	out.inter = frame.inter;
	out.frame1 = frame.frame1;
	out.frame2 = frame.frame2;
	return out;
}

DActorModelData::ModelAnimFramePrecalculatedIQM PrecalculateActorPose(int id, const DActorModelData::ModelAnim& animation,
	const DActorModelData::ModelAnimFrame& previous, double tic)
{
	FModel* model = ModelAt(id);
	if (model == nullptr)
	{
		return {};
	}
	ModelAnimFrameInterp to;
	float inter = -1;
	calcFrames(animation, tic, to, inter);
	return ToActorPose(model->PrecalculateFrame(FromActorFrame(previous), to, inter, model->AttachAnimationData()));
}
