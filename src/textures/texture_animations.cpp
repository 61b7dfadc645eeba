// Flat and wall animations: the list with its index by base texture, the
// binary ANIMATED lump, the per-frame advance that redirects texture ids,
// and animations that objects run on their own clocks.

#include <algorithm>
#include <cstring>
#include <new>

#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "textures/fire_texture.h"
#include "textures/game_hooks.h"
#include "textures/texture_animator.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/random.h"

CVAR(Bool, debuganimated, false, 0)

FTextureAnimator texAnimator;
TextureGameHooks textureGameHooks;

namespace
{
FRandom pr_animatepictures("AnimatePics");

// Definition times are tics of 1/35 s.
constexpr double MillisecondsPerTic = 1000.0 / 35;
} // namespace

int TextureGameType()
{
	return textureGameHooks.GameType != nullptr ? textureGameHooks.GameType() : 0;
}

FTextureAnimator::~FTextureAnimator()
{
	for (FSwitchDef* def : mSwitchDefs)
	{
		free(def);
	}
}

void FAnimDef::SetSwitchTime(uint64_t mstime)
{
	const FAnimFrame& frame = Frames[bDiscrete ? CurFrame : 0];
	SwitchTime = mstime + frame.SpeedMin;
	if (frame.SpeedRange != 0)
	{
		SwitchTime += pr_animatepictures.GenRand32() % frame.SpeedRange;
	}
}

FAnimDef* FTextureAnimator::AddAnim(FAnimDef& anim)
{
	if (const int32_t* index = mAnimationIndices.CheckKey(anim.BasePic.GetIndex()))
	{
		mAnimations[unsigned(*index)] = anim;
		return &mAnimations[unsigned(*index)];
	}
	mAnimationIndices[anim.BasePic.GetIndex()] = int32_t(mAnimations.Size());
	mAnimations.Push(anim);
	return &mAnimations.Last();
}

FAnimDef* FTextureAnimator::AddSimpleAnim(FTextureID picnum, int animcount, uint32_t speedmin, uint32_t speedrange)
{
	if (animcount < 1 || animcount > 65535 || !TexMan.AreTexturesCompatible(picnum, picnum + (animcount - 1)))
	{
		return nullptr;
	}
	FAnimDef anim;
	anim.BasePic = picnum;
	anim.NumFrames = uint16_t(animcount);
	anim.AnimType = FAnimDef::ANIM_Forward;
	anim.bDiscrete = false;
	anim.Frames = static_cast<FAnimDef::FAnimFrame*>(ImageMemory.Alloc(sizeof(FAnimDef::FAnimFrame)));
	anim.Frames[0] = { speedmin, speedrange, picnum };
	return AddAnim(anim);
}

FAnimDef* FTextureAnimator::AddComplexAnim(FTextureID picnum, const TArray<FAnimDef::FAnimFrame>& frames)
{
	FAnimDef anim;
	anim.BasePic = picnum;
	anim.NumFrames = uint16_t(std::min(frames.Size(), 65535u));
	anim.AnimType = FAnimDef::ANIM_Forward;
	anim.bDiscrete = true;
	anim.Frames = static_cast<FAnimDef::FAnimFrame*>(ImageMemory.Alloc(sizeof(FAnimDef::FAnimFrame) * anim.NumFrames));
	memcpy(static_cast<void*>(anim.Frames), frames.Data(), sizeof(FAnimDef::FAnimFrame) * anim.NumFrames);
	return AddAnim(anim);
}

