/*
 * Implements the reference-counted bdd handle and the manager's node-level core: finding or making
 * nodes in canonical complement-edge form, reclaiming unreferenced nodes, and making and looking
 * up variables by name, id and index. A handle adds one to its node's reference count and takes it
 * off again when it lets go. A count of zero only makes the node eligible for collect. make_node
 * finds or makes nodes through the node table, and new_node may collect before the table grows.
 * collect rebuilds the hash chains and empties the operation cache, so any edge held outside
 * counts and roots is invalid afterwards.
 */
#include "bddpp.h"

#include "bdd_internal.h"

#include <ostream>

const char* Bdd_version()
{
    return "4.8";
}

// A null node gives index 0 and takes no reference; otherwise the manager supplies the node's
// index.
bdd::bdd(bddpp_manager* manager, int link_type, bdd_node* node)
    : manager_(manager), node_(node), link_(link_type), index_(node != nullptr ? manager->index_of(node) : 0)
{
    if (node_ != nullptr)
        ++node_->reference_count;
}

// The node must be non-null because the count is raised unchecked. handle() meets this by always
// passing node_at of an edge's index.
bdd::bdd(bddpp_manager* manager, int link_type, bdd_node* node, std::uint32_t index)
    : manager_(manager), node_(node), link_(link_type), index_(index)
{
    ++node_->reference_count;
}

bdd::bdd(const bdd& other) : manager_(other.manager_), node_(other.node_), link_(other.link_), index_(other.index_)
{
    if (node_ != nullptr)
        ++node_->reference_count;
}

bdd& bdd::operator=(const bdd& other)
{
    // When both handles share a node, the counts stay as they are and only the link type and
    // manager are copied.
    if (other.node_ != node_) {
        if (other.node_ != nullptr)
            ++other.node_->reference_count;
        if (node_ != nullptr)
            --node_->reference_count;
        node_ = other.node_;
        index_ = other.index_;
    }
    manager_ = other.manager_;
    link_ = other.link_;
    return *this;
}

// Dropping the count to zero frees nothing here; the slot is reclaimed only by a later collect.
bdd::~bdd()
{
    if (node_ != nullptr)
        --node_->reference_count;
}

std::ostream& operator<<(std::ostream& os, const bdd& f)
{
    os << "adr manager= " << static_cast<const void*>(f.manager_ref()) << ", link type =" << f.link_type()
       << ", adr node= " << static_cast<const void*>(f.node()) << ", ";
    // The signature is printed only when there is a node, since a default handle has none.
    if (f.node() != nullptr)
        os << "node signature: " << f.manager_ref()->signature_of(f.node());
    return os;
}

bdd_node* bddpp_manager::node_at(std::uint32_t i) const
{
    return &nodes_->at(i);
}

long bddpp_manager::id_at(std::uint32_t i) const
{
    return nodes_->id(i);
}

std::uint32_t bddpp_manager::index_of(const bdd_node* n) const
{
    return nodes_->index_of(n);
}

// The variable id sits at bit 41 and up, the then child's global id at bit 21, and the else
// child's at bit 1; bit 0 is 1 for a regular else edge. For example, variable 2 with both children
// of global id 1 and a regular else edge gives (2<<41)|(1<<21)|(1<<1)|1 = 4398048608259.
std::int64_t bddpp_manager::signature_at(std::uint32_t i) const
{
    const bdd_node& n = nodes_->at(i);
    if (n.is_terminal())
        return -1;
    // Unsigned arithmetic: past 2^20 nodes the fields overlap, and the value
    // must still be defined (it is only printed, never used as a key).
    const std::uint64_t s = (static_cast<std::uint64_t>(n.variable_id) << 41)
        | (static_cast<std::uint64_t>(nodes_->id(n.then_index)) << 21)
        | (static_cast<std::uint64_t>(nodes_->id(n.else_word >> 1)) << 1) | (n.else_word & 1 ? 0u : 1u);
    return static_cast<std::int64_t>(s);
}

// Checks the graph iteratively, visiting each node once through the seen set. A non-terminal child
// must have an in-range variable whose index is strictly greater than its parent's.
bool bddpp_manager::is_correct(const bdd_node* root) const
{
    if (root->is_terminal())
        return true;
    if (root->variable_id < 0 || root->variable_id >= variable_count())
        return false;
    // Each node is checked once; the recursive definition is a walk of the graph.
    std::vector<const bdd_node*> todo{root};
    std::set<const bdd_node*> seen{root};
    while (!todo.empty()) {
        const bdd_node* n = todo.back();
        todo.pop_back();
        const std::uint32_t self = index_of(n);
        // These index checks must come before then_of and else_of below, which would otherwise
        // read a slot past top or loop on the node itself.
        if (n->then_index == self || n->else_word >> 1 == self || n->then_index >= nodes_->top
            || n->else_word >> 1 >= nodes_->top)
            return false;
        const long index = index_of_node(n);
        for (const bdd_node* c : {then_of(n), else_of(n)}) {
            if (c->is_terminal())
                continue;
            if (c->variable_id < 0 || c->variable_id >= variable_count() || index_of_node(c) <= index)
                return false;
            if (seen.insert(c).second)
                todo.push_back(c);
        }
    }
    return true;
}

