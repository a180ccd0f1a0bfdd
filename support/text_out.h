// Text made in a block of memory and handed on a block at a time, to a
// string or to a stream: the dumps of a large automaton are megabytes of
// short pieces and numbers, and a stream's layers for each piece, or a
// string that grows to the size of the whole, are most of their cost.
#pragma once

#include <charconv>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

namespace tq5 {

// Decimal digits of `n` at `out`, at most 20 characters; the end. Numbers of
// the dumps are mostly indexes of a few digits: these go by pairs of digits
// from a table, without to_chars's count of the length.
[[gnu::always_inline]] inline char* put_decimal(char* out, std::uint64_t n)
{
    static constexpr char pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                    "8081828384858687888990919293949596979899";
    const auto pair = [&](char* at, std::uint64_t k) { std::memcpy(at, pairs + 2 * k, 2); };
    if (n < 10) {
        *out = static_cast<char>('0' + n);
        return out + 1;
    }
    if (n < 100) {
        pair(out, n);
        return out + 2;
    }
    if (n < 1000) {
        *out = static_cast<char>('0' + n / 100);
        pair(out + 1, n % 100);
        return out + 3;
    }
    if (n < 10000) {
        pair(out, n / 100);
        pair(out + 2, n % 100);
        return out + 4;
    }
    if (n < 100000) {
        *out = static_cast<char>('0' + n / 10000);
        pair(out + 1, n / 100 % 100);
        pair(out + 3, n % 100);
        return out + 5;
    }
    return std::to_chars(out, out + 20, n).ptr;
}

template <std::integral T> [[gnu::always_inline]] inline char* put_decimal(char* out, T n)
{
    if constexpr (std::is_signed_v<T>) {
        if (n < 0) {
            *out++ = '-';
            return put_decimal(out, std::uint64_t{0} - static_cast<std::uint64_t>(n));
        }
    }
    return put_decimal(out, static_cast<std::uint64_t>(n));
}

class text_out {
public:
    explicit text_out(std::string& text) : text_out(&text, nullptr, std::size_t{4} << 10) {}
    // A stream gets one write a block: standard error, unbuffered, one system call.
    explicit text_out(std::ostream& os) : text_out(nullptr, &os, std::size_t{64} << 10) {}
    ~text_out() { flush(); }
    text_out(const text_out&) = delete;
    text_out& operator=(const text_out&) = delete;

    [[gnu::always_inline]] text_out& operator<<(std::string_view piece)
    {
        if (piece.size() > static_cast<std::size_t>(end_ - pos_))
            return put_long(piece);
        std::memcpy(pos_, piece.data(), piece.size());
        pos_ += piece.size();
        return *this;
    }
    [[gnu::always_inline]] text_out& operator<<(const std::string& piece) { return *this << std::string_view(piece); }
    [[gnu::always_inline]] text_out& operator<<(const char* piece) { return *this << std::string_view(piece); }
    [[gnu::always_inline]] text_out& operator<<(char c)
    {
        if (pos_ == end_)
            flush();
        *pos_++ = c;
        return *this;
    }
    template <std::integral T> [[gnu::always_inline]] text_out& operator<<(T n)
    {
        if (end_ - pos_ < 24)
            flush();
        pos_ = put_decimal(pos_, n);
        return *this;
    }
    // As a stream shows an address: "0x" and lower-case hexadecimal digits, or "0".
    text_out& operator<<(const void* p)
    {
        const auto value = reinterpret_cast<std::uintptr_t>(p);
        if (value == 0)
            return *this << '0';
        if (end_ - pos_ < 24)
            flush();
        *pos_++ = '0';
        *pos_++ = 'x';
        pos_ = std::to_chars(pos_, pos_ + 22, value, 16).ptr;
        return *this;
    }

    // Hands on what the block holds.
    void flush()
    {
        if (pos_ == buffer_.get())
            return;
        sink({buffer_.get(), static_cast<std::size_t>(pos_ - buffer_.get())});
        pos_ = buffer_.get();
    }

private:
    text_out(std::string* text, std::ostream* os, std::size_t block)
        : text_(text), os_(os), block_(block), buffer_(std::make_unique_for_overwrite<char[]>(block)),
          pos_(buffer_.get()), end_(pos_ + block)
    {
    }

    text_out& put_long(std::string_view piece)
    {
        flush();
        if (piece.size() >= block_)
            sink(piece);
        else
            *this << piece;
        return *this;
    }
    void sink(std::string_view text)
    {
        if (text_ != nullptr)
            text_->append(text);
        else
            os_->write(text.data(), static_cast<std::streamsize>(text.size()));
    }

    std::string* text_;
    std::ostream* os_;
    std::size_t block_;
    std::unique_ptr<char[]> buffer_;
    char* pos_;
    char* end_;
};

}
