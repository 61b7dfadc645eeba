#pragma once
// The buffers of the hardware scene that both back ends keep in their frame
// buffer (flat and sky vertices, viewpoints, lights, bones): made when the
// device starts, with its number of pipelined frames, and deleted with it.

class DFrameBuffer;

void CreateSceneBuffers(DFrameBuffer& frameBuffer, int pipelineCount);
// Null afterwards.
void DeleteSceneBuffers(DFrameBuffer& frameBuffer);
