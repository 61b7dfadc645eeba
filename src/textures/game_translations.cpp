// The numbered tables the game fills with its own translations: standard
// remaps per game, the players' tables from their colours and skins, and
// translations scripts make.

#include "textures/game_translations.h"

#include <algorithm>
#include <cstring>

#include "filesystem/filesystem.h"
#include "textures/game_hooks.h"
#include "utility/color_space.h"

PlayerTranslationHooks playerTranslationHooks;

namespace
{
constexpr int MaxPlayers = 8;
constexpr int NumStandardRemaps = 8;
constexpr int CorpseSlots = 32;

// Game type bits.
constexpr int GameDoom = 1;
constexpr int GameHeretic = 2;
constexpr int GameHexen = 4;
constexpr int GameStrife = 8;
constexpr int GameChex = 16;

void SetRemapEntry(FRemapTable& table, int index, int target)
{
	table.IndexMap[index] = uint8_t(target);
	table.TargetColors[index] = GPalette.GameColors[target];
	table.TargetColors[index].a = 255;
}

PalEntry ColorFromHSV(float h, float s, float v)
{
	float r, g, b;
	HSVtoRGB(&r, &g, &b, h, s, v);
	auto channel = [](float c) { return uint8_t(std::clamp(int(c * 255), 0, 255)); };
	return PalEntry(255, channel(r), channel(g), channel(b));
}

void SetHSVEntry(FRemapTable& table, int index, float h, float s, float v)
{
	const PalEntry color = ColorFromHSV(h, s, v);
	table.TargetColors[index] = color;
	table.IndexMap[index] = uint8_t(paletteMatcher.PickColor(color.r, color.g, color.b));
}

// Index range start..end onto first..last colour, through the container's
// remap; false when every index stays itself.
bool MapRange(FRemapTable& table, int start, int end, int first, int last)
{
	bool changed = false;
	start = std::clamp(start, 0, 255);
	end = std::clamp(end, 0, 255);
	if (start > end) std::swap(start, end);
	for (int i = start; i <= end; i++)
	{
		const int color = start == end ? (first + last) / 2 : first + (i - start) * (last - first) / (end - start);
		const int target = GPalette.IndexRemap[std::clamp(color, 0, 255)];
		SetRemapEntry(table, i, target);
		changed = changed || target != i;
	}
	return changed;
}

void MakeStandardRemaps(FRemapTable* remaps, int gameType)
{
	if ((gameType & (GameDoom | GameChex)) != 0)
	{
		for (int i = 0; i < 16; i++)
		{
			SetRemapEntry(remaps[0], 0x70 + i, 0x60 + i);
			SetRemapEntry(remaps[1], 0x70 + i, 0x40 + i);
			SetRemapEntry(remaps[2], 0x70 + i, 0x20 + i);
		}
	}
	else if ((gameType & GameHeretic) != 0)
	{
		for (int i = 0; i < 16; i++)
		{
			SetRemapEntry(remaps[0], 225 + i, 114 + i);
			SetRemapEntry(remaps[1], 225 + i, 145 + i);
			SetRemapEntry(remaps[2], 225 + i, 190 + i);
		}
	}
	else if ((gameType & GameStrife) != 0)
	{
		for (int i = 0x20; i <= 0x3F; i++)
		{
			for (int r : { 0, 1, 4, 5, 6 }) remaps[r].IndexMap[i] = uint8_t(i - 0x20);
			for (int r : { 2, 3 }) remaps[r].IndexMap[i] = uint8_t(0xD0 + (i & 15));
		}
		for (int i = 0x50; i <= 0x5F; i++)
		{
			remaps[4].IndexMap[i] = uint8_t(0x80 + (i & 15));
			remaps[5].IndexMap[i] = uint8_t(0x10 + (i & 15));
			remaps[6].IndexMap[i] = uint8_t(0x40 + (i & 15));
		}
		static const int eighty[7] = { 0x40, 0xB0, 0x10, 0x30, 0x50, 0x60, 0x90 };
		for (int i = 0x80; i <= 0x8F; i++)
		{
			for (int r = 0; r < 7; r++) remaps[r].IndexMap[i] = uint8_t(eighty[r] + (i & 15));
		}
		for (int i = 0xC0; i <= 0xCF; i++)
		{
			remaps[4].IndexMap[i] = uint8_t(0xA0 + (i & 15));
			remaps[5].IndexMap[i] = uint8_t(0x20 + (i & 15));
			remaps[6].IndexMap[i] = uint8_t(0x00 + (i & 15));
		}
		remaps[6].IndexMap[0xC0] = 1;
		for (int i = 0xD0; i <= 0xDF; i++)
		{
			remaps[4].IndexMap[i] = uint8_t(0xB0 + (i & 15));
			remaps[5].IndexMap[i] = uint8_t(0x30 + (i & 15));
			remaps[6].IndexMap[i] = uint8_t(0x10 + (i & 15));
		}
		for (int i = 0xF1; i <= 0xF6; i++) remaps[0].IndexMap[i] = uint8_t(0xDF + (i & 15));
		for (int i = 0xF7; i <= 0xFB; i++) remaps[0].IndexMap[i] = uint8_t(i - 6);
		for (int r = 0; r < 7; r++)
		{
			for (int i = 0x20; i <= 0xFB; i++)
			{
				remaps[r].TargetColors[i] = GPalette.GameColors[remaps[r].IndexMap[i]];
				remaps[r].TargetColors[i].a = 255;
			}
		}
	}
}
} // namespace

