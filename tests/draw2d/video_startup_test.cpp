// Video start-up and output scaling: the virtual screen of each scaling
// mode, the clean factors, the settings that correct themselves, the default
// size from the command line and the start-up with and without a device.

#include <gtest/gtest.h>

#include <memory>

#include "console/cvars.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "headless_video.h"
#include "support/fake_frame_buffer.h"
#include "support/print_capture.h"
#include "utility/arguments.h"
#include "utility/engine_errors.h"

// The menu side's variables, which this program does not link: start-up
// finds them by name.
CVAR(Int, menu_resolution_custom_width, 0, 0)
CVAR(Int, menu_resolution_custom_height, 0, 0)

namespace
{

class VideoStartupTest : public testing::Test
{
protected:
	void SetUp() override
	{
		savedCallbacks = FBaseCVar::m_UseCallback;
		FBaseCVar::m_UseCallback = true;
		savedDevice = activeFrameBuffer;
		savedVideo = videoDevice;
		savedDrawer = drawer2D;
		savedStartup = VideoStartup;
		activeFrameBuffer = nullptr;
		videoDevice = nullptr;
		vid_scalemode = 0;
		vid_scalefactor = 1.0f;
	}

	void TearDown() override
	{
		if (activeFrameBuffer != savedDevice)
		{
			delete activeFrameBuffer;
		}
		delete videoDevice;
		activeFrameBuffer = savedDevice;
		videoDevice = savedVideo;
		drawer2D = savedDrawer;
		VideoStartup = savedStartup;
		vid_scalemode = 0;
		vid_scalefactor = 1.0f;
		drawtest::HeadlessVideo::canCreate = true;
		FBaseCVar::m_UseCallback = savedCallbacks;
	}

	bool savedCallbacks = false;
	DFrameBuffer* savedDevice = nullptr;
	IVideo* savedVideo = nullptr;
	F2DDrawer* savedDrawer = nullptr;
	VideoStartupCallbacks savedStartup;
};

// The command line for one test; the previous one comes back afterwards.
class ArgumentScope
{
public:
	explicit ArgumentScope(std::vector<const char*> words) : saved(Args)
	{
		words.insert(words.begin(), "velmor");
		arguments = std::make_unique<FArgs>(int(words.size()), words.data());
		Args = arguments.get();
	}
	~ArgumentScope() { Args = saved; }
	ArgumentScope(const ArgumentScope&) = delete;
	ArgumentScope& operator=(const ArgumentScope&) = delete;

private:
	FArgs* saved;
	std::unique_ptr<FArgs> arguments;
};

}

TEST_F(VideoStartupTest, ScaledSizesAndCleanFactors)
{
	struct Case
	{
		int clientWidth, clientHeight, mode;
		int width, height;
		int cleanFactor, cleanWidth, cleanHeight, largerFactor;
	};
	const Case cases[] = {
		{1920, 1080, 0, 1920, 1080, 3, 640, 360, 2},
		{2560, 1440, 0, 2560, 1440, 5, 512, 288, 2},
		{640, 400, 0, 640, 400, 1, 640, 400, 1},
		// The classic size is raised to the minimum of 640 x 400.
		{1920, 1080, 6, 640, 400, 1, 640, 400, 1},
		{1920, 1080, 1, 711, 400, 1, 711, 400, 1},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.clientWidth << "x" << c.clientHeight << " mode " << c.mode);
		vid_scalemode = c.mode;
		testsupport::FakeFrameBuffer device(c.clientWidth, c.clientHeight);
		activeFrameBuffer = &device;
		EXPECT_EQ(device.GetWidth(), c.width);
		EXPECT_EQ(device.GetHeight(), c.height);
		V_OutputResized(device.GetWidth(), device.GetHeight());
		EXPECT_EQ(CleanXfac, c.cleanFactor);
		EXPECT_EQ(CleanYfac, c.cleanFactor);
		EXPECT_EQ(CleanWidth, c.cleanWidth);
		EXPECT_EQ(CleanHeight, c.cleanHeight);
		EXPECT_EQ(CleanXfac_1, c.largerFactor);
		EXPECT_EQ(screenDrawer.GetWidth(), c.width) << "the screen drawer takes the virtual size";
		EXPECT_TRUE(viewSizeChanged);
		activeFrameBuffer = nullptr;
	}
	vid_scalemode = 6;
	EXPECT_FLOAT_EQ(ViewportPixelAspect(), 1.2f);
}

