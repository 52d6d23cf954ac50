/*
 * Redraws one line on standard error as items finish, with a bar, the counts, the time left and
 * the current stalls. The constructor draws it first, Step and SayStalls redraw it, and the
 * destructor erases it. StallTime reads its limit from the environment.
 */
#include "progress_line.h"

#include "headless_host.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

ProgressLine::ProgressLine(std::size_t total, std::size_t done, std::string unit)
    : total_(total)
    , done_(done)
    , startedWith_(done)
    , unit_(std::move(unit))
    , shown_(StderrIsTerminal())
    , start_(std::chrono::steady_clock::now())
{
    Show();
}

ProgressLine::~ProgressLine()
{
    if (shown_)
        std::fputs("\r\033[K", stderr);
}

void ProgressLine::Step()
{
    ++done_;
    Show();
}

void ProgressLine::SayStalls(const std::vector<std::string>& stalls)
{
    // The new list replaces the old one, so an empty list takes the stalls off the line at the
    // next drawing.
    stalls_ = stalls;
    if (shown_) {
        Show();
        return;
    }
    for (const std::string& stall : stalls)
        if (said_.insert(stall).second)
            std::fprintf(stderr, "quorvane-calc: %s\n", stall.c_str());
}

void ProgressLine::Show() const
{
    if (!shown_)
        return;
    constexpr std::size_t Width = 24;
    // Multiplied before dividing, as whole numbers: 123 of 1280 gives 24 * 123 / 1280 = 2 marks. A
    // total of 0 shows a full bar and avoids the division. done_ must not pass total_, as the
    // subtractions here are unsigned.
    const std::size_t filled = total_ == 0 ? Width : Width * done_ / total_;
    const std::string bar = std::string(filled, '#') + std::string(Width - filled, ' ');
    std::string eta = ", ETA --";
    if (const std::size_t finished = done_ - startedWith_; finished > 0) {
        const double elapsed
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        // With 30 items finished in 60 s and 125 to go, 2 s each makes 250 s, shown as "4 min 10
        // s".
        const auto left = static_cast<long>(
            std::lround(elapsed / static_cast<double>(finished) * (total_ - done_)));
        eta = ", ETA " + (left >= 60 ? std::to_string(left / 60) + " min " : std::string())
            + std::to_string(left % 60) + " s";
    }
    std::string stalls;
    for (const std::string& stall : stalls_)
        stalls += "; " + stall;
    std::fprintf(stderr, "\r[%s] %zu/%zu %s%s%s\033[K", bar.c_str(), done_, total_, unit_.c_str(),
        eta.c_str(), stalls.c_str());
}

std::chrono::seconds StallTime()
{
    constexpr std::chrono::seconds Default { 120 };
    const char* text = std::getenv("QUORVANE_STALL_SECONDS");
    if (text == nullptr)
        return Default;
    long long seconds = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, seconds);
    // The whole text must be a number: "90s" stops before the end and gives the default, as do an
    // empty text, 0 and a number too large.
    if (error != std::errc {} || stop != end || seconds < 1)
        return Default;
    return std::chrono::seconds { seconds };
}
