#pragma once
// The start-up screen: what the user sees while the engine starts and while
// a network game waits for its players. The engine's start-up advances its
// progress; the packet driver announces a wait (NetInit), reports arrivals
// (NetProgress), hands over to the screen's wait loop (NetLoop) and ends the
// wait (NetDone). Every operation does nothing by default; the engine uses
// the plain class on a restart.

class FStartupScreen
{
public:
	// The platform's screen: the terminal screen here.
	static FStartupScreen* CreateInstance(int maxProgress);

	explicit FStartupScreen(int maxProgress) : MaxPos(maxProgress) {}
	virtual ~FStartupScreen() = default;

	virtual void Progress() {}
	// A wait begins. numplayers: 0 when there is no count yet (mere
	// activity is shown), 1 when there is none to show, 2 or more for
	// arrivals against that total.
	virtual void NetInit(const char* message, int numplayers) {}
	// 0: one more tick without news; positive: players arrived so far.
	virtual void NetProgress(int count) {}
	virtual void NetDone() {}
	virtual void NetClose() {}
	// Calls timer_callback(userdata) until it returns true (then true);
	// false when the wait was given up first. The base screen gives up at
	// once.
	virtual bool NetLoop(bool (*timer_callback)(void*), void* userdata) { return false; }
	virtual void ExtraHookA(int) {}
	virtual void ExtraHookB(int) {}

	int GetMaxProgress() const { return MaxPos; }
	int GetProgress() const { return CurPos; }

protected:
	int MaxPos;
	int CurPos = 0;
	int NotchPos = 0;
};

// A log-only screen that keeps the application's events flowing while it
// waits, polling the wait's callback every 50 ms. It cannot be cancelled.
class FBasicStartupScreen : public FStartupScreen
{
public:
	explicit FBasicStartupScreen(int maxProgress);
	~FBasicStartupScreen() override;

	void Progress() override;
	void NetInit(const char* message, int numplayers) override;
	void NetProgress(int count) override;
	void NetDone() override;
	void NetClose() override;
	bool NetLoop(bool (*timer_callback)(void*), void* userdata) override;

	void NetMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
};
