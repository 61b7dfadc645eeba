#pragma once
// A panel that asks for one line of text over the view it covers: a title,
// the field, "Cancel" and "Save". It keeps no state of its own: whether it
// shows and the text live with the caller, reached through the bindings.
// While it shows, the covered view's controls are off.

#include <functional>
#include <optional>
#include <string>

#include "runloop/binding.h"
#include "views/appearance.h"
#include "views/geometry.h"

class TextFieldAlert
{
public:
	using Action = std::function<void(const std::string&)>;
	// Whether "Save" may be pressed for the text; without one it always may.
	using CanSave = std::function<bool(const std::string&)>;

	static constexpr const char* cancelLabel = "Cancel";
	static constexpr const char* saveLabel = "Save";

	// The panel as drawn.
	struct Panel
	{
		std::string title;
		Font titleFont = Font::named("PerfectDOSVGA437", 20);
		std::string text;
		std::string placeholder;
		bool saveEnabled = true;
		Color background = Color::black();
		Size frame{300, 200};
		double cornerRadius = 20;
		double outlineWidth = 1;
		double buttonRowMaxHeight = 40;
	};

	TextFieldAlert(Binding<bool> isPresented, std::string title, Binding<std::string> text, std::string placeholder,
		Action action, CanSave canSave = {});

	bool isPresented() const { return presented.get(); }
	// Whether a control of the covered view that would be enabled on its own
	// responds now.
	bool coveredViewEnabled(bool enabledOnItsOwn = true) const { return enabledOnItsOwn && !presented.get(); }
	// Nothing while hidden.
	std::optional<Panel> panel() const;

	// Each edit reaches the caller's text at once.
	void edit(std::string text);
	// Closes without calling the action; the typed text stays.
	void pressCancel();
	// Calls the action with the text as it is, then closes. Does nothing
	// while the caller's predicate refuses the text.
	void pressSave();

private:
	Binding<bool> presented;
	std::string title;
	Binding<std::string> text;
	std::string placeholder;
	Action action;
	CanSave canSave;
};
