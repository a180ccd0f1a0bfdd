// Diagnostic dumps, written before an internal error ends the program.
#include "bddpp.h"

#include "bdd_internal.h"

#include <algorithm>
#include <climits>
#include <ostream>
#include <string>
#include <sstream>
#include <unordered_set>

// Writes dump lines until its budget is spent, then one "..." line: the
// global structure dump grows exponentially, and an internal error must
// still reach its exit.
struct bdd_dump {
    // The manager whose node arrays, names and scratch marks are read; a local structure dump also
    // sets marks on it.
    bddpp_manager& m;
    std::ostream& os;
    // Positive means lines still allowed, 0 means the next line prints "..." and sets -1, negative
    // means stopped; with a budget of 2, two lines print, then "...", then nothing.
    long lines_left;

    bool stopped() const { return lines_left < 0; }

    void line(const std::string& text) { line(0, text); }

    // `indent` blanks, then the text: deep graphs indent by tens of thousands.
    void line(int indent, const std::string& text)
    {
        if (lines_left > 0) {
            static const std::string blanks(256, ' ');
            // Blanks are written in chunks of at most 256: an indent of 600 writes 256, 256, then
            // 88.
            for (int k = indent; k > 0; k -= 256)
                os.write(blanks.data(), k < 256 ? k : 256);
            os << text << '\n';
            --lines_left;
        } else if (lines_left == 0) {
            os << "...\n";
            lines_left = -1;
        }
    }

    // Global mode shows the manager's node id, local mode the number from Bdd_incremental_id; both
    // add the node's variable index.
    std::string id_text(std::uint32_t n, bool global) const
    {
        return " (node: " + std::to_string(global ? m.id_at(n) : m.local_number_of(n))
            + ",index: " + std::to_string(m.index_of_node(m.node_at(n))) + ")";
    }

    std::string name(std::uint32_t n) const
    {
        // Looked up by the node's variable_id, so it is only called for non-terminal nodes.
        return m.names_[static_cast<std::size_t>(m.node_at(n)->variable_id)];
    }

    void structure(const bdd_node* root, int indent, bool global)
    {
        if (root == nullptr)
            line(indent, "null node");
        else
            structure(m.index_of(root), indent, global);
    }

    // The recursive printer, unrolled on an explicit stack so that deep
    // graphs cannot overflow the call stack.
    void structure(std::uint32_t root, int indent, bool global)
    {
        // Only node_item prints a node and schedules more items; the other kinds print a fixed
        // line that must fall between a node's two subgraphs.
        enum kind { node_item, else_item, not_open, not_close };
        struct item {
            kind what;
            std::uint32_t n;
            int k;
        };
        // The walk also ends once the budget is spent, leaving the rest of the stack unprinted.
        std::vector<item> todo{{node_item, root, indent}};
        while (!todo.empty() && !stopped()) {
            const item it = todo.back();
            todo.pop_back();
            const std::uint32_t i = it.n;
            const int k = it.k;
            switch (it.what) {
            case else_item:
                line(k, std::string("else (not ").append(name(i)).append(")"));
                continue;
            case not_open:
                line(k, "not(");
                continue;
            case not_close:
                line(k, "   )");
                continue;
            case node_item:
                break;
            }
            const bdd_node* n = m.node_at(i);
            // In local mode a marked node was printed earlier with the same marks, so shared
            // subgraphs appear once and are then referred to by local number; callers clear marks
            // first.
            if (!global && m.mark_of(i)) {
                line(k, std::string("already found node: ").append(std::to_string(m.local_number_of(i))));
            } else if (n->is_terminal()) {
                line(k, std::string("1").append(id_text(i, global)));
            } else if (n->then_index == 0 && n->else_word == 1) {
                line(k, name(i) + id_text(i, global));
            } else {
                if (!global)
                    m.mark_of(i) = 1;
                line(k, std::string("if ").append(name(i)).append(id_text(i, global)));
                // The low bit of else_word is the complement flag and the rest is the child's
                // index; a complemented else child is wrapped in "not(" and "   )", its body six
                // blanks deeper.
                if ((n->else_word & 1) == 0) {
                    todo.push_back({node_item, n->else_word >> 1, k + 2});
                } else {
                    todo.push_back({not_close, 0, k + 2});
                    todo.push_back({node_item, n->else_word >> 1, k + 6});
                    todo.push_back({not_open, 0, k + 2});
                }
                // The stack is last in, first out, so items are pushed in reverse: output is "if
                // x", the then subgraph at k+2, "else (not x)" at k, then the else subgraph.
                todo.push_back({else_item, i, k});
                todo.push_back({node_item, n->then_index, k + 2});
            }
        }
    }

