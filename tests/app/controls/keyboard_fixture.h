#pragma once
// The keyboard's listeners as its tests see them: every call recorded, with
// latches kept by key code as the engine's adapter keeps them; and how to
// find a key button of a half by its label.

#include <set>
#include <string>
#include <vector>

#include "controls/keyboard_views.h"

class RecordingKeys final : public EmulatorKeyboardKeyPressedDelegate, public EmulatorKeyboardModifierPressedDelegate
{
public:
	void keyDown(const KeyCoded& key) override { calls.push_back("down " + std::to_string(key.keyCode)); }
	void keyUp(const KeyCoded& key) override { calls.push_back("up " + std::to_string(key.keyCode)); }
	void modifierPressed(const KeyCoded& key, bool enable) override
	{
		calls.push_back((enable ? "latch " : "unlatch ") + std::to_string(key.keyCode));
		if (enable)
			latched.insert(key.keyCode);
		else
			latched.erase(key.keyCode);
	}
	bool isModifierEnabled(const KeyCoded& key) const override { return latched.count(key.keyCode) != 0; }

	std::vector<std::string> calls;
	std::set<int> latched;
};

// The first key button below the view whose key has the label.
inline KeyboardButton* FindKey(const View& under, const std::string& label)
{
	for (const std::shared_ptr<View>& subview : under.subviews())
	{
		if (auto* button = dynamic_cast<KeyboardButton*>(subview.get()); button != nullptr && button->key().label() == label)
			return button;
		if (KeyboardButton* found = FindKey(*subview, label))
			return found;
	}
	return nullptr;
}

template <typename Kind>
Kind* FindView(const View& under)
{
	for (const std::shared_ptr<View>& subview : under.subviews())
	{
		if (auto* found = dynamic_cast<Kind*>(subview.get()))
			return found;
		if (Kind* deeper = FindView<Kind>(*subview))
			return deeper;
	}
	return nullptr;
}
