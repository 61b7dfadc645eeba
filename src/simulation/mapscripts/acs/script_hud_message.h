#pragma once
// A map script's HUD message: the record print_pcodes builds from the
// p-code's stack values, every value resolved, and the call that builds the
// message object and attaches it to the status bar.

#include <cstdint>

#include "utility/fstring.h"

class FFont;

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

// Attaches the message to the status bar under its id and layer; without a
// status bar nothing is shown.
void ShowScriptHudMessage(const FACSHudMessage& message);
