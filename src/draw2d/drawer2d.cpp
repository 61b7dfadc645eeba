#include "draw2d/drawer2d.h"

#include <utility>

void F2DDrawer::AddFlatFill(int left, int top, int right, int bottom, FGameTexture* flat, int localOrigin,
	double flatScale, PalEntry color, ERenderStyle style)
{
	// A fill without a flat has nothing to draw with.
	if (flat == nullptr || right <= left || bottom <= top)
	{
		return;
	}
	F2DCommand command;
	command.type = F2DCommand::FlatFill;
	command.left = left;
	command.top = top;
	command.right = right;
	command.bottom = bottom;
	command.flat = flat;
	command.localOrigin = localOrigin;
	command.flatScale = flatScale;
	command.color = color;
	command.style = style;
	commands.push_back(std::move(command));
}

void F2DDrawer::AddColorOnlyQuad(int x, int y, int quadWidth, int quadHeight, PalEntry color, FRenderStyle* style,
	bool prepend)
{
	if (quadWidth <= 0 || quadHeight <= 0)
	{
		return;
	}
	F2DCommand command;
	command.type = F2DCommand::ColorQuad;
	command.left = x;
	command.top = y;
	command.right = x + quadWidth;
	command.bottom = y + quadHeight;
	command.color = color;
	command.renderStyle = style != nullptr ? *style : FRenderStyle(STYLEOP_Add, STYLEALPHA_Src, STYLEALPHA_InvSrc);
	command.prepend = prepend;
	if (prepend)
	{
		commands.insert(commands.begin(), std::move(command));
	}
	else
	{
		commands.push_back(std::move(command));
	}
}

void F2DDrawer::AddString(FFont* font, int colorRange, double x, double y, std::u32string text, const DrawParms& parms)
{
	F2DCommand command;
	command.type = F2DCommand::Text;
	command.font = font;
	command.colorRange = colorRange;
	command.x = x;
	command.y = y;
	command.text = std::move(text);
	command.parms = parms;
	commands.push_back(std::move(command));
}

void F2DDrawer::AddTexture(FTextureID texture, bool animate, double x, double y, const DrawParms& parms)
{
	F2DCommand command;
	command.type = F2DCommand::Texture;
	command.texture = texture;
	command.animate = animate;
	command.x = x;
	command.y = y;
	command.parms = parms;
	commands.push_back(std::move(command));
}
