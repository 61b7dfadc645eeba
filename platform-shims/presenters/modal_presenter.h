#pragma once
// An alert shown over the application's screen, and the interface of the
// screen (a root view controller) that presents it. The alert keeps its
// title, message and actions while it is off screen, so one alert can be
// updated and shown again. Who draws it is the presenter's business: the
// dialog presenter of the touch layer, or a test's recording one.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "views/appearance.h"
#include "views/view.h"

class ModalPresenter;

// Text in one font.
struct AttributedString
{
	std::string text;
	Font font;
	bool operator==(const AttributedString&) const = default;
};

enum class AlertStyle
{
	alert,
	actionSheet,
};

enum class AlertActionStyle
{
	standard,
	cancel,
	destructive,
};

struct AlertAction
{
	std::string title;
	AlertActionStyle style = AlertActionStyle::standard;
	// None just closes the alert.
	std::function<void()> handler;
};

struct AlertTextField
{
	std::string placeholder;
	std::string text;
};

class AlertController
{
public:
	AlertController() = default;
	AlertController(std::string title, std::string message, AlertStyle style = AlertStyle::alert)
		: titleText(std::move(title)), messageText(std::move(message)), alertStyle(style)
	{
	}
	AlertController(const AlertController&) = delete;
	AlertController& operator=(const AlertController&) = delete;

	// The plain texts; an attributed title or message sets them too.
	const std::string& title() const { return titleText; }
	const std::string& message() const { return messageText; }
	AlertStyle preferredStyle() const { return alertStyle; }

	const std::optional<AttributedString>& attributedTitle() const { return titleAttributes; }
	const std::optional<AttributedString>& attributedMessage() const { return messageAttributes; }
	void setAttributedTitle(AttributedString text)
	{
		titleText = text.text;
		titleAttributes = std::move(text);
	}
	void setAttributedMessage(AttributedString text)
	{
		messageText = text.text;
		messageAttributes = std::move(text);
	}

	void addAction(AlertAction action) { actionList.push_back(std::move(action)); }
	const std::vector<AlertAction>& actions() const { return actionList; }
	void addTextField(std::string placeholder = {}) { fields.push_back({std::move(placeholder), {}}); }
	std::vector<AlertTextField>& textFields() { return fields; }
	const std::vector<AlertTextField>& textFields() const { return fields; }

	// The user chose the action at the index; the presenter calls this, after
	// taking the alert off screen.
	void choose(size_t index);

	// Takes the alert off the screen of whoever presents it; nothing when it
	// is not shown.
	void dismiss(bool animated);

	// Set by the presenter while it shows the alert.
	ModalPresenter* presentingViewController() const { return presenter; }
	void setPresentingViewController(ModalPresenter* presenting) { presenter = presenting; }

	// The colour of the actions' text; none leaves the system's.
	std::optional<Color> tintColor;
	// Where an action sheet shown as a popover points: a rectangle in a
	// view's coordinates.
	std::weak_ptr<View> sourceView;
	Rect sourceRect;
	// Where the alert lies on the screen, set when it is presented; moving
	// it moves what is drawn.
	Rect frame;

private:
	std::string titleText;
	std::string messageText;
	AlertStyle alertStyle = AlertStyle::alert;
	std::optional<AttributedString> titleAttributes;
	std::optional<AttributedString> messageAttributes;
	std::vector<AlertAction> actionList;
	std::vector<AlertTextField> fields;
	ModalPresenter* presenter = nullptr;
};

class ModalPresenter
{
public:
	virtual ~ModalPresenter() = default;

	// Whether the alert is anywhere in the chain of what this presenter
	// shows over itself (what it presents, what that presents ...).
	virtual bool isShowing(const AlertController& alert) const = 0;
	// Shows the alert over this screen; the presenter sets itself as the
	// alert's presenting view controller.
	virtual void present(std::shared_ptr<AlertController> alert, bool animated) = 0;
	// Takes the alert off screen and clears its presenting view controller.
	virtual void dismiss(AlertController& alert, bool animated) = 0;
};
