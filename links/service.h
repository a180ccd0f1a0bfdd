// The service connection through which a supervising peer wires signals to
// itself and sends clock ticks (start-up with -autosocklink).
#pragma once

#include "signal_links.h"

#include <string>

struct service_connection {
    sock_ptr socket;  // null once the peer has closed it
    std::string nom_machine;
    int numero_socket = 0;
};

// Reads and answers one message; true when it held "go". A peer that closed
// the connection is reported once and the connection dropped, after which
// the simulator goes on as without a service peer.
bool test_demande_service(service_connection& service, input_link_tq5& inputs, output_link_tq5& outputs);
