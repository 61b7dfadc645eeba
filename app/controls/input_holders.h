#pragma once
// The application's input state that the engine bridge reads each frame: the
// on-screen stick and the aiming deltas of touch drags, a controller's right
// stick and the gyroscope.

#include <cstdint>
#include <string_view>

// The on-screen stick, written by the stick view; the bridge keeps the
// direction keys it last posted in buttonState.
struct JoystickInputHolder
{
	float axisX = 0;
	float axisY = 0;
	uint8_t buttonState = 0;

	static JoystickInputHolder& shared();
};

// Look deltas, written by touch-drag aiming (or a controller's right stick)
// and by gyroscope aiming. A delta is the current value, not a sum: the
// engine applies it on every input pass until its writer replaces or clears
// it, and narrows it to 32 bits as it reads.
struct MouseInputHolder
{
	int64_t deltaX = 0;
	int64_t deltaY = 0;
	int64_t gyroDeltaX = 0;
	int64_t gyroDeltaY = 0;

	// The overlay's answer to a drag on the aim area of (dx, dy) points: each
	// whole point, rounded away from zero, times the aim sensitivity,
	// truncated; a fraction of a point still moves the view.
	void setTouchAimDeltas(float dx, float dy, float sensitivity);
	// The finger rested or lifted.
	void clearTouchAimDeltas();

	static MouseInputHolder& shared();
};

// One axis of a touch drag as a look delta (see setTouchAimDeltas). Within
// the 32 bits the engine reads; 0 when the product is no number.
int64_t TouchAimDelta(float points, float sensitivity);

// The name of the notification posted on the default centre after every
// recognised game-controller input, so the on-screen keyboard can hide.
struct VLMNotificationName
{
	static constexpr std::string_view gameControllerDidInput = "gameControllerDidInput";
};
