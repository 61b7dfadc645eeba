// How the Vulkan object library reports: the texts of Vulkan's results, the
// result check, the splitting and shortening of validation messages, their
// console lines, and a Vulkan implementation that cannot be loaded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/vulkan/wrapper/errors.h"
#include "render/vulkan/wrapper/instance.h"
#include "render/vulkan/wrapper/loader.h"
#include "support/print_capture.h"

namespace
{

struct ResultText
{
	VkResult result;
	const char* text;
};

const ResultText ResultTexts[] = {
	{VK_SUCCESS, "success"},
	{VK_INCOMPLETE, "incomplete"},
	{VK_ERROR_OUT_OF_DEVICE_MEMORY, "out of device memory"},
	{VK_ERROR_DEVICE_LOST, "device lost"},
	{VK_ERROR_EXTENSION_NOT_PRESENT, "extension not present"},
	{VK_SUBOPTIMAL_KHR, "suboptimal"},
	{VK_ERROR_OUT_OF_DATE_KHR, "out of date"},
	{VK_ERROR_FULL_SCREEN_EXCLUSIVE_MODE_LOST_EXT, "full screen exclusive mode lost"},
	{VK_PIPELINE_COMPILE_REQUIRED, "pipeline compile required"},
	// VK_ERROR_UNKNOWN has no text of its own.
	{VkResult(-13), "vkResult -13"},
	{VkResult(42), "vkResult 42"},
};

std::string CheckMessage(VkResult result, const char* text)
{
	try
	{
		VulkanCheckResult(result, text);
	}
	catch (const CVulkanError& error)
	{
		return error.what();
	}
	return "(passed)";
}

} // namespace

TEST(VulkanResults, EachResultHasItsText)
{
	for (const ResultText& row : ResultTexts)
		EXPECT_EQ(VkResultToString(row.result), row.text) << int(row.result);
}

TEST(VulkanResults, ErrorsThrowWithTheirTextAndStatusCodesPass)
{
	EXPECT_EQ(CheckMessage(VK_ERROR_DEVICE_LOST, "Could not create vulkan device"),
		"Could not create vulkan device: device lost");
	EXPECT_EQ(CheckMessage(VkResult(-13), "vkFoo failed"), "vkFoo failed: vkResult -13");
	for (VkResult status : {VK_SUCCESS, VK_NOT_READY, VK_TIMEOUT, VK_INCOMPLETE, VK_SUBOPTIMAL_KHR})
		EXPECT_EQ(CheckMessage(status, "never"), "(passed)") << int(status);
}

TEST(VulkanMessages, SplittingKeepsEmptyPieces)
{
	const struct
	{
		const char* text;
		std::vector<std::string> pieces;
	} rows[] = {
		{"a |  | b", {"a", "", "b"}},
		{"", {""}},
		{"no separator", {"no separator"}},
		{"x | y | ", {"x", "y", ""}},
		{" | ", {"", ""}},
	};
	for (const auto& row : rows)
		EXPECT_EQ(VulkanInstance::SplitString(row.text, " | "), row.pieces) << row.text;
}

TEST(VulkanMessages, PrintedLinesCarryTheirKindAndColours)
{
	PrintCapture printed;
	VulkanPrintLog("vulkan warning", "careful");
	EXPECT_EQ(printed.Take(), "\x1cG[vulkan warning] \x1cJ" "careful\n");
	// An error stands apart from what came before it.
	VulkanPrintLog("vulkan error", "broken");
	EXPECT_EQ(printed.Take(), "\n\x1cG[vulkan error] \x1cJ" "broken\n");
}

