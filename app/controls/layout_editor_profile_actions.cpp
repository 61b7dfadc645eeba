// The layout editor's profiles menu: save the layout as a new named
// profile, load another, reset the current one to the factory layout, or
// delete it, each behind its alert.

#include <cstdio>

#include "controls/arrange_gamepad_control_view_controller.h"
#include "controls/select_profile_view.h"
#include "defaults/user_defaults.h"

namespace
{

const char* const FallbackProfileName = "Default";

}

void ArrangeGamepadControlViewController::profilesButtonPressed(Button& sender)
{
	if (!profile)
	{
		printf("%s", missingProfileMessage);
		return;
	}
	std::weak_ptr<ArrangeGamepadControlViewController> weak = weak_from_this();
	auto sheet = std::make_shared<AlertController>("Current Profile:\n" + profile->name, "", AlertStyle::actionSheet);
	sheet->addAction({"Save as New Profile", AlertActionStyle::standard, [weak] {
						  if (auto editor = weak.lock())
							  editor->askForNewProfileName();
					  }});
	sheet->addAction({"Load Profile", AlertActionStyle::standard, [weak] {
						  if (auto editor = weak.lock())
							  editor->presentProfilePicker();
					  }});
	sheet->addAction({"Cancel", AlertActionStyle::cancel, {}});
	sheet->addAction({"Reset this profile to default", AlertActionStyle::standard, [weak] {
						  if (auto editor = weak.lock())
							  editor->confirmResetProfile();
					  }});
	// The current profile may go only while a "Default" remains to fall
	// back on, and "Default" itself never.
	if (profile->name != FallbackProfileName)
	{
		const auto stored = manager().loadProfilesByName();
		if (const auto found = stored.find(FallbackProfileName); found != stored.end())
		{
			sheet->addAction({"Delete this Profile", AlertActionStyle::destructive, [weak, fallback = found->second] {
								  if (auto editor = weak.lock())
									  editor->confirmDeleteProfile(fallback);
							  }});
		}
	}
	sheet->tintColor = SystemOrangeColor;
	if (presenter.userInterfaceIdiom() == UserInterfaceIdiom::pad)
	{
		sheet->sourceView = sender.shared_from_this();
		sheet->sourceRect = sender.bounds();
		const Rect& area = sender.bounds();
		printf("Profiles popover bounds: (%.1f, %.1f, %.1f, %.1f)\n", area.origin.x, area.origin.y, area.width(),
			area.height());
	}
	presenter.present(sheet, true);
}

void ArrangeGamepadControlViewController::askForNewProfileName()
{
	nameAlert = std::make_shared<AlertController>("New Profile", "Enter Profile Name:", AlertStyle::alert);
	nameAlert->addTextField();
	std::weak_ptr<ArrangeGamepadControlViewController> weak = weak_from_this();
	nameAlert->addAction({"Create", AlertActionStyle::standard, [weak] {
							  if (auto editor = weak.lock())
								  editor->createNamedProfile();
						  }});
	nameAlert->addAction({"Cancel", AlertActionStyle::cancel, {}});
	std::weak_ptr<AlertController> shown = nameAlert;
	presenter.present(nameAlert, true, [this, shown] {
		// The keyboard would cover it on a tablet.
		if (presenter.userInterfaceIdiom() != UserInterfaceIdiom::pad)
			return;
		if (auto alert = shown.lock())
			alert->frame.origin.y -= 100;
	});
}

