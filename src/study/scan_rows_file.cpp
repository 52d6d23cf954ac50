#include "study/scan_rows_file.h"

#include "output/json_line.h"
#include "output/output_target.h"
#include "output/removal_on_signal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <istream>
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

// An open file read from its start, without moving its offset: the file a
// scan has locked, not whatever its name leads to by then.
class OpenFileReader : public std::streambuf {
public:
    explicit OpenFileReader(int fd)
        : fd_(fd)
    { }
    int Error() const { return error_; }

private:
    int_type underflow() override
    {
        ssize_t got = 0;
        while ((got = pread(fd_, buffer_.data(), buffer_.size(), offset_)) < 0 && errno == EINTR) {
        }
        if (got <= 0) {
            error_ = got < 0 ? errno : 0;
            return traits_type::eof();
        }
        offset_ += got;
        setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
        return traits_type::to_int_type(buffer_[0]);
    }

    int fd_;
    off_t offset_ = 0;
    int error_ = 0;
    std::array<char, 1 << 16> buffer_ {};
};

// size bytes of an open file from start (fewer if it is shorter).
std::string Bytes(int fd, std::size_t size, std::size_t start = 0)
{
    std::string bytes(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        const ssize_t read
            = pread(fd, bytes.data() + got, size - got, static_cast<off_t>(start + got));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        got += static_cast<std::size_t>(read);
    }
    bytes.resize(got);
    return bytes;
}

// How many bytes of the header line the scan knows before its solves: up to
// its first solved figure (the whole line for a scan without field solves).
std::size_t KnownBeforeSolves(const ScanHeader& header, const std::string& line)
{
    if (!header.capacitance)
        return line.size();
    ScanHeader solved = header;
    ScanFieldHeader& field = *solved.capacitance;
    field.cm0 += 1.0;
    field.cp += 1.0;
    field.cm0Error += 1.0;
    field.cpError += 1.0;
    for (int& nodes : field.mesh.nodes)
        ++nodes;
    field.mesh.smallestStepMm += 1.0;
    field.mesh.largestStepMm += 1.0;
    const std::string other = HeaderLine(solved);
    return static_cast<std::size_t>(
        std::mismatch(line.begin(), line.end(), other.begin(), other.end()).first - line.begin());
}

// Whether a line cut off at the end of a rows file is the start of a line
// its study writes (a row, or a line study's last line): what a study killed
// while writing it leaves. Text added to the file by other hands is not,
// and a resume would cut it away.
bool IsStartOfALine(const std::string& start, const std::vector<std::string_view>& lines)
{
    for (const std::string_view line : lines) {
        const std::size_t compared = std::min(start.size(), line.size());
        if (start.compare(0, compared, line.substr(0, compared)) == 0)
            return true;
    }
    return false;
}

// What a file that is not a regular one is, for the message.
std::string KindOfFile(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO or pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

std::string Located(const std::string& path, const ScanRowsError& error)
{
    return path + ":" + std::to_string(error.line) + ": " + error.message;
}

// Compares device and inode, so it tells whether the name still leads to the very file that fd
// holds, whatever the contents. A name that no longer exists counts as different.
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

// A scan's rows as ScanRowsFile reads and writes them.
class ScanRowsContent : public RowsFileContent {
public:
    explicit ScanRowsContent(const ScanHeader& header)
        : header_(header)
    { }
    std::string HeaderLine() const override { return ::HeaderLine(header_); }
    std::size_t KnownBeforeSolves(const std::string& line) const override
    {
        return ::KnownBeforeSolves(header_, line);
    }
    Earlier ReadEarlier(std::istream& in, const std::string& path) override
    {
        using Kind = ScanRowsFileProblem::Kind;
        auto read = ReadScanRows(in);
        if (auto* error = std::get_if<ScanRowsError>(&read))
            return std::move(*error);
        ScanRowsText& earlier = std::get<ScanRowsText>(read);
        if (const auto difference = header_.OtherBuild(earlier.header))
            return ScanRowsFileProblem { Kind::AnotherBuild,
                path + ": " + AnotherBuildMessage(*difference, "the file", "this build") };
        if (!earlier.header.SameShardOf(header_))
            return ScanRowsFileProblem { Kind::AnotherScan,
                path + ": holds the rows of another scan" };
        kept = std::move(earlier.rows);
        return EarlierRows { earlier.rowsEnd, earlier.cutOffLine, earlier.cutOffStart };
    }
    std::vector<std::string_view> LineStarts() const override
    {
        return { "{\"index\": ", "{\"linearity\": " };
    }

    std::vector<ScanRow> kept;

private:
    const ScanHeader& header_;
};

} // namespace

