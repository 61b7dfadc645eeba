#include "game/display/screenshots.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "draw2d/video.h"
#include "game/flow/game_ticker.h"
#include "platform/system_services.h"
#include "utility/user_paths.h"
#include "utility/arguments.h"
#include "utility/cmdlib.h"
#include "utility/printf.h"
#include "utility/string_table.h"
#include "utility/tarray.h"
#include "utility/version.h"
#include "game/savegame/savegame.h"

#include "game/configuration/configuration.h"

CVAR(String, screenshot_type, "png", Archived)
CVAR(String, screenshot_dir, "", Archived)
CVAR(Bool, screenshot_quiet, false, Archived)

namespace
{

// Ten thousand names per second is more than anyone shoots; past that the
// folder wants tidying rather than a longer counter.
constexpr int ScreenshotNameLimit = 10000;

// A PCX run holds at most 63 bytes: the count shares its byte with the two
// marker bits 0xC0.
constexpr int PCXMaxRun = 63;
constexpr uint8_t PCXRunMarker = 0xC0;

bool SystemShotTime(tm& now)
{
	const time_t clock = time(nullptr);
	return clock != time_t(-1) && localtime_r(&clock, &now) != nullptr;
}

bool WantsPCX()
{
	return strcasecmp(*screenshot_type, "pcx") == 0;
}

void AppendSlash(FString& folder)
{
	if (folder.IsNotEmpty() && folder.Back() != '/' && folder.Back() != '\\')
	{
		folder += '/';
	}
}

void PutLittleShort(uint8_t* at, int value)
{
	at[0] = uint8_t(value & 0xff);
	at[1] = uint8_t((value >> 8) & 0xff);
}

void EncodePCXRuns(TArray<uint8_t>& out, const uint8_t* data, size_t length)
{
	size_t i = 0;
	while (i < length)
	{
		const uint8_t value = data[i];
		size_t run = 1;
		while (i + run < length && data[i + run] == value)
		{
			run++;
		}
		i += run;
		for (; run > size_t(PCXMaxRun); run -= PCXMaxRun)
		{
			out.Push(uint8_t(PCXRunMarker + PCXMaxRun));
			out.Push(value);
		}
		if (run == 0)
		{
			continue;
		}
		// A lone byte with both top bits set would read as a run count.
		if (run > 1 || value >= PCXRunMarker)
		{
			out.Push(uint8_t(PCXRunMarker + run));
		}
		out.Push(value);
	}
}

bool WriteAll(FileSys::FileWriter* file, const void* data, size_t length)
{
	return file->Write(data, length) == length;
}

}

bool (*ScreenshotLocalTime)(tm& now) = &SystemShotTime;

void WritePCXfile(FileSys::FileWriter* file, const uint8_t* buffer, const PalEntry* palette, ESSType colorType,
	int width, int height, int pitch)
{
	const int planes = colorType == SST_Paletted ? 1 : 3;
	const int bytesPerLine = width + (width & 1);

	uint8_t header[128] = {};
	header[0] = 10;
	header[1] = 5;
	header[2] = 1;
	header[3] = 8;
	PutLittleShort(header + 8, width - 1);
	PutLittleShort(header + 10, height - 1);
	PutLittleShort(header + 12, 75);
	PutLittleShort(header + 14, 75);
	header[65] = uint8_t(planes);
	PutLittleShort(header + 66, bytesPerLine);
	PutLittleShort(header + 68, 1);
	WriteAll(file, header, sizeof(header));
	if (colorType > SST_BGRA || width <= 0 || height <= 0)
	{
		return;
	}

	const int pixelSize = colorType == SST_Paletted ? 1 : colorType == SST_RGB ? 3 : 4;
	// BGRA keeps red third; RGB first.
	const int redOffset = colorType == SST_BGRA ? 2 : 0;
	const int blueOffset = colorType == SST_BGRA ? 0 : 2;
	TArray<uint8_t> row;
	row.Resize(unsigned(width) * unsigned(planes));
	TArray<uint8_t> encoded;
	for (int y = 0; y < height; y++)
	{
		const uint8_t* source = buffer + ptrdiff_t(y) * pitch;
		if (colorType == SST_Paletted)
		{
			memcpy(row.Data(), source, size_t(width));
		}
		else
		{
			for (int x = 0; x < width; x++)
			{
				const uint8_t* pixel = source + x * pixelSize;
				row[unsigned(x)] = pixel[redOffset];
				row[unsigned(width + x)] = pixel[1];
				row[unsigned(2 * width + x)] = pixel[blueOffset];
			}
		}
		encoded.Clear();
		if ((width & 1) == 0)
		{
			// Runs may go on from one plane into the next: readers decode a
			// whole row's plane lines as one stream.
			EncodePCXRuns(encoded, row.Data(), row.Size());
		}
		else
		{
			// The padding byte completes each plane line to the header's
			// even count.
			for (int plane = 0; plane < planes; plane++)
			{
				EncodePCXRuns(encoded, row.Data() + size_t(plane) * size_t(width), size_t(width));
				encoded.Push(0);
			}
		}
		WriteAll(file, encoded.Data(), encoded.Size());
	}

	if (colorType == SST_Paletted)
	{
		uint8_t trailer[1 + 256 * 3] = { 12 };
		if (palette != nullptr)
		{
			for (int i = 0; i < 256; i++)
			{
				trailer[1 + i * 3] = palette[i].r;
				trailer[2 + i * 3] = palette[i].g;
				trailer[3 + i * 3] = palette[i].b;
			}
		}
		WriteAll(file, trailer, sizeof(trailer));
	}
}

