#include "draw2d/drawer2d.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <utility>

#include "console/cvars.h"
#include "draw2d/screen_geometry.h"
#include "draw2d/shape.h"
#include "draw2d/texture_access.h"
#include "draw2d/video.h"

namespace
{
// Style flags beyond those the numbered styles use.
constexpr uint8_t StyleFlag_InvertSource = 0x10;
constexpr uint8_t StyleFlag_InvertOverlay = 0x20;

int Luminance(PalEntry color)
{
	return (77 * color.r + 143 * color.g + 37 * color.b) >> 8;
}

PalEntry MultiplyColor(PalEntry a, PalEntry b)
{
	return PalEntry(uint8_t(a.a * b.a / 255), uint8_t(a.r * b.r / 255), uint8_t(a.g * b.g / 255),
		uint8_t(a.b * b.b / 255));
}
} // namespace

DMatrix3x3 DMatrix3x3::operator*(const DMatrix3x3& other) const
{
	DMatrix3x3 result;
	for (int row = 0; row < 3; row++)
	{
		for (int column = 0; column < 3; column++)
		{
			result.m[row][column] = m[row][0] * other.m[0][column] + m[row][1] * other.m[1][column] +
				m[row][2] * other.m[2][column];
		}
	}
	return result;
}

bool DMatrix3x3::operator==(const DMatrix3x3& other) const
{
	for (int row = 0; row < 3; row++)
	{
		for (int column = 0; column < 3; column++)
		{
			if (m[row][column] != other.m[row][column]) return false;
		}
	}
	return true;
}

void DMatrix3x3::Transform(double x, double y, double& outX, double& outY) const
{
	outX = m[0][0] * x + m[0][1] * y + m[0][2];
	outY = m[1][0] * x + m[1][1] * y + m[1][2];
}

bool RenderCommand::isCompatible(const RenderCommand& other) const
{
	if (kind != Draw || other.kind != Draw) return false;
	if (shapeBuffers != nullptr || other.shapeBuffers != nullptr) return false;
	if (texture != other.texture || drawType != other.drawType || translation != other.translation) return false;
	if (colormapStart != other.colormapStart || colormapEnd != other.colormapEnd) return false;
	if (scissor[0] != other.scissor[0] || scissor[1] != other.scissor[1] || scissor[2] != other.scissor[2] ||
		scissor[3] != other.scissor[3])
		return false;
	if (desaturation != other.desaturation || renderStyle != other.renderStyle) return false;
	if (drawMode != other.drawMode || flags != other.flags || lightLevel != other.lightLevel) return false;
	if (overlayColor != other.overlayColor || hasTransform != other.hasTransform) return false;
	if (fadeFactor != other.fadeFactor) return false;
	return !hasTransform || transformMatrix == other.transformMatrix;
}

F2DDrawer::~F2DDrawer()
{
	ReleaseShapeReferences();
}

void F2DDrawer::ReleaseShapeReferences()
{
	for (RenderCommand& command : commands)
	{
		if (command.shapeBuffers != nullptr)
		{
			command.shapeBuffers->DecRef();
			command.shapeBuffers = nullptr;
		}
	}
}

int F2DDrawer::AddCommand(RenderCommand* command)
{
	command->fadeFactor = fadeFactor;
	if (commands.Size() > 0)
	{
		RenderCommand& last = commands.Last();
		// A prepended command sits between the last command's ranges and the
		// new ones; merging across it would draw its vertices twice.
		const bool contiguous = last.firstVertex + last.vertexCount == command->firstVertex &&
			last.firstIndex + last.indexCount == command->firstIndex;
		if (contiguous && command->isCompatible(last))
		{
			last.indexCount += command->indexCount;
			last.vertexCount += command->vertexCount;
			return int(commands.Size());
		}
	}
	if (command->shapeBuffers != nullptr)
	{
		command->shapeBuffers->IncRef();
	}
	return int(commands.Push(*command));
}

void F2DDrawer::AddIndices(int firstVertex, int count, ...)
{
	va_list list;
	va_start(list, count);
	const unsigned first = indices.Reserve(unsigned(count));
	for (int i = 0; i < count; i++)
	{
		indices[first + i] = firstVertex + va_arg(list, int);
	}
	va_end(list);
}

