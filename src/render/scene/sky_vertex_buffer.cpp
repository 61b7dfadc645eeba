#include "render/scene/sky_vertex_buffer.h"

#include <cmath>

#include "console/cvars.h"
#include "draw2d/buffers.h"
#include "draw2d/frame_buffer.h"
#include "render/scene/draw_2d.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/render_state.h"
#include "textures/bitmap.h"
#include "textures/palette_utilities.h"
#include "textures/textures.h"
#include "utility/dmath.h"
#include "utility/engine_errors.h"

namespace
{

const FVertexBufferAttribute SkyVertexFormat[] = {
	{0, 0, VertexFormat_Float3, 0},
	{0, 1, VertexFormat_Float2, 12},
	{0, 2, VertexFormat_UByte4, 32},
	{0, 6, VertexFormat_Float3, 20},
};

struct SkyCapColor
{
	int textureId;
	std::pair<PalEntry, PalEntry> colors;
};

// Never shrunk: a reference handed out stays valid as long as the records
// are not moved, so the records live in their own allocations.
TArray<SkyCapColor*> skyCapColors;

struct SkyCapColorRelease
{
	~SkyCapColorRelease()
	{
		for (SkyCapColor* record : skyCapColors) delete record;
		skyCapColors.Clear();
	}
} skyCapColorRelease;

double SinDegrees(float degrees)
{
	return fasttrig.sin(DegreesToBAM(double(degrees)));
}

double CosDegrees(float degrees)
{
	return fasttrig.cos(DegreesToBAM(double(degrees)));
}

PalEntry ModulateCapColor(PalEntry cap, PalEntry color)
{
	return PalEntry(cap.a, uint8_t(cap.r * color.r / 255), uint8_t(cap.g * color.g / 255),
		uint8_t(cap.b * color.b / 255));
}

} // namespace

FSkyVertexBuffer::FSkyVertexBuffer()
{
	CreateDome();
	DFrameBuffer* device = activeFrameBuffer;
	vertexBuffer = device != nullptr ? device->CreateVertexBuffer() : nullptr;
	if (vertexBuffer == nullptr)
	{
		I_FatalError("The render device made no vertex buffer");
	}
	vertexBuffer->SetFormat(1, 4, sizeof(FSkyVertex), SkyVertexFormat);
	vertexBuffer->SetData(vertices.Size() * sizeof(FSkyVertex), &vertices[0], BufferUsage_Static);
}

FSkyVertexBuffer::~FSkyVertexBuffer()
{
	delete vertexBuffer;
	vertexBuffer = nullptr;
}

void FSkyVertexBuffer::SkyVertexDoom(int r, int c, bool flip)
{
	static const PalEntry transparentWhite(0, 255, 255, 255);
	const float rowCount = float(rows);
	const float sideAngle = float(rows - r) * 60.f / rowCount;
	const float topAngle = float(c) / float(columns) * 360.f;
	const double radius = 10000. * CosDegrees(sideAngle);
	const double height = (flip ? -10000. : 10000.) * SinDegrees(sideAngle);

	FSkyVertex vertex;
	const float x = float(-radius * CosDegrees(topAngle));
	const float z = float(radius * SinDegrees(topAngle));
	// The horizon row stays at the horizon; the rest of the dome is lifted.
	const float y = r == 4 ? float(height - 1.) : float(height + 300. - 1.);
	const float u = float(-c) / float(columns);
	const float v = flip ? float(rows - r) / rowCount + 1.f : float(r) / rowCount;
	vertex.Set(x, y, z, u, v, r == 0 ? transparentWhite : PalEntry(0xffffffff));
	vertices.Push(vertex);
}

void FSkyVertexBuffer::SkyVertexBuild(int r, int c, bool flip)
{
	static const PalEntry transparentWhite(0, 255, 255, 255);
	const float topAngle = float(c) / float(columns) * 360.f;
	FSkyVertex vertex;
	const float x = float(10000. * CosDegrees(topAngle));
	const float z = float(10000. * SinDegrees(topAngle));
	const float y = float((flip ? r - rows : rows - r) * 4000 - 1);
	const float u = float(-c) / float(columns) + 0.5f;
	const float v = float(flip ? 2 * rows - r : r) / float(2 * rows);
	vertex.Set(x, y, z, u, v, r == 0 ? transparentWhite : PalEntry(0xffffffff));
	vertices.Push(vertex);
}

