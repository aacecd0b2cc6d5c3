// SPDX-License-Identifier: MIT
// A fresh temporary folder, removed with its content when the object goes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// A fresh folder under the system's temporary folder, removed with all its content when this
// object goes.
class TemporaryFolder {
public:
    // Whether the folder is also the process's current directory while it lives: the game
    // opens its files by bare name.
    enum class Current { no, yes };

    explicit TemporaryFolder(const char* prefix = "quorvane", Current current = Current::no);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes a file in the folder, byte for byte, replacing one of that name.
    void write(const std::filesystem::path& name, std::string_view bytes) const;
    // The bytes of a file in the folder; empty when it cannot be read.
    std::string read(const std::filesystem::path& name) const;

private:
    std::filesystem::path path_;
    std::filesystem::path previous_; // the current directory to go back to, if it was changed
};
