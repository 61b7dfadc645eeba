#pragma once
// The 2D drawer: everything one frame draws in two dimensions, collected as
// render commands over one shared vertex list and one shared index list. The
// 2D renderer walks the commands after the 3D view and turns each into
// render state and one draw call.

#include <string>
#include <vector>

#include "utility/palette_entry.h"
#include "utility/render_style.h"
#include "utility/tarray.h"
#include "draw2d/draw_parms.h"
#include "textures/textures.h"

class FFont;
class FGameTexture;
class DShape2D;
class DShape2DBufferInfo;
struct IntRect;

// A 3x3 matrix of doubles, row-major, for 2D transforms in homogeneous
// coordinates.
struct DMatrix3x3
{
	double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

	static DMatrix3x3 Identity() { return DMatrix3x3(); }
	static DMatrix3x3 Zero()
	{
		DMatrix3x3 zero;
		zero.m[0][0] = zero.m[1][1] = zero.m[2][2] = 0;
		return zero;
	}
	DMatrix3x3 operator*(const DMatrix3x3& other) const;
	bool operator==(const DMatrix3x3& other) const;
	// The point (x, y, 1) through the matrix.
	void Transform(double x, double y, double& outX, double& outY) const;
};

struct F2DPoint
{
	double X = 0;
	double Y = 0;
};

// The layout the 2D vertex buffers receive: 24 bytes.
struct F2DVertex
{
	float x, y, z;
	float u, v;
	PalEntry color;

	void Set(float px, float py, float pz, float pu, float pv, PalEntry pcolor)
	{
		x = px;
		y = py;
		z = pz;
		u = pu;
		v = pv;
		color = pcolor;
	}
};
static_assert(sizeof(F2DVertex) == 24, "2D vertices are uploaded as 24-byte records");

struct RenderCommand
{
	enum EKind : int32_t
	{
		Draw = 0,
		EnableStencil = 1,
		SetStencil = 2,
		ClearStencil = 3,
	};
	enum EDrawType : uint8_t
	{
		DrawTriangles = 0,
		DrawLines = 1,
		DrawPoints = 2,
	};
	enum EDrawMode : int32_t
	{
		DrawMode_Normal = 0,
		DrawMode_Stencil = 1,
		DrawMode_Opaque = 2,
		DrawMode_Inverse = 3,
		DrawMode_AlphaTexture = 4,
		DrawMode_InverseOpaque = 6,
	};
	enum EFlags : uint8_t
	{
		Flag_Wrap = 1,
		Flag_Scissor = 2,
		Flag_Burn = 4,
		Flag_Indexed = 8,
	};

	int32_t kind = Draw;
	bool stencilOn = false;
	int32_t stencilOffset = 0, stencilOperation = 0, stencilFlags = 0;
	uint8_t drawType = DrawTriangles;
	int32_t firstVertex = 0, vertexCount = 0;
	int32_t firstIndex = 0, indexCount = 0;
	FGameTexture* texture = nullptr;
	int32_t translation = 0;
	PalEntry colormapStart = 0, colormapEnd = 0;
	int32_t scissor[4] = {0, 0, 0, 0};
	int32_t desaturation = 0;
	FRenderStyle renderStyle;
	PalEntry overlayColor = 0;
	int32_t drawMode = DrawMode_Normal;
	uint8_t lightLevel = 0;
	uint8_t flags = 0;
	float fadeFactor = 0;
	bool hasTransform = false;
	// Commands start zero-filled; only a set hasTransform makes this count.
	DMatrix3x3 transformMatrix = DMatrix3x3::Zero();
	// Shape commands only: one counted reference to the shape's buffers,
	// which uploaded pair to draw, how many indices, and the running number.
	DShape2DBufferInfo* shapeBuffers = nullptr;
	int32_t shapeBufferIndex = 0, shapeIndexCount = 0, shapeCommandNumber = 0;

	// Whether other can be drawn in the same call, appended to this one.
	bool isCompatible(const RenderCommand& other) const;
};

// One high-level call the drawer received, kept in the order of the calls
// for the code that still hands on texts and textures by id instead of
// going through the tag parser.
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

// Colours of the light and fade of a textured polygon.
struct FPolyColormap
{
	PalEntry lightColor = PalEntry(255, 255, 255);
	PalEntry fadeColor = 0;
	int desaturation = 0;
};

class F2DDrawer
{
public:
	F2DDrawer() = default;
	F2DDrawer(int width, int height) : width(width), height(height) {}
	virtual ~F2DDrawer();
	F2DDrawer(const F2DDrawer&) = delete;
	F2DDrawer& operator=(const F2DDrawer&) = delete;

