#pragma once
// The on-screen direction pad: one finger on it selects one of the nine
// cells of a 3 x 3 grid, and the pad reports each change of cell and the
// release to its delegate, which passes the cell on to the engine. In the
// layout editor the picture stays idle and a tap shows or hides the pad's
// palette button instead.

#include <memory>
#include <optional>
#include <string>

#include "controls/alignment_guides.h"
#include "controls/customizable_color.h"
#include "platform/input_adapter.h"
#include "views/button.h"
#include "views/image_view.h"

class DPadView;

class DPadDelegate
{
public:
	virtual ~DPadDelegate() = default;

	// The finger came onto a cell other than the current one.
	virtual void dPadDirectionChanged(DPadView& dPad, DPadDirection direction) = 0;
	// The finger lifted, or the system took it away.
	virtual void dPadReleased(DPadView& dPad) = 0;
	virtual void dPadColorCustomizeTapped(DPadView& dPad) = 0;
};

class DPadView final : public AlignableView, public CustomizableColor
{
public:
	// The idle picture's own size, which a pad laid out by constraints takes.
	static constexpr double idlePictureSize = 150;
	static constexpr double customizeButtonSize = 20;

	explicit DPadView(std::optional<Color> color);

	// The cell of a point in the pad's coordinates; the centre for a point on
	// the border or outside.
	DPadDirection directionForPoint(Point point) const;
	// "dPad-Up" and so on; "dPad-None" for the centre and unknown values.
	static std::string dPadImage(DPadDirection direction);

	const std::shared_ptr<ImageView>& imageView() const { return picture; }
	const std::shared_ptr<Button>& colorCustomizeButton() const { return colorButton; }
	// The cell under the finger; the centre without one.
	DPadDirection currentDirection() const { return current; }
	std::weak_ptr<DPadDelegate> delegate() const { return reports; }
	void setDelegate(std::weak_ptr<DPadDelegate> delegate) { reports = std::move(delegate); }
	// On: the picture shows the current cell. Off (editing): the picture
	// stays idle and a tap toggles the palette button.
	bool isAnimated() const { return animated; }
	void setAnimated(bool value) { animated = value; }

	std::optional<Color> customizedColor() const override { return color; }
	void setCustomizedColor(std::optional<Color> value) override;

	void colorCustomizeButtonPressed();

	void touchesBegan(const TouchSet& touches, const Event* event) override;
	void touchesMoved(const TouchSet& touches, const Event* event) override;
	void touchesEnded(const TouchSet& touches, const Event* event) override;
	// A touch the system took away releases the pad as a lifted one does;
	// it was no tap, so the palette button stays as it is.
	void touchesCancelled(const TouchSet& touches, const Event* event) override;
	// The palette button sticks out of the pad and is hit there while shown.
	View* hitTest(Point point, const Event* event) override;
	void layoutSubviews() override;

private:
	void follow(const TouchSet& touches);
	void release();

	std::shared_ptr<ImageView> picture = std::make_shared<ImageView>();
	std::shared_ptr<Button> colorButton;
	DPadDirection current = DPadCentre;
	std::weak_ptr<DPadDelegate> reports;
	bool animated = true;
	std::optional<Color> color;
};
