// The multiplayer status document's reader on any bytes: it either refuses
// with a reason or gives a document that writes back and reads again alike.

#include <cstdlib>

#include "multiplayer/multiplayer_status.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const auto decoded = DecodeMultiplayerStatus(std::string_view(reinterpret_cast<const char*>(data), size));
	if (!decoded.status)
	{
		if (decoded.error.empty())
			abort();
		return 0;
	}
	const auto again = DecodeMultiplayerStatus(decoded.status->encoded());
	if (again.status != decoded.status)
		abort();
	return 0;
}