// The first slot taken holds the terminal, which terminal() and edges 0 and 1 expect at index 0.
// It gets global id 1, so new nodes number from 2, and its reference count starts at 1.
bddpp_manager::bddpp_manager() : nodes_(new bdd_node_table), cache_(new bdd_op_cache)
{
    if (!nodes_->add_block())
        bdd_out_of_memory("node store", nodes_->bytes());
    const std::uint32_t t = nodes_->take();
    nodes_->at(t) = bdd_node{0, 0, -1, 1, 0};
    nodes_->id(t) = 1;
    // The operation cache is sized to the node capacity, here and again after each growth.
    cache_->fit(nodes_->capacity());
    note_peak();
}

bddpp_manager::~bddpp_manager() = default;

long bddpp_manager::node_count() const
{
    return static_cast<long>(nodes_->count);
}

std::size_t bddpp_manager::memory_bytes() const
{
    std::size_t bytes = sizeof(*this) + sizeof(bdd_node_table) + sizeof(bdd_op_cache);
    bytes += nodes_->bytes();
    bytes += cache_->entries.size() * sizeof(bdd_op_cache::entry);
    bytes += visits_.capacity() * sizeof(std::uint32_t) + marks_.capacity()
        + local_numbers_.capacity() * sizeof(std::int32_t);
    // Each name also adds one uint32 and two longs, matching its entries in var_nodes_,
    // index_of_id_ and id_of_index_.
    for (const std::string& n : names_)
        bytes += sizeof(std::string) + n.capacity() + sizeof(std::uint32_t) + 2 * sizeof(long);
    return bytes;
}

void bddpp_manager::note_peak()
{
    peak_bytes_ = std::max(peak_bytes_, memory_bytes());
}

void bddpp_manager::set_op_cache_enabled(bool enabled)
{
    cache_->enabled = enabled;
    // Any toggle empties the cache, so re-enabling it starts with no stale entries.
    cache_->clear();
}

bdd bddpp_manager::handle(edge e)
{
    // Bit 0 selects the complemented link -1, and the rest is the node index; edge 7, for example,
    // gives node 3 with link -1.
    return bdd(this, e & 1 ? -1 : 1, node_at(e >> 1), e >> 1);
}

std::uint32_t bddpp_manager::new_node(std::int32_t variable_id, std::uint32_t then_index, edge else_edge,
                                      bool may_collect)
{
    // The limit is checked before anything changes, so a throw leaves the table untouched.
    if (node_limit_ >= 0 && node_count() >= node_limit_)
        throw bdd_node_limit();
    if (nodes_->full()) {
        // Reclaiming only in a large table, and only when it would otherwise
        // grow, leaves every dump a user can read as it was.
        if (may_collect && nodes_->capacity() >= collect_from_) {
            // The children of the node being made may not yet have a parent, so they are passed as
            // roots to survive the collection.
            const edge roots[] = {then_index * 2, else_edge};
            collect(roots);
        }
        // As BuDDy: grow when a collection leaves less than a fifth free.
        if (nodes_->full() || 5 * (nodes_->capacity() - nodes_->count) < nodes_->capacity()) {
            // A failed growth is fatal only if no slot is free; the reported size includes the
            // block that could not be added.
            if (!nodes_->add_block()) {
                if (nodes_->full())
                    bdd_out_of_memory("node store", nodes_->bytes() + bdd_node_table::block_size * (sizeof(bdd_node) + sizeof(std::uint32_t)));
            } else {
                cache_->fit(nodes_->capacity());
                note_peak();
            }
        }
    }
    // next_global_id_ wraps to 0 after 2^32 ids, and that is treated as running out.
    if (next_global_id_ == 0)
        bdd_out_of_memory("node store", nodes_->bytes());
    const std::uint32_t i = nodes_->take();
    nodes_->at(i) = bdd_node{then_index, else_edge, variable_id, 0, 0};
    nodes_->id(i) = next_global_id_++;
    const std::size_t heads = nodes_->heads.size();
    nodes_->insert(i);
    // The peak memory is noted only when insert enlarged the heads array.
    if (nodes_->heads.size() != heads)
        note_peak();
    peak_nodes_ = std::max(peak_nodes_, node_count());
    return i;
}

