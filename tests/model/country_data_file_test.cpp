// SPDX-License-Identifier: MIT
// The reader of "countries.txt": records, line ends, malformed files, system failures, FIFOs,
// name lines of every length and files cut into blocks of every size.
#include "block_sources.h"
#include "child_process.h"
#include "country_data_file.h"
#include "country_file_fixture.h"
#include "game_error.h"
#include "guarded_bytes.h"
#include "messages.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <string_view>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <vector>
#include <unistd.h>

using namespace quorvane;

namespace {

std::string twelve(int first)
{
    std::string line;
    for (int k = 0; k < 12; ++k)
        line += std::to_string(first + k) + (k < 11 ? " " : "");
    return line;
}

// Fifty records, country i holding 100 i + 1 .. 100 i + 12, with line end `eol`.
std::string numbered_file(const std::string& eol = "\n")
{
    std::string text;
    for (int i = 1; i <= countries; ++i)
        text.append("Pays").append(eol).append(twelve(100 * i + 1)).append(eol);
    return text;
}

void expect_numbered(const GameState& s, int from_country, int to_country)
{
    for (int i = from_country; i <= to_country; ++i)
        for (int k = 1; k <= 12; ++k)
            ASSERT_EQ(s.countries_datas[i][k], 100 * i + k) << "country " << i << " figure " << k;
}

std::string load_failure(GameState& s)
{
    try {
        load_country_data(s);
    } catch (const GameError& e) {
        return e.what();
    }
    return "";
}

class CountryFileLoad : public ::testing::Test {
protected:
    TemporaryFolder dir{"quorvane-test", TemporaryFolder::Current::yes};
    GameState state = marked_state();
};

TEST_F(CountryFileLoad, readsFiftyRecordsInOrderWithLfOrCrLf)
{
    for (const char* eol : {"\n", "\r\n"}) {
        dir.write("countries.txt", numbered_file(eol));
        load_country_data(state);
        expect_numbered(state, 1, 50);
    }
}

TEST_F(CountryFileLoad, shortFilesReadMissingFiguresAsZero)
{
    std::string forty_nine;
    for (int i = 1; i <= 49; ++i)
        forty_nine += "Pays\n" + twelve(100 * i + 1) + "\n";
    dir.write("countries.txt", forty_nine);
    load_country_data(state);
    expect_numbered(state, 1, 49);
    for (int k = 1; k <= 12; ++k)
        EXPECT_EQ(state.countries_datas[50][k], 0.0);

    dir.write("countries.txt", "");
    load_country_data(state);
    for (const auto& record : state.countries_datas)
        for (double figure : record)
            EXPECT_EQ(figure, 0.0);
}

TEST_F(CountryFileLoad, numbersMaySpreadOverLinesAndTailsAreIgnored)
{
    std::string text;
    for (int i = 1; i <= countries; ++i) {
        const int f = 100 * i + 1;
        text += "12345 6 7\n"; // a name line of digits is still a name line
        text += std::to_string(f) + "\t" + std::to_string(f + 1) + " " + std::to_string(f + 2) + " " +
                std::to_string(f + 3) + "\n";
        text += "\n\n   " + std::to_string(f + 4) + " " + std::to_string(f + 5) + " " + std::to_string(f + 6) + " " +
                std::to_string(f + 7) + "\n";
        text += std::to_string(f + 8) + " " + std::to_string(f + 9) + " " + std::to_string(f + 10) + " " +
                std::to_string(f + 11) + "  remarque : 1,5 n'est pas lu\n";
    }
    text += "Record 51\nnot even numbers here\n";
    dir.write("countries.txt", text);
    load_country_data(state);
    expect_numbered(state, 1, 50);
}

TEST_F(CountryFileLoad, crOnlyLineEndsMakeOneNameLineThatSwallowsTheFile)
{
    dir.write("countries.txt", numbered_file("\r"));
    load_country_data(state);
    for (const auto& record : state.countries_datas)
        for (double figure : record)
            EXPECT_EQ(figure, 0.0);
}

TEST_F(CountryFileLoad, endOfDataMarkEndsTheRecordsNumbersThenReadingGoesOn)
{
    // Record 1 stops after three numbers; the mark is stepped over and "Pays 2" follows it.
    std::string text = "Pays 1\n101 102 103\x1A"
                       "Pays 2\n" +
                       twelve(201) + "\n";
    for (int i = 3; i <= countries; ++i)
        text += "Pays\n" + twelve(100 * i + 1) + "\n";
    dir.write("countries.txt", text);
    load_country_data(state);
    EXPECT_EQ(state.countries_datas[1][3], 103);
    for (int k = 4; k <= 12; ++k)
        EXPECT_EQ(state.countries_datas[1][k], 0.0);
    expect_numbered(state, 2, 50);
}

TEST_F(CountryFileLoad, endOfDataMarkInANameLineEndsIt)
{
    std::string text = "Pa\x1Ays 1 is not read as numbers\n";
    // The name line ends right after the mark, so the rest of that line is the first number.
    dir.write("countries.txt", text);
    EXPECT_EQ(load_failure(state), messages::invalid_numeric_input);
}

TEST_F(CountryFileLoad, aSeventyDigitTokenIsTwoNumbers)
{
    const std::string sixty_four(64, '1');
    std::string text = "Pays 1\n" + sixty_four + "222222 3 4 5 6 7 8 9 10 11 12\n";
    dir.write("countries.txt", text);
    load_country_data(state);
    EXPECT_EQ(state.countries_datas[1][1], std::stod(sixty_four));
    EXPECT_EQ(state.countries_datas[1][2], 222222);
    EXPECT_EQ(state.countries_datas[1][3], 3);
    EXPECT_EQ(state.countries_datas[1][12], 12);
}

TEST_F(CountryFileLoad, aByteOrderMarkFallsInTheFirstNameLine)
{
    dir.write("countries.txt", "\xEF\xBB\xBF" + numbered_file());
    load_country_data(state);
    expect_numbered(state, 1, 50);
}

TEST_F(CountryFileLoad, aVeryLongNameLineIsReadInFixedMemory)
{
    dir.write("countries.txt", std::string(3'000'000, 'x') + "\n" + numbered_file().substr(5));
    load_country_data(state);
    expect_numbered(state, 1, 50);
}

struct MalformedCase {
    const char* what;
    std::string text;
    int country; // the record being read when the failure comes
    int figure;
};

std::string numbered_records(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "Pays\n" + twelve(100 * i + 1) + "\n";
    return text;
}

std::ostream& operator<<(std::ostream& out, const MalformedCase& c) { return out << c.what; }

class MalformedFile : public CountryFileLoad, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedFile, failsAndKeepsWhatCameAfterTheFailingEntry)
{
    const MalformedCase& c = GetParam();
    dir.write("countries.txt", c.text);
    EXPECT_EQ(load_failure(state), messages::invalid_numeric_input);
    expect_numbered(state, 1, c.country - 1);
    for (int k = 1; k < c.figure; ++k)
        EXPECT_EQ(state.countries_datas[c.country][k], 100 * c.country + k) << "figure " << k;
    for (int k = c.figure + 1; k <= 12; ++k)
        EXPECT_EQ(state.countries_datas[c.country][k], untouched);
    for (int i = c.country + 1; i <= countries; ++i)
        for (int k = 1; k <= 12; ++k)
            ASSERT_EQ(state.countries_datas[i][k], untouched);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedFile,
    ::testing::Values(
        // Eleven numbers: the next record's name line stands where the twelfth should.
        MalformedCase{"elevenNumbers",
                      numbered_records(2) + "Pays\n301 302 303 304 305 306 307 308 309 310 311\nItalie\n", 3, 12},
        MalformedCase{"emptyLineBetweenRecords", numbered_records(1) + "\nItalie\n201 202\n", 2, 1},
        MalformedCase{"decimalComma", numbered_records(4) + "Pays\n501 502 503,5\n", 5, 3},
        MalformedCase{"noBreakSpaceJoinedToDigits", "Pays\n101 102\xA0 103\n", 1, 2}),
    [](const auto& test_info) { return std::string(test_info.param.what); });

