// The script interface of 2D drawing: the static functions of _Screen, which
// draw with the screen's drawer while a frame's 2D drawing is open, and the
// same functions as methods of FCanvas, which draw into a canvas texture at
// any time and mark it for a new picture.

#include "draw2d/canvas.h"
#include "draw2d/draw.h"
#include "draw2d/draw_parms.h"
#include "draw2d/drawer2d.h"
#include "draw2d/font.h"
#include "draw2d/placement.h"
#include "draw2d/screen_geometry.h"
#include "draw2d/shape.h"
#include "draw2d/video.h"
#include "scripting/vm/errors.h"
#include "scripting/vm/natives.h"
#include "textures/palette.h"
#include "textures/textures.h"

namespace
{

F2DDrawer* ScreenDrawer()
{
	return drawer2D != nullptr ? drawer2D : &screenDrawer;
}

// Script drawing on the screen outside a frame's 2D pass would be thrown
// away with the next frame's list, or drawn over the wrong frame.
F2DDrawer* FrameDrawer()
{
	F2DDrawer* drawer = ScreenDrawer();
	if (!drawer->inFrame)
	{
		ThrowAbortException(X_OTHER, "Attempt to draw to screen outside a draw function");
	}
	return drawer;
}

FCanvas* CanvasSelf(VMValue* param, int paramCount)
{
	if (paramCount < 1 || param[0].a == nullptr)
	{
		NullParam("\"self\"");
	}
	return static_cast<FCanvas*>(param[0].a);
}

void MarkForUpdate(FCanvas* canvas)
{
	if (canvas->canvasTexture != nullptr)
	{
		canvas->canvasTexture->needsUpdate = true;
	}
}

// The tag list of a variadic native: the arguments after the fixed ones,
// with the register types the compiler passes as the last argument.
VMVa_List TagList(VMValue* param, int paramCount, int fixed)
{
	if (paramCount <= fixed)
	{
		return VMVa_List{param, 0, 0, nullptr};
	}
	const auto* types = static_cast<const uint8_t*>(param[paramCount - 1].a);
	return VMVa_List{param + fixed, 0, paramCount - fixed - 1, types != nullptr ? types + fixed : nullptr};
}

template<class T>
T* ObjectParam(VMValue* param, int index)
{
	return static_cast<T*>(param[index].a);
}

// The bodies shared by both groups; `first` is the index of the first
// argument after self (0 for _Screen, 1 for FCanvas).

void DoDrawTextureNative(F2DDrawer* drawer, VMValue* param, int paramCount, int first)
{
	FGameTexture* texture = DrawableTexture(FTextureID(param[first].i), param[first + 1].i != 0);
	VMVa_List tags = TagList(param, paramCount, first + 4);
	DoDrawTexture(drawer, texture, param[first + 2].f, param[first + 3].f, tags);
}

void DoDrawShapeNative(F2DDrawer* drawer, VMValue* param, int paramCount, int first)
{
	FGameTexture* texture = DrawableTexture(FTextureID(param[first].i), param[first + 1].i != 0);
	VMVa_List tags = TagList(param, paramCount, first + 3);
	DrawShape(drawer, texture, ObjectParam<DShape2D>(param, first + 2), tags);
}

void DoDrawShapeFillNative(F2DDrawer* drawer, VMValue* param, int paramCount, int first)
{
	VMVa_List tags = TagList(param, paramCount, first + 3);
	DrawShapeFill(drawer, PalEntry(uint32_t(param[first].i)), param[first + 1].f,
		ObjectParam<DShape2D>(param, first + 2), tags);
}

void DoDrawCharNative(F2DDrawer* drawer, FFont* font, VMValue* param, int paramCount, int first)
{
	VMVa_List tags = TagList(param, paramCount, first + 5);
	DrawChar(drawer, font, param[first + 1].i, param[first + 2].f, param[first + 3].f, param[first + 4].i, tags);
}

void DoDrawTextNative(F2DDrawer* drawer, FFont* font, VMValue* param, int paramCount, int first)
{
	VMVa_List tags = TagList(param, paramCount, first + 5);
	DrawText(drawer, font, param[first + 1].i, param[first + 2].f, param[first + 3].f,
		NativeStringParam(param, first + 4), tags);
}

void DoDim(F2DDrawer* drawer, VMValue* param, int first)
{
	// The legacy table has 19 entries; a number outside it draws as style 0,
	// as the legacy-style draw tag does.
	FRenderStyle style = LegacyStyle(param[first + 6].i);
	Dim(drawer, PalEntry(uint32_t(param[first].i)), float(param[first + 1].f), param[first + 2].i,
		param[first + 3].i, param[first + 4].i, param[first + 5].i, &style);
}

int DoGetClipRect(F2DDrawer* drawer, VMReturn* ret, int returnCount)
{
	const int values[4] = {drawer->clipLeft, drawer->clipTop, drawer->clipWidth, drawer->clipHeight};
	const int count = returnCount < 4 ? returnCount : 4;
	for (int i = 0; i < count; i++)
	{
		ret[i].SetInt(values[i]);
	}
	return count;
}

int DoGetFullscreenRect(F2DDrawer* drawer, VMValue* param, int first, VMReturn* ret, int returnCount)
{
	DrawParms parms;
	parms.viewport.width = drawer->GetWidth();
	parms.viewport.height = drawer->GetHeight();
	DoubleRect rect;
	CalcFullscreenScale(&parms, param[first].f, param[first + 1].f, param[first + 2].i, rect);
	const double values[4] = {rect.left, rect.top, rect.width, rect.height};
	const int count = returnCount < 4 ? returnCount : 4;
	for (int i = 0; i < count; i++)
	{
		ret[i].SetFloat(values[i]);
	}
	return count;
}

// Vectors come as two float registers each.
int DoVirtualToRealCoords(F2DDrawer* drawer, VMValue* param, int first, VMReturn* ret, int returnCount)
{
	double x = param[first].f;
	double y = param[first + 1].f;
	double w = param[first + 2].f;
	double h = param[first + 3].f;
	VirtualToRealCoords(drawer, x, y, w, h, param[first + 4].f, param[first + 5].f, param[first + 6].i != 0,
		param[first + 7].i != 0);
	const double position[2] = {x, y};
	const double size[2] = {w, h};
	if (returnCount >= 1)
	{
		ret[0].SetVector(position, 2);
	}
	if (returnCount >= 2)
	{
		ret[1].SetVector(size, 2);
	}
	return returnCount < 2 ? returnCount : 2;
}

int DoSetOffset(F2DDrawer* drawer, double x, double y, VMReturn* ret, int returnCount)
{
	const double previous[2] = {drawer->drawOffset.X, drawer->drawOffset.Y};
	drawer->drawOffset.X = x;
	drawer->drawOffset.Y = y;
	if (returnCount < 1)
	{
		return 0;
	}
	ret[0].SetVector(previous, 2);
	return 1;
}

DShape2DTransform* TransformParam(VMValue* param, int index)
{
	auto* transform = ObjectParam<DShape2DTransform>(param, index);
	if (transform == nullptr)
	{
		NullParam("transform");
	}
	return transform;
}

FFont* FontParam(VMValue* param, int index)
{
	auto* font = ObjectParam<FFont>(param, index);
	if (font == nullptr)
	{
		NullParam("font");
	}
	return font;
}

void ScreenDrawLineDirect(double x0, double y0, double x1, double y1, int color, int alpha)
{
	FrameDrawer()->AddLine(x0, y0, x1, y1, nullptr, uint32_t(color), uint8_t(alpha));
}

void ScreenDrawThickLineDirect(double x0, double y0, double x1, double y1, double thickness, int color, int alpha)
{
	FrameDrawer()->AddThickLine(x0, y0, x1, y1, thickness, uint32_t(color), uint8_t(alpha));
}

int ScreenGetWidthDirect()
{
	return ScreenDrawer()->GetWidth();
}

int ScreenGetHeightDirect()
{
	return ScreenDrawer()->GetHeight();
}

} // namespace

