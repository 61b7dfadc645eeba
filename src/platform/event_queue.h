#pragma once
// The event queue: a ring of 128 input events that every input source posts
// into and that the main loop drains once a pass.

#include "console/events.h"

// Joystick buttons get the keys from 264 on; buttons 128 and up would run
// into the keys of the hats and axes from 392, so they post nothing.
constexpr int JoystickButtonKeys = 128;

// Queues a copy of the event, unless the post-event hook consumes it or the
// ring is full (the event is then dropped and counted).
void D_PostEvent(event_t* event);
// Queues mouse motion as one event, scaled by m_sensitivity_x/_y and
// flipped by invertmousex/invertmouse; nothing when both come out 0.
void PostMouseMove(int dx, int dy);
// Takes the oldest queued event; false when the ring is empty.
bool D_NextEvent(event_t& event);
// Discards the GUI key-down and character events at the front of the queue,
// up to and including the first character.
void D_RemoveNextCharEvent();

// Events dropped because the ring was full, since process start.
unsigned D_DroppedEventCount();
// Empties the ring (and the drop count), as at process start. For tests.
void D_ClearEvents();
