#pragma once
// What a view looks like, by value: colours, fonts and pictures. Fonts and
// pictures are names here; whoever paints the tree decides how they look.

#include <string>

struct Color
{
	double red = 0;
	double green = 0;
	double blue = 0;
	double alpha = 1;

	static constexpr Color black() { return {0, 0, 0, 1}; }
	static constexpr Color white() { return {1, 1, 1, 1}; }
	static constexpr Color clear() { return {0, 0, 0, 0}; }
	// The plain mid gray of uncoloured controls.
	static constexpr Color gray() { return {0.5, 0.5, 0.5, 1}; }
	// The system's own gray, slightly blue.
	static constexpr Color systemGray() { return {142.0 / 255, 142.0 / 255, 147.0 / 255, 1}; }

	constexpr Color withAlpha(double value) const { return {red, green, blue, value}; }
	bool operator==(const Color&) const = default;
};

struct Font
{
	// A font of the application's own by name; empty for the system's.
	std::string name;
	double pointSize = 17;
	bool bold = false;
	// The system's monospaced face (only with an empty name).
	bool monospaced = false;

	static Font named(std::string name, double pointSize) { return {std::move(name), pointSize, false, false}; }
	static Font system(double pointSize) { return {"", pointSize, false, false}; }
	static Font monospacedSystem(double pointSize, bool bold) { return {"", pointSize, bold, true}; }

	bool operator==(const Font&) const = default;
};

struct Image
{
	enum class Kind
	{
		// A picture of the application's own.
		named,
		// One of the system's symbols.
		systemSymbol,
	};

	Kind kind = Kind::named;
	std::string name;
	// A symbol in its own colours rather than in the tint.
	bool multicolor = false;

	static Image named(std::string name) { return {Kind::named, std::move(name), false}; }
	static Image systemSymbol(std::string name, bool multicolor = false)
	{
		return {Kind::systemSymbol, std::move(name), multicolor};
	}

	bool operator==(const Image&) const = default;
};

enum class TextAlignment
{
	left,
	center,
	right,
};
