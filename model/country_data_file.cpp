// SPDX-License-Identifier: MIT
// The reader of "countries.txt": the file as a byte source, the skip of name lines, the number
// tokens and their syntax, and the fifty records read into the state.
#include "country_data_file.h"

#include "file_errors.h"
#include "game_error.h"
#include "messages.h"
#include "nearest_double.h"
#include "simd/line_ends.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <span>

namespace quorvane {

namespace {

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

// Usual tokens, of at most 19 significant digits and a power of ten such that both the digits
// and the power are exact in a double, take one correctly rounded multiplication or division;
// every other token goes through std::from_chars. Only where doubles are evaluated as such.
constexpr bool shortcut_available = FLT_EVAL_METHOD == 0;
constexpr std::uint64_t largest_exact_integer = std::uint64_t{1} << 53;
constexpr int largest_exact_power = 22;
constexpr std::array<double, largest_exact_power + 1> powers_of_ten = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Eight bytes as one word, the first byte in the low bits, so that a token's bytes are judged
// at once instead of one at a time.
constexpr std::uint64_t each_byte = 0x0101010101010101;
constexpr std::uint64_t high_bits = 0x8080808080808080;
constexpr std::uint64_t low_bits = ~high_bits;

std::uint64_t load_word(const unsigned char* at)
{
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

// The high bit of each byte above 9.
constexpr std::uint64_t bytes_above_nine(std::uint64_t word)
{
    return (((word & low_bits) + each_byte * (128 - 10)) | word) & high_bits;
}

// Offset of the first byte whose high bit `bits` holds; bits != 0.
int first_byte(std::uint64_t bits) { return __builtin_ctzll(bits) / 8; }

// The value of eight digit bytes (0 to 9, the most significant first), three multiplications
// that combine pairs, then fours, then the eight.
constexpr std::uint64_t eight_digits(std::uint64_t digits)
{
    digits = digits * 10 + (digits >> 8);
    constexpr std::uint64_t pairs = 0x000000FF000000FF;
    return (((digits & pairs) * (100 + (std::uint64_t{1000000} << 32))) +
            (((digits >> 16) & pairs) * (1 + (std::uint64_t{10000} << 32)))) >>
           32;
}

// An integer below 2^52 as a double, exactly: 2^52 + value is a double's bit pattern, from which
// 2^52 is taken again. A conversion instruction would merge into the register that holds the
// previous token's value, which chains every token's division to the one before.
inline double exact_double(std::uint64_t value)
{
    constexpr double two_to_52 = 0x1p52;
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(two_to_52) | value) - two_to_52;
}

// The commonest tokens, a sign and at most 7 digits with or without a point, from the word that
// holds them in its low `length` bytes (whatever the others hold): true with their value, one
// correctly rounded division of exact values, as the shortcut for usual tokens gives it; false
// for every other token, which the full syntax then reads.
inline bool parse_short_token(std::uint64_t word, int length, double& result)
{
    if constexpr (!shortcut_available)
        return false;
    const auto first = static_cast<unsigned char>(word);
    const bool negative = first == '-';
    if (negative || first == '+') {
        word >>= 8;
        --length;
    }
    if (length <= 0 || length > 7)
        return false;
    const std::uint64_t kept = (std::uint64_t{1} << (8 * length)) - 1;
    std::uint64_t digits = (word ^ (each_byte * '0')) & kept;
    const std::uint64_t others = bytes_above_nine(digits); // the bytes that are not digits
    int count = length;
    int scale = 0;
    if (others != 0) {
        // One byte that is not a digit, the point, and at least one digit beside it.
        const int point = first_byte(others);
        if ((others & (others - 1)) != 0 || static_cast<unsigned char>(word >> (8 * point)) != '.' || length == 1)
            return false;
        const std::uint64_t before = (std::uint64_t{1} << (8 * point)) - 1;
        digits = (digits & before) | ((digits >> 8) & ~before);
        count = length - 1;
        scale = count - point;
    }
    const double value = exact_double(eight_digits(digits << (8 * (8 - count))));
    const double magnitude = value / powers_of_ten[static_cast<std::size_t>(scale)];
    result = negative ? -magnitude : magnitude;
    return true;
}

// Sixty-four bytes as bit masks, bit k for byte k: the token bytes, the end-of-data marks and the
// line feeds.
struct ByteClasses {
    std::uint64_t tokens = 0;
    std::uint64_t marks = 0;
    std::uint64_t feeds = 0;
};

constexpr std::size_t classified_bytes = 64;

#if defined(__SSE2__)
inline ByteClasses classify(const unsigned char* at)
{
    ByteClasses classes;
    const __m128i above_32 = _mm_set1_epi8(33);
    const __m128i mark = _mm_set1_epi8(static_cast<char>(end_of_data_mark));
    const __m128i feed = _mm_set1_epi8(static_cast<char>(line_feed));
    for (std::size_t k = 0; k < 4; ++k) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
        const auto mask = [k](__m128i found) {
            return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(found))) << (16 * k);
        };
        classes.tokens |= mask(_mm_cmpeq_epi8(_mm_max_epu8(bytes, above_32), bytes));
        classes.marks |= mask(_mm_cmpeq_epi8(bytes, mark));
        classes.feeds |= mask(_mm_cmpeq_epi8(bytes, feed));
    }
    return classes;
}
#else
// The high bit of each byte that is a token byte (above 32). Bytes are added without their high
// bit, so no sum carries into the next byte and every byte is judged exactly.
constexpr std::uint64_t token_bytes(std::uint64_t word)
{
    return (((word & low_bits) + each_byte * (128 - 33)) | word) & high_bits;
}

