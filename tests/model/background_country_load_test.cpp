// SPDX-License-Identifier: MIT
// Reading "countries.txt" on a thread of its own: the figures and failures of a plain load, and a
// stop that ends any read, however endless, as a failure that keeps what was read before it.
#include "background_country_load.h"
#include "country_data_file.h"
#include "country_file_fixture.h"
#include "fifo_feeder.h"
#include "game_error.h"
#include "messages.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

using namespace quorvane;
using namespace std::chrono_literals;

namespace {

std::string record(int country)
{
    std::string text = "Pays\n";
    for (int k = 1; k <= 12; ++k)
        text += std::to_string(100 * country + k) + (k < 12 ? " " : "\n");
    return text;
}

// The message of the failure a background read ends with, or "" when it succeeds.
std::string finish_failure(BackgroundCountryLoad& reading, GameState& state)
{
    try {
        reading.finish(state.countries_datas);
    } catch (const GameError& failure) {
        return failure.what();
    }
    return "";
}

class BackgroundLoad : public ::testing::TestWithParam<BackgroundCountryLoad::Thread> {
protected:
    TemporaryFolder dir{"quorvane-test", TemporaryFolder::Current::yes};
};

// On its own thread or, where none can be had, on the caller's, the read gives what a plain
// load gives: every figure of a good file, and for a malformed one the same failure with the
// same entries replaced.
TEST_P(BackgroundLoad, givesWhatAPlainLoadGives)
{
    std::string good;
    for (int country = 1; country <= countries; ++country)
        good += record(country);
    for (const std::string& text : {good, record(1) + record(2) + "Pays\n1 2 x 4\n"}) {
        dir.write("countries.txt", text);
        GameState plain = marked_state();
        std::string plain_failure;
        try {
            load_country_data(plain);
        } catch (const GameError& failure) {
            plain_failure = failure.what();
        }
        GameState state = marked_state();

        BackgroundCountryLoad reading(state.countries_datas, GetParam());

        EXPECT_EQ(reading.on_own_thread(), GetParam() == BackgroundCountryLoad::Thread::when_available);
        EXPECT_EQ(finish_failure(reading, state), plain_failure);
        EXPECT_TRUE(reading.ended());
        EXPECT_EQ(state.countries_datas, plain.countries_datas);
    }
}

INSTANTIATE_TEST_SUITE_P(EachThread, BackgroundLoad,
                         ::testing::Values(BackgroundCountryLoad::Thread::when_available,
                                           BackgroundCountryLoad::Thread::never),
                         [](const auto& test_info) {
                             return test_info.param == BackgroundCountryLoad::Thread::never ? "onTheCallersThread"
                                                                                            : "onItsOwnThread";
                         });

struct EndlessCase {
    const char* name;
    // Makes countries.txt in the current folder; returns what feeds it, if anything does.
    std::function<std::unique_ptr<FifoFeeder>(const std::filesystem::path& file)> make;
    bool first_record_read;
};

void PrintTo(const EndlessCase& param, std::ostream* out) { *out << param.name; }

class EndlessRead : public ::testing::TestWithParam<EndlessCase> {
protected:
    TemporaryFolder dir{"quorvane-test", TemporaryFolder::Current::yes};
};

// A read that would never end by itself ends once stopped, with the cancelled-reading failure,
// the figures read before the stop replaced and the others as they were.
TEST_P(EndlessRead, endsWhenStoppedKeepingWhatItRead)
{
    const std::filesystem::path file = dir.path() / "countries.txt";
    const std::unique_ptr<FifoFeeder> writer = GetParam().make(file);
    if (writer) {
        ASSERT_TRUE(writer->opened());
    }
    GameState state = marked_state();

    BackgroundCountryLoad reading(state.countries_datas);
    ASSERT_TRUE(reading.on_own_thread());
    EXPECT_FALSE(reading.wait_for(300ms)) << "the read ended by itself";
    reading.cancel();
    ASSERT_TRUE(reading.wait_for(10s)) << "the read did not end once stopped";

    EXPECT_EQ(finish_failure(reading, state), messages::reading_cancelled);
    for (int country = 1; country <= countries; ++country) {
        for (int k = 1; k <= 12; ++k) {
            const double expected = country == 1 && GetParam().first_record_read ? 100 * country + k : untouched;
            ASSERT_EQ(state.countries_datas[country][k], expected) << "country " << country << " figure " << k;
        }
    }
}

std::unique_ptr<FifoFeeder> fifo_feeder(const std::filesystem::path& file, std::string first, bool endless)
{
    if (::mkfifo(file.c_str(), 0600) != 0)
        return nullptr;
    return std::make_unique<FifoFeeder>(file, std::move(first), endless);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, EndlessRead,
    ::testing::Values(EndlessCase{"aLinkToTheDeviceOfZeros",
                                  [](const std::filesystem::path& file) {
                                      std::filesystem::create_symlink("/dev/zero", file);
                                      return std::unique_ptr<FifoFeeder>();
                                  },
                                  false},
                      EndlessCase{"aFifoThatKeepsWriting",
                                  [](const std::filesystem::path& file) { return fifo_feeder(file, "", true); }, false},
                      EndlessCase{"aFifoThatFallsSilent",
                                  [](const std::filesystem::path& file) { return fifo_feeder(file, record(1), false); },
                                  true}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

} // namespace