// _Screen

VELMOR_NATIVE_DIRECT(_Screen, GetWidth, ScreenGetWidthDirect)
{
	return NativeReturnInt(ret, returnCount, ScreenGetWidthDirect());
}

VELMOR_NATIVE_DIRECT(_Screen, GetHeight, ScreenGetHeightDirect)
{
	return NativeReturnInt(ret, returnCount, ScreenGetHeightDirect());
}

VELMOR_NATIVE(_Screen, PaletteColor)
{
	const int index = param[0].i;
	return NativeReturnInt(ret, returnCount, index >= 0 && index < 256 ? int(GPalette.GameColors[index].d) : 0);
}

VELMOR_NATIVE(_Screen, GetAspectRatio)
{
	return NativeReturnFloat(ret, returnCount, ActiveRatio(ScreenWidth(), ScreenHeight()));
}

VELMOR_NATIVE(_Screen, DrawTexture)
{
	DoDrawTextureNative(FrameDrawer(), param, paramCount, 0);
	return 0;
}

VELMOR_NATIVE(_Screen, DrawShape)
{
	DoDrawShapeNative(FrameDrawer(), param, paramCount, 0);
	return 0;
}

VELMOR_NATIVE(_Screen, DrawShapeFill)
{
	DoDrawShapeFillNative(FrameDrawer(), param, paramCount, 0);
	return 0;
}

