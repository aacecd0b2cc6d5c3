// SPDX-License-Identifier: MIT
// Work run on threads beside the caller, with the caller taking over what no thread could start.
#include "allocation/side_by_side.h"

#include <exception>
#include <thread>
#include <utility>
#include <vector>

namespace quorvane {

void run_side_by_side(std::size_t count, const std::function<void(std::size_t)>& work, ThreadStart start)
{
    std::vector<std::thread> threads;
    // Reserved first, so that only a thread's own start can fail once one runs: a vector that
    // failed to grow would end the program as it destroyed threads still running.
    threads.reserve(count == 0 ? 0 : count - 1);
    for (std::size_t k = 1; k < count; ++k) {
        const std::function<void()> piece = [&work, k] { work(k); };
        std::thread thread;
        try {
            thread = start != nullptr ? start(piece) : std::thread(piece);
        } catch (const std::exception&) { // no thread to be had, or no memory for its start
        }
        if (thread.joinable())
            threads.push_back(std::move(thread));
        else
            work(k);
    }
    if (count != 0)
        work(0);
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace quorvane
