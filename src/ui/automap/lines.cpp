// The automap's line primitives: the background, clipping and drawing of
// map lines in the line style settings, shapes, the grid, the crosshair and
// the subsector outline of the debugging setting.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "level/level_locals.h"
#include "level/nodes/polyobject_bsp.h"
#include "ui/automap/automap.h"

namespace
{

enum
{
	OUT_LEFT = 1,
	OUT_RIGHT = 2,
	OUT_BOTTOM = 4,
	OUT_TOP = 8,
};

// 128-unit grid cells, the size of a blockmap block.
constexpr double GRID_SIZE = 128;

struct Offset
{
	int dx, dy;
};
// The one-pixel neighbourhoods of the smoothed line styles.
constexpr Offset NineOffsets[] = { { -1, -1 }, { 1, -1 }, { 0, -1 }, { -1, 0 }, { 1, 0 }, { 0, 0 }, { -1, 1 }, { 1, 1 },
	{ 0, 1 } };
constexpr Offset FiveOffsets[] = { { 0, -1 }, { -1, 0 }, { 1, 0 }, { 0, 0 }, { 0, 1 } };

int PixelOutCode(int x, int y, int width, int height)
{
	int code = 0;
	if (y < 0) code |= OUT_TOP;
	else if (y >= height) code |= OUT_BOTTOM;
	if (x < 0) code |= OUT_LEFT;
	else if (x >= width) code |= OUT_RIGHT;
	return code;
}

int64_t DivideOrZero(int64_t numerator, int64_t denominator)
{
	return denominator == 0 ? 0 : numerator / denominator;
}

} // namespace

void DAutomap::clearFB(AMColor color)
{
	F2DDrawer* drawer = drawer2D;
	if (drawer == nullptr) return;
	bool drawBack = mapback.isValid() && *am_drawmapback != 0;
	if (*am_drawmapback == 2)
	{
		// The picture belongs to the looks of the custom and Raven sets only.
		drawBack = (*am_customcolors && ModColors.defined) || *am_colorset == 3;
	}
	if (!drawBack || !mapback.isValid())
	{
		drawer->AddColorOnlyQuad(0, 0, frame_w, frame_h, PalEntry(color | 0xff000000u));
		return;
	}
	FGameTexture* background = TexMan.GetGameTexture(mapback);
	if (background == nullptr) return;
	const int tileWidth = int(background->GetDisplayWidth() * float(CleanXfac));
	const int tileHeight = int(background->GetDisplayHeight() * float(CleanYfac));
	// A picture too small to make a one-pixel tile would be tiled without end:
	// the frame gets the plain colour instead.
	if (tileWidth < 1 || tileHeight < 1)
	{
		drawer->AddColorOnlyQuad(0, 0, frame_w, frame_h, PalEntry(color | 0xff000000u));
		return;
	}
	for (int y = int(back_y); y < frame_h; y += tileHeight)
	{
		for (int x = int(back_x); x < frame_w; x += tileWidth)
		{
			DrawTexture(drawer, background, x, y, DrawTag_ScissorBottom, frame_h, DrawTag_OriginTop, 0,
				DrawTag_OriginLeft, 0, DrawTag_TargetWidth, tileWidth, DrawTag_TargetHeight, tileHeight, DrawTag_End);
		}
	}
}

