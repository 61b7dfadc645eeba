#pragma once
// The full-screen editor in which the user arranges the touch overlay's
// buttons and D-pad: drag a control (with alignment guides and a snap on
// release), drop it on the trash to remove it, add one from a panel of all
// controls, colour it, resize a button, set one opacity for all, and save
// the layout into the current profile or, through the profiles menu, as a
// new named profile; load, reset or delete profiles there. Nothing reaches
// the store but through a save or a profile action; Cancel leaves without
// saving. The presenter learns of both through onSaveClosure.
//
// Make it with std::make_shared (the controls hold it weakly); main thread
// only.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "controls/add_control_pickers.h"
#include "controls/button_layout_profiles.h"
#include "controls/dpad_view.h"
#include "controls/filled_button.h"
#include "controls/gamepad_button_view.h"
#include "presenters/dialog_presenter.h"
#include "runloop/run_loop.h"
#include "views/image_view.h"
#include "views/pan_gesture_recognizer.h"
#include "views/slider.h"

class SelectProfileView;
class UserDefaults;

// A frosted cover over what lies beneath.
class BlurEffectView final : public View
{
public:
	enum class Style
	{
		light,
	};

	explicit BlurEffectView(Style style) : blurStyle(style) {}
	Style style() const { return blurStyle; }
	void draw(DrawingContext& context) const override;

private:
	Style blurStyle;
};

