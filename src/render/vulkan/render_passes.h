#pragma once
// Render passes and pipelines of the backend. The vertex formats the
// buffers declare are collected here, each distinct format once, so that a
// pipeline can be made for it; the passes and pipelines themselves come
// with the shader manager.

#include <cstring>
#include <vector>

#include "draw2d/buffers.h"

class VulkanRenderDevice;

struct VkVertexFormat
{
	int NumBindingPoints = 0;
	size_t Stride = 0;
	std::vector<FVertexBufferAttribute> Attrs;
};

class VkRenderPassManager
{
public:
	explicit VkRenderPassManager(VulkanRenderDevice* fb) : fb(fb) {}

	// The index of the format, added when it is new.
	int GetVertexFormat(int numBindingPoints, int numAttributes, size_t stride, const FVertexBufferAttribute* attrs)
	{
		for (size_t i = 0; i < VertexFormats.size(); i++)
		{
			const VkVertexFormat& format = VertexFormats[i];
			if (format.NumBindingPoints == numBindingPoints && format.Stride == stride &&
				format.Attrs.size() == size_t(numAttributes) &&
				(numAttributes == 0 ||
					memcmp(format.Attrs.data(), attrs, sizeof(FVertexBufferAttribute) * size_t(numAttributes)) == 0))
				return int(i);
		}
		VkVertexFormat format;
		format.NumBindingPoints = numBindingPoints;
		format.Stride = stride;
		format.Attrs.assign(attrs, attrs + numAttributes);
		VertexFormats.push_back(std::move(format));
		return int(VertexFormats.size() - 1);
	}

	std::vector<VkVertexFormat> VertexFormats;

private:
	VulkanRenderDevice* fb = nullptr;
};
