// "Start Cal" through the real form (offscreen): the time from the click to
// the figures, with the window's row-by-row repaint and a pump per candidate,
// for the small example layouts a user tries first. Medians of repeated runs.

#include "offscreen_form.h"
#include "pattern/pattern_file.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    OffscreenForm bench(argc, argv, { "button_ring", "slider" });
    TForm1& form = bench.form;
    const std::vector<std::string>& examples = bench.examples;

    constexpr int Runs = 15;
    std::printf("\"Start Cal\" in the window, click to figures (median of %d runs):\n", Runs);
    int status = 0;
    for (const std::string& example : examples) {
        const std::string path = std::string(QUORVANE_EXAMPLES_DIR) + "/" + example + ".pat";
        if (!LoadPatternFile(path, PatternGrid)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            status = 1;
            continue;
        }
        std::vector<double> ms;
        for (int run = 0; run < Runs; ++run) {
            QElapsedTimer clock;
            clock.start();
            form.Button4->click();
            ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        std::printf(
            "  %s: %.1f ms (fastest %.1f ms)\n", example.c_str(), ms[ms.size() / 2], ms.front());
    }
    return status;
}