void R_InitTranslationTables()
{
	FRemapTable identity;
	identity.MakeIdentity();
	for (int i = 0; i < MaxPlayers; i++)
	{
		GPalette.AddTranslation(TTABLE_Players, &identity);
		GPalette.AddTranslation(TTABLE_PlayersExtra, &identity);
		GPalette.AddTranslation(TTABLE_RainPillar, &identity);
	}
	// Index 8 of the players' table is set only by scripts.
	GPalette.AddTranslation(TTABLE_Players, &identity);

	FRemapTable remaps[NumStandardRemaps];
	for (FRemapTable& remap : remaps)
	{
		remap.MakeIdentity();
	}
	for (int i = 0; i < CorpseSlots; i++)
	{
		GPalette.AddTranslation(TTABLE_PlayerCorpses, &identity);
	}
	MakeStandardRemaps(remaps, TextureGameType());
	remaps[7] = GPalette.IceTable;
	remaps[7].StoreIndex = -1;
	GPalette.AddTranslation(TTABLE_Standard, remaps, NumStandardRemaps);
}

void MakePlayerRemaps(const PlayerColorSetColors* colorset, const PlayerSkinColors& skin, FRemapTable* table,
	FRemapTable* alttable, FRemapTable* pillartable, float h, float s, float v)
{
	if (alttable != nullptr) alttable->MakeIdentity();
	if (pillartable != nullptr) pillartable->MakeIdentity();

	for (int i = 0; i < 256; i++)
	{
		if (skin.OtherGame && skin.OtherGameRemap != nullptr && skin.OtherGamePalette != nullptr)
		{
			table->IndexMap[i] = skin.OtherGameRemap[i];
			table->TargetColors[i] = PalEntry(skin.OtherGamePalette[i]);
		}
		else
		{
			table->IndexMap[i] = uint8_t(i);
			table->TargetColors[i] = GPalette.GameColors[i];
		}
		if (i > 0) table->TargetColors[i].a = 255;
	}

	const int start = std::clamp(skin.RangeStart, 0, 255);
	const int end = std::clamp(skin.RangeEnd, 0, 255);
	if (skin.RangeStart == 0 && skin.RangeEnd == 0)
	{
		table->Disabled = true;
		return;
	}
	table->Disabled = false;
	const int gameType = TextureGameType();

	// A translation lump too short for every index is no lump.
	int lump = colorset != nullptr ? colorset->Lump : -1;
	if (lump >= 0 && (lump >= fileSystem.GetNumEntries() || fileSystem.FileLength(lump) < 256))
	{
		colorset = nullptr;
		lump = -1;
	}
	const int rangeLength = std::max(end - start + 1, 1);
	if (colorset != nullptr && lump < 0)
	{
		bool changed = MapRange(*table, start, end, colorset->FirstColor, colorset->LastColor);
		for (int i = 0; i < std::min(colorset->NumExtraRanges, 6); i++)
		{
			const PlayerColorSetColors::ExtraRange& extra = colorset->Extra[i];
			changed = MapRange(*table, extra.RangeStart, extra.RangeEnd, extra.FirstColor, extra.LastColor) || changed;
		}
		table->Disabled = !changed;
	}
	else if (colorset != nullptr)
	{
		const FileSys::FileData data = fileSystem.ReadFile(lump);
		const uint8_t* bytes = data.bytes();
		bool changed = false;
		for (int i = start; i <= end; i++)
		{
			const int target = GPalette.IndexRemap[bytes[i]];
			SetRemapEntry(*table, i, target);
			changed = changed || target != i;
		}
		table->Disabled = !changed;
	}
	else if ((gameType & GameHexen) != 0)
	{
		if (skin.SpriteIsPlay)
		{
			static const float vs[9] = { 0.28f, 0.32f, 0.38f, 0.42f, 0.47f, 0.5f, 0.58f, 0.71f, 0.83f };
			for (int k = 0; k < rangeLength && start + k <= 255; k++)
			{
				SetHSVEntry(*table, start + k, h, s, vs[k * 9 / rangeLength] * v);
			}
		}
		else
		{
			static const float ms[18] = { 0.95f, 0.96f, 0.89f, 0.97f, 0.97f, 1.f, 1.f, 1.f, 0.97f, 0.99f, 0.87f, 0.77f,
				0.69f, 0.62f, 0.57f, 0.47f, 0.43f, 0.f };
			static const float mv[18] = { 0.16f, 0.19f, 0.22f, 0.25f, 0.31f, 0.35f, 0.38f, 0.41f, 0.47f, 0.54f, 0.6f,
				0.65f, 0.71f, 0.77f, 0.83f, 0.89f, 0.94f, 1.f };
			for (int k = 0; k < rangeLength && start + k <= 255; k++)
			{
				const int j = k * 18 / rangeLength;
				SetHSVEntry(*table, start + k, h, ms[j] * s, mv[j] * v);
			}
		}
	}
	else if ((gameType & GameHeretic) != 0)
	{
		for (int k = 0; k < rangeLength && start + k <= 255; k++)
		{
			const float value = std::clamp(v + 0.418916f * k / rangeLength - 0.2352937f, 0.f, 1.f);
			SetHSVEntry(*table, start + k, h, s, value);
		}
	}
	else
	{
		float sdelta = s - 0.23f;
		float vdelta = v + 0.1f;
		for (int k = 0; k < rangeLength && start + k <= 255; k++)
		{
			SetHSVEntry(*table, start + k, h, std::clamp(sdelta, 0.f, 1.f), std::clamp(vdelta, 0.f, 1.f));
			sdelta += 0.23f / rangeLength;
			vdelta -= 0.94112f / rangeLength;
		}
	}

	if (alttable == nullptr)
	{
		return;
	}
	if ((gameType & GameHexen) != 0)
	{
		if (colorset != nullptr && start == 164 && end == 185)
		{
			*alttable = *table;
			return;
		}
		for (int i = 164; i <= 185; i++)
		{
			const PalEntry base = GPalette.GameColors[i];
			float h0, s0, v0;
			RGBtoHSV(base.r / 255.f, base.g / 255.f, base.b / 255.f, &h0, &s0, &v0);
			SetHSVEntry(*alttable, i, h, s * s0, v * v0);
		}
	}
	else if ((gameType & GameHeretic) != 0)
	{
		const float bs = std::min(s * 1.3f, 1.f);
		const float bv = std::min(v * 1.3f, 1.f);
		for (int k = 0; k < 24; k++)
		{
			const int i = 145 + k;
			const float vk = std::min(bv * ((k + 1) * 0.0489f + 0.2102f), 1.f);
			const float sk = std::min((k - 16) * -0.0962f + 0.8965f, bs);
			SetHSVEntry(*alttable, i, h, sk, vk);
			if (pillartable != nullptr)
			{
				const PalEntry base = GPalette.GameColors[i];
				float h0, s0, v0;
				RGBtoHSV(base.r / 255.f, base.g / 255.f, base.b / 255.f, &h0, &s0, &v0);
				SetHSVEntry(*pillartable, i, h, sk, 0.2f * vk + 0.8f * v0);
			}
		}
	}
}

