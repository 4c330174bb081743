#pragma once
// The plug-in format Orvane is built for: the plugin library is compiled once per format, each time
// over that format's binding.
#if defined(ORVANE_FORMAT_LV2)
#include "framework/plug/IPlugLV2.h"
using OrvaneFormatBase = iplug::IPlugLV2;
#else
#include "framework/plug/IPlugCLAP.h"
using OrvaneFormatBase = iplug::IPlugCLAP;
#endif
