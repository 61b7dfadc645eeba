#include "render/scene/draw_2d.h"

#include <algorithm>

#include "console/cvars.h"
#include "draw2d/buffers.h"
#include "draw2d/drawer2d.h"
#include "draw2d/frame_buffer.h"
#include "draw2d/shape.h"
#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/render_state.h"
#include "render/scene/render_stats.h"
#include "render/scene/viewpoint_buffer.h"
#include "textures/textures.h"
#include "textures/upscalers/upscale.h"

namespace
{

// The temporary buffers of one Draw2D: the drawer's whole vertex and index
// lists.
F2DVertexBuffer UploadDrawerLists(F2DDrawer* drawer)
{
	F2DVertexBuffer pair = F2DVertexBuffer::Create();
	if (pair.vertexBuffer != nullptr)
	{
		pair.vertexBuffer->SetData(drawer->vertices.Size() * sizeof(F2DVertex),
			drawer->vertices.Size() > 0 ? &drawer->vertices[0] : nullptr, BufferUsage_Stream);
	}
	if (pair.indexBuffer != nullptr)
	{
		pair.indexBuffer->SetData(drawer->indices.Size() * sizeof(int),
			drawer->indices.Size() > 0 ? &drawer->indices[0] : nullptr, BufferUsage_Stream);
	}
	return pair;
}

void SetScissor(FRenderState& state, const RenderCommand& command)
{
	if ((command.flags & RenderCommand::Flag_Scissor) == 0 || activeFrameBuffer == nullptr)
	{
		state.SetScissor(-1, -1, -1, -1);
		return;
	}
	// Window y grows upwards: the scissor's bottom is the window's lower edge.
	int x0 = activeFrameBuffer->ScreenToWindowX(command.scissor[0]);
	int y0 = activeFrameBuffer->ScreenToWindowY(command.scissor[3]);
	const int x1 = activeFrameBuffer->ScreenToWindowX(command.scissor[2]);
	const int y1 = activeFrameBuffer->ScreenToWindowY(command.scissor[1]);
	if (x0 < 0) x0 = 0;
	if (y0 < 0) y0 = 0;
	state.SetScissor(x0, y0, x1 - x0, y1 - y0);
}

void SetTransform(FRenderState& state, const DMatrix3x3& transform)
{
	float m[16] = {};
	m[10] = 1;
	m[15] = 1;
	for (int i = 0; i < 2; i++)
	{
		for (int j = 0; j < 2; j++)
		{
			m[4 * j + i] = float(transform.m[i][j]);
		}
	}
	m[12] = float(transform.m[0][2]);
	m[13] = float(transform.m[1][2]);
	state.mModelMatrix.loadMatrix(m);
	state.EnableModelMatrix(true);
}

void SetTexture(FRenderState& state, const RenderCommand& command)
{
	FGameTexture* texture = command.texture;
	if (texture == nullptr || texture->GetUseType() == TexUse_Null)
	{
		state.EnableTexture(false);
		return;
	}
	const ETextureType use = texture->GetUseType();
	const int upscaleUse = use > TexUse_FirstDefined ? UF_None : use == TexUse_FontChar ? UF_Font : UF_Texture;
	const int scaleFlags = (command.flags & RenderCommand::Flag_Indexed) != 0 ? TexBuf_Indexed : 0;
	const int clampMode = (command.flags & RenderCommand::Flag_Wrap) != 0 ? CLAMP_NONE
		: hw_2dmip ? CLAMP_XY : CLAMP_XY_NOMIP;
	BindMaterial(state, texture, upscaleUse, scaleFlags, clampMode, command.translation, -1);
	state.EnableTexture(true);

	FTexture* base = texture->GetTexture();
	if (base != nullptr && base->isHardwareCanvas())
	{
		// Canvas pictures are stored upside down.
		state.mTextureMatrix.loadIdentity();
		state.mTextureMatrix.scale(1.f, -1.f, 1.f);
		state.mTextureMatrix.translate(0.f, 1.f, 0.f);
		state.EnableTextureMatrix(true);
	}
	if ((command.flags & RenderCommand::Flag_Burn) != 0)
	{
		state.SetEffect(EFF_BURN);
	}
}

// The shape's buffers are dropped after the last command that draws them,
// so that the next frame uploads the shape again; the GPU may still read
// them for this frame, so the frame buffer deletes them once it is done.
void DrawShape(FRenderState& state, const RenderCommand& command, const F2DVertexBuffer& frameBuffers)
{
	DShape2DBufferInfo* info = command.shapeBuffers;
	if (command.shapeBufferIndex >= 0 && unsigned(command.shapeBufferIndex) < info->buffers.Size())
	{
		const F2DVertexBuffer& pair = info->buffers[command.shapeBufferIndex];
		state.SetVertexBuffer(pair.vertexBuffer, 0, 0, pair.indexBuffer);
		state.DrawIndexed(DT_Triangles, 0, command.shapeIndexCount, true);
		state.SetVertexBuffer(frameBuffers.vertexBuffer, 0, 0, frameBuffers.indexBuffer);
	}
	if (command.shapeCommandNumber == info->lastCommand)
	{
		info->lastCommand = -1;
		if (info->bufferIndex >= 1)
		{
			info->needsUpload = true;
			info->ReleaseBuffers();
			info->bufferIndex = -1;
		}
	}
	info->uploadedOnce = false;
}

void DrawCommand(FRenderState& state, const RenderCommand& command, const F2DVertexBuffer& frameBuffers)
{
	state.SetRenderStyle(command.renderStyle);
	state.EnableBrightmap((command.renderStyle.flags & STYLEF_ColorIsFixed) == 0);
	state.EnableFog(2);
	state.SetDynLightAlpha(command.fadeFactor);
	state.SetTextureMode(command.drawMode);
	SetScissor(state, command);
	if (command.colormapStart.a != 0)
	{
		state.SetTextureMode(TM_FIXEDCOLORMAP);
		state.SetObjectColor(command.colormapStart);
		state.SetAddColor(command.colormapEnd);
	}
	state.SetFog(command.overlayColor, 0);
	state.SetColor(1, 1, 1, 1);
	state.SetDesaturation(float(command.desaturation) / 255.f);
	if ((command.flags & RenderCommand::Flag_Indexed) != 0)
	{
		state.SetLightLevel(float(command.lightLevel) / 255.f);
	}
	state.SetLightParms(0, 0);
	state.AlphaFunc(0);
	if (command.hasTransform)
	{
		SetTransform(state, command.transformMatrix);
	}
	SetTexture(state, command);

	if (command.shapeBuffers != nullptr)
	{
		DrawShape(state, command, frameBuffers);
	}
	else
	{
		switch (command.drawType)
		{
		case RenderCommand::DrawLines:
			state.Draw(DT_Lines, command.firstVertex, command.vertexCount, true);
			break;
		case RenderCommand::DrawPoints:
			state.Draw(DT_Points, command.firstVertex, command.vertexCount, true);
			break;
		default:
			state.DrawIndexed(DT_Triangles, command.firstIndex, command.indexCount, true);
			break;
		}
	}

	state.SetObjectColor(PalEntry(0xffffffff));
	state.SetObjectColor2(PalEntry(0));
	state.SetAddColor(PalEntry(0));
	state.EnableTextureMatrix(false);
	state.EnableModelMatrix(false);
	state.SetEffect(EFF_NONE);
}

} // namespace

