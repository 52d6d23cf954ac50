#include "app/studies/study_worker.h"

#include "base/failure_text.h"

#include <QThread>
#include <exception>

QString ElapsedText(double seconds)
{
    const long whole = static_cast<long>(seconds);
    if (whole < 60)
        return QStringLiteral("%1 s").arg(whole);
    return QStringLiteral("%1 min %2 s").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

void StudyWorker::Task::Report(const StudyProgress& progress)
{
    {
        const std::lock_guard lock(worker_.mutex_);
        worker_.latest_ = progress;
        if (worker_.pending_)
            return;
        worker_.pending_ = true;
    }
    // Dropped with the worker if it is gone before the window takes it.
    QMetaObject::invokeMethod(
        &worker_, [worker = &worker_] { worker->Deliver(false); }, Qt::QueuedConnection);
}

StudyWorker::StudyWorker(QObject* parent)
    : QObject(parent)
{
    ticker_.setInterval(1000);
    connect(&ticker_, &QTimer::timeout, this, [this] { Deliver(true); });
}

StudyWorker::~StudyWorker()
{
    if (thread_) {
        task_.stop_ = true;
        thread_->wait();
        delete thread_;
    }
}

bool StudyWorker::Start(Job job)
{
    if (thread_)
        return false;
    task_.stop_ = false;
    failure_.clear();
    {
        const std::lock_guard lock(mutex_);
        latest_ = {};
        pending_ = false;
    }
    thread_ = QThread::create([this, job = std::move(job)] {
        try {
            job(task_);
        } catch (...) {
            failure_ = QString::fromStdString(FailureText(std::current_exception()));
        }
    });
    // Emitted on the job's thread: queued to this one.
    connect(thread_, &QThread::finished, this, &StudyWorker::Ended);
    clock_.start();
    ticker_.start();
    thread_->start();
    if (!thread_->isRunning() && !thread_->isFinished()) {
        // The system gave no thread (a process or memory limit): the study
        // ends at once with the reason, as any failed job does, and the
        // window goes on.
        failure_ = QStringLiteral("no thread could be started for it (a process or memory limit)");
        QMetaObject::invokeMethod(this, &StudyWorker::Ended, Qt::QueuedConnection);
    }
    return true;
}

void StudyWorker::Stop()
{
    task_.stop_ = true;
}

void StudyWorker::Deliver(bool always)
{
    StudyProgress progress;
    {
        const std::lock_guard lock(mutex_);
        if (!pending_ && !always)
            return;
        pending_ = false;
        progress = latest_;
    }
    progress.seconds = static_cast<double>(clock_.elapsed()) / 1000.0;
    emit progressed(progress);
}

void StudyWorker::Ended()
{
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    ticker_.stop();
    Deliver(false);
    emit finished(task_.stop_.load());
}
