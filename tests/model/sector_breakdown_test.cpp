// SPDX-License-Identifier: MIT
// Tests of the two exports: their figures, the file they write and their failures.
#include "child_process.h"
#include "country_data_file.h"
#include "count_only_window.h"
#include "game.h"
#include "game_error.h"
#include "messages.h"
#include "breakdown_export.h"
#include "new_game_like_state.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using quorvane::breakdown_variant;
using quorvane::FileCalls;
using quorvane::Game;
using quorvane::GameError;

namespace {

namespace fs = std::filesystem;

constexpr breakdown_variant weighted = breakdown_variant::weighted_breakdown;
constexpr breakdown_variant ratio = breakdown_variant::ratio_breakdown;
// Checks look for this name under scratch, so an export that opens the bare name is found there
// only while scratch is the current folder.
const fs::path file_name = "transmis.txt";

// The Repartitions window as the export sees it: it notes, when it is shown, what the file
// holds on disk and whether any descriptor of this process still has it open.
class CountingWindow final : public quorvane::ModalWindow {
public:
    // Keeps a reference, so the folder must outlive the window. The fixture declares scratch
    // before window, and members are destroyed in reverse order.
    explicit CountingWindow(const TemporaryFolder& scratch) : scratch_(scratch) {}

    // Inspects the disk during the call itself: a file finished or closed after the window showed
    // would look no different to a check made once the export has returned. On repeated exports,
    // calls adds up while the other fields keep the latest view.
    void show_modal(const quorvane::BreakdownExport& exported) override
    {
        ++calls;
        handed = exported;
        file_at_show = scratch_.read(file_name);
        file_open_at_show = file_is_open();
    }

    int calls = 0;
    quorvane::BreakdownExport handed;
    std::string file_at_show;
    bool file_open_at_show = false;

private:
    bool file_is_open() const
    {
        // Linux reports an open file under /proc/self/fd by its absolute path with links resolved.
        // canonical gives the same form, so the two can be compared as text. It throws when no
        // such file exists.
        const fs::path file = fs::canonical(scratch_.path() / file_name);
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
            // A pipe or socket reads as a name like "pipe:[123]", which equals no file path. An
            // entry that cannot be read is passed over, and the search goes on.
            const fs::path target = fs::read_symlink(entry.path(), error);
            if (!error && target == file)
                return true;
        }
        return false;
    }

    const TemporaryFolder& scratch_;
};

using Figures = std::array<double, 10>;