	TArray<int> indices;
	TArray<F2DVertex> vertices;
	TArray<RenderCommand> commands;
	int width = 0;
	int height = 0;
	// Open while the frame's 2D drawing runs; script drawing refuses to draw
	// outside it, since commands added then would show in the wrong frame.
	bool inFrame = false;
	// While set, Clear keeps the lists (a wipe still needs them).
	bool locked = false;
	float fadeFactor = 1.0f;
	F2DPoint drawOffset;
	DMatrix3x3 drawTransform;
	int fullscreenScaleMode = FSMode_ScaleToFit43;
	int clipTop = -1, clipLeft = -1, clipWidth = -1, clipHeight = -1;
	bool firstPass = true;

	int GetWidth() const { return width; }
	int GetHeight() const { return height; }
	void SetSize(int newWidth, int newHeight)
	{
		width = newWidth;
		height = newHeight;
	}

	// The frame's 2D pass.
	void Begin() { inFrame = true; }
	void End() { inFrame = false; }
	bool IsLocked() const { return inFrame; }

	// Appends the command, or merges it into the last one when both can be
	// drawn in one call. The command's vertices and indices must be the last
	// ones of the lists.
	int AddCommand(RenderCommand* command);
	void AddIndices(int firstVertex, int count, ...);
	void AddIndices(int firstVertex, const TArray<int>& relative);

	// A `style` of null means the normal translucent blend.
	void AddColorOnlyQuad(int x, int y, int quadWidth, int quadHeight, PalEntry color, FRenderStyle* style = nullptr,
		bool prepend = false);
	void ClearScreen(PalEntry color = PalEntry(255, 0, 0, 0));
	void AddLine(double x1, double y1, double x2, double y2, const IntRect* clip, uint32_t color, uint8_t alpha = 255);
	void AddThickLine(double x1, double y1, double x2, double y2, double thickness, uint32_t color,
		uint8_t alpha = 255);
	void AddPixel(int x, int y, uint32_t color);

	void AddEnableStencil(bool on);
	void AddSetStencil(int offset, int operation, int flags);
	void AddClearStencil();

	void SetClipRect(int x, int y, int w, int h);
	void ClearClipRect();
	void GetClipRect(int* x, int* y, int* w, int* h) const;
	bool ClipRectApplies() const { return clipWidth >= 0 && clipHeight >= 0; }

	void Clear();
	void OnFrameDone();

	// Textured commands.
	bool SetStyle(FGameTexture* texture, DrawParms& parms, PalEntry& vertexColor, RenderCommand& command);
	void SetColorOverlay(PalEntry color, float alpha, PalEntry& vertexColor, PalEntry& overlayColor);
	void AddTexture(FGameTexture* texture, DrawParms& parms);
	void AddPoly(FGameTexture* texture, const float (*points)[2], int count, double originX, double originY,
		double scaleX, double scaleY, double rotation, const FPolyColormap& colormap, PalEntry flatColor,
		double fadeLevel, const uint32_t* indexList = nullptr, size_t indexCount = 0);
	void AddPoly(FGameTexture* texture, const float (*points)[4], int count, const uint32_t* indexList,
		size_t indexCount, int translation, PalEntry color, FRenderStyle style, const IntRect* clip);
	void AddFlatFill(int left, int top, int right, int bottom, FGameTexture* flat, int orientation, double scale,
		PalEntry color, ERenderStyle style);
	float GetClassicFlatScalarWidth() const;
	float GetClassicFlatScalarHeight() const;

	void AddShape(FGameTexture* texture, DShape2D* shape, DrawParms& parms);

	// The high-level calls that are recorded as they come: a text or a single
	// character, and a texture by id with the parameters its caller made.
	virtual void AddString(FFont* font, int colorRange, double x, double y, std::u32string text,
		const DrawParms& parms);
	virtual void AddTexture(FTextureID texture, bool animate, double x, double y, const DrawParms& parms);
	// The recorded calls of the frame so far, colour quads and fills among
	// them, in order.
	const std::vector<F2DCommand>& Commands() const { return calls; }

protected:
	std::vector<F2DCommand> calls;

private:
	void ReleaseShapeReferences();
	void SetCommonTail(RenderCommand& command);
	// The scissor of limits shifted by the drawer offset, when corners
	// transformed by matrix leave them.
	void ApplyScissor(RenderCommand& command, const DrawParms& parms, const DMatrix3x3& matrix,
		const double (*corners)[2], int cornerCount);
};
