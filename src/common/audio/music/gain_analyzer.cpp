#include "common/audio/music/gain_analyzer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/audio/music/replay_gain_filters.h"

namespace
{
// The reference loudness a song at gain 0 dB has.
constexpr float ReferenceLevel = 64.82f;
constexpr int StepsPerDecibel = 100;
constexpr double WindowSeconds = 0.05;
constexpr double Percentile = 0.95;

int RateRow(long sampleRate)
{
	switch (sampleRate)
	{
	case 96000: return 0;
	case 88200: return 1;
	case 64000: return 2;
	case 48000:
	case 49716: return 3;
	case 44100: return 4;
	case 32000: return 5;
	case 24000: return 6;
	case 22050: return 7;
	case 16000: return 8;
	case 12000: return 9;
	case 11025:
	case 11111: return 10;
	case 8000: return 11;
	case 18900: return 12;
	case 37800: return 13;
	default: return -1;
	}
}
}

void GainAnalyzer::ClearHistories()
{
	for (std::vector<float>* buffer : { &linprebuf, &rinprebuf, &lstepbuf, &rstepbuf, &loutbuf, &routbuf })
		buffer->assign(Order, 0.f);
	lsum = rsum = 0;
	totsamp = 0;
}

int GainAnalyzer::ResetSampleFrequency(long sampleRate)
{
	const int row = RateRow(sampleRate);
	if (row < 0) return 0;
	freqindex = row;
	sampleWindow = long(double(sampleRate) * WindowSeconds);
	ClearHistories();
	std::fill(A.begin(), A.end(), 0u);
	return 1;
}

int GainAnalyzer::InitGainAnalysis(long sampleRate)
{
	if (ResetSampleFrequency(sampleRate) == 0) return 0;
	std::fill(B.begin(), B.end(), 0u);
	return 1;
}

// Input and output point at the current sample; Order samples of history lie
// in front of both.
void GainAnalyzer::filterYule(const float* input, float* output, size_t count, const float* coefficients) const
{
	for (size_t i = 0; i < count; i++)
	{
		const float* x = input + i;
		const float* y = output + i;
		// The tiny constant keeps the recursion out of denormal numbers.
		float value = 1e-10f + coefficients[0] * x[0];
		for (int k = 1; k <= Order; k++) value += coefficients[2 * k] * x[-k] - coefficients[2 * k - 1] * y[-k];
		output[i] = value;
	}
}

void GainAnalyzer::filterButter(const float* input, float* output, size_t count, const float* coefficients) const
{
	for (size_t i = 0; i < count; i++)
	{
		const float* x = input + i;
		const float* y = output + i;
		output[i] = coefficients[0] * x[0] - coefficients[1] * y[-1] + coefficients[2] * x[-1] -
			coefficients[3] * y[-2] + coefficients[4] * x[-2];
	}
}

int GainAnalyzer::AnalyzeSamples(const float* left, const float* right, size_t count, int channels)
{
	if (count == 0) return 1;
	if (freqindex < 0 || left == nullptr) return 0;
	if (channels == 1)
		right = left;
	else if (channels != 2 || right == nullptr)
		return 0;

	const float* yule = ReplayGainYuleCoefficients[freqindex];
	const float* butter = ReplayGainButterCoefficients[freqindex];
	// Pieces small enough to stay in the cache; each stage's buffer holds its
	// history in front of the piece, carried from piece to piece and from
	// call to call.
	constexpr size_t Piece = 2048;
	float input[Order + Piece], step[Order + Piece], output[Order + Piece];
	double squares[2][Piece];
	std::vector<float>* histories[2][3] = { { &linprebuf, &lstepbuf, &loutbuf }, { &rinprebuf, &rstepbuf, &routbuf } };
	const float* sources[2] = { left, right };
	for (size_t done = 0; done < count; done += Piece)
	{
		const size_t length = std::min(Piece, count - done);
		for (int channel = 0; channel < 2; channel++)
		{
			std::vector<float>& inputHistory = *histories[channel][0];
			std::vector<float>& stepHistory = *histories[channel][1];
			std::vector<float>& outputHistory = *histories[channel][2];
			std::copy(inputHistory.begin(), inputHistory.end(), input);
			std::copy(sources[channel] + done, sources[channel] + done + length, input + Order);
			std::copy(stepHistory.begin(), stepHistory.end(), step);
			std::copy(outputHistory.begin(), outputHistory.end(), output);
			filterYule(input + Order, step + Order, length, yule);
			filterButter(step + Order, output + Order, length, butter);
			std::copy(input + length, input + length + Order, inputHistory.begin());
			std::copy(step + length, step + length + Order, stepHistory.begin());
			std::copy(output + length, output + length + Order, outputHistory.begin());
			for (size_t i = 0; i < length; i++) squares[channel][i] = double(output[Order + i]) * output[Order + i];
		}
		for (size_t i = 0; i < length; i++)
		{
			lsum += squares[0][i];
			rsum += squares[1][i];
			if (++totsamp < sampleWindow) continue;
			const double meanSquare = (lsum + rsum) / double(sampleWindow) * 0.5 + 1e-37;
			const int bin = std::clamp(int(double(StepsPerDecibel) * 10.0 * log10(meanSquare)), 0, Steps - 1);
			A[size_t(bin)]++;
			lsum = rsum = 0;
			totsamp = 0;
		}
	}
	return 1;
}

float GainAnalyzer::analyzeResult(const uint32_t* histogram, size_t length)
{
	uint64_t total = 0;
	for (size_t i = 0; i < length; i++) total += histogram[i];
	if (total == 0) return NoGain;
	int64_t budget = int64_t(double(total) * (1.0 - Percentile));
	size_t i = length;
	while (i-- > 0)
	{
		budget -= histogram[i];
		if (budget <= 0) break;
	}
	if (i > length) i = 0;
	return ReferenceLevel - float(i) / float(StepsPerDecibel);
}

float GainAnalyzer::GetTitleGain()
{
	const float gain = analyzeResult(A.data(), A.size());
	for (size_t i = 0; i < A.size(); i++)
	{
		B[i] += A[i];
		A[i] = 0;
	}
	ClearHistories();
	return gain;
}

float GainAnalyzer::GetAlbumGain() const
{
	return analyzeResult(B.data(), B.size());
}