void F2DDrawer::AddIndices(int firstVertex, const TArray<int>& relative)
{
	const unsigned first = indices.Reserve(relative.Size());
	for (unsigned i = 0; i < relative.Size(); i++)
	{
		indices[first + i] = firstVertex + relative[i];
	}
}

void F2DDrawer::SetCommonTail(RenderCommand& command)
{
	command.hasTransform = true;
	command.transformMatrix = drawTransform;
	command.transformMatrix.m[0][2] += drawOffset.X;
	command.transformMatrix.m[1][2] += drawOffset.Y;
	command.firstIndex = int(indices.Size());
}

void F2DDrawer::AddColorOnlyQuad(int x, int y, int quadWidth, int quadHeight, PalEntry color, FRenderStyle* style,
	bool prepend)
{
	RenderCommand command;
	command.drawType = RenderCommand::DrawTriangles;
	command.vertexCount = 4;
	command.firstVertex = int(vertices.Reserve(4));
	command.renderStyle = style != nullptr ? *style : LegacyRenderStyles[STYLE_Translucent];
	F2DVertex* quad = &vertices[command.firstVertex];
	quad[0].Set(float(x), float(y), 0, 0, 0, color);
	quad[1].Set(float(x), float(y + quadHeight), 0, 0, 0, color);
	quad[2].Set(float(x + quadWidth), float(y), 0, 0, 0, color);
	quad[3].Set(float(x + quadWidth), float(y + quadHeight), 0, 0, 0, color);
	SetCommonTail(command);
	command.indexCount = 6;
	AddIndices(command.firstVertex, 6, 0, 1, 2, 1, 3, 2);
	if (!prepend)
	{
		AddCommand(&command);
	}
	else
	{
		command.fadeFactor = fadeFactor;
		commands.Insert(0, command);
	}

	if (quadWidth <= 0 || quadHeight <= 0)
	{
		return;
	}
	F2DCommand call;
	call.type = F2DCommand::ColorQuad;
	call.left = x;
	call.top = y;
	call.right = x + quadWidth;
	call.bottom = y + quadHeight;
	call.color = color;
	call.renderStyle = command.renderStyle;
	call.prepend = prepend;
	if (prepend)
	{
		calls.insert(calls.begin(), std::move(call));
	}
	else
	{
		calls.push_back(std::move(call));
	}
}

void F2DDrawer::ClearScreen(PalEntry color)
{
	AddColorOnlyQuad(0, 0, width, height, color);
}

void F2DDrawer::AddLine(double x1, double y1, double x2, double y2, const IntRect* clip, uint32_t color, uint8_t alpha)
{
	PalEntry lineColor = color;
	lineColor.a = alpha;

	RenderCommand command;
	command.drawType = RenderCommand::DrawLines;
	command.renderStyle = LegacyRenderStyles[STYLE_Translucent];
	if (clip != nullptr)
	{
		const int offsetX = int(drawOffset.X);
		const int offsetY = int(drawOffset.Y);
		command.scissor[0] = clip->left + offsetX;
		command.scissor[1] = clip->top + offsetY;
		command.scissor[2] = clip->left + clip->width + offsetX;
		command.scissor[3] = clip->top + clip->height + offsetY;
		command.flags |= RenderCommand::Flag_Scissor;
	}
	command.vertexCount = 2;
	command.firstVertex = int(vertices.Reserve(2));
	vertices[command.firstVertex].Set(float(x1), float(y1), 0, 0, 0, lineColor);
	vertices[command.firstVertex + 1].Set(float(x2), float(y2), 0, 0, 0, lineColor);
	SetCommonTail(command);
	AddCommand(&command);
}

