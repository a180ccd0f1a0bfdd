#include "bddpp.h"

#include "bdd_internal.h"

#include <ostream>

const char* Bdd_version()
{
    return "4.8";
}

bdd::bdd(bddpp_manager* manager, int link_type, bdd_node* node) : manager_(manager), link_(link_type), node_(node)
{
    if (node_ != nullptr)
        ++node_->reference_count;
}

bdd::bdd(const bdd& other) : bdd(other.manager_, other.link_, other.node_) {}

bdd& bdd::operator=(const bdd& other)
{
    if (other.node_ != node_) {
        if (other.node_ != nullptr)
            ++other.node_->reference_count;
        if (node_ != nullptr)
            --node_->reference_count;
        node_ = other.node_;
    }
    manager_ = other.manager_;
    link_ = other.link_;
    return *this;
}

bdd::~bdd()
{
    if (node_ != nullptr)
        --node_->reference_count;
}

std::ostream& operator<<(std::ostream& os, const bdd& f)
{
    os << "adr manager= " << static_cast<const void*>(f.manager_ref()) << ", link type =" << f.link_type()
       << ", adr node= " << static_cast<const void*>(f.node()) << ", ";
    if (f.node() != nullptr)
        os << "node signature: " << f.node()->signature;
    return os;
}

static std::int64_t bdd_node_signature(long v, int else_link, const bdd_node* t, const bdd_node* e)
{
    if (v == -1 || v == -3)
        return v;
    if (t->global_id < 0) {
        std::cerr << "ERROR in bdd_node_signature(): then node have a bad global id!\n";
        bdd_stop();
    }
    if (e->global_id < 0) {
        std::cerr << "ERROR in bdd_node_signature(): else node have a bad global id!\n";
        bdd_stop();
    }
    // Unsigned arithmetic: past 2^20 nodes the fields overlap, and the value
    // must still be defined (it is only printed, never used as a key).
    const std::uint64_t s = (static_cast<std::uint64_t>(v) << 41) | (static_cast<std::uint64_t>(t->global_id) << 21)
        | (static_cast<std::uint64_t>(e->global_id) << 1) | (else_link == 1 ? 1u : 0u);
    return static_cast<std::int64_t>(s);
}

bool bdd_node::is_correct() const
{
    if (is_terminal())
        return true;
    if (manager == nullptr || variable_id < 0 || variable_id >= manager->variable_count())
        return false;
    // Each node is checked once; the recursive definition is a walk of the graph.
    std::vector<const bdd_node*> todo{this};
    std::set<const bdd_node*> seen{this};
    while (!todo.empty()) {
        const bdd_node* n = todo.back();
        todo.pop_back();
        if (n->then_child == nullptr || n->else_child == nullptr || n->then_child == n || n->else_child == n)
            return false;
        const long index = manager->index_of_node(n);
        for (const bdd_node* c : {n->then_child, n->else_child}) {
            if (c->is_terminal())
                continue;
            if (c->variable_id < 0 || c->variable_id >= manager->variable_count() || manager->index_of_node(c) <= index)
                return false;
            if (seen.insert(c).second)
                todo.push_back(c);
        }
        if (n->signature < 0)
            return false;
    }
    return true;
}

bddpp_manager::bddpp_manager()
    : terminal_(new bdd_node{this, -1, 1, nullptr, nullptr, -1, 0, 1, 1, 0, 0}),
      nodes_(new bdd_unique_table),
      cache_(new bdd_op_cache),
      store_(new bdd_node_store)
{
}

bddpp_manager::~bddpp_manager() = default;

long bddpp_manager::node_count() const
{
    return static_cast<long>(nodes_->count);
}

std::size_t bddpp_manager::memory_bytes() const
{
    std::size_t bytes = sizeof(*this) + sizeof(bdd_node) + sizeof(bdd_unique_table) + sizeof(bdd_op_cache);
    bytes += store_->bytes();
    bytes += nodes_->slots.size() * sizeof(bdd_node*);
    bytes += cache_->entries.size() * sizeof(bdd_op_cache::entry);
    for (const std::string& n : names_)
        bytes += sizeof(std::string) + n.capacity() + sizeof(bdd_node*) + 2 * sizeof(long);
    return bytes;
}

void bddpp_manager::set_op_cache_enabled(bool enabled)
{
    cache_->enabled = enabled;
}

