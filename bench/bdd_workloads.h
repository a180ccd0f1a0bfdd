// The same BDD workloads on our manager and on BuDDy. Each engine lives in
// its own program: both name their handle class `bdd`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct workload_result {
    double solutions = 0;   // n-queens: models; adders: 1 when equivalent
    long nodes = 0;         // most nodes in the table at once (ours) or in use at the end (BuDDy)
    std::size_t bytes = 0;  // most bytes of the engine's tables (ours) or its node table at the end (BuDDy)
    bool capped = false;    // stopped by the memory cap
};

// Random vectors for the evaluation workload: 0/1 entries with up to three 2s.
std::vector<std::vector<int>> eval_vectors(int variables, int count, std::uint32_t seed);

namespace ours {
workload_result queens(int n, std::size_t memory_cap);
workload_result adders(int bits);
struct eval_setup;
eval_setup* eval_prepare(int variables, long target_nodes);
long eval_nodes(eval_setup* s);
long eval_run(eval_setup* s, const std::vector<std::vector<int>>& vectors);  // returns a checksum
long eval_visits(eval_setup* s, const std::vector<std::vector<int>>& vectors);
void eval_release(eval_setup* s);
}
