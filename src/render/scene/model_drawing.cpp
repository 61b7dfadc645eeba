// Drawing a model-frame record: the object transform of an actor or a
// weapon layer, the state interpolation or the actor's own animation, the
// per-actor overrides of models, skins and frames, and the bones.

#include "render/scene/model_drawing.h"

#include <cmath>

#include "console/cvars.h"
#include "draw2d/bone_buffer.h"
#include "draw2d/frame_buffer.h"
#include "level/level_locals.h"
#include "models/models.h"
#include "utility/clock.h"
#include "render/scene/model_renderer.h"
#include "render/scene/sprite.h"
#include "simulation/actors/weapon_layers.h"
#include "textures/textures.h"
#include "ui/console_pane.h"
#include "ui/menu/menu.h"
#include "world/actor_flag_bits.h"
#include "world/actor_info.h"
#include "world/player.h"
#include "world/states.h"
#include "world/world_state.h"
#include "world/actor.h"
#include "console/cvar_definitions.h"

CVAR(Bool, gl_interpolate_model_frames, true, Archived)

namespace
{

// The console and a pausing menu stop the clock between tics.
bool TimeRuns()
{
	return ConsoleState != c_down && ConsoleState != c_falling && menuactive != MENU_On;
}

// Whether the level's time freeze holds the actor: actors that ignore it
// run, players with a time freezer of their own run, bots do not.
bool StoppedByFreeze(const AActor* actor)
{
	const FLevelLocals* level = actor->Level;
	if ((actor->flags5 & MF5_NOTIMEFREEZE) || level == nullptr || level->frozenstate == 0)
	{
		return false;
	}
	if (actor->player == nullptr || actor->player->Bot != nullptr)
	{
		return true;
	}
	return (level->frozenstate & 1) && actor->player->timefreezer == 0;
}

FModel* ModelAt(int id)
{
	return id >= 0 && unsigned(id) < ModelList.Size() ? ModelList[unsigned(id)] : nullptr;
}

// The highest weapon layer id looked at for a model.
constexpr int LastModelLayer = 2147483644;

// The state stored just before this one in its class's block, or null for
// the first one.
const FState* PreviousState(const FState* state, AActor* actor)
{
	PClassActor* owner = actor != nullptr ? FState::StaticFindStateOwner(state, actor->GetClass()) : nullptr;
	if (owner == nullptr)
	{
		owner = FState::StaticFindStateOwner(state);
	}
	if (owner == nullptr)
	{
		return nullptr;
	}
	const FStateBlock block = GetOwnedStates(owner);
	return state > block.States ? state - 1 : nullptr;
}

bool SameFrame(const FState* a, const FState* b)
{
	return a->sprite == b->sprite && a->Frame == b->Frame;
}

} // namespace

CalcModelFrameInfo CalcModelFrame(FLevelLocals* level, const FSpriteModelFrame* smf, const FState* curState,
	int curTics, DActorModelData* modelData, AActor* actor, bool is_decoupled, double tic)
{
	CalcModelFrameInfo info;
	info.is_decoupled = is_decoupled;
	if (is_decoupled && actor != nullptr)
	{
		// A class without a base frame draws an empty one from now on.
		smf = &BaseModelFrameMap[actor->GetClass()];
		if (modelData != nullptr && !(modelData->curAnim.flags & MODELANIM_NONE))
		{
			calcFrames(modelData->curAnim, tic, info.decoupled_frame, info.inter);
			info.prev_anim_frame = FromActorFrame(modelData->prevAnim);
			info.has_prev_anim_frame = true;
		}
		else
		{
			info.decoupled_frame.frame1 = info.decoupled_frame.frame2 = -1;
			info.decoupled_frame.inter = -1;
			info.inter = 0;
		}
	}
	info.smf = smf;
	info.modelFlags = smf->getFlags(modelData);

	if (!is_decoupled && curState != nullptr && gl_interpolate_model_frames &&
		!(info.modelFlags & MDL_NOINTERPOLATION))
	{
		const FState* nextState = curState->NextState;
		if (nextState != nullptr && nextState != curState)
		{
			const bool frozen = level != nullptr && level->frozenstate != 0;
			const double fraction = TimeRuns() && !frozen ? I_GetTimeFrac(GameTicRate) : 0;
			if (curState->Tics > 0 && curState->Tics >= curTics)
			{
				info.inter = float((fraction + curState->Tics - curTics) / curState->Tics);
				if (info.modelFlags & MDL_INTERPOLATEDOUBLEDFRAMES)
				{
					const FState* previous = PreviousState(curState, actor);
					if (previous != nullptr && SameFrame(previous, curState))
					{
						info.inter = info.inter * 0.5f + 0.5f;
					}
					if (SameFrame(nextState, curState))
					{
						nextState = nextState->NextState;
						info.inter *= 0.5f;
					}
				}
			}
			if (nextState != nullptr && info.inter != 0 && actor != nullptr)
			{
				DActorModelData* data = LiveModelData(actor);
				const PClass* cls = data != nullptr && data->modelDef != nullptr ? data->modelDef : actor->GetClass();
				info.smfNext = FindModelFrameRaw(GetDefaultByType(cls), cls, unsigned(nextState->sprite),
					unsigned(nextState->Frame), false);
			}
		}
	}

	info.modelsamount = smf->modelsAmount;
	if (modelData != nullptr && modelData->models.Size() > info.modelsamount)
	{
		info.modelsamount = modelData->models.Size();
	}
	return info;
}

