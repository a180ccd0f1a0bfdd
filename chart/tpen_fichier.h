// One GRAFCET chart as its file describes it. Every reference between
// elements is a 0-based index into the chart's tables; the queries check
// indices and answer a placeholder when one is out of range.
#pragma once

#include "lien_graphique.h"

#include <set>
#include <string>
#include <vector>

class gt_declaration_variables {
public:
    gt_declaration_variables() = default;
    gt_declaration_variables(std::string typev, std::string nom) : typev_(std::move(typev)), nom_(std::move(nom)) {}
    const std::string& typev() const { return typev_; }  // "bool" or "event"
    const std::string& nom() const { return nom_; }
    friend bool operator==(const gt_declaration_variables&, const gt_declaration_variables&) = default;

private:
    std::string typev_ = "?";
    std::string nom_ = "?";
};

struct tpen_action {
    tpen_action() = default;
    tpen_action(int ident_output_, int qualificatif_, std::string condition_)
        : ident_output(ident_output_), qualificatif(qualificatif_), condition(std::move(condition_))
    {
    }
    std::string convert_qualificatif() const;

    // The codes of the two qualifiers the reader keeps; any other letter reads as N.
    static constexpr int qualifier_N = 1, qualifier_P = 4;
    friend bool operator==(const tpen_action&, const tpen_action&) = default;

    int ident_output = -1;  // output index, as read: go through nom_output()
    int qualificatif = 10;
    std::string condition = "1";
};

struct tpen_etape {
    enum step_type { IS = 1, NS, MS, BMS, EMS, ES, EIS, SES, SEIS };

    tpen_etape() = default;
    tpen_etape(int type_, long number, int x_, int y_, std::vector<tpen_action> actions_);

    int type = NS;
    std::string nom;  // decimal text of the number written in the file
    int x = 0, y = 0;
    std::vector<tpen_action> actions;
    std::set<int> pre, post;  // transitions upstream and downstream
    friend bool operator==(const tpen_etape&, const tpen_etape&) = default;
};

struct tpen_transition {
    tpen_transition() = default;
    tpen_transition(int x_, int y_, int numero_) : x(x_), y(y_), numero(numero_) {}

    std::string receptivite;
    int x = 0, y = 0;
    int numero = 0;
    std::set<int> pre, post;  // steps upstream and downstream
    friend bool operator==(const tpen_transition&, const tpen_transition&) = default;
};

// A transition as read, before normalisation.
struct tpe_transition {
    tpe_transition(int ident_, int x_, int y_, std::vector<int> steps_before, std::vector<int> steps_after,
                   std::string receptivite_)
        : ident(ident_), x(x_), y(y_), receptivite(std::move(receptivite_)),
          liste_etapes_p(std::move(steps_before)), liste_etapes_s(std::move(steps_after))
    {
    }

    int ident;
    int x, y;
    std::string receptivite;
    std::vector<int> liste_etapes_p;  // after "FR:", duplicates kept
    std::vector<int> liste_etapes_s;  // after "TO:"
    friend bool operator==(const tpe_transition&, const tpe_transition&) = default;
};

class tpen_fichier {
public:
    tpen_fichier() = default;
    tpen_fichier(std::string name, std::vector<gt_declaration_variables> inputs,
                 std::vector<gt_declaration_variables> outputs);
    friend bool operator==(const tpen_fichier&, const tpen_fichier&) = default;

    int nbr_inputs() const { return static_cast<int>(table_inputs.size()); }
    std::string nom_input(int i) const;
    std::string type_input(int i) const;
    int nombre_input_bool() const;
    int nombre_input_ev() const;
    int nbr_outputs() const { return static_cast<int>(table_outputs.size()); }
    std::string nom_output(int i) const;
    int nbr_etapes() const { return static_cast<int>(table_etapes.size()); }
    int nbr_liens() const { return static_cast<int>(table_liens.size()); }
    int ident_etape(const std::string& name) const;
    int num_grafcet_transition(int i) const;
    std::string receptivite_transition(int i) const;
    int identification_numero_etape_max() const;
    int identification_numero_transition_max() const;
    int nbr_assertions() const { return static_cast<int>(table_assertions_textuelle.size()); }
    std::string assertion_textuelle(int i) const;
    std::string assertion_globale() const;

    // Normalisation, run by the reader: the steps first, then the rest.
    void parse_etapes(const std::vector<tpen_etape>& steps);
    void parse_body(const std::vector<tpe_transition>& transitions, const std::vector<lien_graphique>& links,
                    const std::vector<std::string>& assertions);
    void normalise_table_transitions(const std::vector<tpe_transition>& transitions);
    void normalise_liens_etape_transition(const std::vector<tpe_transition>& transitions);

    std::string nom_module;
    std::vector<gt_declaration_variables> table_inputs, table_outputs;
    std::vector<tpen_etape> table_etapes;
    std::vector<tpen_transition> table_transitions;
    std::vector<lien_graphique> table_liens;
    std::vector<std::string> table_assertions_textuelle;
    // What normalisation leaves out, for the tools that check a chart: the
    // transitions as read (step lists unfiltered) and every action's qualifier
    // as written, in file order (a qualifier other than N or P is read as N).
    std::vector<tpe_transition> table_transitions_lues;
    std::vector<std::string> table_qualificatifs_ecrits;
};
