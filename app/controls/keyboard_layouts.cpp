#include "controls/keyboard_layouts.h"

namespace
{

// Upright keys, and the sized and pictured ones.
std::shared_ptr<KeyboardKey> Key(const char* label, int code)
{
	return std::make_shared<EmulatorKeyboardKey>(label, code, KeySize::standard, false);
}

std::shared_ptr<KeyboardKey> Key(const char* label, int code, KeySize size, bool modifier,
	std::optional<std::string> image, std::optional<std::string> selectedImage = std::nullopt)
{
	return std::make_shared<EmulatorKeyboardKey>(label, code, size, modifier, std::move(image), std::move(selectedImage));
}

std::shared_ptr<KeyboardKey> Spacer()
{
	return std::make_shared<SpacerKey>(KeySize::standard);
}

// The bottom row of both layers of the left half.
KeyboardRow LeftBottomRow()
{
	return {Key("SHIFT", 42, KeySize::standard, true, "shift", "shift.fill"),
		Key("Fn", AlternateLayerKeyCode, KeySize::standard, false, "fn"),
		Key("CTRL", 29, KeySize::standard, true, "control"), Key("Space", 57, KeySize::wide, false, std::nullopt)};
}

}

std::shared_ptr<EmulatorKeyboardViewModel> leftKeyboardModel()
{
	KeyboardRows keys = {
		{Key("1", 2), Key("2", 3), Key("3", 4), Key("4", 5), Key("5", 6)},
		{Key("q", 16), Key("w", 17), Key("e", 18), Key("r", 19), Key("t", 20)},
		{Key("a", 30), Key("s", 31), Key("d", 32), Key("f", 33), Key("g", 34)},
		{Key("z", 44), Key("x", 45), Key("c", 46), Key("v", 47), Key("b", 48)},
		LeftBottomRow(),
	};
	KeyboardRows alternate = {
		{Key("ESC", 1, KeySize::standard, false, "escape"), std::make_shared<SliderKey>(KeySize::standard)},
		{Key("F1", 59), Key("F2", 60), Key("F3", 61), Key("F4", 62), Key("F5", 63)},
		{Key("-", 12), Key("=", 13), Key("/", 53), Key("[", 26), Key("]", 27)},
		// The tilde types through the grave key, the colon through a code of
		// its own.
		{Key(";", 39), Key("~", 41), Key(":", 146)},
		LeftBottomRow(),
	};
	return std::make_shared<EmulatorKeyboardViewModel>(std::move(keys), std::move(alternate));
}

std::shared_ptr<EmulatorKeyboardViewModel> rightKeyboardModel()
{
	KeyboardRows keys = {
		{Key("6", 7), Key("7", 8), Key("8", 9), Key("9", 10), Key("0", 11)},
		{Key("y", 21), Key("u", 22), Key("i", 23), Key("o", 24), Key("p", 25)},
		{Key("h", 35), Key("j", 36), Key("k", 37), Key("l", 38), Key("'", 40)},
		{Key("n", 49), Key("m", 50), Key(",", 51), Key(".", 52),
			Key("BKSPC", 14, KeySize::standard, false, "delete.left", "delete.left.fill")},
		{Key("Alt", 56, KeySize::standard, true, "alt"),
			Key("tab", 15, KeySize::standard, false, "arrow.right.to.line"),
			Key("RETURN", 28, KeySize::wide, false, std::nullopt)},
	};
	// The arrows' labels are the emoji forms: arrow and variation selector.
	KeyboardRows alternate = {
		{Key("F6", 64), Key("F7", 65), Key("F8", 66), Key("F9", 67), Key("F10", 68)},
		{Key("PAGEUP", 201, KeySize::standard, false, "arrow.up.doc"),
			Key("HOME", 199, KeySize::standard, false, "house"),
			Key("INS", 210, KeySize::standard, false, "text.insert"), Key("END", 207),
			Key("PAGEDWN", 209, KeySize::standard, false, "arrow.down.doc")},
		{Key("F11", 87), Key("\u2B06\uFE0F", 200, KeySize::standard, false, "arrow.up"), Spacer(), Spacer(),
			Key("F12", 88)},
		{Key("\u2B05\uFE0F", 203, KeySize::standard, false, "arrow.left"),
			Key("\u2B07\uFE0F", 208, KeySize::standard, false, "arrow.down"),
			Key("\u27A1\uFE0F", 205, KeySize::standard, false, "arrow.right"), Spacer(),
			Key("DEL", 211, KeySize::standard, false, "clear", "clear.fill")},
		{Key("RETURN", 28, KeySize::wide, false, std::nullopt)},
	};
	return std::make_shared<EmulatorKeyboardViewModel>(std::move(keys), std::move(alternate));
}
