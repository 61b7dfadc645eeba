#pragma once
// A video object without a window for the start-up tests: its device is a
// fake frame buffer of the client size the test sets, or none at all.

#include "draw2d/video.h"
#include "support/fake_frame_buffer.h"

namespace drawtest
{

class HeadlessVideo : public IVideo
{
public:
	DFrameBuffer* CreateFrameBuffer() override
	{
		if (!canCreate)
		{
			return nullptr;
		}
		device = new testsupport::FakeFrameBuffer(clientWidth, clientHeight);
		return device;
	}

	static inline int clientWidth = 1920;
	static inline int clientHeight = 1080;
	static inline bool canCreate = true;
	testsupport::FakeFrameBuffer* device = nullptr;
};

// Stands in for the platform's graphics start-up.
inline void InitHeadlessGraphics()
{
	videoDevice = new HeadlessVideo;
}

}
