#include "controls/control_table.h"

#include <iterator>

namespace
{

// By control value; stored layouts keep these numbers, so the order is fixed.
const char* const Labels[] = {"A", "B", "X", "Y", "L", "R", "LT", "RT", "LS", "RS", "SL", "ST", "D-Pad", "LMB",
	"RMB", "ESC", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "~", "1", "2", "3",
	"4", "5", "6", "7", "8", "9", "0", "-", "=", "BSP", "Tab", "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P",
	"[", "]", "\\", "A", "S", "D", "F", "G", "H", "J", "K", "L", ";", "\"", "⏎", "SHF", "Z", "X", "C", "V", "B",
	"N", "M", ",", ".", "/", "CTR", "ALT", "SPC", "SFMONO_UP", "SFMONO_LEFT", "SFMONO_RIGHT", "SFMONO_DOWN", "HME",
	"INS", "END", "PGU", "PGD", "DEL"};
static_assert(std::size(Labels) == GamepadControlLastKnown + 1, "one label per control");

constexpr int64_t LastGamepadStyleControl = 14;

}

std::string GamepadControlLabel(GamepadControl control)
{
	if (control < 0 || control > GamepadControlLastKnown)
		return "unk";
	return Labels[control];
}

GamepadControlStyle GamepadControlStyleOf(GamepadControl control)
{
	if (control == GamepadControlDPad)
		return GamepadControlStyle::dPad;
	return control > LastGamepadStyleControl ? GamepadControlStyle::keyboard : GamepadControlStyle::gamepad;
}

double GamepadButtonSizeRawValue(GamepadButtonSize size)
{
	switch (size)
	{
	case GamepadButtonSize::small: return 50;
	case GamepadButtonSize::large: return 120;
	case GamepadButtonSize::medium: break;
	}
	return 80;
}

std::optional<GamepadButtonSize> GamepadButtonSizeFromRawValue(double points)
{
	for (GamepadButtonSize size : {GamepadButtonSize::small, GamepadButtonSize::medium, GamepadButtonSize::large})
	{
		if (GamepadButtonSizeRawValue(size) == points)
			return size;
	}
	return std::nullopt;
}

GamepadButtonSize NextGamepadButtonSize(GamepadButtonSize size)
{
	switch (size)
	{
	case GamepadButtonSize::small: return GamepadButtonSize::medium;
	case GamepadButtonSize::medium: return GamepadButtonSize::large;
	case GamepadButtonSize::large: break;
	}
	return GamepadButtonSize::small;
}

std::string GamepadButtonPictureName(GamepadButtonType type)
{
	return type == GamepadButtonType::keyboard ? "kb-button" : "button";
}
