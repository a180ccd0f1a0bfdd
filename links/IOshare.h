// The simulator's side of the shared-memory I/O block served by another
// program: inputs are copied out when the server raises its clock, outputs
// are written in and announced by raising ours.
#pragma once

#include "IOshare_guard.h"
#include "IOshare_layout.h"

#include <memory>
#include <string>
#include <vector>

class IOsharemem_client {
public:
    // Attaches to the block, or shows why it cannot and returns null. The
    // identifier takes no part; `posix_name` is the block's shared-memory object.
    static std::unique_ptr<IOsharemem_client> attach(int identifier,
                                                     const std::string& posix_name = ioshare::default_name());
    ~IOsharemem_client();
    IOsharemem_client(const IOsharemem_client&) = delete;
    IOsharemem_client& operator=(const IOsharemem_client&) = delete;

    // -1 when the sharing has ended, 1 when new inputs were copied, 0 after a 10 ms pause otherwise.
    // A block that another process cut short ends the sharing too, with the missing-block message.
    int receive();
    int input_is_set(const std::string& name) const;
    void setreset_output(const std::string& name, int value);
    void outputs_refresh();
    int nb_inputs() const { return nb_inputs_; }
    int nb_outputs() const { return nb_outputs_; }

private:
    IOsharemem_client(unsigned char* block, int fd, int nb_inputs, int nb_outputs);

    int nb_inputs_;
    int nb_outputs_;
    unsigned char* block_;
    int fd_;  // kept open to watch the block's size
    ioshare::block_guard guard_;
    bool lost_ = false;
    std::vector<int> inputs_;
    int last_clock_ = 0;
};
