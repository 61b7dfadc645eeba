#include "draw2d/shape.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <vector>

#include "utility/dmath.h"
#include "scripting/vm/errors.h"
#include "scripting/vm/natives.h"
#include "draw2d/buffers.h"
#include "draw2d/texture_access.h"
#include "draw2d/video.h"

IMPLEMENT_CLASS(DShape2DTransform, false, false)
IMPLEMENT_CLASS(DShape2D, false, false)

TArray<DShape2DBufferInfo*> pendingShapeBuffers;

namespace
{
// Released at exit so that a run ending mid-frame leaks nothing.
struct PendingShapeBufferRelease
{
	~PendingShapeBufferRelease() { ReleasePendingShapeBuffers(); }
} pendingShapeBufferRelease;

const FVertexBufferAttribute VertexFormat2D[] = {
	{0, 0, VertexFormat_Float3, int(offsetof(F2DVertex, x))},
	{0, 1, VertexFormat_Float2, int(offsetof(F2DVertex, u))},
	{0, 2, VertexFormat_UByte4, int(offsetof(F2DVertex, color))},
};

bool SameColorParms(const DrawParms& a, const DrawParms& b)
{
	return a.alpha == b.alpha && a.fillColor == b.fillColor && a.overlayColor == b.overlayColor &&
		a.color == b.color && a.style.flags == b.style.flags && a.style.operation == b.style.operation &&
		a.desaturation == b.desaturation;
}
} // namespace

void ReleasePendingShapeBuffers()
{
	for (DShape2DBufferInfo* info : pendingShapeBuffers)
	{
		info->DecRef();
	}
	pendingShapeBuffers.Clear();
}

void DShape2DTransform::Rotate(double angle)
{
	const uint32_t turn = DegreesToBAM(angle);
	const double sine = fasttrig.sin(turn);
	const double cosine = fasttrig.cos(turn);
	DMatrix3x3 rotation;
	rotation.m[0][0] = cosine;
	rotation.m[0][1] = -sine;
	rotation.m[1][0] = sine;
	rotation.m[1][1] = cosine;
	transformMatrix = rotation * transformMatrix;
}

void DShape2DTransform::Scale(double x, double y)
{
	for (int column = 0; column < 3; column++)
	{
		transformMatrix.m[0][column] *= x;
		transformMatrix.m[1][column] *= y;
	}
}

void DShape2DTransform::Translate(double x, double y)
{
	for (int column = 0; column < 3; column++)
	{
		transformMatrix.m[0][column] += x * transformMatrix.m[2][column];
		transformMatrix.m[1][column] += y * transformMatrix.m[2][column];
	}
}

void DShape2DTransform::From2D(double m00, double m01, double m10, double m11, double vx, double vy)
{
	transformMatrix.m[0][0] = m00;
	transformMatrix.m[0][1] = m01;
	transformMatrix.m[0][2] = vx;
	transformMatrix.m[1][0] = m10;
	transformMatrix.m[1][1] = m11;
	transformMatrix.m[1][2] = vy;
}

F2DVertexBuffer F2DVertexBuffer::Create()
{
	F2DVertexBuffer pair;
	if (activeFrameBuffer == nullptr)
	{
		return pair;
	}
	pair.vertexBuffer = activeFrameBuffer->CreateVertexBuffer();
	pair.indexBuffer = activeFrameBuffer->CreateIndexBuffer();
	if (pair.vertexBuffer != nullptr)
	{
		pair.vertexBuffer->SetFormat(1, 3, sizeof(F2DVertex), VertexFormat2D);
	}
	return pair;
}

void F2DVertexBuffer::Release()
{
	if (activeFrameBuffer != nullptr)
	{
		activeFrameBuffer->QueueBufferRelease(vertexBuffer, indexBuffer);
	}
	else
	{
		// Without a frame buffer there is no GPU that could still read them.
		delete indexBuffer;
		delete vertexBuffer;
	}
	vertexBuffer = nullptr;
	indexBuffer = nullptr;
}

DShape2DBufferInfo::~DShape2DBufferInfo()
{
	ReleaseBuffers();
}

