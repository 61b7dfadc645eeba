#include "draw2d/placement.h"

#include <algorithm>
#include <cmath>

#include "console/cvars.h"
#include "draw2d/drawer2d.h"
#include "draw2d/screen_geometry.h"
#include "draw2d/texture_access.h"
#include "draw2d/video.h"

namespace
{
// The real-size form behind both entry points: SetTextureParms converts
// within the viewport, the others within the drawer.
void VirtualToReal(double realWidth, double realHeight, double& x, double& y, double& w, double& h,
	double virtualWidth, double virtualHeight, bool anchorBottom, bool handleAspect)
{
	float ratio = handleAspect ? ActiveRatio(int(realWidth), int(realHeight)) : 1.3333334f;
	const int ultrawide = vid_allowtrueultrawide;
	if (ultrawide != -1)
	{
		ratio = std::min(ratio, ultrawide != 0 ? 2.3703704f : 1.7777778f);
	}

	if (ratio > 1.334f)
	{
		const double baseWidth = AspectBaseWidth(ratio);
		const double factor = realWidth * 960 / (baseWidth * virtualWidth);
		const double left = realWidth / 2 + (x - virtualWidth / 2) * factor;
		const double right = realWidth / 2 + (x + w - virtualWidth / 2) * factor;
		x = left;
		w = right - left;
	}
	else
	{
		const double left = x * realWidth / virtualWidth;
		w = (x + w) * realWidth / virtualWidth - left;
		x = left;
	}

	if (ratio < 1.333f)
	{
		const double tallHeight = std::lround((266.6667 / ratio) * 3);
		const double factor = realHeight * 600 / (tallHeight * virtualHeight);
		const double top = realHeight / 2 + (y - virtualHeight / 2) * factor;
		h = realHeight / 2 + (y + h - virtualHeight / 2) * factor - top;
		y = top;
		if (anchorBottom)
		{
			const double multiplier = std::lround((200 / (tallHeight / 3)) * 48);
			y += (realHeight - realHeight * multiplier / 48) * 0.5;
		}
	}
	else
	{
		const double top = y * realHeight / virtualHeight;
		h = (y + h) * realHeight / virtualHeight - top;
		y = top;
	}
}
} // namespace

void VirtualToRealCoords(F2DDrawer* drawer, double& x, double& y, double& w, double& h, double virtualWidth,
	double virtualHeight, bool anchorBottom, bool handleAspect)
{
	VirtualToReal(drawer->GetWidth(), drawer->GetHeight(), x, y, w, h, virtualWidth, virtualHeight, anchorBottom,
		handleAspect);
}

void VirtualToRealCoordsInt(F2DDrawer* drawer, int& x, int& y, int& w, int& h, int virtualWidth, int virtualHeight,
	bool anchorBottom, bool handleAspect)
{
	double realX = x, realY = y, realW = w, realH = h;
	VirtualToRealCoords(drawer, realX, realY, realW, realH, virtualWidth, virtualHeight, anchorBottom, handleAspect);
	x = int(realX + 0.5);
	y = int(realY + 0.5);
	w = int(realX + realW + 0.5) - x;
	h = int(realY + realH + 0.5) - y;
}

void CalcFullscreenScale(DrawParms* parms, double sourceWidth, double sourceHeight, int mode, DoubleRect& rect)
{
	const double viewWidth = parms->viewport.width;
	const double viewHeight = parms->viewport.height;
	rect.left = rect.top = 0;
	if (mode == FSMode_ScaleToScreen)
	{
		rect.width = viewWidth;
		rect.height = viewHeight;
		return;
	}
	// Pictures made for 320x200 and 640x400 were shown on 4:3 screens with
	// tall pixels, so they are as high as 240 and 480 square pixels.
	if (sourceHeight == 200)
	{
		sourceHeight = 240;
	}
	else if (sourceHeight == 400)
	{
		sourceHeight = 480;
	}

	const float screenRatio = ActiveRatio(int(viewWidth), int(viewHeight));
	const double sourceRatio = sourceWidth / sourceHeight;
	const int requested = mode;
	if (mode == FSMode_ScaleToFit43 || mode == FSMode_ScaleToFit43Top || mode == FSMode_ScaleToFit43Bottom)
	{
		if (sourceRatio < 1.4 || sourceRatio <= screenRatio)
		{
			mode = FSMode_ScaleToFit;
		}
		else if (screenRatio > 1.32)
		{
			mode = FSMode_ScaleToFill;
		}
		else
		{
			// A wide picture on a narrow screen: crop it to 4:3, then letterbox.
			const double width43 = sourceHeight * (4.0 / 3.0);
			rect.width = viewWidth * sourceWidth / width43;
			rect.height = float(screenRatio * viewHeight) * 0.75;
			rect.left = (sourceWidth - width43) * (-0.5) * viewWidth / width43;
			if (requested == FSMode_ScaleToFit43Top)
			{
				rect.top = 0;
			}
			else if (requested == FSMode_ScaleToFit43Bottom)
			{
				rect.top = viewHeight - rect.height;
			}
			else
			{
				rect.top = (viewHeight - rect.height) / 2;
			}
			return;
		}
	}

	if (mode == FSMode_ScaleToHeight || (sourceRatio < screenRatio) != (mode == FSMode_ScaleToFill))
	{
		rect.width = sourceRatio * viewWidth / screenRatio;
		rect.height = viewHeight;
		rect.left = (viewWidth - rect.width) / 2;
	}
	else
	{
		rect.width = viewWidth;
		rect.height = float(screenRatio * viewHeight) / sourceRatio;
		if (requested == FSMode_ScaleToFit43Top)
		{
			rect.top = 0;
		}
		else if (requested == FSMode_ScaleToFit43Bottom)
		{
			rect.top = viewHeight - rect.height;
		}
		else
		{
			rect.top = (viewHeight - rect.height) / 2;
		}
	}
}

