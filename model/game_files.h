// SPDX-License-Identifier: MIT
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace quorvane {

// The bytes of a file being read, block by block.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The next block, valid until the next call; empty only at the end. Raises GameError with
    // the file failure's message.
    virtual std::span<const unsigned char> next_block() = 0;
    // Releases the file; raises GameError when the system reports a failure.
    virtual void close() = 0;
};

// Bytes held in memory, read as a file would be, in one block.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::span<const unsigned char> next_block() override
    {
        const std::span<const unsigned char> block(reinterpret_cast<const unsigned char*>(bytes_.data()),
                                                   bytes_.size());
        bytes_ = {};
        return block;
    }
    void close() override {}

private:
    std::string_view bytes_;
};

// "countries.txt" of the current directory, opened for reading: a source like ByteSource's,
// without virtual calls, since with no descriptor left the sanitizers cannot check an
// object's dynamic type.
class CountryDataFile {
public:
    CountryDataFile();
    ~CountryDataFile();
    CountryDataFile(const CountryDataFile&) = delete;
    CountryDataFile& operator=(const CountryDataFile&) = delete;
    std::span<const unsigned char> next_block();
    void close();

private:
    int fd_;
    // One fixed buffer, so that memory never grows with a line's length.
    unsigned char buffer_[64 * 1024];
};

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

// Where the game reads "countries.txt" and writes "transmis.txt", the two files it uses;
// tests, fuzzers and benchmarks attach other ones in place of those of the current directory.
class GameFiles {
public:
    virtual ~GameFiles() = default;
    // Opens "countries.txt"; raises GameError when it cannot be opened.
    virtual std::unique_ptr<ByteSource> open_country_data() = 0;
    // Writes bytes as the whole of "transmis.txt", replacing any file of that name.
    virtual void write_breakdown(std::string_view bytes) = 0;
};

// Files held in memory: the country data is read from `country_data`, and every export's
// bytes land in `breakdown`.
class MemoryFiles final : public GameFiles {
public:
    std::unique_ptr<ByteSource> open_country_data() override;
    void write_breakdown(std::string_view bytes) override { breakdown.assign(bytes); }

    std::string_view country_data;
    std::string breakdown;
};

} // namespace quorvane
