#include "launcher/screens/screen_parts.h"

namespace screen
{

Color red()
{
	return ColorFor(ColoredAttribute::Value::red);
}

Color orange()
{
	return ColorFor(ColoredAttribute::Value::orange);
}

Color yellow()
{
	return ColorFor(ColoredAttribute::Value::yellow);
}

Color green()
{
	return ColorFor(ColoredAttribute::Value::green);
}

Color cyan()
{
	return ColorFor(ColoredAttribute::Value::cyan);
}

Color blue()
{
	return ColorFor(ColoredAttribute::Value::blue);
}

Color purple()
{
	return ColorFor(ColoredAttribute::Value::purple);
}

Color gray()
{
	return ColorFor(ColoredAttribute::Value::gray);
}

Color white()
{
	return ColorFor(ColoredAttribute::Value::white);
}

Color darkChip()
{
	return {0.2, 0.2, 0.2, 1};
}

Font launcherFont(double pointSize)
{
	return Font::named(ColoredText::defaultFontName, pointSize);
}

}

#include "shared/file_category.h"

Color ScreenColor(const CategoryColor& color)
{
	return {color.red, color.green, color.blue, color.opacity};
}
