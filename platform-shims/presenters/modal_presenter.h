#pragma once
// An alert shown over the application's screen, and the screen (a root view
// controller) that presents it. The alert keeps its title, message and
// actions while it is off screen, so one alert can be updated and shown
// again. Who draws it is the presenter's business: the game window's drawn
// presenter, or a test's recording one.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "views/appearance.h"

class ModalPresenter;

// Text in one font.
struct AttributedString
{
	std::string text;
	Font font;
	bool operator==(const AttributedString&) const = default;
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
	std::function<void()> handler;
};

class AlertController
{
public:
	AlertController() = default;
	AlertController(const AlertController&) = delete;
	AlertController& operator=(const AlertController&) = delete;

	const std::optional<AttributedString>& attributedTitle() const { return title; }
	const std::optional<AttributedString>& attributedMessage() const { return message; }
	void setAttributedTitle(AttributedString text) { title = std::move(text); }
	void setAttributedMessage(AttributedString text) { message = std::move(text); }

	const std::vector<AlertAction>& actions() const { return actionList; }
	void addAction(AlertAction action) { actionList.push_back(std::move(action)); }
	// The user chose the action at the index; the presenter calls this, after
	// taking the alert off screen.
	void choose(size_t index);

	// Takes the alert off the screen of whoever presents it; nothing when it
	// is not shown.
	void dismiss(bool animated);

	// Set by the presenter while it shows the alert.
	ModalPresenter* presentingViewController() const { return presenter; }
	void setPresentingViewController(ModalPresenter* presenting) { presenter = presenting; }

private:
	std::optional<AttributedString> title;
	std::optional<AttributedString> message;
	std::vector<AlertAction> actionList;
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
