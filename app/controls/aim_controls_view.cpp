#include "controls/aim_controls_view.h"

#include "runloop/debounce.h"

AimControlsView::AimControlsView(const Rect& frame, RunLoop& loop) : View(frame), loop(loop)
{
	setBackgroundColor(std::nullopt);
	// The view owns the pipeline's token, so the pipeline never runs after
	// the view is gone.
	cancellable = debounce(touchSubject, idleInterval, loop, [this](const std::monostate&) {
		if (auto told = reports.lock())
			told->aimControlsDidStopMoving();
	});
}

void AimControlsView::touchesBegan(const TouchSet& touches, const Event*)
{
	const Touch* finger = FirstFinger(touches);
	if (finger == nullptr)
		return;
	if (auto told = reports.lock())
		told->aimControlsDidBeginTouch();
	if (finger->tapCount() == 1)
	{
		// The check keeps the view until it has run.
		auto self = std::static_pointer_cast<AimControlsView>(shared_from_this());
		loop.postAfter(secondTapWait, [self]() {
			if (self->doubleTap || self->moving)
				return;
			if (auto told = self->reports.lock())
				told->aimControlsDidTapOnce();
		});
	}
	else if (finger->tapCount() == 2)
	{
		doubleTap = true;
	}
}

void AimControlsView::touchesMoved(const TouchSet& touches, const Event*)
{
	const Touch* finger = FirstFinger(touches);
	if (finger == nullptr)
		return;
	moving = true;
	const Point at = finger->locationIn(this);
	const Point before = finger->previousLocationIn(this);
	const float dx = float(at.x - before.x);
	const float dy = float(at.y - before.y);
	if (auto told = reports.lock())
		told->aimControlsDidMove(dx, dy);
	touchSubject.send();
}

void AimControlsView::endTouch(const TouchSet& touches)
{
	if (FirstFinger(touches) == nullptr)
		return;
	moving = false;
	doubleTap = false;
	if (auto told = reports.lock())
		told->aimControlsDidEndTouch();
}

void AimControlsView::touchesEnded(const TouchSet& touches, const Event*)
{
	endTouch(touches);
}

void AimControlsView::touchesCancelled(const TouchSet& touches, const Event*)
{
	endTouch(touches);
}
