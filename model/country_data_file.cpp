// SPDX-License-Identifier: MIT
#include "country_data_file.h"

#include "game_error.h"
#include "game_files.h"
#include "messages.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <span>

namespace quorvane {

namespace {

constexpr unsigned char end_of_data_mark = 26;
constexpr unsigned char line_feed = 10;

bool is_blank(unsigned char byte) { return byte <= 32 && byte != end_of_data_mark; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Raises one of the reader's failures from the literal its message views, without a temporary
// string: a fuzzer's inputs raise them by the thousand a second. Inlined, since under
// AddressSanitizer every call of a function that does not return first unpoisons the stack.
template <const std::string_view& message>
[[noreturn, gnu::always_inline]] inline void raise_failure()
{
    static_assert(message.data()[message.size()] == '\0', "a message that ends its literal");
    throw GameError(message.data());
}

// Length of the run of blanks that opens bytes.
std::size_t blank_run(std::span<const unsigned char> bytes)
{
    std::size_t n = 0;
    while (n < bytes.size() && is_blank(bytes[n]))
        ++n;
    return n;
}

// Length of the run of token bytes that opens bytes.
std::size_t token_run(std::span<const unsigned char> bytes)
{
    std::size_t n = 0;
    while (n < bytes.size() && bytes[n] > 32)
        ++n;
    return n;
}

// The file read block by block as its source hands them out; each step works on the rest of
// the current block as a whole rather than byte by byte.
template <class Source>
class CountryFileReader {
public:
    explicit CountryFileReader(Source& source) : source_(source) {}

    // Consumes bytes up to and including the next line feed, or the next end-of-data mark.
    void skip_line()
    {
        while (fill()) {
            const unsigned char* start = rest_.data();
            const auto* feed = static_cast<const unsigned char*>(std::memchr(start, line_feed, rest_.size()));
            const std::size_t line = feed != nullptr ? static_cast<std::size_t>(feed - start) : rest_.size();
            const auto* mark = static_cast<const unsigned char*>(std::memchr(start, end_of_data_mark, line));
            if (mark != nullptr) {
                rest_ = rest_.subspan(static_cast<std::size_t>(mark - start) + 1);
                return;
            }
            if (feed != nullptr) {
                rest_ = rest_.subspan(line + 1);
                return;
            }
            rest_ = {};
        }
    }

    // The next number; 0 at the end of the file or on an end-of-data mark, which stays unread.
    double read_number()
    {
        while (fill()) {
            rest_ = rest_.subspan(blank_run(rest_));
            if (!rest_.empty())
                break;
        }
        if (rest_.empty() || rest_.front() == end_of_data_mark)
            return 0.0;

        // A token may go on into the next block, up to its 64 bytes.
        char token[max_token_length];
        std::size_t token_length = 0;
        while (token_length < max_token_length && fill()) {
            const std::size_t run = token_run(rest_.first(std::min(rest_.size(), max_token_length - token_length)));
            std::memcpy(token + token_length, rest_.data(), run);
            token_length += run;
            rest_ = rest_.subspan(run);
            if (!rest_.empty())
                break;
        }
        const std::optional<double> value = parse_number_token({token, token_length});
        if (!value)
            raise_failure<messages::invalid_numeric_input>();
        return *value;
    }

private:
    // True while bytes are left in rest_, reading the next block when it is used up.
    bool fill()
    {
        if (!rest_.empty())
            return true;
        if (at_end_)
            return false;
        rest_ = source_.next_block();
        at_end_ = rest_.empty();
        return !at_end_;
    }

    Source& source_;
    bool at_end_ = false;
    std::span<const unsigned char> rest_; // the current block's bytes not yet consumed
};

// Decimal exponent of the leading non-zero digit, used only to tell an overflow from an underflow.
long long decimal_magnitude(std::string_view integer_digits, std::string_view fraction_digits,
                            std::string_view exponent)
{
    long long leading = 0;
    bool found = false;
    for (std::size_t k = 0; k < integer_digits.size() && !found; ++k) {
        if (integer_digits[k] != '0') {
            leading = static_cast<long long>(integer_digits.size() - 1 - k);
            found = true;
        }
    }
    for (std::size_t k = 0; k < fraction_digits.size() && !found; ++k) {
        if (fraction_digits[k] != '0') {
            leading = -static_cast<long long>(k + 1);
            found = true;
        }
    }
    long long power = 0;
    bool negative = false;
    std::size_t k = 0;
    if (k < exponent.size() && (exponent[k] == '+' || exponent[k] == '-'))
        negative = exponent[k++] == '-';
    for (; k < exponent.size(); ++k)
        power = std::min(power * 10 + (exponent[k] - '0'), 1'000'000LL);
    return leading + (negative ? -power : power);
}

} // namespace

std::optional<double> parse_number_token(std::string_view token)
{
    std::size_t i = 0;
    const std::size_t n = token.size();
    bool negative = false;
    if (i < n && (token[i] == '+' || token[i] == '-'))
        negative = token[i++] == '-';
    const std::size_t number_start = i;
    if (i == n)
        return std::nullopt; // a sign alone, or nothing at all

    const std::size_t integer_start = i;
    while (i < n && is_digit(token[i]))
        ++i;
    const std::string_view integer_digits = token.substr(integer_start, i - integer_start);
    std::string_view fraction_digits;
    if (i < n && token[i] == '.') {
        const std::size_t fraction_start = ++i;
        while (i < n && is_digit(token[i]))
            ++i;
        fraction_digits = token.substr(fraction_start, i - fraction_start);
    }
    std::string_view exponent;
    if (i < n && (token[i] == 'e' || token[i] == 'E')) {
        const std::size_t exponent_start = ++i;
        if (i < n && (token[i] == '+' || token[i] == '-'))
            ++i;
        const std::size_t digits_start = i;
        while (i < n && is_digit(token[i]))
            ++i;
        if (i == digits_start)
            return std::nullopt;
        exponent = token.substr(exponent_start, i - exponent_start);
    }
    if (i != n)
        return std::nullopt;

    const double zero = negative ? -0.0 : 0.0;
    if (integer_digits.empty() && fraction_digits.empty())
        return zero; // "." or "e5": both digit runs empty read as 0

    // from_chars is locale-independent and correctly rounded; it takes no "+" sign.
    double magnitude = 0.0;
    const char* const first = token.data() + number_start;
    const char* const last = token.data() + n;
    const auto [end, error] = std::from_chars(first, last, magnitude, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        if (decimal_magnitude(integer_digits, fraction_digits, exponent) >= 0)
            raise_failure<messages::fp_overflow>();
        return zero; // too small: the nearest double is zero
    }
    if (error != std::errc() || end != last)
        return std::nullopt;
    return negative ? -magnitude : magnitude;
}

namespace {

template <class Source>
void load_from(GameState& state, Source& source)
{
    CountryFileReader<Source> reader(source);
    for (int country = 1; country <= countries; ++country) {
        reader.skip_line();
        for (int figure = 1; figure <= figures_per_country; ++figure)
            state.countries_datas[country][figure] = reader.read_number();
        reader.skip_line();
    }
    source.close();
}

} // namespace

void load_country_data(GameState& state)
{
    CountryDataFile file;
    load_from(state, file);
}

void load_country_data(GameState& state, ByteSource& source) { load_from(state, source); }

} // namespace quorvane
