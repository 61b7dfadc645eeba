#pragma once
// Fixtures of the 2D drawing tests: pictures of known size and offsets, a
// script argument list, and the text of a script abort.

#include <memory>
#include <string>
#include <vector>

#include "utility/engine_errors.h"
#include "scripting/vm/value.h"
#include "draw2d/draw_parms.h"
#include "textures/textures.h"

namespace drawtest
{

inline constexpr PalEntry White = PalEntry(0xffffffffu);

inline std::unique_ptr<FGameTexture> Picture(int width, int height, int leftOffset = 0, int topOffset = 0,
	ETextureType use = TexUse_Graphic)
{
	auto texture = std::make_unique<FGameTexture>("PICTURE", use);
	texture->SetSize(width, height);
	texture->SetOffsets(int16_t(leftOffset), int16_t(topOffset));
	return texture;
}

// A script tag list: values with their register types (0 int, 1 float,
// 2 string).
struct ScriptTags
{
	std::vector<VMValue> values;
	std::vector<uint8_t> types;
	FString text = "text";
	VMVa_List list{};

	ScriptTags& Int(int value)
	{
		values.emplace_back(value);
		types.push_back(0);
		return *this;
	}
	ScriptTags& Float(double value)
	{
		values.emplace_back(value);
		types.push_back(1);
		return *this;
	}
	ScriptTags& String()
	{
		values.emplace_back(&text);
		types.push_back(2);
		return *this;
	}
	ScriptTags& Tag(uint32_t tag) { return Int(int(tag)); }
	VMVa_List& List()
	{
		list = VMVa_List{values.data(), 0, int(values.size()), types.data()};
		return list;
	}
};

// The message of the script abort the call raises, or "" when it returns.
template<class Call>
std::string AbortMessage(Call call)
{
	try
	{
		call();
	}
	catch (const CVMAbortException& abort)
	{
		return abort.GetMessage();
	}
	return std::string();
}

}
