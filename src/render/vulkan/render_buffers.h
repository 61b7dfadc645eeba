#pragma once
// The scene's targets of one output (the screen or savegame pictures): the
// size they must have this frame. The images come with the post-processing.

class VulkanRenderDevice;

class VkRenderBuffers
{
public:
	explicit VkRenderBuffers(VulkanRenderDevice* fb) : fb(fb) {}

	void BeginFrame(int width, int height, int sceneWidth, int sceneHeight)
	{
		mWidth = width;
		mHeight = height;
		mSceneWidth = sceneWidth;
		mSceneHeight = sceneHeight;
	}

	int mWidth = 0;
	int mHeight = 0;
	int mSceneWidth = 0;
	int mSceneHeight = 0;
	int mSamples = 1;

private:
	VulkanRenderDevice* fb = nullptr;
};
