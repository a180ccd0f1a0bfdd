// The main loop's pause. It lives in our namespace because its name and
// argument match the C library's usleep while its unit does not.
#pragma once

namespace tq5 {

// Pauses for us / 1000 + 1 milliseconds: usleep(1000) pauses 2 ms, usleep(0) 1 ms.
void usleep(int us);

}