// Canonical form: the then edge is never complemented; a complemented one
// moves to the result.
bddpp_manager::edge bddpp_manager::make_node(long index, edge then_edge, edge else_edge, bool may_collect)
{
    // A test whose two branches are equal is redundant, so the shared child is returned instead.
    if (then_edge == else_edge)
        return then_edge;
    // For example, then edge 5 and else edge 8 give flip 1: the node is made from edges 4 and 9,
    // and its edge is returned complemented.
    const edge flip = then_edge & 1;
    then_edge ^= flip;
    else_edge ^= flip;
    const std::int32_t v = static_cast<std::int32_t>(id_of_index_[static_cast<std::size_t>(index)]);
    // find reports a miss as 0, the terminal's index, which never names an inner node. A found
    // node keeps its children's counts unchanged.
    std::uint32_t i = nodes_->find(v, then_edge >> 1, else_edge);
    if (i == 0) {
        // A variable's own node holds no reference on the terminal: only
        // the nodes made from others count as their children's parents.
        i = new_node(v, then_edge >> 1, else_edge, may_collect);
        ++nodes_->at(then_edge >> 1).reference_count;
        ++nodes_->at(else_edge >> 1).reference_count;
    }
    return i * 2 + flip;
}

// Frees every node that no handle and no node holds, except the variables'
// own nodes. `given` and the conjunction's waiting then parts are results
// the operation in progress still needs.
void bddpp_manager::collect(std::span<const edge> given)
{
    std::vector<edge> roots(given.begin(), given.end());
    for (const bdd_and_frame& f : bdd_and_stack)
        if (f.stage == 2)
            roots.push_back(f.then_part);
    // Each root gets a temporary reference so the scan spares it; the matching decrements follow
    // the scan.
    for (const edge r : roots)
        ++nodes_->at(r >> 1).reference_count;
    std::vector<std::uint32_t> dead;
    // A variable's node, made as (then 0, else edge 1), is never freed and never queued as a freed
    // child.
    auto is_variable = [](const bdd_node& n) { return n.then_index == 0 && n.else_word == 1; };
    // Slot 0, the terminal, is skipped, and free slots are recognised by free_variable.
    for (std::uint32_t i = 1; i < nodes_->top; ++i) {
        bdd_node& n = nodes_->at(i);
        if (n.variable_id == bdd_node_table::free_variable || n.reference_count != 0 || is_variable(n))
            continue;
        dead.push_back(i);
        while (!dead.empty()) {
            const std::uint32_t d = dead.back();
            dead.pop_back();
            // The node is copied before release, which may overwrite the slot.
            const bdd_node x = nodes_->at(d);
            nodes_->release(d);
            // A reused slot must not inherit an old dump mark.
            if (d < marks_.size())
                marks_[d] = 0;
            for (const std::uint32_t c : {x.then_index, x.else_word >> 1}) {
                bdd_node& child = nodes_->at(c);
                // Freeing cascades: each child whose count reaches zero is freed too, except the
                // terminal (c == 0) and variable nodes.
                if (--child.reference_count == 0 && c != 0 && !is_variable(child))
                    dead.push_back(c);
            }
        }
    }
    for (const edge r : roots)
        --nodes_->at(r >> 1).reference_count;
    // Freed nodes may sit inside chains, so every chain is rebuilt from the survivors. The cache
    // is cleared because its entries may name freed slots.
    std::fill(nodes_->heads.begin(), nodes_->heads.end(), 0u);
    nodes_->for_each([&](std::uint32_t i) { nodes_->link(i); });
    cache_->clear();
    ++collections_;
}

long bddpp_manager::id_of_name(std::string_view name) const
{
    return name_slots_.find(name, name_of_id());
}

void bddpp_manager::reserve_variables(std::size_t count)
{
    names_.reserve(count);
    var_nodes_.reserve(count);
    index_of_id_.reserve(count);
    id_of_index_.reserve(count);
    name_slots_.reserve(count, names_.size(), name_of_id());
}

bdd bddpp_manager::New_var_last(std::string_view name)
{
    // An existing name returns that variable's node and creates nothing.
    if (const long known = id_of_name(name); known >= 0)
        return handle(var_nodes_[static_cast<std::size_t>(known)] * 2);
    const long id = variable_count();
    names_.emplace_back(name);
    name_slots_.add(static_cast<std::size_t>(id), name_of_id());
    // The node (then 0, else edge 1) is made without collecting, and its index and id are both the
    // next free number.
    const std::uint32_t n = new_node(static_cast<std::int32_t>(id), 0, 1, false);
    var_nodes_.push_back(n);
    index_of_id_.push_back(id);
    id_of_index_.push_back(id);
    return handle(n * 2);
}

