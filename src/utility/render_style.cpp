#include "utility/render_style.h"

RenderStyleSettings RenderStyleHooks;

const FRenderStyle LegacyRenderStyles[STYLE_Count] = {
	{ STYLEOP_None, STYLEALPHA_Zero, STYLEALPHA_Zero, 0 },
	{ STYLEOP_Add, STYLEALPHA_Src, STYLEALPHA_InvSrc, STYLEF_Alpha1 },
	{ STYLEOP_Fuzz, STYLEALPHA_Src, STYLEALPHA_InvSrc, 0 },
	{ STYLEOP_Add, STYLEALPHA_Src, STYLEALPHA_InvSrc, STYLEF_TransSoulsAlpha },
	{ STYLEOP_FuzzOrAdd, STYLEALPHA_Src, STYLEALPHA_InvSrc, 0 },
	{ STYLEOP_Add, STYLEALPHA_Src, STYLEALPHA_InvSrc, STYLEF_Alpha1 | STYLEF_ColorIsFixed },
	{ STYLEOP_Add, STYLEALPHA_Src, STYLEALPHA_InvSrc, 0 },
	{ STYLEOP_Add, STYLEALPHA_Src, STYLEALPHA_One, 0 },
	{ STYLEOP_Add, STYLEALPHA_Src, STYLEALPHA_InvSrc, STYLEF_RedIsAlpha | STYLEF_ColorIsFixed },
	{ STYLEOP_Add, STYLEALPHA_Src, STYLEALPHA_InvSrc, STYLEF_ColorIsFixed },
	{ STYLEOP_Shadow, STYLEALPHA_Zero, STYLEALPHA_Zero, 0 },
	{ STYLEOP_RevSub, STYLEALPHA_Src, STYLEALPHA_One, 0 },
	{ STYLEOP_Add, STYLEALPHA_Src, STYLEALPHA_One, STYLEF_ColorIsFixed },
	{ STYLEOP_Add, STYLEALPHA_Src, STYLEALPHA_One, STYLEF_RedIsAlpha | STYLEF_ColorIsFixed },
	{ STYLEOP_Add, STYLEALPHA_DstCol, STYLEALPHA_Zero, 0 },
	{ STYLEOP_Add, STYLEALPHA_InvDstCol, STYLEALPHA_Zero, 0 },
	{ STYLEOP_Add, STYLEALPHA_SrcCol, STYLEALPHA_InvSrcCol, 0 },
	{ STYLEOP_Add, STYLEALPHA_One, STYLEALPHA_Zero, 0 },
	{ STYLEOP_Add, STYLEALPHA_One, STYLEALPHA_SrcCol, 0 },
};

namespace
{

bool DrawTranslucent()
{
	return RenderStyleHooks.DrawTranslucent != nullptr ? RenderStyleHooks.DrawTranslucent() : true;
}

int DrawFuzz()
{
	return RenderStyleHooks.DrawFuzz != nullptr ? RenderStyleHooks.DrawFuzz() : 1;
}

}

double GetAlpha(int factor, double alpha)
{
	switch (factor)
	{
	case STYLEALPHA_Zero: return 0.0;
	case STYLEALPHA_One: return 1.0;
	case STYLEALPHA_Src: return alpha;
	case STYLEALPHA_InvSrc: return 1.0 - alpha;
	default: return 0.5;
	}
}

bool FRenderStyle::IsVisible(double alpha) const
{
	if (operation == STYLEOP_None)
		return false;
	// Only adding and reverse subtracting can leave the destination as it is.
	if (operation != STYLEOP_Add && operation != STYLEOP_RevSub)
		return true;

	double a;
	if (flags & STYLEF_Alpha1)
		a = 1.0;
	else if (alpha < 0.0)
		a = 0.0;
	else if (alpha > 1.0)
		a = 1.0;
	else
		a = alpha;

	if (GetAlpha(sourceFactor, a) != 0.0)
		return true;

	switch (destFactor)
	{
	case STYLEALPHA_One: return false;
	case STYLEALPHA_Src: return a != 1.0;
	case STYLEALPHA_InvSrc: return a != 0.0;
	default: return true;
	}
}

void FRenderStyle::CheckFuzz()
{
	if (operation < STYLEOP_FuzzOrAdd || operation > STYLEOP_FuzzOrRevSub)
		return;

	const int drawFuzz = DrawFuzz();
	if (DrawTranslucent() && drawFuzz == 0)
	{
		// FuzzOrAdd, FuzzOrSub and FuzzOrRevSub map onto Add, Sub and RevSub.
		operation = uint8_t(operation - (STYLEOP_FuzzOrAdd - STYLEOP_Add));
	}
	else
	{
		operation = drawFuzz == 2 ? STYLEOP_Shadow : STYLEOP_Fuzz;
	}
}
