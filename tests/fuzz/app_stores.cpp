// The launcher's and the touch controls' readers of what the user-defaults
// store keeps, on any bytes. The first byte picks the reader (its value
// modulo 7), the rest is the stored value: the store file itself, the touch
// layout profiles, the older single touch layout under its three legacy keys
// (the rest cut at its first two zero bytes), the saved launch
// configurations, the category map, the file sort state, and the
// multiplayer choice (a binary property list). What a reader accepts must
// write back as bytes that read again into the same bytes once more.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "controls/button_layout_profiles.h"
#include "shared/plist/binary_property_list.h"
#include "defaults/store_file.h"
#include "defaults/user_defaults.h"
#include "shared/file_category_manager.h"
#include "shared/launcher_config.h"
#include "shared/multiplayer_config.h"
#include "launcher/screens/file_sort_state.h"
#include "fuzz/fuzz_support.h"

namespace
{
void AppStoresCheck(bool held)
{
	if (!held) abort();
}

void StoreFile(std::span<const uint8_t> bytes)
{
	std::string error;
	const auto entries = DecodeStoreFile(bytes, &error);
	if (!entries)
	{
		AppStoresCheck(!error.empty());
		return;
	}
	const std::vector<uint8_t> written = EncodeStoreFile(*entries);
	const auto again = DecodeStoreFile(written);
	AppStoresCheck(again && EncodeStoreFile(*again) == written);
}

void TouchProfiles(const PropertyValue::Data& bytes)
{
	const auto profiles = GamepadButtonProfileManager::decodeProfiles(bytes);
	if (!profiles) return;
	PropertyDictionary root;
	for (const auto& [name, profile] : *profiles)
		root.set(name, GamepadButtonProfileManager::encode(profile));
	// A name that is no valid text cannot be written; the manager then
	// writes nothing.
	const auto written = WriteBinaryPropertyList(root);
	if (!written) return;
	const auto again = GamepadButtonProfileManager::decodeProfiles(*written);
	AppStoresCheck(again.has_value() && again->size() == profiles->size());
}

// The older layout is read only when no profile is stored; what it gives is
// saved as the "Default" profile, which must then read back.
void LegacyTouchLayout(std::string_view rest)
{
	const auto [positions, afterPositions] = fuzzsupport::SplitAtZero(fuzzsupport::Bytes(rest), rest.size());
	const auto [colors, sizes] = fuzzsupport::SplitAtZero(fuzzsupport::Bytes(afterPositions), afterPositions.size());
	const std::string path = (fuzzsupport::ScratchFolder() / "legacy-defaults").string();
	std::filesystem::remove(path);
	UserDefaults store(path, UserDefaults::Writes::Unsynced);
	const auto data = [](std::string_view text) { return PropertyValue::Data(text.begin(), text.end()); };
	store.set(GamepadButtonProfileManager::legacyPositionsKey, data(positions));
	store.set(GamepadButtonProfileManager::legacyColorsKey, data(colors));
	store.set(GamepadButtonProfileManager::legacySizesKey, data(sizes));
	GamepadButtonProfileManager manager(store);
	const auto profile = manager.loadCurrentProfile();
	if (!profile) return;
	AppStoresCheck(profile->name == "Default");
	const auto stored = manager.loadProfilesByName();
	AppStoresCheck(stored.count("Default") == 1);
}

void LaunchConfigurations(const PropertyValue::Data& bytes)
{
	std::string error;
	const auto configs = DecodeLauncherConfigs(bytes, &error);
	if (!configs)
	{
		AppStoresCheck(!error.empty());
		return;
	}
	const auto written = EncodeLauncherConfigs(*configs);
	if (!written) return;
	const auto again = DecodeLauncherConfigs(*written);
	AppStoresCheck(again.has_value() && EncodeLauncherConfigs(*again) == written);
}

void CategoryMapText(std::string_view json)
{
	DecodingError error;
	const auto map = DecodeCategoryMap(json, &error);
	if (!map)
	{
		AppStoresCheck(!error.message.empty());
		return;
	}
	const auto written = EncodeCategoryMap(*map);
	if (!written) return;
	const auto again = DecodeCategoryMap(*written);
	AppStoresCheck(again.has_value() && EncodeCategoryMap(*again) == written);
}

void SortState(std::string_view json)
{
	std::string error;
	const auto state = DecodeFileSortState(json, &error);
	if (!state)
	{
		AppStoresCheck(!error.empty());
		return;
	}
	const std::string written = EncodeFileSortState(*state);
	const auto again = DecodeFileSortState(written);
	AppStoresCheck(again.has_value() && *again == *state);
}

void MultiplayerChoice(const PropertyValue::Data& bytes)
{
	const auto value = ReadBinaryPropertyList(bytes);
	if (!value) return;
	DecodingError error;
	const auto config = MultiplayerConfig::decode(*value, &error);
	if (!config)
	{
		AppStoresCheck(!error.message.empty());
		return;
	}
	const auto again = MultiplayerConfig::decode(config->encoded());
	AppStoresCheck(again == config);
	config->engineArguments();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static const bool quiet = [] {
		fuzzsupport::QuietPrints();
		// The touch controls' options are read from the standard store: one
		// in the scratch folder, never the user's.
		setenv("XDG_CONFIG_HOME", fuzzsupport::ScratchFolder().c_str(), 1);
		return true;
	}();
	(void)quiet;
	if (size < 1) return 0;
	const std::span<const uint8_t> rest(data + 1, size - 1);
	const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
	const PropertyValue::Data bytes(rest.begin(), rest.end());
	switch (data[0] % 7)
	{
	case 0: StoreFile(rest); break;
	case 1: TouchProfiles(bytes); break;
	case 2: LegacyTouchLayout(text); break;
	case 3: LaunchConfigurations(bytes); break;
	case 4: CategoryMapText(text); break;
	case 5: SortState(text); break;
	case 6: MultiplayerChoice(bytes); break;
	}
	return 0;
}
