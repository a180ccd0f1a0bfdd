/*
 * Runs the queens and adders workloads on BuDDy's global package: `start` sets it up with a node
 * cap, the workload keeps each intermediate referenced through `assign` and `and_into`, and
 * `finish` reads the counters and shuts the package down. The error hook only sets `failed`, which
 * queens polls to stop early and `finish` reports as capped.
 */
#include "bdd_buddy.h"

#include <bdd.h>
#include <math.h>
#include <stdlib.h>

static int failed;

static void on_error(int code)
{
    (void)code;
    failed = 1;
}

/* BuDDy keeps one global package: each workload starts and ends it. */
static void start(int variables, size_t memory_cap)
{
    bdd_init(1000000, 100000);
    bdd_setvarnum(variables);
    /* With the adders' cap of 1 << 31 bytes this allows 107374182 nodes. */
    bdd_setmaxnodenum((int)(memory_cap / 20)); /* 20 bytes a node */
    bdd_error_hook(on_error);
    bdd_gbc_hook(NULL); /* its default prints every collection on standard output */
    failed = 0;
}

static struct buddy_result finish(double solutions)
{
    struct buddy_result r;
    r.capped = failed;
    /* The counters are read before bdd_done, which ends the package. */
    r.solutions = failed ? 0 : solutions;
    r.nodes = bdd_getnodenum();
    r.bytes = (size_t)bdd_getallocnum() * 20;
    bdd_done();
    return r;
}

/* Every result is referenced at once: an unreferenced one may be collected. */
static void assign(BDD* slot, BDD value)
{
    /* Reference first, release second: when value equals *slot, its count never passes through
       zero in between. */
    bdd_addref(value);
    bdd_delref(*slot);
    *slot = value;
}

static void and_into(BDD* slot, BDD value)
{
    /* value stays referenced while the conjunction runs, so a collection inside it cannot reclaim
       it. */
    bdd_addref(value);
    assign(slot, bdd_and(*slot, value));
    bdd_delref(value);
}

struct buddy_result buddy_queens(int n, size_t memory_cap)
{
    BDD queen = bddtrue;
    start(n * n, memory_cap);
    for (int i = 0; i < n; ++i) {
        BDD row = bddfalse;
        for (int j = 0; j < n; ++j)
            assign(&row, bdd_or(row, bdd_ithvar(i * n + j)));
        and_into(&queen, row);
        bdd_delref(row);
    }
    for (int i = 0; i < n && !failed; ++i)
        for (int j = 0; j < n; ++j) {
            BDD c = bddtrue;
            const BDD q = bdd_nithvar(i * n + j);
            for (int k = 0; k < n; ++k) {
                /* d1 and d2 are the columns of row k on the two diagonals through (i, j); for n =
                   8, i = 2, j = 3, k = 5 they are 6 and 0. */
                const int d1 = j + k - i, d2 = j + i - k;
                if (k != j)
                    and_into(&c, bdd_or(q, bdd_nithvar(i * n + k)));
                if (k != i)
                    and_into(&c, bdd_or(q, bdd_nithvar(k * n + j)));
                if (k != i && d1 >= 0 && d1 < n)
                    and_into(&c, bdd_or(q, bdd_nithvar(k * n + d1)));
                if (k != i && d2 >= 0 && d2 < n)
                    and_into(&c, bdd_or(q, bdd_nithvar(k * n + d2)));
            }
            and_into(&queen, c);
            bdd_delref(c);
        }
    return finish(failed ? 0 : round(bdd_satcount(queen)));
}

struct buddy_result buddy_adders(int bits)
{
    BDD* ripple = calloc((size_t)bits + 1, sizeof(BDD));
    BDD* g = calloc((size_t)bits, sizeof(BDD));
    BDD* p = calloc((size_t)bits, sizeof(BDD));
    BDD c = bddfalse;
    int equivalent = 1;
    start(2 * bits, (size_t)1 << 31);
    for (int i = 0; i < bits; ++i) {
        const BDD a = bdd_ithvar(2 * i), b = bdd_ithvar(2 * i + 1);
        BDD ab = bdd_addref(bdd_xor(a, b));
        ripple[i] = bdd_addref(bdd_xor(ab, c));
        BDD carry_in = bdd_addref(bdd_and(c, bdd_or(a, b)));
        assign(&c, bdd_or(bdd_and(a, b), carry_in));
        bdd_delref(carry_in);
        bdd_delref(ab);
        g[i] = bdd_addref(bdd_and(a, b));
        p[i] = bdd_addref(bdd_xor(a, b));
    }
    ripple[bits] = c;
    for (int i = 0; i <= bits; ++i) {
        BDD carry = bddfalse;
        for (int j = i - 1; j >= 0; --j) {
            BDD term = bdd_addref(g[j]);
            for (int k = j + 1; k < i; ++k)
                assign(&term, bdd_and(term, p[k]));
            assign(&carry, bdd_or(carry, term));
            bdd_delref(term);
        }
        /* Not p_i biimp carry equals p_i xor carry, the sum bit; ripple[bits] is compared with the
           bare carry out. */
        const BDD out = i < bits ? bdd_biimp(bdd_not(p[i]), carry) : carry;
        /* BuDDy's nodes are canonical, so equal node numbers mean equal functions. */
        equivalent = equivalent && out == ripple[i];
        bdd_delref(carry);
    }
    free(ripple);
    free(g);
    free(p);
    return finish(equivalent);
}