void FTextureAnimator::InitAnimated()
{
	const int lumpnum = fileSystem.CheckNumForName("ANIMATED");
	if (lumpnum == -1)
	{
		return;
	}
	const FileSys::FileData data = fileSystem.ReadFile(lumpnum);
	const uint8_t* bytes = data.bytes();
	const size_t size = data.size();
	constexpr size_t RecordSize = 23;
	for (size_t at = 0;; at += RecordSize)
	{
		if (at < size && bytes[at] == 255)
		{
			break;
		}
		if (at + RecordSize > size)
		{
			I_Error("Tried to read past end of ANIMATED lump.");
		}
		const uint8_t* record = bytes + at;
		const bool wall = (record[0] & 1) != 0;
		const ETextureType use = wall ? TexUse_Wall : TexUse_Flat;
		char lastName[10] = {};
		char firstName[10] = {};
		memcpy(lastName, record + 1, 9);
		memcpy(firstName, record + 10, 9);
		FTextureID pic1 = TexMan.CheckForTexture(firstName, use, TEXMAN_Overridable);
		FTextureID pic2 = TexMan.CheckForTexture(lastName, use, TEXMAN_Overridable);
		if (!pic1.Exists() || !pic2.Exists())
		{
			continue;
		}
		FGameTexture* tex1 = TexMan.GetGameTexture(pic1);
		FGameTexture* tex2 = TexMan.GetGameTexture(pic2);
		if (wall)
		{
			for (FGameTexture* texture : { tex1, tex2 })
			{
				if (texture == nullptr) continue;
				if ((record[0] & 2) == 0) texture->SetFlags(GTex_NoDecals);
				else texture->ClearFlags(GTex_NoDecals);
			}
		}
		const uint32_t speed = uint32_t(record[19]) | uint32_t(record[20]) << 8 | uint32_t(record[21]) << 16 |
			uint32_t(record[22]) << 24;
		if (speed > 65535 && tex1 != nullptr)
		{
			// A speed no animation uses marks a warping texture.
			if (tex1->GetWarpKind() == 0)
			{
				tex1->SetWarpKind(2);
			}
			continue;
		}
		if (tex1 == nullptr || tex2 == nullptr || tex1->GetUseType() != tex2->GetUseType())
		{
			continue;
		}
		if (debuganimated)
		{
			const int lump1 = tex1->GetTexture() != nullptr ? tex1->GetTexture()->GetSourceLump() : -1;
			const int lump2 = tex2->GetTexture() != nullptr ? tex2->GetTexture()->GetSourceLump() : -1;
			Printf("Defining animation '%s' (texture %d, lump %d, file %d) to '%s' (texture %d, lump %d, file %d)\n",
				tex1->GetName().GetChars(), pic1.GetIndex(), lump1, fileSystem.GetFileContainer(lump1),
				tex2->GetName().GetChars(), pic2.GetIndex(), lump2, fileSystem.GetFileContainer(lump2));
		}
		if (pic1 == pic2)
		{
			Printf("Animation %s in ANIMATED has only one frame\n", firstName);
			continue;
		}
		uint8_t type = FAnimDef::ANIM_Forward;
		if (pic1.GetIndex() > pic2.GetIndex())
		{
			std::swap(pic1, pic2);
			type = FAnimDef::ANIM_Backward;
		}
		const uint32_t time = uint32_t(uint64_t(speed) * 1000 / 35);
		FAnimDef* anim = AddSimpleAnim(pic1, pic2.GetIndex() - pic1.GetIndex() + 1, time);
		if (anim != nullptr)
		{
			anim->AnimType = type;
		}
	}
}

void FTextureAnimator::FixAnimations()
{
	for (FAnimDef& anim : mAnimations)
	{
		if (anim.bDiscrete)
		{
			continue;
		}
		const FGameTexture* base = TexMan.GetGameTexture(anim.BasePic);
		if (base == nullptr)
		{
			continue;
		}
		const bool noDecals = (base->GetFlags() & GTex_NoDecals) != 0;
		for (int j = 0; j < anim.NumFrames; j++)
		{
			if (FGameTexture* texture = TexMan.GetGameTexture(anim.BasePic + j))
			{
				if (noDecals) texture->SetFlags(GTex_NoDecals);
				else texture->ClearFlags(GTex_NoDecals);
			}
		}
	}
}

void FTextureAnimator::AdvanceFrame(uint16_t& frame, uint8_t& type, int numFrames)
{
	if (numFrames <= 0)
	{
		return;
	}
	switch (type)
	{
	default:
	case FAnimDef::ANIM_Forward:
		frame = uint16_t((frame + 1) % numFrames);
		break;
	case FAnimDef::ANIM_Backward:
		frame = uint16_t(frame == 0 ? numFrames - 1 : frame - 1);
		break;
	case FAnimDef::ANIM_Random:
		// A single frame has nothing else to show.
		if (numFrames >= 2)
		{
			uint32_t next = pr_animatepictures.GenRand32() % uint32_t(numFrames - 1);
			if (next == frame) next++;
			frame = uint16_t(next % uint32_t(numFrames));
		}
		break;
	case FAnimDef::ANIM_OscillateUp:
		frame = uint16_t(std::min(frame + 1, numFrames - 1));
		if (frame >= numFrames - 1) type = FAnimDef::ANIM_OscillateDown;
		break;
	case FAnimDef::ANIM_OscillateDown:
		frame = uint16_t(frame == 0 ? 0 : frame - 1);
		if (frame == 0) type = FAnimDef::ANIM_OscillateUp;
		break;
	}
}