std::string AnotherBuildMessage(
    const BuildDifference& difference, const std::string& theirs, const std::string& mine)
{
    return "holds the rows of another build: " + difference.key + " " + difference.theirs + " in "
        + theirs + ", " + difference.mine + " in " + mine;
}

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
    ScanRowsContent content(header);
    auto opened = Open(path, content, resume);
    if (auto* file = std::get_if<std::unique_ptr<ScanRowsFile>>(&opened))
        (*file)->kept_ = std::move(content.kept);
    return opened;
}

std::variant<std::unique_ptr<ScanRowsFile>, ScanRowsFileProblem> ScanRowsFile::Open(
    const std::string& path, RowsFileContent& content, bool resume)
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
    // The open never waits (a FIFO without a writer would keep it waiting for
    // ever).
    for (int attempt = 0;; ++attempt) {
        if (file->lockFd_ >= 0)
            close(file->lockFd_);
        file->lockFd_ = open(written.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        file->created_ = file->lockFd_ >= 0;
        if (!file->created_ && errno == EEXIST)
            file->lockFd_ = open(written.c_str(),
                (resume ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC | target.NoFollow());
        if (file->lockFd_ < 0)
            return Problem(Kind::CannotWrite, path + ": " + std::strerror(errno));
        struct stat opened { };
        if (fstat(file->lockFd_, &opened) != 0)
            return Problem(Kind::CannotWrite, path + ": " + std::strerror(errno));
        if (!S_ISREG(opened.st_mode)) {
            if (resume)
                return Problem(Kind::NotRows,
                    path + ": is " + KindOfFile(opened.st_mode)
                        + "; --resume goes on from a regular rows file");
            // Written in place as the rows come (AtomicFile), unlocked: a
            // stream has no rows to guard, and holding it open here would
            // make this process a reader of its own output.
            close(file->lockFd_);
            file->lockFd_ = -1;
            break;
        }
        if (fcntl(file->lockFd_, F_SETFL, fcntl(file->lockFd_, F_GETFL) & ~O_NONBLOCK) != 0)
            return Problem(Kind::CannotWrite, path + ": " + std::strerror(errno));
        if (flock(file->lockFd_, LOCK_EX | LOCK_NB) != 0)
            return Problem(errno == EWOULDBLOCK ? Kind::Locked : Kind::CannotWrite,
                path + ": "
                    + (errno == EWOULDBLOCK ? "another " + content.Study() + " is writing this file"
                                            : std::strerror(errno)));
        if (Same(file->lockFd_, written))
            break;
        if (attempt == 3)
            return Problem(
                Kind::Locked, path + ": another " + content.Study() + " keeps replacing this file");
    }
    // A signal that ends the scan removes the file it made, while empty.
    if (file->created_)
        RemoveOnSignalIfEmpty(written.c_str(), file->lockFd_);

    if (resume) {
        if (const auto problem = file->CheckEarlier(content))
            return *problem;
        return file;
    }
    file->anew_.emplace(written);
    if (!file->anew_->Open())
        return Problem(Kind::CannotWrite, path + ": " + file->anew_->Reason());
    return file;
}

std::optional<ScanRowsFileProblem> ScanRowsFile::CheckEarlier(RowsFileContent& content)
{
    using Kind = ScanRowsFileProblem::Kind;
    OpenFileReader reader(lockFd_);
    std::istream in(&reader);
    auto read = content.ReadEarlier(in, path_);
    if (reader.Error() != 0)
        return Problem(Kind::CannotRead, path_ + ": " + std::strerror(reader.Error()));
    if (auto* problem = std::get_if<ScanRowsFileProblem>(&read))
        return std::move(*problem);
    if (const auto* error = std::get_if<ScanRowsError>(&read)) {
        if (!error->noHeader)
            return Problem(Kind::CannotRead, Located(path_, *error));
        // No complete header: the start of this study's header, as a study
        // killed while writing it leaves it, or nothing, is started afresh;
        // anything else is not a rows file and stays as it is. The part of
        // the header that only the solves tell is checked by Start.
        struct stat opened { };
        if (fstat(lockFd_, &opened) != 0)
            return Problem(Kind::CannotRead, path_ + ": " + std::strerror(errno));
        headerStart_ = static_cast<std::size_t>(opened.st_size);
        const std::string line = content.HeaderLine();
        if (!IsStartOf(line, content.KnownBeforeSolves(line)))
            return Problem(Kind::NotRows,
                path_ + ": is not a rows file (it holds no " + content.Study()
                    + " header); it is left as it is");
        return std::nullopt;
    }
    const EarlierRows& earlier = std::get<EarlierRows>(read);
    if (earlier.cutOffLine
        && !IsStartOfALine(Bytes(lockFd_, 16, earlier.cutOffStart), content.LineStarts()))
        return Problem(Kind::NotRows,
            path_ + ":" + std::to_string(*earlier.cutOffLine)
                + ": ends in text that is not a row; it is left as it is");
    rowsEnd_ = earlier.rowsEnd;
    return std::nullopt;
}

// Whether the file's headerStart_ bytes are the start of headerLine, as far
// as its first known bytes tell (all of them: the line is complete).
bool ScanRowsFile::IsStartOf(const std::string& headerLine, std::size_t known) const
{
    if (known == headerLine.size() && headerStart_ >= headerLine.size())
        return false;
    const std::size_t compared = std::min(headerStart_, known);
    return Bytes(lockFd_, compared) == std::string_view(headerLine).substr(0, compared);
}

std::optional<ScanRowsFileProblem> ScanRowsFile::Start(const ScanHeader& header)
{
    return Start(ScanRowsContent(header));
}

std::optional<ScanRowsFileProblem> ScanRowsFile::Start(const RowsFileContent& content)
{
    using Kind = ScanRowsFileProblem::Kind;
    const std::string line = content.HeaderLine();
    if (anew_) {
        if (!Write(line))
            return Problem(Kind::CannotWrite, Error());
        return std::nullopt;
    }
    if (!rowsEnd_ && !IsStartOf(line, line.size()))
        return Problem(Kind::NotRows,
            path_ + ": holds the start of another " + content.Study()
                + "'s header; it is left as it is");
    // Resumed: cut whatever follows the last complete row, or everything when
    // no header was complete.
    const std::size_t keep = rowsEnd_.value_or(0);
    if (ftruncate(lockFd_, static_cast<off_t>(keep)) != 0 || lseek(lockFd_, 0, SEEK_END) < 0)
        return Problem(Kind::CannotWrite, path_ + ": " + std::strerror(errno));
    if (!rowsEnd_ && !Write(line))
        return Problem(Kind::CannotWrite, Error());
    return std::nullopt;
}

ScanRowsFile::~ScanRowsFile()
{
    // A scan that failed removes the file it made to lock while it is still
    // empty (a new scan's rows are in its temporary, which goes with anew_).
    struct stat opened { };
    if (!finished_ && created_ && lockFd_ >= 0 && Same(lockFd_, written_)
        && fstat(lockFd_, &opened) == 0 && opened.st_size == 0)
        unlink(written_.c_str());
    if (created_)
        KeepOnSignal(written_.c_str());
    if (lockFd_ >= 0)
        close(lockFd_);
}

bool ScanRowsFile::Write(const std::string& line)
{
    // After a failed write no later line is tried, so no row can land behind a torn one.
    if (!error_.empty())
        return false;
    if (anew_) {
        if (!anew_->Write(line))
            error_ = path_ + ": " + anew_->Reason();
        return error_.empty();
    }
    // write may take only part of the line: if 50 of 120 bytes go out, the next round sends the
    // other 70. An interrupted call is repeated, and a count of zero is reported as a full disk
    // rather than retried forever.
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
    // A new scan's rows take the file's name only here; a resumed scan's are already in the file
    // and are flushed to the disk.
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