VELMOR_NATIVE(_Screen, DrawChar)
{
	FFont* font = FontParam(param, 0);
	DoDrawCharNative(FrameDrawer(), font, param, paramCount, 0);
	return 0;
}

VELMOR_NATIVE(_Screen, DrawText)
{
	FFont* font = FontParam(param, 0);
	DoDrawTextNative(FrameDrawer(), font, param, paramCount, 0);
	return 0;
}

VELMOR_NATIVE_DIRECT(_Screen, DrawLine, ScreenDrawLineDirect)
{
	ScreenDrawLineDirect(param[0].f, param[1].f, param[2].f, param[3].f, param[4].i, param[5].i);
	return 0;
}

VELMOR_NATIVE_DIRECT(_Screen, DrawThickLine, ScreenDrawThickLineDirect)
{
	ScreenDrawThickLineDirect(param[0].f, param[1].f, param[2].f, param[3].f, param[4].f, param[5].i, param[6].i);
	return 0;
}

VELMOR_NATIVE(_Screen, Clear)
{
	ClearRect(FrameDrawer(), param[0].i, param[1].i, param[2].i, param[3].i, param[5].i, uint32_t(param[4].i));
	return 0;
}

VELMOR_NATIVE(_Screen, Dim)
{
	DoDim(FrameDrawer(), param, 0);
	return 0;
}

VELMOR_NATIVE(_Screen, DrawLineFrame)
{
	DrawFrame(ScreenDrawer(), PalEntry(uint32_t(param[0].i)), param[1].i, param[2].i, param[3].i, param[4].i,
		param[5].i);
	return 0;
}

VELMOR_NATIVE(_Screen, SetClipRect)
{
	ScreenDrawer()->SetClipRect(param[0].i, param[1].i, param[2].i, param[3].i);
	return 0;
}

VELMOR_NATIVE(_Screen, ClearClipRect)
{
	ScreenDrawer()->ClearClipRect();
	return 0;
}

VELMOR_NATIVE(_Screen, GetClipRect)
{
	return DoGetClipRect(ScreenDrawer(), ret, returnCount);
}

VELMOR_NATIVE(_Screen, ClearScreen)
{
	ScreenDrawer()->ClearScreen();
	return 0;
}