// The high bit of each byte equal to `byte`.
constexpr std::uint64_t bytes_equal(std::uint64_t word, unsigned char byte)
{
    const std::uint64_t differences = word ^ (each_byte * byte);
    return ~(((differences & low_bits) + low_bits) | differences) & high_bits;
}

// Eight bytes at a time where the processor's vectors are not known to be there: the high bits
// of a word's bytes gathered into eight bits by one multiplication.
inline std::uint64_t gathered(std::uint64_t high_bits_of_bytes)
{
    return ((high_bits_of_bytes >> 7) * 0x0102040810204080) >> 56;
}

inline ByteClasses classify(const unsigned char* at)
{
    ByteClasses classes;
    for (std::size_t k = 0; k < 8; ++k) {
        const std::uint64_t word = load_word(at + 8 * k);
        classes.tokens |= gathered(token_bytes(word)) << (8 * k);
        classes.marks |= gathered(bytes_equal(word, end_of_data_mark)) << (8 * k);
        classes.feeds |= gathered(bytes_equal(word, line_feed)) << (8 * k);
    }
    return classes;
}
#endif

// The bytes ahead of the cursor, classified at once, from which the reader takes short tokens
// and line ends while the cursor stays among them: each token is then found from masks, not
// after the one before it has been read.
struct Lookahead {
    const unsigned char* base = nullptr; // the first classified byte
    const unsigned char* block_end = nullptr;
    std::uint64_t starts = 0; // the first byte of each token not yet read
    std::uint64_t lasts = 0;  // the last byte of each such token
    std::uint64_t feeds = 0;
    bool valid = false;

    // Masks of the 64 bytes at the start of bytes, which must hold 8 bytes more and no
    // end-of-data mark among the 64; false otherwise.
    bool classify_ahead(std::span<const unsigned char> bytes)
    {
        constexpr std::size_t needed = classified_bytes + sizeof(std::uint64_t);
        if (bytes.size() < needed)
            return false;
        const ByteClasses classes = classify(bytes.data());
        if (classes.marks != 0)
            return false;
        base = bytes.data();
        block_end = bytes.data() + bytes.size();
        starts = classes.tokens & ~(classes.tokens << 1);
        lasts = classes.tokens & ~(classes.tokens >> 1);
        // A token that goes on past the 64 bytes does not end in them.
        if (bytes[classified_bytes] > 32)
            lasts &= ~(std::uint64_t{1} << 63);
        feeds = classes.feeds;
        valid = true;
        return true;
    }

    // Drops every token and line feed before offset (0..64).
    void drop_before(int offset)
    {
        const std::uint64_t kept = offset < 64 ? ~std::uint64_t{0} << offset : 0;
        starts &= kept;
        lasts &= kept;
        feeds &= kept;
    }
};

// The file read block by block as its source hands them out; each step works on the rest of
// the current block as a whole rather than byte by byte.
template <class Source>
class CountryFileReader {
public:
    explicit CountryFileReader(Source& source) : source_(source) {}

    // Consumes bytes up to and including the next line feed, or the next end-of-data mark.
    void skip_line()
    {
        if (skip_line_ahead())
            return;
        while (fill()) {
            const std::size_t end = line_end(rest_);
            if (end < rest_.size()) {
                rest_ = rest_.subspan(end + 1);
                return;
            }
            rest_ = {};
        }
    }

