#pragma once
// What map scripts show on the screen: centred prints and HUD messages. The
// HUD builds them (hud/world_hooks.cpp fills the table at start-up); tests
// put recorders in. Unfilled, nothing is shown.

#include <cstdint>

#include "utility/fstring.h"

class FFont;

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
};
extern FACSPresentationHooks ACSPresentationHooks;
