#pragma once
// One on-screen button: a picture filling the view, its label, and two small
// customise buttons (colour and size) that only the layout editor shows. The
// view posts nothing itself: it reports every touch to its delegate, which
// decides (the overlay presses keys, the editor and pickers do their own
// work).

#include <memory>
#include <optional>
#include <string>

#include "controls/alignment_guides.h"
#include "controls/control_table.h"
#include "controls/customizable_color.h"
#include "views/button.h"
#include "views/image_view.h"
#include "views/label.h"

class GamepadButtonView;

class GamepadButtonDelegate
{
public:
	virtual ~GamepadButtonDelegate() = default;

	virtual void gamepadButtonTouchesBegan(GamepadButtonView& button, const TouchSet& touches, const Event* event) = 0;
	virtual void gamepadButtonTouchesMoved(GamepadButtonView& button, const TouchSet& touches, const Event* event) = 0;
	// After every touch-down (isMoving false) and every move (true).
	virtual void gamepadButtonPressed(GamepadButtonView& button, bool isMoving) = 0;
	// The touch lifted, or the system took it away.
	virtual void gamepadButtonReleased(GamepadButtonView& button, const TouchSet& touches, const Event* event) = 0;
	virtual void gamepadButtonColorCustomizeTapped(GamepadButtonView& button) = 0;
};

class GamepadButtonView final : public AlignableView, public CustomizableColor
{
public:
	// The fixed size a button laid out by constraints is given. The tree has
	// no solver: the size is applied when the button is made, and an active
	// constraint only marks the button as sized by it. Whoever places the
	// button by frame deactivates it.
	struct SizeConstraint
	{
		double constant = 0;
		bool isActive = true;
	};

	static constexpr const char* labelFontName = "PerfectDOSVGA437";
	static constexpr double labelFontSize = 24;
	static constexpr double arrowFontSize = 30;
	static constexpr double customizeButtonSize = 30;
	// The width of a keyboard-style button in the pickers.
	static constexpr double addingKeyboardWidth = 55;

	// A button for a control: its label, its style (keyboard above 14), and
	// its value as the view's tag.
	GamepadButtonView(GamepadControl control, GamepadButtonTypeOperationMode mode,
		std::weak_ptr<GamepadButtonDelegate> delegate);
	// A button of an explicit name, without a tag (the keyboard's "MENU").
	GamepadButtonView(std::string name, GamepadButtonType type, GamepadButtonTypeOperationMode mode,
		std::weak_ptr<GamepadButtonDelegate> delegate);

	// The label of a control, as the button shows it before arrows are drawn.
	static std::string buttonName(GamepadControl control);

	const std::string& buttonName() const { return name; }
	GamepadButtonType buttonType() const { return type; }
	GamepadButtonTypeOperationMode operationMode() const { return mode; }
	void setOperationMode(GamepadButtonTypeOperationMode value) { mode = value; }
	const std::shared_ptr<ImageView>& imageView() const { return picture; }
	const std::shared_ptr<Label>& buttonLabel() const { return label; }
	const std::shared_ptr<Button>& colorCustomizeButton() const { return colorButton; }
	const std::shared_ptr<Button>& sizeCustomizeButton() const { return sizeButton; }
	std::weak_ptr<GamepadButtonDelegate> delegate() const { return reports; }
	void setDelegate(std::weak_ptr<GamepadButtonDelegate> delegate) { reports = std::move(delegate); }

	GamepadButtonSize buttonSize() const { return size; }
	// Takes effect with applyButtonSize.
	void setButtonSize(GamepadButtonSize value) { size = value; }
	const std::optional<SizeConstraint>& widthConstraint() const { return widthRule; }
	void deactivateSizeConstraints();
	// A button placed by frame takes the size of buttonSize about its
	// centre; one laid out by constraints keeps its size.
	void applyButtonSize();

	std::optional<Color> customizedColor() const override { return color; }
	void setCustomizedColor(std::optional<Color> value) override;

	// The customise buttons' actions.
	void colorCustomizeButtonPressed();
	void sizeCustomizeButtonPressed();

	void touchesBegan(const TouchSet& touches, const Event* event) override;
	void touchesMoved(const TouchSet& touches, const Event* event) override;
	void touchesEnded(const TouchSet& touches, const Event* event) override;
	// A touch the system took away releases the button as a lifted one does;
	// it was no tap, so the customise buttons stay as they are.
	void touchesCancelled(const TouchSet& touches, const Event* event) override;
	// The customise buttons stick out of the button and are hit there while
	// shown.
	View* hitTest(Point point, const Event* event) override;
	void layoutSubviews() override;

private:
	void setupButtonView();
	void showPressedImage();
	void showNormalImage();
	void release(const TouchSet& touches, const Event* event);

	std::shared_ptr<ImageView> picture = std::make_shared<ImageView>();
	std::shared_ptr<Label> label = std::make_shared<Label>();
	std::shared_ptr<Button> colorButton;
	std::shared_ptr<Button> sizeButton;
	std::string name;
	GamepadButtonType type;
	GamepadButtonTypeOperationMode mode;
	std::optional<Color> color;
	GamepadButtonSize size = GamepadButtonSize::medium;
	std::optional<SizeConstraint> widthRule;
	std::weak_ptr<GamepadButtonDelegate> reports;
};