class ArrangeGamepadControlViewController final : public GamepadButtonDelegate,
												  public DPadDelegate,
												  public PresentableScreen,
												  public Responder,
												  public std::enable_shared_from_this<ArrangeGamepadControlViewController>
{
public:
	enum class ViewMode
	{
		arrange,
		// The add panel shows over a blurred screen.
		addControl,
	};

	static constexpr const char* missingProfileMessage = "Current profile does not exist yet!\n";
	static constexpr const char* trashSymbol = "trash";
	static constexpr double trashSide = 30;
	static constexpr double trashHoverScale = 2.5;
	static constexpr TimeInterval trashAnimationDuration = 0.2;
	static constexpr Size addPanelSize{660, 345};
	static constexpr float initialOpacity = 0.8f;

	// Profiles come from the store (the application's unless given), the
	// alerts, pickers and the editor itself go through the presenter, and
	// the trash's animation runs on the loop's clock.
	explicit ArrangeGamepadControlViewController(DialogPresenter& presenter = DialogPresenter::shared(),
		UserDefaults* store = nullptr, RunLoop& loop = RunLoop::main());
	~ArrangeGamepadControlViewController() override;

	// Set by the presenter: called after every save of the layout and on
	// Cancel.
	std::function<void()> onSaveClosure;

	// The root view, built on first use at the presenter's screen size.
	const std::shared_ptr<View>& view();
	void viewWillAppear();

	// As a presented screen.
	std::shared_ptr<View> screenView() override { return view(); }
	void screenWillAppear() override { viewWillAppear(); }

	// Touches no control took: one that ends on the cover outside the add
	// panel closes the panel.
	Responder* nextResponder() const override { return nullptr; }
	void touchesEnded(const TouchSet& touches, const Event* event) override;

	// The actions of the screen's buttons and slider, and of every
	// control's pan recogniser.
	void addControlButtonPressed();
	void alignButtonPressed(Button& button);
	void opacitySliderChanged();
	void cancelButtonPressed();
	void saveButtonPressed();
	void profilesButtonPressed(Button& sender);
	void handlePan(PanGestureRecognizer& recognizer);
	// The colour picker's report, continuous ones included.
	void colorPickerDidSelectColor(const Color& color, bool continuously);

	// Rebuilds the controls from currentProfile, reading the store's
	// current profile first when there is none; builds and stores the
	// factory layout as "Default" when the store has none either.
	void loadLayout();
	void placeProfileControl(size_t index);
	// A control chosen in the add panel, in the middle of the screen.
	void placeNewControl(GamepadControl control);
	void setControlsAlpha(float alpha);
	void updateViewMode();
	// The controls on screen as the profile of the name: stored, made
	// current and last used; onSaveClosure follows.
	void saveLayout(const std::string& name);
	void rememberLastUsedProfile();

	// The profiles menu's actions.
	void askForNewProfileName();
	void createNamedProfile();
	void presentProfilePicker();
	void applySelectedProfile(const GamepadButtonLayoutProfile& profile);
	void confirmResetProfile();
	void resetProfileToDefault(const GamepadButtonLayoutProfile& profile);
	void confirmDeleteProfile(const GamepadButtonLayoutProfile& defaultProfile);
	void deleteCurrentProfile(const GamepadButtonLayoutProfile& defaultProfile);

	// Buttons and D-pads on the root view, in subview order.
	std::vector<std::shared_ptr<View>> controls() const;

	ViewMode viewMode() const { return mode; }
	const std::optional<GamepadButtonLayoutProfile>& currentProfile() const { return profile; }
	void setCurrentProfile(std::optional<GamepadButtonLayoutProfile> value) { profile = std::move(value); }
	const std::vector<GamepadButtonPosition>& buttonPositions() const { return positions; }
	const std::vector<GamepadButtonColor>& colorPositions() const { return colors; }
	const std::vector<double>& buttonSizes() const { return sizes; }
	const std::shared_ptr<Button>& addControlButton() const { return addButton; }
	const std::shared_ptr<Slider>& opacitySlider() const { return slider; }
	const std::shared_ptr<ImageView>& opacityIcon() const { return sliderIcon; }
	const std::shared_ptr<Button>& alignHorizontalButton() const { return alignHorizontal; }
	const std::shared_ptr<Button>& alignVerticalButton() const { return alignVertical; }
	const std::shared_ptr<Button>& cancelButton() const { return cancel; }
	const std::shared_ptr<ImageView>& trashIcon() const { return trash; }
	const std::shared_ptr<Button>& saveButton() const { return save; }
	const std::shared_ptr<Button>& profilesButton() const { return profiles; }
	std::shared_ptr<View> addControlView() const { return addPicker != nullptr ? addPicker->view() : nullptr; }
	const std::shared_ptr<AddGamepadControlViewController>& addControlViewController() const { return addPicker; }
	const std::shared_ptr<View>& overlayView() const { return overlay; }
	const std::shared_ptr<BlurEffectView>& blurEffectView() const { return blur; }
	const std::shared_ptr<Label>& instructionsLabel() const { return instructions; }
	const std::shared_ptr<Label>& currentProfileLabel() const { return profileLabel; }
	const std::shared_ptr<AlertController>& createProfileAlert() const { return nameAlert; }
	CustomizableColor* buttonSelectedForCustomizingColor() const;

	// Opens the colour picker for the control.
	void gamepadButtonColorCustomizeTapped(GamepadButtonView& button) override;
	void dPadColorCustomizeTapped(DPadView& dPad) override;
	void gamepadButtonTouchesBegan(GamepadButtonView&, const TouchSet&, const Event*) override {}
	void gamepadButtonTouchesMoved(GamepadButtonView&, const TouchSet&, const Event*) override {}
	void gamepadButtonPressed(GamepadButtonView&, bool) override {}
	void gamepadButtonReleased(GamepadButtonView&, const TouchSet&, const Event*) override {}
	void dPadDirectionChanged(DPadView&, DPadDirection) override {}
	void dPadReleased(DPadView&) override {}

private:
	class RootView;

	void viewDidLoad();
	void layoutRoot();
	// Makes the control ready for arranging, adds it and gives it its pan
	// recogniser.
	void addArrangeableControl(const std::shared_ptr<AlignableView>& control);
	void removeControls();
	// The factory layout, laid out, as the profile of the name.
	GamepadButtonLayoutProfile buildDefaultProfile(const std::string& name);
	void animateTrash(double scale);
	void openColorPicker(const std::shared_ptr<View>& control, const std::string& title);
	GamepadButtonProfileManager manager() const;

	DialogPresenter& presenter;
	UserDefaults* store;
	RunLoop& loop;
	ViewMode mode = ViewMode::arrange;
	std::optional<GamepadButtonLayoutProfile> profile;
	std::vector<GamepadButtonPosition> positions;
	std::vector<GamepadButtonColor> colors;
	std::vector<double> sizes;
	std::shared_ptr<View> root;
	std::shared_ptr<Button> addButton;
	std::shared_ptr<Slider> slider;
	std::shared_ptr<ImageView> sliderIcon;
	std::shared_ptr<Button> alignHorizontal;
	std::shared_ptr<Button> alignVertical;
	std::shared_ptr<Button> cancel;
	std::shared_ptr<ImageView> trash;
	std::shared_ptr<Button> save;
	std::shared_ptr<Button> profiles;
	std::shared_ptr<AddGamepadControlViewController> addPicker;
	std::shared_ptr<View> overlay;
	std::shared_ptr<BlurEffectView> blur;
	std::shared_ptr<Label> instructions;
	std::shared_ptr<Label> profileLabel;
	std::shared_ptr<AlertController> nameAlert;
	std::weak_ptr<View> colorTarget;
	std::shared_ptr<HostingController> pickerScreen;
};
