// How the finished picture reaches the window: the 2D layer drawn on top,
// one eye copied through the present shader with the player's gamma,
// contrast, brightness and saturation, or two eyes combined by the stereo
// mode.

#include <algorithm>
#include <cmath>

#include "console/cvars.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "render/opengl/buffers.h"
#include "render/opengl/debug.h"
#include "render/opengl/frame_buffer.h"
#include "render/opengl/hardware_texture.h"
#include "render/opengl/post_process_render_state.h"
#include "render/opengl/post_process_state.h"
#include "render/opengl/render_state.h"
#include "render/opengl/renderer.h"
#include "render/opengl/shader_program.h"
#include "render/postprocess/framework.h"
#include "render/scene/draw_2d.h"
#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/present_grading.h"
#include "render/scene/stereo_modes.h"
#include "textures/material.h"
#include "ui/option_values.h"

namespace OpenGLRenderer
{

void FGLRenderer::RenderScreenQuad()
{
	if (framebuffer == nullptr || framebuffer->flatVertices == nullptr)
	{
		return;
	}
	IIndexBuffer* indices = nullptr;
	auto* vertices = static_cast<GLVertexBuffer*>(framebuffer->flatVertices->GetBufferObjects(&indices));
	vertices->Bind(nullptr);
	glDrawArrays(GL_TRIANGLE_STRIP, FFlatVertexBuffer::PRESENT3D_INDEX, 3);
}

void FGLRenderer::PostProcessScene(int fixedColormap, float flash, const std::function<void()>& afterBloom)
{
	GLPPRenderState renderState(mBuffers);
	postprocessEffects.Pass1(&renderState, fixedColormap, mBuffers->GetSceneWidth(), mBuffers->GetSceneHeight());
	mBuffers->BindCurrentFB();
	if (afterBloom)
	{
		afterBloom();
	}
	postprocessEffects.Pass2(&renderState, fixedColormap, flash, mBuffers->GetSceneWidth(), mBuffers->GetSceneHeight());
}

void FGLRenderer::AmbientOccludeScene(float m5)
{
	GLPPRenderState renderState(mBuffers);
	postprocessEffects.ssao.Render(&renderState, m5, mBuffers->GetSceneWidth(), mBuffers->GetSceneHeight());
}

void FGLRenderer::BlurScene(float amount)
{
	GLPPRenderState renderState(mBuffers);
	const int eyeCount = VRMode::GetVRMode(true)->eyeCount;
	for (int eye = 0; eye < eyeCount; eye++)
	{
		postprocessEffects.bloom.RenderBlur(&renderState, mBuffers->GetSceneWidth(), mBuffers->GetSceneHeight(), amount);
		if (eye < eyeCount - 1)
		{
			mBuffers->NextEye(eyeCount);
		}
	}
}

void FGLRenderer::ClearTonemapPalette()
{
	postprocessEffects.tonemap.ClearPaletteTexture();
}

void FGLRenderer::Flush()
{
	const int eyeCount = VRMode::GetVRMode(true)->eyeCount;
	// A setting changed since the picture went to the window needs the
	// full way; the picture is taken along.
	if (framebuffer->onePassFrame && !CanDrawTwoDToOutput())
	{
		framebuffer->LeaveOnePassFrame();
	}
	if (eyeCount == 1)
	{
		framebuffer->Draw2D();
		if (drawer2D != nullptr)
		{
			drawer2D->Clear();
		}
		if (!framebuffer->onePassFrame)
		{
			PresentToBackbuffer(nullptr, true);
		}
		return;
	}
	for (int eye = 0; eye < eyeCount; eye++)
	{
		framebuffer->Draw2D();
		if (eye < eyeCount - 1)
		{
			mBuffers->NextEye(eyeCount);
		}
	}
	if (drawer2D != nullptr)
	{
		drawer2D->Clear();
	}
	FGLPostProcessState savedState;
	FGLDebug::PushGroup("PresentEyes");
	PresentStereo();
	FGLDebug::PopGroup();
}

void FGLRenderer::CopyToBackbuffer(const IntRect* bounds, bool applyGamma)
{
	framebuffer->Draw2D();
	if (drawer2D != nullptr)
	{
		drawer2D->Clear();
	}
	PresentToBackbuffer(bounds, applyGamma);
}

void FGLRenderer::PresentToBackbuffer(const IntRect* bounds, bool applyGamma)
{
	GLPPRenderState renderState(mBuffers);
	postprocessEffects.customShaders.Run(&renderState, "screen");

	FGLDebug::PushGroup("CopyToBackbuffer");
	{
		FGLPostProcessState savedState;
		savedState.SaveTextureBindings(2);
		mBuffers->BindOutputFB();

		IntRect box;
		if (bounds != nullptr)
		{
			box = *bounds;
		}
		else
		{
			ClearBorders();
			box = framebuffer->outputLetterbox;
		}
		mBuffers->BindCurrentTexture(0, GL_NEAREST, GL_CLAMP_TO_EDGE);
		DrawPresentTexture(box, applyGamma);
	}
	FGLDebug::PopGroup();
}

void FGLRenderer::ClearBorders()
{
	const int clientWidth = framebuffer->GetClientWidth();
	const int clientHeight = framebuffer->GetClientHeight();
	if (clientWidth == 0 || clientHeight == 0)
	{
		return;
	}
	const IntRect& box = framebuffer->outputLetterbox;
	glViewport(0, 0, clientWidth, clientHeight);
	glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
	glEnable(GL_SCISSOR_TEST);
	const auto clearStrip = [](int x, int y, int width, int height) {
		if (width > 0 && height > 0)
		{
			glScissor(x, y, width, height);
			glClear(GL_COLOR_BUFFER_BIT);
		}
	};
	clearStrip(0, 0, clientWidth, box.top);
	clearStrip(0, box.top + box.height, clientWidth, clientHeight - box.top - box.height);
	clearStrip(0, box.top, box.left, box.height);
	clearStrip(box.left + box.width, box.top, clientWidth - box.left - box.width, box.height);
	glDisable(GL_SCISSOR_TEST);
}

bool FGLRenderer::CanDrawTwoDToOutput() const
{
	return mBuffers == mScreenBuffers &&
		PictureNeedsNoPresentPass(framebuffer->screenViewport, framebuffer->outputLetterbox);
}

void FGLRenderer::CopyOutputToPipeline(bool shownFrame)
{
	const IntRect& box = framebuffer->outputLetterbox;
	const IntRect& screen = framebuffer->screenViewport;
	const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
	glDisable(GL_SCISSOR_TEST);
	glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
	// After a swap only the front buffer is sure to hold the frame shown: a
	// driver that flips leaves an older frame, or nothing defined, behind.
	GLboolean doubleBuffered = GL_FALSE;
	glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
	const bool fromFront = shownFrame && doubleBuffered;
	if (fromFront)
	{
		glReadBuffer(GL_FRONT);
	}
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mBuffers->PipelineFrameBufferHandle(mBuffers->CurrentPipelineIndex()));
	glBlitFramebuffer(box.left, box.top, box.left + box.width, box.top + box.height, screen.left, screen.top,
		screen.left + screen.width, screen.top + screen.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
	if (fromFront)
	{
		glReadBuffer(GL_BACK);
	}
	if (scissor)
	{
		glEnable(GL_SCISSOR_TEST);
	}
	mBuffers->BindCurrentFB();
}

bool FGLRenderer::DrawSoftwarePicture(FGameTexture* picture, bool paletted)
{
	const IntRect& box = framebuffer->outputLetterbox;
	FMaterial* material = FMaterial::ValidateTexture(picture, 0, true);
	if (material == nullptr || (paletted && material->NumLayers() < 2) || picture->GetTexelWidth() != box.width ||
		picture->GetTexelHeight() != box.height)
	{
		return false;
	}
	FGLDebug::PushGroup("SoftwarePicture");
	bool drawn = false;
	{
		FGLPostProcessState savedState;
		// The saved units are left unbound, whatever the texture objects
		// last saw.
		savedState.SaveTextureBindings(3);
		FHardwareTexture::ClearLastBound();
		MaterialLayerInfo* layer = nullptr;
		auto* base = static_cast<FHardwareTexture*>(material->GetLayer(0, 0, &layer));
		drawn = base != nullptr && layer != nullptr &&
			base->BindOrCreate(layer->LayerTex, 0, CLAMP_NOFILTER, 0, layer->ScaleFlags);
		if (drawn && paletted)
		{
			auto* palette = static_cast<FHardwareTexture*>(material->GetLayer(1, 0, &layer));
			drawn = palette != nullptr && layer != nullptr &&
				palette->BindOrCreate(layer->LayerTex, 2, CLAMP_NOFILTER, 0, layer->ScaleFlags);
		}
		if (drawn)
		{
			glViewport(box.left, box.top, box.width, box.height);
			mPresentShader->Uniforms.Values = PresentValues(false, 1.0f, 1.0f);
			mPresentShader->BindPicture(paletted);
			mPresentShader->Uniforms.SetData();
			RenderScreenQuad();
		}
	}
	// The restored bindings are not the ones the texture objects last saw.
	FHardwareTexture::UnbindAll();
	glRenderState.ClearLastMaterial();
	FGLDebug::PopGroup();
	return drawn;
}

PresentUniforms PresentValues(bool applyGamma, float uvScaleX, float uvScaleY)
{
	PresentUniforms values = PresentGrading(applyGamma);
	values.UVScale[0] = uvScaleX;
	values.UVScale[1] = uvScaleY;
	return values;
}

void FGLRenderer::FillPresentValues(FPresentShaderBase* shader, bool applyGamma)
{
	const float uvScaleX = mBuffers->GetWidth() > 0
		? float(framebuffer->screenViewport.width) / float(mBuffers->GetWidth())
		: 1.0f;
	const float uvScaleY = mBuffers->GetHeight() > 0
		? float(framebuffer->screenViewport.height) / float(mBuffers->GetHeight())
		: 1.0f;
	const int parity = shader->Uniforms.Values.WindowPositionParity;
	shader->Uniforms.Values = PresentValues(applyGamma, uvScaleX, uvScaleY);
	shader->Uniforms.Values.WindowPositionParity = parity;
}

void FGLRenderer::DrawPresentTexture(const IntRect& box, bool applyGamma)
{
	glViewport(box.left, box.top, box.width, box.height);
	mBuffers->BindDitherTexture(1);
	glActiveTexture(GL_TEXTURE0);
	const GLint filter = ViewportLinearScale() ? GL_LINEAR : GL_NEAREST;
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
	// The values choose the program: neutral ones take the plain copy.
	FillPresentValues(mPresentShader, applyGamma);
	mPresentShader->Bind();
	mPresentShader->Uniforms.SetData();
	RenderScreenQuad();
}

void FGLRenderer::PresentStereo()
{
	if (VRMode::GetVRMode(true)->eyeCount > 1)
	{
		mBuffers->BlitToEyeTexture(mBuffers->CurrentEye(), false);
	}
	switch (vr_mode)
	{
	case 1: PresentAnaglyph(false, true, false); break;
	case 2: PresentAnaglyph(true, false, false); break;
	case 9: PresentAnaglyph(true, true, false); break;
	case 3:
	case 4:
	case 8: PresentSideBySide(vr_mode); break;
	case 7: PresentQuadStereo(); break;
	case 11: PresentTopBottom(); break;
	case 12: PresentRowInterleaved(); break;
	case 13: PresentColumnInterleaved(); break;
	case 14: PresentCheckerInterleaved(); break;
	default: break;
	}
}

void FGLRenderer::DrawEye(int eye, const IntRect& box)
{
	mBuffers->BindEyeTexture(eye, 0);
	DrawPresentTexture(box, true);
}

void FGLRenderer::PresentAnaglyph(bool red, bool green, bool blue)
{
	mBuffers->BindOutputFB();
	ClearBorders();
	glColorMask(red, green, blue, true);
	DrawEye(0, framebuffer->outputLetterbox);
	glColorMask(!red, !green, !blue, true);
	DrawEye(1, framebuffer->outputLetterbox);
	glColorMask(true, true, true, true);
}

void FGLRenderer::PresentSideBySide(int mode)
{
	IntRect& letterbox = framebuffer->outputLetterbox;
	if (mode == 3 || mode == 4)
	{
		mBuffers->BindOutputFB();
		ClearBorders();
		const int leftWidth = letterbox.width / 2;
		DrawEye(0, {letterbox.left, letterbox.top, leftWidth, letterbox.height});
		DrawEye(1, {letterbox.left + leftWidth, letterbox.top, letterbox.width - leftWidth, letterbox.height});
	}
	else if (mode == 8)
	{
		mBuffers->BindOutputFB();
		letterbox.top = letterbox.height;
		ClearBorders();
		letterbox.top = 0;
		const int leftWidth = letterbox.width / 2;
		const int halfHeight = letterbox.height / 2;
		const int top = int(halfHeight / 2.0);
		DrawEye(0, {letterbox.left, top, leftWidth, halfHeight});
		DrawEye(1, {letterbox.left + leftWidth, top, letterbox.width - leftWidth, halfHeight});
	}
}

void FGLRenderer::PresentTopBottom()
{
	const IntRect& box = framebuffer->outputLetterbox;
	mBuffers->BindOutputFB();
	ClearBorders();
	DrawEye(0, {box.left, box.height / 2, box.width, box.height / 2});
	DrawEye(1, {box.left, 0, box.width, box.height - box.height / 2});
}

bool FGLRenderer::QuadStereoCheckInitialRenderContextState()
{
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
	GLboolean doubleBuffered = false;
	GLboolean stereo = false;
	glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
	glGetBooleanv(GL_STEREO, &stereo);
	if (doubleBuffered && stereo)
	{
		return true;
	}
	if (doubleBuffered)
	{
		UpdateVRModes();
	}
	return false;
}

void FGLRenderer::PresentQuadStereo()
{
	if (QuadStereoCheckInitialRenderContextState())
	{
		mBuffers->BindOutputFB();
		glDrawBuffer(GL_BACK_LEFT);
		ClearBorders();
		DrawEye(0, framebuffer->outputLetterbox);
		glDrawBuffer(GL_BACK_RIGHT);
		ClearBorders();
		DrawEye(1, framebuffer->outputLetterbox);
		glDrawBuffer(GL_BACK);
		return;
	}
	mBuffers->BindOutputFB();
	ClearBorders();
	DrawEye(0, framebuffer->outputLetterbox);
}

void FGLRenderer::PrepareInterleavedPresent(FPresentShaderBase& shader)
{
	mBuffers->BindOutputFB();
	ClearBorders();
	mBuffers->BindEyeTexture(0, 0);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
	mBuffers->BindEyeTexture(1, 1);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
	glActiveTexture(GL_TEXTURE0);
	const IntRect& box = framebuffer->outputLetterbox;
	glViewport(box.left, box.top, box.width, box.height);
	shader.Bind();
	FillPresentValues(&shader, true);
}

void FGLRenderer::PresentInterleaved(FPresentShaderBase& shader, bool rows)
{
	FGLPostProcessState savedState;
	savedState.SaveTextureBindings(2);
	PrepareInterleavedPresent(shader);
	shader.Uniforms.Values.WindowPositionParity = rows ? (framebuffer->outputLetterbox.height + 1) % 2 : 0;
	shader.Uniforms.SetData();
	RenderScreenQuad();
}

void FGLRenderer::PresentColumnInterleaved()
{
	PresentInterleaved(*mPresent3dColumnShader, false);
}

void FGLRenderer::PresentRowInterleaved()
{
	PresentInterleaved(*mPresent3dRowShader, true);
}

void FGLRenderer::PresentCheckerInterleaved()
{
	PresentInterleaved(*mPresent3dCheckerShader, true);
}

}

void UpdateVRModes()
{
	FOptionValues** list = OptionValues.CheckKey(FName("VRMode"));
	if (list == nullptr || *list == nullptr)
	{
		return;
	}
	TArray<FOptionValues::Pair> kept;
	for (const FOptionValues::Pair& entry : (*list)->mValues)
	{
		// The quad-buffered mode needs stereo back buffers this context lacks.
		if (entry.Value != 7)
		{
			kept.Push(entry);
		}
	}
	(*list)->mValues = std::move(kept);
}