void Draw2D(F2DDrawer* drawer, FRenderState& state)
{
	const IntRect viewport = activeFrameBuffer != nullptr ? activeFrameBuffer->screenViewport : IntRect();
	Draw2D(drawer, state, viewport.left, viewport.top, viewport.width, viewport.height);
}

void Draw2D(F2DDrawer* drawer, FRenderState& state, int x, int y, int width, int height)
{
	twoDTime.Clock();
	state.SetViewport(x, y, width, height);
	if (activeFrameBuffer != nullptr && activeFrameBuffer->viewpoints != nullptr)
	{
		activeFrameBuffer->viewpoints->Set2D(state, drawer->GetWidth(), drawer->GetHeight(), 0);
	}
	state.EnableStencil(false);
	state.SetStencil(0, 0, 0);
	// Only a list that masks with the stencil needs it cleared: the 3D scene
	// clears its own, and nothing else reads it. A clear costs a pass over
	// the whole depth-stencil buffer on a software rasteriser.
	const bool usesStencil = std::any_of(drawer->commands.begin(), drawer->commands.end(),
		[](const RenderCommand& command) { return command.kind != RenderCommand::Draw; });
	if (usesStencil)
		state.Clear(CT_Stencil);
	state.EnableDepthTest(false);
	state.EnableMultisampling(false);
	state.EnableLineSmooth(gl_aalines);

	if (drawer->commands.Size() == 0)
	{
		twoDTime.Unclock();
		return;
	}

	if (drawer->firstPass)
	{
		// The drawer stores BGRA; the vertex format reads RGBA. A locked list
		// is drawn again in later frames and must not be swapped back.
		for (F2DVertex& vertex : drawer->vertices)
		{
			const uint8_t red = vertex.color.r;
			vertex.color.r = vertex.color.b;
			vertex.color.b = red;
		}
	}

	const F2DVertexBuffer frameBuffers = UploadDrawerLists(drawer);
	state.SetVertexBuffer(frameBuffers.vertexBuffer, 0, 0, frameBuffers.indexBuffer);
	state.EnableFog(0);

	for (const RenderCommand& command : drawer->commands)
	{
		switch (command.kind)
		{
		case RenderCommand::Draw:
			DrawCommand(state, command, frameBuffers);
			break;
		case RenderCommand::EnableStencil:
			state.EnableStencil(command.stencilOn);
			break;
		case RenderCommand::SetStencil:
			state.SetStencil(command.stencilOffset, command.stencilOperation, command.stencilFlags);
			break;
		case RenderCommand::ClearStencil:
			state.Clear(CT_Stencil);
			break;
		default:
			break;
		}
	}

	state.SetScissor(-1, -1, -1, -1);
	state.SetRenderStyle(STYLE_Translucent);
	if (activeFrameBuffer != nullptr && activeFrameBuffer->flatVertices != nullptr)
	{
		IIndexBuffer* indices = nullptr;
		IVertexBuffer* vertices = activeFrameBuffer->flatVertices->GetBufferObjects(&indices);
		state.SetVertexBuffer(vertices, 0, 0, indices);
	}
	else
	{
		state.SetVertexBuffer(nullptr, 0, 0, nullptr);
	}
	state.EnableStencil(false);
	state.SetStencil(0, 0, 0);
	state.EnableTexture(true);
	state.EnableBrightmap(true);
	state.SetTextureMode(TM_NORMAL);
	state.EnableFog(0);
	state.SetDynLightAlpha(1);
	state.SetLightLevel(1);
	state.SetColor(1, 1, 1, 1);
	state.SetDesaturation(0);
	drawer->firstPass = false;
	twoDTime.Unclock();

	// Deleted once the frame is done (F2DDrawer::OnFrameDone), since the GPU
	// may still read them until then.
	F2DVertexBuffer released = frameBuffers;
	released.Release();
}

void BindMaterial(FRenderState& state, FGameTexture* texture, int upscaleUse, int scaleFlags, int clampMode,
	int translation, int overrideShader)
{
	state.SetMaterial(texture, upscaleUse & activeUpscaleKinds, scaleFlags, clampMode, translation, overrideShader);
}