void WritePNGfile(FileSys::FileWriter* file, const uint8_t* buffer, const PalEntry* palette, ESSType colorType,
	int width, int height, int pitch, float gamma)
{
	FString software;
	software.Format("Velmor %s", GetVersionString());
	if (software.Len() > 99)
	{
		software.Truncate(99);
	}
	if (!M_CreatePNG(file, buffer, palette, colorType, width, height, pitch, gamma) ||
		!M_AppendPNGText(file, "Software", software.GetChars()) || !M_FinishPNG(file))
	{
		Printf("%s\n", LocalStrings.GetString("TXT_SCREENSHOTERR"));
	}
}

FString G_GetScreenshotFolder()
{
	FString folder;
	const char* shotdir = Args != nullptr ? Args->CheckValue("-shotdir") : nullptr;
	folder = shotdir != nullptr && *shotdir != 0 ? shotdir : *screenshot_dir;
	if (folder.IsEmpty())
	{
		folder = M_GetScreenshotsPath();
	}
	AppendSlash(folder);
	folder = NicePath(folder.GetChars());
	CreatePath(folder.GetChars());
	return folder;
}

FString G_FreeScreenshotName(const FString& folder, const char* extension)
{
	const char* game = GameConfigName.GetChars();
	FString name;
	for (int i = 0; i < ScreenshotNameLimit; i++)
	{
		tm now{};
		if (ScreenshotLocalTime != nullptr && ScreenshotLocalTime(now))
		{
			if (i == 0)
			{
				name.Format("%sScreenshot_%s_%04d%02d%02d_%02d%02d%02d.%s", folder.GetChars(), game,
					now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec, extension);
			}
			else
			{
				name.Format("%sScreenshot_%s_%04d%02d%02d_%02d%02d%02d_%02d.%s", folder.GetChars(), game,
					now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec, i,
					extension);
			}
		}
		else
		{
			name.Format("%sScreenshot_%s_%04d.%s", folder.GetChars(), game, i, extension);
		}
		if (!FileExists(name))
		{
			return name;
		}
	}
	return FString();
}

void M_ScreenShot(const char* fileName)
{
	const bool pcx = WantsPCX();
	FString path;
	if (fileName == nullptr || *fileName == 0)
	{
		path = G_FreeScreenshotName(G_GetScreenshotFolder(), pcx ? "pcx" : "png");
		if (path.IsEmpty())
		{
			Printf("M_ScreenShot: Delete some screenshots\n");
			return;
		}
	}
	else
	{
		path = fileName;
		DefaultExtension(path, pcx ? ".pcx" : ".png");
	}

	int pitch = 0;
	ESSType colorType = SST_RGB;
	float gamma = 1.f;
	TArray<uint8_t> picture;
	int width = 0;
	int height = 0;
	if (activeFrameBuffer != nullptr)
	{
		picture = activeFrameBuffer->GetScreenshotBuffer(pitch, colorType, gamma);
		width = activeFrameBuffer->GetWidth();
		height = activeFrameBuffer->GetHeight();
	}
	const int pixelSize = colorType == SST_Paletted ? 1 : colorType == SST_RGB ? 3 : 4;
	// A picture smaller than its stated rows would be read past its end.
	const bool complete = width > 0 && height > 0 && colorType <= SST_BGRA && pitch >= width * pixelSize &&
		picture.Size() >= size_t(pitch) * size_t(height - 1) + size_t(width) * size_t(pixelSize);
	if (picture.Size() == 0 || !complete)
	{
		if (!screenshot_quiet)
		{
			Printf("Could not create screenshot.\n");
		}
		return;
	}

	FileSys::FileWriter* file = FileSys::FileWriter::Open(path.GetChars());
	if (file == nullptr)
	{
		Printf("Could not open %s: %s\n", path.GetChars(), strerror(errno));
		return;
	}
	if (pcx)
	{
		WritePCXfile(file, picture.Data(), nullptr, colorType, width, height, pitch);
	}
	else
	{
		WritePNGfile(file, picture.Data(), nullptr, colorType, width, height, pitch, gamma);
	}
	// A full disk shows only when the written picture is flushed.
	const bool written = file->Close();
	const int error = errno;
	delete file;
	if (!written)
	{
		Printf("Could not write %s: %s\n", path.GetChars(), strerror(error));
		RemoveFile(path.GetChars());
		return;
	}

	if (!screenshot_quiet)
	{
		const char* shown = path.GetChars();
		if (!longsavemessages)
		{
			for (const char* at = shown; *at != 0; at++)
			{
				if (*at == ':' || *at == '/' || *at == '\\')
				{
					shown = at + 1;
				}
			}
		}
		Printf("Captured %s\n", shown);
	}
}

// Only the choice of the file is unsafe: untrusted text (a mod's key
// defaults, its menus and scripts) may take a shot under an automatic name,
// which the shipped key defaults bind, but may not name the file it writes.
CCMD(screenshot)
{
	if (argv.argc() > 1 && UnsafeContext)
	{
		Printf("\x1cGCannot execute unsafe command \x1c" "F%s\n", "screenshot");
		return;
	}
	G_ScreenShot(argv.argc() > 1 ? argv[1] : nullptr);
}

CCMD(openscreenshots)
{
	I_OpenShellFolder(G_GetScreenshotFolder().GetChars());
}
