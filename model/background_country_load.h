// SPDX-License-Identifier: MIT
// The read of "countries.txt" on a thread of its own, which the caller can wait for and stop.
#pragma once

#include "game_state.h"

#include <chrono>
#include <memory>

namespace quorvane {

// A read of "countries.txt" from the current directory on a thread of its own, so that a caller
// that must keep answering (a window) can wait for it in steps and stop it. It reads into its own
// copy of the figures, handed back by finish: nothing is shared with the caller while it runs.
class BackgroundCountryLoad {
public:
    using Figures = decltype(GameState::countries_datas);
    // Whether the read may have a thread of its own; never, as where no thread can be started,
    // reads at once on the calling thread.
    enum class Thread { when_available, never };

    // Starts reading over a copy of figures, the values entries keep until the file replaces them.
    explicit BackgroundCountryLoad(const Figures& figures, Thread thread = Thread::when_available);
    // Stops a read still running and waits for it a while; one that a system call holds longer
    // (a disk that no longer answers) is left to end on its own, with nothing of the caller's.
    ~BackgroundCountryLoad();
    BackgroundCountryLoad(const BackgroundCountryLoad&) = delete;
    BackgroundCountryLoad& operator=(const BackgroundCountryLoad&) = delete;

    // True once the read has ended, waiting for it up to timeout.
    bool wait_for(std::chrono::milliseconds timeout);
    bool ended() const;
    // Asks the read to stop: it ends with the cancelled-reading failure before its next block,
    // within a few hundredths of a second, whatever the file is.
    void cancel();
    // Once the read has ended: figures as the read left them, as a load on the calling thread
    // would have, and its failure raised if it failed.
    void finish(Figures& figures);
    // Whether the read ran on a thread of its own.
    bool on_own_thread() const { return on_own_thread_; }

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    bool on_own_thread_ = false;
};

} // namespace quorvane
