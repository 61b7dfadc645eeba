#include "controls/held_key_ledger.h"

#include <algorithm>
#include <cstddef>

HeldKeyLedger& HeldKeyLedger::shared()
{
	static HeldKeyLedger ledger;
	return ledger;
}

void HeldKeyLedger::press(Holder holder, int key, Post post)
{
	auto found = std::find_if(holds.begin(), holds.end(), [&](const Hold& hold) { return hold.holder == holder; });
	if (found != holds.end())
	{
		if (found->key == key)
			return;
		letGo(size_t(found - holds.begin()));
	}
	const bool first = holderCount(key) == 0;
	holds.push_back({holder, key, std::move(post)});
	// A copy: the post may press or release in turn.
	if (first)
	{
		Post down = holds.back().post;
		if (down)
			down(true);
	}
}

void HeldKeyLedger::release(Holder holder)
{
	auto found = std::find_if(holds.begin(), holds.end(), [&](const Hold& hold) { return hold.holder == holder; });
	if (found != holds.end())
		letGo(size_t(found - holds.begin()));
}

void HeldKeyLedger::releaseAll(const void* source)
{
	for (size_t i = holds.size(); i-- > 0;)
		if (i < holds.size() && holds[i].holder.source == source)
			letGo(i);
}

void HeldKeyLedger::letGo(size_t index)
{
	Hold hold = std::move(holds[index]);
	holds.erase(holds.begin() + ptrdiff_t(index));
	if (holderCount(hold.key) == 0 && hold.post)
		hold.post(false);
}

bool HeldKeyLedger::isHeld(Holder holder) const
{
	return std::any_of(holds.begin(), holds.end(), [&](const Hold& hold) { return hold.holder == holder; });
}

int HeldKeyLedger::holderCount(int key) const
{
	return int(std::count_if(holds.begin(), holds.end(), [&](const Hold& hold) { return hold.key == key; }));
}
