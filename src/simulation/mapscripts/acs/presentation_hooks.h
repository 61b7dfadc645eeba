#pragma once
// What map scripts show on the screen: centred prints, HUD messages and
// slideshows. The HUD builds the messages (hud/world_hooks.cpp fills those
// entries at start-up), the game flow the slideshows
// (game/flow/world_hooks.cpp); tests put recorders in. Unfilled, nothing is
// shown.

#include <cstdint>

#include "utility/fstring.h"
#include "utility/name.h"

class FFont;
struct FLevelLocals;

// One HUD message as a script asked for it, every value resolved.
struct FACSHudMessage
{
	enum EKind : int
	{
		Plain,
		FadeOut,
		TypeOnFadeOut,
		FadeInOut,
	};

	EKind kind = Plain;
	FFont* font = nullptr;
	FString text;
	float x = 0, y = 0;
	int hudWidth = 0, hudHeight = 0;
	int color = 0;
	float holdTime = 0;
	float typeOnTime = 0, fadeInTime = 0, fadeOutTime = 0;
	float alpha = 1;
	int clipLeft = 0, clipTop = 0, clipWidth = 0, clipHeight = 0;
	bool clipWrap = true;
	int wrapWidth = 0;
	int visibility = 0;
	bool noWrap = false;
	// The alpha applies to the whole message, not only to its fades.
	bool setAlpha = false;
	bool additive = false;
	uint32_t id = 0;
	int layer = 0;
};

struct FACSPresentationHooks
{
	void (*MidPrint)(FFont* font, const char* text, bool bold) = nullptr;
	void (*HudMessage)(const FACSHudMessage& message) = nullptr;
	// The named slideshow (none: the level's own) shown as an intermission
	// that the game enters in the given state.
	void (*StartSlideshow)(FLevelLocals* level, FName slideshow, int state) = nullptr;
};
extern FACSPresentationHooks ACSPresentationHooks;