void F2DDrawer::AddThickLine(double x1, double y1, double x2, double y2, double thickness, uint32_t color,
	uint8_t alpha)
{
	PalEntry lineColor = color;
	lineColor.a = alpha;

	const double deltaX = x2 - x1;
	const double deltaY = y2 - y1;
	const double length = std::sqrt(deltaX * deltaX + deltaY * deltaY);
	double normalX = 0;
	double normalY = 0;
	// A line of no length has no direction to widen it across.
	if (length != 0)
	{
		normalX = -deltaY / length * thickness / 2;
		normalY = deltaX / length * thickness / 2;
	}

	RenderCommand command;
	command.drawType = RenderCommand::DrawTriangles;
	command.renderStyle = LegacyRenderStyles[STYLE_Translucent];
	command.vertexCount = 4;
	command.firstVertex = int(vertices.Reserve(4));
	F2DVertex* quad = &vertices[command.firstVertex];
	quad[0].Set(float(x1 + normalX), float(y1 + normalY), 0, 0, 0, lineColor);
	quad[1].Set(float(x1 - normalX), float(y1 - normalY), 0, 0, 0, lineColor);
	quad[2].Set(float(x2 + normalX), float(y2 + normalY), 0, 0, 0, lineColor);
	quad[3].Set(float(x2 - normalX), float(y2 - normalY), 0, 0, 0, lineColor);
	SetCommonTail(command);
	command.indexCount = 6;
	AddIndices(command.firstVertex, 6, 0, 1, 2, 1, 3, 2);
	AddCommand(&command);
}

void F2DDrawer::AddPixel(int x, int y, uint32_t color)
{
	RenderCommand command;
	command.drawType = RenderCommand::DrawPoints;
	command.renderStyle = LegacyRenderStyles[STYLE_Translucent];
	command.vertexCount = 1;
	command.firstVertex = int(vertices.Reserve(1));
	vertices[command.firstVertex].Set(float(x), float(y), 0, 0, 0, PalEntry(color | 0xff000000u));
	SetCommonTail(command);
	AddCommand(&command);
}

void F2DDrawer::AddEnableStencil(bool on)
{
	RenderCommand command;
	command.kind = RenderCommand::EnableStencil;
	command.stencilOn = on;
	AddCommand(&command);
}

void F2DDrawer::AddSetStencil(int offset, int operation, int flags)
{
	RenderCommand command;
	command.kind = RenderCommand::SetStencil;
	command.stencilOffset = offset;
	command.stencilOperation = operation;
	command.stencilFlags = flags;
	AddCommand(&command);
}

void F2DDrawer::AddClearStencil()
{
	RenderCommand command;
	command.kind = RenderCommand::ClearStencil;
	AddCommand(&command);
}

void F2DDrawer::SetClipRect(int x, int y, int w, int h)
{
	if (x < 0)
	{
		w += x;
		x = 0;
	}
	if (y < 0)
	{
		h += y;
		y = 0;
	}
	if (x >= width)
	{
		x = width;
		w = 0;
	}
	if (y >= height)
	{
		y = height;
		h = 0;
	}
	clipLeft = x;
	clipTop = y;
	clipWidth = w;
	clipHeight = h;
}

void F2DDrawer::ClearClipRect()
{
	clipTop = clipLeft = 0;
	clipWidth = clipHeight = -1;
}

void F2DDrawer::GetClipRect(int* x, int* y, int* w, int* h) const
{
	if (x != nullptr) *x = clipLeft;
	if (y != nullptr) *y = clipTop;
	if (w != nullptr) *w = clipWidth;
	if (h != nullptr) *h = clipHeight;
}

void F2DDrawer::Clear()
{
	if (!locked)
	{
		vertices.Clear();
		indices.Clear();
		ReleaseShapeReferences();
		commands.Clear();
		calls.clear();
		firstPass = true;
	}
	fadeFactor = 1.0f;
}

void F2DDrawer::OnFrameDone()
{
	ReleasePendingShapeBuffers();
	if (activeFrameBuffer != nullptr)
	{
		activeFrameBuffer->ReleaseQueuedBuffers();
	}
}

