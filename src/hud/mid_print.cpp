#include "hud/mid_print.h"

void C_MidPrint(FFont*, const char*, bool)
{
	// The message layer arrives with the HUD messages.
}
