// SPDX-License-Identifier: MIT
// The game's two files as the current folder holds them, and as memory holds them for tests.
#include "game_files.h"

#include "country_data_file.h"
#include "file_errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace quorvane {

namespace {

constexpr const char* breakdown_file_name = "transmis.txt";

} // namespace

namespace {

// The system's calls without virtual dispatch, for the game itself: with no descriptor left,
// the sanitizers cannot check an object's dynamic type.
struct SystemCalls {
    static int lstat(const char* name, struct stat& status) { return ::lstat(name, &status); }
    static int stat(const char* name, struct stat& status) { return ::stat(name, &status); }
    static int access(const char* name, int mode) { return ::faccessat(AT_FDCWD, name, mode, AT_EACCESS); }
    static int open(const char* name, int flags, mode_t mode) { return ::open(name, flags, mode); }
    static ssize_t write(int fd, const void* bytes, std::size_t count) { return ::write(fd, bytes, count); }
    static int fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
    static int fsync(int fd) { return ::fsync(fd); }
    static int close(int fd) { return ::close(fd); }
    static int rename(const char* from, const char* to) { return ::rename(from, to); }
    static int unlink(const char* name) { return ::unlink(name); }
};

} // namespace

int FileCalls::lstat(const char* name, struct stat& status) { return SystemCalls::lstat(name, status); }
int FileCalls::stat(const char* name, struct stat& status) { return SystemCalls::stat(name, status); }
int FileCalls::access(const char* name, int mode) { return SystemCalls::access(name, mode); }
int FileCalls::open(const char* name, int flags, mode_t mode) { return SystemCalls::open(name, flags, mode); }
ssize_t FileCalls::write(int fd, const void* bytes, std::size_t count) { return SystemCalls::write(fd, bytes, count); }
int FileCalls::fchmod(int fd, mode_t mode) { return SystemCalls::fchmod(fd, mode); }
int FileCalls::fsync(int fd) { return SystemCalls::fsync(fd); }
int FileCalls::close(int fd) { return SystemCalls::close(fd); }
int FileCalls::rename(const char* from, const char* to) { return SystemCalls::rename(from, to); }
int FileCalls::unlink(const char* name) { return SystemCalls::unlink(name); }

namespace {

// Writes all of bytes, going on after short writes; the system's error number, or 0.
template <class Calls>
int write_all(Calls& calls, int fd, std::string_view bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = calls.write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (count == 0)
            return EIO;
        written += static_cast<std::size_t>(count);
    }
    return 0;
}

// Linux releases the descriptor even when close fails, so it is never retried.
template <class Calls>
int close_file(Calls& calls, int fd)
{
    return calls.close(fd) != 0 && errno != EINTR ? errno : 0;
}

// The name truncated and written over, as for anything that is not a file of ours to replace.
// The descriptor is released before any failure is raised.
template <class Calls>
void write_in_place(std::string_view bytes, Calls& calls)
{
    const int fd = calls.open(breakdown_file_name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw file_error(errno);
    if (const int error_number = write_all(calls, fd, bytes); error_number != 0) {
        calls.close(fd);
        throw file_error(error_number);
    }
    if (const int error_number = close_file(calls, fd); error_number != 0)
        throw file_error(error_number);
}

enum class Replace { no, absent, existing };

// Whether the name may be replaced by renaming a new file over it without the replacement
// changing anything but the content: absent, or a regular file with this one name whose owner
// and group a new file in the folder would get, in a folder this user may write.
template <class Calls>
Replace how_to_replace(Calls& calls, struct stat& old)
{
    Replace how = Replace::no;
    if (calls.lstat(breakdown_file_name, old) != 0) {
        if (errno != ENOENT)
            return Replace::no;
        how = Replace::absent;
    } else if (S_ISREG(old.st_mode) && old.st_nlink == 1) {
        how = Replace::existing;
    } else {
        return Replace::no;
    }
    struct stat folder {};
    if (calls.access(".", W_OK | X_OK) != 0 || calls.stat(".", folder) != 0)
        return Replace::no;
    if (how == Replace::existing) {
        const gid_t new_group = (folder.st_mode & S_ISGID) != 0 ? folder.st_gid : ::getegid();
        if (old.st_uid != ::geteuid() || old.st_gid != new_group)
            return Replace::no;
    }
    return how;
}

// Raised with the new file removed and its descriptor, if still open, released.
template <class Calls>
[[noreturn]] void fail_new_file(Calls& calls, const char* name, int fd, int error_number)
{
    if (fd >= 0)
        calls.close(fd);
    calls.unlink(name);
    throw file_error(error_number);
}

template <class Calls>
void write_whole(std::string_view bytes, Calls& calls)
{
    struct stat old {};
    const Replace how = how_to_replace(calls, old);
    if (how == Replace::no) {
        write_in_place(bytes, calls);
        return;
    }
    if (how == Replace::existing) {
        // A file the user may not write is refused as it always was, not replaced. Non-blocking
        // and without following links, should the name have changed since it was looked at.
        const int probe = calls.open(breakdown_file_name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
        if (probe < 0)
            throw file_error(errno);
        if (const int error_number = close_file(calls, probe); error_number != 0)
            throw file_error(error_number);
    }

    // Hidden and unique to this process, so that no other program takes it for an export.
    char name[64];
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        std::snprintf(name, sizeof name, ".%s.%ld-%d.new", breakdown_file_name, static_cast<long>(::getpid()), attempt);
        fd = calls.open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 99))
            throw file_error(errno);
    }
    if (how == Replace::existing && calls.fchmod(fd, old.st_mode & 07777) != 0)
        fail_new_file(calls, name, fd, errno);
    if (const int error_number = write_all(calls, fd, bytes); error_number != 0)
        fail_new_file(calls, name, fd, error_number);
    while (calls.fsync(fd) != 0) {
        if (errno != EINTR)
            fail_new_file(calls, name, fd, errno);
    }
    if (const int error_number = close_file(calls, fd); error_number != 0)
        fail_new_file(calls, name, -1, error_number);
    if (calls.rename(name, breakdown_file_name) != 0)
        fail_new_file(calls, name, -1, errno);
}

} // namespace

void write_breakdown_file(std::string_view bytes)
{
    SystemCalls calls;
    write_whole(bytes, calls);
}

void write_breakdown_file(std::string_view bytes, FileCalls& calls) { write_whole(bytes, calls); }

namespace {

class DirectoryFiles final : public GameFiles {
public:
    DirectoryFiles() : GameFiles(load, write) {}

private:
    static void load(GameFiles& /*self*/, GameState& state) { quorvane::load_country_data(state); }
    static void write(GameFiles& /*self*/, std::string_view bytes) { write_breakdown_file(bytes); }
};

} // namespace

GameFiles& current_directory_files()
{
    static DirectoryFiles files;
    return files;
}

MemoryFiles::MemoryFiles()
    : GameFiles(
          [](GameFiles& self, GameState& state) {
              quorvane::load_country_data(state, static_cast<MemoryFiles&>(self).country_data);
          },
          [](GameFiles& self, std::string_view bytes) { static_cast<MemoryFiles&>(self).breakdown.assign(bytes); })
{
}

} // namespace quorvane
