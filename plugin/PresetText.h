#pragma once
// A preset as a small text file: one "Name = display text" line per parameter, the texts the
// parameters show and read back. Blank lines and lines starting with '#' are comments.
#include <string>
#include <string_view>

#include "framework/plug/IPluginBase.h"
#include "plugin/Parameters.h"

// The text of these values (plain, in parameter order) under the plug-in's parameter rules.
std::string FormatPreset(const iplug::IPluginBase& rules, const double (&values)[kNumParams]);

// Reads a preset text into values (plain, constrained). All or nothing: a line that is not
// "Name = text", a value a parameter cannot read, a parameter named twice or one missing fails with
// the reason in why and leaves values as they were. Names no parameter has are skipped.
bool ParsePreset(const iplug::IPluginBase& rules, std::string_view text, double (&values)[kNumParams],
                 std::string& why);
