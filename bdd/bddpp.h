// Reduced ordered BDDs with complement edges, owned by one manager.
// Node creation order (global ids), reference counts and the diagnostic dumps
// are part of the observable behaviour: traces and tests depend on them.
#pragma once

#include "name_slots.h"

#include <algorithm>
#include <cstdint>
#include <iosfwd>
#include <list>
#include <memory>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class bddpp_manager;
struct bdd_node;

const char* Bdd_version();

// A value handle on one function: (link type, node) of one manager.
// Handles count as references of their node; they must not outlive it.
class bdd {
public:
    bdd() = default;
    bdd(bddpp_manager* manager, int link_type, bdd_node* node);
    bdd(const bdd& other);
    bdd& operator=(const bdd& other);
    ~bdd();

    bool operator==(const bdd& other) const
    {
        return manager_ == other.manager_ && link_ == other.link_ && node_ == other.node_;
    }
    bool operator!=(const bdd& other) const { return !(*this == other); }

    bddpp_manager* manager_ref() const { return manager_; }
    int link_type() const { return link_; }
    bdd_node* node() const { return node_; }

private:
    friend class bddpp_manager;
    // The manager's own handles know the node's index and skip the lookup.
    bdd(bddpp_manager* manager, int link_type, bdd_node* node, std::uint32_t index);

    bddpp_manager* manager_ = nullptr;
    bdd_node* node_ = nullptr;
    int link_ = 0;
    std::uint32_t index_ = 0;
};

std::ostream& operator<<(std::ostream& os, const bdd& f);

// Twenty bytes a node. Children are indexes into the manager's node store;
// the manager's accessors turn them into nodes. What only the dumps read
// (global id, marks, local numbers) lives beside, out of the operations' way.
struct bdd_node {
    std::uint32_t then_index;
    std::uint32_t else_word;   // else child's index * 2, + 1 when the else edge is complemented
    std::int32_t variable_id;  // -1 for the terminal
    int reference_count;
    std::uint32_t next;  // the next node of its chain in the node table, or of the free list

    bool is_terminal() const { return variable_id == -1; }
    int else_link_type() const { return else_word & 1 ? -1 : 1; }
};
static_assert(sizeof(bdd_node) == 20);

// What an operation throws when it would make more nodes than the manager's
// limit allows. The manager stays whole: the nodes made so far stay, and
// every handle keeps its function.
struct bdd_node_limit : std::runtime_error {
    bdd_node_limit() : std::runtime_error("the BDD manager's node limit is reached") {}
};

// Lossy table of computed conjunctions over edges (node index and complement bit).
struct bdd_op_cache;
// The nodes, their global ids and the chained table that finds them by
// (variable, then, else, else link).
struct bdd_node_table;

class bddpp_manager {
public:
    bddpp_manager();
    ~bddpp_manager();
    bddpp_manager(const bddpp_manager&) = delete;
    bddpp_manager& operator=(const bddpp_manager&) = delete;

    // Variables, in creation order (index and id coincide).
    bdd New_var_last(std::string_view name);
    // Room for `count` variables in all, made at once rather than as they come.
    void reserve_variables(std::size_t count);
    long variable_count() const { return static_cast<long>(names_.size()); }

    bdd Bdd_one();
    bdd Bdd_zero();
    bdd Bdd_not(const bdd& f);
    bdd Bdd_and(const bdd& f, const bdd& g);
    bdd Bdd_or(const bdd& f, const bdd& g);
    bdd Bdd_xor(const bdd& f, const bdd& g);
    bdd Bdd_xnor(const bdd& f, const bdd& g);
    bdd Bdd_then(const bdd& f);
    bdd Bdd_else(const bdd& f);
    bdd Bdd_if(const bdd& f);

    int Bdd_is_one_tautologic(const bdd& f) const;
    int Bdd_is_zero_tautologic(const bdd& f) const;
    int Bdd_equiv(const bdd& f, const bdd& g);
    int Bdd_imply(const bdd& f, const bdd& g);
    int Bdds_excl(const bdd& f, const bdd& g);
    int Bdd_is_var(const bdd& f) const;
    int Bdd_is_negvar(const bdd& f) const;
    int Bdd_is_cube(const bdd& f);
    int Bdd_depends_on(const bdd& f, const bdd& v);