    // The next number; 0 at the end of the file or on an end-of-data mark, which stays unread.
    double read_number()
    {
        double value = 0.0;
        if (read_ahead(value))
            return value;
        while (fill()) {
            rest_ = rest_.subspan(blank_run(rest_));
            if (!rest_.empty())
                break;
        }
        if (rest_.empty() || rest_.front() == end_of_data_mark)
            return 0.0;

        // Most tokens end inside their block and are read where they stand.
        std::size_t token_length = token_run(rest_.first(std::min(rest_.size(), max_token_length)));
        if (token_length < rest_.size() || token_length == max_token_length) {
            const std::string_view token(reinterpret_cast<const char*>(rest_.data()), token_length);
            rest_ = rest_.subspan(token_length);
            return number_or_failure(token);
        }

        // The others go on into the next block, up to their 64 bytes.
        char token[max_token_length];
        std::memcpy(token, rest_.data(), token_length);
        rest_ = {};
        while (token_length < max_token_length && fill()) {
            const std::size_t run = token_run(rest_.first(std::min(rest_.size(), max_token_length - token_length)));
            std::memcpy(token + token_length, rest_.data(), run);
            token_length += run;
            rest_ = rest_.subspan(run);
            if (!rest_.empty())
                break;
        }
        return number_or_failure({token, token_length});
    }

private:
    static double number_or_failure(std::string_view token);

    // The next token from the classified bytes, when it ends among them: true with its value
    // and the cursor after it; false with the cursor where it was. Short usual tokens are read
    // from their word, the others by the full syntax where they stand. The classification is
    // made afresh at the cursor once the tokens classified are used up.
    bool read_ahead(double& value)
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!ahead_.valid && !ahead_.classify_ahead(rest_))
                return false;
            if (ahead_.starts != 0 && ahead_.lasts != 0) {
                const int start = __builtin_ctzll(ahead_.starts);
                const int length = __builtin_ctzll(ahead_.lasts) - start + 1; // 64 at most
                if (!parse_short_token(load_word(ahead_.base + start), length, value))
                    value = number_or_failure(
                        {reinterpret_cast<const char*>(ahead_.base + start), static_cast<std::size_t>(length)});
                const int last = start + length - 1;
                ahead_.starts &= ahead_.starts - 1;
                ahead_.lasts &= ahead_.lasts - 1;
                const unsigned char* const after = ahead_.base + last + 1;
                rest_ = {after, static_cast<std::size_t>(ahead_.block_end - after)};
                return true;
            }
            ahead_.valid = false;
        }
        ahead_.valid = false;
        return false;
    }

    // The line's end from the classified bytes, when it lies among them: true with the cursor
    // after it; false with the cursor where it was. Bytes are classified afresh at the cursor
    // once, when those classified before hold no line feed after it.
    bool skip_line_ahead()
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!ahead_.valid && !ahead_.classify_ahead(rest_))
                return false;
            const auto offset = static_cast<int>(rest_.data() - ahead_.base);
            ahead_.drop_before(offset);
            if (ahead_.feeds != 0) {
                const int after = __builtin_ctzll(ahead_.feeds) + 1;
                ahead_.drop_before(after);
                rest_ = {ahead_.base + after, static_cast<std::size_t>(ahead_.block_end - (ahead_.base + after))};
                return true;
            }
            ahead_.valid = false;
            if (offset == 0)
                break;
        }
        return false;
    }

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
    Lookahead ahead_;                     // valid only while the cursor is among its bytes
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

// The digits of a token taken as an integer, as long as they fit in 19 significant digits.
struct Significand {
    std::uint64_t value = 0;
    int significant_digits = 0;

    void add(char digit)
    {
        if (value == 0 && digit == '0')
            return;
        if (++significant_digits <= 19)
            value = value * 10 + static_cast<std::uint64_t>(digit - '0');
    }
};

// The usual token, a sign, at most 19 digits and a point, no exponent, whose digits and power of
// ten are exact in a double: true with its value in one pass; false for every other token,
// which the full syntax then reads.
[[gnu::always_inline]] inline bool parse_plain_token(std::string_view token, double& result)
{
    const char* p = token.data();
    const char* const end = p + token.size();
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    std::uint64_t digits = 0;
    int digit_count = 0;
    const char* point = nullptr;
    for (; p != end; ++p) {
        const auto digit = static_cast<unsigned>(static_cast<unsigned char>(*p) - '0');
        if (digit < 10) {
            digits = digits * 10 + digit;
            if (++digit_count > 19)
                return false;
        } else if (*p == '.' && point == nullptr) {
            point = p;
        } else {
            return false;
        }
    }
    const std::ptrdiff_t scale = point != nullptr ? end - point - 1 : 0;
    if (digit_count == 0 || digits > largest_exact_integer || scale > largest_exact_power)
        return false;
    const auto magnitude = static_cast<double>(digits) / powers_of_ten[static_cast<std::size_t>(scale)];
    result = negative ? -magnitude : magnitude;
    return true;
}

