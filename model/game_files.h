// SPDX-License-Identifier: MIT
#pragma once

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

// Creates "transmis.txt" in the current directory, replacing any file of that name, and
// writes bytes into it.
void write_breakdown_file(std::string_view bytes);

// Other files for the two of the game, which tests and fuzzers attach in place of those of
// the current directory.
class GameFiles {
public:
    virtual ~GameFiles() = default;
    // Opens "countries.txt"; raises GameError when it cannot be opened.
    virtual std::unique_ptr<ByteSource> open_country_data() = 0;
    // Creates "transmis.txt", replacing any file of that name, and writes bytes into it.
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