void F2DDrawer::SetColorOverlay(PalEntry color, float alpha, PalEntry& vertexColor, PalEntry& overlayColor)
{
	if (color.a != 0 && (color.d & 0xffffff) != 0)
	{
		const int scale = color.a * 256 / 255;
		overlayColor = PalEntry(0, uint8_t((color.r * scale) >> 8), uint8_t((color.g * scale) >> 8),
			uint8_t((color.b * scale) >> 8));
	}
	else
	{
		overlayColor = 0;
	}
	const uint8_t remaining = uint8_t(255 - color.a);
	vertexColor = PalEntry(uint8_t(int(alpha * 255)), remaining, remaining, remaining);
}

bool F2DDrawer::SetStyle(FGameTexture* /*texture*/, DrawParms& parms, PalEntry& vertexColor, RenderCommand& command)
{
	FRenderStyle style = parms.style;
	float alpha;
	if (style.flags & STYLEF_TransSoulsAlpha)
	{
		alpha = transsouls;
	}
	else if (style.flags & STYLEF_Alpha1)
	{
		alpha = 1.0f;
	}
	else
	{
		alpha = std::clamp(parms.alpha, 0.0f, 1.0f);
	}

	// The substitutions below steer the decisions only; the command keeps
	// the style it was given.
	FRenderStyle decided = style;
	decided.CheckFuzz();
	if (decided.operation == STYLEOP_Fuzz || decided.operation == STYLEOP_Shadow)
	{
		decided = LegacyRenderStyles[STYLE_TranslucentStencil];
		parms.fillColor = 0;
		alpha = 0.3f;
	}
	else if (decided.operation == STYLEOP_FuzzOrAdd)
	{
		decided.operation = STYLEOP_Add;
	}
	else if (decided.operation == STYLEOP_FuzzOrSub)
	{
		decided.operation = STYLEOP_Sub;
	}
	else if (decided.operation == STYLEOP_FuzzOrRevSub)
	{
		decided.operation = STYLEOP_RevSub;
	}

	if (decided.flags & StyleFlag_InvertOverlay)
	{
		parms.overlayColor = PalEntry(parms.overlayColor.a, uint8_t(255 - parms.overlayColor.r),
			uint8_t(255 - parms.overlayColor.g), uint8_t(255 - parms.overlayColor.b));
	}
	SetColorOverlay(parms.overlayColor, alpha, vertexColor, command.overlayColor);

	if (decided.flags & STYLEF_ColorIsFixed)
	{
		if (decided.flags & StyleFlag_InvertSource)
		{
			parms.fillColor = PalEntry(parms.fillColor.a, uint8_t(255 - parms.fillColor.r),
				uint8_t(255 - parms.fillColor.g), uint8_t(255 - parms.fillColor.b));
			decided.flags &= uint8_t(~StyleFlag_InvertSource);
		}
		if (parms.desaturation > 0)
		{
			const int luminance = Luminance(parms.fillColor);
			auto desaturate = [luminance](int channel) {
				return uint8_t((channel * (255 - luminance) + luminance * 255) / 255);
			};
			parms.fillColor = PalEntry(parms.fillColor.a, desaturate(parms.fillColor.r),
				desaturate(parms.fillColor.g), desaturate(parms.fillColor.b));
			parms.desaturation = 0;
		}
		vertexColor = PalEntry(vertexColor.a, parms.fillColor.r, parms.fillColor.g, parms.fillColor.b);
		command.drawMode =
			(decided.flags & STYLEF_RedIsAlpha) ? RenderCommand::DrawMode_AlphaTexture : RenderCommand::DrawMode_Stencil;
	}
	else
	{
		if (decided.flags & STYLEF_RedIsAlpha)
		{
			command.drawMode = RenderCommand::DrawMode_AlphaTexture;
		}
		else if (decided.flags & StyleFlag_InvertSource)
		{
			command.drawMode = RenderCommand::DrawMode_Inverse;
		}
		if (parms.specialColormap != nullptr)
		{
			const float* ramp = parms.specialColormap;
			auto channel = [](float value) { return uint8_t(int(value * 127.5f)); };
			command.colormapStart = PalEntry(255, channel(ramp[0]), channel(ramp[1]), channel(ramp[2]));
			command.colormapEnd = PalEntry(255, channel(ramp[3]), channel(ramp[4]), channel(ramp[5]));
			command.overlayColor = 0;
		}
		command.desaturation = parms.desaturation;
	}
	vertexColor = MultiplyColor(vertexColor, parms.color);

	if (parms.masked == 0)
	{
		if (command.drawMode == RenderCommand::DrawMode_Normal)
		{
			command.drawMode = RenderCommand::DrawMode_Opaque;
		}
		else if (command.drawMode == RenderCommand::DrawMode_Inverse)
		{
			command.drawMode = RenderCommand::DrawMode_InverseOpaque;
		}
	}
	command.renderStyle = style;
	if (parms.burnEffect)
	{
		command.flags |= RenderCommand::Flag_Burn;
	}
	return true;
}