void GetFullscreenRect(double width, double height, int mode, DoubleRect* rect)
{
	DrawParms parms;
	parms.viewport.width = screenDrawer.GetWidth();
	parms.viewport.height = screenDrawer.GetHeight();
	CalcFullscreenScale(&parms, width, height, mode, *rect);
}

bool SetTextureParms(F2DDrawer* drawer, DrawParms* parms, FGameTexture* texture, double x, double y)
{
	if (texture == nullptr)
	{
		return false;
	}
	const double shownWidth = draw2d::ShownWidth(texture);
	const double shownHeight = draw2d::ShownHeight(texture);
	parms->posX = x;
	parms->posY = y;
	parms->textureWidth = shownWidth;
	parms->textureHeight = shownHeight;
	if (parms->originTop == DrawParmsUnset || parms->textMode)
	{
		parms->originTop = draw2d::DrawOffsetY(texture) / draw2d::TextureScaleY(texture);
	}
	if (parms->originLeft == DrawParmsUnset || parms->textMode)
	{
		parms->originLeft = draw2d::DrawOffsetX(texture) / draw2d::TextureScaleX(texture);
	}
	if (parms->destWidth == DrawParmsUnset || parms->textMode)
	{
		parms->destWidth = shownWidth;
	}
	if (parms->destHeight == DrawParmsUnset || parms->textMode)
	{
		parms->destHeight = shownHeight;
	}
	parms->destWidth *= parms->sizeScaleX;
	parms->destHeight *= parms->sizeScaleY;
	if (parms->mirrorOffsets)
	{
		if (parms->mirrorY) parms->originTop = shownHeight - parms->originTop;
		if (parms->mirrorX) parms->originLeft = shownWidth - parms->originLeft;
	}

	const double viewWidth = parms->viewport.width;
	const double viewHeight = parms->viewport.height;
	switch (parms->placementMode)
	{
	case Placement_Virtual:
		if (parms->fullscreenMode >= 1)
		{
			DoubleRect rect;
			CalcFullscreenScale(parms, parms->virtualWidth, parms->virtualHeight, parms->fullscreenMode, rect);
			const double shift = parms->pin < 0 ? 0 : parms->pin == 0 ? rect.left : rect.left * 2;
			parms->posX = shift + parms->viewport.x + parms->posX * rect.width / parms->virtualWidth;
			parms->posY = rect.top + parms->viewport.y + parms->posY * rect.height / parms->virtualHeight;
			parms->destWidth = rect.width * parms->destWidth / parms->virtualWidth;
			parms->destHeight = rect.height * parms->destHeight / parms->virtualHeight;
			return false;
		}
		break;

	case Placement_CleanScale:
		parms->posX = (x - 160.0) * CleanXfac + viewWidth / 2;
		parms->posY = (y - 100.0) * CleanYfac + viewHeight / 2;
		parms->destWidth = shownWidth * CleanXfac;
		parms->destHeight = shownHeight * CleanYfac;
		break;

	case Placement_CleanScaleTop:
		parms->posX = (x - 160.0) * CleanXfac + viewWidth / 2;
		parms->posY = y * CleanYfac;
		parms->destWidth = shownWidth * CleanXfac;
		parms->destHeight = shownHeight * CleanYfac;
		break;

	case Placement_CleanSizeOnly:
		parms->destWidth = shownWidth * CleanXfac;
		parms->destHeight = shownHeight * CleanYfac;
		break;

	case Placement_CleanSizeOnlyAlt:
		parms->destWidth = shownWidth * CleanXfac_1;
		parms->destHeight = shownHeight * CleanYfac_1;
		break;

	case Placement_HudLayout:
	case Placement_HudLayoutCentered:
		if (parms->placementMode == Placement_HudLayoutCentered)
		{
			parms->posX = viewWidth / 2 + x;
		}
		else if (parms->posX < 0)
		{
			parms->posX += viewWidth;
		}
		if (parms->posY < 0)
		{
			parms->posY += viewHeight;
		}
		parms->destWidth = shownWidth;
		parms->destHeight = shownHeight;
		break;

	case Placement_FillScreen:
	case Placement_FillScreenMode:
	{
		DoubleRect rect;
		CalcFullscreenScale(parms, shownWidth, shownHeight, parms->fullscreenMode, rect);
		parms->pin = -1;
		parms->posX = rect.left + parms->viewport.x;
		parms->posY = rect.top + parms->viewport.y;
		parms->destWidth = rect.width;
		parms->destHeight = rect.height;
		parms->originTop = parms->originLeft = 0;
		return false;
	}

	default:
		break;
	}

	if (parms->virtualWidth != viewWidth || parms->virtualHeight != viewHeight)
	{
		VirtualToReal(viewWidth, viewHeight, parms->posX, parms->posY, parms->destWidth, parms->destHeight,
			parms->virtualWidth, parms->virtualHeight, parms->anchorBottom, parms->pin == 0);
	}
	parms->posX += parms->viewport.x;
	parms->posY += parms->viewport.y;
	(void)drawer;
	return false;
}
