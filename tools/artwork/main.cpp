// orvane-artwork OUTDIR: writes the editor's three bitmaps, drawn procedurally and deterministically
// (fixed seeds, no clock, one thread), as PNG files into OUTDIR.
#include "Artwork.h"

#include "framework/graphics/Image.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    struct Job {
        const char* name;
        orvane_art::Image8 (*make)();
    };
    const Job jobs[] = {{"orvane-background-relic-v2.png", orvane_art::MakeBackground},
                        {"knob-face-relic-v1.png", orvane_art::MakeKnobFace},
                        {"button-states-relic-v1.png", orvane_art::MakeButtonAtlas}};
    for (const Job& job : jobs) {
        const orvane_art::Image8 img = job.make();
        const std::string path = dir + "/" + job.name;
        if (!iplug::igraphics::WritePNGFile(path.c_str(), img.w, img.h, img.channels, img.px.data(),
                                            img.w * img.channels)) {
            std::fprintf(stderr, "orvane-artwork: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
