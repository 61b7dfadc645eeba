#pragma once
// Who holds which engine key down. Several holders can hold one key (two
// on-screen buttons of the same control, a button and a game controller's
// element of the same key): the engine sees a key-down when the first one
// takes it and a key-up when the last one lets go, and a holder that lets go
// twice, or never pressed, changes nothing. So every key-down the controls
// cause gets exactly one key-up, whatever order fingers, cancels and
// disconnects come in.
//
// Controls that report only changes (the D-pad, the keyboard's keys) keep
// their own roads. Main thread only.

#include <cstdint>
#include <functional>
#include <vector>

class HeldKeyLedger
{
public:
	// The source (the overlay, a game controller) and, within it, the one
	// holder (a button view, a controller element).
	struct Holder
	{
		const void* source = nullptr;
		uintptr_t element = 0;
		bool operator==(const Holder&) const = default;
	};
	// Posts the key's down (true) or up (false) to the engine.
	using Post = std::function<void(bool pressed)>;

	static HeldKeyLedger& shared();

	// The holder takes the key; the first holder of the key posts its
	// key-down. A holder holds one key: pressing another first lets go of
	// the one it held.
	void press(Holder holder, int key, Post post);
	// The holder lets go; the last holder of its key posts the key-up, with
	// its own post.
	void release(Holder holder);
	// Lets go of everything the source holds (its fingers were cancelled,
	// it was hidden or disconnected).
	void releaseAll(const void* source);

	bool isHeld(Holder holder) const;
	int holderCount(int key) const;

private:
	struct Hold
	{
		Holder holder;
		int key;
		Post post;
	};
	void letGo(size_t index);

	std::vector<Hold> holds;
};
