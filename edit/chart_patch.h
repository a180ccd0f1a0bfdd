// What one change did to a chart, kept small: only the table entries that
// differ, so that an unlimited history of changes to a large chart costs
// memory in proportion to what was changed, not to the chart's size.
#pragma once

#include "tpen_fichier.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Turns a table of the chart after a change back into the table before it.
template <class T> struct table_patch {
    std::size_t size = 0;                              // of the table before
    std::vector<std::pair<std::size_t, T>> entries;   // (place, entry before) where they differ

    static table_patch between(const std::vector<T>& after, const std::vector<T>& before)
    {
        table_patch p;
        p.size = before.size();
        for (std::size_t k = 0; k < before.size(); ++k)
            if (k >= after.size() || !(after[k] == before[k]))
                p.entries.emplace_back(k, before[k]);
        return p;
    }

    void apply(std::vector<T>& table) const
    {
        // Entries are in order and hold every place past the table's end.
        if (table.size() > size)
            table.erase(table.begin() + static_cast<std::ptrdiff_t>(size), table.end());
        for (const auto& [k, entry] : entries) {
            if (k < table.size())
                table[k] = entry;
            else
                table.push_back(entry);
        }
    }
};

// Turns the whole chart after a change back into the chart before it.
struct chart_patch {
    std::string module;
    table_patch<gt_declaration_variables> inputs, outputs;
    table_patch<tpen_etape> steps;
    table_patch<tpen_transition> transitions;
    table_patch<tpe_transition> transitions_read;
    table_patch<lien_graphique> links;
    table_patch<std::string> assertions, qualifiers;

    static chart_patch between(const tpen_fichier& after, const tpen_fichier& before);
    void apply(tpen_fichier& chart) const;
};
