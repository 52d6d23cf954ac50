#pragma once
// The one way a study of the window computes: its job runs on a thread of
// its own while the window goes on with its events; the job looks whether it
// should stop between its steps and reports how far it is, and the reports
// and the end come back as signals on the window's thread.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>

class QThread;

struct StudyProgress {
    std::size_t done = 0; // steps finished
    std::size_t total = 0; // steps in all; 0 while not known
    QString detail; // the study's own words on its last step
    double seconds = 0.0; // since the job started, when the report reached the window
    std::size_t startedWith = 0; // steps done before it started (a resumed study's)
};

// The time since a study started as its status shows it: "12 s", "3 min 05 s".
QString ElapsedText(double seconds);

class StudyWorker : public QObject {
    Q_OBJECT
public:
    // What a job sees of its worker, from its own thread.
    class Task {
    public:
        bool Stopped() const { return stop_.load(); }
        // For computations that take the flag itself.
        const std::atomic<bool>* StopFlag() const { return &stop_; }
        // Any number of reports: those that come faster than the window
        // takes them are merged into the latest.
        void Report(const StudyProgress& progress);

    private:
        friend class StudyWorker;
        explicit Task(StudyWorker& worker)
            : worker_(worker)
        { }
        StudyWorker& worker_;
        std::atomic<bool> stop_ { false };
    };
    using Job = std::function<void(Task&)>;

    explicit StudyWorker(QObject* parent = nullptr);
    // Stops a job that still runs and waits for it; no signal follows.
    ~StudyWorker() override;

    // Starts job on its own thread; false when a job runs already. When the
    // system gives no thread, the job fails (Failure says so) and finished
    // follows as for any job.
    bool Start(Job job);
    // Asks the running job to stop at its next look.
    void Stop();
    bool Running() const { return thread_ != nullptr; }
    // What the last job threw, empty when it returned.
    QString Failure() const { return failure_; }

signals:
    // The latest report, and again each second while the job runs so that
    // the time since its start goes on.
    void progressed(const StudyProgress& progress);
    // The job has returned (or thrown); its last report came before this.
    // stopped: Stop() was asked.
    void finished(bool stopped);

private:
    void Deliver(bool always);
    void Ended();

    Task task_ { *this };
    QThread* thread_ = nullptr;
    QString failure_;
    QElapsedTimer clock_;
    QTimer ticker_;
    std::mutex mutex_; // guards latest_ and pending_
    StudyProgress latest_;
    bool pending_ = false;
};
