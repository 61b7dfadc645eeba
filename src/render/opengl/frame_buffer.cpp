#include "render/opengl/frame_buffer.h"

#include <SDL.h>

#include <cmath>

#include "console/cvars.h"
#include "draw2d/drawer2d.h"
#include "draw2d/frame_time_split.h"
#include "draw2d/video.h"
#include "platform/system_services.h"
#include "render/opengl/buffers.h"
#include "render/opengl/capabilities.h"
#include "render/opengl/debug.h"
#include "render/opengl/hardware_texture.h"
#include "render/opengl/entry_points.h"
#include "render/opengl/render_state.h"
#include "render/opengl/post_process_state.h"
#include "render/opengl/render_buffers.h"
#include "render/opengl/renderer.h"
#include "render/opengl/shader.h"
#include "render/opengl/shader_cache.h"
#include "render/opengl/shader_program.h"
#include "render/postprocess/framework.h"
#include "draw2d/bone_buffer.h"
#include "render/scene/draw_2d.h"
#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/light_buffer.h"
#include "render/scene/render_stats.h"
#include "render/scene/scene_buffers.h"
#include "render/scene/sky_vertex_buffer.h"
#include "render/scene/stereo_modes.h"
#include "render/scene/viewpoint_buffer.h"
#include "render/scene/shadow_map.h"
#include "textures/material.h"
#include "textures/textures.h"
#include "utility/printf.h"
#include "render/postprocess/ambient_occlusion.h"

CVAR(Bool, gl_finishbeforeswap, false, Archived | GlobalSection)

namespace
{

bool firstInitialization = true;

}

namespace OpenGLRenderer
{

OpenGLFrameBuffer::OpenGLFrameBuffer(void* hMonitor, bool fullscreen) : SystemGLFrameBuffer(hMonitor, fullscreen)
{
	// The window's drawable size is the frame buffer's until the renderer
	// sets its own.
	SetSize(GetClientWidth(), GetClientHeight());
	SystemGLFrameBuffer::SetVSync(vid_vsync);
	FHardwareTexture::ClearLastBound();
	glRenderState.Reset();
	// A new device holds no light map until a level gives it one.
	glRenderState.levelHasLightmap = false;
	glRenderer = nullptr;
}

OpenGLFrameBuffer::~OpenGLFrameBuffer()
{
	if (SDL_GL_GetCurrentContext() != GLContext)
	{
		glContextAvailable = false;
	}
	// No post-processing object may outlive the device that made it.
	PPResource::ReleaseAllBackends();
	DeleteSceneBuffers(*this);
	mShadowMap.Reset();
	shadowMap = nullptr;
	delete glRenderer;
	glRenderer = nullptr;
	if (mLightmapTexture != 0 && glContextAvailable)
	{
		glDeleteTextures(1, &mLightmapTexture);
	}
	mDebug.reset();
	glRenderState.ResetVertexBuffer();
	// The base deletes the context next.
	glContextAvailable = false;
}

void OpenGLFrameBuffer::InitializeState()
{
	const bool first = firstInitialization;
	if (first)
	{
		LoadGLFunctions();
		firstInitialization = false;
	}
	glContextAvailable = true;
	gl_LoadExtensions();

	// Fixed for this frame buffer's life: a later change of the setting
	// takes effect after a restart, as its notice says.
	mPipelineNbr = gl_pipeline_depth > 1 ? 2 : 1;
	mPipelineType = gl_pipeline_depth > 0 ? 1 : 0;

	capabilityFlags = int(gl.flags);
	shaderLanguageVersion = gl.glslversion;
	uniformBufferAlignment = unsigned(gl.uniformblockalignment);
	maxUniformBlockSize = unsigned(gl.maxuniformblock);
	vendorString = gl.vendorstring;
	if (first)
	{
		gl_PrintStartupLog();
	}

	glDepthFunc(GL_LESS);
	glEnable(GL_DITHER);
	glDisable(GL_CULL_FACE);
	glDisable(GL_POLYGON_OFFSET_FILL);
	glEnable(GL_POLYGON_OFFSET_LINE);
	glEnable(GL_BLEND);
	glEnable(GL_DEPTH_CLAMP);
	glDisable(GL_DEPTH_TEST);
	glDisable(GL_LINE_SMOOTH);
	glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	glClearColor(0, 0, 0, 0);
	glClearDepth(1.0);
	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

	SetViewportRects(nullptr);

	CreateSceneBuffers(*this, mPipelineNbr);
	shadowMap = &mShadowMap;

	delete glRenderer;
	glRenderer = new FGLRenderer(this);
	glRenderer->Initialize();

	for (IDataBuffer* buffer : {static_cast<IDataBuffer*>(lights->currentBuffer), static_cast<IDataBuffer*>(bones->currentBuffer)})
	{
		if (auto* data = dynamic_cast<GLDataBuffer*>(buffer))
		{
			data->BindBase();
		}
	}

	IIndexBuffer* indices = nullptr;
	IVertexBuffer* vertices = flatVertices->GetBufferObjects(&indices);
	glRenderState.SetVertexBuffer(vertices, 0, 0, indices);

	mDebug = std::make_unique<FGLDebug>();
	mDebug->Update();
}

bool OpenGLFrameBuffer::CompileNextShader()
{
	if (glRenderer == nullptr || glRenderer->mShaderManager == nullptr)
	{
		return true;
	}
	const bool done = glRenderer->mShaderManager->CompileNextShader();
	// Start-up builds the user shaders' programs until this reports
	// completion; the menus' stereo list is then made to match what the
	// context can show.
	if (done && !vrModesUpdated)
	{
		vrModesUpdated = true;
		UpdateVRModes();
	}
	return done;
}

int OpenGLFrameBuffer::CpuRasterizerThreads()
{
	return gl.softwareRasterizer ? I_GetCpuRasterizerThreadCount() : 0;
}

const char* OpenGLFrameBuffer::DeviceName()
{
	return gl.modelstring != nullptr ? gl.modelstring : "OpenGL";
}

void OpenGLFrameBuffer::SetVSync(bool vsync)
{
	GLint drawBuffer = 0, readBuffer = 0;
	glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBuffer);
	glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBuffer);
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
	glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
	SystemGLFrameBuffer::SetVSync(vsync);
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawBuffer));
	glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readBuffer));
}

