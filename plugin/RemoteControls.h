#pragma once
// The pages of eight controls that hosts with a controller surface map: "Main" and
// "Detector & Output".
#include "framework/clap/clap.h"

extern const clap_plugin_remote_controls_t kRemoteControls;
