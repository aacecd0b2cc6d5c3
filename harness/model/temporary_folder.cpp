// SPDX-License-Identifier: MIT
// Making and removing a fresh temporary folder.
#include "temporary_folder.h"

#include <cerrno>
#include <cstdlib> // mkdtemp
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

TemporaryFolder::TemporaryFolder(const char* prefix, Current current)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp overwrites the six X's in place, so pattern must be a writable string; afterwards it
    // holds the created folder's name.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    path_ = pattern;
    if (current == Current::yes) {
        // Saved before the move; left empty when the folder isn't made current, which tells the
        // destructor there is nothing to restore.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
}

TemporaryFolder::~TemporaryFolder()
{
    // The error_code overloads keep filesystem failures from throwing out of the destructor.
    std::error_code ignored;
    if (!previous_.empty())
        std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void TemporaryFolder::write(const std::filesystem::path& name, std::string_view bytes) const
{
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream failed, so this one test after flushing catches
    // those too.
    if (!out.flush())
        throw std::runtime_error("cannot write " + (path_ / name).string());
}

std::string TemporaryFolder::read(const std::filesystem::path& name) const
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
