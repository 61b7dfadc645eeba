#pragma once
// The upscaling settings of a test: set through their callbacks or stored
// without them, as the configuration file's values are at start-up, and put
// back to their defaults afterwards. One texture sits in the texture table:
// its clean count tells how often every texture was flushed.

#include <gtest/gtest.h>

#include <memory>

#include "console/cvars.h"
#include "textures/textures.h"
#include "textures/upscalers/upscale.h"
#include "textures/upscalers/xbrz_bands.h"

namespace upscaletest
{

class UpscaleSettings : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedUseCallback = FBaseCVar::m_UseCallback;
		ResetSettings();
		FBaseCVar::m_UseCallback = true;
		TexMan.DeleteAll();
		watched = TexMan.GetGameTexture(
			TexMan.AddGameTexture(std::make_unique<FGameTexture>(std::make_unique<FTexture>(8, 8), "WATCHED")));
	}

	void TearDown() override
	{
		ResetSettings();
		TexMan.DeleteAll();
		FBaseCVar::m_UseCallback = savedUseCallback;
	}

	// Stored without running the variable's callback.
	template<class Ref, class Value>
	static void Store(Ref& variable, Value value)
	{
		const bool useCallback = FBaseCVar::m_UseCallback;
		FBaseCVar::m_UseCallback = false;
		variable = value;
		FBaseCVar::m_UseCallback = useCallback;
	}

	// Flushes of every texture so far.
	int Flushes() const { return watched->GetCleanCount(); }

	FGameTexture* watched = nullptr;

private:
	static void ResetSettings()
	{
		FBaseCVar::m_UseCallback = false;
		for (FBaseCVar* variable :
			std::initializer_list<FBaseCVar*>{gl_texture_hqresizemode.get(), gl_texture_hqresizemult.get(),
				gl_texture_hqresize_maxinputsize.get(), gl_texture_hqresize_targets.get(),
				gl_texture_hqresize_multithread.get(), gl_texture_hqresize_mt_width.get(),
				gl_texture_hqresize_mt_height.get(), xbrz_colorformat.get(), xbrz_luminanceweight.get(),
				xbrz_equalcolortolerance.get(), xbrz_centerdirectionbias.get(),
				xbrz_dominantdirectionthreshold.get(), xbrz_steepdirectionthreshold.get()})
		{
			variable->ResetToDefault();
		}
		UpdateUpscaleMask();
	}

	bool savedUseCallback = false;
};

} // namespace upscaletest
