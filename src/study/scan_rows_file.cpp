#include "study/scan_rows_file.h"

#include "output/json_line.h"
#include "output/output_target.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

std::string HeaderLine(const ScanHeader& header)
{
    return JsonLine(HeaderJson(header)) + "\n";
}

std::string RowLine(const ScanRow& row)
{
    return JsonLine(RowJson(row)) + "\n";
}

std::string LinearityLine(const LinearitySummary& summary, std::optional<double> pitchMm)
{
    return JsonLine(LinearityJson(summary, pitchMm)) + "\n";
}

namespace {

std::variant<ScanRowsText, ScanRowsError> ReadStream(const std::string& path, bool& opened)
{
    std::ifstream in(path, std::ios::binary);
    opened = static_cast<bool>(in);
    return opened ? ReadScanRows(in) : ScanRowsError { 0, "cannot be read" };
}

std::string Located(const std::string& path, const ScanRowsError& error)
{
    return path + ":" + std::to_string(error.line) + ": " + error.message;
}

bool Same(int fd, const std::string& path)
{
    struct stat open {
    }, named {};
    return fstat(fd, &open) == 0 && stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
}

ScanRowsFileProblem Problem(ScanRowsFileProblem::Kind kind, const std::string& message)
{
    return { kind, message };
}

} // namespace

std::variant<ScanRowsText, std::string> ReadScanRowsFile(const std::string& path)
{
    bool opened = false;
    auto read = ReadStream(path, opened);
    if (!opened)
        return path + ": " + std::strerror(errno);
    if (const auto* error = std::get_if<ScanRowsError>(&read))
        return Located(path, *error);
    return std::get<ScanRowsText>(std::move(read));
}

std::variant<std::unique_ptr<ScanRowsFile>, ScanRowsFileProblem> ScanRowsFile::Open(
    const std::string& path, const ScanHeader& header, bool resume)
{
    using Kind = ScanRowsFileProblem::Kind;
    std::unique_ptr<ScanRowsFile> file(new ScanRowsFile);
    file->path_ = path;
    // The file the name leads to, its links followed as every output's are;
    // from here on no link is followed.
    const OutputTarget target = FindOutputTarget(path);
    if (!target.refusal.empty())
        return Problem(Kind::CannotWrite, path + ": " + target.refusal);
    file->written_ = target.path;
    const std::string& written = file->written_;
    // Lock that file. Another scan that replaced it between the open and the
    // lock leaves this one holding a file no longer named so: then open again.
    for (int attempt = 0;; ++attempt) {
        if (file->lockFd_ >= 0)
            close(file->lockFd_);
        file->lockFd_ = open(written.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        file->created_ = file->lockFd_ >= 0;
        if (!file->created_ && errno == EEXIST)
            file->lockFd_ = open(
                written.c_str(), (resume ? O_RDWR : O_RDONLY) | O_CLOEXEC | target.NoFollow());
        if (file->lockFd_ < 0)
            return Problem(Kind::CannotWrite, path + ": " + std::strerror(errno));
        if (flock(file->lockFd_, LOCK_EX | LOCK_NB) != 0)
            return Problem(errno == EWOULDBLOCK ? Kind::Locked : Kind::CannotWrite,
                path + ": "
                    + (errno == EWOULDBLOCK ? std::string("another scan is writing this file")
                                            : std::strerror(errno)));
        if (Same(file->lockFd_, written))
            break;
        if (attempt == 3)
            return Problem(Kind::Locked, path + ": another scan keeps replacing this file");
    }

    std::optional<ScanRowsText> earlier;
    if (resume) {
        bool opened = false;
        auto read = ReadStream(written, opened);
        if (!opened)
            return Problem(Kind::CannotRead, path + ": " + std::strerror(errno));
        if (const auto* error = std::get_if<ScanRowsError>(&read)) {
            if (!error->noHeader)
                return Problem(Kind::CannotRead, Located(path, *error));
        } else {
            earlier = std::get<ScanRowsText>(std::move(read));
            if (!earlier->header.SameShardOf(header))
                return Problem(Kind::AnotherScan, path + ": holds the rows of another scan");
        }
    }

    if (!resume) {
        file->anew_.emplace(written);
        if (!file->anew_->Open())
            return Problem(Kind::CannotWrite, path + ": " + file->anew_->Reason());
        if (!file->Write(HeaderLine(header)))
            return Problem(Kind::CannotWrite, file->Error());
        return file;
    }
    // Resumed: cut whatever follows the last complete row, or everything when
    // no header was complete.
    const std::size_t keep = earlier ? earlier->rowsEnd : 0;
    if (ftruncate(file->lockFd_, static_cast<off_t>(keep)) != 0
        || lseek(file->lockFd_, 0, SEEK_END) < 0)
        return Problem(Kind::CannotWrite, path + ": " + std::strerror(errno));
    if (earlier)
        file->kept_ = std::move(earlier->rows);
    else if (!file->Write(HeaderLine(header)))
        return Problem(Kind::CannotWrite, file->Error());
    return file;
}

ScanRowsFile::~ScanRowsFile()
{
    // A new scan that failed removes the empty file it made to lock; its
    // temporary file goes with anew_.
    if (!finished_ && created_ && anew_ && lockFd_ >= 0 && Same(lockFd_, written_))
        unlink(written_.c_str());
    if (lockFd_ >= 0)
        close(lockFd_);
}

bool ScanRowsFile::Write(const std::string& line)
{
    if (!error_.empty())
        return false;
    if (anew_) {
        if (!anew_->Write(line))
            error_ = path_ + ": " + anew_->Reason();
        return error_.empty();
    }
    std::string_view rest = line;
    while (!rest.empty()) {
        const ssize_t written = write(lockFd_, rest.data(), rest.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error_ = path_ + ": " + std::strerror(written < 0 ? errno : ENOSPC);
            return false;
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool ScanRowsFile::Finish()
{
    if (!error_.empty())
        return false;
    if (anew_) {
        if (!anew_->Commit())
            error_ = path_ + ": " + anew_->Reason();
    } else if (fsync(lockFd_) != 0) {
        error_ = path_ + ": " + std::strerror(errno);
    }
    finished_ = error_.empty();
    return finished_;
}

const std::string& ScanRowsFile::Error() const
{
    return error_;
}