void OpenGLFrameBuffer::SetTextureFilterMode()
{
	if (glRenderer != nullptr && glRenderer->mSamplerManager != nullptr)
	{
		glRenderer->mSamplerManager->SetTextureFilterMode();
	}
}

IHardwareTexture* OpenGLFrameBuffer::CreateHardwareTexture(int bytesPerTexel)
{
	return new FHardwareTexture(bytesPerTexel);
}

void OpenGLFrameBuffer::PrecacheMaterial(FMaterial* material, int translation)
{
	if (material == nullptr || material->Source()->GetUseType() == TexUse_SWCanvas)
	{
		return;
	}
	MaterialLayerInfo* layer = nullptr;
	auto* base = static_cast<FHardwareTexture*>(material->GetLayer(0, translation, &layer));
	if (base != nullptr && layer != nullptr && base->BindOrCreate(layer->LayerTex, 0, 0, translation, layer->ScaleFlags))
	{
		for (int i = 1; i < material->NumLayers(); i++)
		{
			auto* extra = static_cast<FHardwareTexture*>(material->GetLayer(i, 0, &layer));
			if (extra != nullptr && layer != nullptr)
			{
				extra->BindOrCreate(layer->LayerTex, i, 0, 0, layer->ScaleFlags);
			}
		}
	}
	FHardwareTexture::UnbindAll();
	glRenderState.ClearLastMaterial();
}

void OpenGLFrameBuffer::BeginFrame()
{
	onePassFrame = false;
	SetViewportRects(nullptr);
	if (viewpoints != nullptr)
	{
		viewpoints->Clear();
	}
	if (glRenderer != nullptr)
	{
		glRenderer->BeginFrame();
	}
}

void OpenGLFrameBuffer::UpdatePalette()
{
	if (glRenderer != nullptr)
	{
		glRenderer->ClearTonemapPalette();
	}
}

void OpenGLFrameBuffer::BlurScene(float amount)
{
	LeaveOnePassFrame();
	if (glRenderer != nullptr)
	{
		glRenderer->BlurScene(amount);
	}
}