// The messenger's memory of printed texts is the process's, so this is one
// test: the shortening, the kinds, the repeats, and the limit of twenty.
TEST(VulkanMessages, MessengerShortensValidationMessagesAndPrintsEachOnce)
{
	PrintCapture printed;
	int printedCount = 0;
	const auto raise = [&](const std::string& text, VkDebugUtilsMessageSeverityFlagBitsEXT severity,
						   std::vector<const char*> objectNames = {}) {
		std::vector<VkDebugUtilsObjectNameInfoEXT> objects;
		for (const char* name : objectNames)
		{
			VkDebugUtilsObjectNameInfoEXT object = {};
			object.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_OBJECT_NAME_INFO_EXT;
			object.pObjectName = name;
			objects.push_back(object);
		}
		VkDebugUtilsMessengerCallbackDataEXT data = {};
		data.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CALLBACK_DATA_EXT;
		data.pMessage = text.c_str();
		data.objectCount = uint32_t(objects.size());
		data.pObjects = objects.data();
		EXPECT_EQ(VulkanInstance::DebugCallback(severity, VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT, &data, nullptr),
			VkBool32(VK_FALSE));
		const std::string text_ = printed.Take();
		if (!text_.empty())
			printedCount++;
		return text_;
	};
	const auto warning = VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT;

	if (raise("probe", warning).empty())
		GTEST_SKIP() << "this process has printed its twenty Vulkan messages already; run the test on its own";

	// The layer quotes the broken rule last, in "The Vulkan <document>
	// states: ..."; whichever word names the document, the quote goes.
	EXPECT_EQ(raise("Validation Error: [ VUID-1 ] | MessageID = 0x1 | vkCmdDraw: no pipeline bound. "
					"The Vulkan standard states: A valid pipeline must be bound (https://example)",
				  VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT, {"VkRenderState.mCommandBuffer", nullptr}),
		"\n\x1cG[vulkan error] \x1cJvkCmdDraw: no pipeline bound. (VkRenderState.mCommandBuffer, <noname>)\n");
	// The quoted rule goes without its link too; other sentences naming
	// Vulkan stay, link or none.
	EXPECT_EQ(raise("ids | handles | vkFoo: bad. The Vulkan rules states: x", warning),
		"\x1cG[vulkan warning] \x1cJvkFoo: bad.\n");
	// A sentence that only opens alike is the message's own.
	EXPECT_EQ(raise("ids | handles | vkBaz: odd. The Vulkan loader states its case: x", warning),
		"\x1cG[vulkan warning] \x1cJvkBaz: odd. The Vulkan loader states its case: x\n");
	EXPECT_EQ(raise("ids | handles | vkBar: odd. The Vulkan loader says so (https://example)", warning),
		"\x1cG[vulkan warning] \x1cJvkBar: odd. The Vulkan loader says so (https://example)\n");
	// Two or four pieces are no validation message: whole, no names.
	EXPECT_EQ(raise("left | right", warning, {"named"}), "\x1cG[vulkan warning] \x1cJleft | right\n");
	EXPECT_EQ(raise("a | b | c | d", warning), "\x1cG[vulkan warning] \x1cJa | b | c | d\n");
	EXPECT_EQ(raise("ids | handles | plain", warning), "\x1cG[vulkan warning] \x1cJplain\n");

	const struct
	{
		VkDebugUtilsMessageSeverityFlagBitsEXT severity;
		const char* kind;
	} kinds[] = {
		{VK_DEBUG_UTILS_MESSAGE_SEVERITY_INFO_BIT_EXT, "vulkan info"},
		{VK_DEBUG_UTILS_MESSAGE_SEVERITY_VERBOSE_BIT_EXT, "vulkan verbose"},
		{VkDebugUtilsMessageSeverityFlagBitsEXT(0), "vulkan"},
	};
	for (const auto& row : kinds)
	{
		const std::string text = std::string("of kind ") + row.kind;
		EXPECT_EQ(raise(text, row.severity), std::string("\x1cG[") + row.kind + "] \x1cJ" + text + "\n");
	}

	// The same text again, even shortened from another message, is not
	// printed again.
	EXPECT_EQ(raise("ids | handles | plain", warning), "");
	EXPECT_EQ(raise("other ids | other handles | plain", warning), "");

	while (printedCount < 20)
		ASSERT_FALSE(raise("filler " + std::to_string(printedCount), warning).empty());
	EXPECT_EQ(raise("one too many", warning), "");
	EXPECT_EQ(raise("one too many", VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT), "");
}

namespace
{

class LibraryNameSwap
{
public:
	explicit LibraryNameSwap(const char* name) { VulkanLibraryName = name; }
	~LibraryNameSwap() { VulkanLibraryName = saved; }
	LibraryNameSwap(const LibraryNameSwap&) = delete;
	LibraryNameSwap& operator=(const LibraryNameSwap&) = delete;

private:
	const char* saved = VulkanLibraryName;
};

} // namespace

TEST(VulkanLoader, ALibraryThatIsMissingOrHasNoEntryPointIsNoVulkan)
{
	const struct
	{
		const char* library;
		const char* reason;
	} rows[] = {
		{"/nonexistent/libvulkan.so.1", "/nonexistent/libvulkan.so.1"},
		{"libz.so.1", "vkGetInstanceProcAddr"},
	};
	for (const auto& row : rows)
	{
		LibraryNameSwap swap(row.library);
		testing::internal::CaptureStderr();
		std::string message;
		try
		{
			VulkanInstanceBuilder().Create();
		}
		catch (const CVulkanError& error)
		{
			message = error.what();
		}
		const std::string logged = testing::internal::GetCapturedStderr();
		EXPECT_EQ(message, "Unable to find Vulkan") << row.library;
		EXPECT_EQ(logged.rfind("Mirel Molten VK init failed, error: ", 0), 0u) << logged;
		EXPECT_NE(logged.find(row.reason), std::string::npos) << logged;
		EXPECT_EQ(logged.back(), '\n');
	}
}
