#pragma once
// Script-built 2D polygons. A shape's vertices are uploaded once into GPU
// buffers the shape owns and re-uploaded only when its geometry or the
// colour-relevant draw parameters change; shape commands refer to the
// buffers by reference and index.

#include "objects/object.h"
#include "utility/tarray.h"
#include "draw2d/drawer2d.h"
#include "textures/textures.h"

class IVertexBuffer;
class IIndexBuffer;

// A transform that scripts build up and hand to shapes and drawers.
class DShape2DTransform : public DObject
{
	DECLARE_CLASS(DShape2DTransform, DObject)
public:
	DMatrix3x3 transformMatrix;

	void Clear() { transformMatrix = DMatrix3x3(); }
	void Rotate(double angle);
	void Scale(double x, double y);
	void Translate(double x, double y);
	void From2D(double m00, double m01, double m10, double m11, double vx, double vy);
};

// One uploaded buffer pair of a shape. Without a GPU the buffers are null.
struct F2DVertexBuffer
{
	IVertexBuffer* vertexBuffer = nullptr;
	IIndexBuffer* indexBuffer = nullptr;

	// Creates the pair through the screen's buffer factories.
	static F2DVertexBuffer Create();
	// Hands the pair to the screen, which deletes it once the GPU is done.
	void Release();
};

class DShape2DBufferInfo : public RefCountedBase
{
public:
	DShape2DBufferInfo() { IncRef(); }
	~DShape2DBufferInfo() override;

	TArray<F2DVertexBuffer> buffers;
	bool needsUpload = true;
	int bufferIndex = -1;
	int lastCommand = -1;
	bool uploadedOnce = false;

	void ReleaseBuffers();
};

class DShape2D : public DObject
{
	DECLARE_CLASS(DShape2D, DObject)
public:
	DShape2D();
	~DShape2D() override;

	TArray<int> triangleIndices;
	TArray<F2DPoint> points;
	TArray<F2DPoint> texCoords;
	double minX = 0, maxX = 0, minY = 0, maxY = 0;
	DMatrix3x3 transformMatrix;
	DShape2DBufferInfo* shapeBuffers = nullptr;
	DrawParms* lastParms = nullptr;

	void OnDestroy() override;

	// Bits of Clear's argument.
	enum
	{
		ClearVertices = 1,
		ClearCoords = 2,
		ClearIndices = 4,
	};
	void Clear(int which);
	void PushVertex(double x, double y);
	void PushCoord(double u, double v);
	void PushTriangle(int a, int b, int c);
	void SetTransform(DShape2DTransform* transform);
};

// References of destroyed shapes' buffers, kept until the frame that may
// still draw them is done.
extern TArray<DShape2DBufferInfo*> pendingShapeBuffers;
void ReleasePendingShapeBuffers();

// Shape drawing with an engine tag list, a script tag list, and filled with
// a colour instead of a texture.
void DrawShape(F2DDrawer* drawer, FGameTexture* texture, DShape2D* shape, uint32_t firstTag, ...);
void DrawShape(F2DDrawer* drawer, FGameTexture* texture, DShape2D* shape, VMVa_List& tags);
void DrawShapeFill(F2DDrawer* drawer, PalEntry color, double amount, DShape2D* shape, VMVa_List& tags);
