#pragma once
// Two kept runs side by side (View > Results…, two runs picked): figure by
// figure, each with its unit and ±, the difference of the second from the
// first with the ± of the two together, then every value of their settings;
// the lines that differ marked. A figure differs when the difference is
// larger than its ± (the two bands do not overlap), or, without one, when
// the two are not the same; a setting differs when its values are not the
// same text, or only one run has it.

#include "app/studies/kept_runs.h"

#include <QString>
#include <vector>

struct ComparedLine {
    bool setting = false; // a value of the settings, not a figure
    QString name; // the figure's, or the setting's key
    QString unit;
    QString first; // as shown, with its ±; empty where the run has none
    QString second;
    QString difference; // "+12.5 fF ± 3.1 fF"; empty unless both are numbers
    bool differs = false;
};

std::vector<ComparedLine> CompareRuns(const KeptRun& first, const KeptRun& second);