void OpenGLFrameBuffer::AmbientOccludeScene(float m5)
{
	LeaveOnePassFrame();
	glRenderState.EnableDrawBuffers(1);
	if (glRenderer != nullptr)
	{
		glRenderer->AmbientOccludeScene(m5);
		glViewport(sceneViewport.left, sceneViewport.top, sceneViewport.width, sceneViewport.height);
		glRenderer->mBuffers->BindSceneFB(true);
	}
	glRenderState.EnableDrawBuffers(glRenderState.GetPassType() == GBUFFER_PASS ? 3 : 1);
	glRenderState.Apply();
}

void OpenGLFrameBuffer::FirstEye()
{
	if (glRenderer != nullptr)
	{
		glRenderer->mBuffers->CurrentEye() = 0;
	}
}

void OpenGLFrameBuffer::NextEye(int eyeCount)
{
	if (glRenderer != nullptr)
	{
		glRenderer->mBuffers->NextEye(eyeCount);
	}
}

void OpenGLFrameBuffer::SetSceneRenderTarget(bool useSSAO)
{
	LeaveOnePassFrame();
	if (glRenderer != nullptr)
	{
		glRenderer->mBuffers->BindSceneFB(useSSAO);
	}
}

void OpenGLFrameBuffer::UpdateShadowMap()
{
	if (glRenderer == nullptr || shadowMap == nullptr || !shadowMap->PerformUpdate())
	{
		return;
	}
	FGLDebug::PushGroup("ShadowMap");
	{
		FGLPostProcessState savedState;
		for (IDataBuffer* buffer : {shadowMap->lightListBuffer, shadowMap->nodesBuffer, shadowMap->segmentsBuffer})
		{
			if (auto* data = dynamic_cast<GLDataBuffer*>(buffer))
			{
				data->BindBase();
			}
		}
		glRenderer->mBuffers->BindShadowMapFB();
		FShadowMapShader* shader = glRenderer->mShadowMapShader;
		shader->Bind();
		shader->Uniforms.Values.ShadowmapQuality = float(gl_shadowmap_quality);
		shader->Uniforms.Values.NodesCount = shadowMap->aabbTree != nullptr ? int(shadowMap->aabbTree->nodes.Size()) : 0;
		shader->Uniforms.SetData();
		glViewport(0, 0, gl_shadowmap_quality, 1024);
		glRenderer->RenderScreenQuad();
		glViewport(screenViewport.left, screenViewport.top, screenViewport.width, screenViewport.height);
		glRenderer->mBuffers->BindShadowMapTexture(16);
		FGLDebug::PopGroup();
		IShadowMap::updateCycles.Unclock();
	}
}

void OpenGLFrameBuffer::SetSaveBuffers(bool yes)
{
	LeaveOnePassFrame();
	if (glRenderer != nullptr)
	{
		glRenderer->mBuffers = yes ? glRenderer->mSaveBuffers : glRenderer->mScreenBuffers;
	}
}

void OpenGLFrameBuffer::CopyScreenToBuffer(int width, int height, uint8_t* buffer)
{
	if (glRenderer == nullptr || width <= 0 || height <= 0)
	{
		return;
	}
	LeaveOnePassFrame();
	IntRect bounds;
	bounds.width = width;
	bounds.height = height;
	glRenderer->CopyToBackbuffer(&bounds, false);
	glFinish();
	// Rows of a width that is no multiple of 4 would be padded to one and
	// overrun the caller's width x height x 3 bytes.
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, buffer);
	glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

FTexture* OpenGLFrameBuffer::CaptureScreen(const char* name)
{
	LeaveOnePassFrame();
	const IntRect& viewport = screenViewport;
	auto* texture = new FWrapperTexture(viewport.width, viewport.height, 1);
	FHardwareTextureSlots::Slot& slot = texture->HardwareTextures.GetSlot(0, 0);
	if (slot.Texture == nullptr)
	{
		slot.Texture = new FHardwareTexture(4);
	}
	auto* hardware = static_cast<FHardwareTexture*>(slot.Texture);
	hardware->CreateTexture(nullptr, viewport.width, viewport.height, 0, false, name);
	glFinish();
	hardware->Bind(0, false);
	if (glRenderer != nullptr)
	{
		glRenderer->mBuffers->BindCurrentFB();
	}
	glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, viewport.left, viewport.top, viewport.width, viewport.height);
	return texture;
}

FTexture* OpenGLFrameBuffer::WipeStartScreen()
{
	// A frame shown in one pass left its picture in the window alone.
	if (lastFrameOnePass && glRenderer != nullptr)
	{
		glRenderer->CopyOutputToPipeline(true);
	}
	return CaptureScreen("WipeStartScreen");
}