    bdd Bdd_var_by_name(std::string_view name);
    bdd Bdd_var_by_id(long id);
    bdd Bdd_var_by_index(long index);
    long Index_var_by_name(std::string_view name) const;
    long Bdd_if_id(const bdd& f) const;
    long Bdd_if_index(const bdd& f) const;
    std::string Name_var_by_index(long index) const;
    std::string Name_var_by_bdd(const bdd& f) const;

    std::set<long> set_of_id_depend_on(const bdd& f);
    std::set<long> set_of_index_depend_on(const bdd& f);
    // The same variables, sorted, in a vector the next query reuses.
    const std::vector<long>& ids_depend_on(const bdd& f);
    const std::vector<long>& indexes_depend_on(const bdd& f);
    void Present_variables(const bdd& f, std::vector<int>& flags);
    bool exists_common_variables(const bdd& f, const bdd& g);

    // Queries and quantification. Literal vectors hold one entry per variable,
    // by index: 1 true, 0 false, 2 unknown.
    int Bdd_eval_for_literal(const bdd& f, std::span<const int> vector) const;
    void Bdd_to_literals(const bdd& f, std::vector<int>& vector) const;
    bdd Literals_to_bdd(std::span<const int> vector);
    int Bdd_OneSat(bdd_node* node, int link_type, std::vector<int>& vector) const;
    bdd Bdd_satisfy(const bdd& f);
    bdd Bdd_cube_reduce(const bdd& f, const bdd& cube);
    bdd Bdd_exist(const bdd& f, const bdd& v);
    bdd Bdd_reduce(const bdd& f, const bdd& g);

    // Sums of products.
    void Bdd_sop(const bdd& f, std::list<bdd>& cover, int mode);
    void Bdd_sop_0(const bdd& f, std::list<bdd>& cover);
    void Bdd_sop_1(const bdd& f, std::list<bdd>& cover);
    std::string Print_product_to_String_pref_suff(const char* and_op, const char* not_op, const char* not_suffix,
                                                  const bdd& cube, const char* prefix, const char* suffix) const;
    std::string Print_sop_to_String_pref_suff(const char* or_op, const char* and_op, const char* not_op,
                                              const char* not_suffix, const bdd& f, const char* prefix,
                                              const char* suffix, int mode);
    void Print_sop(const char* or_op, const char* and_op, const char* not_op, const char* not_suffix,
                   std::ostream& os, const bdd& f, int mode);

    // The function of a boolean expression over the variable names; the
    // constant 0 on any failure (reported on standard error). `error` receives
    // the parser's code (0, 1 or 2) and is left alone when the text is
    // refused before parsing.
    bdd Parse_expression(std::string_view text, int& error);

    // Node creation in canonical form; `result_link` is in-out (callers set it to 1).
    bdd_node* Find_or_create_bdd_node(long index, int then_link, int else_link, bdd_node* then_child,
                                      bdd_node* else_child, int& result_link);

    // Diagnostics.
    void Bdd_clear_marks(bdd_node* node);
    void Bdd_global_clear_marks();
    long Bdd_incremental_id(bdd_node* node, long n);
    void Print_bdd_structure(std::ostream& os, const bdd& f);
    void Print_bdd_structure_loc(std::ostream& os, bdd_node* node, int indent);
    void Print_bdd_global_structure_loc(std::ostream& os, bdd_node* node, int indent);
    void Bdd_stats(std::ostream& os);

    // Engine figures, for tests and benchmarks.
    long node_count() const;  // nodes in the node table (the terminal excluded)
    std::size_t memory_bytes() const;
    // The most nodes the table held at once, and the most bytes its tables took.
    long peak_node_count() const { return peak_nodes_; }
    std::size_t peak_memory_bytes() const { return std::max(peak_bytes_, memory_bytes()); }
    long collection_count() const { return collections_; }
    // Unreachable nodes are reclaimed only once the node table holds this
    // many slots and is full; below it every node ever made stays listed.
    void set_collection_threshold(std::size_t nodes) { collect_from_ = nodes; }
    void set_op_cache_enabled(bool enabled);
    // node_count() stays at or under `nodes`; a negative limit lifts it.
    void set_node_limit(long nodes) { node_limit_ = nodes; }
    long node_limit() const { return node_limit_; }

