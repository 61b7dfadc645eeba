#pragma once
// The controls a touch layout can hold, as the on-screen buttons see them:
// each GamepadControl value's label and style, and the sizes and pictures of
// a button. The keys a control posts are the platform adapter's business.

#include <optional>
#include <string>

#include "platform/input_adapter.h"

// A control's look: a round gamepad button, the D-pad, or a keyboard key.
enum class GamepadControlStyle
{
	gamepad,
	dPad,
	keyboard,
};

// The label of a control; "unk" for a value outside 0..91. The four arrow
// keys have "SFMONO_" names, which a button shows as an arrow.
std::string GamepadControlLabel(GamepadControl control);
// 12 is the D-pad; values above 14, known or not, are keyboard-style.
GamepadControlStyle GamepadControlStyleOf(GamepadControl control);

// Button sizes in points, in the order the size button cycles through them.
enum class GamepadButtonSize
{
	small,
	medium,
	large,
};
double GamepadButtonSizeRawValue(GamepadButtonSize size);
// None for any value but 50, 80 and 120.
std::optional<GamepadButtonSize> GamepadButtonSizeFromRawValue(double points);
// After large comes small again.
GamepadButtonSize NextGamepadButtonSize(GamepadButtonSize size);

// The picture a button is drawn with.
enum class GamepadButtonType
{
	gamepad,
	keyboard,
};
// "button" or "kb-button"; a pressed button shows the name with "-pressed".
std::string GamepadButtonPictureName(GamepadButtonType type);

// Where a button is used: playing on the overlay, being placed in the layout
// editor, or offered in the pickers that add controls.
enum class GamepadButtonTypeOperationMode
{
	normal,
	arranging,
	adding,
};