void DShape2DBufferInfo::ReleaseBuffers()
{
	for (F2DVertexBuffer& pair : buffers)
	{
		pair.Release();
	}
	buffers.Clear();
}

DShape2D::DShape2D()
{
	shapeBuffers = new DShape2DBufferInfo;
}

DShape2D::~DShape2D()
{
	delete lastParms;
	if (shapeBuffers != nullptr)
	{
		shapeBuffers->DecRef();
	}
}

void DShape2D::OnDestroy()
{
	delete lastParms;
	lastParms = nullptr;
	triangleIndices.Reset();
	points.Reset();
	texCoords.Reset();
	if (shapeBuffers != nullptr)
	{
		pendingShapeBuffers.Push(shapeBuffers);
		shapeBuffers = nullptr;
	}
	Super::OnDestroy();
}

void DShape2D::Clear(int which)
{
	if (which & ClearVertices) points.Clear();
	if (which & ClearCoords) texCoords.Clear();
	if (which & ClearIndices) triangleIndices.Clear();
	if (shapeBuffers != nullptr) shapeBuffers->needsUpload = true;
}

void DShape2D::PushVertex(double x, double y)
{
	points.Push(F2DPoint{x, y});
	if (shapeBuffers != nullptr) shapeBuffers->needsUpload = true;
}

void DShape2D::PushCoord(double u, double v)
{
	texCoords.Push(F2DPoint{u, v});
	if (shapeBuffers != nullptr) shapeBuffers->needsUpload = true;
}

void DShape2D::PushTriangle(int a, int b, int c)
{
	triangleIndices.Push(a);
	triangleIndices.Push(b);
	triangleIndices.Push(c);
	if (shapeBuffers != nullptr) shapeBuffers->needsUpload = true;
}

void DShape2D::SetTransform(DShape2DTransform* transform)
{
	transformMatrix = transform->transformMatrix;
}