TEST_F(VideoStartupTest, SettingsCorrectThemselves)
{
	vid_scalefactor = 0.01f;
	EXPECT_FLOAT_EQ(*vid_scalefactor, 1.0f);
	vid_scalemode = 9;
	EXPECT_EQ(*vid_scalemode, 0);
	const int savedMaxFps = vid_maxfps;
	struct Case
	{
		int set, expected;
	};
	for (const Case& c : {Case{20, 35}, Case{0, 0}, Case{2000, 1000}, Case{60, 60}})
	{
		vid_maxfps = c.set;
		EXPECT_EQ(*vid_maxfps, c.expected) << c.set;
	}
	vid_maxfps = savedMaxFps;
}

TEST_F(VideoStartupTest, DefaultSizeFromTheCommandLine)
{
	const int savedWidth = vid_defwidth;
	const int savedHeight = vid_defheight;
	struct Case
	{
		std::vector<const char*> words;
		int width, height;
	};
	const Case cases[] = {
		{{"-width", "1024"}, 1024, 768},
		{{"-height", "600"}, 800, 600},
		{{"-width", "1000", "-height", "500"}, 1000, 500},
	};
	for (const Case& c : cases)
	{
		ArgumentScope arguments(c.words);
		V_InitScreenSize();
		EXPECT_EQ(*vid_defwidth, c.width);
		EXPECT_EQ(*vid_defheight, c.height);
	}
	{
		ArgumentScope none({});
		vid_defwidth = 700;
		vid_defheight = 500;
		V_InitScreenSize();
		EXPECT_EQ(*vid_defwidth, 700) << "without the options the stored size stays";
	}
	vid_defwidth = savedWidth;
	vid_defheight = savedHeight;
}

TEST_F(VideoStartupTest, StartUpReplacesThePlaceholderWithTheRealDevice)
{
	VideoStartup.InitGraphics = &drawtest::InitHeadlessGraphics;
	V_InitScreen();
	ASSERT_NE(dynamic_cast<DDummyFrameBuffer*>(activeFrameBuffer), nullptr);
	EXPECT_EQ(activeFrameBuffer->GetClientWidth(), 0);

	PrintCapture output;
	{
		ArgumentScope developer({"-devparm"});
		V_Init2();
	}
	EXPECT_NE(output.Text().find("Resolution: 1920 x 1080\n"), std::string::npos) << output.Text();
	auto* device = dynamic_cast<testsupport::FakeFrameBuffer*>(activeFrameBuffer);
	ASSERT_NE(device, nullptr);
	EXPECT_TRUE(device->initialized);
	EXPECT_EQ(*menu_resolution_custom_width, 1920);
	EXPECT_EQ(*menu_resolution_custom_height, 1080);
	EXPECT_EQ(CleanXfac, 3);
	EXPECT_EQ(drawer2D, &screenDrawer);
	EXPECT_EQ(screenDrawer.GetWidth(), 1920);
	EXPECT_TRUE(ticker->GetDefault()) << "-devparm turns the tic dots on by default";
	UCVarValue off;
	off.Bool = false;
	ticker->SetGenericRepDefault(off, ECVarType::Bool);
}

TEST_F(VideoStartupTest, NoDeviceIsAFatalError)
{
	VideoStartup.InitGraphics = &drawtest::InitHeadlessGraphics;
	drawtest::HeadlessVideo::canCreate = false;
	V_InitScreen();
	std::string message;
	try
	{
		V_Init2();
	}
	catch (const CFatalError& error)
	{
		message = error.GetMessage();
	}
	ConsoleOutputClosed = false;
	FatalErrorRaised = false;
	EXPECT_EQ(message, "Unable to create the video device");
	EXPECT_EQ(activeFrameBuffer, nullptr) << "the placeholder is gone";
}
