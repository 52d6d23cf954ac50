#pragma once
// A host that records what the run shows instead of showing it. Exit throws,
// so a test can watch the run end the process.

#include "calc/calculation_host.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

struct ExitCalled {
    int status;
};

class FakeHost : public CalculationHost {
public:
    Canvas canvas { 800, 641 };
    PatternGridData grid;
    bool calculating = false;
    int densityIndex = 2;
    int pumps = 0;
    std::function<void(FakeHost&)> onPump; // e.g. a click on "Skip Cal"
    std::vector<std::string> messages;
    std::vector<std::pair<RunControl, std::string>> captions; // in order
    std::map<RunControl, bool> enabled;

    Canvas& DrawingCanvas() override { return canvas; }
    PatternGridData& Grid() override { return grid; }
    void Pump() override
    {
        ++pumps;
        if (onPump)
            onPump(*this);
    }
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    void SetCaption(RunControl control, std::string_view text) override
    {
        captions.emplace_back(control, std::string(text));
    }
    void SetEnabled(RunControl control, bool on) override { enabled[control] = on; }
    bool Calculating() override { return calculating; }
    void SetCalculating(bool on) override { calculating = on; }
    int DensityIndex() override { return densityIndex; }
    [[noreturn]] void Exit(int status) override { throw ExitCalled { status }; }

    // The last caption given to a control ("" if none).
    std::string Caption(RunControl control) const
    {
        for (auto it = captions.rbegin(); it != captions.rend(); ++it)
            if (it->first == control)
                return it->second;
        return {};
    }
    std::vector<std::string> CaptionsOf(RunControl control) const
    {
        std::vector<std::string> texts;
        for (const auto& [c, text] : captions)
            if (c == control)
                texts.push_back(text);
        return texts;
    }
};
