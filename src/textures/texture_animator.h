#pragma once
// Textures that change over time or on use: flat and wall animations (the
// binary ANIMATED lump and the text ANIMDEFS lumps), switches and animated
// doors, procedural fire textures, and what else ANIMDEFS declares (camera
// and canvas textures, warping, sky offsets). Animations redirect texture
// ids through the texture manager each displayed frame; the animated
// textures keep their own ids.

#include <cstdint>

#include "common/audio/sound/sound_engine.h"
#include "textures/textures.h"
#include "utility/name.h"
#include "utility/tarray.h"

class FScanner;
class FSerializer;
class FGameTexture;

struct FAnimDef
{
	enum
	{
		ANIM_Forward = 0,
		ANIM_Backward = 1,
		ANIM_OscillateUp = 2,
		ANIM_OscillateDown = 3,
		ANIM_Random = 4,
	};

	struct FAnimFrame
	{
		uint32_t SpeedMin;
		uint32_t SpeedRange;
		FTextureID FramePic;
	};

	FTextureID BasePic;
	uint16_t NumFrames = 0;
	uint16_t CurFrame = 0;
	uint8_t AnimType = ANIM_Forward;
	// The frames are a picture list; otherwise a range of neighbouring ids.
	bool bDiscrete = false;
	// Time of the next frame change; 0 until the animation starts.
	uint64_t SwitchTime = 0;
	// In the image arena. A range has one frame whose times apply to every
	// step.
	FAnimFrame* Frames = nullptr;

	void SetSwitchTime(uint64_t mstime);
};

// An animation one object runs on its own clock (particles, sprites).
struct FStandaloneAnimation
{
	double SwitchTic = 0;
	uint32_t AnimIndex = 0;
	uint16_t CurFrame = 0;
	bool ok = false;
	uint8_t AnimType = 0;
};

// One switch state: the frames shown after the texture it starts from.
struct FSwitchDef
{
	struct frame
	{
		// Tics.
		uint16_t TimeMin;
		// 0 for a fixed time, otherwise max - min + 1.
		uint16_t TimeRnd;
		FTextureID Texture;
	};

	FTextureID PreTexture;
	// The on state of a switch points to its off state and back.
	FSwitchDef* PairDef = nullptr;
	uint16_t NumFrames = 0;
	bool QuestPanel = false;
	FSoundID Sound;
	frame* frames = nullptr;
};

struct FDoorAnimation
{
	FTextureID BaseTexture;
	// In the image arena.
	FTextureID* TextureFrames = nullptr;
	int NumTextureFrames = 0;
	FName OpenSound;
	FName CloseSound;
};

class FTextureAnimator
{
public:
	FTextureAnimator() = default;
	~FTextureAnimator();
	FTextureAnimator(const FTextureAnimator&) = delete;
	FTextureAnimator& operator=(const FTextureAnimator&) = delete;

	// The start-up steps, in the order the game runs them after the texture
	// manager is filled, and the shut-down step.
	void DeleteAll();
	void InitAnimated();
	void InitAnimDefs();
	void FixAnimations();
	void InitSwitchList();

	FAnimDef* AddAnim(FAnimDef& anim);
	// Null when the ids do not form a range of one kind within one file.
	FAnimDef* AddSimpleAnim(FTextureID picnum, int animcount, uint32_t speedmin, uint32_t speedrange = 0);
	FAnimDef* AddComplexAnim(FTextureID picnum, const TArray<FAnimDef::FAnimFrame>& frames);

	// Advances every animation and fire texture to the time (milliseconds
	// since the first frame) and pushes the redirections.
	void UpdateAnimations(uint64_t mstime);

	bool InitStandaloneAnimation(FStandaloneAnimation& animInfo, FTextureID tex, uint32_t curTic);
	// The texture to draw now; 0 for a record that is not valid.
	FTextureID UpdateStandaloneAnimation(FStandaloneAnimation& animInfo, double curTic);

	FSwitchDef* FindSwitch(FTextureID texture);
	FDoorAnimation* FindAnimatedDoor(FTextureID picnum);
	void AddSwitchPair(FSwitchDef* def1, FSwitchDef* def2);

	unsigned NumAnimations() const { return mAnimations.Size(); }
	FAnimDef& GetAnimation(unsigned index) { return mAnimations[index]; }
	unsigned NumSwitches() const { return mSwitchDefs.Size(); }
	FSwitchDef* GetSwitch(unsigned index) const { return mSwitchDefs[index]; }
	unsigned NumAnimatedDoors() const { return mAnimatedDoors.Size(); }
	unsigned NumFireTextures() const { return mFireTextures.Size(); }

private:
	struct FireTextureEntry
	{
		uint32_t Duration;
		uint64_t SwitchTime;
		FGameTexture* texture;
	};

	void ParseAnim(FScanner& sc, ETextureType usetype);
	FAnimDef* ParseRangeAnim(FScanner& sc, FTextureID picnum, ETextureType usetype, bool missing);
	void ParsePicAnim(FScanner& sc, FTextureID picnum, ETextureType usetype, bool missing,
		TArray<FAnimDef::FAnimFrame>& frames);
	void ParseTime(FScanner& sc, uint32_t& min, uint32_t& max);
	FTextureID ParseFramenum(FScanner& sc, FTextureID basepicnum, ETextureType usetype, bool allowMissing);
	void ParseWarp(FScanner& sc);
	void ParseCameraTexture(FScanner& sc);
	void ParseFireTexture(FScanner& sc);
	void ProcessSwitchDef(FScanner& sc);
	FSwitchDef* ParseSwitchDef(FScanner& sc, bool ignoreBad);
	void ParseAnimatedDoor(FScanner& sc);
	// Advances one animation by one frame by its type's rule.
	static void AdvanceFrame(uint16_t& frame, uint8_t& type, int numFrames);

	TMap<int, int32_t> mAnimationIndices;
	TArray<FAnimDef> mAnimations;
	TArray<FSwitchDef*> mSwitchDefs;
	TArray<FDoorAnimation> mAnimatedDoors;
	TArray<FireTextureEntry> mFireTextures;
};

extern FTextureAnimator texAnimator;

// Door pointers are saved as their door's base texture and found again by
// it; null when no door has that texture any more.
FSerializer& Serialize(FSerializer& arc, const char* key, FDoorAnimation*& value, FDoorAnimation** defval);