// The line end follows the last line too, so {"2", "12"} becomes "2\r\n12\r\n". An export that
// drops the final "\r\n" fails the comparison.
std::string lines_of(const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// A typical test fills one country with set_figures, sometimes marks the previous breakdown with
// set_old_breakdown, then exports through export_failure. It then compares three results: the file
// in scratch, the figures left in game.state, and what the window saw.
class SectorBreakdown : public ::testing::Test {
protected:
    SectorBreakdown() { set_up_as_new_game(game.state); }

    // Gives country c its two general figures and its ten sector figures.
    void set_figures(int c, double general_1, double general_2, const Figures& sector_figures)
    {
        // Selects the country as well. After two calls the second country is the one exported,
        // unless the test sets country_mouse again.
        game.state.country_mouse = c;
        game.state.countries_datas[c][1] = general_1;
        game.state.countries_datas[c][2] = general_2;
        // Columns 1 and 2 hold the general figures, so sector j sits in column j + 2: sector 1 in
        // column 3, sector 10 in column 12.
        for (int j = 1; j <= 10; ++j)
            game.state.countries_datas[c][j + 2] = sector_figures[static_cast<std::size_t>(j - 1)];
    }

    // Marks each sector with a value of its own, such as -4001 for sector 4, which differs from
    // the new figures the tests expect. Multiples of a quarter are exact in a double, so an
    // untouched entry can be compared with plain equality.
    void set_old_breakdown()
    {
        for (int j = 1; j <= 10; ++j)
            game.state.sector_breakdown[j] = -1000.25 * j;
    }

    // Copies the breakdown out, moving sectors 1 to 10 to indexes 0 to 9. The copy stays as it was
    // when a later export changes the state.
    Figures breakdown() const
    {
        Figures figures{};
        for (int j = 1; j <= 10; ++j)
            figures[static_cast<std::size_t>(j - 1)] = game.state.sector_breakdown[j];
        return figures;
    }

    // The message of the failure the export raises, or "" when it succeeds.
    std::string export_failure(breakdown_variant variant)
    {
        // Only GameError becomes a message. Another exception type leaves the helper and fails the
        // test, so it cannot pass for an expected refusal.
        try {
            game.export_sector_breakdown(variant, window);
        } catch (const GameError& failure) {
            return failure.what();
        }
        return "";
    }

    // symlink_status does not follow links, so a link of that name counts as a file even if its
    // target does not exist.
    bool file_exists() const { return fs::exists(fs::symlink_status(scratch.path() / file_name)); }

    TemporaryFolder scratch{"quorvane-test", TemporaryFolder::Current::yes};
    Game game;
    CountingWindow window{scratch};
};

// The fields are filled by position, so their order matters to the braces below. The figures are
// expected twice: breakdown before rounding, and lines as the text written.
struct ExportCase {
    const char* name;
    breakdown_variant variant;
    double general_1;
    double general_2;
    Figures sector_figures;
    // Weighted figures add two terms, share 1 * general 1 * sector * 0.0001 and general 2 / 50 *
    // share 2 * sector * 0.0001. With generals of 100 and 50 and a sector of 10, shares of 75 and
    // 25 give 7.5 + 0.025 = 7.525 for sector 3. With general 1 at -100 the same sector gives
    // -7.475.
    Figures breakdown;
    // Rounded to the nearest integer, with ties going to the even one: 2.5 gives "2", 3.5 gives
    // "4" and -7.5 gives "-8". A small negative such as -0.405 is written "0", without a sign.
    std::vector<std::string> lines;
};

// GoogleTest finds this overload by the argument's namespace and prints the case's name in its
// messages, where it would otherwise dump the struct's bytes.
void PrintTo(const ExportCase& param, std::ostream* out) { *out << param.name; }

class SectorBreakdownFile : public SectorBreakdown, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(SectorBreakdownFile, holdsTheTenRoundedFiguresAndIsCompleteWhenTheWindowShows)
{
    const ExportCase& param = GetParam();
    set_figures(22, param.general_1, param.general_2, param.sector_figures);
    game.state.countries_datas[21].fill(777); // a neighbour's figures must not be read

    ASSERT_EQ(export_failure(param.variant), "");

    const std::string expected = lines_of(param.lines);
    EXPECT_EQ(scratch.read(file_name), expected);
    EXPECT_EQ(window.calls, 1);
    EXPECT_EQ(window.file_at_show, expected);
    EXPECT_FALSE(window.file_open_at_show) << "the file was still open when the window showed";
    const Figures figures = breakdown();
    // Decimals such as 7.525 have no exact double, hence the small tolerance. The exact bits are
    // checked by the extended precision test.
    for (std::size_t j = 0; j < figures.size(); ++j)
        EXPECT_NEAR(figures[j], param.breakdown[j], 1e-12) << "sector " << j + 1;

    // The window is handed this export: its country, the figures just made and their variant.
    EXPECT_EQ(window.handed.country, 22);
    EXPECT_EQ(window.handed.country_name, "Arabie Saoudite");
    EXPECT_EQ(window.handed.variant, param.variant);
    // Compared exactly: the window must get the very values left in the state, not recomputed or
    // rounded ones.
    for (int j = 1; j <= 10; ++j)
        EXPECT_EQ(window.handed.figures[j], game.state.sector_breakdown[j]) << "sector " << j;
}

// The ratio variant divides sectors 1 to 10 by 6, 6, 2, 1, 6, 6, 6, 2, 1 and 6, so twelves become
// 2, 2, 6, 12 and so on. The limits case uses sectors 4 and 9, whose divisor is 1, so the values
// reach the rounding unchanged: -2^63 itself, and 2^63 - 1024, the largest double below 2^63.
INSTANTIATE_TEST_SUITE_P(
    Examples, SectorBreakdownFile,
    ::testing::Values(
        ExportCase{"ratioOfTwelves",
                   ratio,
                   0,
                   0,
                   {12, 12, 12, 12, 12, 12, 12, 12, 12, 12},
                   {2, 2, 6, 12, 2, 2, 2, 6, 12, 2},
                   {"2", "2", "6", "12", "2", "2", "2", "6", "12", "2"}},
        ExportCase{"weightedOfTens",
                   weighted,
                   100,
                   50,
                   {10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
                   {10, 10, 7.525, 0.595, 10, 10, 7.525, 5.05, 0.1, 8.02},
                   {"10", "10", "8", "1", "10", "10", "8", "5", "0", "8"}},
        ExportCase{"ratioTiesGoToEven",
                   ratio,
                   0,
                   0,
                   {15, 21, -15, 7, -15, -21, 9, 5, -4, 0},
                   {2.5, 3.5, -7.5, 7, -2.5, -3.5, 1.5, 2.5, -4, 0},
                   {"2", "4", "-8", "7", "-2", "-4", "2", "2", "-4", "0"}},
        ExportCase{"weightedWithNegatives",
                   weighted,
                   -100,
                   50,
                   {10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
                   {-10, -10, -7.475, -0.405, -10, -10, -7.475, -4.95, 0.1, -7.98},
                   {"-10", "-10", "-7", "0", "-10", "-10", "-7", "-5", "0", "-8"}},
        ExportCase{"ratioBeforeAnyNewGame", ratio, 0, 0, {}, {}, {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
        ExportCase{"ratioAtTheInt64Limits",
                   ratio,
                   0,
                   0,
                   {0, 0, 0, -9223372036854775808.0, 0, 0, 0, 0, 9223372036854774784.0, 0},
                   {0, 0, 0, -9223372036854775808.0, 0, 0, 0, 0, 9223372036854774784.0, 0},
                   {"0", "0", "0", "-9223372036854775808", "0", "0", "0", "0", "9223372036854774784", "0"}}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// The expected bits were worked out independently with exact rationals, rounding every product
// and the sum to a 64-bit significand and the figure to a double; plain double arithmetic
// differs in sectors 3, 4 and 9.
TEST_F(SectorBreakdown, weightedFiguresAreExtendedPrecisionProductsLeftToRight)
{
    // Sector 9 can be followed by hand: its shares are 0 and 100, so 98765.4321 / 50 * 100 * 77.7
    // * 0.0001 is about 1534.81, written as "1535".
    set_figures(44, 1234.5678, 98765.4321, {3.3, 17.25, 0.7, 1234.5, 2.2, 9.9, 13.1, 0.3, 77.7, 5.5});

    ASSERT_EQ(export_failure(weighted), "");

    // Hexadecimal literals state each double bit for bit, and the arrays are compared without
    // tolerance. Evaluating the products in another order or precision can change the last bits
    // and fail here.
    EXPECT_EQ(breakdown(),
              (Figures{0x1.45ed07badf648p+5, 0x1.a9ed07314ca93p+7, 0x1.3e06510eeee3dp+3, 0x1.75dfda02a8848p+14,
                       0x1.b2915fa3d4861p+4, 0x1.e8e38b984f16cp+6, 0x1.73f9ac8609b3ap+7, 0x1.3425ec6678b88p+2,
                       0x1.7fb425ed1e14ep+10, 0x1.3032903711b18p+6}));
    EXPECT_EQ(scratch.read(file_name), lines_of({"41", "213", "10", "23928", "27", "122", "186", "5", "1535", "76"}));
}

TEST_F(SectorBreakdown, beforeAnyNewGameEitherVariantWritesTenZeros)
{
    // Discards what the fixture's constructor set up. The country must be selected again
    // afterwards, because an export without one is refused.
    game.state = {};
    game.state.country_mouse = 5;
    for (const breakdown_variant variant : {ratio, weighted}) {
        ASSERT_EQ(export_failure(variant), "");
        EXPECT_EQ(scratch.read(file_name), lines_of({"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}));
    }
    EXPECT_EQ(window.calls, 2);
}

TEST_F(SectorBreakdown, aLongerOldFileIsReplacedWhole)
{
    std::string old_file;
    for (int line = 0; line < 1000; ++line)
        old_file += "123456789\r\n";
    // The old file has 1000 lines of 11 bytes, against 32 bytes for the new one. Overwriting its
    // start without cutting the rest would leave a long tail, which the full comparison catches.
    scratch.write(file_name, old_file);
    set_figures(3, 0, 0, {12, 12, 12, 12, 12, 12, 12, 12, 12, 12});

    ASSERT_EQ(export_failure(ratio), "");

    EXPECT_EQ(scratch.read(file_name), lines_of({"2", "2", "6", "12", "2", "2", "2", "6", "12", "2"}));
}

TEST_F(SectorBreakdown, aSecondExportReplacesTheFirst)
{
    set_figures(3, 0, 0, {12, 12, 12, 12, 12, 12, 12, 12, 12, 12});
    ASSERT_EQ(export_failure(ratio), "");
    // Copied now, because the next export overwrites file_at_show.
    const std::string first = window.file_at_show;

    set_figures(40, 100, 50, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10});
    ASSERT_EQ(export_failure(weighted), "");

    const std::string second = lines_of({"10", "10", "8", "1", "10", "10", "8", "5", "0", "8"});
    EXPECT_EQ(first, lines_of({"2", "2", "6", "12", "2", "2", "2", "6", "12", "2"}));
    EXPECT_EQ(scratch.read(file_name), second);
    EXPECT_EQ(window.file_at_show, second);
    EXPECT_EQ(window.calls, 2);
    // The state follows the latest export too: sector 4 would still hold 12 if the ratio figures
    // had stayed.
    EXPECT_NEAR(game.state.sector_breakdown[4], 0.595, 1e-15);
}

struct UnroundableCase {
    const char* name;
    Figures sector_figures;
};

void PrintTo(const UnroundableCase& param, std::ostream* out) { *out << param.name; }

class UnroundableFigure : public SectorBreakdown, public ::testing::WithParamInterface<UnroundableCase> {};

// All ten lines are rounded before the file is created, so a figure that cannot be rounded
// leaves an earlier file as it was and creates none where there was none.
TEST_P(UnroundableFigure, isAnInvalidOperationAndTouchesNoFile)
{
    // The general figures are 0 because this test runs the ratio variant, whose expected results
    // need just the sector figure and its divisor.
    set_figures(9, 0, 0, GetParam().sector_figures);
    set_old_breakdown();

    EXPECT_EQ(export_failure(ratio), "Opération en virgule flottante incorrecte");
    EXPECT_FALSE(file_exists());

    // The second attempt starts with a file in place, so the two halves cover both promises:
    // nothing is created, and nothing existing is changed.
    scratch.write(file_name, "old\r\n");
    EXPECT_EQ(export_failure(ratio), "Opération en virgule flottante incorrecte");
    EXPECT_EQ(scratch.read(file_name), "old\r\n");

    EXPECT_EQ(window.calls, 0);
    // The failure comes at the rounding, after all ten figures were stored. Even the sectors after
    // the one that cannot be rounded therefore hold new values, and none keeps its mark from
    // set_old_breakdown.
    const Figures figures = breakdown();
    for (int j = 1; j <= 10; ++j) {
        const double divisor = std::array{6, 6, 2, 1, 6, 6, 6, 2, 1, 6}[static_cast<std::size_t>(j - 1)];
        EXPECT_DOUBLE_EQ(figures[static_cast<std::size_t>(j - 1)],
                         GetParam().sector_figures[static_cast<std::size_t>(j - 1)] / divisor)
            << "sector " << j << " should hold its new figure";
    }
}

// The bad figure stands first, in the middle and last. The last position shows that nine good
// lines are not written before the tenth fails. 2^63 is one past the largest int64, and sector 4
// passes it on undivided.
INSTANTIATE_TEST_SUITE_P(
    BeyondInt64, UnroundableFigure,
    ::testing::Values(UnroundableCase{"hugeFirstSector", {1e300, 12, 12, 12, 12, 12, 12, 12, 12, 12}},
                      UnroundableCase{"twoToTheSixtyThird",
                                      {12, 12, 12, 9223372036854775808.0, 12, 12, 12, 12, 12, 12}},
                      UnroundableCase{"hugeNegativeLastSector", {12, 12, 12, 12, 12, 12, 12, 12, 12, -1e300}}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// overflowing_sector is the first sector, counted from 1, whose result does not fit a double.
// Sectors before it are expected new, and that one and those after it old.
struct OverflowCase {
    const char* name;
    double general_1;
    double general_2;
    Figures sector_figures;
    int overflowing_sector;
};

void PrintTo(const OverflowCase& param, std::ostream* out) { *out << param.name; }

class WeightedOverflow : public SectorBreakdown, public ::testing::WithParamInterface<OverflowCase> {};

TEST_P(WeightedOverflow, keepsTheEarlierFiguresNewAndTheRestOld)
{
    // Unlike a figure that cannot be rounded, an overflow stops the calculation itself, so the
    // stored breakdown ends up part new and part old.
    const OverflowCase& param = GetParam();
    set_figures(12, param.general_1, param.general_2, param.sector_figures);
    set_old_breakdown();
    scratch.write(file_name, "old\r\n");

    EXPECT_EQ(export_failure(weighted), "Débordement en virgule flottante");

    const auto& d = game.state.countries_datas[12];
    for (int j = 1; j <= 10; ++j) {
        if (j < param.overflowing_sector) {
            // each term's order of operations is the export's; the sum is in double here
            const auto& w = game.state.sector_weights[j];
            // d[2] is divided by 50 before it meets the share, which keeps this double arithmetic
            // finite in the sectors compared: with 1e308 and a share of 25, sector 3 goes through
            // 2e306 and 5e307. The other order would pass 1.8e308, the largest double.
            const double expected =
                w.col1_share * d[1] * d[j + 2] * 0.0001 + (d[2] / 50 * w.col2_share) * d[j + 2] * 0.0001;
            EXPECT_DOUBLE_EQ(game.state.sector_breakdown[j], expected) << "sector " << j << " should be new";
        } else {
            EXPECT_EQ(game.state.sector_breakdown[j], -1000.25 * j) << "sector " << j << " should be old";
        }
    }
    EXPECT_EQ(scratch.read(file_name), "old\r\n");
    EXPECT_EQ(window.calls, 0);
}

// In the first case sector 3 comes to 75 * 1e300 * 1e300 * 0.0001, about 7.5e597, while sectors 1
// and 2 stay near 1e298. In the second, the share of 95 in sector 4 gives about 1.9e314. The third
// overflows at once, so no sector becomes new.
INSTANTIATE_TEST_SUITE_P(
    TooLargeForADouble, WeightedOverflow,
    ::testing::Values(OverflowCase{"firstGeneralFigure", 1e300, 0, {1, 2, 1e300, 1, 1, 1, 1, 1, 1, 1}, 3},
                      OverflowCase{"secondGeneralFigure", 0, 1e308, {1, 1, 1, 1e10, 1, 1, 1, 1, 1, 1}, 4},
                      OverflowCase{"firstSector", 1e200, 1e200, {1e200, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 1}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

class NoCountryForExport : public SectorBreakdown, public ::testing::WithParamInterface<int> {};

TEST_P(NoCountryForExport, failsBeforeReadingOrWritingAnything)
{
    game.state.country_mouse = GetParam();
    set_old_breakdown();
    // Taken after the marks are set, so the final comparison shows that a refused export leaves
    // all ten figures alone.
    const Figures old = breakdown();

    for (const breakdown_variant variant : {ratio, weighted})
        EXPECT_EQ(export_failure(variant), quorvane::messages::export_needs_country);
    EXPECT_FALSE(file_exists());

    scratch.write(file_name, "old\r\n");
    EXPECT_EQ(export_failure(ratio), quorvane::messages::export_needs_country);
    EXPECT_EQ(scratch.read(file_name), "old\r\n");
    EXPECT_EQ(breakdown(), old);
    EXPECT_EQ(window.calls, 0);
}

// Countries are numbered 1 to 50, so 0 and 51 are the nearest values on either side, and -1 stands
// for negative numbers.
INSTANTIATE_TEST_SUITE_P(OutsideTheTables, NoCountryForExport, ::testing::Values(0, 51, -1));

TEST_F(SectorBreakdown, aFullDiskIsAnIoErrorAndALaterExportCreatesTheFileAnew)
{
    // On Linux, writing to /dev/full fails with ENOSPC, error 28, which is the number in the
    // expected message. The export reaches the device through the link.
    fs::create_symlink("/dev/full", scratch.path() / file_name);
    set_figures(30, 0, 0, {12, 12, 12, 12, 12, 12, 12, 12, 12, 12});
    set_old_breakdown();

    EXPECT_EQ(export_failure(ratio), "Erreur E/S 28");
    EXPECT_EQ(window.calls, 0);
    EXPECT_EQ(game.state.sector_breakdown[4], 12.0) << "the figures are computed before the file is written";

    // Removes the link and not the device, so the next export starts with no file of that name.
    fs::remove(scratch.path() / file_name);
    ASSERT_EQ(export_failure(ratio), "");
    // symlink_status looks at the name itself, so a link put back in place would not count as a
    // regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(scratch.path() / file_name)));
    EXPECT_EQ(scratch.read(file_name), lines_of({"2", "2", "6", "12", "2", "2", "2", "6", "12", "2"}));
    EXPECT_EQ(window.calls, 1);
}

// A check inside a child process: says what failed on stderr and gives its exit code.
int child_failure(int code, const char* what)
{
    std::cerr << "child check failed: " << what << '\n';
    return code;
}

TEST_F(SectorBreakdown, aReadOnlyFileIsRefusedAndShowsNoWindow)
{
    const fs::path file = scratch.path() / file_name;
    scratch.write(file_name, "old\r\n");
    // The account that exports may enter the directory and owns the file, so only the file's
    // mode can refuse: run as root, the export runs as nobody, to whom root gives the file.
    ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(file.c_str(), nobody_user, nobody_group), 0);
    }
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    set_figures(30, 0, 0, {12, 12, 12, 12, 12, 12, 12, 12, 12, 12});
    set_old_breakdown();

    // Each failed check returns its own code, so the parent's comparison with 0 also tells which
    // step went wrong. The child's figures and window calls are checked inside it, and the file is
    // checked again by the parent.
    const int code = run_in_child([&] {
        if (!drop_privileges())
            return child_failure(2, "could not become nobody");
        if (export_failure(ratio) != "Accès au fichier refusé")
            return child_failure(3, "the read-only file was not refused");
        if (window.calls != 0)
            return child_failure(4, "the window showed after a failure");
        if (game.state.sector_breakdown[4] != 12.0 || game.state.sector_breakdown[10] != 2.0)
            return child_failure(5, "the new figures were not kept");
        // Shows that the mode alone caused the refusal. When run as root the folder stays root's
        // with mode 0755, so nobody cannot create or rename files in it, and this export succeeds
        // by writing the existing file in place.
        if (chmod(file.c_str(), 0644) != 0)
            return child_failure(6, "the owner could not make its file writable");
        if (!export_failure(ratio).empty() || window.calls != 1)
            return child_failure(7, "the writable file was not written");
        return 0;
    });

    EXPECT_EQ(code, 0);
    EXPECT_EQ(scratch.read(file_name), lines_of({"2", "2", "6", "12", "2", "2", "2", "6", "12", "2"}));
}

TEST_F(SectorBreakdown, tooManyOpenFilesShowsNoWindow)
{
    set_figures(30, 0, 0, {12, 12, 12, 12, 12, 12, 12, 12, 12, 12});
    set_old_breakdown();

    const int code = run_in_child([&] {
        // A first failure warms up the sanitizers' type checks, which need descriptors of their own.
        game.state.country_mouse = 0;
        if (export_failure(ratio) != quorvane::messages::export_needs_country)
            return child_failure(8, "the warm-up failure was not raised");
        game.state.country_mouse = 30;
        // Lowered after the warm-up and just before the export, so the next descriptor asked for
        // is the export's own.
        if (!limit_open_files(0))
            return child_failure(2, "could not lower the limit of open files");
        if (export_failure(ratio) != "Trop de fichiers ouverts")
            return child_failure(3, "the export did not report too many open files");
        if (window.calls != 0)
            return child_failure(4, "the window showed after a failure");
        // The figures are made before a descriptor is needed, so they stay new although no file
        // could be opened.
        if (game.state.sector_breakdown[4] != 12.0)
            return child_failure(5, "the new figures were not kept");
        return 0;
    });

    EXPECT_EQ(code, 0);
    EXPECT_FALSE(file_exists());
}

// The places of writing a new file where the system may fail.
enum class FailingCall { create, first_byte, last_byte, sync, close };

std::ostream& operator<<(std::ostream& out, FailingCall call)
{
    // Indexed by the enumerator's value, so the names must stay in the enum's order. They become
    // part of test names, which allow no spaces or punctuation.
    constexpr std::array names{"create", "firstByte", "lastByte", "sync", "close"};
    return out << names[static_cast<std::size_t>(call)];
}

// The system's calls, but one byte written a call, so that the first and the last byte are
// each a call of their own, and one call failing with a given error number, as the system
// would fail it: a failed close still releases the descriptor.
class FailingCalls final : public FileCalls {
public:
    FailingCalls(FailingCall call, int error_number) : call_(call), error_number_(error_number) {}

    int open(const char* name, int flags, mode_t mode) override
    {
        // O_CREAT with O_EXCL marks the creation of a new file, which is where the create failure
        // belongs. Other opens go through unchanged, and the new descriptor is remembered so that
        // close can recognise it.
        if ((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) {
            if (call_ == FailingCall::create)
                return fail();
            created_ = FileCalls::open(name, flags, mode);
            return created_;
        }
        return FileCalls::open(name, flags, mode);
    }
    ssize_t write(int fd, const void* bytes, std::size_t count) override
    {
        const bool first = written_ == 0;
        // Relies on the caller passing all that is left at each call. For 32 bytes the counts run
        // 32, 31 and so on down to 1, so a count of 1 is the final byte.
        const bool last = count == 1;
        if (count > 0 && ((call_ == FailingCall::first_byte && first) || (call_ == FailingCall::last_byte && last)))
            return fail();
        // A short write is allowed by the system, so the caller has to go on from where it
        // stopped. An empty write stays empty.
        const ssize_t result = FileCalls::write(fd, bytes, count == 0 ? 0 : 1);
        if (result > 0)
            written_ += static_cast<std::size_t>(result);
        return result;
    }
    int fsync(int fd) override { return call_ == FailingCall::sync ? fail() : FileCalls::fsync(fd); }
    int close(int fd) override
    {
        // Fails for the newly created file alone; closing another descriptor works as usual. The
        // real close comes before fail(), so it cannot overwrite the errno that fail() sets.
        if (call_ == FailingCall::close && fd == created_) {
            FileCalls::close(fd);
            return fail();
        }
        return FileCalls::close(fd);
    }

    // Lets a test confirm that the chosen failure really took place, and that the export did not
    // simply avoid that call.
    bool failed = false;

private:
    int fail()
    {
        failed = true;
        errno = error_number_;
        return -1;
    }

    FailingCall call_;
    int error_number_;
    // No valid descriptor is -1, so before a creation no close is mistaken for the new file's.
    int created_ = -1;
    std::size_t written_ = 0;
};

// The export's files through given system calls, in the current directory; the country data
// is an empty file.
class FilesThrough final : public quorvane::GameFiles {
public:
    // Hands the base class two static functions. They receive the object as self when called, by
    // which time calls_ is set. The FileCalls object must outlive this one, which holds a
    // reference to it.
    explicit FilesThrough(FileCalls& calls) : GameFiles(load, write), calls_(calls) {}

private:
    static void load(GameFiles& /*self*/, quorvane::GameState& state) { quorvane::load_country_data(state, ""); }
    static void write(GameFiles& self, std::string_view bytes)
    {
        // The downcast holds because the function is private and is passed on only by this class's
        // constructor, so self is a FilesThrough.
        quorvane::write_breakdown_file(bytes, static_cast<FilesThrough&>(self).calls_);
    }

    FileCalls& calls_;
};

// The names in a folder.
std::vector<std::string> names_in(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order; sorting lets tests compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

struct InjectedError {
    int error_number;
    const char* message;
};

// Prints the number alone because it ends up in test names, such as "firstByteErrno28" for ENOSPC
// on Linux.
std::ostream& operator<<(std::ostream& out, const InjectedError& error) { return out << error.error_number; }

// Each error of the export's table of failures.
const std::array injected_errors{
    InjectedError{EACCES, "Accès au fichier refusé"},
    InjectedError{EMFILE, "Trop de fichiers ouverts"},
    InjectedError{ENOSPC, "Erreur E/S 28"},
    InjectedError{EIO, "Erreur E/S 5"},
};

class FailedWrite : public SectorBreakdown,
                    public ::testing::WithParamInterface<std::tuple<FailingCall, InjectedError>> {
protected:
    FailedWrite() { set_figures(30, 0, 0, {12, 12, 12, 12, 12, 12, 12, 12, 12, 12}); }

    // The export through calls that fail as the parameters say.
    std::string failure_through_injected_calls()
    {
        // files lives until this function returns, and the export runs within that time. Neither
        // test exports again afterwards.
        FilesThrough files(calls);
        game.attach_files(files);
        return export_failure(ratio);
    }

    // GoogleTest sets the parameter before it builds the fixture, so a member initialiser may read
    // it.
    FailingCalls calls{std::get<0>(GetParam()), std::get<1>(GetParam()).error_number};
};

TEST_P(FailedWrite, leavesTheOldFileByteForByteAndNoOtherFile)
{
    std::string old_file;
    for (int line = 1; line <= 10; ++line)
        old_file += std::to_string(line * 1111) + "\r\n";
    scratch.write(file_name, old_file);
    // A mode chosen to be recognised afterwards: a file recreated with default permissions would
    // usually not have 0640.
    ASSERT_EQ(chmod((scratch.path() / file_name).c_str(), 0640), 0);

    EXPECT_EQ(failure_through_injected_calls(), std::get<1>(GetParam()).message);

    EXPECT_TRUE(calls.failed) << "the failure was never injected";
    EXPECT_EQ(scratch.read(file_name), old_file);
    EXPECT_EQ(fs::status(scratch.path() / file_name).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A listing with the one name shows that the partly written new file was removed after the
    // failure, whichever call failed.
    EXPECT_EQ(names_in(scratch.path()), std::vector<std::string>{file_name.string()});
    EXPECT_EQ(window.calls, 0);
    EXPECT_EQ(game.state.sector_breakdown[4], 12.0) << "the figures are computed before the file is written";
}

TEST_P(FailedWrite, leavesNoFileWhereThereWasNone)
{
    EXPECT_EQ(failure_through_injected_calls(), std::get<1>(GetParam()).message);

    EXPECT_TRUE(calls.failed) << "the failure was never injected";
    EXPECT_EQ(names_in(scratch.path()), std::vector<std::string>{});
    EXPECT_EQ(window.calls, 0);
}

// Five places times four errors make twenty combinations, and each runs both with an old file and
// without one.
INSTANTIATE_TEST_SUITE_P(EachErrorAtEachCall, FailedWrite,
                         ::testing::Combine(::testing::Values(FailingCall::create, FailingCall::first_byte,
                                                              FailingCall::last_byte, FailingCall::sync,
                                                              FailingCall::close),
                                            ::testing::ValuesIn(injected_errors)),
                         [](const auto& test_info) {
                             std::ostringstream name;
                             name << std::get<0>(test_info.param) << "Errno" << std::get<1>(test_info.param);
                             return name.str();
                         });

// The replacement is a new file that takes the old one's mode; one that did not exist gets
// the mode any new file gets here.
TEST_F(SectorBreakdown, theReplacementKeepsTheModeOfTheFileItReplaces)
{
    const fs::path file = scratch.path() / file_name;
    set_figures(30, 0, 0, {12, 12, 12, 12, 12, 12, 12, 12, 12, 12});
    const std::string lines = lines_of({"2", "2", "6", "12", "2", "2", "2", "6", "12", "2"});
    // Asks the system for 0666 and reads back what the process's umask leaves of it, so the test
    // needs no assumption about the umask. O_EXCL makes sure the file is new, since an existing
    // one would keep its own mode.
    const int probe = open((scratch.path() / "probe").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(probe, 0);
    close(probe);
    const fs::perms new_file_mode = fs::status(scratch.path() / "probe").permissions();
    fs::remove(scratch.path() / "probe");

    ASSERT_EQ(export_failure(ratio), "");
    EXPECT_EQ(fs::status(file).permissions(), new_file_mode);

    // Modes 0600 and 0744. The second has an execute bit, which a file created with 0666 cannot
    // get, so it has to come from the old file.
    for (const fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                                 fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read}) {
        fs::permissions(file, mode);
        ASSERT_EQ(export_failure(ratio), "");
        EXPECT_EQ(fs::status(file).permissions(), mode);
        EXPECT_EQ(scratch.read(file_name), lines);
    }
    EXPECT_EQ(names_in(scratch.path()), std::vector<std::string>{file_name.string()});
}

// Another program that reads "transmis.txt" at any moment finds either export's ten whole
// lines, never an empty or cut file.
TEST_F(SectorBreakdown, aReaderPollingTheFileOnlyEverSeesWholeExports)
{
    set_figures(3, 0, 0, {12, 12, 12, 12, 12, 12, 12, 12, 12, 12});
    // Ends with country 40 selected, which is why country 3 is chosen again before the first
    // export.
    set_figures(40, 0, 0, {-123456, 7, 8000000, 1, 2, 3, 4, 5, 6, 7777777});
    const std::string first = lines_of({"2", "2", "6", "12", "2", "2", "2", "6", "12", "2"});
    // Differs in length from the first export, so a cut or mixed file matches neither. Its
    // roundings include two ties: 3 / 6 = 0.5 gives 0, and 5 / 2 = 2.5 gives 2.
    const std::string second = lines_of({"-20576", "1", "4000000", "1", "0", "0", "1", "2", "6", "1296296"});
    game.state.country_mouse = 3;
    // Done before the reader starts, so the name exists from its first poll on. A failed open
    // later counts as a wrong content.
    ASSERT_EQ(export_failure(ratio), "");
    ASSERT_EQ(scratch.read(file_name), first);

    std::atomic<bool> done = false;
    long reads = 0;
    // Neither this nor reads is atomic: the reader alone changes them while it runs, and the test
    // looks at them after join.
    std::vector<std::string> seen_wrong;
    std::thread reader([&] {
        const std::string path = (scratch.path() / file_name).string();
        while (!done.load()) {
            std::string content;
            const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                char buffer[256];
                ssize_t count = 0;
                // Reads on through the same descriptor until the end. If the name is given to a
                // new file meanwhile, this descriptor still refers to the old one, whole.
                while ((count = read(fd, buffer, sizeof buffer)) > 0)
                    content.append(buffer, static_cast<std::size_t>(count));
                close(fd);
            } else {
                content = "cannot open: " + std::to_string(errno);
            }
            ++reads;
            // Keeps at most five wrong contents, enough to show what was seen without flooding the
            // report.
            if (content != first && content != second && seen_wrong.size() < 5)
                seen_wrong.push_back(content);
        }
    });
    constexpr int exports = 3000;
    int failures = 0;
    for (int k = 1; k <= exports; ++k) {
        // Odd rounds export country 40 and even ones country 3, so the content changes each time.
        // Round 3000 is even, which is why the file must end as first.
        game.state.country_mouse = k % 2 == 0 ? 3 : 40;
        if (!export_failure(ratio).empty())
            ++failures;
    }
    done = true;
    reader.join();

    EXPECT_EQ(failures, 0);
    // One more than the loop's exports, for the one made before the reader started.
    EXPECT_EQ(window.calls, exports + 1);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(seen_wrong, std::vector<std::string>{}) << "after " << reads << " reads";
    EXPECT_EQ(scratch.read(file_name), first);
    EXPECT_EQ(names_in(scratch.path()), std::vector<std::string>{file_name.string()});
}

// A FIFO of that name is another program's channel: it is written, not replaced.
TEST_F(SectorBreakdown, aFifoWithAReaderReceivesTheTenLines)
{
    const fs::path fifo = scratch.path() / file_name;
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opened before the export, as a program waiting for it would be; without blocking, since
    // there is no writer yet.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    set_figures(30, 0, 0, {12, 12, 12, 12, 12, 12, 12, 12, 12, 12});
    // The fixture's window would open the FIFO to read it, and wait there for a writer.
    quorvane::CountOnlyWindow count_only;

    // The 32 bytes fit in the FIFO's buffer, so the export can finish although nothing is read
    // until it returns.
    EXPECT_NO_THROW(game.export_sector_breakdown(ratio, count_only));

    std::string received;
    char buffer[256];
    ssize_t count = 0;
    // With the export's end closed, read returns the buffered bytes and then 0. Should a writer
    // still hold the FIFO open, the non-blocking read gives -1, which ends the loop too.
    while ((count = read(reader, buffer, sizeof buffer)) > 0)
        received.append(buffer, static_cast<std::size_t>(count));
    close(reader);
    EXPECT_EQ(received, lines_of({"2", "2", "6", "12", "2", "2", "2", "6", "12", "2"}));
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_EQ(names_in(scratch.path()), std::vector<std::string>{file_name.string()});
    EXPECT_EQ(count_only.shown, 1);
}

// A link of that name stays a link, and the file it points to gets the lines.
TEST_F(SectorBreakdown, aSymbolicLinkIsWrittenThrough)
{
    scratch.write("elsewhere.txt", "old\r\n");
    fs::create_symlink("elsewhere.txt", scratch.path() / file_name);
    set_figures(30, 0, 0, {12, 12, 12, 12, 12, 12, 12, 12, 12, 12});

    ASSERT_EQ(export_failure(ratio), "");

    // Renaming a new file over the name would turn the link into a regular file and leave "old" in
    // elsewhere.txt; this check and the next catch both.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(scratch.path() / file_name)));
    EXPECT_EQ(scratch.read("elsewhere.txt"), lines_of({"2", "2", "6", "12", "2", "2", "2", "6", "12", "2"}));
    EXPECT_EQ(names_in(scratch.path()), (std::vector<std::string>{"elsewhere.txt", file_name.string()}));
}

// In a folder the exporting account may write, a read-only file is refused as it always was,
// not replaced by a new one.
TEST_F(SectorBreakdown, aReadOnlyFileInAWritableFolderIsRefusedAndKept)
{
    const fs::path file = scratch.path() / file_name;
    scratch.write(file_name, "old\r\n");
    // Run as root, the export runs as nobody, who is given the folder and the file.
    if (geteuid() == 0) {
        // Giving nobody the folder makes replacing the file by a rename possible, so the refusal
        // has to come from the file's own mode.
        ASSERT_EQ(chown(scratch.path().c_str(), nobody_user, nobody_group), 0);
        ASSERT_EQ(chown(file.c_str(), nobody_user, nobody_group), 0);
    }
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    set_figures(30, 0, 0, {12, 12, 12, 12, 12, 12, 12, 12, 12, 12});

    const int code = run_in_child([&] {
        if (!drop_privileges())
            return child_failure(2, "could not become nobody");
        // Checks the premise from inside the child. If the folder could not be written, a refusal
        // would prove nothing about the file's mode.
        if (access(scratch.path().c_str(), W_OK) != 0)
            return child_failure(3, "the folder is not writable");
        if (export_failure(ratio) != "Accès au fichier refusé")
            return child_failure(4, "the read-only file was not refused");
        if (window.calls != 0)
            return child_failure(5, "the window showed after a failure");
        return 0;
    });

    EXPECT_EQ(code, 0);
    EXPECT_EQ(scratch.read(file_name), "old\r\n");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(names_in(scratch.path()), std::vector<std::string>{file_name.string()});
}

// A file that also has another name is written where it is, so that both names keep showing
// the same file, as another program that reads it by the other name expects.
TEST_F(SectorBreakdown, aFileWithAnotherNameIsWrittenInPlace)
{
    scratch.write(file_name, "old\r\n");
    // Both names now lead to one file. A rename over the first would leave the old content under
    // the second and lower the link count to 1.
    fs::create_hard_link(scratch.path() / file_name, scratch.path() / "other-name.txt");
    set_figures(30, 0, 0, {12, 12, 12, 12, 12, 12, 12, 12, 12, 12});

    ASSERT_EQ(export_failure(ratio), "");

    const std::string lines = lines_of({"2", "2", "6", "12", "2", "2", "2", "6", "12", "2"});
    EXPECT_EQ(scratch.read(file_name), lines);
    EXPECT_EQ(scratch.read("other-name.txt"), lines);
    EXPECT_EQ(fs::hard_link_count(scratch.path() / file_name), 2U);
}

// A renamed new file would belong to the exporting account: another account's file is written
// in place and keeps its owner.
TEST_F(SectorBreakdown, anotherAccountsFileIsWrittenInPlaceAndKeepsItsOwner)
{
    // Giving a file away needs root's privileges on Linux, so other accounts skip the test instead
    // of failing it.
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another account";
    const fs::path file = scratch.path() / file_name;
    scratch.write(file_name, "old\r\n");
    ASSERT_EQ(chown(file.c_str(), nobody_user, nobody_group), 0);
    set_figures(30, 0, 0, {12, 12, 12, 12, 12, 12, 12, 12, 12, 12});

    ASSERT_EQ(export_failure(ratio), "");

    struct stat status {};
    // Read after the export: a file created by root and renamed into place would show root as
    // owner here.
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, nobody_user);
    EXPECT_EQ(status.st_gid, nobody_group);
    EXPECT_EQ(scratch.read(file_name), lines_of({"2", "2", "6", "12", "2", "2", "2", "6", "12", "2"}));
}

} // namespace