bool CalcModelOverrides(int i, const FSpriteModelFrame* smf, DActorModelData* modelData,
	const CalcModelFrameInfo& frameinfo, ModelDrawInfo& drawinfo, bool is_decoupled)
{
	drawinfo = ModelDrawInfo();
	const unsigned slot = unsigned(i);
	const bool inRecord = i >= 0 && i < smf->modelsAmount;
	const FSpriteModelFrame* next = frameinfo.smfNext;
	auto nextFrame = [next](unsigned at) { return next != nullptr && at < next->modelsAmount ? next->modelframes[at] : -1; };

	if (modelData == nullptr)
	{
		if (inRecord)
		{
			drawinfo.modelid = smf->modelIDs[slot];
			drawinfo.animationid = smf->animationIDs[slot];
			drawinfo.modelframe = smf->modelframes[slot];
			drawinfo.modelframenext = nextFrame(slot);
			drawinfo.skinID = smf->skinIDs[slot];
		}
	}
	else
	{
		const DActorModelData::ModelOverride* model = slot < modelData->models.Size() ? &modelData->models[slot] : nullptr;
		if (model != nullptr && model->modelID == -2)
		{
			return false;
		}
		if (model != nullptr && model->modelID >= 0)
		{
			drawinfo.modelid = model->modelID;
		}
		else if (inRecord)
		{
			drawinfo.modelid = smf->modelIDs[slot];
		}

		if (slot < modelData->animationIDs.Size() && modelData->animationIDs[slot].id >= 0)
		{
			drawinfo.animationid = modelData->animationIDs[slot].id;
		}
		else if (inRecord)
		{
			drawinfo.animationid = smf->animationIDs[slot];
		}

		if (!is_decoupled)
		{
			const int generator = slot < modelData->modelFrameGenerators.Size() ? modelData->modelFrameGenerators[slot] : -1;
			// The generator indexes the record's arrays, which may be
			// shorter than the slot count the overrides give.
			if (generator >= 0 && unsigned(generator) < frameinfo.modelsamount && generator < smf->modelsAmount &&
				smf->modelframes[unsigned(generator)] >= 0)
			{
				drawinfo.modelframe = smf->modelframes[unsigned(generator)];
				drawinfo.modelframenext = nextFrame(unsigned(generator));
				if (drawinfo.modelframenext < 0)
				{
					drawinfo.modelframenext = nextFrame(slot);
				}
			}
			else if (inRecord)
			{
				drawinfo.modelframe = smf->modelframes[slot];
				drawinfo.modelframenext = nextFrame(slot);
			}
		}

		if (slot < modelData->skinIDs.Size() && modelData->skinIDs[slot].isValid())
		{
			drawinfo.skinID = modelData->skinIDs[slot];
		}
		else if (inRecord)
		{
			drawinfo.skinID = smf->skinIDs[slot];
		}

		if (model != nullptr && model->surfaceSkinIDs.Size() > 0)
		{
			drawinfo.surfaceSkinIDs.Resize(MD3_MAX_SURFACES);
			for (unsigned s = 0; s < MD3_MAX_SURFACES; s++)
			{
				FTextureID skin = s < model->surfaceSkinIDs.Size() ? model->surfaceSkinIDs[s] : FTextureID(-1);
				if (!skin.isValid())
				{
					const unsigned at = slot * MD3_MAX_SURFACES + s;
					skin = inRecord && at < smf->surfaceskinIDs.Size() ? smf->surfaceskinIDs[at] : FTextureID(0);
				}
				drawinfo.surfaceSkinIDs[s] = skin;
			}
		}
	}
	return drawinfo.modelid >= 0 && unsigned(drawinfo.modelid) < ModelList.Size();
}

