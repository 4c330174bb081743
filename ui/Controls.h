// Chief header of the editor controls (namespace orvane_ui).
#pragma once

#include "ui/Theme.h"
