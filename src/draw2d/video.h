#pragma once
// The frame buffer and the 2D drawer as the rest of the engine sees them.
// Both are null until video starts; the console and the HUD check for that.

class F2DDrawer;

class DFrameBuffer
{
public:
	DFrameBuffer(int width, int height) : width(width), height(height) {}
	virtual ~DFrameBuffer() = default;

	int GetWidth() const { return width; }
	int GetHeight() const { return height; }
	void SetSize(int newWidth, int newHeight)
	{
		width = newWidth;
		height = newHeight;
	}

private:
	int width;
	int height;
};

extern DFrameBuffer* screen;
// The drawer of the screen: everything 2D that a frame draws goes through it.
extern F2DDrawer* drawer2D;
// Scale of the 320x200 "clean" layout on the current screen, at least 1.
extern int CleanXfac;
extern int CleanYfac;

// Width and height of the frame buffer; 0 when there is none.
int ScreenWidth();
int ScreenHeight();