void FSkyVertexBuffer::CreateSkyHemisphereDoom(int hemisphere)
{
	const bool flip = (hemisphere & SKYHEMI_LOWER) != 0;
	const int f = flip ? 1 : 0;
	doomRowStarts.Push(vertices.Size());
	for (int c = 0; c < columns; c++)
	{
		SkyVertexDoom(1, c, flip);
	}
	for (int r = 0; r < rows; r++)
	{
		doomRowStarts.Push(vertices.Size());
		for (int c = 0; c <= columns; c++)
		{
			SkyVertexDoom(r + f, c, flip);
			SkyVertexDoom(r + 1 - f, c, flip);
		}
	}
}

void FSkyVertexBuffer::CreateSkyHemisphereBuild(int hemisphere)
{
	const bool flip = (hemisphere & SKYHEMI_LOWER) != 0;
	const int f = flip ? 1 : 0;
	buildRowStarts.Push(vertices.Size());
	for (int c = 0; c < columns; c++)
	{
		SkyVertexBuild(1, c, flip);
	}
	for (int r = 0; r < rows; r++)
	{
		buildRowStarts.Push(vertices.Size());
		for (int c = 0; c <= columns; c++)
		{
			SkyVertexBuild(r + f, c, flip);
			SkyVertexBuild(r + 1 - f, c, flip);
		}
	}
}

void FSkyVertexBuffer::CreateDome()
{
	FSkyVertex vertex;
	// The fog layer's pyramid around the viewer.
	static const float pyramid[12][3] = {
		{1, -1, 1}, {1, -1, -1}, {-1, -1, 0},
		{1, -1, 1}, {1, -1, -1}, {0, 1, 0},
		{-1, -1, 0}, {1, -1, 1}, {0, 1, 0},
		{1, -1, -1}, {-1, -1, 0}, {0, 1, 0},
	};
	for (const auto& corner : pyramid)
	{
		vertex.Set(corner[0], corner[1], corner[2]);
		vertices.Push(vertex);
	}

	rows = 4;
	columns = 128;
	CreateSkyHemisphereDoom(SKYHEMI_UPPER);
	CreateSkyHemisphereDoom(SKYHEMI_LOWER);
	doomRowStarts.Push(vertices.Size());
	CreateSkyHemisphereBuild(SKYHEMI_UPPER);
	CreateSkyHemisphereBuild(SKYHEMI_LOWER);
	buildRowStarts.Push(vertices.Size());

	sideStart = int(vertices.Size());
	for (int i = 0; i < 7; i++)
	{
		faceStart[i] = sideStart + 10 + 4 * i;
	}
	static const float band[10][5] = {
		{128, 128, -128, 0, 0}, {128, -128, -128, 0, 1}, {-128, 128, -128, 0.25f, 0}, {-128, -128, -128, 0.25f, 1},
		{-128, 128, 128, 0.5f, 0}, {-128, -128, 128, 0.5f, 1}, {128, 128, 128, 0.75f, 0}, {128, -128, 128, 0.75f, 1},
		{128, 128, -128, 1, 0}, {128, -128, -128, 1, 1},
	};
	static const float faces[7][4][5] = {
		{{128, 128, -128, 0, 0}, {-128, 128, -128, 1, 0}, {128, -128, -128, 0, 1}, {-128, -128, -128, 1, 1}},
		{{-128, 128, -128, 0, 0}, {-128, 128, 128, 1, 0}, {-128, -128, -128, 0, 1}, {-128, -128, 128, 1, 1}},
		{{-128, 128, 128, 0, 0}, {128, 128, 128, 1, 0}, {-128, -128, 128, 0, 1}, {128, -128, 128, 1, 1}},
		{{128, 128, 128, 0, 0}, {128, 128, -128, 1, 0}, {128, -128, 128, 0, 1}, {128, -128, -128, 1, 1}},
		{{128, -128, -128, 0, 0}, {-128, -128, -128, 1, 0}, {128, -128, 128, 0, 1}, {-128, -128, 128, 1, 1}},
		{{128, 128, -128, 0, 0}, {-128, 128, -128, 1, 0}, {128, 128, 128, 0, 1}, {-128, 128, 128, 1, 1}},
		{{128, 128, -128, 0, 1}, {-128, 128, -128, 1, 1}, {128, 128, 128, 0, 0}, {-128, 128, 128, 1, 0}},
	};
	for (const auto& point : band)
	{
		vertex.Set(point[0], point[1], point[2], point[3], point[4]);
		vertices.Push(vertex);
	}
	for (const auto& face : faces)
	{
		for (const auto& point : face)
		{
			vertex.Set(point[0], point[1], point[2], point[3], point[4]);
			vertices.Push(vertex);
		}
	}
}

