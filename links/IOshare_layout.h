// The shared-memory I/O block: its layout, as the simulator and the I/O
// server both use it. Integers are 32-bit in machine order, each accessed
// atomically; names sit in 50-byte slots.
//
// The block's name "Global/IOshare" maps to the POSIX shared-memory object
// "/Global_IOshare" (a leading slash, then the name with '/' turned into '_').
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace ioshare {

constexpr std::size_t block_size = 4521;
constexpr std::size_t inputs_clock = 0, outputs_clock = 4, lock_word = 8, input_count = 12, output_count = 16;
constexpr std::size_t input_values = 20, output_values = 220, input_names = 420, output_names = 2470;
constexpr int max_signals = 41;
constexpr std::size_t name_slot = 50;

inline std::string posix_name(std::string_view name)
{
    std::string p = "/";
    for (char c : name)
        p += c == '/' ? '_' : c;
    return p;
}

inline const std::string& default_name()
{
    static const std::string name = posix_name("Global/IOshare");
    return name;
}

inline std::atomic_ref<std::int32_t> word(unsigned char* block, std::size_t offset)
{
    return std::atomic_ref<std::int32_t>(*reinterpret_cast<std::int32_t*>(block + offset));
}

// Value k of the inputs (or outputs) array.
inline std::atomic_ref<std::int32_t> value(unsigned char* block, std::size_t array, int k)
{
    return word(block, array + 4 * static_cast<std::size_t>(k));
}

// The name in slot k, read within its 50 bytes whether it holds a zero byte or not.
inline std::string slot_name(const unsigned char* block, std::size_t table, int k)
{
    const char* slot = reinterpret_cast<const char*>(block + table + name_slot * static_cast<std::size_t>(k));
    return std::string(slot, strnlen(slot, name_slot));
}

}