void FTextureAnimator::UpdateAnimations(uint64_t mstime)
{
	for (FireTextureEntry& fire : mFireTextures)
	{
		if (fire.SwitchTime == 0)
		{
			fire.SwitchTime = mstime + fire.Duration;
		}
		else if (fire.SwitchTime <= mstime)
		{
			static_cast<FireTexture*>(fire.texture->GetTexture())->Update();
			fire.SwitchTime = mstime + fire.Duration;
			fire.texture->CleanHardwareData();
			fire.texture->SetSoftwareTexture(nullptr);
		}
	}
	for (FAnimDef& anim : mAnimations)
	{
		if (anim.SwitchTime == 0)
		{
			anim.SetSwitchTime(mstime);
		}
		else if (anim.SwitchTime <= mstime)
		{
			AdvanceFrame(anim.CurFrame, anim.AnimType, anim.NumFrames);
			anim.SetSwitchTime(mstime);
		}
		if (anim.bDiscrete)
		{
			TexMan.SetTranslation(anim.BasePic, anim.Frames[anim.CurFrame].FramePic);
		}
		else
		{
			for (int j = 0; j < anim.NumFrames; j++)
			{
				TexMan.SetTranslation(anim.BasePic + j, anim.BasePic + (j + anim.CurFrame) % anim.NumFrames);
			}
		}
	}
}

bool FTextureAnimator::InitStandaloneAnimation(FStandaloneAnimation& animInfo, FTextureID tex, uint32_t curTic)
{
	animInfo.ok = false;
	const int32_t* index = mAnimationIndices.CheckKey(tex.GetIndex());
	if (index == nullptr)
	{
		return false;
	}
	const FAnimDef& anim = mAnimations[unsigned(*index)];
	animInfo.ok = true;
	animInfo.AnimIndex = uint32_t(*index);
	animInfo.CurFrame = 0;
	animInfo.AnimType = anim.AnimType == FAnimDef::ANIM_OscillateDown ? uint8_t(FAnimDef::ANIM_OscillateUp) : anim.AnimType;
	const FAnimDef::FAnimFrame& frame = anim.Frames[0];
	const uint32_t extra = frame.SpeedRange != 0 ? pr_animatepictures.GenRand32() % frame.SpeedRange : 0;
	animInfo.SwitchTic = curTic + (frame.SpeedMin + extra) / MillisecondsPerTic;
	return true;
}

FTextureID FTextureAnimator::UpdateStandaloneAnimation(FStandaloneAnimation& animInfo, double curTic)
{
	if (!animInfo.ok || animInfo.AnimIndex >= mAnimations.Size())
	{
		return FTextureID(0);
	}
	const FAnimDef& anim = mAnimations[animInfo.AnimIndex];
	// A frame of no time counts as one tic, and one call steps through at
	// most the whole animation once: a long pause must not make it spin.
	for (int steps = 0; curTic >= animInfo.SwitchTic && steps < anim.NumFrames; steps++)
	{
		AdvanceFrame(animInfo.CurFrame, animInfo.AnimType, anim.NumFrames);
		const FAnimDef::FAnimFrame& frame = anim.Frames[anim.bDiscrete ? animInfo.CurFrame : 0];
		const uint32_t extra = frame.SpeedRange != 0 ? pr_animatepictures.GenRand32() % frame.SpeedRange : 0;
		animInfo.SwitchTic += std::max(1.0, (frame.SpeedMin + extra) / MillisecondsPerTic);
	}
	if (curTic >= animInfo.SwitchTic)
	{
		animInfo.SwitchTic = curTic + 1;
	}
	return anim.bDiscrete ? anim.Frames[animInfo.CurFrame].FramePic : anim.BasePic + animInfo.CurFrame;
}

void FTextureAnimator::DeleteAll()
{
	for (FireTextureEntry& fire : mFireTextures)
	{
		fire.texture->CleanHardwareData();
	}
	mFireTextures.Clear();
	mAnimations.Clear();
	mAnimationIndices.Clear();
	for (FSwitchDef* def : mSwitchDefs)
	{
		free(def);
	}
	mSwitchDefs.Clear();
	mAnimatedDoors.Clear();
}