void FSkyVertexBuffer::SetupMatrices(FGameTexture* texture, float xOffset, float yOffset, bool mirror, int /*mode*/,
	VSMatrix& modelMatrix, VSMatrix& textureMatrix, bool tiled, float xScale, float yScale)
{
	const float width = texture->GetDisplayWidth();
	const float height = texture->GetDisplayHeight();
	const float offset = float(skyoffset) + float(texture->GetSkyOffset());

	modelMatrix.loadIdentity();
	modelMatrix.rotate(-180.0f + xOffset, 0.f, 1.f, 0.f);

	float textureScaleX = xScale != 0 ? xScale : width < 1024.f ? floorf(1024.f / width) : 1.f;
	float textureScaleY;
	if (yScale != 0)
	{
		modelMatrix.translate(0.f, (offset - 40.f) * 57.f, 0.f);
		modelMatrix.scale(1.f, 0.936f, 1.f);
		textureScaleY = yScale;
	}
	else if (height <= 128.f && tiled)
	{
		modelMatrix.translate(0.f, (offset - 40.f) * 57.f, 0.f);
		modelMatrix.scale(1.f, 1.404f, 1.f);
		textureScaleY = 240.f / height;
	}
	else if (height < 128.f)
	{
		// Short textures are stretched to the horizon.
		modelMatrix.translate(0.f, -1250.f, 0.f);
		modelMatrix.scale(1.f, 128.f / 230.f, 1.f);
		textureScaleY = 128.f / height;
	}
	else if (height < 200.f)
	{
		modelMatrix.translate(0.f, -1250.f, 0.f);
		modelMatrix.scale(1.f, height / 230.f, 1.f);
		textureScaleY = 1.f;
	}
	else if (height <= 240.f)
	{
		modelMatrix.translate(0.f, (200.f - height + offset) * 57.f, 0.f);
		modelMatrix.scale(1.f, 1.f + (height - 200.f) / 200.f * 1.17f, 1.f);
		textureScaleY = 1.f;
	}
	else
	{
		modelMatrix.translate(0.f, (offset - 40.f) * 57.f, 0.f);
		modelMatrix.scale(1.f, 1.404f, 1.f);
		textureScaleY = 240.f / height;
	}
	textureMatrix.loadIdentity();
	textureMatrix.scale(mirror ? -textureScaleX : textureScaleX, textureScaleY, 1.f);
	textureMatrix.translate(1.f, yOffset / height, 1.f);
}

void FSkyVertexBuffer::RenderRow(FRenderState& state, int primitive, int row, const TArray<uint32_t>& rowStarts,
	bool /*apply*/)
{
	state.Draw(primitive, int(rowStarts[row]), int(rowStarts[row + 1] - rowStarts[row]), true);
}

