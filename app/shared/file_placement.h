#pragma once
// Which list a scanned file goes into, by its lower-cased extension: base-game
// candidates, add-ons, both or neither. The Documents folder and the bundle
// differ: a bundle ".ipk3" is an add-on only, and the engine's own archives
// in the bundle are never offered.

#include <array>
#include <string_view>

struct Placement
{
	bool baseGame = false;
	bool addOn = false;

	bool placed() const { return baseGame || addOn; }
	bool operator==(const Placement&) const = default;
};

// The bundle's engine archives, compared with the whole name, exactly.
inline constexpr std::array<std::string_view, 5> ExcludedBundleFiles = {
	"game_widescreen_gfx.pk3", "game_support.pk3", "lights.pk3", "brightmaps.pk3", "velmor.pk3"};

// The bundle's default engine configuration, copied rather than placed.
inline constexpr std::string_view BundleConfigurationFile = "velmor.ini";

Placement PlaceDocumentsEntry(std::string_view name);
Placement PlaceBundleEntry(std::string_view name);
// The engine's base-game folders offer base games only: ".wad", ".iwad" and
// ".ipk3", as the Documents folder places them.
Placement PlaceSearchFolderEntry(std::string_view name);
