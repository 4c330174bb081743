#include "framework/plug/IOConfig.h"

#include <cstdlib>
#include <sstream>

namespace iplug {
namespace {

std::vector<int> ParseSide(const std::string& side) {
    std::vector<int> buses;
    std::stringstream stream(side);
    std::string bus;
    while (std::getline(stream, bus, '.'))
        if (!bus.empty()) buses.push_back(std::atoi(bus.c_str()));
    return buses;
}

}  // namespace

std::vector<IOConfig> ParseChannelIOStr(const char* text) {
    std::vector<IOConfig> configs;
    std::stringstream stream(text ? text : "");
    std::string token;
    while (stream >> token) {
        const auto dash = token.find('-');
        if (dash == std::string::npos) continue;
        configs.push_back({token, ParseSide(token.substr(0, dash)), ParseSide(token.substr(dash + 1))});
    }
    return configs;
}

}  // namespace iplug
