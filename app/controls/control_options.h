#pragma once
// The player's control, gyroscope and audio options: one shared model of
// eleven published settings, each under its own "controlOptions_" key of
// the user-defaults store. The settings screen edits it; the touch controls,
// the gyroscope and controller handlers and the engine's platform layer read
// the values in memory whenever they need them, so an edit counts at once;
// the store sees them only through saveSettings.
//
// Main thread only: the launcher, the touch controls and the engine's main
// loop share that thread.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "audio_session/audio_session.h"
#include "defaults/user_defaults.h"
#include "runloop/observable.h"
#include "views/application_icons.h"

enum class AudioSessionSetting
{
	exclusive,
	mixWithOthers,
};

std::string_view RawValue(AudioSessionSetting setting);
// Only the two raw values make a setting.
std::optional<AudioSessionSetting> AudioSessionSettingFromRawValue(std::string_view rawValue);

class ControlOptionsViewModel
{
public:
	static constexpr std::string_view keyPrefix = "controlOptions_";

	// The defaults.
	static constexpr float defaultTouchControlsOpacity = 0.8f;
	static constexpr float defaultAimSensitivity = 1.4f;
	static constexpr float defaultGyroSensitivity = 5.0f;
	static constexpr float defaultGyroUpdateInterval = 0.06f;
	static constexpr float defaultTouchJoystickDeadzone = 10.0f;

	// The ranges the screen's sliders offer; a stored value outside is
	// brought inside on loading, since the engine turns the aim factor
	// times the motion into an integer.
	static constexpr float minAimSensitivity = 0.25f, maxAimSensitivity = 4.0f;
	static constexpr float minGyroSensitivity = 2.0f, maxGyroSensitivity = 10.0f;
	static constexpr float minTouchJoystickDeadzone = 0.0f, maxTouchJoystickDeadzone = 40.0f;
	static constexpr float minTouchControlsOpacity = 0.0f, maxTouchControlsOpacity = 1.0f;

	// Every setting at its default, then the stored values.
	explicit ControlOptionsViewModel(UserDefaults& defaults = UserDefaults::standard());
	ControlOptionsViewModel(const ControlOptionsViewModel&) = delete;
	ControlOptionsViewModel& operator=(const ControlOptionsViewModel&) = delete;

	// The one instance of the process, on the standard store, made by its
	// first reader.
	static ControlOptionsViewModel& shared();

	Observable<float> touchControlsOpacity{defaultTouchControlsOpacity};
	Observable<float> aimSensitivity{defaultAimSensitivity};
	Observable<bool> touchControlHapticFeedback{true};
	Observable<bool> controllerInvertYAxis{false};
	Observable<bool> gyroEnabled{true};
	Observable<float> gyroSensitivity{defaultGyroSensitivity};
	// Kept through loading and saving; nothing else reads it.
	Observable<float> gyroUpdateInterval{defaultGyroUpdateInterval};
	Observable<bool> enableTouchControlsGuideOverlay{true};
	// Points of finger travel from the stick's centre, on each axis.
	Observable<float> touchJoystickDeadzone{defaultTouchJoystickDeadzone};
	Observable<AudioSessionSetting> audioSessionSetting{AudioSessionSetting::mixWithOthers};
	Observable<bool> touchButtonDraggingToAim{true};

	// Every setting from the store, or its default for a missing key or a
	// value of another type; each setting is told once.
	void loadSettings();
	// Every setting to the store, changed or not.
	void saveSettings();
	// Sets the session's category from audioSessionSetting and activates it.
	// The first refused step ends it with one line "Error configuring audio
	// session: <description>".
	void applyAudioSession(AudioSession& session = AudioSession::sharedInstance()) const;

	// The store key of a setting's name.
	static std::string key(std::string_view property);

private:
	UserDefaults& defaults;
};

// What the engine's platform layer reads: the shared model's current aim
// factor.
struct ObjCControlOptionsViewModel
{
	static float aimSensitivity();
};

// The application icons the settings screen offers, in the order shown.
struct AppIconOption
{
	const char* label;
	// Nothing for the primary icon.
	std::optional<std::string_view> alternateIconName;
	const char* previewImage;
};

inline constexpr std::array<AppIconOption, 5> AppIconOptions = {{
	{"Modern", std::nullopt, "OptionSettingIconModern"},
	{"Classic", "AppIcon", "OptionSettingIconClassic"},
	{"Zero", "AppIconZero", "OptionSettingIconZero"},
	{"Regal", "AppIconGold1", "OptionSettingIconGold1"},
	{"Obsidian", "AppIconGold2", "OptionSettingIconGold2"},
}};

// The settings screen's icon choice: the current alternate icon, and a tile
// tap that asks the platform for another.
class AppIconChoice
{
public:
	explicit AppIconChoice(ApplicationIcons& icons = ApplicationIcons::shared());
	~AppIconChoice();
	AppIconChoice(const AppIconChoice&) = delete;
	AppIconChoice& operator=(const AppIconChoice&) = delete;

	// Nothing while the primary icon shows.
	const std::optional<std::string>& current() const { return choice; }
	// Whether the tile carries the check mark.
	bool isChosen(const AppIconOption& option) const;
	// Nothing happens where alternates are unsupported. Otherwise the choice
	// follows once the platform reports success; an error gives one line
	// "Error changing app icon: <description>" and the choice stays.
	void choose(const AppIconOption& option);

private:
	ApplicationIcons& icons;
	std::optional<std::string> choice;
	// Completions that arrive after the screen is gone do nothing.
	std::shared_ptr<AppIconChoice*> self;
};