bdd_node* bddpp_manager::Find_or_create_bdd_node(long index, int then_link, int else_link, bdd_node* then_child,
                                                 bdd_node* else_child, int& result_link)
{
    // t is always a regular edge, so the then link's sign moves into result_link. The else edge is
    // complemented exactly when the two links differ.
    result_link *= then_link;
    if (index == -1)
        return terminal();
    // Index -1 returns the terminal after result_link is updated; other out-of-range indexes
    // return null.
    if (index < -1 || index >= variable_count())
        return nullptr;
    for (const bdd_node* child : {then_child, else_child}) {
        if (child->is_terminal() || index_of_node(child) > index)
            continue;
        std::cerr << "FATAL ERROR: Bad call of bddpp_manager::Find_or_create_bdd_node():\n"
                  << "  index " << index << " is not less than "
                  << (child == then_child ? " its then node index (" : " its else node index (")
                  << index_of_node(child) << ")\n";
        return nullptr;
    }
    const edge t = index_of(then_child) * 2, e = index_of(else_child) * 2 + (then_link * else_link == -1 ? 1 : 0);
    // When both edges are equal, make_node returns that child's node instead of a new one.
    return node_at(make_node(index, t, e, false) >> 1);
}

bdd bddpp_manager::Bdd_one()
{
    // Edge 0 is the constant 1 and edge 1 the constant 0, both on the terminal.
    return handle(0);
}

bdd bddpp_manager::Bdd_zero()
{
    return handle(1);
}

bdd bddpp_manager::Bdd_var_by_name(std::string_view name)
{
    const long id = id_of_name(name);
    // An unknown name quietly gives the constant 0.
    return id < 0 ? Bdd_zero() : Bdd_var_by_id(id);
}

bdd bddpp_manager::Bdd_var_by_id(long id)
{
    if (id < 0 || id >= variable_count()) {
        std::cerr << "calling bddpp_manager::Bdd_var_by_id() with id= " << id << " :out of range!\n";
        return Bdd_zero();
    }
    return handle(var_nodes_[static_cast<std::size_t>(id)] * 2);
}

bdd bddpp_manager::Bdd_var_by_index(long index)
{
    if (index == -1)
        return Bdd_one();
    if (index < 0 || index >= variable_count()) {
        std::cerr << "calling bddpp_manager::Bdd_var_by_index() with index= " << index << " :out of range!\n";
        // Unlike Bdd_var_by_id, an out-of-range index gives a default handle with no node.
        return bdd();
    }
    return handle(var_nodes_[static_cast<std::size_t>(id_of_index_[static_cast<std::size_t>(index)])] * 2);
}

long bddpp_manager::Index_var_by_name(std::string_view name) const
{
    const long id = id_of_name(name);
    // Because index and id coincide, the lookup returns the id itself, or -1 for an unknown name.
    return id < 0 ? -1 : index_of_id_[static_cast<std::size_t>(id)];
}

long bddpp_manager::Bdd_if_id(const bdd& f) const
{
    if (f.manager_ref() != this || f.node() == nullptr) {
        std::cerr << "Error in bddpp_manager::Bdd_if_id(): bad Bdd manager or bdd not initialized!\n";
        // -3 marks a foreign or empty handle; the terminal gives -1.
        return -3;
    }
    return f.node()->variable_id;
}

long bddpp_manager::Bdd_if_index(const bdd& f) const
{
    if (f.manager_ref() != this || f.node() == nullptr) {
        std::cerr << "Error in bddpp_manager::Bdd_if_index(): bad Bdd manager or bdd not initialized!\n";
        return -3;
    }
    return index_of_node(f.node());
}

std::string bddpp_manager::Name_var_by_index(long index) const
{
    if (index < 0 || index >= variable_count()) {
        std::cerr << "\ncalling bddpp_manager::Name_var_by_index() with index= " << index << " :out of range!\n";
        return "?";
    }
    return names_[static_cast<std::size_t>(id_of_index_[static_cast<std::size_t>(index)])];
}

std::string bddpp_manager::Name_var_by_bdd(const bdd& f) const
{
    const bdd_node* n = f.node();
    if (n != nullptr && n->is_terminal())
        return f.link_type() == 1 ? "1" : "0";
    if (n == nullptr || f.manager_ref() != this || n->variable_id < 0 || n->variable_id >= variable_count()) {
        std::cerr << "error in bddpp_manager::Name_var_by_bdd()\n"
                  << "bdd defined by: " << f << ", is not correct ...\n"
                  << "(typebdd = " << (n == nullptr ? -3 : n->variable_id) << ")\n";
        // A bad handle is printed with operator<< before bdd_stop is called.
        bdd_stop();
    }
    return names_[static_cast<std::size_t>(n->variable_id)];
}
