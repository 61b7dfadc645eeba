#include "controls/alignment_guides.h"

#include <cmath>

#include "views/drawing_context.h"

namespace
{

const char* const DashPhaseKey = "lineDashPhase";

}

DottedLineView::DottedLineView(const Rect& frame) : View(frame)
{
	drawDottedLine();
}

void DottedLineView::drawDottedLine()
{
	const Rect area = bounds();
	if (direction == Orientation::vertical)
	{
		start = {area.midX(), 0};
		end = {area.midX(), area.height()};
	}
	else
	{
		start = {0, area.midY()};
		end = {area.width(), area.midY()};
	}
	laidDown = true;
	// The dashes move on by a whole pattern each cycle, so they crawl
	// without a jump.
	BasicAnimation crawl;
	crawl.keyPath = DashPhaseKey;
	crawl.fromValue = 0;
	crawl.toValue = dashLength + gapLength;
	crawl.duration = dashCycle;
	crawl.repeatCount = BasicAnimation::repeatForever;
	addAnimation(DashPhaseKey, crawl);
}

void DottedLineView::draw(DrawingContext& context) const
{
	if (!laidDown)
		return;
	StrokeStyle style;
	style.color = Color::systemGray();
	style.width = lineWidth;
	style.dashPattern = {dashLength, gapLength};
	style.dashPhase = animatedValue(DashPhaseKey, context.now()).value_or(0);
	context.strokeLine(start, end, style);
}

void AlignableView::setupGuides()
{
	View* container = superview();
	if (container == nullptr)
		return;
	const Point middle = center();
	horizontal = std::make_shared<DottedLineView>(Rect(0, middle.y - 1, container->bounds().width(), 2));
	container->addSubview(horizontal);
	vertical = std::make_shared<DottedLineView>(Rect(middle.x - 1, 0, 2, container->bounds().height()));
	vertical->setOrientation(DottedLineView::Orientation::vertical);
	vertical->drawDottedLine();
	container->addSubview(vertical);
}

void AlignableView::showGuides(const std::vector<View*>& views, bool alignHorizontally, bool alignVertically)
{
	bool foundHorizontal = false;
	bool foundVertical = false;
	const Point own = center();
	for (View* view : views)
	{
		if (view == nullptr || view == this)
			continue;
		const Point other = view->center();
		if (alignHorizontally && std::fabs(own.y - other.y) < threshold)
		{
			Rect frame = horizontal->frame();
			frame.origin.y = other.y - 1;
			horizontal->setFrame(frame);
			foundHorizontal = true;
		}
		if (alignVertically && std::fabs(own.x - other.x) < threshold)
		{
			Rect frame = vertical->frame();
			frame.origin.x = other.x - 1;
			vertical->setFrame(frame);
			foundVertical = true;
		}
	}
	horizontal->setHidden(!foundHorizontal);
	vertical->setHidden(!foundVertical);
}

void AlignableView::snapToGuides(const std::vector<View*>& views, bool alignHorizontally, bool alignVertically)
{
	for (View* view : views)
	{
		if (view == nullptr || view == this)
			continue;
		const Point other = view->center();
		if (alignHorizontally && std::fabs(center().y - other.y) < threshold)
			setCenter({center().x, other.y});
		if (alignVertically && std::fabs(center().x - other.x) < threshold)
			setCenter({other.x, center().y});
	}
}
