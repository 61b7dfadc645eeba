#pragma once
// The control options of the launcher that the engine reads while playing.

struct ControlOptionsViewModel
{
	// Factor on the system pointer's relative motion; the launcher's options
	// screen owns the value, 1 until it sets one.
	static float aimSensitivity();
	static void setAimSensitivity(float value);
	// The virtual stick's dead zone in points, on each axis separately,
	// read at every move of the finger; 10 until the screen sets one.
	static float touchJoystickDeadzone();
	static void setTouchJoystickDeadzone(float points);
	// The touch controls' opacity given to a layout migrated from the older
	// single layout; 0.8 until the screen sets one.
	static float touchControlsOpacity();
	static void setTouchControlsOpacity(float value);
	// A haptic tap on touch-button presses and D-pad changes; on until the
	// screen turns it off.
	static bool touchControlHapticFeedback();
	static void setTouchControlHapticFeedback(bool on);
	// The touch overlay may show its one-time guide; on until turned off.
	static bool enableTouchControlsGuideOverlay();
	static void setEnableTouchControlsGuideOverlay(bool on);
	// A finger that presses a touch button lying over the aim area also
	// aims; on until turned off.
	static bool touchButtonDraggingToAim();
	static void setTouchButtonDraggingToAim(bool on);
};
