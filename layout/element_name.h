// How the layout's checks name a chart's elements, numbered steps first,
// then transitions: "step 4", "transition 12".
#pragma once

#include "tpen_fichier.h"

#include <string>

inline std::string element_name(const tpen_fichier& chart, int element)
{
    const int steps = chart.nbr_etapes();
    if (element < steps)
        return "step " + chart.table_etapes[static_cast<std::size_t>(element)].nom;
    return "transition " + std::to_string(chart.table_transitions[static_cast<std::size_t>(element - steps)].numero);
}
