#pragma once
// Dialogs and screens a controller puts over its own: alerts with text
// fields and styled actions, action sheets anchored to a view, the colour
// picker (which reports every colour the user passes over, not only the
// last), and hosted screens, full screen or in the default modal style.
//
// The presenter keeps what is shown, newest on top. Whoever shows it to the
// user acts on it through the same object: the drawn touch layer, or a test
// that plays the user (types into a field, chooses an action, picks a
// colour, closes a screen). Choosing an action closes its alert first and
// then runs the action, so an action may present again.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "presenters/modal_presenter.h"
#include "views/view.h"

class ColorPickerController
{
public:
	// Each colour the user picks, continuously while the finger moves over
	// the spectrum and once more where it stops.
	using SelectColor = std::function<void(const Color& color, bool continuously)>;

	std::string title;
	bool supportsAlpha = true;
	Color selectedColor = Color::white();
	SelectColor didSelectColor;
};

// A screen a presenter shows: its view, told before it comes on screen and
// after it went.
class PresentableScreen
{
public:
	virtual ~PresentableScreen() = default;
	virtual std::shared_ptr<View> screenView() = 0;
	virtual void screenWillAppear() {}
	virtual void screenDidDisappear() {}
};

// A plain view as a screen: the host of a screen that has no controller of
// its own.
class HostingController final : public PresentableScreen
{
public:
	explicit HostingController(std::shared_ptr<View> root) : root(std::move(root)) {}
	std::shared_ptr<View> screenView() override { return root; }

private:
	std::shared_ptr<View> root;
};

enum class ModalPresentationStyle
{
	// A sheet over the screen below, which shows at its edges.
	automatic,
	fullScreen,
};

// Phones show action sheets from the bottom edge; tablets show them as
// popovers pointing at their source.
enum class UserInterfaceIdiom
{
	phone,
	pad,
};

class DialogPresenter final : public ModalPresenter
{
public:
	using Item = std::variant<std::shared_ptr<AlertController>, std::shared_ptr<ColorPickerController>,
		std::shared_ptr<PresentableScreen>>;
	struct Presented
	{
		Item item;
		ModalPresentationStyle style = ModalPresentationStyle::automatic;
		bool animated = true;
	};

	// Alerts are centred on a screen of the size; full-screen screens take
	// all of it.
	explicit DialogPresenter(Size screen, UserInterfaceIdiom idiom = UserInterfaceIdiom::phone);
	DialogPresenter(const DialogPresenter&) = delete;
	DialogPresenter& operator=(const DialogPresenter&) = delete;

	// The application's presenter: an 844 x 390 phone screen until the touch
	// layer tells it the window's size.
	static DialogPresenter& shared();

	Size screenSize() const { return screen; }
	void setScreenSize(Size size) { screen = size; }
	UserInterfaceIdiom userInterfaceIdiom() const { return idiom; }
	// The view the screens' views are placed in while shown (the window);
	// none keeps them out of any tree.
	void setHost(std::shared_ptr<View> host) { this->host = std::move(host); }

	// Each goes on top; the completion runs once it is shown.
	void present(std::shared_ptr<AlertController> alert, bool animated, const std::function<void()>& completion);
	void present(std::shared_ptr<AlertController> alert, bool animated) override { present(std::move(alert), animated, {}); }
	void present(std::shared_ptr<ColorPickerController> picker, bool animated);
	void present(std::shared_ptr<PresentableScreen> screen, ModalPresentationStyle style, bool animated,
		const std::function<void()>& completion = {});
	// Closes the item and everything presented over it; nothing when it is
	// not shown.
	void dismiss(const void* item, bool animated = true);
	template <typename Kind>
	void dismiss(const std::shared_ptr<Kind>& item, bool animated = true)
	{
		dismiss(static_cast<const void*>(item.get()), animated);
	}

	void dismiss(AlertController& alert, bool animated) override { dismiss(static_cast<const void*>(&alert), animated); }
	bool isShowing(const AlertController& alert) const override { return isPresented(&alert); }

	const std::vector<Presented>& presented() const { return stack; }
	bool isPresented(const void* item) const;
	// The top item when it is of the kind, else none.
	std::shared_ptr<AlertController> topAlert() const;
	std::shared_ptr<ColorPickerController> topColorPicker() const;
	std::shared_ptr<PresentableScreen> topScreen() const;

	// The user's side. Chooses the action of the title on the top alert:
	// closes the alert, then runs the action. False when there is no such
	// action.
	bool chooseAction(const std::string& title);
	// Picks a colour in the top colour picker.
	bool pickColor(const Color& color, bool continuously);
	// Closes the top item as the user does (a swipe down, the picker's
	// close button).
	void closeTop();

private:
	static const void* identity(const Item& item);
	void remove(size_t index);

	Size screen;
	UserInterfaceIdiom idiom;
	std::shared_ptr<View> host;
	std::vector<Presented> stack;
};