FTexture* OpenGLFrameBuffer::WipeEndScreen()
{
	LeaveOnePassFrame();
	if (glRenderer != nullptr)
	{
		glRenderer->Flush();
	}
	return CaptureScreen("WipeEndScreen");
}

void OpenGLFrameBuffer::PostProcessScene(bool swscene, int fixedColormap, float flash,
	const std::function<void()>& afterBloom)
{
	if (glRenderer == nullptr)
	{
		return;
	}
	LeaveOnePassFrame();
	if (!swscene)
	{
		glRenderer->mBuffers->BlitSceneToTexture();
	}
	glRenderer->PostProcessScene(fixedColormap, flash, afterBloom);
}

FRenderState* OpenGLFrameBuffer::RenderState()
{
	return &glRenderState;
}

void OpenGLFrameBuffer::InitLightmap(int size, int count, TArray<uint16_t>& data)
{
	// Called for every level: one without a light map (or with a broken
	// one) lets the material programs leave its lookup out.
	glRenderState.levelHasLightmap = false;
	if (data.Size() == 0)
	{
		return;
	}
	// Map data decides the sizes: a short array must not reach the driver.
	const int64_t expected = size > 0 && count > 0 ? int64_t(size) * size * count * 3 : -1;
	if (expected != int64_t(data.Size()))
	{
		Printf("Light map data of %u halves does not match its %lld (size %d, %d pages); no light map\n",
			data.Size(), (long long)(expected < 0 ? 0 : expected), size, count);
		data.Reset();
		return;
	}
	GLint activeUnit = 0;
	glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
	glActiveTexture(GL_TEXTURE0 + 17);
	if (mLightmapTexture == 0)
	{
		glGenTextures(1, &mLightmapTexture);
	}
	glBindTexture(GL_TEXTURE_2D_ARRAY, mLightmapTexture);
	glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGB16F, size, size, count, 0, GL_RGB, GL_HALF_FLOAT, &data[0]);
	glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
	glActiveTexture(GLenum(activeUnit));
	data.Reset();
	glRenderState.levelHasLightmap = true;
}

IVertexBuffer* OpenGLFrameBuffer::CreateVertexBuffer()
{
	return new GLVertexBuffer;
}

IIndexBuffer* OpenGLFrameBuffer::CreateIndexBuffer()
{
	return new GLIndexBuffer;
}

IDataBuffer* OpenGLFrameBuffer::CreateDataBuffer(int bindingPoint, bool storage, bool)
{
	return new GLDataBuffer(bindingPoint, storage);
}

void OpenGLFrameBuffer::WaitForCommands(bool)
{
	glFinish();
}

void OpenGLFrameBuffer::RenderTextureView(FCanvasTexture* texture, std::function<void(IntRect&)> renderFunction)
{
	if (glRenderer == nullptr || texture == nullptr)
	{
		return;
	}
	glRenderer->StartOffscreen();
	glRenderer->BindToFrameBuffer(texture);
	IntRect bounds;
	bounds.left = bounds.top = 0;
	bounds.width = std::min(gl.max_texturesize, texture->GetTexelWidth());
	bounds.height = std::min(gl.max_texturesize, texture->GetTexelHeight());
	renderFunction(bounds);
	glRenderer->EndOffscreen();
	texture->needsUpdate = false;
	texture->firstUpdate = false;
	camtexcount++;
}

bool OpenGLFrameBuffer::ShowSoftwarePictureInOnePass(FGameTexture* picture, bool paletted)
{
	if (glRenderer == nullptr || drawer2D == nullptr || !glRenderer->CanDrawTwoDToOutput())
	{
		return false;
	}
	onePassFrame = true;
	glRenderer->mBuffers->BindOutputFB();
	glRenderer->ClearBorders();
	Draw2D();
	drawer2D->Clear();
	if (!glRenderer->DrawSoftwarePicture(picture, paletted))
	{
		// Nothing was drawn over the list: the caller draws the picture the
		// full way, from what the window holds so far.
		LeaveOnePassFrame();
		return false;
	}
	return true;
}

void OpenGLFrameBuffer::LeaveOnePassFrame()
{
	if (!onePassFrame || glRenderer == nullptr)
	{
		return;
	}
	onePassFrame = false;
	glRenderer->CopyOutputToPipeline();
}

