// Compares the game window's picture as the X server shows it with the
// engine's own screenshot of the same frame:
//   window_picture_compare <screenshot.png> [<picture.ppm>]
// Finds the viewable window on $DISPLAY whose name starts with "Velmor",
// reads its pixels back from the server (and writes them to the PPM file
// when given), and prints the window's size, the screenshot's and the share
// of the window's pixels that match the screenshot's within a small
// tolerance (the status bar's face may move between the two reads).
// Exit 0 when the sizes are equal and at least 97% of the pixels match,
// 1 otherwise, 2 when the window or the file cannot be read.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

struct Found
{
	::Window window = 0;
	int width = 0;
	int height = 0;
};

// The largest viewable window under the given one whose name starts with
// "Velmor" (a window manager puts the client inside a frame of its own).
void Search(Display* display, ::Window at, Found& found)
{
	char* name = nullptr;
	if (XFetchName(display, at, &name) != 0 && name != nullptr)
	{
		XWindowAttributes attributes;
		if (strncmp(name, "Velmor", 6) == 0 && XGetWindowAttributes(display, at, &attributes) != 0 &&
			attributes.map_state == IsViewable && attributes.width * attributes.height > found.width * found.height)
			found = {at, attributes.width, attributes.height};
		XFree(name);
	}
	::Window root = 0;
	::Window parent = 0;
	::Window* children = nullptr;
	unsigned count = 0;
	if (XQueryTree(display, at, &root, &parent, &children, &count) == 0)
		return;
	for (unsigned i = 0; i < count; i++)
		Search(display, children[i], found);
	if (children != nullptr)
		XFree(children);
}

int Shift(unsigned long mask)
{
	int shift = 0;
	while (mask != 0 && (mask & 1) == 0)
	{
		mask >>= 1;
		shift++;
	}
	return shift;
}

}

int main(int argc, char** argv)
{
	if (argc < 2 || argc > 3)
	{
		fprintf(stderr, "usage: window_picture_compare <screenshot.png> [<picture.ppm>]\n");
		return 2;
	}
	Display* display = XOpenDisplay(nullptr);
	if (display == nullptr)
	{
		fprintf(stderr, "no X server at DISPLAY\n");
		return 2;
	}
	Found found;
	Search(display, DefaultRootWindow(display), found);
	if (found.window == 0)
	{
		fprintf(stderr, "no window named Velmor is shown\n");
		return 2;
	}
	XImage* image = XGetImage(display, found.window, 0, 0, unsigned(found.width), unsigned(found.height), AllPlanes, ZPixmap);
	if (image == nullptr)
	{
		fprintf(stderr, "the X server gave no picture of the window\n");
		return 2;
	}
	const int shifts[3] = {Shift(image->red_mask), Shift(image->green_mask), Shift(image->blue_mask)};
	const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
	std::vector<unsigned char> window(size_t(found.width) * size_t(found.height) * 3);
	for (int y = 0; y < found.height; y++)
		for (int x = 0; x < found.width; x++)
		{
			const unsigned long value = XGetPixel(image, x, y);
			for (int c = 0; c < 3; c++)
				window[(size_t(y) * size_t(found.width) + size_t(x)) * 3 + size_t(c)] =
					(unsigned char)((value & masks[c]) >> shifts[c]);
		}
	XDestroyImage(image);
	XCloseDisplay(display);
	if (argc == 3)
	{
		if (FILE* out = fopen(argv[2], "wb"))
		{
			fprintf(out, "P6\n%d %d\n255\n", found.width, found.height);
			fwrite(window.data(), 1, window.size(), out);
			fclose(out);
		}
	}

	png_image shot;
	memset(&shot, 0, sizeof(shot));
	shot.version = PNG_IMAGE_VERSION;
	if (png_image_begin_read_from_file(&shot, argv[1]) == 0)
	{
		fprintf(stderr, "%s: %s\n", argv[1], shot.message);
		return 2;
	}
	shot.format = PNG_FORMAT_RGB;
	std::vector<unsigned char> screenshot(PNG_IMAGE_SIZE(shot));
	if (png_image_finish_read(&shot, nullptr, screenshot.data(), 0, nullptr) == 0)
	{
		fprintf(stderr, "%s: %s\n", argv[1], shot.message);
		return 2;
	}
	printf("window %d x %d, screenshot %u x %u\n", found.width, found.height, shot.width, shot.height);
	if (int(shot.width) != found.width || int(shot.height) != found.height)
	{
		printf("the screenshot does not have the window's size\n");
		return 1;
	}
	size_t matching = 0;
	const size_t pixels = size_t(found.width) * size_t(found.height);
	for (size_t i = 0; i < pixels; i++)
	{
		bool same = true;
		for (size_t c = 0; c < 3; c++)
			same = same && abs(int(window[i * 3 + c]) - int(screenshot[i * 3 + c])) <= 8;
		matching += same ? 1 : 0;
	}
	const double share = double(matching) / double(pixels);
	printf("%.2f%% of the window's pixels match the screenshot\n", share * 100);
	return share >= 0.97 ? 0 : 1;
}
