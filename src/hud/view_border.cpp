// The border around a reduced view and beside a narrow status bar, and the
// bevelled frame of the game's border pieces, for the status bar and for
// scripts (_Screen.DrawFrame).

#include "hud/view_border.h"

#include "console/cvars.h"
#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/screen_geometry.h"
#include "draw2d/video.h"
#include "hud/status_bar.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "scripting/vm/errors.h"
#include "scripting/vm/natives.h"
#include "world/viewpoint.h"

namespace
{

FGameTexture* BorderPiece(const FString& name)
{
	return name.IsEmpty() ? nullptr : TexMan.FindGameTexture(name.GetChars(), TexUse_Graphic, TexLookup_AnyUseType);
}

int PieceWidth(const FGameTexture* piece)
{
	return piece != nullptr ? int(piece->GetDisplayWidth()) : 0;
}

int PieceHeight(const FGameTexture* piece)
{
	return piece != nullptr ? int(piece->GetDisplayHeight()) : 0;
}

void FillWithPiece(F2DDrawer* drawer, FGameTexture* piece, int left, int top, int right, int bottom, int origin)
{
	if (piece != nullptr && right > left && bottom > top)
	{
		drawer->AddFlatFill(left, top, right, bottom, piece, origin, 1.0, PalEntry(0xffffffffu), STYLE_Normal);
	}
}

// Flat fills of the classic mode start their tiling at each piece's own
// corner: a bevel strip tiled from the screen's origin would show a cut
// through its gradient instead of its edge.
constexpr int LocalOrigin = 1;
constexpr int ClassicLocalOrigin = -2;

} // namespace

FTextureID GetBorderTexture(const FLevelLocals* level)
{
	if (level != nullptr && level->info != nullptr && level->info->BorderTexture.IsNotEmpty())
	{
		const FTextureID own =
			TexMan.CheckForTexture(level->info->BorderTexture.GetChars(), TexUse_Flat, TexLookup_AnyUseType);
		if (own.isValid())
		{
			return own;
		}
	}
	return TexMan.CheckForTexture(gameinfo.borderFlat.GetChars(), TexUse_Flat, TexLookup_AnyUseType);
}

void V_DrawFrame(F2DDrawer* drawer, int left, int top, int width, int height, bool classicScaling)
{
	if (drawer == nullptr)
	{
		return;
	}
	const BorderDef& border = gameinfo.Border;
	FGameTexture* topPiece = BorderPiece(border.t);
	FGameTexture* bottomPiece = BorderPiece(border.b);
	FGameTexture* leftPiece = BorderPiece(border.l);
	FGameTexture* rightPiece = BorderPiece(border.r);
	FGameTexture* corners[4] = {BorderPiece(border.tl), BorderPiece(border.tr), BorderPiece(border.bl),
		BorderPiece(border.br)};
	const int right = left + width;
	const int bottom = top + height;

	if (classicScaling)
	{
		const float scaleX = drawer->GetClassicFlatScalarWidth();
		const float scaleY = drawer->GetClassicFlatScalarHeight();
		auto scaledWidth = [scaleX](const FGameTexture* piece) { return int(PieceWidth(piece) / scaleX); };
		auto scaledHeight = [scaleY](const FGameTexture* piece) { return int(PieceHeight(piece) / scaleY); };
		FillWithPiece(drawer, topPiece, left, top - scaledHeight(topPiece), right, top, ClassicLocalOrigin);
		FillWithPiece(drawer, bottomPiece, left, bottom, right, bottom + scaledHeight(bottomPiece), ClassicLocalOrigin);
		FillWithPiece(drawer, leftPiece, left - scaledWidth(leftPiece), top, left, bottom, ClassicLocalOrigin);
		FillWithPiece(drawer, rightPiece, right, top, right + scaledWidth(rightPiece), bottom, ClassicLocalOrigin);
		FillWithPiece(drawer, corners[0], left - scaledWidth(corners[0]), top - scaledHeight(corners[0]), left, top,
			ClassicLocalOrigin);
		FillWithPiece(drawer, corners[1], right, top - scaledHeight(corners[1]), right + scaledWidth(corners[1]), top,
			ClassicLocalOrigin);
		FillWithPiece(drawer, corners[2], left - scaledWidth(corners[2]), bottom, left,
			bottom + scaledHeight(corners[2]), ClassicLocalOrigin);
		FillWithPiece(drawer, corners[3], right, bottom, right + scaledWidth(corners[3]),
			bottom + scaledHeight(corners[3]), ClassicLocalOrigin);
		return;
	}

	FillWithPiece(drawer, topPiece, left, top - PieceHeight(topPiece), right, top, LocalOrigin);
	FillWithPiece(drawer, bottomPiece, left, bottom, right, bottom + PieceHeight(bottomPiece), LocalOrigin);
	FillWithPiece(drawer, leftPiece, left - PieceWidth(leftPiece), top, left, bottom, LocalOrigin);
	FillWithPiece(drawer, rightPiece, right, top, right + PieceWidth(rightPiece), bottom, LocalOrigin);
	const int offset = border.offset;
	const int cornerX[4] = {left - offset, right, left - offset, right};
	const int cornerY[4] = {top - offset, top - offset, bottom, bottom};
	for (int corner = 0; corner < 4; corner++)
	{
		if (corners[corner] != nullptr)
		{
			// The corner pictures' own offsets must not move them off the
			// frame.
			DrawTexture(drawer, corners[corner], cornerX[corner], cornerY[corner], DrawTag_OriginLeft, 0,
				DrawTag_OriginTop, 0, DrawTag_End);
		}
	}
}

