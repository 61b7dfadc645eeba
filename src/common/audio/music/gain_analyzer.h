#pragma once
// Loudness analysis of the ReplayGain 1.0 kind: samples pass an
// equal-loudness filter (a 10th-order Yule-Walker fit and a 2nd-order
// Butterworth high-pass at 150 Hz), the mean square of every 50 ms window
// goes into a histogram of 0.01 dB steps, and the 95th percentile against a
// 64.82 dB reference gives the gain.

#include <cstddef>
#include <cstdint>
#include <vector>

class GainAnalyzer
{
public:
	// The result when too few samples were analysed.
	static constexpr float NoGain = -24601.f;

	// 1 on success, 0 for a rate without filter coefficients. Also clears the
	// album histogram.
	int InitGainAnalysis(long sampleRate);
	// The same, keeping the album histogram.
	int ResetSampleFrequency(long sampleRate);
	// Left and right (null for mono, which uses the left for both) of count
	// samples each, in the 16-bit range; channels 1 or 2. 1 on success.
	int AnalyzeSamples(const float* left, const float* right, size_t count, int channels);
	// The gain of the title analysed since the last call, which starts the
	// next title.
	float GetTitleGain();
	float GetAlbumGain() const;

private:
	static constexpr int Order = 10;
	static constexpr int Steps = 12000;

	void filterYule(const float* input, float* output, size_t count, const float* coefficients) const;
	void filterButter(const float* input, float* output, size_t count, const float* coefficients) const;
	static float analyzeResult(const uint32_t* histogram, size_t length);
	void ClearHistories();

	int freqindex = -1;
	long sampleWindow = 0;
	long totsamp = 0;
	double lsum = 0, rsum = 0;
	// Each buffer keeps Order samples of history in front of the current
	// piece.
	std::vector<float> linprebuf, rinprebuf, lstepbuf, rstepbuf, loutbuf, routbuf;
	std::vector<uint32_t> A = std::vector<uint32_t>(Steps), B = std::vector<uint32_t>(Steps);
};
