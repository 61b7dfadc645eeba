#include "launcher/screens/screen_appearance.h"

#include <filesystem>
#include <system_error>

ScreenAppearance& ScreenAppearance::shared()
{
	static ScreenAppearance appearance;
	return appearance;
}

std::optional<std::string> LauncherFontFile()
{
	for (const char* candidate :
		{"/usr/share/fonts/opentype/unifont/unifont.otf", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"})
	{
		std::error_code failure;
		if (std::filesystem::is_regular_file(candidate, failure))
			return std::string(candidate);
	}
	return std::nullopt;
}