VELMOR_NATIVE(_Screen, SetScreenFade)
{
	ScreenDrawer()->fadeFactor = float(param[0].f);
	return 0;
}

VELMOR_NATIVE(_Screen, GetFullscreenRect)
{
	return DoGetFullscreenRect(ScreenDrawer(), param, 0, ret, returnCount);
}

VELMOR_NATIVE(_Screen, VirtualToRealCoords)
{
	return DoVirtualToRealCoords(ScreenDrawer(), param, 0, ret, returnCount);
}

VELMOR_NATIVE(_Screen, SetOffset)
{
	return DoSetOffset(ScreenDrawer(), param[0].f, param[1].f, ret, returnCount);
}

VELMOR_NATIVE(_Screen, EnableStencil)
{
	FrameDrawer()->AddEnableStencil(param[0].i != 0);
	return 0;
}

VELMOR_NATIVE(_Screen, SetStencil)
{
	FrameDrawer()->AddSetStencil(param[0].i, param[1].i, param[2].i);
	return 0;
}

VELMOR_NATIVE(_Screen, ClearStencil)
{
	FrameDrawer()->AddClearStencil();
	return 0;
}

VELMOR_NATIVE(_Screen, SetTransform)
{
	DShape2DTransform* transform = TransformParam(param, 0);
	FrameDrawer()->drawTransform = transform->transformMatrix;
	return 0;
}

VELMOR_NATIVE(_Screen, ClearTransform)
{
	FrameDrawer()->drawTransform = DMatrix3x3::Identity();
	return 0;
}

// FCanvas

VELMOR_NATIVE(FCanvas, DrawTexture)
{
	FCanvas* self = CanvasSelf(param, paramCount);
	DoDrawTextureNative(&self->drawer, param, paramCount, 1);
	MarkForUpdate(self);
	return 0;
}

VELMOR_NATIVE(FCanvas, DrawShape)
{
	FCanvas* self = CanvasSelf(param, paramCount);
	DoDrawShapeNative(&self->drawer, param, paramCount, 1);
	MarkForUpdate(self);
	return 0;
}

VELMOR_NATIVE(FCanvas, DrawShapeFill)
{
	FCanvas* self = CanvasSelf(param, paramCount);
	DoDrawShapeFillNative(&self->drawer, param, paramCount, 1);
	MarkForUpdate(self);
	return 0;
}

VELMOR_NATIVE(FCanvas, DrawChar)
{
	FCanvas* self = CanvasSelf(param, paramCount);
	FFont* font = FontParam(param, 1);
	DoDrawCharNative(&self->drawer, font, param, paramCount, 1);
	MarkForUpdate(self);
	return 0;
}

VELMOR_NATIVE(FCanvas, DrawText)
{
	FCanvas* self = CanvasSelf(param, paramCount);
	FFont* font = FontParam(param, 1);
	DoDrawTextNative(&self->drawer, font, param, paramCount, 1);
	MarkForUpdate(self);
	return 0;
}

VELMOR_NATIVE(FCanvas, DrawLine)
{
	FCanvas* self = CanvasSelf(param, paramCount);
	self->drawer.AddLine(param[1].f, param[2].f, param[3].f, param[4].f, nullptr, uint32_t(param[5].i),
		uint8_t(param[6].i));
	MarkForUpdate(self);
	return 0;
}

VELMOR_NATIVE(FCanvas, DrawThickLine)
{
	FCanvas* self = CanvasSelf(param, paramCount);
	self->drawer.AddThickLine(param[1].f, param[2].f, param[3].f, param[4].f, param[5].f, uint32_t(param[6].i),
		uint8_t(param[7].i));
	MarkForUpdate(self);
	return 0;
}

VELMOR_NATIVE(FCanvas, Clear)
{
	FCanvas* self = CanvasSelf(param, paramCount);
	ClearRect(&self->drawer, param[1].i, param[2].i, param[3].i, param[4].i, param[6].i, uint32_t(param[5].i));
	MarkForUpdate(self);
	return 0;
}

