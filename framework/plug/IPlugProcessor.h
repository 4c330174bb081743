#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "framework/plug/Config.h"
#include "framework/plug/IOConfig.h"
#include "framework/plug/IPlugConstants.h"

namespace iplug {

// The audio-processing side of a plug-in: the block callback and what it may ask about its context.
class IPlugProcessor {
public:
    explicit IPlugProcessor(const Config& config);
    virtual ~IPlugProcessor() = default;

    // inputs[c] and outputs[c] hold nFrames 64-bit samples of channel c.
    virtual void ProcessBlock(double** inputs, double** outputs, int nFrames);
    virtual void OnReset() {}
    virtual void OnActivate(bool active) { (void)active; }

    // For a binding whose editor lives apart from this instance (an LV2 UI): whether the audio side
    // prepares messages for it (main thread), and the next one, copied into data (audio thread; no
    // allocation, lock or system call). Returns the message's size, 0 when none is waiting or it
    // does not fit.
    virtual void SetMessagesForEditor(bool wanted) { (void)wanted; }
    virtual uint32_t TakeMessageForEditor(void* data, uint32_t capacity) {
        (void)data, (void)capacity;
        return 0;
    }

    double GetSampleRate() const { return mSampleRate; }
    int GetBlockSize() const { return mBlockSize; }
    bool GetRenderingOffline() const { return mRenderingOffline.load(std::memory_order_relaxed); }
    int NChannelsConnected(ERoute direction) const {
        return direction == kInput ? mInputsConnected : mOutputsConnected;
    }

    virtual void SetLatency(int samples) { mLatency = samples; }
    int GetLatency() const { return mLatency; }
    virtual void SetTailSize(int samples) { mTailSize = samples; }
    int GetTailSize() const { return mTailSize; }

    const std::vector<IOConfig>& IOConfigs() const { return mIOConfigs; }

protected:
    void SetSampleRate(double sampleRate) { mSampleRate = sampleRate; }
    void SetBlockSize(int blockSize) { mBlockSize = blockSize; }
    void SetRenderingOffline(bool offline) { mRenderingOffline.store(offline, std::memory_order_relaxed); }
    void SetChannelConnections(int inputs, int outputs) {
        mInputsConnected = inputs;
        mOutputsConnected = outputs;
    }

private:
    double mSampleRate = 44100.0;
    int mBlockSize = 0;
    std::atomic<bool> mRenderingOffline{false};
    int mInputsConnected = 0;
    int mOutputsConnected = 0;
    int mLatency = 0;
    int mTailSize = 0;
    std::vector<IOConfig> mIOConfigs;
};

}  // namespace iplug