void R_GetPlayerTranslation(int color, const PlayerColorSetColors* colorset, const PlayerSkinColors& skin,
	FRemapTable* table)
{
	if (colorset != nullptr)
	{
		color = colorset->RepresentativeColor;
	}
	float h, s, v;
	RGBtoHSV(((color >> 16) & 0xFF) / 255.f, ((color >> 8) & 0xFF) / 255.f, (color & 0xFF) / 255.f, &h, &s, &v);
	MakePlayerRemaps(colorset, skin, table, nullptr, nullptr, h, s, v);
}

void R_BuildPlayerTranslation(int player)
{
	PlayerRemapInputs inputs;
	if (player < 0 || player >= MaxPlayers || playerTranslationHooks.GetPlayerRemapInputs == nullptr ||
		!playerTranslationHooks.GetPlayerRemapInputs(player, nullptr, inputs))
	{
		return;
	}
	FRemapTable table;
	FRemapTable extra;
	FRemapTable pillar;
	table.MakeIdentity();
	MakePlayerRemaps(inputs.HasColorSet ? &inputs.ColorSet : nullptr, inputs.Skin, &table, &extra, &pillar, inputs.Hue,
		inputs.Saturation, inputs.Value);
	GPalette.UpdateTranslation(FTranslationID::Make(TTABLE_Players, player), &table);
	GPalette.UpdateTranslation(FTranslationID::Make(TTABLE_PlayersExtra, player), &extra);
	GPalette.UpdateTranslation(FTranslationID::Make(TTABLE_RainPillar, player), &pillar);
}

