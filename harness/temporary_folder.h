// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

// A fresh folder under the system's temporary folder, removed with all its content when this
// object goes.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const char* prefix = "quorvane");
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
