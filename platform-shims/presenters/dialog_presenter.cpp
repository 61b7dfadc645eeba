#include "presenters/dialog_presenter.h"

#include <algorithm>

namespace
{

constexpr double AlertWidth = 270;
constexpr double AlertRowHeight = 44;
// Title and message above the fields and actions.
constexpr double AlertHeadHeight = 88;
// How far down a sheet of the default style starts, leaving the screen
// below visible at the top.
constexpr double SheetTopGap = 20;

}

DialogPresenter::DialogPresenter(Size screen, UserInterfaceIdiom idiom) : screen(screen), idiom(idiom) {}

DialogPresenter& DialogPresenter::shared()
{
	static DialogPresenter presenter(Size{844, 390});
	return presenter;
}

const void* DialogPresenter::identity(const Item& item)
{
	return std::visit([](const auto& pointer) -> const void* { return pointer.get(); }, item);
}

bool DialogPresenter::isPresented(const void* item) const
{
	return item != nullptr && std::any_of(stack.begin(), stack.end(),
								  [&](const Presented& entry) { return identity(entry.item) == item; });
}

void DialogPresenter::present(
	std::shared_ptr<AlertController> alert, bool animated, const std::function<void()>& completion)
{
	if (alert == nullptr || isPresented(alert.get()))
		return;
	const double rows = double(alert->actions().size() + alert->textFields().size());
	const double height = AlertHeadHeight + AlertRowHeight * rows;
	if (alert->preferredStyle() == AlertStyle::actionSheet && idiom == UserInterfaceIdiom::phone)
		alert->frame = Rect(8, std::max(0.0, screen.height - 8 - height), std::max(0.0, screen.width - 16), height);
	else
		alert->frame = Rect((screen.width - AlertWidth) / 2, (screen.height - height) / 2, AlertWidth, height);
	alert->setPresentingViewController(this);
	stack.push_back({std::move(alert), ModalPresentationStyle::automatic, animated});
	if (completion)
		completion();
}

void DialogPresenter::present(std::shared_ptr<ColorPickerController> picker, bool animated)
{
	if (picker == nullptr || isPresented(picker.get()))
		return;
	stack.push_back({std::move(picker), ModalPresentationStyle::automatic, animated});
}

void DialogPresenter::present(std::shared_ptr<PresentableScreen> screenToShow, ModalPresentationStyle style,
	bool animated, const std::function<void()>& completion)
{
	if (screenToShow == nullptr || isPresented(screenToShow.get()))
		return;
	const std::shared_ptr<View> view = screenToShow->screenView();
	if (view != nullptr)
	{
		view->setPlacedByFrame(true);
		const double top = style == ModalPresentationStyle::fullScreen ? 0 : std::min(SheetTopGap, screen.height);
		view->setFrame(Rect(0, top, screen.width, screen.height - top));
		view->layoutIfNeeded();
	}
	stack.push_back({screenToShow, style, animated});
	screenToShow->screenWillAppear();
	if (view != nullptr && host != nullptr && isPresented(screenToShow.get()))
		host->addSubview(view);
	if (completion)
		completion();
}

void DialogPresenter::remove(size_t index)
{
	// Taken off first: what the screens do when they go may present again.
	std::vector<Presented> gone(stack.begin() + std::ptrdiff_t(index), stack.end());
	stack.erase(stack.begin() + std::ptrdiff_t(index), stack.end());
	for (auto entry = gone.rbegin(); entry != gone.rend(); ++entry)
	{
		if (const auto* alertItem = std::get_if<std::shared_ptr<AlertController>>(&entry->item))
			(*alertItem)->setPresentingViewController(nullptr);
		if (const auto* screenItem = std::get_if<std::shared_ptr<PresentableScreen>>(&entry->item))
		{
			if (const std::shared_ptr<View> view = (*screenItem)->screenView(); view != nullptr && host != nullptr &&
				view->superview() == host.get())
				view->removeFromSuperview();
			(*screenItem)->screenDidDisappear();
		}
	}
}

void DialogPresenter::dismiss(const void* item, bool)
{
	for (size_t i = 0; i < stack.size(); i++)
	{
		if (identity(stack[i].item) == item)
		{
			remove(i);
			return;
		}
	}
}

std::shared_ptr<AlertController> DialogPresenter::topAlert() const
{
	if (stack.empty())
		return nullptr;
	const auto* alert = std::get_if<std::shared_ptr<AlertController>>(&stack.back().item);
	return alert != nullptr ? *alert : nullptr;
}

std::shared_ptr<ColorPickerController> DialogPresenter::topColorPicker() const
{
	if (stack.empty())
		return nullptr;
	const auto* picker = std::get_if<std::shared_ptr<ColorPickerController>>(&stack.back().item);
	return picker != nullptr ? *picker : nullptr;
}

std::shared_ptr<PresentableScreen> DialogPresenter::topScreen() const
{
	if (stack.empty())
		return nullptr;
	const auto* screenItem = std::get_if<std::shared_ptr<PresentableScreen>>(&stack.back().item);
	return screenItem != nullptr ? *screenItem : nullptr;
}

bool DialogPresenter::chooseAction(const std::string& title)
{
	const std::shared_ptr<AlertController> alert = topAlert();
	if (alert == nullptr)
		return false;
	const auto& actions = alert->actions();
	const auto found =
		std::find_if(actions.begin(), actions.end(), [&](const AlertAction& action) { return action.title == title; });
	if (found == actions.end())
		return false;
	const std::function<void()> handler = found->handler;
	remove(stack.size() - 1);
	if (handler)
		handler();
	return true;
}

bool DialogPresenter::pickColor(const Color& color, bool continuously)
{
	const std::shared_ptr<ColorPickerController> picker = topColorPicker();
	if (picker == nullptr)
		return false;
	picker->selectedColor = color;
	if (picker->didSelectColor)
		picker->didSelectColor(color, continuously);
	return true;
}

void DialogPresenter::closeTop()
{
	if (!stack.empty())
		remove(stack.size() - 1);
}
