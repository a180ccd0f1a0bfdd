// Another process of the same user may cut the shared block short; touching
// a page of the mapping past the object's new end then raises SIGBUS. While a
// guard lives, such a fault on its block puts zero pages in place of the
// block's (so the access goes on with zeros) and marks the block lost; the
// owner checks `lost()` and stops using the block. Faults elsewhere keep
// their usual effect.
#pragma once

#include <cstddef>

namespace ioshare {

class block_guard {
public:
    // `fd` is the block's shared-memory object, kept open by the owner for the guard's life.
    block_guard(unsigned char* block, int fd);
    ~block_guard();
    block_guard(const block_guard&) = delete;
    block_guard& operator=(const block_guard&) = delete;

    // True once the object is shorter than the block, or a fault on the block was caught.
    bool lost() const;
    // The object's size in bytes (-1 when it cannot be read).
    long size() const;

private:
    int slot_ = -1;
    int fd_;
};

}
