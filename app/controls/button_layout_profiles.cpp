#include "controls/button_layout_profiles.h"

#include <cstdio>

#include "controls/control_options.h"
#include "defaults/user_defaults.h"
#include "shared/plist/binary_property_list.h"

namespace
{

std::optional<double> RealAt(const PropertyDictionary& dictionary, std::string_view key)
{
	const PropertyValue* value = dictionary.find(key);
	return value != nullptr ? value->asReal() : std::nullopt;
}

std::optional<GamepadButtonPosition> DecodePosition(const PropertyValue& value)
{
	const PropertyDictionary* dictionary = value.asDictionary();
	if (dictionary == nullptr)
		return std::nullopt;
	const PropertyValue* button = dictionary->find("button");
	const auto x = RealAt(*dictionary, "originX");
	const auto y = RealAt(*dictionary, "originY");
	if (button == nullptr || button->asInteger() == nullptr || !x || !y)
		return std::nullopt;
	return GamepadButtonPosition{*button->asInteger(), float(*x), float(*y)};
}

std::optional<GamepadButtonColor> DecodeColor(const PropertyValue& value)
{
	const PropertyDictionary* dictionary = value.asDictionary();
	if (dictionary == nullptr)
		return std::nullopt;
	const auto red = RealAt(*dictionary, "red");
	const auto green = RealAt(*dictionary, "green");
	const auto blue = RealAt(*dictionary, "blue");
	const auto alpha = RealAt(*dictionary, "alpha");
	if (!red || !green || !blue || !alpha)
		return std::nullopt;
	return GamepadButtonColor{*red, *green, *blue, *alpha};
}

// Every element through the decoder, or nothing when one fails.
template <typename Element, typename Decoder>
std::optional<std::vector<Element>> DecodeArray(const PropertyValue* value, Decoder decoder)
{
	if (value == nullptr || value->asArray() == nullptr)
		return std::nullopt;
	std::vector<Element> result;
	result.reserve(value->asArray()->size());
	for (const PropertyValue& element : *value->asArray())
	{
		auto decoded = decoder(element);
		if (!decoded)
			return std::nullopt;
		result.push_back(*decoded);
	}
	return result;
}

std::optional<PropertyValue> ReadList(const PropertyValue::Data& bytes)
{
	return ReadBinaryPropertyList(bytes);
}

// An older entry that is a binary list with an array at its root, decoded
// element by element; nothing when any of it fails.
template <typename Element, typename Decoder>
std::optional<std::vector<Element>> ReadLegacyArray(const UserDefaults& store, const char* key, Decoder decoder)
{
	const auto bytes = store.data(key);
	if (!bytes)
		return std::nullopt;
	const auto root = ReadList(*bytes);
	if (!root)
		return std::nullopt;
	return DecodeArray<Element>(&*root, decoder);
}

}

GamepadButtonProfileManager::GamepadButtonProfileManager(UserDefaults& store) : defaults(store)
{
}

GamepadButtonProfileManager::GamepadButtonProfileManager() : defaults(UserDefaults::standard())
{
}

PropertyValue GamepadButtonProfileManager::encode(const GamepadButtonLayoutProfile& profile)
{
	PropertyValue::Array positions;
	positions.reserve(profile.positions.size());
	for (const GamepadButtonPosition& position : profile.positions)
		positions.push_back(PropertyDictionary{
			{"button", position.button}, {"originX", position.originX}, {"originY", position.originY}});
	PropertyValue::Array colors;
	colors.reserve(profile.colors.size());
	for (const GamepadButtonColor& color : profile.colors)
		colors.push_back(PropertyDictionary{
			{"red", color.red}, {"green", color.green}, {"blue", color.blue}, {"alpha", color.alpha}});
	PropertyValue::Array sizes(profile.sizes.begin(), profile.sizes.end());
	return PropertyDictionary{
		{"name", profile.name},
		{"positions", std::move(positions)},
		{"colors", std::move(colors)},
		{"sizes", std::move(sizes)},
		{"opacity", profile.opacity},
		{"lastUpdatedAt", profile.lastUpdatedAt},
	};
}

std::optional<GamepadButtonLayoutProfile> GamepadButtonProfileManager::decode(const PropertyValue& value)
{
	const PropertyDictionary* dictionary = value.asDictionary();
	if (dictionary == nullptr)
		return std::nullopt;
	const PropertyValue* name = dictionary->find("name");
	const PropertyValue* updated = dictionary->find("lastUpdatedAt");
	const auto opacity = RealAt(*dictionary, "opacity");
	auto positions = DecodeArray<GamepadButtonPosition>(dictionary->find("positions"), DecodePosition);
	auto colors = DecodeArray<GamepadButtonColor>(dictionary->find("colors"), DecodeColor);
	auto sizes = DecodeArray<double>(dictionary->find("sizes"), [](const PropertyValue& size) { return size.asReal(); });
	if (name == nullptr || name->asString() == nullptr || updated == nullptr || updated->asDate() == nullptr ||
		!opacity || !positions || !colors || !sizes)
		return std::nullopt;
	return GamepadButtonLayoutProfile{*name->asString(), std::move(*positions), std::move(*colors), std::move(*sizes),
		float(*opacity), *updated->asDate()};
}

