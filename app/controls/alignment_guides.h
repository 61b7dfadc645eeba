#pragma once
// The guide lines of the layout editor: while a control is dragged, a dotted
// line shows through the centre of another control that it is nearly level
// with (horizontal guide) or nearly above or below (vertical guide), and on
// release its centre snaps onto that line. Buttons and the D-pad are
// AlignableViews; only the editor drives their guides.

#include <memory>
#include <vector>

#include "views/painter.h"
#include "views/view.h"

// One gray guide of dashes that crawl along it, a full cycle a second.
class DottedLineView final : public View
{
public:
	enum class Orientation
	{
		horizontal,
		vertical,
	};

	static constexpr double lineWidth = 2;
	// Drawn, left out.
	static constexpr double dashLength = 2;
	static constexpr double gapLength = 3;
	static constexpr TimeInterval dashCycle = 1;

	// Horizontal, and drawn at once.
	explicit DottedLineView(const Rect& frame);

	Orientation orientation() const { return direction; }
	void setOrientation(Orientation orientation) { direction = orientation; }

	// Lays the line down again for the current bounds and orientation: along
	// the middle of the bounds, from edge to edge. A later change of the frame
	// or the orientation does not move it by itself.
	void drawDottedLine();

	// The line as drawDottedLine laid it down, in the view's coordinates.
	Point lineStart() const { return start; }
	Point lineEnd() const { return end; }

	void draw(DrawingContext& context) const override;

private:
	Orientation direction = Orientation::horizontal;
	Point start;
	Point end;
	bool laidDown = false;
};

class AlignableView : public View
{
public:
	explicit AlignableView(const Rect& frame = Rect()) : View(frame) {}

	// A guide line passes through the centre of the view lined up with.
	const std::shared_ptr<DottedLineView>& horizontalGuide() const { return horizontal; }
	const std::shared_ptr<DottedLineView>& verticalGuide() const { return vertical; }
	// Points; a centre closer than this to another's, on one axis, counts as
	// lined up on that axis.
	double alignmentThreshold() const { return threshold; }
	void setAlignmentThreshold(double points) { threshold = points; }

	// New guides through the view's centre, across its superview and added
	// to it; nothing without a superview. Guides made before are only let go:
	// taking them out of the superview is the caller's business.
	void setupGuides();
	// Shows each guide through the centre of the last view in the list that
	// lines up with this one on its axis (this view itself skipped), and
	// hides it when none does; horizontal and vertical switch the two kinds
	// of alignment. Centres are compared in the common superview.
	void showGuides(const std::vector<View*>& views, bool horizontal, bool vertical);
	// Moves the centre onto the centres of the views it lines up with: y
	// first, then x, each test from where the earlier ones left it, so the
	// last view in the list that lines up on an axis wins.
	void snapToGuides(const std::vector<View*>& views, bool horizontal, bool vertical);

private:
	std::shared_ptr<DottedLineView> horizontal = std::make_shared<DottedLineView>(Rect());
	std::shared_ptr<DottedLineView> vertical = std::make_shared<DottedLineView>(Rect());
	double threshold = 10;
};
