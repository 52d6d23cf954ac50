#pragma once
// A field scan of the window solved by quorvane-calc, the one installed
// beside the window's program: started through QProcess in a folder of its
// own (the layout as a pattern file, the rows file), with the words a user
// would type for the same scan (scan_command_line.h), so that its rows are
// the command line's bytes and its positions are solved side by side by the
// command line's worker processes. The rows are read as they are written
// (scan_rows_tail.h), on the window's thread without waiting: the process
// and the file are looked at when the event loop comes round.

#include "study/scan_plan.h"
#include "study/scan_rows_tail.h"

#include <QFile>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

class QTemporaryDir;

class ScanProcess : public QObject {
    Q_OBJECT
public:
    explicit ScanProcess(QObject* parent = nullptr);
    // A scan still running is killed with its workers, and waited for.
    ~ScanProcess() override;

    // quorvane-calc beside the window's program, as the package installs
    // them; else, in the build tree, the one built with the window.
    static QString Program();

    // Starts the scan of layout (written as the pattern file request.file
    // names) in a new folder; false with Failure() saying why when its files
    // cannot be written or the program cannot be started. The folder of the
    // scan before goes.
    bool Start(const PatternGridData& layout, const ScanRequest& request);
    // Runs the last scan again with --resume: its complete rows are kept
    // and the rest computed. False as Start, or when there is none.
    bool Resume();
    // Ends the process and its workers; the rows written stay.
    void Stop();
    // The folder and the rows go (another layout has been loaded).
    void Forget();

    bool Running() const { return process_ != nullptr; }
    // A scan has ended without all its rows, and its folder is kept.
    bool Resumable() const;
    qint64 ProcessId() const { return process_ ? process_->processId() : 0; }
    QString RowsPath() const;

    // The rows file's header and rows as far as read (the rows of the
    // file, kept ones first, in its order).
    const std::optional<ScanHeader>& Header() const { return tail_.Header(); }
    const std::vector<ScanRow>& Rows() const { return rows_; }

    enum class Ending { Complete, Stopped, Failed };
    // How the last run ended, and for a failure the reason: the program's
    // last words on its standard error, or how it ended without any.
    Ending LastEnding() const { return ending_; }
    const QString& Failure() const { return failure_; }

signals:
    // The header or rows have come since the last signal.
    void rowsArrived();
    // The process has ended and every complete row of its file is read.
    void ended();

private:
    bool Launch();
    void ReadRows();
    void Finished(int exitCode, QProcess::ExitStatus status);
    void TakeStandardError();
    void SignalGroup(int signal);

    std::unique_ptr<QTemporaryDir> folder_;
    ScanRequest request_;
    QProcess* process_ = nullptr;
    QTimer poll_;
    QTimer killAfter_; // a process that does not end when asked is killed
    QFile rowsFile_;
    ScanRowsTail tail_;
    std::vector<ScanRow> rows_;
    QByteArray standardError_; // its end, to the last complete line and after
    bool stopAsked_ = false;
    Ending ending_ = Ending::Complete;
    QString failure_;
};
