#pragma once
// The 2D drawer: a list of draw commands that one frame collects and the
// renderer plays back. Each Add* appends one command; a drawer can be
// subclassed to watch the commands as they come in.

#include <string>
#include <vector>

#include "utility/palette_entry.h"
#include "utility/render_style.h"
#include "textures/textures.h"

class FFont;
class FGameTexture;

// The draw tags of a text, character or texture command, already parsed.
struct DrawParms
{
	// Destination size; negative means the natural size.
	double targetWidth = -1;
	double targetHeight = -1;
	double opacity = 1;
	// Virtual screen size; 0 means real pixels.
	int virtualWidth = 0;
	int virtualHeight = 0;
	bool masked = true;
	bool preserveAspect = false;
	PalEntry overlayColor = 0;
	// What the status bar hands on with its textures and characters.
	double scaleX = 1;
	double scaleY = 1;
	// Degrees counter-clockwise about the drawing position.
	double rotation = 0;
	// A colour multiplied into the image; opaque white leaves it unchanged.
	PalEntry color = 0xffffffff;
	int translation = 0;
	ERenderStyle style = STYLE_Translucent;
	// Width of the image's left part that is drawn; negative draws it whole.
	double clipWidth = -1;
	// A rectangle in real pixels outside which nothing is drawn.
	bool clipped = false;
	int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
};

struct F2DCommand
{
	enum EType
	{
		FlatFill,
		ColorQuad,
		Text,
		Texture,
	};

	EType type = ColorQuad;
	// Fills and quads: the rectangle in real pixels (right and bottom exclusive).
	int left = 0, top = 0, right = 0, bottom = 0;
	PalEntry color = 0;
	// Flat fills.
	FGameTexture* flat = nullptr;
	int localOrigin = 0;
	double flatScale = 1;
	ERenderStyle style = STYLE_Normal;
	// Colour quads.
	FRenderStyle renderStyle;
	bool prepend = false;
	// Text, characters and textures.
	double x = 0, y = 0;
	FFont* font = nullptr;
	int colorRange = 0;
	std::u32string text;
	FTextureID texture;
	bool animate = false;
	DrawParms parms;
};

class F2DDrawer
{
public:
	F2DDrawer() = default;
	F2DDrawer(int width, int height) : width(width), height(height) {}
	virtual ~F2DDrawer() = default;

	int GetWidth() const { return width; }
	int GetHeight() const { return height; }
	void SetSize(int newWidth, int newHeight)
	{
		width = newWidth;
		height = newHeight;
	}

	// The frame's 2D pass: the drawer is locked between Begin and End, and
	// the script drawing functions refuse to draw while it is not, since
	// commands added outside a pass would show up in the next frame at the
	// wrong time or never.
	void Begin() { locked = true; }
	void End() { locked = false; }
	bool IsLocked() const { return locked; }

	virtual void AddFlatFill(int left, int top, int right, int bottom, FGameTexture* flat, int localOrigin,
		double flatScale, PalEntry color, ERenderStyle style);
	// A `style` of null means the normal translucent blend.
	virtual void AddColorOnlyQuad(int x, int y, int quadWidth, int quadHeight, PalEntry color,
		FRenderStyle* style = nullptr, bool prepend = false);
	// A text or a single character (DrawText and DrawChar).
	virtual void AddString(FFont* font, int colorRange, double x, double y, std::u32string text,
		const DrawParms& parms);
	virtual void AddTexture(FTextureID texture, bool animate, double x, double y, const DrawParms& parms);

	// The commands of the frame so far, in order.
	const std::vector<F2DCommand>& Commands() const { return commands; }
	void Clear() { commands.clear(); }

protected:
	std::vector<F2DCommand> commands;
	int width = 0;
	int height = 0;
	bool locked = false;
};
