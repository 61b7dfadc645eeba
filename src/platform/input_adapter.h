#pragma once
// The one object through which the application's touch controls, its
// on-screen keyboard and physical game controllers reach the engine. Keys
// are GUI-aware: while the engine's interface captures input they become GUI
// key and character events. Controller-style controls always post plain
// keys on the pad key codes.

#include <cstdint>
#include <set>

// One key of the on-screen keyboard: its engine scan code and its label.
struct KeyCoded
{
	int keyCode = 0;
	const char* keyLabel = nullptr;
};

// Name of the on-screen keyboard's escape button.
constexpr const char* EmulatorKeyboardEscButtonName = "MENU";

// The overlay's control identifiers; the application's stored button layouts
// hold these values as plain 64-bit integers, so any value may come back.
// 0 to 11 are gamepad buttons, 12 the D-pad, 13 and 14 the mouse buttons,
// 15 to 91 keyboard keys.
enum GamepadControl : int64_t
{
	GamepadControlA = 0,
	GamepadControlDPad = 12,
	GamepadControlFirstKey = 15,
	GamepadControlLastKnown = 91,
};

// Elements of a physical controller's extended gamepad profile.
enum class GamepadElement
{
	ButtonA,
	ButtonB,
	ButtonX,
	ButtonY,
	LeftShoulder,
	RightShoulder,
	RightTrigger,
	LeftTrigger,
	DPadUp,
	DPadDown,
	DPadLeft,
	DPadRight,
	ButtonOptions,
	ButtonMenu,
	LeftThumbstickButton,
	RightThumbstickButton,
	// Anything else the profile reports (the sticks themselves, for one).
	Other,
};

// The on-screen d-pad's cell in its 3 x 3 grid, row by row from top left;
// the centre also means no finger on the pad.
enum DPadDirection : int
{
	DPadUpLeft = 0,
	DPadUp = 1,
	DPadUpRight = 2,
	DPadLeft = 3,
	DPadCentre = 4,
	DPadRight = 5,
	DPadDownLeft = 6,
	DPadDown = 7,
	DPadDownRight = 8,
};

class IOSUtils
{
public:
	static IOSUtils& shared();

	// Scan code to lower-case character, 47 keys.
	static int asciiForScanCode(int code);
	// The key (pad key, mouse button or scan code) an overlay control posts;
	// 0 for one that posts nothing.
	static int keyForControl(intptr_t control);
	// The pad key a controller element posts; 0 for one that posts none.
	static int keyForElement(GamepadElement element);

	void keyDownInternal(intptr_t code, const char* label);
	void keyUpInternal(intptr_t code);
	void keyDown(const KeyCoded& key);
	void keyUp(const KeyCoded& key);
	void mouseMove(double x, double y);
	void handleLeftThumbstickDirectionalInput(intptr_t direction, bool pressed);
	void handleGameControl(intptr_t control, bool pressed);
	void handleGameControllerInput(GamepadElement element, bool pressed);
	void handleOverlayDPad(intptr_t direction);
	void handleGamepadWithJoyButton(intptr_t button, bool pressed);
	void handleOverlayButtonName(const char* name, bool pressed);
	void handleLeftMouseButton(bool pressed);
	bool isModifierEnabled(const KeyCoded& key) const;
	void modifierPressed(const KeyCoded& key, bool enable);

private:
	std::set<intptr_t> modifiersPressed;
};