const TArray<VSMatrix>* ProcessModelFrame(FModel* animation, bool nextFrame, int, const FSpriteModelFrame*,
	DActorModelData*, const CalcModelFrameInfo& frameinfo, ModelDrawInfo& drawinfo, bool is_decoupled, double)
{
	const TArray<TRS>* animationData = nullptr;
	if (FModel* source = ModelAt(drawinfo.animationid))
	{
		animation = source;
		animationData = animation->AttachAnimationData();
	}
	if (is_decoupled)
	{
		if (frameinfo.decoupled_frame.frame1 < 0)
		{
			return nullptr;
		}
		const ModelAnimFrame none;
		return animation->CalculateBones(frameinfo.has_prev_anim_frame ? frameinfo.prev_anim_frame : none,
			frameinfo.decoupled_frame, frameinfo.inter, animationData);
	}
	ModelAnimFrameInterp frame;
	frame.inter = nextFrame ? frameinfo.inter : -1.0f;
	frame.frame1 = drawinfo.modelframe;
	frame.frame2 = drawinfo.modelframenext;
	return animation->CalculateBones(ModelAnimFrame(), frame, -1.0f, animationData);
}

void RenderFrameModels(FModelRenderer* renderer, FLevelLocals* level, const FSpriteModelFrame* smf,
	const FState* curState, int curTics, FTranslationID translation, AActor* actor)
{
	double tic = level != nullptr ? level->totaltime : 0;
	if (TimeRuns() && (actor == nullptr || (actor->freezetics == 0 && !StoppedByFreeze(actor))))
	{
		tic += I_GetTimeFrac(GameTicRate);
	}
	const bool decoupled = actor != nullptr && (actor->flags9 & MF9_DECOUPLEDANIMATIONS);
	DActorModelData* modelData = LiveModelData(actor);
	const CalcModelFrameInfo info = CalcModelFrame(level, smf, curState, curTics, modelData, actor, decoupled, tic);
	smf = info.smf;

	bool bonesDone = false;
	int boneStart = -1;
	for (unsigned i = 0; i < info.modelsamount; i++)
	{
		ModelDrawInfo drawinfo;
		if (!CalcModelOverrides(int(i), smf, modelData, info, drawinfo, decoupled))
		{
			continue;
		}
		FGameTexture* skin = drawinfo.skinID.GetIndex() >= 1 ? TexMan.GetTranslatedGameTexture(drawinfo.skinID) : nullptr;
		FModel* model = ModelList[unsigned(drawinfo.modelid)];
		model->BuildVertexBuffer(renderer);

		const FTextureID* surfaceSkins = nullptr;
		if (drawinfo.surfaceSkinIDs.Size() > 0)
		{
			surfaceSkins = drawinfo.surfaceSkinIDs.Data();
		}
		else if (i < smf->modelsAmount && smf->surfaceskinIDs.Size() >= (i + 1) * MD3_MAX_SURFACES)
		{
			surfaceSkins = &smf->surfaceskinIDs[i * MD3_MAX_SURFACES];
		}

		const bool single = info.smfNext == nullptr || drawinfo.modelframe == drawinfo.modelframenext;
		if (!bonesDone)
		{
			// Each slot is posed on its own, and its pose goes to the bone
			// buffer: the model it was computed on may be a separate
			// animation model, whose bones the drawn model cannot find by
			// itself. Attachments and an actor's own animation share the
			// first slot's pose.
			const TArray<VSMatrix>* bones =
				ProcessModelFrame(model, !single, int(i), smf, modelData, info, drawinfo, decoupled, tic);
			BoneBuffer* buffer = activeFrameBuffer != nullptr ? activeFrameBuffer->bones : nullptr;
			boneStart = bones != nullptr && buffer != nullptr ? buffer->UploadBones(*bones) : -1;
			bonesDone = decoupled || (info.modelFlags & MDL_MODELSAREATTACHMENTS);
		}
		model->RenderFrame(renderer, skin, drawinfo.modelframe, single ? drawinfo.modelframe : drawinfo.modelframenext,
			single ? -1.0 : double(info.inter), translation, surfaceSkins, boneStart);
	}
}