void OpenGLFrameBuffer::Draw2D()
{
	if (glRenderer == nullptr || drawer2D == nullptr)
	{
		return;
	}
	if (onePassFrame)
	{
		glRenderer->mBuffers->BindOutputFB();
	}
	else
	{
		glRenderer->mBuffers->BindCurrentFB();
	}
	::Draw2D(drawer2D, glRenderState);
}

void OpenGLFrameBuffer::SetViewportRects(IntRect* bounds)
{
	DFrameBuffer::SetViewportRects(bounds);
	if (bounds == nullptr)
	{
		VRMode::GetVRMode(true)->AdjustViewport(this);
	}
}

void OpenGLFrameBuffer::Update()
{
	twoDTime.Reset();
	finish3DTime.Reset();
	finish3DTime.Clock();
	if (glRenderer != nullptr)
	{
		FFramePartScope backEnd(EFramePart::BackEnd);
		glRenderer->Flush();
	}
	finish3DTime.Unclock();
	Swap();
	DFrameBuffer::Update();
}

void OpenGLFrameBuffer::Swap()
{
	finishTime.Reset();
	finishTime.Clock();
	// The swap is the present; the waits for the device around it are the
	// back end's.
	const auto waitForDevice = [] {
		FFramePartScope backEnd(EFramePart::BackEnd);
		glFinish();
	};
	{
		FFramePartScope present(EFramePart::Present);
		// The pipeline type was fixed at start: following the live setting
		// here would fence a pipeline that was never made.
		if (mPipelineType > 0 && flatVertices != nullptr)
		{
			{
				FFramePartScope backEnd(EFramePart::BackEnd);
				flatVertices->currentBuffer->GPUDropSync();
			}
			FPSLimit();
			SwapBuffers();
			flatVertices->AdvancePipeline();
			glRenderState.SetVertexBuffer(flatVertices->currentBuffer, 0, 0, flatVertices->indexBuffer);
		}
		else if (gl_finishbeforeswap && camtexcount == 0)
		{
			waitForDevice();
			FPSLimit();
			SwapBuffers();
		}
		else
		{
			FPSLimit();
			SwapBuffers();
			waitForDevice();
		}
	}
	finishTime.Unclock();
	// The programs this frame linked first are kept now rather than only at
	// the renderer's end, which a run that is killed never reaches; a frame
	// that linked none writes nothing.
	SaveShaderCache();
	lastFrameOnePass = onePassFrame;
	onePassFrame = false;
	camtexcount = 0;
	FHardwareTexture::UnbindAll();
	glRenderState.ClearLastMaterial();
	if (mDebug != nullptr)
	{
		mDebug->Update();
	}
}

TArray<uint8_t> OpenGLFrameBuffer::GetScreenshotBuffer(int& pitch, ESSType& colorType, float& gamma)
{
	const IntRect& box = outputLetterbox;
	TArray<uint8_t> result;
	if (box.width <= 0 || box.height <= 0)
	{
		return result;
	}
	TArray<uint8_t> pixels;
	pixels.Resize(unsigned(box.width) * unsigned(box.height) * 3);
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glReadPixels(box.left, box.top, box.width, box.height, GL_RGB, GL_UNSIGNED_BYTE, &pixels[0]);
	glPixelStorei(GL_PACK_ALIGNMENT, 4);

	const int w = GetWidth();
	const int h = GetHeight();
	result.Resize(unsigned(w) * unsigned(h) * 3);
	const float inverseWidth = 1.f / float(w);
	const float inverseHeight = 1.f / float(h);
	for (int y = 0; y < h; y++)
	{
		const int sourceRow = int((float(y) + 0.5f) * inverseHeight * float(box.height));
		for (int x = 0; x < w; x++)
		{
			const int sourceColumn = int((float(x) + 0.5f) * inverseWidth * float(box.width));
			const uint8_t* source = &pixels[(unsigned(sourceRow) * unsigned(box.width) + unsigned(sourceColumn)) * 3];
			// GL rows run bottom-up.
			uint8_t* destination = &result[(unsigned(h - 1 - y) * unsigned(w) + unsigned(x)) * 3];
			destination[0] = source[0];
			destination[1] = source[1];
			destination[2] = source[2];
		}
	}
	pitch = w * 3;
	colorType = SST_RGB;
	gamma = 1.0f;
	return result;
}

}
