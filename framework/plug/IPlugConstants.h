#pragma once

namespace iplug {

// Who changed a parameter; hooks use it to tell host automation from everything else.
enum EParamSource {
    kReset = 0,
    kHost = 1,
    kPresetRecall = 2,
    kUI = 3,
};

enum ERoute { kInput = 0, kOutput = 1 };

}  // namespace iplug