bool DAutomap::clipMline(const mline_t* ml, fline_t* fl)
{
	// Rejected in map units first, so that far lines cost no pixel arithmetic.
	int outcode1 = 0, outcode2 = 0;
	if (ml->a.y > win_y2) outcode1 = OUT_TOP;
	else if (ml->a.y < win_y) outcode1 = OUT_BOTTOM;
	if (ml->b.y > win_y2) outcode2 = OUT_TOP;
	else if (ml->b.y < win_y) outcode2 = OUT_BOTTOM;
	if (outcode1 & outcode2) return false;
	if (ml->a.x < win_x) outcode1 |= OUT_LEFT;
	else if (ml->a.x > win_x2) outcode1 |= OUT_RIGHT;
	if (ml->b.x < win_x) outcode2 |= OUT_LEFT;
	else if (ml->b.x > win_x2) outcode2 |= OUT_RIGHT;
	if (outcode1 & outcode2) return false;

	fl->a.x = int((ml->a.x - win_x) * scale_mtof);
	fl->a.y = int(frame_h - (ml->a.y - win_y) * scale_mtof);
	fl->b.x = int((ml->b.x - win_x) * scale_mtof);
	fl->b.y = int(frame_h - (ml->b.y - win_y) * scale_mtof);

	outcode1 = PixelOutCode(fl->a.x, fl->a.y, frame_w, frame_h);
	outcode2 = PixelOutCode(fl->b.x, fl->b.y, frame_w, frame_h);
	while (outcode1 | outcode2)
	{
		if (outcode1 & outcode2) return false;
		const int outside = outcode1 ? outcode1 : outcode2;
		const int64_t ax = fl->a.x, ay = fl->a.y, bx = fl->b.x, by = fl->b.y;
		int64_t x, y;
		if (outside & OUT_TOP)
		{
			x = ax + DivideOrZero((bx - ax) * ay, ay - by);
			y = 0;
		}
		else if (outside & OUT_BOTTOM)
		{
			x = ax + DivideOrZero((bx - ax) * (ay - frame_h), ay - by);
			y = frame_h - 1;
		}
		else if (outside & OUT_RIGHT)
		{
			y = ay + DivideOrZero((by - ay) * (frame_w - 1 - ax), bx - ax);
			x = frame_w - 1;
		}
		else
		{
			y = ay + DivideOrZero((by - ay) * -ax, bx - ax);
			x = 0;
		}
		if (outside == outcode1)
		{
			fl->a.x = int(x);
			fl->a.y = int(y);
			outcode1 = PixelOutCode(fl->a.x, fl->a.y, frame_w, frame_h);
		}
		else
		{
			fl->b.x = int(x);
			fl->b.y = int(y);
			outcode2 = PixelOutCode(fl->b.x, fl->b.y, frame_w, frame_h);
		}
	}
	return true;
}

void DAutomap::drawMline(const mline_t* ml, AMColor color)
{
	F2DDrawer* drawer = drawer2D;
	fline_t fl;
	if (drawer == nullptr || !clipMline(ml, &fl)) return;
	const double x1 = fl.a.x + frame_x, y1 = fl.a.y + frame_y;
	const double x2 = fl.b.x + frame_x, y2 = fl.b.y + frame_y;
	const int thickness = *am_linethickness;
	const double lineAlpha = *am_linealpha;
	if (*am_lineantialiasing == 0)
	{
		const uint8_t alpha = uint8_t(std::clamp(int(lineAlpha * 255), 0, 255));
		if (thickness >= 2) drawer->AddThickLine(x1, y1, x2, y2, thickness, color, alpha);
		else drawer->AddLine(x1, y1, x2, y2, nullptr, color, alpha);
		return;
	}
	// Smoothed: copies at one-pixel offsets, each fainter, add up to the line.
	const int copies = thickness > 2 ? 3 : 2;
	const uint8_t alpha = uint8_t(std::clamp(int(lineAlpha * 255 / copies), 0, 255));
	if (thickness > 3)
	{
		for (const Offset& o : NineOffsets)
			drawer->AddThickLine(x1 + o.dx, y1 + o.dy, x2 + o.dx, y2 + o.dy, thickness - 2, color, alpha);
	}
	else if (thickness == 3)
	{
		for (const Offset& o : NineOffsets)
			drawer->AddLine(x1 + o.dx, y1 + o.dy, x2 + o.dx, y2 + o.dy, nullptr, color, alpha);
	}
	else
	{
		for (const Offset& o : FiveOffsets)
			drawer->AddLine(x1 + o.dx, y1 + o.dy, x2 + o.dx, y2 + o.dy, nullptr, color, alpha);
	}
}

