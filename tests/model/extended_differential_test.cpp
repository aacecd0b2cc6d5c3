// SPDX-License-Identifier: MIT
// Whole games played twice on the same input, with long double (x87) and with the software
// extended type: every failure, panel line, written file and number of the state must agree.
// Inputs are fresh each run (seed, operations, figures); a failure names what to replay.
#include "operations_transcript.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>

namespace {

std::string sample_file()
{
    std::ifstream in(QUORVANE_SAMPLE_DATA, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sample's layout with other figures: each number of the sample is replaced.
template <typename Figure>
std::string sample_with(Figure figure)
{
    const std::string sample = sample_file();
    std::string out;
    bool name_line = true;
    std::size_t k = 0;
    while (k < sample.size()) {
        const std::size_t end = sample.find('\n', k);
        const std::string line = sample.substr(k, end == std::string::npos ? std::string::npos : end - k + 1);
        k = end == std::string::npos ? sample.size() : end + 1;
        if (name_line) {
            out += line;
        } else {
            for (int n = 0; n < 12; ++n) {
                if (n > 0)
                    out += ' ';
                out += figure();
            }
            out += "\r\n";
        }
        name_line = !name_line;
    }
    return out;
}

struct DataSet {
    const char* name;
    // Figures of one game; the generator varies them between games.
    std::string (*file)(std::mt19937_64& random);
};

void PrintTo(const DataSet& set, std::ostream* out) { *out << set.name; }

std::string figure_text(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Figures of the sample's size, with every digit random.
std::string everyday(std::mt19937_64& random)
{
    std::uniform_real_distribution<double> figure(0.5, 2000.0);
    return sample_with([&] { return figure_text(figure(random)); });
}

// Figures whose products come near and past the top of the doubles' range.
std::string huge(std::mt19937_64& random)
{
    std::uniform_real_distribution<double> figure(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(95, 160);
    return sample_with([&] { return figure_text(figure(random)) + "e" + std::to_string(exponent(random)); });
}

// Figures whose products land among the subnormal doubles and below them.
std::string tiny(std::mt19937_64& random)
{
    std::uniform_real_distribution<double> figure(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-170, -95);
    return sample_with([&] { return figure_text(figure(random)) + "e" + std::to_string(exponent(random)); });
}

// Any sign and any exponent a double can hold.
std::string anything(std::mt19937_64& random)
{
    std::uniform_real_distribution<double> figure(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-330, 310);
    return sample_with([&] { return figure_text(figure(random)) + "e" + std::to_string(exponent(random)); });
}

std::string unchanged(std::mt19937_64&) { return sample_file(); }

// The first line where two transcripts part, both ways, for a failure worth reading.
std::string first_difference(const std::string& hardware, const std::string& software)
{
    std::istringstream h(hardware);
    std::istringstream s(software);
    std::string h_line;
    std::string s_line;
    for (int line = 1;; ++line) {
        const bool h_more = static_cast<bool>(std::getline(h, h_line));
        const bool s_more = static_cast<bool>(std::getline(s, s_line));
        if (!h_more && !s_more)
            return "no difference";
        if (h_more != s_more || h_line != s_line) {
            std::ostringstream where;
            where << "line " << line << ": long double \"" << h_line << "\", software \"" << s_line << '"';
            return where.str();
        }
    }
}

class BothExtendedTypes : public testing::TestWithParam<DataSet> {};

TEST_P(BothExtendedTypes, agreeOnEveryOperationOfManyGames)
{
    const std::uint64_t run_seed = std::random_device{}();
    SCOPED_TRACE("run seed " + std::to_string(run_seed));
    std::mt19937_64 random(run_seed);
    std::uniform_int_distribution<int> byte(0, 255);
    constexpr int games = 60;
    for (int g = 0; g < games; ++g) {
        // A seed, a cycle bound, sixteen operations (new games often: they compute the most),
        // and the file.
        std::string input;
        for (int k = 0; k < 5; ++k)
            input += static_cast<char>(byte(random));
        input += static_cast<char>(16);
        for (int k = 0; k < 16; ++k)
            input += static_cast<char>(k == 0 || byte(random) < 40 ? 0 : byte(random));
        input += GetParam().file(random);

        const auto* data = reinterpret_cast<const std::uint8_t*>(input.data());
        const std::string hardware = quorvane::operations_transcript(data, input.size());
        const std::string software = quorvane_soft::operations_transcript(data, input.size());
        ASSERT_TRUE(hardware == software) << "game " << g << ", " << first_difference(hardware, software);
    }
}

INSTANTIATE_TEST_SUITE_P(DataSets, BothExtendedTypes,
                         testing::Values(DataSet{"sample", unchanged}, DataSet{"everyday", everyday},
                                         DataSet{"huge", huge}, DataSet{"tiny", tiny}, DataSet{"anything", anything}),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

} // namespace