TEST_F(CountryFileLoad, tooLargeANumberOverflows)
{
    dir.write("countries.txt", numbered_records(1) + "Pays\n201 1e400\n");
    EXPECT_EQ(load_failure(state), messages::fp_overflow);
    expect_numbered(state, 1, 1);
    EXPECT_EQ(state.countries_datas[2][1], 201);
    EXPECT_EQ(state.countries_datas[2][3], untouched);
}

TEST_F(CountryFileLoad, missingFileLeavesTheFiguresAsTheyWere)
{
    EXPECT_EQ(load_failure(state), messages::file_not_found);
    for (const auto& record : state.countries_datas)
        for (double figure : record)
            EXPECT_EQ(figure, untouched);
}

TEST_F(CountryFileLoad, otherSystemErrorsGiveTheirNumber)
{
    std::filesystem::create_directory(dir.path() / "countries.txt");
    EXPECT_EQ(load_failure(state), "Erreur E/S 21"); // EISDIR, from the first read
}

TEST_F(CountryFileLoad, aLaterLoadReadsTheFileAfreshFromItsBeginning)
{
    dir.write("countries.txt", "Pays\n1 2 x\n");
    EXPECT_EQ(load_failure(state), messages::invalid_numeric_input);
    dir.write("countries.txt", numbered_file());
    load_country_data(state);
    expect_numbered(state, 1, 50);
}

