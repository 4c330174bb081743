#pragma once
#include <string>

// Compares a DAW's offline export with another render of the same clip, sample by sample after
// aligning them: prints, per channel, the lag, the levels, the largest sample difference and the
// residual's level. True when every channel's largest difference is at most `maxDifference`
// (0: the same samples) and, with `sameLength`, both hold the same number of frames.
bool MatchRenders(const std::string& exportPath, const std::string& referencePath, double maxDifference,
                  bool sameLength);
