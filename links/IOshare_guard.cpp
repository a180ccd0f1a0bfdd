/*
 * Catches SIGBUS on guarded shared blocks and lets each owner learn that its block is lost. Each
 * guard claims one of sixteen slots by storing its block's start address there. The first guard
 * installs a process-wide handler that compares the fault address with each slot's page-rounded
 * range, maps anonymous zero pages over a matching range and flags that slot. lost() combines that
 * flag with a fresh fstat of the object's size.
 */
#include "IOshare_guard.h"

#include "IOshare_layout.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ioshare {

namespace {

// A guard constructed while all sixteen slots are taken keeps slot -1, so its lost() rests on the
// size check alone.
constexpr int slots = 16;

// Read by the signal handler: only lock-free atomics.
std::atomic<std::uintptr_t> guarded[slots];
std::atomic<bool> faulted[slots];
struct sigaction previous {};
std::mutex installing;
bool installed = false;

std::size_t mapped_length()
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // The length is rounded up to whole pages because mmap works by pages: with 4096-byte pages,
    // 4521 bytes give 8192.
    return (block_size + page - 1) / page * page;
}

void on_bus_error(int sig, siginfo_t* info, void* context)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    static const std::size_t length = mapped_length();
    for (int k = 0; k < slots; ++k) {
        const std::uintptr_t begin = guarded[k].load();
        if (begin != 0 && address >= begin && address < begin + length) {
            faulted[k].store(true);
            mmap(reinterpret_cast<void*>(begin), length, PROT_READ | PROT_WRITE,
                 MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            return;
        }
    }
    // Not ours: the fault happens again under the handler that was there before.
    sigaction(SIGBUS, &previous, nullptr);
    (void)sig;
    (void)context;
}

}

block_guard::block_guard(unsigned char* block, int fd) : fd_(fd)
{
    const std::lock_guard<std::mutex> lock(installing);
    if (!installed) {
        struct sigaction action {};
        action.sa_sigaction = on_bus_error;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        // This stays false when sigaction fails, so the next guard tries the installation again.
        installed = sigaction(SIGBUS, &action, &previous) == 0;
    }
    for (int k = 0; k < slots && slot_ < 0; ++k)
        if (guarded[k].load() == 0) {
            faulted[k].store(false);
            guarded[k].store(reinterpret_cast<std::uintptr_t>(block));
            slot_ = k;
        }
}

block_guard::~block_guard()
{
    if (slot_ >= 0)
        guarded[slot_].store(0);
}

bool block_guard::lost() const
{
    return (slot_ >= 0 && faulted[slot_].load()) || size() < static_cast<long>(block_size);
}

long block_guard::size() const
{
    struct stat st {};
    return fstat(fd_, &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

}