    void stats()
    {
        line("BDD MANAGER statistics:");
        line("memory adress: " + address(&m) + " Version: " + Bdd_version());
        line("bdd constant number: 1");
        line("-: 1 --> " + std::to_string(m.signature_at(0)));
        line("bdd variables number: " + std::to_string(m.variable_count()));
        if (m.variable_count() > 0) {
            line("Index (Id): name --> signature");
            // id_of_index_ maps an order position to a variable id, and var_nodes_ maps that id to
            // its node.
            for (long i = 0; i < m.variable_count(); ++i) {
                const long id = m.id_of_index_[static_cast<std::size_t>(i)];
                line(std::to_string(i) + "(" + std::to_string(id) + "): " + m.names_[static_cast<std::size_t>(id)]
                     + " --> " + std::to_string(m.signature_at(m.var_nodes_[static_cast<std::size_t>(id)])));
            }
        }
        line("");
        line("Map:");
        line("global id: sign = var_index then_node else_node else_link_type (refs number)");
        struct row {
            std::int64_t signature;
            long id;
            std::uint32_t n;
        };
        std::vector<row> nodes;
        for (std::uint32_t n : m.all_nodes())
            nodes.push_back({m.signature_at(n), m.id_at(n), n});
        // Sorting by signature, then by global id, gives the map a fixed order.
        std::sort(nodes.begin(), nodes.end(), [](const row& p, const row& q) {
            return p.signature != q.signature ? p.signature < q.signature : p.id < q.id;
        });
        // The totals are counted over every node before printing, so they stay complete even when
        // the budget cuts the listing short.
        long useless = 0, references = 0;
        for (const row& r : nodes) {
            const int refs = m.node_at(r.n)->reference_count;
            useless += refs < 1;
            references += refs;
        }
        for (const row& r : nodes) {
            if (stopped())
                break;
            const bdd_node* n = m.node_at(r.n);
            line(std::to_string(r.id) + ": " + std::to_string(r.signature) + " = " + std::to_string(r.signature >> 41)
                 + " " + std::to_string(m.id_at(n->then_index)) + " " + std::to_string(m.id_at(n->else_word >> 1))
                 + " " + (n->else_word & 1 ? "inverse" : "normal") + " (" + std::to_string(n->reference_count) + ")");
            // Global mode keeps no marks, so shared subgraphs are printed again under every row;
            // this repetition is why the budget exists.
            structure(r.n, 0, true);
            line(std::string(43, '-'));
        }
        line("Finaly:");
        line("Map Nodes number: " + std::to_string(nodes.size()) + " --> useless: " + std::to_string(useless));
        line("Global references number: " + std::to_string(references));
        line("number of garbage collector calls: " + std::to_string(m.collections_));
        line(std::string(46, '-'));
    }

    static std::string address(const void* p)
    {
        std::ostringstream s;
        s << p;
        return s.str();
    }
};

std::vector<std::uint32_t> bddpp_manager::all_nodes() const
{
    std::vector<std::uint32_t> nodes;
    // Reserving the live count avoids regrowth while nodes_ lists every live node index.
    nodes.reserve(nodes_->count);
    nodes_->for_each([&](std::uint32_t i) { nodes.push_back(i); });
    return nodes;
}

std::uint8_t& bddpp_manager::mark_of(std::uint32_t i)
{
    // marks_ and local_numbers_ grow lazily to the pool's capacity on the first index past their
    // end, so any index below capacity fits.
    if (i >= marks_.size())
        marks_.resize(nodes_->capacity());
    return marks_[i];
}

std::int32_t& bddpp_manager::local_number_of(std::uint32_t i)
{
    if (i >= local_numbers_.size())
        local_numbers_.resize(nodes_->capacity());
    return local_numbers_[i];
}

void bddpp_manager::Bdd_clear_marks(bdd_node* node)
{
    if (node == nullptr)
        return;
    // A separate seen set is needed because the marks being cleared cannot record the visit;
    // descent stops at terminals and at nodes whose variable_id lies outside 0 to
    // variable_count().
    std::unordered_set<std::uint32_t> seen;
    std::vector<std::uint32_t> todo{index_of(node)};
    while (!todo.empty()) {
        const std::uint32_t i = todo.back();
        todo.pop_back();
        if (!seen.insert(i).second)
            continue;
        mark_of(i) = 0;
        const bdd_node& n = nodes_->at(i);
        if (!n.is_terminal() && n.variable_id >= 0 && n.variable_id < variable_count()) {
            todo.push_back(n.then_index);
            todo.push_back(n.else_word >> 1);
        }
    }
}

void bddpp_manager::Bdd_global_clear_marks()
{
    // Only marks_ is reset; local numbers keep their old values until renumbered.
    std::fill(marks_.begin(), marks_.end(), 0);
}

