#pragma once
// The application's icon on the home screen: the primary one or one of the
// alternates its bundle declares. The desktop shows no such icon, so the
// shared one answers that alternates are unsupported; a test may put in one
// that supports them and decide how each change ends.
//
// Main thread only; the completion runs on the main thread.

#include <functional>
#include <optional>
#include <string>

class ApplicationIcons
{
public:
	// An error's localised description, or nothing on success.
	using Completion = std::function<void(std::optional<std::string> error)>;

	virtual ~ApplicationIcons() = default;

	virtual bool supportsAlternateIcons() const = 0;
	// Nothing while the primary icon shows.
	virtual std::optional<std::string> alternateIconName() const = 0;
	// Nothing asks for the primary icon.
	virtual void setAlternateIconName(std::optional<std::string> name, Completion completion) = 0;

	// The process's icons: the desktop's until replaced; a null pointer puts
	// the desktop's back. Gives the one it replaces.
	static ApplicationIcons& shared();
	static ApplicationIcons* replaceShared(ApplicationIcons* icons);
};

// Alternates unsupported: the name stays nothing, and a change is refused
// with an error without touching anything.
class DesktopApplicationIcons final : public ApplicationIcons
{
public:
	bool supportsAlternateIcons() const override { return false; }
	std::optional<std::string> alternateIconName() const override { return std::nullopt; }
	void setAlternateIconName(std::optional<std::string> name, Completion completion) override;
};
