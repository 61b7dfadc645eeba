#pragma once
// The background of the status screen between two levels: a picture, the
// episode map's animations and its "you are here" spots, read from a text
// script or a JSON animation definition that the level information names.

#include <cstdint>

#include "objects/object.h"
#include "textures/textures.h"
#include "utility/fstring.h"
#include "utility/tarray.h"

class FScanner;

// Kind of an anim in its low 3 bits; the condition bits a text script adds.
enum : int32_t
{
	ANIM_ALWAYS = 0,
	ANIM_PIC = 1,
	ANIM_TIMED = 2,
	ANIM_STOPPED = 3,
	ANIM_TYPE = 7,

	ANIM_IFVISITED = 8,
	ANIM_IFNOTVISITED = 16,
	ANIM_IFENTERING = 32,
	ANIM_IFNOTENTERING = 64,
	ANIM_IFLEAVING = 128,
	ANIM_IFNOTLEAVING = 256,
	ANIM_IFTRAVELLING = 512,
	ANIM_IFNOTTRAVELLING = 1024,
	ANIM_CONDITION = ~ANIM_TYPE,
};

// Frame type bits of the JSON format.
enum : uint32_t
{
	FRAME_STOP = 1,
	FRAME_FIXED = 2,
	FRAME_RANDOM = 4,
	FRAME_RANDOM_START = 0x1000,
};

class DInterBackground : public DObject
{
	DECLARE_CLASS(DInterBackground, DObject)

public:
	struct yahpt_t
	{
		int32_t x = 0;
		int32_t y = 0;
		FString level;
	};

	struct condition_t
	{
		int32_t condition = 0;
		int32_t param = 0;
	};

	struct frame_t
	{
		FTextureID image;
		uint32_t type = 0;
		int32_t duration = 0;
		int32_t maxduration = 0;
	};

	struct in_anim_t
	{
		int32_t type = 0;
		int32_t period = 0;
		int32_t x = 0;
		int32_t y = 0;
		bool once = false;
		TArray<frame_t> frames;
		TArray<condition_t> conditions;
		int32_t next_tic = 0;
		int32_t current = -1;
		FString level;
		FString level2;
	};

	struct layer_t
	{
		TArray<in_anim_t> anims;
		TArray<condition_t> conditions;
	};

	// The names of the level change's finished and next maps; the page's
	// level is one of them.
	DInterBackground(const char* currentMap = "", const char* nextMap = "");

	bool LoadBackground(bool isenterpic);
	void updateAnimatedBack();
	void drawBackground(int state, bool drawsplat, bool snl_pointeron);
	bool IsUsingMusic() const { return music.IsNotEmpty(); }

	TArray<yahpt_t> spots;
	TArray<layer_t> layers;
	int32_t anim_clock = 0;
	TArray<FTextureID> pointers;
	FTextureID splat;
	FTextureID background;
	FString current;
	FString next;
	int32_t screen_w = -1;
	int32_t screen_h = -1;
	bool tile = false;
	FString music;

private:
	// Returns whether the script asked for no automatic start of the map.
	bool ParseTextScript(FScanner& sc);
	void ParseJsonAnimation(const FString& lumpName);
	bool CheckAnimCondition(const in_anim_t& anim, bool entering) const;
	bool CheckConditions(const TArray<condition_t>& conditions, bool entering) const;
	void DrawOnSpot(const yahpt_t& spot, const FTextureID* pictures, unsigned count) const;
	void StartFrame(in_anim_t& anim, bool first);

	double virtualWidth = 320;
	double virtualHeight = 200;
};

// Seconds of a JSON frame time in tics, rounded to nearest; a positive time
// never rounds to nothing.
int32_t InterlevelSecondsToTics(double seconds);
