// SPDX-License-Identifier: MIT
// Reading "countries.txt" on a thread of its own, with a stop and a wait in steps.
#include "background_country_load.h"

#include "country_data_file.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace quorvane {

// Kept alive by the reading thread as long as it runs, so that a read left to end on its own
// touches nothing that has gone.
struct BackgroundCountryLoad::Shared {
    void read()
    {
        try {
            load_country_data_stoppable(scratch, stop);
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard lock(mutex);
        done = true;
        ended_changed.notify_all();
    }

    std::atomic<bool> stop = false;
    GameState scratch; // only its figures are read or written
    std::exception_ptr failure;
    mutable std::mutex mutex;
    std::condition_variable ended_changed;
    bool done = false;
};

namespace {

// How long the end of a read is waited for when its owner goes before it has ended.
constexpr std::chrono::seconds wait_at_destruction{2};

} // namespace

BackgroundCountryLoad::BackgroundCountryLoad(const Figures& figures, Thread thread)
    : shared_(std::make_shared<Shared>())
{
    shared_->scratch.countries_datas = figures;
    if (thread == Thread::when_available) {
        try {
            std::thread([shared = shared_] { shared->read(); }).detach();
            on_own_thread_ = true;
        } catch (const std::system_error&) { // no thread to be had: read here
        }
    }
    if (!on_own_thread_)
        shared_->read();
}

BackgroundCountryLoad::~BackgroundCountryLoad()
{
    cancel();
    wait_for(wait_at_destruction);
}

bool BackgroundCountryLoad::wait_for(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(shared_->mutex);
    return shared_->ended_changed.wait_for(lock, timeout, [this] { return shared_->done; });
}

bool BackgroundCountryLoad::ended() const
{
    const std::lock_guard lock(shared_->mutex);
    return shared_->done;
}

void BackgroundCountryLoad::cancel() { shared_->stop.store(true, std::memory_order_relaxed); }

void BackgroundCountryLoad::finish(Figures& figures)
{
    {
        std::unique_lock lock(shared_->mutex);
        shared_->ended_changed.wait(lock, [this] { return shared_->done; });
    }
    figures = shared_->scratch.countries_datas;
    if (shared_->failure)
        std::rethrow_exception(shared_->failure);
}

} // namespace quorvane
