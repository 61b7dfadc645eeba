#include "game/flow/event_processing.h"

#include <bitset>

#include "console/bindings.h"
#include "console/game_state.h"
#include "platform/event_queue.h"
#include "platform/joysticks.h"
#include "ui/console_input.h"
#include "ui/menu/menu.h"
#include "utility/system_hooks.h"
#include "utility/tarray.h"

namespace
{

bool IsValidKey(int key)
{
	return key >= 0 && key < NUM_KEYS;
}

}

void D_ProcessEvents()
{
	// Keys the game took a press of in this pass: their release waits for
	// the next pass, so a tap between two passes still holds the key for one.
	std::bitset<NUM_KEYS> wentDown;
	TArray<event_t> delayed;
	event_t next;
	while (D_NextEvent(next))
	{
		event_t* event = &next;
		if (event->type == EV_None)
		{
			continue;
		}
		if (event->type == EV_DeviceChange)
		{
			UpdateJoystickMenu(I_UpdateDeviceList());
		}
		if (event->type == EV_KeyUp && IsValidKey(event->data1) && wentDown.test(size_t(event->data1)))
		{
			delayed.Push(*event);
			continue;
		}
		if (gamestate != GS_INTRO)
		{
			if (C_Responder(event) || M_Responder(event))
			{
				continue;
			}
		}
		if (SystemHooks.G_Responder != nullptr && SystemHooks.G_Responder(event) && event->type == EV_KeyDown &&
			IsValidKey(event->data1))
		{
			wentDown.set(size_t(event->data1));
		}
	}
	for (event_t& event : delayed)
	{
		D_PostEvent(&event);
	}
}
