#include "controls/control_options.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "shared/diagnostics.h"

std::string_view RawValue(AudioSessionSetting setting)
{
	return setting == AudioSessionSetting::exclusive ? "exclusive" : "mixWithOthers";
}

std::optional<AudioSessionSetting> AudioSessionSettingFromRawValue(std::string_view rawValue)
{
	if (rawValue == "exclusive")
		return AudioSessionSetting::exclusive;
	if (rawValue == "mixWithOthers")
		return AudioSessionSetting::mixWithOthers;
	return std::nullopt;
}

namespace
{

// A stored number of either kind as a float; anything else, or a value that
// is not finite as a float, is nothing.
std::optional<float> StoredFloat(const UserDefaults& defaults, const std::string& key)
{
	const auto value = defaults.object(key);
	if (!value)
		return std::nullopt;
	double number;
	if (const int64_t* integer = value->asInteger())
		number = double(*integer);
	else if (const auto real = value->asReal())
		number = *real;
	else
		return std::nullopt;
	if (!std::isfinite(number))
		return std::nullopt;
	// Beyond a float's range the value is out of every slider's range too;
	// the clamp below brings it in without an infinity on the way.
	number = std::clamp(number, -double(FLT_MAX), double(FLT_MAX));
	return float(number);
}

float Ranged(std::optional<float> stored, float fallback, float low, float high)
{
	return stored ? std::clamp(*stored, low, high) : fallback;
}

std::optional<bool> StoredBool(const UserDefaults& defaults, const std::string& key)
{
	return defaults.boolean(key);
}

}

ControlOptionsViewModel::ControlOptionsViewModel(UserDefaults& defaults) : defaults(defaults)
{
	loadSettings();
}

ControlOptionsViewModel& ControlOptionsViewModel::shared()
{
	static ControlOptionsViewModel model;
	return model;
}

std::string ControlOptionsViewModel::key(std::string_view property)
{
	std::string name(keyPrefix);
	name += property;
	return name;
}

void ControlOptionsViewModel::loadSettings()
{
	touchControlsOpacity.set(Ranged(StoredFloat(defaults, key("touchControlsOpacity")), defaultTouchControlsOpacity,
		minTouchControlsOpacity, maxTouchControlsOpacity));
	aimSensitivity.set(Ranged(StoredFloat(defaults, key("aimSensitivity")), defaultAimSensitivity, minAimSensitivity,
		maxAimSensitivity));
	touchControlHapticFeedback.set(StoredBool(defaults, key("touchControlHapticFeedback")).value_or(true));
	controllerInvertYAxis.set(StoredBool(defaults, key("controllerInvertYAxis")).value_or(false));
	gyroEnabled.set(StoredBool(defaults, key("gyroEnabled")).value_or(true));
	gyroSensitivity.set(Ranged(StoredFloat(defaults, key("gyroSensitivity")), defaultGyroSensitivity,
		minGyroSensitivity, maxGyroSensitivity));
	// No control sets the interval; a stored one that is no time at all
	// would be a timer firing without pause.
	const auto interval = StoredFloat(defaults, key("gyroUpdateInterval"));
	gyroUpdateInterval.set(interval && *interval > 0 ? *interval : defaultGyroUpdateInterval);
	enableTouchControlsGuideOverlay.set(StoredBool(defaults, key("enableTouchControlsGuideOverlay")).value_or(true));
	touchJoystickDeadzone.set(Ranged(StoredFloat(defaults, key("touchJoystickDeadzone")),
		defaultTouchJoystickDeadzone, minTouchJoystickDeadzone, maxTouchJoystickDeadzone));
	const auto audio = defaults.string(key("audioSessionSetting"));
	audioSessionSetting.set(
		(audio ? AudioSessionSettingFromRawValue(*audio) : std::nullopt).value_or(AudioSessionSetting::mixWithOthers));
	touchButtonDraggingToAim.set(StoredBool(defaults, key("touchButtonDraggingToAim")).value_or(true));
}

void ControlOptionsViewModel::saveSettings()
{
	defaults.set(key("touchControlsOpacity"), touchControlsOpacity.get());
	defaults.set(key("aimSensitivity"), aimSensitivity.get());
	defaults.set(key("touchControlHapticFeedback"), touchControlHapticFeedback.get());
	defaults.set(key("controllerInvertYAxis"), controllerInvertYAxis.get());
	defaults.set(key("gyroEnabled"), gyroEnabled.get());
	defaults.set(key("gyroSensitivity"), gyroSensitivity.get());
	defaults.set(key("gyroUpdateInterval"), gyroUpdateInterval.get());
	defaults.set(key("touchJoystickDeadzone"), touchJoystickDeadzone.get());
	defaults.set(key("enableTouchControlsGuideOverlay"), enableTouchControlsGuideOverlay.get());
	defaults.set(key("audioSessionSetting"), RawValue(audioSessionSetting.get()));
	defaults.set(key("touchButtonDraggingToAim"), touchButtonDraggingToAim.get());
}

void ControlOptionsViewModel::applyAudioSession(AudioSession& session) const
{
	AudioSession::Error error;
	const bool categorySet = audioSessionSetting.get() == AudioSessionSetting::exclusive
		? session.setCategory(AudioSession::Category::soloAmbient, &error)
		: session.setCategory(AudioSession::Category::ambient, AudioSession::mixWithOthers, &error);
	if (!categorySet || !session.setActive(true, 0, &error))
		LauncherLog("Error configuring audio session: " + error.description);
}

float ObjCControlOptionsViewModel::aimSensitivity()
{
	return ControlOptionsViewModel::shared().aimSensitivity.get();
}

AppIconChoice::AppIconChoice(ApplicationIcons& icons)
	: icons(icons), choice(icons.alternateIconName()), self(std::make_shared<AppIconChoice*>(this))
{
}

AppIconChoice::~AppIconChoice()
{
	*self = nullptr;
}

bool AppIconChoice::isChosen(const AppIconOption& option) const
{
	if (!option.alternateIconName)
		return !choice.has_value();
	return choice && *choice == *option.alternateIconName;
}

void AppIconChoice::choose(const AppIconOption& option)
{
	if (!icons.supportsAlternateIcons())
		return;
	std::optional<std::string> name;
	if (option.alternateIconName)
		name = std::string(*option.alternateIconName);
	std::weak_ptr<AppIconChoice*> owner = self;
	icons.setAlternateIconName(name, [owner, name](std::optional<std::string> error) {
		if (error)
		{
			LauncherLog("Error changing app icon: " + *error);
			return;
		}
		const auto held = owner.lock();
		if (held && *held != nullptr)
			(*held)->choice = name;
	});
}
