/*
 * Sleeps the thread in whole milliseconds, one more than asked.
 */
#include "g_time.h"

#include <chrono>
#include <thread>

namespace tq5 {

void usleep(int us)
{
    const long ms = static_cast<long>(us) / 1000 + 1;
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}
