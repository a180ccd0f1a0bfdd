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
    bddpp_manager& m;
    std::ostream& os;
    long lines_left;

    bool stopped() const { return lines_left < 0; }

    void line(const std::string& text) { line(0, text); }

    // `indent` blanks, then the text: deep graphs indent by tens of thousands.
    void line(int indent, const std::string& text)
    {
        if (lines_left > 0) {
            static const std::string blanks(256, ' ');
            for (int k = indent; k > 0; k -= 256)
                os.write(blanks.data(), k < 256 ? k : 256);
            os << text << '\n';
            --lines_left;
        } else if (lines_left == 0) {
            os << "...\n";
            lines_left = -1;
        }
    }

    std::string id_text(const bdd_node* n, bool global) const
    {
        return " (node: " + std::to_string(global ? n->global_id : n->local_number)
            + ",index: " + std::to_string(m.index_of_node(n)) + ")";
    }

    std::string name(const bdd_node* n) const { return m.names_[static_cast<std::size_t>(n->variable_id)]; }

    // The recursive printer, unrolled on an explicit stack so that deep
    // graphs cannot overflow the call stack.
    void structure(bdd_node* root, int indent, bool global)
    {
        enum kind { node_item, else_item, not_open, not_close };
        struct item {
            kind what;
            bdd_node* n;
            int k;
        };
        std::vector<item> todo{{node_item, root, indent}};
        while (!todo.empty() && !stopped()) {
            const item it = todo.back();
            todo.pop_back();
            bdd_node* n = it.n;
            const int k = it.k;
            switch (it.what) {
            case else_item:
                line(k, std::string("else (not ").append(name(n)).append(")"));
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
            if (n == nullptr) {
                line(k, "null node");
            } else if (!global && n->mark) {
                line(k, std::string("already found node: ").append(std::to_string(n->local_number)));
            } else if (n->is_terminal()) {
                line(k, std::string("1").append(id_text(n, global)));
            } else if (n->then_child->is_terminal() && n->else_child->is_terminal() && n->else_link_type == -1) {
                line(k, name(n) + id_text(n, global));
            } else {
                if (!global)
                    n->mark = 1;
                line(k, std::string("if ").append(name(n)).append(id_text(n, global)));
                if (n->else_link_type == 1) {
                    todo.push_back({node_item, n->else_child, k + 2});
                } else {
                    todo.push_back({not_close, nullptr, k + 2});
                    todo.push_back({node_item, n->else_child, k + 6});
                    todo.push_back({not_open, nullptr, k + 2});
                }
                todo.push_back({else_item, n, k});
                todo.push_back({node_item, n->then_child, k + 2});
            }
        }
    }

    void stats()
    {
        const bdd_node* one = m.terminal();
        line("BDD MANAGER statistics:");
        line("memory adress: " + address(&m) + " Version: " + Bdd_version());
        line("bdd constant number: 1");
        line("-: 1 --> " + std::to_string(one->signature));
        line("bdd variables number: " + std::to_string(m.variable_count()));
        if (m.variable_count() > 0) {
            line("Index (Id): name --> signature");
            for (long i = 0; i < m.variable_count(); ++i) {
                const long id = m.id_of_index_[static_cast<std::size_t>(i)];
                line(std::to_string(i) + "(" + std::to_string(id) + "): " + m.names_[static_cast<std::size_t>(id)]
                     + " --> " + std::to_string(m.var_nodes_[static_cast<std::size_t>(id)]->signature));
            }
        }
        line("");
        line("Map:");
        line("global id: sign = var_index then_node else_node else_link_type (refs number)");
        std::vector<bdd_node*> nodes = m.all_nodes();
        std::sort(nodes.begin(), nodes.end(), [](const bdd_node* p, const bdd_node* q) {
            return p->signature != q->signature ? p->signature < q->signature : p->global_id < q->global_id;
        });
        long useless = 0, references = 0;
        for (const bdd_node* n : nodes) {
            useless += n->reference_count < 1;
            references += n->reference_count;
        }
        for (bdd_node* n : nodes) {
            if (stopped())
                break;
            line(std::to_string(n->global_id) + ": " + std::to_string(n->signature) + " = "
                 + std::to_string(n->signature >> 41) + " " + std::to_string(n->then_child->global_id) + " "
                 + std::to_string(n->else_child->global_id) + " " + (n->else_link_type == 1 ? "normal" : "inverse")
                 + " (" + std::to_string(n->reference_count) + ")");
            structure(n, 0, true);
            line(std::string(43, '-'));
        }
        line("Finaly:");
        line("Map Nodes number: " + std::to_string(nodes.size()) + " --> useless: " + std::to_string(useless));
        line("Global references number: " + std::to_string(references));
        line("number of garbage collector calls: 0");
        line(std::string(46, '-'));
    }

    static std::string address(const void* p)
    {
        std::ostringstream s;
        s << p;
        return s.str();
    }
};

