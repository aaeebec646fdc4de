#include "foundation/FileIO.h"

#include "foundation/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {
namespace {

constexpr std::string_view temporaryPrefix = ".%tmp-";
constexpr size_t temporaryRandomLength = 12;
constexpr std::string_view temporaryAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// As mkstemp, a name another writer took meanwhile is only a reason to draw again.
constexpr int temporaryAttempts = 100;

// Closes the descriptor it owns on every path out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool isOpen() const { return fd_ >= 0; }
    // Closes now, so a failed close (a late write error) can be reported.
    [[nodiscard]] Status close() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            return systemError(errno);
        return {};
    }

private:
    int fd_;
};

Status writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return systemError(errno);
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return {};
}

// Makes the rename itself durable; a folder that cannot be synced is not a failure of the write.
void syncFolder(const std::filesystem::path& folder) {
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.isOpen())
        ::fsync(fd.get());
}

Status writeAndSync(int fd, std::string_view bytes) {
    if (Status written = writeAll(fd, bytes); !written)
        return written;
    if (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0)
        return systemError(errno);
    return {};
}

std::string randomTemporaryName() {
    std::random_device random;
    std::uniform_int_distribution<size_t> pick(0, temporaryAlphabet.size() - 1);
    std::string name(temporaryPrefix);
    for (size_t i = 0; i < temporaryRandomLength; ++i)
        name += temporaryAlphabet[pick(random)];
    return name;
}

// Creates a new empty file under a temporary name in the folder and opens it for writing;
// returns the descriptor (-1 with errno set on failure) and sets `path` to the file's path.
int createTemporary(const std::filesystem::path& folder, std::string& path) {
    for (int attempt = 0; attempt < temporaryAttempts; ++attempt) {
        path = (folder / randomTemporaryName()).string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Writes the bytes to a new temporary file in the folder and closes it; on failure the file is
// gone. Returns its path.
Expected<std::string> writeTemporary(const std::filesystem::path& folder, std::string_view bytes) {
    std::string temporary;
    FileDescriptor fd(createTemporary(folder, temporary));
    if (!fd.isOpen())
        return systemError(errno);
    Status status = writeAndSync(fd.get(), bytes);
    if (status)
        status = fd.close();
    if (!status) {
        ::unlink(temporary.c_str());
        return status.error();
    }
    return temporary;
}

// link() fails with EEXIST instead of replacing, which rename() would do.
Expected<std::filesystem::path>
linkUnderFreeName(const std::string& temporary, const std::filesystem::path& folder,
                  const std::function<std::string(int number)>& nameFor) {
    for (int number = 1; number <= maximumNameNumber; ++number) {
        const std::filesystem::path candidate = folder / nameFor(number);
        if (::link(temporary.c_str(), candidate.c_str()) == 0)
            return candidate;
        if (errno != EEXIST)
            return systemError(errno);
    }
    return systemError(EEXIST);
}

} // namespace

Expected<std::string> readFile(const std::filesystem::path& path,
                               std::optional<std::uintmax_t> maxBytes) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.isOpen())
        return systemError(errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return systemError(errno);
    std::string bytes;
    const std::uintmax_t limit = maxBytes.value_or(std::numeric_limits<std::uintmax_t>::max());
    if (S_ISREG(info.st_mode)) {
        const auto size = static_cast<std::uintmax_t>(info.st_size);
        if (size > limit)
            return systemError(EFBIG);
        bytes.reserve(static_cast<size_t>(size));
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return systemError(errno);
        }
        if (count == 0)
            return bytes;
        bytes.append(buffer, static_cast<size_t>(count));
        // A file can hold more than its size said (it grew, or it is generated as it is read).
        if (bytes.size() > limit)
            return systemError(EFBIG);
    }
}

Status writeAtomically(const std::filesystem::path& path, std::string_view bytes,
                       const TemporaryCheck& check) {
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    auto temporary = writeTemporary(folder, bytes);
    if (!temporary)
        return temporary.error();
    if (Status checked = check ? check(*temporary) : Status{}; !checked) {
        ::unlink(temporary->c_str());
        return checked;
    }
    if (::rename(temporary->c_str(), path.c_str()) != 0) {
        Error error = systemError(errno);
        ::unlink(temporary->c_str());
        return error;
    }
    syncFolder(folder);
    return {};
}

Expected<std::filesystem::path> writeNewFile(const std::filesystem::path& folder,
                                             const std::function<std::string(int number)>& nameFor,
                                             std::string_view bytes) {
    auto temporary = writeTemporary(folder, bytes);
    if (!temporary)
        return temporary.error();
    auto linked = linkUnderFreeName(*temporary, folder, nameFor);
    ::unlink(temporary->c_str());
    if (linked)
        syncFolder(folder);
    return linked;
}

bool isTemporaryFileName(std::string_view name) {
    if (!name.starts_with(temporaryPrefix))
        return false;
    const std::string_view random = name.substr(temporaryPrefix.size());
    return random.size() == temporaryRandomLength &&
           std::all_of(random.begin(), random.end(),
                       [](char c) { return temporaryAlphabet.find(c) != std::string_view::npos; });
}

bool fileExists(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

Status removeFile(const std::filesystem::path& path) {
    if (::remove(path.c_str()) != 0)
        return systemError(errno);
    return {};
}

} // namespace foundation
