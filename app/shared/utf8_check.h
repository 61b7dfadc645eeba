#pragma once
// Whether bytes are well-formed UTF-8, as the launcher's stored texts and
// bundle files must be.

#include <string_view>

bool IsValidUtf8(std::string_view text);
