#include "hud/chat.h"

#include "console/events.h"

int chatmodeon = 0;

bool CT_Responder(event_t* event)
{
	// While chatting, keys are text and go nowhere else; the line editor
	// itself arrives with the HUD's chat display.
	return chatmodeon != 0 && (event->type == EV_KeyDown || event->type == EV_KeyUp);
}
