#pragma once
// Named layouts of the touch overlay's controls (where each button and the
// D-pad sits, their colours and sizes, the controls' opacity), kept in the
// user-defaults store as one binary property list of profiles by name, with
// the name of the profile in use beside it.
//
// A stored entry is read all or nothing: a missing key or a value of the
// wrong type anywhere makes the whole entry unreadable, and reading treats
// that like a missing entry. Writing never destroys it, though: before the
// first write over an unreadable "controlProfiles" its bytes are kept under
// "controlProfiles.unreadable" (or the next free ".N"), so a damaged or
// newer-format store can still be rescued.

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "defaults/property_value.h"
#include "platform/input_adapter.h"

class UserDefaults;

struct GamepadButtonPosition
{
	// Any integer reads; the overlay shows an unknown one as "unk".
	int64_t button = 0;
	float originX = 0;
	float originY = 0;

	bool operator==(const GamepadButtonPosition&) const = default;
};

struct GamepadButtonColor
{
	double red = 0;
	double green = 0;
	double blue = 0;
	double alpha = 0;

	bool operator==(const GamepadButtonColor&) const = default;
};

struct GamepadButtonLayoutProfile
{
	std::string name;
	std::vector<GamepadButtonPosition> positions;
	// Entry i belongs to the control at positions[i]; either list may be
	// shorter than positions: no custom colour, the reader's default size.
	std::vector<GamepadButtonColor> colors;
	std::vector<double> sizes;
	float opacity = 0;
	Date lastUpdatedAt;

	bool operator==(const GamepadButtonLayoutProfile&) const = default;
};

enum class GamepadButtonProfileError
{
	// No last-used name is stored.
	lastUsedNotFound,
	// No readable profiles are stored.
	savedProfilesDidNotExist,
};

// Stateless: every operation reads and writes the store afresh, so any
// number of managers see each other's writes.
class GamepadButtonProfileManager
{
public:
	static constexpr const char* userDefaultsKey = "controlProfiles";
	static constexpr const char* userDefaultsLastUsedKey = "profileLastUsed";
	// The older single layout.
	static constexpr const char* legacyPositionsKey = "controlPositions";
	static constexpr const char* legacyColorsKey = "colorPositions";
	static constexpr const char* legacySizesKey = "buttonSizes";
	// Where an unreadable "controlProfiles" is kept before it is written over.
	static constexpr const char* unreadableBackupKey = "controlProfiles.unreadable";

	using ProfilesByName = std::map<std::string, GamepadButtonLayoutProfile>;
	using LastUsedResult = std::variant<std::optional<GamepadButtonLayoutProfile>, GamepadButtonProfileError>;

	// The application's store unless told otherwise.
	explicit GamepadButtonProfileManager(UserDefaults& store);
	GamepadButtonProfileManager();

	// Empty when the entry is missing or unreadable.
	ProfilesByName loadProfilesByName() const;
	// In no defined order.
	std::vector<GamepadButtonLayoutProfile> allProfiles() const;
	// The stored profile of the last-used name; none when that name is not
	// among them.
	LastUsedResult loadLastUsedProfile() const;
	void saveProfile(const GamepadButtonLayoutProfile& profile, bool setAsLastUsed);
	// Replaces every stored profile; the last-used name stays.
	void saveProfiles(const ProfilesByName& profiles);
	// Writes nothing when the entry is missing or unreadable.
	void deleteProfile(const std::string& name);
	// The profile the overlay shows: the last-used one, else (no last-used
	// name, or one that names no stored profile) the stored "Default";
	// without readable profiles, the older single layout turned into a
	// stored "Default". None when there is none of these.
	std::optional<GamepadButtonLayoutProfile> loadCurrentProfile();

	// The stored forms, for the editor's export and the tests.
	static PropertyValue encode(const GamepadButtonLayoutProfile& profile);
	static std::optional<GamepadButtonLayoutProfile> decode(const PropertyValue& value);
	static std::optional<ProfilesByName> decodeProfiles(const PropertyValue::Data& bytes);

private:
	// Keeps an unreadable entry's bytes before the first write over it.
	void preserveUnreadable();
	void store(const ProfilesByName& profiles);

	UserDefaults& defaults;
};
