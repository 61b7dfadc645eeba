#pragma once
// RGBA PNG files as 32-bit 0xAARRGGBB pixels, through libpng: the upscaler
// golden images and the dump tool's review pictures.

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace pngpixels
{

struct Picture
{
	int width = 0;
	int height = 0;
	std::vector<uint32_t> pixels;
};

// False when the file cannot be written.
inline bool Write(const std::string& path, const Picture& picture)
{
	png_image image{};
	image.version = PNG_IMAGE_VERSION;
	image.width = png_uint_32(picture.width);
	image.height = png_uint_32(picture.height);
	image.format = PNG_FORMAT_RGBA;
	std::vector<uint8_t> bytes;
	bytes.reserve(picture.pixels.size() * 4);
	for (const uint32_t p : picture.pixels)
	{
		bytes.insert(bytes.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
	}
	const bool written = png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
	png_image_free(&image);
	return written;
}

// Empty (width 0) when the file is missing or not a PNG.
inline Picture Read(const std::string& path)
{
	png_image image{};
	image.version = PNG_IMAGE_VERSION;
	if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
	{
		return {};
	}
	image.format = PNG_FORMAT_RGBA;
	std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
	if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0)
	{
		png_image_free(&image);
		return {};
	}
	Picture picture{int(image.width), int(image.height), {}};
	for (size_t i = 0; i + 3 < bytes.size(); i += 4)
	{
		picture.pixels.push_back(uint32_t(bytes[i + 3]) << 24 | uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 |
			bytes[i + 2]);
	}
	png_image_free(&image);
	return picture;
}

} // namespace pngpixels
