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
    virtual void ProcessBlock(double** inputs, double** outputs, int nFrames) = 0;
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

    double GetSampleRate() const { return sampleRate; }
    int GetBlockSize() const { return blockSize; }
    bool GetRenderingOffline() const { return renderingOffline.load(std::memory_order_relaxed); }
    int NChannelsConnected(ERoute direction) const { return direction == kInput ? inputsConnected : outputsConnected; }

    virtual void SetLatency(int samples) { latency = samples; }
    int GetLatency() const { return latency; }

    const std::vector<IOConfig>& IOConfigs() const { return ioConfigs; }

protected:
    void SetSampleRate(double rate) { sampleRate = rate; }
    void SetBlockSize(int frames) { blockSize = frames; }
    void SetRenderingOffline(bool offline) { renderingOffline.store(offline, std::memory_order_relaxed); }
    void SetChannelConnections(int inputs, int outputs) {
        inputsConnected = inputs;
        outputsConnected = outputs;
    }

private:
    double sampleRate = 44100.0;
    int blockSize = 0;
    std::atomic<bool> renderingOffline{false};
    int inputsConnected = 0;
    int outputsConnected = 0;
    int latency = 0;
    std::vector<IOConfig> ioConfigs;
};

}  // namespace iplug
