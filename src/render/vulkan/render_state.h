#pragma once
// The render state of the Vulkan backend. The scene renderer and the 2D
// drawer set their state on it and draw; it turns what changed since the
// last draw into commands on the draw command buffer: render passes on the
// current target, the pipeline of a 64-byte key, the per-draw records in
// the stream buffers bound by dynamic offset, push constants, vertex and
// index buffers and the descriptor sets.

#include <cstdint>
#include <memory>

#include "render/scene/render_state.h"
#include "render/vulkan/hardware_buffers.h"
#include "render/vulkan/render_passes.h"

class VulkanRenderDevice;
class VulkanCommandBuffer;
class VkRenderPassSetup;
struct VkTextureImage;

// The shaders' PushConstants block and one more word.
struct PushConstantsRecord
{
	int uTextureMode;
	float uAlphaThreshold;
	float uClipSplit[2];
	float uLightLevel;
	float uFogDensity;
	float uLightFactor;
	float uLightDist;
	int uFogEnabled;
	int uLightIndex;
	float uSpecularMaterial[2];
	int uBoneIndexBase;
	int uDataIndex;
	int padding2;
	int padding3;
	int padding4;
};
static_assert(sizeof(PushConstantsRecord) == 68, "the push constants are pushed whole");

class VkRenderState : public FRenderState
{
public:
	explicit VkRenderState(VulkanRenderDevice* fb);

	void ClearScreen() override;
	void Draw(int dt, int index, int count, bool apply = true) override;
	void DrawIndexed(int dt, int index, int count, bool apply = true) override;

	bool SetDepthClamp(bool on) override;
	void SetDepthMask(bool on) override;
	void SetDepthFunc(int func) override;
	void SetDepthRange(float min, float max) override;
	void SetColorMask(bool r, bool g, bool b, bool a) override;
	void SetStencil(int offset, int op, int flags = -1) override;
	void SetCulling(int mode) override;
	void EnableClipDistance(int num, bool state) override;
	void Clear(int targets) override;
	void EnableStencil(bool on) override;
	void SetScissor(int x, int y, int w, int h) override;
	void SetViewport(int x, int y, int w, int h) override;
	void EnableDepthTest(bool on) override;
	void EnableMultisampling(bool on) override;
	void EnableLineSmooth(bool on) override;
	void EnableDrawBuffers(int count, bool apply = false) override;

	// With rowsTopDown the target's first row is the picture's top (a swap
	// chain image): the viewports and scissors, given with the window's y
	// growing upwards as for the off-screen images, are turned over.
	void SetRenderTarget(VkTextureImage* image, VulkanImageView* depthStencilView, int width, int height,
		VkFormat format, VkSampleCountFlagBits samples, bool rowsTopDown = false);

	// The offset of a data buffer's range for the binding point, used by the
	// next draw's descriptor set.
	void Bind(int bindingpoint, uint32_t offset);
	uint32_t BoundOffset(int bindingpoint) const;

	void BeginFrame();
	void EndRenderPass();
	void EndFrame();

	VkStreamBufferWriter& StreamWriter() { return mStreamWriter; }
	VkMatrixBufferWriter& MatrixWriter() { return mMatrixWriter; }

	// What the tests look at: the key of the bound pipeline, the clears the
	// next pass makes, the push constants and the rectangles set last.
	// The key of the pipeline a draw of this type would use now; raises
	// CVulkanError without a vertex buffer or its format.
	VkPipelineKey PipelineKey(int dt) const;

	const VkPipelineKey& BoundPipelineKey() const { return mBoundPipelineKey; }
	// The device holds a light map for the level on display.
	bool levelHasLightmap = false;
	int PendingClears() const { return mPendingClears; }
	const PushConstantsRecord& PushData() const { return mPushData; }
	VkRect2D LastScissor() const { return mLastScissor; }
	int ColorWriteMask() const { return mColorWriteMask; }
	bool DepthWriteOn() const { return mDepthWriteOn; }
	bool RenderPassOpen() const { return mCommands != nullptr; }

protected:
	void Apply(int dt);
	void ApplyRenderPass(int dt);
	void ApplyStreamData();
	void ApplyMatrices();
	void ApplyScissor();
	void ApplyViewport();
	void ApplyStencilRef();
	void ApplyDepthBias();
	void ApplyPushConstants();
	// The programs' fog value (-3 for the 2D layer, 0 for no fog) and
	// texture mode with its flags, as the push constants carry them.
	int FogValue() const;
	int TextureModeWithFlags() const;
	void ApplyBufferSets();
	void ApplyVertexBuffers();
	void ApplyMaterial();
	void BeginRenderPass(VulkanCommandBuffer* cmd);
	void WaitForStreamBuffers();

	VulkanRenderDevice* fb = nullptr;

	bool mDepthClampOn = true;
	VulkanCommandBuffer* mCommands = nullptr;
	VkPipelineKey mBoundPipelineKey;
	VkRenderPassSetup* mPassSetup = nullptr;
	int mPendingClears = 0;
	bool mNeedsApply = true;

	int mScissorX = 0, mScissorY = 0, mScissorWidth = -1, mScissorHeight = -1;
	int mViewportX = 0, mViewportY = 0, mViewportWidth = -1, mViewportHeight = -1;
	float mDepthMin = 0.0f, mDepthMax = 1.0f;
	bool mScissorDirty = true;
	bool mViewportDirty = true;
	bool mDepthTestOn = false;
	bool mDepthWriteOn = false;
	bool mStencilTestOn = false;
	bool mStencilRefDirty = false;
	int mStencilRefValue = 0;
	int mStencilPassOp = 0;
	int mDepthCompare = 0;
	int mColorWriteMask = 15;
	int mCulling = 0;
	VkRect2D mLastScissor = {};

	PushConstantsRecord mPushData = {};

	uint32_t mBoundViewpointOffset = 0xffffffff;
	uint32_t mBoundMatrixOffset = 0xffffffff;
	uint32_t mBoundStreamOffset = 0xffffffff;
	uint32_t mViewpointOffset = 0;
	uint32_t mLightBufferOffset = 0;
	uint32_t mBoneBufferOffset = 0;

	VkStreamBufferWriter mStreamWriter;
	VkMatrixBufferWriter mMatrixWriter;

	int mBoundVertexOffsets[2] = {0, 0};
	IVertexBuffer* mBoundVertexBuffer = nullptr;
	IIndexBuffer* mBoundIndexBuffer = nullptr;
	int mAppliesSinceSubmit = 0;

	struct RenderTarget
	{
		VkTextureImage* Image = nullptr;
		VulkanImageView* DepthStencilView = nullptr;
		int Width = 0;
		int Height = 0;
		VkFormat Format = VK_FORMAT_R16G16B16A16_SFLOAT;
		VkSampleCountFlagBits Samples = VK_SAMPLE_COUNT_1_BIT;
		int DrawBufferCount = 1;
		bool RowsTopDown = false;
	} mTarget;
};

// The render state the device makes: it draws fans as indexed triangle
// lists, which every driver has (those layered on Metal lack fans).
class VkRenderStateMolten : public VkRenderState
{
public:
	using VkRenderState::VkRenderState;

	void Draw(int dt, int index, int count, bool apply = true) override;
};
