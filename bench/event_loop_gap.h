#pragma once
// How long the event loop went without handling events: a 1 ms precise
// timer notes when it is handled, and the largest stretch between two
// notes (the one after the last included) is the loop's longest stall.

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

class EventLoopGap {
public:
    EventLoopGap()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    }

    void Start()
    {
        largest_ = last_ = 0;
        timer_.start();
        clock_.start();
    }

    // The largest gap since Start, in ms.
    double StopMs()
    {
        Tick();
        timer_.stop();
        return static_cast<double>(largest_) / 1e6;
    }

private:
    void Tick()
    {
        const qint64 now = clock_.nsecsElapsed();
        largest_ = std::max(largest_, now - last_);
        last_ = now;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 largest_ = 0;
};