void F2DDrawer::ApplyScissor(RenderCommand& command, const DrawParms& parms, const DMatrix3x3& matrix,
	const double (*corners)[2], int cornerCount)
{
	double minX = 0, minY = 0, maxX = 0, maxY = 0;
	for (int i = 0; i < cornerCount; i++)
	{
		double x = 0, y = 0;
		matrix.Transform(corners[i][0], corners[i][1], x, y);
		if (i == 0 || x < minX) minX = x;
		if (i == 0 || y < minY) minY = y;
		if (i == 0 || x > maxX) maxX = x;
		if (i == 0 || y > maxY) maxY = y;
	}
	if (minX < parms.limitLeft || minY < parms.limitTop || maxX > parms.limitRight || maxY > parms.limitBottom)
	{
		const int offsetX = int(drawOffset.X);
		const int offsetY = int(drawOffset.Y);
		command.scissor[0] = parms.limitLeft + offsetX;
		command.scissor[1] = parms.limitTop + offsetY;
		command.scissor[2] = parms.limitRight + offsetX;
		command.scissor[3] = parms.limitBottom + offsetY;
		command.flags |= RenderCommand::Flag_Scissor;
	}
}

void F2DDrawer::AddTexture(FGameTexture* texture, DrawParms& parms)
{
	if (parms.style.operation == STYLEOP_None)
	{
		return;
	}
	const double xscale = parms.destWidth / parms.textureWidth;
	const double yscale = parms.destHeight / parms.textureHeight;
	double x = parms.posX - parms.originLeft * xscale;
	double y = parms.posY - parms.originTop * yscale;
	double w = parms.destWidth;
	double h = parms.destHeight;

	RenderCommand command;
	command.drawType = RenderCommand::DrawTriangles;
	command.vertexCount = 4;
	command.texture = texture;
	if (draw2d::WarpKind(texture) != 0)
	{
		command.flags |= RenderCommand::Flag_Wrap;
	}
	if (parms.paletteIndexed)
	{
		command.flags |= RenderCommand::Flag_Indexed;
	}
	PalEntry vertexColor;
	SetStyle(texture, parms, vertexColor, command);
	if (parms.paletteIndexed)
	{
		command.lightLevel = uint8_t(Luminance(vertexColor));
		vertexColor = PalEntry(0xffffffffu);
	}
	if (!draw2d::IsHardwareCanvas(texture) && parms.translation != -1)
	{
		command.translation = parms.translation;
	}

	double s1 = parms.sourceX;
	double s2 = parms.sourceX + parms.sourceWidth;
	double t1 = parms.sourceY;
	double t2 = parms.sourceY + parms.sourceHeight;
	if (parms.mirrorX) std::swap(s1, s2);
	if (parms.mirrorY) std::swap(t1, t2);

	const F2DPoint savedOffset = drawOffset;
	if (parms.ignoreDrawerOffset)
	{
		drawOffset = F2DPoint();
	}

	command.firstVertex = int(vertices.Reserve(4));
	F2DVertex* quad = &vertices[command.firstVertex];
	if (parms.angle == 0)
	{
		if (parms.visibleLeft > 0 || parms.visibleRight < parms.textureWidth)
		{
			const double right = std::min(parms.visibleRight, parms.textureWidth);
			x += parms.visibleLeft * xscale;
			w -= (parms.textureWidth - right + parms.visibleLeft) * xscale;
			s1 = float(s1 + parms.visibleLeft / parms.textureWidth);
			s2 = float(s2 - (parms.textureWidth - right) / parms.textureWidth);
		}
		const double corners[4][2] = {{x, y}, {x, y + h}, {x + w, y}, {x + w, y + h}};
		ApplyScissor(command, parms, drawTransform, corners, 4);
		quad[0].Set(float(x), float(y), 0, float(s1), float(t1), vertexColor);
		quad[1].Set(float(x), float(y + h), 0, float(s1), float(t2), vertexColor);
		quad[2].Set(float(x + w), float(y), 0, float(s2), float(t1), vertexColor);
		quad[3].Set(float(x + w), float(y + h), 0, float(s2), float(t2), vertexColor);
	}
	else
	{
		const double radians = parms.angle * (M_PI / 180.0);
		const double sine = std::sin(radians);
		const double cosine = std::cos(radians);
		const double xd1 = -parms.originLeft;
		const double yd1 = -parms.originTop;
		const double xd2 = xd1 + parms.textureWidth;
		const double yd2 = yd1 + parms.textureHeight;
		auto place = [&](double xd, double yd, F2DVertex& vertex, double u, double v) {
			vertex.Set(float(parms.posX + xscale * (xd * cosine + yd * sine)),
				float(parms.posY - yscale * (xd * sine - yd * cosine)), 0, float(u), float(v), vertexColor);
		};
		place(xd1, yd1, quad[0], s1, t1);
		place(xd1, yd2, quad[1], s1, t2);
		place(xd2, yd1, quad[2], s2, t1);
		place(xd2, yd2, quad[3], s2, t2);
		// A rotated quad's bounds are not worth computing: it always clips.
		const int offsetX = int(drawOffset.X);
		const int offsetY = int(drawOffset.Y);
		command.scissor[0] = parms.limitLeft + offsetX;
		command.scissor[1] = parms.limitTop + offsetY;
		command.scissor[2] = parms.limitRight + offsetX;
		command.scissor[3] = parms.limitBottom + offsetY;
		command.flags |= RenderCommand::Flag_Scissor;
	}

	SetCommonTail(command);
	command.indexCount = 6;
	AddIndices(command.firstVertex, 6, 0, 1, 2, 1, 3, 2);
	AddCommand(&command);
	drawOffset = savedOffset;
}

