#include "game/display/wipes.h"

#include "console/game_state.h"

int D_WipeForFrame(int state, bool canWipe, bool stereoRendering, int configuredType)
{
	if (NoWipe != 0 || !canWipe)
	{
		if (NoWipe > 0)
			NoWipe--;
		wipegamestate = state;
		return wipe_None;
	}
	// The full console and a title level come up without a wipe: both are
	// reached from errors and from the title loop, where a melt would only
	// delay them.
	if (state == wipegamestate || state == GS_FULLCONSOLE || state == GS_TITLELEVEL)
		return wipe_None;
	const int requested = wipegamestate;
	wipegamestate = state;
	// Both eyes of a stereo view would need their own captures.
	if (stereoRendering)
		return wipe_None;
	switch (requested)
	{
	case -4: return wipe_Melt;
	case -3: return wipe_Burn;
	case -2: return wipe_Fade;
	default: return configuredType;
	}
}
