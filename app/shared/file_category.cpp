#include "shared/file_category.h"

#include <utility>

namespace
{

struct CaseInfo
{
	std::string_view codingKey;
	std::string_view displayName;
	CategoryColor color;
};

// The named colours are the device's standard ones of those names.
constexpr CategoryColor Red{1.0, 0.231, 0.188};
constexpr CategoryColor Gray{0.557, 0.557, 0.576};
constexpr CategoryColor Blue{0.0, 0.478, 1.0};
constexpr CategoryColor Orange{1.0, 0.584, 0.0};
constexpr CategoryColor Yellow{1.0, 0.8, 0.0};
constexpr CategoryColor Green{0.204, 0.78, 0.349};
constexpr CategoryColor Pink{1.0, 0.176, 0.333};
constexpr CategoryColor Purple{0.686, 0.322, 0.871};
constexpr CategoryColor Brown{0.635, 0.518, 0.369};
constexpr CategoryColor Black{0.0, 0.0, 0.0};

// Indexed by FileCategory::Case.
constexpr CaseInfo Cases[] = {
	{"unknown", "Unknown", Black},
	{"all", "All", Red},
	{"addOns", "Add-Ons", Gray},
	{"totalConversions", "Total Conversions", Blue},
	{"gameplay", "Gameplay", {0.0, 0.749, 1.0}},
	{"maps", "Maps", Orange},
	{"monsters", "Monsters", Yellow},
	{"weapons", "Weapons", {0.78, 0.082, 0.522}},
	{"graphics", "Graphics", Green},
	{"ui", "User Interface/HUD", Pink},
	{"music", "Audio", Purple},
	{"companions", "Companions", Brown},
};

}

FileCategory::FileCategory(Case plainCase) : which(plainCase)
{
}

FileCategory FileCategory::unknownNamed(std::string name)
{
	return FileCategory(unknown, std::move(name));
}

std::string_view FileCategory::codingKey() const
{
	return Cases[which].codingKey;
}

std::string FileCategory::displayName() const
{
	if (which == unknown)
		return "Unknown (" + name + ")";
	return std::string(Cases[which].displayName);
}

CategoryColor FileCategory::color() const
{
	return Cases[which].color;
}

const std::array<FileCategory, 11>& FileCategory::allCases()
{
	static const std::array<FileCategory, 11> listed = {all, addOns, totalConversions, gameplay, maps, monsters,
		weapons, graphics, ui, music, companions};
	return listed;
}

size_t FileCategory::hash() const
{
	if (which == unknown)
		return std::hash<std::string>()("unknown_" + name);
	return std::hash<std::string_view>()(codingKey());
}
