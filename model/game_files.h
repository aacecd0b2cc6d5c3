// SPDX-License-Identifier: MIT
// How the game reaches "countries.txt" and "transmis.txt", and the system calls that write the export.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include "game_state.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane {

// The system calls that write "transmis.txt", one function each, so that tests can make any
// of them fail as the system would. Each returns what the call returns and sets errno as it
// does; by default, each makes the call.
class FileCalls {
public:
    virtual ~FileCalls() = default;
    virtual int lstat(const char* name, struct stat& status);
    virtual int stat(const char* name, struct stat& status);
    // access(2) for the effective user, as open and rename judge.
    virtual int access(const char* name, int mode);
    virtual int open(const char* name, int flags, mode_t mode);
    virtual ssize_t write(int fd, const void* bytes, std::size_t count);
    virtual int fchmod(int fd, mode_t mode);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int unlink(const char* name);
};

// Writes bytes as the whole of "transmis.txt" in the current directory. Where that name is
// absent, or a regular file with no other name whose owner and group a new file would get, in
// a folder this user may write, the bytes go to a new file beside it, which takes its mode and
// replaces it only once complete, synced and closed: a reader never sees a partial file, and
// after any failure the old file is still there, byte for byte, and the new one is gone. A file
// this user may not write is refused, not replaced. Anything else of that name (a FIFO, a link,
// a device, another's file) is written in place. Raises GameError with the file failure's message.
void write_breakdown_file(std::string_view bytes);
// The same through the given calls.
void write_breakdown_file(std::string_view bytes, FileCalls& calls);

// Where a game reads "countries.txt" and writes "transmis.txt": those of the current directory
// unless tests or fuzzers attach others. The two operations go through plain function pointers
// rather than virtual functions: with no descriptor left, the sanitizers cannot check an
// object's dynamic type, and the game must still report the failure the system gives.
class GameFiles {
public:
    // Replaces countries_datas by the figures of "countries.txt"; raises GameError on a failure.
    void load_country_data(GameState& state) { load_(*this, state); }
    // Writes bytes as the whole of "transmis.txt", replacing any file of that name.
    void write_breakdown(std::string_view bytes) { write_(*this, bytes); }

protected:
    using Load = void (*)(GameFiles& self, GameState& state);
    using Write = void (*)(GameFiles& self, std::string_view bytes);
    GameFiles(Load load, Write write) : load_(load), write_(write) {}
    GameFiles(const GameFiles&) = default;
    GameFiles& operator=(const GameFiles&) = default;
    ~GameFiles() = default;

private:
    Load load_;
    Write write_;
};

// The files of the current directory, shared by every game that has no others attached.
GameFiles& current_directory_files();

// Files held in memory: the country data is read from `country_data`, and every export's
// bytes land in `breakdown`.
class MemoryFiles final : public GameFiles {
public:
    MemoryFiles();

    std::string_view country_data;
    std::string breakdown;
};

} // namespace quorvane