TEST_F(CountryFileLoad, refusedAccessIsReported)
{
    dir.write("countries.txt", numbered_file());
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod((dir.path() / "countries.txt").c_str(), 0200), 0);
    const int result = run_in_child([] {
        if (!drop_privileges())
            return 2;
        GameState s = marked_state();
        return load_failure(s) == messages::access_denied && s.countries_datas[1][1] == untouched ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
}

TEST_F(CountryFileLoad, tooManyOpenFilesIsReported)
{
    dir.write("countries.txt", numbered_file());
    const int result = run_in_child([] {
        // The sanitizers open files of their own the first time a failure is raised.
        try {
            throw GameError("warm-up");
        } catch (const GameError& e) {
            if (e.what()[0] == '\0')
                return 3;
        }
        if (!limit_open_files(8))
            return 2;
        while (::open("/dev/null", O_RDONLY) >= 0) {
        }
        GameState s;
        return load_failure(s) == messages::too_many_open_files ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
}

// How many descriptors of this process are open on the file.
int descriptors_open_on(const std::filesystem::path& file)
{
    const std::filesystem::path target = std::filesystem::canonical(file);
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error))
        if (std::filesystem::read_symlink(entry.path(), error) == target && !error)
            ++count;
    return count;
}

TEST_F(CountryFileLoad, aFifoWhoseWriterStartsAfterTheOpenIsReadToItsEnd)
{
    const std::filesystem::path fifo = dir.path() / "countries.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opened for reading and writing, which does not wait for a partner: the FIFO has a writer
    // before the load opens it, but nothing is written until the load has it open.
    const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const std::string text = numbered_file();
    std::thread feed([&] {
        using namespace std::chrono_literals;
        // A load that fails at once never shows its descriptor long: give up waiting then.
        for (int waited = 0; descriptors_open_on(fifo) < 2 && waited < 2000; ++waited)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(20ms);
        const std::size_t half = text.size() / 2;
        bool written = ::write(writer, text.data(), half) == static_cast<ssize_t>(half);
        std::this_thread::sleep_for(20ms);
        written = written &&
                  ::write(writer, text.data() + half, text.size() - half) == static_cast<ssize_t>(text.size() - half);
        ::close(writer);
        EXPECT_TRUE(written);
    });
    const std::string failure = load_failure(state);
    feed.join();
    EXPECT_EQ(failure, "");
    expect_numbered(state, 1, 50);
}

TEST_F(CountryFileLoad, aFifoWithoutAWriterReadsAsAnEmptyFile)
{
    ASSERT_EQ(::mkfifo((dir.path() / "countries.txt").c_str(), 0600), 0);
    EXPECT_EQ(load_failure(state), "");
    for (const auto& record : state.countries_datas)
        for (double figure : record)
            EXPECT_EQ(figure, 0.0);
}

// A name line of every length up to a few hundred bytes, of every byte but the two that end
// it, ends at its line feed or end-of-data mark wherever that falls in the line scan's chunks.
class NameLineEnd : public ::testing::TestWithParam<char> {};

TEST_P(NameLineEnd, isFoundAtEveryOffset)
{
    std::string filler;
    for (int byte = 0; byte < 256; ++byte)
        if (byte != 10 && byte != 26)
            filler += static_cast<char>(byte);
    for (std::size_t length = 0; length <= 300; ++length) {
        std::string name;
        for (std::size_t k = 0; k < length; ++k)
            name += filler[(k * 7) % filler.size()];
        std::string text = name + GetParam() + twelve(101) + "\n";
        for (int i = 2; i <= countries; ++i)
            text += "Pays\n" + twelve(100 * i + 1) + "\n";
        GameState s = marked_state();
        MemorySource source(text);
        ASSERT_EQ(load_failure(s, source), "") << "name line of " << length << " bytes";
        expect_numbered(s, 1, 50);
        if (::testing::Test::HasFatalFailure())
            FAIL() << "name line of " << length << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, NameLineEnd, ::testing::Values('\n', '\x1A'));

// Bytes in memory go through the same reader as the file: blocks are refilled wherever they
// end, a token included.
TEST_F(CountryFileLoad, aSourceInMemoryReadsAsTheFileWouldWhateverItsBlocks)
{
    const std::string text = "\xEF\xBB\xBF" + numbered_file("\r\n") + "Record 51\n";
    MemorySource whole(text);
    load_country_data(state, whole);
    expect_numbered(state, 1, 50);

    GameState other = marked_state();
    FixedBlocks trickle(text);
    load_country_data(other, trickle);
    EXPECT_TRUE(trickle.closed);
    EXPECT_EQ(other.countries_datas, state.countries_datas);

    GameState failing = marked_state();
    MemorySource malformed("Pays\n1 2 trois\n");
    EXPECT_THROW(load_country_data(failing, malformed), GameError);
    EXPECT_EQ(failing.countries_datas[1][2], 2.0);
}

// A file of a few dozen bytes that ends right before an unreadable page, its last number at its
// very end: the bytes classified at once, and the word read after each token, stay within it.
TEST_F(CountryFileLoad, aFileEndingAtAnUnreadablePageIsReadWithinItsBytes)
{
    GuardedBytes memory(128);
    for (std::size_t length = 56; length <= 80; ++length) {
        std::string text = "Pays\n" + twelve(101);
        text.insert(text.rfind(' '), length - text.size(), ' ');
        const std::span<const unsigned char> bytes = memory.at_the_end(text);
        MemorySource source({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        GameState s = marked_state();
        load_country_data(s, source);
        expect_numbered(s, 1, 1);
        EXPECT_EQ(s.countries_datas[2][1], 0) << length << " bytes";
    }
}

// The figures' bits, so that a comparison also tells 0 from -0.
std::vector<std::uint64_t> figure_bits(const GameState& s)
{
    std::vector<std::uint64_t> bits;
    for (const auto& record : s.countries_datas)
        for (const double figure : record)
            bits.push_back(std::bit_cast<std::uint64_t>(figure));
    return bits;
}

// Fifty records of usual and unusual tokens of every length up to eight and beyond, signs,
// points at either end, exponents and zeros of both signs, with blank runs of every kind, so
// that tokens end anywhere within, at and past the 64 bytes the reader classifies at once;
// `last` stands at the end of the last record.
std::string mixed_tokens_file(const std::string& last = "1")
{
    const char* const tokens[] = {"17.1",     "737",      "-14.4", "+22.4",     "20.10",
                                  "0.5",      ".5",       "5.",    "1234567",   "-1234567",
                                  "+1234567", "12345678", "1e3",   "2.5e-1",    "-.5",
                                  "007.50",   "9999999",  "0",     "-0",        "3.14159",
                                  "1.5E+2",   "+.",       ".",     "0.1234567", "123456789012345678901",
                                  "4.9e-324", "-0.0",     "99.99", "1",         "12"};
    const std::string blanks[] = {" ", "\t", "  ", "\r\n", " \r\n  ", "\n\n", "\x0B", std::string(70, ' ')};
    constexpr std::size_t token_count = std::size(tokens);
    std::string text;
    std::size_t k = 0;
    for (int i = 1; i <= countries; ++i) {
        text += "Pays " + std::to_string(i) + "\r\n";
        for (int figure = 1; figure <= figures_per_country; ++figure, ++k) {
            text += i == countries && figure == figures_per_country ? last : tokens[(k * 7) % token_count];
            text += figure < figures_per_country ? blanks[k % std::size(blanks)] : "";
        }
        text += " fin\r\n";
    }
    return text;
}

// The first record's figures as the full syntax reads its tokens.
std::vector<double> first_record_exactly(const std::string& text)
{
    std::vector<double> figures;
    std::size_t at = text.find('\n') + 1;
    while (figures.size() < figures_per_country) {
        at = text.find_first_not_of(" \t\r\n\x0B", at);
        const std::size_t end = text.find_first_of(" \t\r\n\x0B", at);
        figures.push_back(parse_number_token_exactly(std::string_view(text).substr(at, end - at)).value());
        at = end;
    }
    return figures;
}

struct BlockCase {
    const char* what;
    std::string text;
    std::vector<double> first_figures; // of record 1, as the whole file in one block gives them
    std::string_view failure;
};

std::ostream& operator<<(std::ostream& out, const BlockCase& c) { return out << c.what; }

class BlockBoundaries : public ::testing::TestWithParam<std::tuple<BlockCase, std::size_t>> {};

TEST_P(BlockBoundaries, readAsTheWholeFileInOneBlock)
{
    const auto& [c, size] = GetParam();
    GameState whole = marked_state();
    MemorySource one_block(c.text);
    const std::string failure = load_failure(whole, one_block);
    EXPECT_EQ(failure, c.failure);
    for (std::size_t k = 0; k < c.first_figures.size(); ++k)
        EXPECT_EQ(whole.countries_datas[1][static_cast<int>(k) + 1], c.first_figures[k]) << "figure " << k + 1;

    GameState split = marked_state();
    FixedBlocks blocks(c.text, size);
    EXPECT_EQ(load_failure(split, blocks), failure);
    EXPECT_EQ(split.countries_datas, whole.countries_datas);
    EXPECT_EQ(figure_bits(split), figure_bits(whole));
}

const std::string sixty_four_ones(64, '1');

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockBoundaries,
    ::testing::Combine(
        ::testing::Values(
            BlockCase{"numberedFile",
                      numbered_file("\r\n"),
                      {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112},
                      ""},
            BlockCase{"tokenCutAfterSixtyFourBytes",
                      "Pays 1\n" + sixty_four_ones + "222222 3\n",
                      {std::stod(sixty_four_ones), 222222, 3, 0},
                      ""},
            // With blocks of 63, the second block holds only the first 63 bytes of the token.
            BlockCase{"tokenCutAfterSixtyFourBytesFillingABlock",
                      std::string(62, 'P') + "\n" + sixty_four_ones + "222222 3\n",
                      {std::stod(sixty_four_ones), 222222, 3, 0},
                      ""},
            BlockCase{"sixtyFiveDigitsEndTheFile",
                      "Pays 1\n" + std::string(65, '2'),
                      {std::stod(std::string(64, '2')), 2, 0},
                      ""},
            BlockCase{"markRightAfterAToken", "Pays 1\n101 102\x1APays 2\n201 202\n", {101, 102, 0, 0}, ""},
            // The closing skip steps over the mark, so " 9" starts record 2's name line and
            // "Pays 2" is read as its first number.
            BlockCase{
                "markAfterBlanks", "Pays 1\n101\t \x1A 9\nPays 2\n201\n", {101, 0, 0}, messages::invalid_numeric_input},
            BlockCase{"longBlankRuns",
                      "Pays\n" + std::string(200, ' ') + "7" + std::string(100, '\t') + "8\r\n",
                      {7, 8, 0},
                      ""},
            BlockCase{"malformedLongToken",
                      "Pays\n1 2 " + std::string(40, '3') + "x" + std::string(30, '4') + "\n",
                      {1, 2, untouched},
                      messages::invalid_numeric_input},
            BlockCase{"overflowAtTheEnd", "Pays\n1 1e400", {1, untouched}, messages::fp_overflow},
            BlockCase{"numberEndsTheFile", "Pays\n5 6", {5, 6, 0}, ""},
            BlockCase{"mixedTokens", mixed_tokens_file(), first_record_exactly(mixed_tokens_file()), ""},
            BlockCase{"mixedTokensThenAMalformedOne", mixed_tokens_file("1.2.3"),
                      first_record_exactly(mixed_tokens_file()), messages::invalid_numeric_input},
            BlockCase{"mixedTokensThenAnOverflow", mixed_tokens_file("1e999"),
                      first_record_exactly(mixed_tokens_file()), messages::fp_overflow}),
        ::testing::Values(std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{63},
                          std::size_t{64}, std::size_t{65})),
    [](const auto& test_info) {
        return std::string(std::get<0>(test_info.param).what) + "_blocksOf" +
               std::to_string(std::get<1>(test_info.param));
    });

} // namespace