void RenderModel(FModelRenderer* renderer, float x, float y, float z, FSpriteModelFrame* smf, AActor* actor,
	double ticFrac)
{
	DActorModelData* modelData = LiveModelData(actor);
	const unsigned flags = smf->getFlags(modelData);
	const FTranslationID translation = (flags & MDL_IGNORETRANSLATION) ? FTranslationID() : FTranslationID::fromInt(int(actor->Translation));

	const DRotator angles = DrawnAngles(actor, ticFrac);

	float momentumPitch = 0;
	if (flags & MDL_PITCHFROMMOMENTUM)
	{
		const double vx = actor->Vel.X, vy = actor->Vel.Y, vz = actor->Vel.Z;
		if (vx * vx + vy * vy + vz * vz > 1. / 65536)
		{
			double pitch = std::atan2(vz, std::sqrt(vx * vx + vy * vy)) * (180.0 / M_PI);
			if (std::fabs(vx) > 1. / 65536 || std::fabs(vy) > 1. / 65536)
			{
				if (angles.Yaw.Cos() * vx + angles.Yaw.Sin() * vy < 0)
				{
					pitch = -pitch;
				}
			}
			else
			{
				pitch = std::fabs(pitch);
			}
			momentumPitch = float(pitch);
		}
	}

	float spin = 0;
	const bool spinning = (flags & MDL_ROTATING) && std::fabs(smf->rotationSpeed) > 1e-10f;
	if (spinning)
	{
		const double time = (actor->Level != nullptr ? actor->Level->totaltime : 0) + ticFrac;
		const double turns = time / (200.0 / smf->rotationSpeed);
		spin = float((turns - std::floor(turns)) * 360.0);
	}

	VSMatrix matrix;
	matrix.loadIdentity();
	// Model space has y up.
	matrix.translate(x, z, y);

	float stretch = 1;
	float stretchFactor = 1;
	const float pixelStretch = actor->Level != nullptr ? actor->Level->pixelstretch : 1.2f;
	const bool hasSlot = smf->modelsAmount > 0;
	if (hasSlot)
	{
		FModel* first = ModelAt(smf->modelIDs[0]);
		stretchFactor = (first != nullptr ? first->getAspectFactor(pixelStretch) : 1.0f) / pixelStretch;
	}
	if ((flags & MDL_CORRECTPIXELSTRETCH) && hasSlot)
	{
		stretch = stretchFactor;
		matrix.scale(1, stretch, 1);
	}

	const float yaw = -float(actor->SpriteRotation.Degrees() + angles.Yaw.Degrees());
	float pitch = momentumPitch;
	if (flags & MDL_USEACTORPITCH)
	{
		const float actorPitch = float(angles.Pitch.Degrees());
		pitch += (flags & MDL_BADROTATION) ? actorPitch : -actorPitch;
	}
	const float roll = (flags & MDL_USEACTORROLL) ? -float(angles.Roll.Degrees()) : 0;

	if (flags & MDL_USEROTATIONCENTER)
	{
		matrix.translate(smf->rotationCenterX, smf->rotationCenterZ / stretch, smf->rotationCenterY);
	}
	matrix.rotate(yaw, 0, 1, 0);
	matrix.rotate(pitch, 0, 0, 1);
	matrix.rotate(roll, 1, 0, 0);
	if (flags & MDL_USEROTATIONCENTER)
	{
		matrix.translate(-smf->rotationCenterX, -smf->rotationCenterZ / stretch, -smf->rotationCenterY);
	}

	if (spinning)
	{
		matrix.translate(smf->rotationCenterX, smf->rotationCenterY / stretch, smf->rotationCenterZ);
		matrix.rotate(spin, smf->xrotate, smf->yrotate, smf->zrotate);
		matrix.translate(-smf->rotationCenterX, -smf->rotationCenterY / stretch, -smf->rotationCenterZ);
	}

	const float scaleX = float(actor->Scale.X) * smf->xscale;
	const float scaleY = float(actor->Scale.Y) * smf->zscale;
	const float scaleZ = float(actor->Scale.X) * smf->yscale;
	matrix.scale(scaleX, scaleY, scaleZ);
	matrix.translate(smf->xoffset / smf->xscale, smf->zoffset / (stretch * smf->zscale), smf->yoffset / smf->yscale);
	matrix.rotate(-smf->angleoffset, 0, 1, 0);
	matrix.rotate(smf->pitchoffset, 0, 0, 1);
	matrix.rotate(-smf->rolloffset, 1, 0, 0);

	if (!(flags & MDL_CORRECTPIXELSTRETCH) && hasSlot)
	{
		matrix.scale(1, stretchFactor, 1);
	}

	const bool mirrored = scaleX * scaleY * scaleZ < 0;
	renderer->BeginDrawModel(actor->RenderStyle, int(flags), matrix, mirrored);
	RenderFrameModels(renderer, actor->Level, smf, actor->curstate, actor->tics, translation, actor);
	renderer->EndDrawModel(actor->RenderStyle, int(flags));
}

