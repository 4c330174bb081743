#pragma once
// The whole host kit in one include.
#include "hostkit/audio.h"
#include "hostkit/error.h"
#include "hostkit/events.h"
#include "hostkit/host.h"
#include "hostkit/instance.h"
#include "hostkit/library.h"
#include "hostkit/presets.h"
#include "hostkit/stderr_capture.h"
#include "hostkit/streams.h"