void ArrangeGamepadControlViewController::createNamedProfile()
{
	if (nameAlert == nullptr)
		return;
	const std::string name = nameAlert->textFields().empty() ? std::string() : nameAlert->textFields().front().text;
	std::weak_ptr<ArrangeGamepadControlViewController> weak = weak_from_this();
	if (name.empty())
	{
		auto missing = std::make_shared<AlertController>(
			"Missing Name", "Please enter a name for the profile.", AlertStyle::alert);
		missing->addAction({"Try again", AlertActionStyle::standard, [weak] {
								if (auto editor = weak.lock(); editor != nullptr && editor->nameAlert != nullptr)
									editor->presenter.present(editor->nameAlert, true);
							}});
		presenter.present(missing, true);
		return;
	}
	if (manager().loadProfilesByName().contains(name))
	{
		auto exists = std::make_shared<AlertController>(
			"Profile Exists", "A profile exists with that name. Would you like to overwrite it?", AlertStyle::alert);
		exists->addAction({"Overwrite", AlertActionStyle::destructive, [weak, name] {
							   if (auto editor = weak.lock())
							   {
								   editor->saveLayout(name);
								   editor->loadLayout();
							   }
						   }});
		exists->addAction({"Cancel", AlertActionStyle::cancel, {}});
		presenter.present(exists, true);
		return;
	}
	saveLayout(name);
	loadLayout();
}

void ArrangeGamepadControlViewController::presentProfilePicker()
{
	auto list = std::make_shared<SelectProfileView>(store);
	std::weak_ptr<ArrangeGamepadControlViewController> weak = weak_from_this();
	list->onSelect = [weak](const GamepadButtonLayoutProfile& chosen) {
		if (auto editor = weak.lock())
			editor->applySelectedProfile(chosen);
	};
	list->onCancel = [weak] {
		if (auto editor = weak.lock(); editor != nullptr && editor->pickerScreen != nullptr)
			editor->presenter.dismiss(editor->pickerScreen, true);
	};
	pickerScreen = std::make_shared<HostingController>(list);
	presenter.present(pickerScreen, ModalPresentationStyle::automatic, true);
}

void ArrangeGamepadControlViewController::applySelectedProfile(const GamepadButtonLayoutProfile& chosen)
{
	profile = chosen;
	rememberLastUsedProfile();
	loadLayout();
	if (pickerScreen != nullptr)
	{
		// Held: the row whose action runs this belongs to the picker.
		const std::shared_ptr<HostingController> closing = std::move(pickerScreen);
		presenter.dismiss(closing, true);
	}
}

void ArrangeGamepadControlViewController::confirmResetProfile()
{
	if (!profile)
		return;
	auto confirm = std::make_shared<AlertController>("Reset profile",
		"This will overwrite and reset the current profile back to the default layout. Are you sure?",
		AlertStyle::alert);
	confirm->addAction({"Cancel", AlertActionStyle::cancel, {}});
	std::weak_ptr<ArrangeGamepadControlViewController> weak = weak_from_this();
	confirm->addAction({"Reset", AlertActionStyle::destructive, [weak, target = *profile] {
							if (auto editor = weak.lock())
								editor->resetProfileToDefault(target);
						}});
	presenter.present(confirm, true);
}

void ArrangeGamepadControlViewController::resetProfileToDefault(const GamepadButtonLayoutProfile& target)
{
	removeControls();
	profile = buildDefaultProfile(target.name);
	rememberLastUsedProfile();
	manager().saveProfile(*profile, true);
	// The factory layout's controls, made again ready for arranging.
	loadLayout();
}

void ArrangeGamepadControlViewController::confirmDeleteProfile(const GamepadButtonLayoutProfile& defaultProfile)
{
	auto confirm = std::make_shared<AlertController>("Delete Profile", "Are you sure?", AlertStyle::alert);
	confirm->addAction({"Cancel", AlertActionStyle::cancel, {}});
	std::weak_ptr<ArrangeGamepadControlViewController> weak = weak_from_this();
	confirm->addAction({"Delete", AlertActionStyle::destructive, [weak, defaultProfile] {
							if (auto editor = weak.lock())
								editor->deleteCurrentProfile(defaultProfile);
						}});
	presenter.present(confirm, true);
}

void ArrangeGamepadControlViewController::deleteCurrentProfile(const GamepadButtonLayoutProfile& defaultProfile)
{
	if (!profile)
		return;
	manager().deleteProfile(profile->name);
	profile = defaultProfile;
	rememberLastUsedProfile();
	loadLayout();
}