VELMOR_NATIVE(FCanvas, Dim)
{
	FCanvas* self = CanvasSelf(param, paramCount);
	DoDim(&self->drawer, param, 1);
	MarkForUpdate(self);
	return 0;
}

VELMOR_NATIVE(FCanvas, DrawLineFrame)
{
	FCanvas* self = CanvasSelf(param, paramCount);
	DrawFrame(&self->drawer, PalEntry(uint32_t(param[1].i)), param[2].i, param[3].i, param[4].i, param[5].i,
		param[6].i);
	MarkForUpdate(self);
	return 0;
}

VELMOR_NATIVE(FCanvas, SetClipRect)
{
	FCanvas* self = CanvasSelf(param, paramCount);
	self->drawer.SetClipRect(param[1].i, param[2].i, param[3].i, param[4].i);
	MarkForUpdate(self);
	return 0;
}

VELMOR_NATIVE(FCanvas, ClearClipRect)
{
	FCanvas* self = CanvasSelf(param, paramCount);
	self->drawer.ClearClipRect();
	MarkForUpdate(self);
	return 0;
}

VELMOR_NATIVE(FCanvas, GetClipRect)
{
	FCanvas* self = CanvasSelf(param, paramCount);
	return DoGetClipRect(&self->drawer, ret, returnCount);
}

VELMOR_NATIVE(FCanvas, ClearScreen)
{
	FCanvas* self = CanvasSelf(param, paramCount);
	self->drawer.ClearScreen();
	MarkForUpdate(self);
	return 0;
}

VELMOR_NATIVE(FCanvas, SetScreenFade)
{
	FCanvas* self = CanvasSelf(param, paramCount);
	self->drawer.fadeFactor = float(param[1].f);
	MarkForUpdate(self);
	return 0;
}

VELMOR_NATIVE(FCanvas, GetFullscreenRect)
{
	FCanvas* self = CanvasSelf(param, paramCount);
	return DoGetFullscreenRect(&self->drawer, param, 1, ret, returnCount);
}

VELMOR_NATIVE(FCanvas, VirtualToRealCoords)
{
	FCanvas* self = CanvasSelf(param, paramCount);
	return DoVirtualToRealCoords(&self->drawer, param, 1, ret, returnCount);
}

VELMOR_NATIVE(FCanvas, SetOffset)
{
	FCanvas* self = CanvasSelf(param, paramCount);
	return DoSetOffset(&self->drawer, param[1].f, param[2].f, ret, returnCount);
}

VELMOR_NATIVE(FCanvas, EnableStencil)
{
	FCanvas* self = CanvasSelf(param, paramCount);
	self->drawer.AddEnableStencil(param[1].i != 0);
	MarkForUpdate(self);
	return 0;
}

VELMOR_NATIVE(FCanvas, SetStencil)
{
	FCanvas* self = CanvasSelf(param, paramCount);
	self->drawer.AddSetStencil(param[1].i, param[2].i, param[3].i);
	MarkForUpdate(self);
	return 0;
}

VELMOR_NATIVE(FCanvas, ClearStencil)
{
	FCanvas* self = CanvasSelf(param, paramCount);
	self->drawer.AddClearStencil();
	MarkForUpdate(self);
	return 0;
}

VELMOR_NATIVE(FCanvas, SetTransform)
{
	FCanvas* self = CanvasSelf(param, paramCount);
	DShape2DTransform* transform = TransformParam(param, 1);
	self->drawer.drawTransform = transform->transformMatrix;
	MarkForUpdate(self);
	return 0;
}

VELMOR_NATIVE(FCanvas, ClearTransform)
{
	FCanvas* self = CanvasSelf(param, paramCount);
	self->drawer.drawTransform = DMatrix3x3::Identity();
	MarkForUpdate(self);
	return 0;
}
