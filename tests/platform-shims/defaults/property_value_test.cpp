// Values of the store: kinds, dictionaries and comparison.

#include <gtest/gtest.h>

#include "defaults/property_value.h"

namespace
{

TEST(PropertyValue, KindsFollowTheConstructorArgument)
{
	const std::vector<std::pair<PropertyValue, PropertyValue::Type>> cases = {
		{true, PropertyValue::Type::Boolean},
		{42, PropertyValue::Type::Integer},
		{uint16_t(7), PropertyValue::Type::Integer},
		{1.5f, PropertyValue::Type::Real},
		{1.5, PropertyValue::Type::Real},
		{"text", PropertyValue::Type::String},
		{PropertyValue::Data{1}, PropertyValue::Type::Data},
		{Date{1}, PropertyValue::Type::Date},
		{PropertyValue::Array{}, PropertyValue::Type::Array},
		{PropertyDictionary{}, PropertyValue::Type::Dictionary},
	};
	for (const auto& [value, type] : cases)
		EXPECT_EQ(value.type(), type) << int(type);
	EXPECT_TRUE(PropertyValue(1.5f).isSinglePrecision());
	EXPECT_FALSE(PropertyValue(1.5).isSinglePrecision());
	EXPECT_EQ(PropertyValue("x").asBoolean(), nullptr);
}

TEST(PropertyValue, RealsCompareByValueWhateverTheirWidthAndKindsNeverMix)
{
	EXPECT_EQ(PropertyValue(0.5f), PropertyValue(0.5));
	EXPECT_EQ(PropertyValue(0.8f), PropertyValue(double(0.8f)));
	EXPECT_NE(PropertyValue(0.8f), PropertyValue(0.8));
	EXPECT_NE(PropertyValue(1), PropertyValue(1.0));
	EXPECT_NE(PropertyValue(true), PropertyValue(1));
	EXPECT_NE(PropertyValue(Date{0}), PropertyValue(0.0));
	EXPECT_EQ(*PropertyValue(0.25f).asReal(), 0.25);
}

TEST(PropertyValue, DictionaryKeepsOneValuePerKeyInKeyOrder)
{
	PropertyDictionary dictionary;
	dictionary.set("b", 2);
	dictionary.set("a", 1);
	dictionary.set("b", "two");
	ASSERT_EQ(dictionary.size(), 2u);
	EXPECT_EQ(dictionary.begin()->first, "a");
	EXPECT_EQ(*dictionary.find("b"), PropertyValue("two"));
	EXPECT_EQ(dictionary, (PropertyDictionary{{"b", "two"}, {"a", 1}}));
	EXPECT_TRUE(dictionary.erase("a"));
	EXPECT_FALSE(dictionary.erase("a"));
	EXPECT_EQ(dictionary.find("a"), nullptr);
	EXPECT_NE(dictionary, (PropertyDictionary{{"b", "two"}, {"a", 1}}));
}

TEST(PropertyValue, DatesConvertFromAndToUnixTime)
{
	EXPECT_EQ(Date::fromUnixTime(978307200).secondsSinceReferenceDate, 0);
	EXPECT_EQ(Date{-978307200}.unixTime(), 0);
	EXPECT_GT(Date::now().secondsSinceReferenceDate, 700000000);
}

}