void F2DDrawer::AddShape(FGameTexture* texture, DShape2D* shape, DrawParms& parms)
{
	if (shape == nullptr)
	{
		ThrowAbortException(X_OTHER, "shape is null");
	}
	if (shape->points.Size() != shape->texCoords.Size())
	{
		ThrowAbortException(X_OTHER, "Mismatch in vertex/coord count: %u != %u", shape->points.Size(),
			shape->texCoords.Size());
	}
	// A destroyed shape has given its buffers away and has nothing to draw.
	DShape2DBufferInfo* info = shape->shapeBuffers;
	if (parms.style.operation == STYLEOP_None || info == nullptr)
	{
		return;
	}

	RenderCommand command;
	command.drawType = RenderCommand::DrawTriangles;
	command.vertexCount = int(shape->points.Size());
	command.flags = RenderCommand::Flag_Wrap;
	command.texture = texture;
	command.translation = 0;
	PalEntry vertexColor;
	SetStyle(texture, parms, vertexColor, command);

	if (shape->lastParms == nullptr)
	{
		shape->lastParms = new DrawParms(parms);
	}
	else if (!SameColorParms(*shape->lastParms, parms))
	{
		info->needsUpload = true;
		if (!info->uploadedOnce)
		{
			info->bufferIndex = -1;
			info->ReleaseBuffers();
			info->lastCommand = -1;
		}
		*shape->lastParms = parms;
	}

	if (texture != nullptr && !draw2d::IsHardwareCanvas(texture) && parms.translation != -1)
	{
		command.translation = parms.translation;
	}

	const F2DPoint savedOffset = drawOffset;
	if (parms.ignoreDrawerOffset)
	{
		drawOffset = F2DPoint();
	}

	if (info->needsUpload)
	{
		shape->minX = shape->minY = 16383;
		shape->maxX = shape->maxY = -16384;
		for (const F2DPoint& point : shape->points)
		{
			shape->minX = std::min(shape->minX, point.X);
			shape->minY = std::min(shape->minY, point.Y);
			shape->maxX = std::max(shape->maxX, point.X);
			shape->maxY = std::max(shape->maxY, point.Y);
		}
	}

	const DMatrix3x3 transform = drawTransform * shape->transformMatrix;
	const double corners[4][2] = {
		{shape->minX, shape->minY}, {shape->minX, shape->maxY}, {shape->maxX, shape->minY}, {shape->maxX, shape->maxY}};
	ApplyScissor(command, parms, transform, corners, 4);

	command.hasTransform = true;
	command.transformMatrix = transform;
	command.transformMatrix.m[0][2] += drawOffset.X;
	command.transformMatrix.m[1][2] += drawOffset.Y;
	command.shapeIndexCount = int(shape->triangleIndices.Size());

	if (info->needsUpload)
	{
		info->bufferIndex++;
		info->buffers.Push(F2DVertexBuffer::Create());
		const unsigned pointCount = shape->points.Size();
		const unsigned triangleCount = shape->triangleIndices.Size() / 3;
		for (unsigned triangle = 0; triangle < triangleCount; triangle++)
		{
			for (unsigned corner = 0; corner < 3; corner++)
			{
				const int index = shape->triangleIndices[triangle * 3 + corner];
				if (index < 0)
				{
					drawOffset = savedOffset;
					ThrowAbortException(X_ARRAY_OUT_OF_BOUNDS, "Triangle %u index %u is negative: %i\n", triangle,
						corner, index);
				}
				if (unsigned(index) >= pointCount)
				{
					drawOffset = savedOffset;
					ThrowAbortException(X_ARRAY_OUT_OF_BOUNDS, "Triangle %u index %u: %u, max: %u\n", triangle,
						corner, unsigned(index), pointCount - 1);
				}
			}
		}
		std::vector<F2DVertex> uploaded(pointCount);
		for (unsigned i = 0; i < pointCount; i++)
		{
			uploaded[i].Set(float(shape->points[i].X), float(shape->points[i].Y), 0, float(shape->texCoords[i].X),
				float(shape->texCoords[i].Y), vertexColor);
		}
		F2DVertexBuffer& pair = info->buffers.Last();
		if (pair.vertexBuffer != nullptr)
		{
			pair.vertexBuffer->SetData(pointCount * sizeof(F2DVertex), uploaded.data(), BufferUsage_Stream);
		}
		if (pair.indexBuffer != nullptr)
		{
			pair.indexBuffer->SetData(shape->triangleIndices.Size() * sizeof(int), shape->triangleIndices.Data(),
				BufferUsage_Stream);
		}
		info->needsUpload = false;
		info->uploadedOnce = true;
	}

	command.shapeBuffers = info;
	command.shapeBufferIndex = info->bufferIndex;
	command.shapeCommandNumber = ++info->lastCommand;
	AddCommand(&command);
	// The list took its own reference; the command here was only a template.
	command.shapeBuffers = nullptr;
	drawOffset = savedOffset;
}

void DrawShape(F2DDrawer* drawer, FGameTexture* texture, DShape2D* shape, uint32_t firstTag, ...)
{
	Va_List tags;
	va_start(tags.list, firstTag);
	DrawParms parms;
	const bool accepted =
		ParseDrawTextureTags(drawer, texture, 0, 0, firstTag, tags, &parms, DrawKind_Texture);
	va_end(tags.list);
	if (accepted)
	{
		drawer->AddShape(texture, shape, parms);
	}
}

void DrawShape(F2DDrawer* drawer, FGameTexture* texture, DShape2D* shape, VMVa_List& tags)
{
	const uint32_t firstTag = uint32_t(ListGetInt(tags));
	DrawParms parms;
	if (ParseDrawTextureTags(drawer, texture, 0, 0, firstTag, tags, &parms, DrawKind_Texture))
	{
		drawer->AddShape(texture, shape, parms);
	}
}

void DrawShapeFill(F2DDrawer* drawer, PalEntry color, double amount, DShape2D* shape, VMVa_List& tags)
{
	const uint32_t firstTag = uint32_t(ListGetInt(tags));
	DrawParms parms;
	if (ParseDrawTextureTags(drawer, nullptr, 0, 0, firstTag, tags, &parms, DrawKind_Fill, color, amount))
	{
		drawer->AddShape(nullptr, shape, parms);
	}
}

