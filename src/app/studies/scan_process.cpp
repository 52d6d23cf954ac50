#include "app/studies/scan_process.h"

#include "pattern/pattern_file.h"
#include "study/scan_command_line.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

const QString RowsName = QStringLiteral("rows.jsonl");

// The rows are looked for this often while the scan runs: a position takes
// a second or more, and a look reads only what came since the last.
constexpr int PollMilliseconds = 100;
// How long a process asked to end may take before it is killed.
constexpr int EndMilliseconds = 5000;
// What is kept of the program's standard error: its last line is what is
// said of a failure.
constexpr qsizetype KeptErrorBytes = 16 * 1024;

// The last line of text with anything in it.
QString LastLine(const QByteArray& text)
{
    const QList<QByteArray> lines = text.split('\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line)
        if (!line->trimmed().isEmpty())
            return QString::fromUtf8(line->trimmed());
    return {};
}

} // namespace

ScanProcess::ScanProcess(QObject* parent)
    : QObject(parent)
{
    poll_.setInterval(PollMilliseconds);
    connect(&poll_, &QTimer::timeout, this, &ScanProcess::ReadRows);
    killAfter_.setSingleShot(true);
    killAfter_.setInterval(EndMilliseconds);
    connect(&killAfter_, &QTimer::timeout, this, [this] { SignalGroup(SIGKILL); });
}

ScanProcess::~ScanProcess()
{
    if (process_) {
        process_->disconnect(this);
        SignalGroup(SIGKILL);
        process_->waitForFinished(-1);
        delete process_;
    }
}

QString ScanProcess::Program()
{
    const QString beside
        = QCoreApplication::applicationDirPath() + QStringLiteral("/quorvane-calc");
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStringLiteral(QUORVANE_BUILD_TREE_CALC);
}

bool ScanProcess::Start(const PatternGridData& layout, const ScanRequest& request)
{
    if (process_)
        return false;
    Forget();
    request_ = request;
    folder_ = std::make_unique<QTemporaryDir>();
    if (!folder_->isValid()) {
        failure_ = QStringLiteral("no folder could be made for the scan's files: ")
            + folder_->errorString();
        folder_.reset();
        return false;
    }
    QSaveFile pattern(folder_->filePath(QString::fromStdString(request.file)));
    const std::string text = FormatPatternFile(layout);
    if (!pattern.open(QIODevice::WriteOnly)
        || pattern.write(text.data(), static_cast<qint64>(text.size()))
            != static_cast<qint64>(text.size())
        || !pattern.commit()) {
        failure_ = pattern.fileName() + QStringLiteral(": ") + pattern.errorString();
        folder_.reset();
        return false;
    }
    return Launch();
}

bool ScanProcess::Resume()
{
    if (process_ || !Resumable())
        return false;
    return Launch();
}

bool ScanProcess::Resumable() const
{
    return folder_ && !process_ && ending_ != Ending::Complete;
}

void ScanProcess::Forget()
{
    if (process_)
        return;
    folder_.reset();
    tail_ = {};
    rows_.clear();
    ending_ = Ending::Complete;
    failure_.clear();
}

QString ScanProcess::RowsPath() const
{
    return folder_ ? folder_->filePath(RowsName) : QString();
}

bool ScanProcess::Launch()
{
    // Read from the start each time: a resumed run keeps the complete rows
    // and cuts what follows them.
    tail_ = {};
    rows_.clear();
    rowsFile_.close();
    rowsFile_.setFileName(RowsPath());
    standardError_.clear();
    stopAsked_ = false;
    failure_.clear();
    ending_ = Ending::Failed;

    // --resume from the first run on: a new --out file would be put in
    // place only once complete, a resumed one is appended to row by row,
    // which is what is read here as it comes (its rows are the same bytes).
    const std::vector<std::string> words = ScanCommandLine(request_,
        { .patternFile = request_.file, .rowsFile = RowsName.toStdString(), .resume = true });
    QStringList arguments;
    for (const std::string& word : words)
        arguments << QString::fromStdString(word);

    process_ = new QProcess(this);
    process_->setProgram(Program());
    process_->setArguments(arguments);
    process_->setWorkingDirectory(folder_->path());
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->setStandardOutputFile(QProcess::nullDevice());
    // A group of its own, so that stopping it reaches its workers too; and
    // ended if the window goes without stopping it (killed, crashed), as its
    // workers end with it.
    const pid_t window = getpid();
    process_->setChildProcessModifier([window] {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != window)
            _exit(1);
    });
    connect(process_, &QProcess::readyReadStandardError, this, &ScanProcess::TakeStandardError);
    connect(process_, &QProcess::finished, this, &ScanProcess::Finished);
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        failure_ = process_->program() + QStringLiteral(": ") + process_->errorString();
        process_->deleteLater();
        process_ = nullptr;
        poll_.stop();
        emit ended();
    });
    poll_.start();
    // A program that cannot be started is said by errorOccurred, at once or
    // later, which stops the polling.
    process_->start();
    return true;
}

void ScanProcess::Stop()
{
    if (!process_ || stopAsked_)
        return;
    stopAsked_ = true;
    SignalGroup(SIGTERM);
    killAfter_.start();
}

void ScanProcess::SignalGroup(int signal)
{
    const qint64 pid = process_ ? process_->processId() : 0;
    if (pid <= 0)
        return;
    // The group may not be made yet if it has only just been forked: then
    // the process itself, whose workers die with it.
    if (::kill(static_cast<pid_t>(-pid), signal) != 0)
        ::kill(static_cast<pid_t>(pid), signal);
}

void ScanProcess::ReadRows()
{
    if (!rowsFile_.isOpen() && !rowsFile_.open(QIODevice::ReadOnly))
        return; // not made yet
    const QByteArray bytes = rowsFile_.readAll();
    if (bytes.isEmpty() || !tail_.Feed(std::string_view(bytes.constData(), bytes.size()))) {
        if (!tail_.Error().empty() && process_ && !stopAsked_) {
            failure_ = RowsPath() + QStringLiteral(":") + QString::fromStdString(tail_.Error());
            stopAsked_ = true; // not a stop of the user's: the failure stays
            SignalGroup(SIGKILL);
        }
        return;
    }
    std::vector<ScanRow> rows = tail_.TakeRows();
    rows_.insert(
        rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    if (tail_.Header())
        emit rowsArrived();
}

void ScanProcess::TakeStandardError()
{
    standardError_ += process_->readAllStandardError();
    if (standardError_.size() > KeptErrorBytes)
        standardError_ = standardError_.right(KeptErrorBytes);
}

void ScanProcess::Finished(int exitCode, QProcess::ExitStatus status)
{
    poll_.stop();
    killAfter_.stop();
    TakeStandardError();
    ReadRows();
    rowsFile_.close();
    const QString said = LastLine(standardError_);
    if (!failure_.isEmpty())
        ending_ = Ending::Failed; // its rows could not be read
    else if (status == QProcess::NormalExit && exitCode == 0)
        ending_ = Ending::Complete; // (also when the stop came as it ended)
    else if (stopAsked_)
        ending_ = Ending::Stopped;
    else {
        ending_ = Ending::Failed;
        if (!said.isEmpty())
            failure_ = said;
        else if (status == QProcess::CrashExit)
            failure_ = QStringLiteral("quorvane-calc was killed (%1)")
                           .arg(QString::fromLocal8Bit(strsignal(exitCode)));
        else
            failure_ = QStringLiteral("quorvane-calc ended with status %1").arg(exitCode);
    }
    process_->deleteLater();
    process_ = nullptr;
    emit ended();
}
