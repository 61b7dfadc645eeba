#include "platform/event_queue.h"

#include "console/bindings.h"
#include "console/cvar_definitions.h"
#include "console/cvars.h"
#include "console/game_state.h"
#include "utility/printf.h"
#include "utility/system_hooks.h"
#include "utility/tarray.h"

namespace
{

constexpr int QueueSize = 128;
constexpr int QueueMask = QueueSize - 1;

event_t Events[QueueSize];
int EventHead = 0;
int EventTail = 0;
unsigned DroppedEvents = 0;

bool IsKeyEvent(const event_t& event)
{
	return event.type == EV_KeyDown || event.type == EV_KeyUp;
}

bool IsValidKey(int key)
{
	return key >= 0 && key < NUM_KEYS;
}

bool ConsumedByHook(event_t* event)
{
	return SystemHooks.DispatchEvent != nullptr && SystemHooks.DispatchEvent(event);
}

void Store(const event_t& event)
{
	// Writing into the last free slot would make head equal tail, and the
	// ring would read as empty with every queued event lost; the newest one
	// is dropped instead.
	if (((EventHead + 1) & QueueMask) == EventTail)
	{
		DroppedEvents++;
		DPrintf(1, "Event queue full: event dropped (%u so far).\n", DroppedEvents);
		return;
	}
	Events[EventHead] = event;
	EventHead = (EventHead + 1) & QueueMask;
}

}

void D_PostEvent(event_t* event)
{
	// Joystick buttons reach codes the key tables do not have; such an event
	// could only index past them later.
	if (IsKeyEvent(*event) && !IsValidKey(event->data1))
	{
		return;
	}
	// One device change already waiting covers any number of them. The
	// newest queued event is the one to compare with: the slot at the head
	// holds whatever was drained from it last.
	if (event->type == EV_DeviceChange && EventHead != EventTail &&
		Events[(EventHead - 1) & QueueMask].type == EV_DeviceChange)
	{
		return;
	}
	if (ConsumedByHook(event))
	{
		return;
	}
	Store(*event);
}

void PostMouseMove(int dx, int dy)
{
	event_t event;
	event.type = EV_Mouse;
	event.x = float(dx) * m_sensitivity_x;
	// Screen y grows downward, the event's grows upward.
	event.y = -(float(dy) * m_sensitivity_y);
	if (invertmousex)
	{
		event.x = -event.x;
	}
	if (invertmouse)
	{
		event.y = -event.y;
	}
	if (event.x == 0 && event.y == 0)
	{
		return;
	}
	if (ConsumedByHook(&event))
	{
		return;
	}
	Store(event);
}

bool D_NextEvent(event_t& event)
{
	if (EventTail == EventHead)
	{
		return false;
	}
	event = Events[EventTail];
	EventTail = (EventTail + 1) & QueueMask;
	return true;
}

void D_RemoveNextCharEvent()
{
	for (int index = EventTail; index != EventHead; index = (index + 1) & QueueMask)
	{
		event_t& event = Events[index];
		if (event.type != EV_GUI_Event)
		{
			return;
		}
		if (event.subtype == EV_GUI_KeyDown)
		{
			event.type = EV_None;
		}
		else if (event.subtype == EV_GUI_Char)
		{
			event.type = EV_None;
			return;
		}
		else
		{
			return;
		}
	}
}

unsigned D_DroppedEventCount()
{
	return DroppedEvents;
}

void D_ClearEvents()
{
	EventHead = EventTail = 0;
	DroppedEvents = 0;
}