// Script natives. Each has a direct entry with typed parameters besides the
// VM entry.
namespace
{
void TransformClearDirect(DShape2DTransform* self)
{
	self->Clear();
}
void TransformRotateDirect(DShape2DTransform* self, double angle)
{
	self->Rotate(angle);
}
void TransformScaleDirect(DShape2DTransform* self, double x, double y)
{
	self->Scale(x, y);
}
void TransformTranslateDirect(DShape2DTransform* self, double x, double y)
{
	self->Translate(x, y);
}
void TransformFrom2DDirect(DShape2DTransform* self, double m00, double m01, double m10, double m11, double vx,
	double vy)
{
	self->From2D(m00, m01, m10, m11, vx, vy);
}
void ShapeSetTransformDirect(DShape2D* self, DShape2DTransform* transform)
{
	if (transform == nullptr)
	{
		NullParam("transform");
	}
	self->SetTransform(transform);
}
void ShapeClearDirect(DShape2D* self, int which)
{
	self->Clear(which);
}
void ShapePushVertexDirect(DShape2D* self, double x, double y)
{
	self->PushVertex(x, y);
}
void ShapePushCoordDirect(DShape2D* self, double u, double v)
{
	self->PushCoord(u, v);
}
void ShapePushTriangleDirect(DShape2D* self, int a, int b, int c)
{
	self->PushTriangle(a, b, c);
}
} // namespace

VELMOR_NATIVE_DIRECT(DShape2DTransform, Clear, TransformClearDirect)
{
	VELMOR_NATIVE_SELF(DShape2DTransform);
	TransformClearDirect(self);
	return 0;
}

VELMOR_NATIVE_DIRECT(DShape2DTransform, Rotate, TransformRotateDirect)
{
	VELMOR_NATIVE_SELF(DShape2DTransform);
	TransformRotateDirect(self, param[1].f);
	return 0;
}

VELMOR_NATIVE_DIRECT(DShape2DTransform, Scale, TransformScaleDirect)
{
	VELMOR_NATIVE_SELF(DShape2DTransform);
	TransformScaleDirect(self, param[1].f, param[2].f);
	return 0;
}

VELMOR_NATIVE_DIRECT(DShape2DTransform, Translate, TransformTranslateDirect)
{
	VELMOR_NATIVE_SELF(DShape2DTransform);
	TransformTranslateDirect(self, param[1].f, param[2].f);
	return 0;
}

VELMOR_NATIVE_DIRECT(DShape2DTransform, From2D, TransformFrom2DDirect)
{
	VELMOR_NATIVE_SELF(DShape2DTransform);
	TransformFrom2DDirect(self, param[1].f, param[2].f, param[3].f, param[4].f, param[5].f, param[6].f);
	return 0;
}

VELMOR_NATIVE_DIRECT(DShape2D, SetTransform, ShapeSetTransformDirect)
{
	VELMOR_NATIVE_SELF(DShape2D);
	ShapeSetTransformDirect(self, static_cast<DShape2DTransform*>(param[1].a));
	return 0;
}

VELMOR_NATIVE_DIRECT(DShape2D, Clear, ShapeClearDirect)
{
	VELMOR_NATIVE_SELF(DShape2D);
	ShapeClearDirect(self, param[1].i);
	return 0;
}

VELMOR_NATIVE_DIRECT(DShape2D, PushVertex, ShapePushVertexDirect)
{
	VELMOR_NATIVE_SELF(DShape2D);
	ShapePushVertexDirect(self, param[1].f, param[2].f);
	return 0;
}

VELMOR_NATIVE_DIRECT(DShape2D, PushCoord, ShapePushCoordDirect)
{
	VELMOR_NATIVE_SELF(DShape2D);
	ShapePushCoordDirect(self, param[1].f, param[2].f);
	return 0;
}

VELMOR_NATIVE_DIRECT(DShape2D, PushTriangle, ShapePushTriangleDirect)
{
	VELMOR_NATIVE_SELF(DShape2D);
	ShapePushTriangleDirect(self, param[1].i, param[2].i, param[3].i);
	return 0;
}
