/*
 * Checks tq5::prepare_large_heap inside child processes made by EXPECT_EXIT, so its heap setup and
 * the address limit affect only the child. A large block must land in a mapping advised for huge
 * pages, and under a tight address-space limit allocation must still succeed. Both tests are
 * skipped under the address sanitizer, whose allocator replaces the system one.
 */
#include "large_heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool own_allocator = true;
#else
constexpr bool own_allocator = false;
#endif

// The flags of the mapping that holds `p`, from /proc/self/smaps.
std::string mapping_flags(const void* p)
{
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream head(line);
        // A mapping begins with a "from-to" hex header, which decides whether p lies in [from,
        // to); field lines fail this parse and fall through to the VmFlags check.
        if (head >> std::hex >> from >> dash >> to && dash == '-')
            inside = from <= at && at < to;
        else if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    // Empty when no mapping holds p or that mapping lists no VmFlags.
    return "";
}

bool huge_pages_known()
{
    return std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled").good();
}

TEST(large_heap, heap_after_it_is_advised_for_huge_pages)
{
    if (own_allocator || !huge_pages_known())
        GTEST_SKIP() << "no system allocator or no transparent huge pages here";
    EXPECT_EXIT(
        {
            tq5::prepare_large_heap();
            // The heap's start up to the first huge page boundary keeps small pages.
            const std::size_t size = std::size_t{4} << 20;
            char* const table = static_cast<char*>(std::malloc(size));
            std::memset(table, 1, size);
            const std::string flags = mapping_flags(table + size - 1);
            std::exit(flags.find(" hg") != std::string::npos ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
}

// Under a limit too tight for the stretch reserved at once, the program
// runs with the usual heap.
TEST(large_heap, tight_address_limit_leaves_the_usual_heap)
{
    if (own_allocator)
        GTEST_SKIP() << "the address sanitizer reserves its own address space";
    EXPECT_EXIT(
        {
            long pages = 0;
            std::ifstream("/proc/self/statm") >> pages;
            const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t(40) << 20);
            rlimit r{};
            r.rlim_cur = r.rlim_max = limit;
            setrlimit(RLIMIT_AS, &r);
            tq5::prepare_large_heap();
            void* const table = std::malloc(std::size_t{16} << 20);
            if (table != nullptr)
                std::memset(table, 1, std::size_t{16} << 20);
            std::exit(table != nullptr ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
}

}