void F2DDrawer::AddPoly(FGameTexture* texture, const float (*points)[2], int count, double originX, double originY,
	double scaleX, double scaleY, double rotation, const FPolyColormap& colormap, PalEntry /*flatColor*/,
	double fadeLevel, const uint32_t* indexList, size_t indexCount)
{
	if (count < 3 && (indexList == nullptr || indexCount == 0))
	{
		return;
	}
	RenderCommand command;
	command.drawType = RenderCommand::DrawTriangles;
	command.flags = RenderCommand::Flag_Wrap;
	command.texture = texture;
	command.renderStyle = LegacyRenderStyles[STYLE_Normal];
	command.desaturation = colormap.desaturation;
	const double lit = 1.0 - fadeLevel;
	const PalEntry vertexColor(255, uint8_t(int(lit * colormap.lightColor.r)), uint8_t(int(lit * colormap.lightColor.g)),
		uint8_t(int(lit * colormap.lightColor.b)));
	command.overlayColor = PalEntry(0, uint8_t(int(colormap.fadeColor.r * fadeLevel)),
		uint8_t(int(colormap.fadeColor.g * fadeLevel)), uint8_t(int(colormap.fadeColor.b * fadeLevel)));

	const double radians = rotation * (M_PI / 180.0);
	const float sine = float(std::sin(radians));
	const float cosine = float(std::cos(radians));
	const float uscale = float(1.0 / (draw2d::ShownWidth(texture) * scaleX));
	const float vscale = float(1.0 / (draw2d::ShownHeight(texture) * scaleY));

	command.vertexCount = count;
	command.firstVertex = int(vertices.Reserve(unsigned(count)));
	for (int i = 0; i < count; i++)
	{
		float u = float(points[i][0] - 0.5 - originX);
		float v = float(points[i][1] - 0.5 - originY);
		if (rotation != 0)
		{
			const float rotatedU = u * cosine - v * sine;
			v = u * sine + v * cosine;
			u = rotatedU;
		}
		vertices[command.firstVertex + i].Set(points[i][0], points[i][1], 0, u * uscale, v * vscale, vertexColor);
	}
	SetCommonTail(command);
	if (indexList != nullptr && indexCount > 0)
	{
		const unsigned first = indices.Reserve(indexCount);
		for (size_t i = 0; i < indexCount; i++)
		{
			indices[first + i] = command.firstVertex + int(indexList[i]);
		}
		command.indexCount = int(indexCount);
	}
	else
	{
		const unsigned first = indices.Reserve(unsigned(count - 2) * 3);
		for (int i = 2; i < count; i++)
		{
			const unsigned at = first + unsigned(i - 2) * 3;
			indices[at] = command.firstVertex;
			indices[at + 1] = command.firstVertex + i - 1;
			indices[at + 2] = command.firstVertex + i;
		}
		command.indexCount = (count - 2) * 3;
	}
	AddCommand(&command);
}

