#pragma once
// Screenshots: the folder and the name of a shot, and the PNG and PCX files
// written from the frame buffer's picture.

#include <cstdint>
#include <ctime>

#include "console/cvars.h"
#include "filesystem/files.h"
#include "textures/png_file.h"
#include "utility/fstring.h"
#include "utility/palette_entry.h"

// Takes the current frame and writes it; a null or empty name picks a new
// automatic name in the screenshot folder.
void M_ScreenShot(const char* fileName);

// The picture as a PNG file with the engine's version in a text chunk.
void WritePNGfile(FileSys::FileWriter* file, const uint8_t* buffer, const PalEntry* palette, ESSType colorType,
	int width, int height, int pitch, float gamma);
// The picture as a run-length encoded PCX file of version 5 (8 bits per
// plane; one plane for palette indices, red, green and blue planes else).
void WritePCXfile(FileSys::FileWriter* file, const uint8_t* buffer, const PalEntry* palette, ESSType colorType,
	int width, int height, int pitch);

// The screenshot folder with a trailing "/", created: "-shotdir", else
// `screenshot_dir`, else the platform's screenshot folder.
FString G_GetScreenshotFolder();
// The first free automatic name in the folder for the extension ("png" or
// "pcx"); empty when every counter is taken.
FString G_FreeScreenshotName(const FString& folder, const char* extension);

// The local time that names automatic shots; false when the clock gives
// none. Tests set a fixed time through it.
extern bool (*ScreenshotLocalTime)(tm& now);

EXTERN_CVAR(String, screenshot_type)
EXTERN_CVAR(String, screenshot_dir)
EXTERN_CVAR(Bool, screenshot_quiet)
