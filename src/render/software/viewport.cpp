#include "render/software/viewport.h"

#include <algorithm>
#include <cmath>

#include "console/cvars.h"
#include "draw2d/screen_geometry.h"
#include "draw2d/software_canvas.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "render/scene/view_settings.h"
#include "render/software/drawer_tables.h"
#include "render/software/light_visibility.h"
#include "render/software/render_thread.h"
#include "utility/dmath.h"

// The size of the last view laid out, for the menus and the console; only
// the renderer sets it.
CVAR(String, r_viewsize, "", NoSetInGame)

namespace swrenderer
{

int16_t screenheightarray[MaxViewWidth];

namespace
{

// 2^31 / pi: radians to 32-bit binary angle units.
constexpr double RadiansToAngle = 683565275.5764316;

uint32_t SaturateToAngle(double value)
{
	if (!(value > 0))
	{
		return 0;
	}
	if (value >= 4294967296.0)
	{
		return 0xFFFFFFFF;
	}
	return uint32_t(value);
}

// The 320 × 200 layout's size on a screen of that ratio.
void VirtualSize(int width, int height, float ratio, int& virtualWidth, int& virtualHeight)
{
	const bool taller = AspectTallerThanWide(ratio);
	const int multiplier = AspectMultiplier(ratio);
	virtualWidth = taller ? width : width * multiplier / 48;
	virtualHeight = taller ? height * multiplier / 48 : height;
}

}

void RenderViewport::SetViewport(FLevelLocals* level, RenderThread* thread, int fullWidth, int fullHeight,
	float trueRatio)
{
	if (!renderingToCanvas)
	{
		FString size;
		size.Format("%d x %d", ViewWidth, ViewHeight);
		UCVarValue value;
		value.String = size.GetChars();
		r_viewsize->ForceSet(value, ECVarType::String);
	}

	fuzzviewheight = ViewHeight - 2;
	centerX = viewWindow.CenterX;
	centerY = viewWindow.CenterY;

	int virtualWidth, virtualHeight;
	VirtualSize(fullWidth, fullHeight, trueRatio, virtualWidth, virtualHeight);
	int windowWidth, windowHeight;
	VirtualSize(fullWidth, fullHeight, viewWindow.AspectRatio, windowWidth, windowHeight);

	const double stretch = level != nullptr && level->info != nullptr ? double(level->info->pixelstretch) : 1.2;

	baseYAspectMul = 320.0 * virtualHeight / (200.0 * virtualWidth);
	yAspectMul = windowHeight * 266.6666666666667 * stretch / (windowWidth * 200.0);
	invZToScale = centerX * yAspectMul;
	const double correction = windowWidth * 0.625 / windowHeight * 1.2;
	wallTexScale = correction / (centerX * stretch);
	invYAspectMul = correction / stretch;

	const int columns = std::clamp(ViewWidth, 0, MaxViewWidth);
	std::fill(screenheightarray, screenheightarray + columns, int16_t(ViewHeight));

	InitTextureMapping();

	if (thread != nullptr)
	{
		thread->light->SetVisibility(this, *r_visibility, level != nullptr && (level->flags3 & LEVEL3_NOLIGHTFADE) != 0);
	}
	SetupBuffer();
}

void RenderViewport::InitTextureMapping()
{
	focalLengthX = centerX / viewWindow.FocalTangent;
	focalLengthY = focalLengthX * yAspectMul;
	fixedFocalLength = int32_t(65536.0 / std::tan(viewpoint.FieldOfView * 0.008726646259971648));

	const int width = std::clamp(ViewWidth, 0, MaxViewWidth);
	const int center = viewWindow.CenterX;
	if (center < 0 || center > width)
	{
		return;
	}
	for (int x = center; x <= width; x++)
	{
		const double angle = std::atan((x - center) * viewWindow.FocalTangent / center) * RadiansToAngle;
		xToViewAngle[x] = SaturateToAngle(4294967296.0 - angle);
	}
	for (int x = 0; x < center; x++)
	{
		// The left half mirrors the right one.
		xToViewAngle[x] = uint32_t(0) - xToViewAngle[width - 1 - x];
	}
	xToViewAngle.SetUsed(width + 1);
}

void RenderViewport::SetupBuffer()
{
	R_InitFuzzTable(renderTarget != nullptr ? renderTarget->GetPitch() : 0);
	R_InitParticleTexture();
}

void RenderViewport::SetupFreelook()
{
	double dy = 0;
	if (viewpoint.camera != nullptr)
	{
		const uint32_t angle = DegreesToBAM(-viewpoint.Angles.Pitch.Degrees());
		dy = fasttrig.sin(angle) * focalLengthY / fasttrig.cos(angle);
	}
	centerY = ViewHeight * 0.5 + dy;
	viewWindow.CenterY = int32_t(std::nearbyint(centerY));
	viewTopSlope = (-ViewHeight * 0.5 - dy) / invZToScale;
	viewBottomSlope = (ViewHeight - centerY) / invZToScale;
}

VSMatrix RenderViewport::SoftwareWorldToView(const FRenderViewpoint& view) const
{
	const double yaw = view.Angles.Yaw.Degrees() * (M_PI / 180.0);
	const float sine = float(std::sin(yaw));
	const float cosine = float(std::cos(yaw));
	float rotation[16] = {};
	rotation[0] = sine;
	rotation[2] = -cosine;
	rotation[4] = -cosine;
	rotation[6] = -sine;
	rotation[9] = 1;
	rotation[15] = 1;
	// A world point is moved to the eye first, then turned into view axes
	// (x right, y up, z towards the viewer).
	VSMatrix matrix;
	matrix.loadIdentity();
	matrix.multMatrix(rotation);
	matrix.translate(float(-view.Pos.X), float(-view.Pos.Y), float(-view.Pos.Z));
	return matrix;
}

VSMatrix RenderViewport::SoftwareViewToClip() const
{
	const float halfHeight = float((ViewHeight / 2) / focalLengthY);
	float elements[16] = {};
	elements[0] = float(1.0 / (centerX / focalLengthX));
	elements[5] = 1.0f / halfHeight;
	elements[9] = ((float(centerY / focalLengthY) - halfHeight) * 10.0f) / (halfHeight * 10.0f);
	elements[10] = -1.000152587890625f;
	elements[11] = -1.0f;
	elements[14] = -2.000152587890625f;
	return VSMatrix(elements);
}

void RenderViewport::SetupPolyViewport(int portalMirrorFlags)
{
	worldToView = SoftwareWorldToView(viewpoint);
	if ((portalMirrorFlags & 1) != 0)
	{
		// Mirrors the view's x after the turn into view axes.
		VSMatrix mirrored;
		mirrored.loadIdentity();
		mirrored.scale(-1, 1, 1);
		mirrored.multMatrix(worldToView);
		worldToView = mirrored;
	}
	viewToClip = SoftwareViewToClip();
	worldToClip = viewToClip;
	worldToClip.multMatrix(worldToView);
}

TVector2<double> RenderViewport::PointWorldToView(const TVector2<double>& point) const
{
	const double x = point.X - viewpoint.Pos.X;
	const double y = point.Y - viewpoint.Pos.Y;
	return { x * viewpoint.Sin - y * viewpoint.Cos, x * viewpoint.Cos + y * viewpoint.Sin };
}

TVector2<double> RenderViewport::PointWorldToScreen(const TVector3<double>& point) const
{
	const double x = point.X - viewpoint.Pos.X;
	const double y = point.Y - viewpoint.Pos.Y;
	const double depth = x * viewpoint.Cos + y * viewpoint.Sin;
	const double across = x * viewpoint.Sin - y * viewpoint.Cos;
	return { across * centerX / depth + centerX, centerY + invZToScale * (viewpoint.Pos.Z - point.Z) / depth };
}

TVector2<double> RenderViewport::PointViewToScreen(const TVector3<double>& point) const
{
	return { point.X * centerX / point.Z + centerX, centerY - invZToScale * point.Y / point.Z };
}

TVector2<double> RenderViewport::ScaleViewToScreen(const TVector2<double>& scale, double viewZ, bool pixelStretch) const
{
	double height = invZToScale * scale.Y / viewZ;
	if (!pixelStretch)
	{
		height /= yAspectMul;
	}
	return { centerX * scale.X / viewZ, height };
}

bool RenderViewport::RenderTargetIsBgra() const
{
	return renderTarget != nullptr && renderTarget->IsBgra();
}

uint8_t* RenderViewport::GetDest(int x, int y) const
{
	const ptrdiff_t offset =
		(static_cast<ptrdiff_t>(x) + ViewWindowX) + (static_cast<ptrdiff_t>(y) + ViewWindowY) * renderTarget->GetPitch();
	return renderTarget->GetPixels() + (renderTarget->IsBgra() ? offset * 4 : offset);
}

int RenderViewport::DrawableColumns() const
{
	if (renderTarget == nullptr)
		return 0;
	return std::max(0, std::min(ViewWidth, renderTarget->GetWidth() - ViewWindowX));
}

int RenderViewport::DrawableRows() const
{
	if (renderTarget == nullptr)
		return 0;
	return std::max(0, std::min(ViewHeight, renderTarget->GetHeight() - ViewWindowY));
}

}