void F2DDrawer::AddPoly(FGameTexture* texture, const float (*points)[4], int count, const uint32_t* indexList,
	size_t indexCount, int translation, PalEntry color, FRenderStyle /*style*/, const IntRect* clip)
{
	if (draw2d::IsNullTexture(texture) || count <= 0)
	{
		return;
	}
	RenderCommand command;
	command.drawType = RenderCommand::DrawTriangles;
	command.flags = RenderCommand::Flag_Wrap;
	command.texture = texture;
	command.translation = translation;
	command.renderStyle = LegacyRenderStyles[STYLE_Translucent];
	if (clip != nullptr)
	{
		const int offsetX = int(drawOffset.X);
		const int offsetY = int(drawOffset.Y);
		command.scissor[0] = clip->left + offsetX;
		command.scissor[1] = clip->top + offsetY;
		command.scissor[2] = clip->left + clip->width + offsetX;
		command.scissor[3] = clip->top + clip->height + offsetY;
		command.flags |= RenderCommand::Flag_Scissor;
	}
	command.vertexCount = count;
	command.firstVertex = int(vertices.Reserve(unsigned(count)));
	for (int i = 0; i < count; i++)
	{
		vertices[command.firstVertex + i].Set(points[i][0], points[i][1], 0, points[i][2], points[i][3], color);
	}
	SetCommonTail(command);
	if (indexList != nullptr && indexCount > 0)
	{
		const unsigned first = indices.Reserve(indexCount);
		for (size_t i = 0; i < indexCount; i++)
		{
			indices[first + i] = command.firstVertex + int(indexList[i]);
		}
		command.indexCount = int(indexCount);
	}
	else
	{
		const unsigned first = indices.Reserve(unsigned(count));
		for (int i = 0; i < count; i++)
		{
			indices[first + i] = command.firstVertex + i;
		}
		command.indexCount = count;
	}
	AddCommand(&command);
}

float F2DDrawer::GetClassicFlatScalarWidth() const
{
	const int screenWidth = activeFrameBuffer != nullptr ? activeFrameBuffer->GetWidth() : width;
	const int screenHeight = activeFrameBuffer != nullptr ? activeFrameBuffer->GetHeight() : height;
	if (screenWidth <= 0 || screenHeight <= 0)
	{
		return 1.0f;
	}
	const float ratio = ActiveRatio(screenWidth, screenHeight);
	return (classic_scaling_factor * 320.0f / screenWidth) / (1.3333334f / ratio);
}

float F2DDrawer::GetClassicFlatScalarHeight() const
{
	const int screenHeight = activeFrameBuffer != nullptr ? activeFrameBuffer->GetHeight() : height;
	if (screenHeight <= 0)
	{
		return 1.0f;
	}
	return (240.0f / classic_scaling_pixelaspect) * classic_scaling_factor / screenHeight;
}

