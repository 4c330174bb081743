#pragma once
#include <string>

// Checks a take during which Delta was held from before the transport started until about three
// seconds into the clip: while held, the level is that of the removed part (the clip minus the
// processed render, sample by sample); after the release, that of the processed render. Prints
// the levels; true when both parts match.
bool CheckDeltaTake(const std::string& recordedPath, const std::string& clipPath, const std::string& processedPath);