    // A node's parts, for the readers of the graph.
    bdd_node* terminal() const { return node_at(0); }
    bdd_node* then_of(const bdd_node* n) const { return node_at(n->then_index); }
    bdd_node* else_of(const bdd_node* n) const { return node_at(n->else_word >> 1); }
    long global_id_of(const bdd_node* n) const { return id_at(index_of(n)); }
    std::int64_t signature_of(const bdd_node* n) const { return signature_at(index_of(n)); }
    bool is_correct(const bdd_node* n) const;
    std::uint32_t index_of(const bdd_node* n) const;
    long index_of_node(const bdd_node* n) const
    {
        return n->is_terminal() ? -1 : index_of_id_[static_cast<std::size_t>(n->variable_id)];
    }

private:
    friend struct bdd_dump;
    friend class bdd;

    // An edge: a node's index * 2, + 1 when complemented. Edge 0 is the
    // constant 1, edge 1 the constant 0.
    using edge = std::uint32_t;
    struct literal {
        long index;
        int value;
    };
    enum class op { and_op, or_op };

    bdd_node* node_at(std::uint32_t i) const;
    long id_at(std::uint32_t i) const;
    std::int64_t signature_at(std::uint32_t i) const;
    bdd handle(edge e);
    static edge edge_of(const bdd& f) { return f.index_ * 2 + (f.link_ == -1 ? 1u : 0u); }
    edge and_rec(edge x, edge y, op which);
    edge make_node(long index, edge then_edge, edge else_edge, bool may_collect);
    std::uint32_t new_node(std::int32_t variable_id, std::uint32_t then_index, edge else_edge, bool may_collect);
    void collect(std::span<const edge> roots);
    bdd binary(const bdd& f, const bdd& g, op which);
    std::vector<literal> cube_literals(const bdd& f) const;
    bdd conjoin(const std::vector<literal>& literals);
    int one_sat_path(const bdd_node* node, int link_type, std::vector<literal>& path) const;
    edge restrict_rec(edge root, std::span<const int> vector);
    std::vector<std::uint32_t> all_nodes() const;
    std::uint8_t& mark_of(std::uint32_t i);
    std::int32_t& local_number_of(std::uint32_t i);
    void check_same_manager(const bdd& f, const char* operation) const;
    // Ends the program, as a dependency query `query` on a foreign function.
    void check_own(const bdd& f, const char* query) const;
    std::vector<long>& collect_ids(const bdd& f);
    template <class F>
    void for_each_reachable(const bdd& root, F visit);
    [[noreturn]] void operand_failure(op which, long r, edge x, edge y, edge result);
    void note_peak();
    auto name_of_id() const
    {
        return [this](std::size_t id) -> const std::string& { return names_[id]; };
    }
    long id_of_name(std::string_view name) const;
    // The name of a variable whose index was read from a graph, so in
    // range: no check and no copy, unlike Name_var_by_index.
    const std::string& name_in_range(long index) const
    {
        return names_[static_cast<std::size_t>(id_of_index_[static_cast<std::size_t>(index)])];
    }

    std::vector<std::string> names_;
    tq5::name_slots name_slots_;  // variable ids by name
    std::vector<std::uint32_t> var_nodes_;
    std::vector<long> index_of_id_;
    std::vector<long> id_of_index_;
    std::unique_ptr<bdd_node_table> nodes_;
    std::unique_ptr<bdd_op_cache> cache_;
    std::uint32_t next_global_id_ = 2;
    long node_limit_ = -1;
    long peak_nodes_ = 0;
    std::size_t peak_bytes_ = 0;
    long collections_ = 0;
    // Past 4 million nodes no dump is ever read whole.
    std::size_t collect_from_ = std::size_t(1) << 22;
    // Walk stamps of the dependency queries, marks and local numbers of the
    // dumps: by node index, made on first use.
    std::uint32_t visit_stamp_ = 0;
    std::vector<std::uint32_t> visits_;
    std::vector<std::uint32_t> walk_stack_;
    std::vector<long> depend_on_;
    std::vector<std::uint8_t> marks_;
    std::vector<std::int32_t> local_numbers_;
    std::vector<int> cube_vector_;
};