std::optional<GamepadButtonProfileManager::ProfilesByName> GamepadButtonProfileManager::decodeProfiles(
	const PropertyValue::Data& bytes)
{
	const auto root = ReadList(bytes);
	if (!root || root->asDictionary() == nullptr)
		return std::nullopt;
	ProfilesByName profiles;
	for (const auto& [name, value] : *root->asDictionary())
	{
		auto profile = decode(value);
		if (!profile)
			return std::nullopt;
		profiles.emplace(name, std::move(*profile));
	}
	return profiles;
}

GamepadButtonProfileManager::ProfilesByName GamepadButtonProfileManager::loadProfilesByName() const
{
	const auto bytes = defaults.data(userDefaultsKey);
	if (!bytes)
		return {};
	return decodeProfiles(*bytes).value_or(ProfilesByName{});
}

std::vector<GamepadButtonLayoutProfile> GamepadButtonProfileManager::allProfiles() const
{
	std::vector<GamepadButtonLayoutProfile> profiles;
	for (auto& [name, profile] : loadProfilesByName())
		profiles.push_back(std::move(profile));
	return profiles;
}

GamepadButtonProfileManager::LastUsedResult GamepadButtonProfileManager::loadLastUsedProfile() const
{
	const auto bytes = defaults.data(userDefaultsKey);
	const auto profiles = bytes ? decodeProfiles(*bytes) : std::nullopt;
	if (!profiles)
		return GamepadButtonProfileError::savedProfilesDidNotExist;
	const auto lastUsed = defaults.string(userDefaultsLastUsedKey);
	if (!lastUsed)
		return GamepadButtonProfileError::lastUsedNotFound;
	const auto found = profiles->find(*lastUsed);
	if (found == profiles->end())
		return std::optional<GamepadButtonLayoutProfile>();
	return std::optional(found->second);
}

void GamepadButtonProfileManager::preserveUnreadable()
{
	const auto stored = defaults.object(userDefaultsKey);
	if (!stored)
		return;
	// Not data at all is as unreadable as damaged data.
	const PropertyValue::Data* bytes = stored->asData();
	if (bytes != nullptr && decodeProfiles(*bytes))
		return;
	std::string key = unreadableBackupKey;
	// append, not +: GCC 12 at -O2 takes +'s copy of a temporary string for
	// a write past its end (-Warray-bounds).
	for (int n = 1; defaults.object(key); n++)
		key = std::string(unreadableBackupKey).append(".").append(std::to_string(n));
	printf("The stored control profiles could not be read; they are kept under \"%s\".\n", key.c_str());
	defaults.set(key, *stored);
}

void GamepadButtonProfileManager::store(const ProfilesByName& profiles)
{
	PropertyDictionary root;
	for (const auto& [name, profile] : profiles)
		root.set(name, encode(profile));
	// A name that is no valid text cannot be encoded: nothing is written.
	auto bytes = WriteBinaryPropertyList(root);
	if (!bytes)
		return;
	preserveUnreadable();
	defaults.set(userDefaultsKey, std::move(*bytes));
}

void GamepadButtonProfileManager::saveProfile(const GamepadButtonLayoutProfile& profile, bool setAsLastUsed)
{
	ProfilesByName profiles = loadProfilesByName();
	profiles.insert_or_assign(profile.name, profile);
	store(profiles);
	if (setAsLastUsed)
		defaults.set(userDefaultsLastUsedKey, profile.name);
}

void GamepadButtonProfileManager::saveProfiles(const ProfilesByName& profiles)
{
	store(profiles);
}

void GamepadButtonProfileManager::deleteProfile(const std::string& name)
{
	const auto bytes = defaults.data(userDefaultsKey);
	auto profiles = bytes ? decodeProfiles(*bytes) : std::nullopt;
	if (!profiles)
		return;
	profiles->erase(name);
	store(*profiles);
}

std::optional<GamepadButtonLayoutProfile> GamepadButtonProfileManager::loadCurrentProfile()
{
	const LastUsedResult lastUsed = loadLastUsedProfile();
	if (const auto* profile = std::get_if<std::optional<GamepadButtonLayoutProfile>>(&lastUsed))
	{
		if (*profile)
			return *profile;
		// The last-used profile was deleted: the user's own "Default" still
		// beats the factory layout.
	}
	if (!std::holds_alternative<GamepadButtonProfileError>(lastUsed) ||
		std::get<GamepadButtonProfileError>(lastUsed) == GamepadButtonProfileError::lastUsedNotFound)
	{
		const ProfilesByName profiles = loadProfilesByName();
		const auto found = profiles.find("Default");
		if (found == profiles.end())
			return std::nullopt;
		return found->second;
	}

	auto positions = ReadLegacyArray<GamepadButtonPosition>(defaults, legacyPositionsKey, DecodePosition);
	if (!positions)
		return std::nullopt;
	auto colors = ReadLegacyArray<GamepadButtonColor>(defaults, legacyColorsKey, DecodeColor);
	auto sizes = ReadLegacyArray<double>(defaults, legacySizesKey, [](const PropertyValue& size) { return size.asReal(); });
	GamepadButtonLayoutProfile profile{"Default", std::move(*positions), colors.value_or(std::vector<GamepadButtonColor>{}),
		sizes.value_or(std::vector<double>{}), ControlOptionsViewModel::shared().touchControlsOpacity.get(), Date::now()};
	saveProfile(profile, true);
	return profile;
}
