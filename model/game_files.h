// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quorvane {

// The bytes of a file being read, block by block.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Fills buffer with up to capacity bytes and returns how many; 0 only at the end.
    // Raises GameError with the file failure's message.
    virtual std::size_t read(unsigned char* buffer, std::size_t capacity) = 0;
    // Releases the file; raises GameError when the system reports a failure.
    virtual void close() = 0;
};

// Bytes held in memory, read as a file would be.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::size_t read(unsigned char* buffer, std::size_t capacity) override;
    void close() override {}

private:
    std::string_view bytes_;
};

// The two text files of the game: "countries.txt", read at every new game, and
// "transmis.txt", written by the export.
class GameFiles {
public:
    virtual ~GameFiles() = default;
    // Opens "countries.txt"; raises GameError when it cannot be opened.
    virtual std::unique_ptr<ByteSource> open_country_data() = 0;
    // Creates "transmis.txt", replacing any file of that name, and writes bytes into it.
    virtual void write_breakdown(std::string_view bytes) = 0;
};

// The files of the current directory, by bare name: what the game uses.
class DirectoryFiles final : public GameFiles {
public:
    std::unique_ptr<ByteSource> open_country_data() override;
    void write_breakdown(std::string_view bytes) override;
};

// Files held in memory, for tests and fuzzers: the country data is read from `country_data`,
// and every export's bytes land in `breakdown`.
class MemoryFiles final : public GameFiles {
public:
    std::unique_ptr<ByteSource> open_country_data() override;
    void write_breakdown(std::string_view bytes) override { breakdown.assign(bytes); }

    std::string_view country_data;
    std::string breakdown;
};

} // namespace quorvane