// What the number syntax finds in a token: its sign, its digit runs and its power of ten.
struct TokenParts {
    bool negative = false;
    std::size_t number_start = 0; // after the sign, where from_chars starts
    Significand significand;
    std::string_view integer_digits;
    std::string_view fraction_digits;
    std::string_view exponent; // after the "e", its sign included
    long long power = 0;
};

// Splits a token into its parts; false when it breaks the number syntax.
inline bool split_token(std::string_view token, TokenParts& parts)
{
    std::size_t i = 0;
    const std::size_t n = token.size();
    if (i < n && (token[i] == '+' || token[i] == '-'))
        parts.negative = token[i++] == '-';
    parts.number_start = i;
    if (i == n)
        return false; // a sign alone, or nothing at all
    const std::size_t integer_start = i;
    for (; i < n && is_digit(token[i]); ++i)
        parts.significand.add(token[i]);
    parts.integer_digits = token.substr(integer_start, i - integer_start);
    if (i < n && token[i] == '.') {
        const std::size_t fraction_start = ++i;
        for (; i < n && is_digit(token[i]); ++i)
            parts.significand.add(token[i]);
        parts.fraction_digits = token.substr(fraction_start, i - fraction_start);
    }
    if (i < n && (token[i] == 'e' || token[i] == 'E')) {
        const std::size_t exponent_start = ++i;
        bool negative_power = false;
        if (i < n && (token[i] == '+' || token[i] == '-'))
            negative_power = token[i++] == '-';
        const std::size_t digits_start = i;
        for (; i < n && is_digit(token[i]); ++i)
            parts.power = std::min(parts.power * 10 + (token[i] - '0'), 1'000'000LL);
        if (i == digits_start)
            return false;
        if (negative_power)
            parts.power = -parts.power;
        parts.exponent = token.substr(exponent_start, i - exponent_start);
    }
    return i == n;
}

// The value of digits that are exact in a double, scaled by a power of ten that is exact too:
// one correctly rounded multiplication or division. False where that does not hold.
inline bool exact_scaled_value(const TokenParts& parts, double& result)
{
    const long long scale = parts.power - static_cast<long long>(parts.fraction_digits.size());
    if (parts.significand.significant_digits > 19 || parts.significand.value > largest_exact_integer ||
        scale < -largest_exact_power || scale > largest_exact_power)
        return false;
    const auto digits = static_cast<double>(parts.significand.value);
    const double magnitude = scale >= 0 ? digits * powers_of_ten[static_cast<std::size_t>(scale)]
                                        : digits / powers_of_ten[static_cast<std::size_t>(-scale)];
    result = parts.negative ? -magnitude : magnitude;
    return true;
}

// The value in from_chars's syntax, locale-independent and correctly rounded, which takes no
// "+" sign; false where it does not read the whole token. Raises the overflow failure for a
// magnitude beyond the doubles; one too small reads as zero.
inline bool value_from_chars(std::string_view token, const TokenParts& parts, double& result)
{
    double magnitude = 0.0;
    const char* const first = token.data() + parts.number_start;
    const char* const last = token.data() + token.size();
    const auto [end, error] = nearest_double(first, last, magnitude);
    if (error == std::errc::result_out_of_range) {
        if (decimal_magnitude(parts.integer_digits, parts.fraction_digits, parts.exponent) >= 0)
            raise_failure<messages::fp_overflow>();
        result = parts.negative ? -0.0 : 0.0;
        return true;
    }
    if (error != std::errc() || end != last)
        return false;
    result = parts.negative ? -magnitude : magnitude;
    return true;
}

