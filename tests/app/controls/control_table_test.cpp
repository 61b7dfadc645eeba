// The controls as the buttons see them: labels, styles and button sizes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "controls/control_table.h"

namespace
{

TEST(ControlTable, LabelsAndStyles)
{
	using Style = GamepadControlStyle;
	struct Case
	{
		int64_t control;
		const char* label;
		Style style;
	};
	const Case cases[] = {
		{0, "A", Style::gamepad},
		{11, "ST", Style::gamepad},
		{12, "D-Pad", Style::dPad},
		{13, "LMB", Style::gamepad},
		{14, "RMB", Style::gamepad},
		{15, "ESC", Style::keyboard},
		{28, "~", Style::keyboard},
		{42, "Tab", Style::keyboard},
		{55, "\\", Style::keyboard},
		{56, "A", Style::keyboard},
		{66, "\"", Style::keyboard},
		{67, "⏎", Style::keyboard},
		{68, "SHF", Style::keyboard},
		{79, "CTR", Style::keyboard},
		{81, "SPC", Style::keyboard},
		{82, "SFMONO_UP", Style::keyboard},
		{85, "SFMONO_DOWN", Style::keyboard},
		{89, "PGU", Style::keyboard},
		{91, "DEL", Style::keyboard},
		{92, "unk", Style::keyboard},
		{500, "unk", Style::keyboard},
		{INT64_MAX, "unk", Style::keyboard},
		{-1, "unk", Style::gamepad},
		{INT64_MIN, "unk", Style::gamepad},
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(GamepadControlLabel(GamepadControl(c.control)), c.label) << c.control;
		EXPECT_EQ(GamepadControlStyleOf(GamepadControl(c.control)), c.style) << c.control;
	}
}

TEST(ControlTable, ButtonSizesCycleThroughTheirPoints)
{
	EXPECT_EQ(GamepadButtonSizeRawValue(GamepadButtonSize::small), 50);
	EXPECT_EQ(GamepadButtonSizeRawValue(GamepadButtonSize::medium), 80);
	EXPECT_EQ(GamepadButtonSizeRawValue(GamepadButtonSize::large), 120);
	EXPECT_EQ(NextGamepadButtonSize(GamepadButtonSize::small), GamepadButtonSize::medium);
	EXPECT_EQ(NextGamepadButtonSize(GamepadButtonSize::medium), GamepadButtonSize::large);
	EXPECT_EQ(NextGamepadButtonSize(GamepadButtonSize::large), GamepadButtonSize::small);

	const std::pair<double, std::optional<GamepadButtonSize>> raw[] = {{50, GamepadButtonSize::small},
		{80, GamepadButtonSize::medium}, {120, GamepadButtonSize::large}, {100, std::nullopt}, {0, std::nullopt},
		{-80, std::nullopt}, {std::nan(""), std::nullopt}, {INFINITY, std::nullopt}};
	for (const auto& [points, size] : raw)
		EXPECT_EQ(GamepadButtonSizeFromRawValue(points), size) << points;

	EXPECT_EQ(GamepadButtonPictureName(GamepadButtonType::gamepad), "button");
	EXPECT_EQ(GamepadButtonPictureName(GamepadButtonType::keyboard), "kb-button");
}

}
