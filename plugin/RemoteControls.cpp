#include "plugin/RemoteControls.h"

#include <cstdio>

#include "plugin/Parameters.h"

namespace {

constexpr clap_id kEmpty = CLAP_INVALID_ID;

struct Page {
    const char* name;
    clap_id params[CLAP_REMOTE_CONTROLS_COUNT];
};

// The first page holds what a compressor is set with; the second the detector, the switches and,
// again, the two output controls, so that a surface showing only that page still sets the level.
constexpr Page kPages[] = {
    {"Main", {kThreshold, kRatio, kAttack, kRelease, kKnee, kMix, kOutput, kMode}},
    {"Detector & Output", {kDetectorHPF, kStereoLink, kLevelMatch, kActive, kOutput, kMix, kEmpty, kEmpty}},
};

uint32_t Count(const clap_plugin_t*) noexcept {
    return static_cast<uint32_t>(sizeof kPages / sizeof kPages[0]);
}

bool Get(const clap_plugin_t*, uint32_t index, clap_remote_controls_page_t* page) noexcept {
    if (!page || index >= Count(nullptr)) return false;
    *page = {};
    std::snprintf(page->section_name, sizeof page->section_name, "%s", "Orvane");
    page->page_id = index;
    std::snprintf(page->page_name, sizeof page->page_name, "%s", kPages[index].name);
    for (int i = 0; i < CLAP_REMOTE_CONTROLS_COUNT; ++i) page->param_ids[i] = kPages[index].params[i];
    page->is_for_preset = false;
    return true;
}

}  // namespace

const clap_plugin_remote_controls_t kRemoteControls = {Count, Get};