std::vector<bdd_node*> bddpp_manager::all_nodes() const
{
    std::vector<bdd_node*> nodes;
    nodes.reserve(nodes_->count);
    store_->for_each([&](bdd_node* n) { nodes.push_back(n); });
    return nodes;
}

void bddpp_manager::Bdd_clear_marks(bdd_node* node)
{
    std::unordered_set<bdd_node*> seen;
    std::vector<bdd_node*> todo{node};
    while (!todo.empty()) {
        bdd_node* n = todo.back();
        todo.pop_back();
        if (n == nullptr || !seen.insert(n).second)
            continue;
        n->mark = 0;
        if (!n->is_terminal() && n->variable_id >= 0 && n->variable_id < variable_count()) {
            todo.push_back(n->then_child);
            todo.push_back(n->else_child);
        }
    }
}

void bddpp_manager::Bdd_global_clear_marks()
{
    terminal()->mark = 0;
    for (bdd_node* n : all_nodes())
        n->mark = 0;
}

long bddpp_manager::Bdd_incremental_id(bdd_node* node, long n)
{
    if (node == nullptr) {
        std::cerr << "Warning: call bddpp_manager::Bdd_incremental_id() with null reference!\n";
        return n;
    }
    // Preorder numbering: a node, then its then subgraph, then its else subgraph.
    std::vector<bdd_node*> todo{node};
    while (!todo.empty()) {
        bdd_node* x = todo.back();
        todo.pop_back();
        if (x->mark)
            continue;
        x->mark = 1;
        x->local_number = static_cast<std::int32_t>(n++);
        if (!x->is_terminal()) {
            todo.push_back(x->else_child);
            todo.push_back(x->then_child);
        }
    }
    return n;
}

void bddpp_manager::Print_bdd_structure_loc(std::ostream& os, bdd_node* node, int indent)
{
    bdd_dump{*this, os, LONG_MAX}.structure(node, indent, false);
}

void bddpp_manager::Print_bdd_global_structure_loc(std::ostream& os, bdd_node* node, int indent)
{
    bdd_dump{*this, os, LONG_MAX}.structure(node, indent, true);
}

void bddpp_manager::Print_bdd_structure(std::ostream& os, const bdd& f)
{
    Bdd_clear_marks(f.node());
    Bdd_incremental_id(f.node(), 0);
    Bdd_clear_marks(f.node());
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

void bddpp_manager::operand_failure(op which, long r, int a, bdd_node* x, int b, bdd_node* y, link_node result)
{
    const long ix = index_of_node(x), iy = index_of_node(y);
    // Disjunction runs on complemented operands; report the caller's view.
    const int sign = which == op::and_op ? 1 : -1;
    if (which == op::and_op)
        std::cerr << "INTERNAL ERROR in Bdd_and(): result has an index (" << r << ") less than the operands (" << ix
                  << " ) of x  and (" << iy << ") of y!\n";
    else
        std::cerr << "INTERNAL ERROR in Bdd_or(): result has an index (" << r << ") less than the operands (" << ix
                  << ") and (" << iy << ")!\n";
    Bdd_global_clear_marks();
    long n = Bdd_incremental_id(x, 0);
    n = Bdd_incremental_id(y, n);
    Bdd_incremental_id(result.node, n);
    Bdd_clear_marks(x);
    Bdd_clear_marks(y);
    Bdd_clear_marks(result.node);
    bdd_dump d{*this, std::cerr, 10000};
    d.line("");
    d.line("");
    const struct {
        const char* label;
        int link;
        bdd_node* node;
        const char* careful;
    } operands[] = {{"param1= ", sign * a, x, "BE CAREFUL: x is not correct!"},
                    {"param2=", sign * b, y, "BE CAREFUL: y is not correct!"}};
    for (const auto& o : operands) {
        d.line(std::string(o.label) + (o.link == -1 ? "NOT" : ""));
        d.structure(o.node, 5, false);
        if (which == op::and_op && !o.node->is_correct()) {
            d.line(o.careful);
            d.line("");
        }
    }
    d.line(std::string("result=") + (sign * result.link == -1 ? "NOT" : ""));
    d.structure(result.node, 5, false);
    d.line("");
    d.stats();
    bdd_stop();
}
