#pragma once
// The frame buffer of an OpenGL window; its base creates the window and the
// context. It makes the backend's buffers, textures and render state for
// the rest of the engine.

#include <memory>

#include "platform/sdl_video.h"

namespace OpenGLRenderer
{

class FGLDebug;

class OpenGLFrameBuffer : public SystemGLFrameBuffer
{
public:
	OpenGLFrameBuffer(void* hMonitor, bool fullscreen);
	~OpenGLFrameBuffer() override;

	void InitializeState() override;
	int BackendKind() override { return 2; }
	const char* DeviceName() override;
	bool SavePicIsFlipped() override { return true; }
	void SetTextureFilterMode() override;
	IHardwareTexture* CreateHardwareTexture(int bytesPerTexel) override;
	FRenderState* RenderState() override;
	IVertexBuffer* CreateVertexBuffer() override;
	IIndexBuffer* CreateIndexBuffer() override;
	IDataBuffer* CreateDataBuffer(int bindingPoint, bool storage, bool resizable) override;

	std::unique_ptr<FGLDebug> mDebug;
	int camtexcount = 0;
};

}