void F2DDrawer::AddFlatFill(int left, int top, int right, int bottom, FGameTexture* flat, int orientation,
	double scale, PalEntry color, ERenderStyle style)
{
	// A fill without a flat has nothing to draw with.
	if (flat == nullptr)
	{
		return;
	}
	const float k = 1.0f / float(scale);
	const float textureWidth = float(draw2d::ShownWidth(flat));
	const float textureHeight = float(draw2d::ShownHeight(flat));
	const float dw = float(right - left);
	const float dh = float(bottom - top);
	float u1 = 0, v1 = 0, u2 = 0, v2 = 0;
	switch (orientation)
	{
	case -1:
	{
		const float sw = GetClassicFlatScalarWidth();
		const float sh = GetClassicFlatScalarHeight();
		u1 = left / textureWidth * k * sw;
		v1 = top / textureHeight * k * sh;
		u2 = right / textureWidth * k * sw;
		v2 = bottom / textureHeight * k * sh;
		break;
	}
	case -2:
		u2 = dw / textureWidth * k * GetClassicFlatScalarWidth();
		v2 = dh / textureHeight * k * GetClassicFlatScalarHeight();
		break;
	case 1:
		u2 = dw / textureWidth * k;
		v2 = dh / textureHeight * k;
		break;
	case 2:
		v1 = dh / textureHeight * k;
		u2 = dw / textureWidth * k;
		break;
	case 3:
		u1 = dw / textureWidth * k;
		v2 = dh / textureHeight * k;
		break;
	case 4:
		u1 = dw / textureWidth * k;
		v1 = dh / textureHeight * k;
		break;
	case 5:
		u2 = dh / textureWidth * k;
		v2 = dw / textureHeight * k;
		break;
	case 6:
		u1 = dh / textureWidth * k;
		v2 = dw / textureHeight * k;
		break;
	case 7:
		v1 = dw / textureHeight * k;
		u2 = dh / textureWidth * k;
		break;
	default:
		u1 = left / textureWidth * k;
		v1 = top / textureHeight * k;
		u2 = right / textureWidth * k;
		v2 = bottom / textureHeight * k;
		break;
	}

	RenderCommand command;
	command.drawType = RenderCommand::DrawTriangles;
	command.flags = RenderCommand::Flag_Wrap;
	command.texture = flat;
	command.renderStyle = LegacyStyle(style);
	command.vertexCount = 4;
	command.firstVertex = int(vertices.Reserve(4));
	F2DVertex* quad = &vertices[command.firstVertex];
	quad[0].Set(float(left), float(top), 0, u1, v1, color);
	if (orientation < 4)
	{
		quad[1].Set(float(left), float(bottom), 0, u1, v2, color);
		quad[2].Set(float(right), float(top), 0, u2, v1, color);
	}
	else
	{
		quad[1].Set(float(left), float(bottom), 0, u2, v1, color);
		quad[2].Set(float(right), float(top), 0, u1, v2, color);
	}
	quad[3].Set(float(right), float(bottom), 0, u2, v2, color);
	SetCommonTail(command);
	command.indexCount = 6;
	AddIndices(command.firstVertex, 6, 0, 1, 2, 1, 3, 2);
	AddCommand(&command);

	if (right <= left || bottom <= top)
	{
		return;
	}
	F2DCommand call;
	call.type = F2DCommand::FlatFill;
	call.left = left;
	call.top = top;
	call.right = right;
	call.bottom = bottom;
	call.flat = flat;
	call.localOrigin = orientation;
	call.flatScale = scale;
	call.color = color;
	call.style = style;
	calls.push_back(std::move(call));
}

void F2DDrawer::AddString(FFont* font, int colorRange, double x, double y, std::u32string text, const DrawParms& parms)
{
	F2DCommand call;
	call.type = F2DCommand::Text;
	call.font = font;
	call.colorRange = colorRange;
	call.x = x;
	call.y = y;
	call.text = std::move(text);
	call.parms = parms;
	calls.push_back(std::move(call));
}

void F2DDrawer::AddTexture(FTextureID texture, bool animate, double x, double y, const DrawParms& parms)
{
	F2DCommand call;
	call.type = F2DCommand::Texture;
	call.texture = texture;
	call.animate = animate;
	call.x = x;
	call.y = y;
	call.parms = parms;
	calls.push_back(std::move(call));
}
