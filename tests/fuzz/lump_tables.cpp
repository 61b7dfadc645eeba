// The small binary lumps and lists start-up reads into tables, on any bytes.
// The first byte picks the reader (its value modulo 4); the rest is cut into
// lumps, each but the last after a two-byte little-endian length (the
// single lumps are the whole rest):
//  0 PLAYPAL, COLORMAP and a fake colormap between C_START and C_END, read
//    into the palette, the brightmap, the special and fake colormaps and the
//    software renderer's maps;
//  1 SNDCURVE, GENMIDI and DMXGUS, read as sound start-up reads them, the
//    curve then used for a custom rolloff at every distance;
//  2 one font lump (FON1, FON2 or BMF) made into a font and measured;
//  3 XHAIRS, made into the crosshair menu's list.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/audio/music/audio_startup.h"
#include "common/audio/sound/sound_engine.h"
#include "common/audio/sound/sound_renderer.h"
#include "draw2d/font.h"
#include "filesystem/filesystem.h"
#include "render/software/colormaps.h"
#include "textures/palette.h"
#include "textures/palette_utilities.h"
#include "textures/special_colormaps.h"
#include "ui/menu/game_menus.h"
#include "ui/menu/menu_descriptor.h"
#include "ui/option_values.h"
#include "utility/engine_errors.h"
#include "fuzz/fuzz_palette.h"
#include "fuzz/fuzz_support.h"

namespace
{
void LumpTablesCheck(bool held)
{
	if (!held) abort();
}

// The lumps the rest of the input holds, count at most.
std::vector<std::string_view> LumpTablesCut(const uint8_t* data, size_t size, size_t count)
{
	std::vector<std::string_view> lumps;
	const char* at = reinterpret_cast<const char*>(data);
	while (lumps.size() + 1 < count && size >= 2)
	{
		const size_t length = std::min(size - 2, size_t(data[0] | data[1] << 8));
		lumps.emplace_back(at + 2, length);
		data += 2 + length;
		at += 2 + length;
		size -= 2 + length;
	}
	lumps.emplace_back(at, size);
	while (lumps.size() < count) lumps.emplace_back();
	return lumps;
}

bool LumpTablesMount(const std::vector<fuzzsupport::Lump>& lumps)
{
	const std::vector<uint8_t> wad = fuzzsupport::Wad(lumps);
	std::vector<std::string> names = { fuzzsupport::WriteScratch("tables.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return false;
	fileSystem.iwadFile = 0;
	fileSystem.lastIwadFile = 0;
	return true;
}

fuzzsupport::Lump LumpTablesLump(const char* name, std::string_view bytes)
{
	return { name, fuzzsupport::Bytes(bytes), bytes.size() };
}

void Palettes(const uint8_t* data, size_t size)
{
	const std::vector<std::string_view> lumps = LumpTablesCut(data, size, 3);
	if (!LumpTablesMount({ LumpTablesLump("PLAYPAL", lumps[0]), LumpTablesLump("COLORMAP", lumps[1]),
			{ "C_START", nullptr, 0 }, LumpTablesLump("FAKEMAP", lumps[2]), { "C_END", nullptr, 0 } }))
		return;
	// The readers of start-up's palette pass; the translucency tables it
	// builds last read no lump and take seconds under the sanitizers.
	uint8_t palette[768];
	const int playpal = fileSystem.CheckNumForName("PLAYPAL");
	ReadPalette(playpal, palette);
	const int colormap = fileSystem.CheckNumForName("COLORMAP");
	if (fileSystem.FileLength(colormap) >= 32 * 256)
	{
		const FileSys::FileData levels = fileSystem.ReadFile(colormap);
		GPalette.GenerateGlobalBrightmapFromColormap(levels.bytes(), 32);
	}
	R_InitColormaps();
	InitSWColorMaps();
	DeinitSWColorMaps();
}

// Sound start-up over a silent output of its own.
SoundRenderer* LumpTablesOutput()
{
	static std::unique_ptr<SoundRenderer> output = [] {
		setenv("ALSOFT_DRIVERS", "null", 1);
		return std::unique_ptr<SoundRenderer>(CreateOpenALSoundRenderer());
	}();
	return output != nullptr && output->IsValid() ? output.get() : nullptr;
}

void SoundTables(const uint8_t* data, size_t size)
{
	const std::vector<std::string_view> lumps = LumpTablesCut(data, size, 3);
	SoundRenderer* output = LumpTablesOutput();
	if (output == nullptr || GlobalSoundEngine == nullptr) return;
	if (!LumpTablesMount({ LumpTablesLump("SNDCURVE", lumps[0]), LumpTablesLump("GENMIDI", lumps[1]),
			LumpTablesLump("DMXGUS", lumps[2]) }))
		return;
	SoundRenderer* const previous = soundRenderer;
	soundRenderer = output;
	S_Init();
	const FRolloffInfo custom { RolloffCustom, 10, 1000 };
	for (float distance = 0; distance <= 1100; distance += 25)
	{
		const float volume = GlobalSoundEngine->GetRolloff(&custom, distance);
		LumpTablesCheck(volume >= 0 && volume <= 1);
	}
	soundRenderer = previous;
}

void FontLump(const uint8_t* data, size_t size)
{
	const std::vector<std::string_view> lumps = LumpTablesCut(data, size, 1);
	if (!LumpTablesMount({ LumpTablesLump("FUZZFONT", lumps[0]) })) return;
	FFont* font = CreateSingleLumpFont("FUZZFONT", fileSystem.CheckNumForName("FUZZFONT"));
	if (font != nullptr)
	{
		LumpTablesCheck(font->GetHeight() >= 0);
		for (int code = 0; code < 300; code++)
		{
			int width = 0;
			font->GetChar(code, CR_UNTRANSLATED, &width);
			font->GetCharWidth(code);
		}
		font->StringWidth("The quick brown fox, 0123456789!");
	}
	V_ClearFonts();
}

void Crosshairs(const uint8_t* data, size_t size)
{
	const std::vector<std::string_view> lumps = LumpTablesCut(data, size, 1);
	if (!LumpTablesMount({ LumpTablesLump("XHAIRS", lumps[0]) })) return;
	BuildCrosshairs();
	const FOptionValues* values = GetOptionValues(FName("Crosshairs"));
	LumpTablesCheck(values != nullptr && values->mValues.Size() >= 1 && values->mValues[0].Value == 0);
	for (unsigned i = 1; i < values->mValues.Size(); i++)
		for (unsigned j = i + 1; j < values->mValues.Size(); j++)
			LumpTablesCheck(values->mValues[i].Value != values->mValues[j].Value);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	if (size < 1) return 0;
	fuzzsupport::SetFuzzPalette();
	try
	{
		switch (data[0] % 4)
		{
		case 0: Palettes(data + 1, size - 1); break;
		case 1: SoundTables(data + 1, size - 1); break;
		case 2: FontLump(data + 1, size - 1); break;
		case 3: Crosshairs(data + 1, size - 1); break;
		}
	}
	catch (const CRecoverableError&)
	{
	}
	catch (const CFatalError&)
	{
		fuzzsupport::AfterFatalError();
	}
	// The option values live as long as the process; a list that an error
	// cut short is dropped too.
	M_ClearOptionValues();
	fileSystem.DeleteAll();
	return 0;
}
