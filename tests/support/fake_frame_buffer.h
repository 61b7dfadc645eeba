#pragma once
// A device for tests that draw without a window: its client area has a size
// the test sets or the window is resized to, it can be switched to full
// screen, and it renders nothing.

#include "draw2d/frame_buffer.h"

namespace testsupport
{

class FakeFrameBuffer : public DFrameBuffer
{
public:
	FakeFrameBuffer(int clientWidth, int clientHeight)
		: DFrameBuffer(clientWidth, clientHeight), clientWidth(clientWidth), clientHeight(clientHeight)
	{
	}

	void InitializeState() override { initialized = true; }
	bool IsFullscreen() override { return fullscreen; }
	void ToggleFullscreen(bool on) override { fullscreen = on; }
	int GetClientWidth() override { return clientWidth; }
	int GetClientHeight() override { return clientHeight; }
	// The window takes the size asked for, its client area with it.
	void SetWindowSize(int newWidth, int newHeight) override
	{
		clientWidth = newWidth;
		clientHeight = newHeight;
	}

	// A virtual size of the test's own, also below the scaled minimum of
	// 640 x 400.
	void ForceSize(int newWidth, int newHeight)
	{
		width = newWidth;
		height = newHeight;
	}

	int clientWidth;
	int clientHeight;
	bool fullscreen = false;
	bool initialized = false;
};

}