// True with the token's value in result, false when the token breaks the number syntax. A flag
// and a double rather than std::optional, whose return through two registers stalls the reader.
template <bool with_shortcut>
bool parse_token(std::string_view token, double& result)
{
    if constexpr (with_shortcut && shortcut_available) {
        if (token.size() <= sizeof(std::uint64_t)) {
            unsigned char bytes[sizeof(std::uint64_t)] = {};
            std::memcpy(bytes, token.data(), token.size());
            if (parse_short_token(load_word(bytes), static_cast<int>(token.size()), result))
                return true;
        }
        if (parse_plain_token(token, result))
            return true;
    }
    TokenParts parts;
    if (!split_token(token, parts))
        return false;
    if (parts.integer_digits.empty() && parts.fraction_digits.empty()) {
        result = parts.negative ? -0.0 : 0.0; // "." or "e5": both digit runs empty read as 0
        return true;
    }
    if constexpr (with_shortcut && shortcut_available) {
        if (exact_scaled_value(parts, result))
            return true;
    }
    return value_from_chars(token, parts, result);
}

template <class Source>
double CountryFileReader<Source>::number_or_failure(std::string_view token)
{
    double value = 0.0;
    if (!parse_token<true>(token, value))
        raise_failure<messages::invalid_numeric_input>();
    return value;
}

// "countries.txt" of the current directory, opened for reading. Opened non-blocking, so that a
// FIFO of that name without a writer cannot hang the open. A read that would block then waits:
// for a load that cannot be stopped, the descriptor turns back to blocking reads, so that a FIFO
// with a writer is read to its end, and a regular file costs no more than its open, reads and
// close; for one that can, the wait is in short polls between which the stop is looked at, as
// it is before every read.
class CountryDataFile {
public:
    explicit CountryDataFile(const std::atomic<bool>* stop = nullptr)
        : fd_(::open(country_data_file_name.data(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)), stop_(stop)
    {
        if (fd_ < 0)
            throw file_error(errno);
    }
    ~CountryDataFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    CountryDataFile(const CountryDataFile&) = delete;
    CountryDataFile& operator=(const CountryDataFile&) = delete;

    std::span<const unsigned char> next_block()
    {
        for (;;) {
            if (stop_ != nullptr && stop_->load(std::memory_order_relaxed))
                raise_failure<messages::reading_cancelled>();
            const ssize_t count = ::read(fd_, buffer_.data(), buffer_.size());
            if (count >= 0)
                return {buffer_.data(), static_cast<std::size_t>(count)};
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && stop_ != nullptr)
                wait_for_bytes();
            else if ((errno == EAGAIN || errno == EWOULDBLOCK) && !blocking_)
                block_on_reads();
            else if (errno != EINTR)
                throw file_error(errno);
        }
    }

    void close()
    {
        const int fd = fd_;
        fd_ = -1;
        // Linux releases the descriptor even when close fails, so it is never retried.
        if (::close(fd) != 0 && errno != EINTR)
            throw file_error(errno);
    }

private:
    void block_on_reads()
    {
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) < 0)
            throw file_error(errno);
        blocking_ = true;
    }

    // Returns once bytes or the end may be there, or after a short while; a failure of the wait
    // itself is left to the next read to report.
    void wait_for_bytes() const
    {
        constexpr int poll_milliseconds = 20;
        pollfd watched{fd_, POLLIN, 0};
        ::poll(&watched, 1, poll_milliseconds);
    }

    int fd_;
    const std::atomic<bool>* stop_;
    bool blocking_ = false;
    // One fixed buffer, so that memory never grows with a line's length; on a cache line's
    // start, where the system copies into it fastest and no vector load of it spans two lines.
    alignas(64) std::array<unsigned char, std::size_t{64} * 1024> buffer_;
};

// Bytes in memory as one block, without a virtual call.
class Bytes {
public:
    explicit Bytes(std::string_view bytes) : bytes_(bytes) {}
    std::span<const unsigned char> next_block()
    {
        const std::span<const unsigned char> block(reinterpret_cast<const unsigned char*>(bytes_.data()),
                                                   bytes_.size());
        bytes_ = {};
        return block;
    }
    void close() {}

private:
    std::string_view bytes_;
};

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

std::optional<double> parse_number_token(std::string_view token)
{
    double value = 0.0;
    return parse_token<true>(token, value) ? std::optional(value) : std::nullopt;
}

std::optional<double> parse_number_token_exactly(std::string_view token)
{
    double value = 0.0;
    return parse_token<false>(token, value) ? std::optional(value) : std::nullopt;
}

void load_country_data(GameState& state)
{
    CountryDataFile file;
    load_from(state, file);
}

void load_country_data_stoppable(GameState& state, const std::atomic<bool>& stop)
{
    CountryDataFile file(&stop);
    load_from(state, file);
}

void load_country_data(GameState& state, std::string_view bytes)
{
    Bytes source(bytes);
    load_from(state, source);
}

void load_country_data(GameState& state, ByteSource& source) { load_from(state, source); }

} // namespace quorvane