void RenderHUDModel(FModelRenderer* renderer, DPSprite* psp, const float* translation, const float* rotation,
	const float* rotation_pivot, FSpriteModelFrame* smf)
{
	AActor* owner = psp != nullptr ? psp->GetCaller() : nullptr;
	if (smf == nullptr || owner == nullptr)
	{
		return;
	}
	const unsigned flags = smf->getFlags(LiveModelData(owner));

	VSMatrix matrix = renderer->GetViewToWorldMatrix();

	float fovFactor = 1;
	if (flags & MDL_SCALEWEAPONFOV)
	{
		const double halfFov = players[consoleplayer].DesiredFOV / 2 * (M_PI / 180.0);
		fovFactor = float(1 + cl_scaleweaponfov * (std::tan(halfFov) - 1));
	}

	matrix.scale(smf->xscale, smf->zscale, smf->yscale / fovFactor);
	matrix.translate(smf->xoffset / smf->xscale, smf->zoffset / smf->zscale, smf->yoffset / smf->yscale);
	matrix.translate(rotation_pivot[0], rotation_pivot[1], rotation_pivot[2]);
	matrix.rotate(rotation[0], 0, 1, 0);
	matrix.rotate(rotation[1], 1, 0, 0);
	matrix.rotate(rotation[2], 0, 0, 1);
	matrix.translate(-rotation_pivot[0], -rotation_pivot[1], -rotation_pivot[2]);
	matrix.translate(translation[0], translation[1], translation[2]);
	matrix.rotate(90, 0, 1, 0);
	matrix.rotate(-smf->angleoffset, 0, 1, 0);
	matrix.rotate(smf->pitchoffset, 0, 0, 1);
	matrix.rotate(-smf->rolloffset, 1, 0, 0);

	AActor* camera = players[consoleplayer].camera;
	const FRenderStyle style = camera != nullptr ? camera->RenderStyle : LegacyRenderStyles[STYLE_Normal];
	const bool mirrored = smf->xscale * smf->yscale * smf->zscale < 0;
	FTranslationID layerTranslation = psp->Translation;
	if ((psp->Flags & PSPF_PLAYERTRANSLATED) && psp->Owner != nullptr && psp->Owner->mo != nullptr)
	{
		layerTranslation = FTranslationID::fromInt(int(psp->Owner->mo->Translation));
	}
	FLevelLocals* level = camera != nullptr ? camera->Level : owner->Level;
	renderer->BeginDrawHUDModel(style, matrix, mirrored, int(flags));
	RenderFrameModels(renderer, level, smf, psp->CurState, psp->Tics, layerTranslation, owner);
	renderer->EndDrawHUDModel(style, int(flags));
}

bool IsHUDModelForPlayerAvailable(player_t* player)
{
	if (player == nullptr)
	{
		return false;
	}
	for (DPSprite* layer = static_cast<DPSprite*>(player->psprites); layer != nullptr && layer->ID <= LastModelLayer;
		 layer = layer->GetNext())
	{
		AActor* caller = layer->GetCaller();
		if (caller != nullptr && FindModelFrame(caller, layer->Sprite, layer->Frame, false) != nullptr)
		{
			return true;
		}
	}
	return false;
}
