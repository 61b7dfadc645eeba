#include "render/scene/scene_buffers.h"

#include "draw2d/bone_buffer.h"
#include "draw2d/frame_buffer.h"
#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/light_buffer.h"
#include "render/scene/sky_vertex_buffer.h"
#include "render/scene/viewpoint_buffer.h"

void CreateSceneBuffers(DFrameBuffer& frameBuffer, int pipelineCount)
{
	frameBuffer.flatVertices = new FFlatVertexBuffer(frameBuffer.GetWidth(), frameBuffer.GetHeight(), pipelineCount);
	frameBuffer.skyVertices = new FSkyVertexBuffer;
	frameBuffer.viewpoints = new HWViewpointBuffer(pipelineCount);
	frameBuffer.lights = new FLightBuffer(pipelineCount);
	frameBuffer.bones = new BoneBuffer(pipelineCount);
}

void DeleteSceneBuffers(DFrameBuffer& frameBuffer)
{
	delete frameBuffer.flatVertices;
	frameBuffer.flatVertices = nullptr;
	delete frameBuffer.skyVertices;
	frameBuffer.skyVertices = nullptr;
	delete frameBuffer.viewpoints;
	frameBuffer.viewpoints = nullptr;
	delete frameBuffer.lights;
	frameBuffer.lights = nullptr;
	delete frameBuffer.bones;
	frameBuffer.bones = nullptr;
}