bdd_node* bddpp_manager::new_node(long variable_id, int else_link, bdd_node* then_child, bdd_node* else_child)
{
    if (node_limit_ >= 0 && node_count() >= node_limit_)
        throw bdd_node_limit();
    bdd_node* n = store_->make();
    *n = bdd_node{this,
                  bdd_node_signature(variable_id, else_link, then_child, else_child),
                  next_global_id_++,
                  then_child,
                  else_child,
                  static_cast<std::int32_t>(variable_id),
                  0,
                  0,
                  else_link,
                  0,
                  0};
    nodes_->insert(n);
    cache_->fit(nodes_->count);
    return n;
}

bdd bddpp_manager::New_var_last(std::string_view name)
{
    if (auto it = name_map_.find(name); it != name_map_.end())
        return bdd(this, 1, var_nodes_[static_cast<std::size_t>(it->second)]);
    const long id = variable_count();
    names_.emplace_back(name);
    name_map_.emplace(std::string(name), id);
    bdd_node* n = new_node(id, -1, terminal(), terminal());
    var_nodes_.push_back(n);
    index_of_id_.push_back(id);
    id_of_index_.push_back(id);
    return bdd(this, 1, n);
}

bdd_node* bddpp_manager::Find_or_create_bdd_node(long index, int then_link, int else_link, bdd_node* then_child,
                                                 bdd_node* else_child, int& result_link)
{
    result_link *= then_link;
    if (index == -1)
        return terminal();
    if (index < -1 || index >= variable_count())
        return nullptr;
    const int e = then_link * else_link;
    if (then_child->is_terminal() && else_child->is_terminal())
        return e == -1 ? var_nodes_[static_cast<std::size_t>(id_of_index_[static_cast<std::size_t>(index)])]
                       : terminal();
    if (then_child == else_child && e == 1)
        return then_child;
    for (const bdd_node* child : {then_child, else_child}) {
        if (child->is_terminal() || index_of_node(child) > index)
            continue;
        std::cerr << "FATAL ERROR: Bad call of bddpp_manager::Find_or_create_bdd_node():\n"
                  << "  index " << index << " is not less than "
                  << (child == then_child ? " its then node index (" : " its else node index (")
                  << index_of_node(child) << ")\n";
        return nullptr;
    }
    const long v = id_of_index_[static_cast<std::size_t>(index)];
    if (bdd_node* found = nodes_->find(v, then_child, else_child, e))
        return found;
    bdd_node* n = new_node(v, e, then_child, else_child);
    ++then_child->reference_count;
    ++else_child->reference_count;
    return n;
}

bdd bddpp_manager::Bdd_one()
{
    return bdd(this, 1, terminal());
}

bdd bddpp_manager::Bdd_zero()
{
    return bdd(this, -1, terminal());
}

bdd bddpp_manager::Bdd_var_by_name(std::string_view name)
{
    auto it = name_map_.find(name);
    return it == name_map_.end() ? Bdd_zero() : Bdd_var_by_id(it->second);
}

bdd bddpp_manager::Bdd_var_by_id(long id)
{
    if (id < 0 || id >= variable_count()) {
        std::cerr << "calling bddpp_manager::Bdd_var_by_id() with id= " << id << " :out of range!\n";
        return Bdd_zero();
    }
    return bdd(this, 1, var_nodes_[static_cast<std::size_t>(id)]);
}

bdd bddpp_manager::Bdd_var_by_index(long index)
{
    if (index == -1)
        return Bdd_one();
    if (index < 0 || index >= variable_count()) {
        std::cerr << "calling bddpp_manager::Bdd_var_by_index() with index= " << index << " :out of range!\n";
        return bdd();
    }
    return bdd(this, 1, var_nodes_[static_cast<std::size_t>(id_of_index_[static_cast<std::size_t>(index)])]);
}

long bddpp_manager::Index_var_by_name(std::string_view name) const
{
    auto it = name_map_.find(name);
    return it == name_map_.end() ? -1 : index_of_id_[static_cast<std::size_t>(it->second)];
}

long bddpp_manager::Bdd_if_id(const bdd& f) const
{
    if (f.manager_ref() != this || f.node() == nullptr) {
        std::cerr << "Error in bddpp_manager::Bdd_if_id(): bad Bdd manager or bdd not initialized!\n";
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
    if (f.node()->manager == nullptr)
        return -3;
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
        bdd_stop();
    }
    return names_[static_cast<std::size_t>(n->variable_id)];
}
