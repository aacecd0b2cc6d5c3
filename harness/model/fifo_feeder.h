// SPDX-License-Identifier: MIT
// A FIFO that a thread of the test feeds, endlessly or falling silent.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

// A FIFO that a thread of the test feeds as a program would: `first` at once, then, if
// `endless`, bytes that never make a line for as long as this object lives, else nothing while it
// keeps the FIFO open. It is opened for reading and writing, which waits for no partner, so that
// a reader never meets a FIFO without a writer.
class FifoFeeder {
public:
    FifoFeeder(const std::filesystem::path& fifo, std::string first, bool endless);
    ~FifoFeeder();
    FifoFeeder(const FifoFeeder&) = delete;
    FifoFeeder& operator=(const FifoFeeder&) = delete;

    bool opened() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::atomic<bool> stop_ = false;
    std::thread feed_;
};
