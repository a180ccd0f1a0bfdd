/*
 * Handles one message from the supervising peer. It reads up to 81 bytes and drops the connection
 * when the peer has closed it. It then scans the words for connectin, connectout, go and a signal
 * name. Each connection request goes to the input or output link with the service peer's own host
 * and port, and is answered with an 81-byte ok or unknown block.
 */
#include "service.h"

#include "message_sink.h"

#include <array>
#include <iostream>

namespace {

// Replies are blocks of 81 bytes: the text, a zero byte, zeros.
void reply(SOCK_handle* h, bool known)
{
    std::array<char, 81> block{};
    const std::string_view text = known ? "ok\n" : "unknown\n";
    text.copy(block.data(), text.size());
    SOCK_write(h, block.data(), static_cast<int>(block.size()));
}

}

bool test_demande_service(service_connection& service, input_link_tq5& inputs, output_link_tq5& outputs)
{
    if (!service.socket)
        return false;
    std::array<char, 81> buffer{};
    const int n = SOCK_read(service.socket.get(), buffer.data(), static_cast<int>(buffer.size()));
    if (n < 0)
        return false;
    if (n == 0) {
        const std::string text = "the service peer at " + service.nom_machine + " port " +
                                 std::to_string(service.numero_socket) +
                                 " closed its connection; the simulation goes on without it";
        tq5::report_error_alert(text);
        service.socket.reset();
        return false;
    }
    bool in = false, out = false, go = false;
    std::string name;
    // The last byte read is dropped as the line end, and when several name words come, only the
    // last one is used.
    for (std::string_view word : words_of(std::string_view(buffer.data(), static_cast<std::size_t>(n - 1)))) {
        if (word == "connectin")
            in = true;
        else if (word == "connectout")
            out = true;
        else if (word == "go")
            go = true;
        else
            name = word;
    }
    if (in) {
        std::cerr << "demande de connexion de l'entree " << name << '\n';
        // A message holding both connectin and connectout wires the same name on both links, and
        // each gets its own reply.
        reply(service.socket.get(), inputs.connect(service.nom_machine, service.numero_socket, name));
    }
    if (out) {
        std::cerr << "demande de connexion de la sortie " << name << '\n';
        reply(service.socket.get(), outputs.connect(service.nom_machine, service.numero_socket, name));
    }
    if (go)
        std::cerr << "top d'horloge\n";
    return go;
}