bool SetScriptPlayerTranslation(int table, int index, int player, PClassActor* playerClass)
{
	// A table position is 16 bits; one beyond would name another table.
	if (table < 0 || table >= TTABLE_Count || index < 0 || index >= 65535 || player < 0 || player >= MaxPlayers)
	{
		return false;
	}
	if (playerClass == nullptr || playerTranslationHooks.GetPlayerRemapInputs == nullptr)
	{
		return true;
	}
	PlayerRemapInputs inputs;
	if (!playerTranslationHooks.GetPlayerRemapInputs(player, playerClass, inputs))
	{
		return true;
	}
	FRemapTable remap;
	remap.MakeIdentity();
	if (inputs.HasColorSet)
	{
		const int color = inputs.ColorSet.RepresentativeColor;
		RGBtoHSV(((color >> 16) & 0xFF) / 255.f, ((color >> 8) & 0xFF) / 255.f, (color & 0xFF) / 255.f, &inputs.Hue,
			&inputs.Saturation, &inputs.Value);
	}
	MakePlayerRemaps(inputs.HasColorSet ? &inputs.ColorSet : nullptr, inputs.Skin, &remap, nullptr, nullptr, inputs.Hue,
		inputs.Saturation, inputs.Value);
	GPalette.UpdateTranslation(FTranslationID::Make(table, index), &remap);
	return true;
}

FTranslationID AddScriptTranslation(const PalEntry* colors)
{
	FRemapTable remap;
	remap.MakeIdentity();
	for (int i = 0; i < 256; i++)
	{
		remap.TargetColors[i] = colors[i];
		remap.IndexMap[i] = uint8_t(paletteMatcher.PickColor(colors[i].r, colors[i].g, colors[i].b));
	}
	return GPalette.StoreTranslation(TTABLE_ScriptAdded, &remap);
}
