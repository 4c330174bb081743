/*
 * Splits the text at whitespace and keeps the order of the configurations; a token without a dash
 * is skipped, and atoi reads a side without digits as 0.
 */
#include "framework/plug/IOConfig.h"

#include <cstdlib>
#include <sstream>

namespace iplug {

std::vector<IOConfig> ParseChannelIOStr(const char* text) {
    std::vector<IOConfig> configs;
    std::stringstream stream(text ? text : "");
    std::string token;
    while (stream >> token) {
        const auto dash = token.find('-');
        if (dash == std::string::npos) continue;
        configs.push_back({token, std::atoi(token.substr(0, dash).c_str()), std::atoi(token.substr(dash + 1).c_str())});
    }
    return configs;
}

}  // namespace iplug
