#include "launcher/text_field_alert.h"

TextFieldAlert::TextFieldAlert(Binding<bool> isPresented, std::string title, Binding<std::string> text,
	std::string placeholder, Action action, CanSave canSave)
	: presented(std::move(isPresented)), title(std::move(title)), text(std::move(text)),
	  placeholder(std::move(placeholder)), action(std::move(action)), canSave(std::move(canSave))
{
}

std::optional<TextFieldAlert::Panel> TextFieldAlert::panel() const
{
	if (!presented.get())
		return std::nullopt;
	Panel shown;
	shown.title = title;
	shown.text = text.get();
	shown.placeholder = placeholder;
	shown.saveEnabled = !canSave || canSave(shown.text);
	return shown;
}

void TextFieldAlert::edit(std::string value)
{
	text.set(std::move(value));
}

void TextFieldAlert::pressCancel()
{
	presented.set(!presented.get());
}

void TextFieldAlert::pressSave()
{
	const std::string current = text.get();
	if (canSave && !canSave(current))
		return;
	if (action)
		action(current);
	presented.set(!presented.get());
}
