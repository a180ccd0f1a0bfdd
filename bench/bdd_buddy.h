/* BuDDy's side of the BDD benchmark, in C, built into bdd_buddy_bench only:
   BuDDy's library defines a class named bdd, like our engine, so the two
   cannot meet in one program. */
#ifndef TQ5_BDD_BUDDY_H
#define TQ5_BDD_BUDDY_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

struct buddy_result {
    double solutions;
    long nodes;
    size_t bytes;
    int capped;
};

struct buddy_result buddy_queens(int n, size_t memory_cap);
struct buddy_result buddy_adders(int bits);

#ifdef __cplusplus
}
#endif

#endif
