#pragma once
// A device for the scene's tests: the recording backend's buffers, the
// shared GPU data objects a hardware device owns, and a render state that
// logs its calls and shows the fields a pass sets. Every device operation the
// scene entry and passes call is logged in order; the save-picture read-back
// fills the buffer with a pattern of its coordinates.

#include <memory>
#include <string>
#include <vector>

#include "draw2d/bone_buffer.h"
#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/light_buffer.h"
#include "render/scene/recording_backend.h"
#include "render/scene/shadow_map.h"
#include "render/scene/viewpoint_buffer.h"

namespace scenetest
{

class SceneRenderState : public RecordingRenderState
{
public:
	float AlphaThreshold() const { return mAlphaThreshold; }
	float DepthBiasFactor() const { return mBias.mFactor; }
	float DepthBiasUnits() const { return mBias.mUnits; }
	const FRenderStyle& Style() const { return mRenderStyle; }
	bool FogOn() const { return mFogEnabled != 0; }
	// The argument of the last SetDepthFunc, -1 before any.
	int DepthFunc() const
	{
		for (auto call = calls.rbegin(); call != calls.rend(); ++call)
		{
			if (call->rfind("SetDepthFunc ", 0) == 0) return std::stoi(call->substr(13));
		}
		return -1;
	}
};

// The read-back pixel of (x, y) in the picture the device renders.
inline void SavePicturePixel(int x, int y, uint8_t* rgb)
{
	rgb[0] = uint8_t(x);
	rgb[1] = uint8_t(y);
	rgb[2] = uint8_t(x * 7 + y * 13);
}

class SceneFrameBuffer : public RecordingFrameBuffer
{
public:
	SceneFrameBuffer(int clientWidth = 640, int clientHeight = 400) : RecordingFrameBuffer(clientWidth, clientHeight)
	{
		// The buffers make their GPU objects through the active device.
		DFrameBuffer* previous = activeFrameBuffer;
		activeFrameBuffer = this;
		flatVertices = new FFlatVertexBuffer(GetWidth(), GetHeight());
		viewpoints = new HWViewpointBuffer(1);
		lights = new FLightBuffer(1);
		bones = new BoneBuffer(1);
		shadowMap = &shadow;
		activeFrameBuffer = previous;
		capabilityFlags = 0x4;
		SetViewportRects(nullptr);
	}
	~SceneFrameBuffer() override
	{
		delete flatVertices;
		delete viewpoints;
		delete lights;
		delete bones;
		flatVertices = nullptr;
		viewpoints = nullptr;
		lights = nullptr;
		bones = nullptr;
		shadowMap = nullptr;
	}

	FRenderState* RenderState() override { return &state; }
	void FirstEye() override { events.push_back("FirstEye"); }
	void NextEye(int count) override { events.push_back("NextEye " + std::to_string(count)); }
	void SetSceneRenderTarget(bool ssao) override { events.push_back("SetSceneRenderTarget " + std::to_string(ssao)); }
	void UpdateShadowMap() override { events.push_back("UpdateShadowMap"); }
	void WaitForCommands(bool finish) override { events.push_back("WaitForCommands " + std::to_string(finish)); }
	void SetSaveBuffers(bool on) override { events.push_back("SetSaveBuffers " + std::to_string(on)); }
	void ImageTransitionScene(bool on) override { events.push_back("ImageTransitionScene " + std::to_string(on)); }
	void AmbientOccludeScene(float scale) override { events.push_back("AmbientOccludeScene " + std::to_string(scale)); }
	void SetActiveRenderTarget() override { events.push_back("SetActiveRenderTarget"); }
	bool SavePicIsFlipped() override { return flipped; }
	void CopyScreenToBuffer(int width, int height, uint8_t* buffer) override
	{
		events.push_back("CopyScreenToBuffer " + std::to_string(width) + " " + std::to_string(height));
		for (int y = 0; y < height; y++)
		{
			for (int x = 0; x < width; x++)
			{
				SavePicturePixel(x, y, buffer + (size_t(y) * size_t(width) + size_t(x)) * 3);
			}
		}
	}
	void PostProcessScene(bool software, int colormap, float flash, const std::function<void()>& afterBloom) override
	{
		events.push_back("PostProcessScene");
		DFrameBuffer::PostProcessScene(software, colormap, flash, afterBloom);
	}
	void RenderTextureView(FCanvasTexture*, std::function<void(IntRect&)> render) override
	{
		events.push_back("RenderTextureView");
		IntRect bounds = {0, 0, 64, 64};
		render(bounds);
	}

	int Count(const std::string& event) const
	{
		int count = 0;
		for (const std::string& made : events) count += made == event;
		return count;
	}

	std::vector<std::string> events;
	SceneRenderState state;
	IShadowMap shadow;
	bool flipped = false;
};

}