long bddpp_manager::Bdd_incremental_id(bdd_node* node, long n)
{
    if (node == nullptr) {
        std::cerr << "Warning: call bddpp_manager::Bdd_incremental_id() with null reference!\n";
        return n;
    }
    // Preorder numbering: a node, then its then subgraph, then its else subgraph.
    std::vector<std::uint32_t> todo{index_of(node)};
    while (!todo.empty()) {
        const std::uint32_t x = todo.back();
        todo.pop_back();
        // Marked nodes are skipped, so a shared node is numbered once, and chained calls that pass
        // on the returned n number several graphs without repeats.
        if (mark_of(x))
            continue;
        mark_of(x) = 1;
        local_number_of(x) = static_cast<std::int32_t>(n++);
        const bdd_node& xn = nodes_->at(x);
        if (!xn.is_terminal()) {
            // The else child is pushed first so the then child is popped first: a root with leaf
            // children then and else gets 0, then 1, then 2.
            todo.push_back(xn.else_word >> 1);
            todo.push_back(xn.then_index);
        }
    }
    return n;
}

void bddpp_manager::Print_bdd_structure_loc(std::ostream& os, bdd_node* node, int indent)
{
    // A budget of LONG_MAX never runs out in practice.
    bdd_dump{*this, os, LONG_MAX}.structure(node, indent, false);
}

void bddpp_manager::Print_bdd_global_structure_loc(std::ostream& os, bdd_node* node, int indent)
{
    bdd_dump{*this, os, LONG_MAX}.structure(node, indent, true);
}

void bddpp_manager::Print_bdd_structure(std::ostream& os, const bdd& f)
{
    // Numbering leaves every reached node marked; the second clear lets the dump use marks afresh
    // to spot repeated nodes.
    Bdd_clear_marks(f.node());
    Bdd_incremental_id(f.node(), 0);
    Bdd_clear_marks(f.node());
    // Link type 1 prints the graph as is; any other type wraps it in "not(" with the body indented
    // by five.
    if (f.link_type() == 1) {
        Print_bdd_structure_loc(os, f.node(), 0);
    } else {
        os << "not(\n";
        Print_bdd_structure_loc(os, f.node(), 5);
        os << "   )\n";
    }
}

void bddpp_manager::Bdd_stats(std::ostream& os)
{
    bdd_dump{*this, os, LONG_MAX}.stats();
}

void bddpp_manager::operand_failure(op which, long r, edge x, edge y, edge result)
{
    // Edges carry the complement flag in their low bit, so shifting right gives node indexes.
    bdd_node* const xn = node_at(x >> 1);
    bdd_node* const yn = node_at(y >> 1);
    bdd_node* const rn = node_at(result >> 1);
    const long ix = index_of_node(xn), iy = index_of_node(yn);
    // Disjunction runs on complemented operands; report the caller's view.
    const edge flip = which == op::and_op ? 0 : 1;
    if (which == op::and_op)
        std::cerr << "INTERNAL ERROR in Bdd_and(): result has an index (" << r << ") less than the operands (" << ix
                  << " ) of x  and (" << iy << ") of y!\n";
    else
        std::cerr << "INTERNAL ERROR in Bdd_or(): result has an index (" << r << ") less than the operands (" << ix
                  << ") and (" << iy << ")!\n";
    // One counter runs across x, y and the result, so a node they share has a single local number
    // in all three dumps.
    Bdd_global_clear_marks();
    long n = Bdd_incremental_id(xn, 0);
    n = Bdd_incremental_id(yn, n);
    Bdd_incremental_id(rn, n);
    // Marks are cleared once, not between dumps: nodes printed under x show as "already found
    // node" under y and the result.
    Bdd_clear_marks(xn);
    Bdd_clear_marks(yn);
    Bdd_clear_marks(rn);
    // The budget of 10000 lines is shared by the three structures and the statistics, so a large
    // manager still ends with "..." and reaches bdd_stop.
    bdd_dump d{*this, std::cerr, 10000};
    d.line("");
    d.line("");
    const struct {
        const char* label;
        edge e;
        const char* careful;
    } operands[] = {{"param1= ", x ^ flip, "BE CAREFUL: x is not correct!"},
                    {"param2=", y ^ flip, "BE CAREFUL: y is not correct!"}};
    for (const auto& o : operands) {
        d.line(std::string(o.label) + (o.e & 1 ? "NOT" : ""));
        d.structure(o.e >> 1, 5, false);
        // Correctness of the operands is checked only for conjunction failures.
        if (which == op::and_op && !is_correct(node_at(o.e >> 1))) {
            d.line(o.careful);
            d.line("");
        }
    }
    d.line(std::string("result=") + ((result ^ flip) & 1 ? "NOT" : ""));
    d.structure(result >> 1, 5, false);
    d.line("");
    d.stats();
    bdd_stop();
}
