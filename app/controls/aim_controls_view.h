#pragma once
// The transparent aim area over the right half of the overlay. A one-finger
// drag on it becomes look movement; a resting or lifted finger ends it. It
// also tells a touch-down, a single tap and the second tap of a double tap
// apart. It reports to its delegate, the overlay, which writes the look
// deltas of MouseInputHolder that the engine polls.

#include <memory>

#include "runloop/observable.h"
#include "runloop/run_loop.h"
#include "views/view.h"

class AimControlsDelegate
{
public:
	virtual ~AimControlsDelegate() = default;

	virtual void aimControlsDidBeginTouch() = 0;
	// The finger moved by (dx, dy) points.
	virtual void aimControlsDidMove(float dx, float dy) = 0;
	// A first tap was not followed, in the wait, by a second one or a move.
	virtual void aimControlsDidTapOnce() = 0;
	// The finger lifted, or the system took it away.
	virtual void aimControlsDidEndTouch() = 0;
	// The finger has not moved for the idle time.
	virtual void aimControlsDidStopMoving() = 0;
};

class AimControlsView final : public View
{
public:
	// How long after the last move the finger counts as resting.
	static constexpr TimeInterval idleInterval = 0.010;

	// The idle wait and the single-tap check run on the loop.
	explicit AimControlsView(const Rect& frame = Rect(), RunLoop& loop = RunLoop::main());

	// The touch down now is the second tap of a double tap.
	bool isDoubleTap() const { return doubleTap; }
	// The finger has moved since it touched down.
	bool isMoving() const { return moving; }
	// How long after a first tap the single-tap check runs.
	TimeInterval timeToWaitAsecondTap() const { return secondTapWait; }
	void setTimeToWaitAsecondTap(TimeInterval seconds) { secondTapWait = seconds; }
	std::weak_ptr<AimControlsDelegate> delegate() const { return reports; }
	void setDelegate(std::weak_ptr<AimControlsDelegate> delegate) { reports = std::move(delegate); }

	// Only fingers aim: the first touch of each set counts, and a pencil or
	// pointer touch changes nothing. The overlay also sends a button's
	// touches here when a finger that pressed a button drags on to aim.
	void touchesBegan(const TouchSet& touches, const Event* event) override;
	void touchesMoved(const TouchSet& touches, const Event* event) override;
	void touchesEnded(const TouchSet& touches, const Event* event) override;
	void touchesCancelled(const TouchSet& touches, const Event* event) override;

private:
	void endTouch(const TouchSet& touches);

	RunLoop& loop;
	bool doubleTap = false;
	bool moving = false;
	TimeInterval secondTapWait = 0.2;
	std::weak_ptr<AimControlsDelegate> reports;
	// One value per accepted move.
	Subject<> touchSubject;
	// The idle pipeline; last, so that it goes first and nothing it runs
	// outlives the view.
	Cancellable cancellable;
};