void DBaseStatusBar::RefreshViewBorder()
{
	F2DDrawer* drawer = drawer2D;
	if (drawer == nullptr || ViewBlocks >= 10 || ViewWidth >= drawer->GetWidth())
	{
		return;
	}
	const int width = drawer->GetWidth();
	const FTextureID flat = GetBorderTexture(Level);
	const int viewBottom = ViewWindowY + ViewHeight;
	DrawBorder(drawer, flat, 0, 0, width, ViewWindowY);
	DrawBorder(drawer, flat, 0, ViewWindowY, ViewWindowX, viewBottom);
	DrawBorder(drawer, flat, ViewWindowX + ViewWidth, ViewWindowY, width, viewBottom);
	DrawBorder(drawer, flat, 0, viewBottom, width, BarTop);
	V_DrawFrame(drawer, ViewWindowX, ViewWindowY, ViewWidth, ViewHeight, ui_screenborder_classic_scaling);
}

void DBaseStatusBar::RefreshBackground() const
{
	F2DDrawer* drawer = drawer2D;
	if (drawer == nullptr)
	{
		return;
	}
	const int width = drawer->GetWidth();
	const int height = drawer->GetHeight();
	if (BarOriginX == 0 && BarTop == height)
	{
		return;
	}
	const FTextureID flat = GetBorderTexture(Level);
	int left = BarOriginX;
	if (CompleteBorder)
	{
		left = width;
	}
	else if (BarTop < height)
	{
		// One-pixel lines above and below the bar hide the seams that a
		// scaled bar leaves at its edges.
		DrawBorder(drawer, flat, BarOriginX + 1, BarTop, width, BarTop + 1);
		DrawBorder(drawer, flat, BarOriginX + 1, height - 1, width, height);
	}
	if (left < 1)
	{
		return;
	}
	const int rightStart = CompleteBorder ? width : width - BarOriginX;
	DrawBorder(drawer, flat, 0, BarTop, left + 1, height);
	DrawBorder(drawer, flat, rightStart - 1, BarTop, width, height);
	if (ViewBlocks < 10)
	{
		return;
	}
	// The bevel under the view's bottom edge continues beside the bar.
	FGameTexture* bevel = BorderPiece(gameinfo.Border.b);
	if (bevel == nullptr)
	{
		return;
	}
	if (ui_screenborder_classic_scaling)
	{
		const int bevelHeight = int((bevel->GetDisplayHeight() + 0.5) / drawer->GetClassicFlatScalarHeight());
		FillWithPiece(drawer, bevel, 0, BarTop, left, BarTop + bevelHeight, ClassicLocalOrigin);
		FillWithPiece(drawer, bevel, rightStart, BarTop, width, BarTop + bevelHeight, ClassicLocalOrigin);
		return;
	}
	const int bevelHeight = int(bevel->GetDisplayHeight() + 0.5);
	FillWithPiece(drawer, bevel, 0, BarTop, left, BarTop + bevelHeight, LocalOrigin);
	FillWithPiece(drawer, bevel, rightStart, BarTop, width, BarTop + bevelHeight, LocalOrigin);
}

namespace
{

void ScreenDrawFrameDirect(int left, int top, int width, int height)
{
	F2DDrawer* drawer = drawer2D != nullptr ? drawer2D : &screenDrawer;
	if (!drawer->inFrame)
	{
		ThrowAbortException(X_OTHER, "Attempt to draw to screen outside a draw function");
	}
	V_DrawFrame(drawer, left, top, width, height, false);
}

} // namespace

VELMOR_NATIVE_DIRECT(_Screen, DrawFrame, ScreenDrawFrameDirect)
{
	ScreenDrawFrameDirect(param[0].i, param[1].i, param[2].i, param[3].i);
	return 0;
}