void DAutomap::drawLineCharacter(const mline_t* lines, int lineCount, double scale, double angle, AMColor color,
	double x, double y)
{
	for (int i = 0; i < lineCount; i++)
	{
		mline_t line = lines[i];
		if (scale != 0)
		{
			line.a.x *= scale;
			line.a.y *= scale;
			line.b.x *= scale;
			line.b.y *= scale;
		}
		if (angle != 0)
		{
			rotate(&line.a.x, &line.a.y, angle);
			rotate(&line.b.x, &line.b.y, angle);
		}
		line.a.x += x;
		line.a.y += y;
		line.b.x += x;
		line.b.y += y;
		drawMline(&line, color);
	}
}

void DAutomap::drawGrid(EAutomapColor colorIndex)
{
	const double originX = Level != nullptr ? Level->blockmap.bmaporgx : 0;
	const double originY = Level != nullptr ? Level->blockmap.bmaporgy : 0;
	// A square round the window covers it however the map turns.
	const double side = std::sqrt(win_w * win_w + win_h * win_h);
	const double left = win_x - (side - win_w) / 2;
	const double right = win_x2 + (side - win_w) / 2;
	const double bottom = win_y - (side - win_h) / 2;
	const double top = win_y2 + (side - win_h) / 2;
	const bool rotating = IsRotating();

	for (double x = originX + std::ceil((left - originX) / GRID_SIZE) * GRID_SIZE; x < right; x += GRID_SIZE)
	{
		mline_t line = { { x, bottom }, { x, top } };
		if (rotating)
		{
			rotatePoint(&line.a.x, &line.a.y);
			rotatePoint(&line.b.x, &line.b.y);
		}
		drawMline(&line, colorIndex);
	}
	for (double y = originY + std::ceil((bottom - originY) / GRID_SIZE) * GRID_SIZE; y < top; y += GRID_SIZE)
	{
		mline_t line = { { left, y }, { right, y } };
		if (rotating)
		{
			rotatePoint(&line.a.x, &line.a.y);
			rotatePoint(&line.b.x, &line.b.y);
		}
		drawMline(&line, colorIndex);
	}
}

void DAutomap::drawCrosshair(AMColor color)
{
	if (drawer2D == nullptr) return;
	drawer2D->AddPixel(frame_w / 2, (frame_h + 1) / 2, color);
}

void DAutomap::drawSeg(const seg_t* seg, AMColor color)
{
	mline_t line = { { seg->v1->fX(), seg->v1->fY() }, { seg->v2->fX(), seg->v2->fY() } };
	RotateIfNeeded(&line.a.x, &line.a.y);
	RotateIfNeeded(&line.b.x, &line.b.y);
	drawMline(&line, color);
}

void DAutomap::drawPolySeg(const FPolySeg* seg, AMColor color)
{
	mline_t line = { { seg->v1.X, seg->v1.Y }, { seg->v2.X, seg->v2.Y } };
	RotateIfNeeded(&line.a.x, &line.a.y);
	RotateIfNeeded(&line.b.x, &line.b.y);
	drawMline(&line, color);
}

void DAutomap::showSS()
{
	const int index = *am_showsubsector;
	if (Level == nullptr || index < 0 || index >= int(Level->subsectors.Size())) return;
	const subsector_t& subsector = Level->subsectors[unsigned(index)];
	for (uint32_t i = 0; i < subsector.numlines; i++)
	{
		drawSeg(&subsector.firstline[i], 0xffffff00u);
	}
	for (const FPolyNode* node = subsector.polys; node != nullptr; node = node->pnext)
	{
		for (const FPolySeg& seg : node->segs) drawPolySeg(&seg, 0xffff0000u);
	}
}

void DAutomap::RotateIfNeeded(double* x, double* y)
{
	if (IsRotating()) rotatePoint(x, y);
}
