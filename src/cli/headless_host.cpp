/*
 * Lets a calculation run without a window, with messages and a progress bar sharing standard
 * error. The bar's state is shownPercent_: -1 means that no bar is on the line, and other values
 * are the percentage last drawn. Messages, exit and destruction therefore go through ClearBar
 * first, which does nothing when no bar is shown.
 */
#include "headless_host.h"

#include "pattern/drawing.h"

#include <charconv>
#include <cstdlib>
#include <unistd.h>

HeadlessHost::HeadlessHost(
    const PatternGridData& grid, int densityIndex, std::string name, bool progressBar, bool drawing)
    : grid_(grid)
    , densityIndex_(densityIndex)
    , name_(std::move(name))
    , progressBar_(progressBar)
    , drawing_(drawing)
{ }

Canvas& HeadlessHost::DrawingCanvas()
{
    if (!canvas_)
        canvas_.emplace(SurfaceWidth, SurfaceHeight);
    return *canvas_;
}

HeadlessHost::~HeadlessHost()
{
    ClearBar();
}

void HeadlessHost::ShowMessage(std::string_view text)
{
    ClearBar();
    std::fprintf(stderr, "quorvane-calc: %s: %.*s\n", name_.c_str(), static_cast<int>(text.size()),
        text.data());
}

void HeadlessHost::SetCaption(RunControl control, std::string_view text)
{
    if (control != RunControl::Label25 || !progressBar_)
        return;
    // The progress label reads like "37%".
    int percent = 0;
    // Parsing stops at the percent sign; a text without a leading number leaves 0.
    std::from_chars(text.data(), text.data() + text.size(), percent);
    if (percent != shownPercent_)
        DrawBar(percent);
}

void HeadlessHost::Exit(int status)
{
    // std::exit does not destroy the caller's local objects, so the destructor cannot be relied on
    // to clear the bar.
    ClearBar();
    std::fflush(stdout);
    std::exit(status);
}

void HeadlessHost::DrawBar(int percent)
{
    constexpr int width = 40;
    // Integer division rounds down: 37 percent gives 14 filled places and 26 dots.
    const int filled = percent * width / 100;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(width - filled), '.');
    std::fprintf(stderr, "\r%s [%s] %3d%%", name_.c_str(), bar.c_str(), percent);
    std::fflush(stderr);
    shownPercent_ = percent;
}

void HeadlessHost::ClearBar()
{
    if (shownPercent_ < 0)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shownPercent_ = -1;
}

bool StderrIsTerminal()
{
    return isatty(STDERR_FILENO) != 0;
}