void FSkyVertexBuffer::DoRenderDome(FRenderState& state, FGameTexture* texture, int mode, bool buildStyle,
	PalEntry color)
{
	const TArray<uint32_t>& rowStarts = buildStyle ? buildRowStarts : doomRowStarts;
	const int lowerCap = rows + 1;

	if (texture != nullptr && texture->GetUseType() != TexUse_Null)
	{
		BindMaterial(state, texture, UF_Texture, 0, CLAMP_NONE, 0, -1);
		state.EnableModelMatrix(true);
		state.EnableTextureMatrix(true);
	}
	if (texture != nullptr && mode == 0)
	{
		const std::pair<PalEntry, PalEntry>& caps = R_GetSkyCapColor(texture);
		state.SetObjectColor(ModulateCapColor(caps.first, color));
		state.EnableTexture(false);
		RenderRow(state, DT_TriangleFan, 0, rowStarts);
		state.SetObjectColor(ModulateCapColor(caps.second, color));
		RenderRow(state, DT_TriangleFan, lowerCap, rowStarts);
		state.EnableTexture(true);
	}
	state.SetObjectColor(PalEntry(0xffffffff));
	for (int i = 0; i < rows; i++)
	{
		RenderRow(state, DT_TriangleStrip, i + 1, rowStarts);
		RenderRow(state, DT_TriangleStrip, lowerCap + i + 1, rowStarts);
	}
	state.EnableModelMatrix(false);
	state.EnableTextureMatrix(false);
}

void FSkyVertexBuffer::RenderDome(FRenderState& state, FGameTexture* texture, float xOffset, float yOffset,
	bool mirror, int mode, bool tiled, float xScale, float yScale, PalEntry color)
{
	if (texture != nullptr)
	{
		SetupMatrices(texture, xOffset, yOffset, mirror, mode, state.mModelMatrix, state.mTextureMatrix, tiled,
			xScale, yScale);
	}
	DoRenderDome(state, texture, mode, false, color);
}

void FSkyVertexBuffer::RenderBox(FRenderState& state, FSkyBox* box, float xOffset, bool secondRotation,
	float stretch, const TVector3<float>& firstRotation, const TVector3<float>& secondRotationVector, PalEntry color)
{
	state.SetObjectColor(color);
	state.EnableModelMatrix(true);
	const TVector3<float>& axis = secondRotation ? secondRotationVector : firstRotation;
	state.mModelMatrix.loadIdentity();
	state.mModelMatrix.scale(1.f, 1.f / stretch, 1.f);
	// The map's y and z are exchanged in this buffer.
	state.mModelMatrix.rotate(-180.0f + xOffset, axis.X, axis.Z, axis.Y);

	auto drawFace = [&](FGameTexture* texture, int first, int count) {
		if (texture != nullptr)
		{
			BindMaterial(state, texture, UF_Texture, 0, CLAMP_XY, 0, -1);
		}
		state.Draw(DT_TriangleStrip, first, count);
	};
	const int topFace = box->FlipTopFace ? 6 : 5;
	if (box->FaceTextures[5] != nullptr)
	{
		for (int i = 0; i < 4; i++)
		{
			drawFace(box->FaceTextures[i], faceStart[i], 4);
		}
		drawFace(box->FaceTextures[4], faceStart[topFace], 4);
		drawFace(box->FaceTextures[5], faceStart[4], 4);
	}
	else
	{
		drawFace(box->FaceTextures[0], sideStart, 10);
		drawFace(box->FaceTextures[1], faceStart[topFace], 4);
		drawFace(box->FaceTextures[2], faceStart[4], 4);
	}
	state.EnableModelMatrix(false);
	state.SetObjectColor(PalEntry(0xffffffff));
}

std::pair<PalEntry, PalEntry>& R_GetSkyCapColor(FGameTexture* texture)
{
	const int id = texture->GetID().GetIndex();
	for (SkyCapColor* record : skyCapColors)
	{
		if (record->textureId == id)
		{
			return record->colors;
		}
	}
	auto* record = new SkyCapColor{id, {PalEntry(0), PalEntry(0)}};
	FTexture* base = texture->GetTexture();
	if (base != nullptr)
	{
		FBitmap bitmap = base->GetBgraBitmap(nullptr);
		const int width = bitmap.GetWidth();
		const int height = bitmap.GetHeight();
		const auto* pixels = reinterpret_cast<const uint32_t*>(bitmap.GetPixels());
		if (pixels != nullptr && width > 0 && height > 0)
		{
			record->colors.first = averageColor(pixels, width * std::min(height, 30), 0);
			record->colors.second = height < 31
				? record->colors.first
				: averageColor(pixels + size_t(width) * size_t(height - 30), width * 30, 0);
		}
	}
	skyCapColors.Push(record);
	return record->colors;
}
