#include "dsp/MeterQueue.h"

#include <cmath>

namespace orvane {

namespace {

double FiniteAbs(double v)
{
  return std::isfinite(v) ? std::fabs(v) : 0.0;
}

double FiniteNonNegative(double v)
{
  if (!std::isfinite(v))
    return 0.0;
  return v > 0.0 ? v : 0.0;
}

}  // namespace

MeterQueue::MeterQueue()
{
  for (MeterSnapshot& s : ring)
    s = MeterSnapshot{0.0, 0, 0, 0, 48000.0, 0.0, 0.0};
}

void MeterQueue::AddFrame(double inPeak, double outPeak, double grDb, double rate)
{
  sampleCounter += 1;
  const uint64_t s = editorStamp.load();

  if (s != lastEditorStamp || rate != lastSampleRate) {
    epoch += 1;
    publishedEpoch.store(epoch);
    lastSampleRate = rate;
    pendingCount = 0;
    maxInput = 0.0;
    maxOutput = 0.0;
    maxGainReductionDb = 0.0;
    lastEditorStamp = s;
  }

  if ((s & 1u) == 0)
    return;

  const double in = FiniteAbs(inPeak);
  const double out = FiniteAbs(outPeak);
  const double gr = FiniteNonNegative(grDb);
  if (in > maxInput)
    maxInput = in;
  if (out > maxOutput)
    maxOutput = out;
  if (gr > maxGainReductionDb)
    maxGainReductionDb = gr;

  pendingCount += 1;
  if (pendingCount < MeterPeriod(rate))
    return;

  const uint64_t w = writeIndex.load(std::memory_order_relaxed);
  const uint64_t r = readIndex.load(std::memory_order_acquire);
  if (w - r < kRingSize) {
    ring[w & kRingMask] = MeterSnapshot{maxInput,  sampleCounter, epoch,
                                        s,         rate,          maxOutput,
                                        maxGainReductionDb};
    writeIndex.store(w + 1, std::memory_order_release);
  }
  pendingCount = 0;
  maxInput = 0.0;
  maxOutput = 0.0;
  maxGainReductionDb = 0.0;
}

void MeterQueue::Restart()
{
  epoch += 1;
  publishedEpoch.store(epoch);
  pendingCount = 0;
  maxInput = 0.0;
  maxOutput = 0.0;
  maxGainReductionDb = 0.0;
}

void MeterQueue::MarkEditorOpened()
{
  const uint64_t s = editorStamp.load();
  editorStamp.store((s & ~uint64_t{1}) + 3);
}

void MeterQueue::MarkEditorClosed()
{
  const uint64_t s = editorStamp.load();
  editorStamp.store((s & ~uint64_t{1}) + 2);
}

void MeterQueue::MarkNewGeneration(bool editorOpen)
{
  const uint64_t s = editorStamp.load();
  editorStamp.store((s & ~uint64_t{1}) + 2 + (editorOpen ? 1 : 0));
}

}  // namespace orvane
