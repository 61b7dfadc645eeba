#include "launcher/screens/control_options_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "launcher/screens/screen_appearance.h"

ScreenText OptionsSwitchRow::labelText() const
{
	return {label, std::nullopt, screen::launcherFont(20)};
}

std::optional<ScreenText> OptionsSwitchRow::subtitleText() const
{
	if (!subtitle)
		return std::nullopt;
	return ScreenText{*subtitle, std::nullopt, screen::launcherFont(16)};
}

ScreenText OptionsSliderRow::labelText() const
{
	return {label, std::nullopt, screen::launcherFont(20)};
}

void OptionsSliderRow::slide(float value) const
{
	// A drawn slider never leaves its track; a value from elsewhere (a
	// NaN from a broken drag) must not either.
	if (std::isnan(value))
		value = min;
	sliderValue.set(std::clamp(value, min, max));
}

namespace
{

Binding<float> FloatSetting(Observable<float>& setting)
{
	return Binding<float>::to(setting);
}

Binding<bool> BoolSetting(Observable<bool>& setting)
{
	return Binding<bool>::to(setting);
}

}

ControlOptionsView::ControlOptionsView(LauncherViewModel& launcherViewModel, std::function<void()> dismissClosure,
	ControlOptionsViewModel& viewModel, ApplicationIcons& icons, AudioSession& session)
	: launcherViewModel(launcherViewModel), dismissClosure(std::move(dismissClosure)), viewModel(viewModel),
	  session(session), iconChoice(icons)
{
	viewModel.loadSettings();
	ScreenAppearance::shared().navigationBarTitleFont = screen::launcherFont(20);
}

bool ControlOptionsView::audioSwitch() const
{
	return viewModel.audioSessionSetting.get() == AudioSessionSetting::mixWithOthers;
}

void ControlOptionsView::setAudioSwitch(bool on)
{
	viewModel.audioSessionSetting.set(on ? AudioSessionSetting::mixWithOthers : AudioSessionSetting::exclusive);
	viewModel.applyAudioSession(session);
}

ControlOptionsView::Content ControlOptionsView::content()
{
	Content shown;
	shown.title = titleText;
	shown.resetButton = {resetLabel, screen::white(), std::nullopt};
	shown.saveButton = {saveLabel, screen::green(), std::nullopt};
	shown.cancelButton = {cancelLabel, screen::red(), std::nullopt};

	auto header = [](const char* text) { return ScreenText{text, std::nullopt, screen::launcherFont(16)}; };
	ControlOptionsViewModel& options = viewModel;

	Section general{header("General"), {}};
	general.rows.emplace_back(OptionsSliderRow{FloatSetting(options.aimSensitivity), "Aim Sensitivity",
		ControlOptionsViewModel::minAimSensitivity, ControlOptionsViewModel::maxAimSensitivity});
	general.rows.emplace_back(OptionsSwitchRow{
		BoolSetting(options.enableTouchControlsGuideOverlay), "Show Move/Aim Overlay Guide", std::nullopt});
	general.rows.emplace_back(CategoryResetRow{
		{resetCategoriesText, std::nullopt, std::nullopt}, {resetLabel, std::nullopt, screen::launcherFont(28)}});

	Section touch{header("Touch Controls"), {}};
	touch.rows.emplace_back(
		OptionsSwitchRow{BoolSetting(options.touchControlHapticFeedback), "Haptic Feedback", std::nullopt});
	touch.rows.emplace_back(OptionsSliderRow{FloatSetting(options.touchJoystickDeadzone),
		"Movement Joystick Deadzone", ControlOptionsViewModel::minTouchJoystickDeadzone,
		ControlOptionsViewModel::maxTouchJoystickDeadzone});
	touch.rows.emplace_back(OptionsSwitchRow{BoolSetting(options.touchButtonDraggingToAim),
		"Enable aiming and dragging with touch buttons", std::string(draggingSubtitle)});

	Section gyroscope{header("Gyroscope"), {}};
	gyroscope.rows.emplace_back(OptionsSwitchRow{BoolSetting(options.gyroEnabled), "Gyroscope Aiming", std::nullopt});
	gyroscope.rows.emplace_back(OptionsSliderRow{FloatSetting(options.gyroSensitivity), "Gyroscope Sensitivity",
		ControlOptionsViewModel::minGyroSensitivity, ControlOptionsViewModel::maxGyroSensitivity});

	Section controller{header("Game Controller"), {}};
	controller.rows.emplace_back(OptionsSwitchRow{
		BoolSetting(options.controllerInvertYAxis), "Invert Y-Axis for Aiming/Right Stick", std::nullopt});

	Section audio{header("Audio"), {}};
	audio.rows.emplace_back(OptionsSwitchRow{
		Binding<bool>([this]() { return audioSwitch(); }, [this](bool on) { setAudioSwitch(on); }),
		"Play other audio sources", std::nullopt});

	Section icon{header("App Icon"), {}};
	AppIconRow tiles;
	for (const AppIconOption& option : AppIconOptions)
	{
		tiles.tiles.push_back({&option, Image::named(option.previewImage),
			{option.label, std::nullopt, screen::launcherFont(16)},
			Image::systemSymbol(iconChoice.isChosen(option) ? "checkmark.circle.fill" : "circle")});
	}
	icon.rows.emplace_back(std::move(tiles));

	shown.sections = {std::move(general), std::move(touch), std::move(gyroscope), std::move(controller),
		std::move(audio), std::move(icon)};
	if (confirmShown)
		shown.alert = ConfirmationAlert{confirmTitle, confirmMessage, confirmLabel};
	return shown;
}

void ControlOptionsView::pressSave()
{
	viewModel.saveSettings();
	dismiss();
}

void ControlOptionsView::pressReset()
{
	viewModel.aimSensitivity.set(ControlOptionsViewModel::defaultAimSensitivity);
	viewModel.touchControlsOpacity.set(ControlOptionsViewModel::defaultTouchControlsOpacity);
	viewModel.touchControlHapticFeedback.set(true);
	viewModel.enableTouchControlsGuideOverlay.set(true);
	viewModel.controllerInvertYAxis.set(false);
	viewModel.gyroEnabled.set(true);
	viewModel.gyroSensitivity.set(ControlOptionsViewModel::defaultGyroSensitivity);
	viewModel.saveSettings();
	dismiss();
}

void ControlOptionsView::pressCancel()
{
	dismiss();
}

void ControlOptionsView::confirmResetCategories()
{
	confirmShown = false;
	launcherViewModel.categoryManager.resetCategoryMap();
}

void ControlOptionsView::dismiss() const
{
	if (dismissClosure)
		dismissClosure();
}
