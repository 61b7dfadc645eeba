#include "shared/known_iwad.h"

#include <array>

namespace
{

struct Entry
{
	KnownIWAD iwad;
	std::string_view rawValue;
	std::string_view title;
};

constexpr std::array<Entry, 17> Table = {{
	{KnownIWAD::doom, "doom.wad", "DOOM"},
	{KnownIWAD::doom2, "doom2.wad", "DOOM II"},
	{KnownIWAD::doomu, "doomu.wad", "DOOM Ultimate"},
	{KnownIWAD::plutonia, "plutonia.wad", "The Plutonia Experiment"},
	{KnownIWAD::tnt, "tnt.wad", "TNT: Evilution"},
	{KnownIWAD::hexen, "hexen.wad", "Hexen"},
	{KnownIWAD::heretic, "heretic.wad", "Heretic"},
	{KnownIWAD::strife1, "strife1.wad", "Strife: Quest for the Sigil"},
	{KnownIWAD::chex, "chex.wad", "Chex Quest"},
	// Spelt as the game data names itself.
	{KnownIWAD::freedoom1, "freedoom1.wad", "Freedoom: Phase 1"},
	{KnownIWAD::freedoom2, "freedoom2.wad", "Freedoom: Phase 2"},
	{KnownIWAD::freedm, "freedm.wad", "FreeDM"},
	{KnownIWAD::doom1, "doom1.wad", "DOOM Shareware"},
	{KnownIWAD::heretic1, "heretic1.wad", "Heretic Shareware"},
	{KnownIWAD::hexdd, "hexdd.wad", "Hexen: Deathkings of the Dark Citadel"},
	{KnownIWAD::strife0, "strife0.wad", "Strife: Teaser"},
	{KnownIWAD::chex3, "chex3.wad", "Chex(R) Quest 3"},
}};

// Looked up by the case's value.
static_assert([] {
	for (size_t index = 0; index < Table.size(); index++)
	{
		if (size_t(Table[index].iwad) != index)
			return false;
	}
	return true;
}());

}

std::string_view RawValue(KnownIWAD iwad)
{
	return Table[size_t(iwad)].rawValue;
}

std::string_view Title(KnownIWAD iwad)
{
	return Table[size_t(iwad)].title;
}

std::optional<KnownIWAD> KnownIWADNamed(std::string_view rawValue)
{
	for (const Entry& entry : Table)
	{
		if (entry.rawValue == rawValue)
			return entry.iwad;
	}
	return std::nullopt;
}
