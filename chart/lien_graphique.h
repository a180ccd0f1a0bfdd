// How a chart is drawn: links made of sub-links, each with its polyline in
// twentieths of a grid unit. Links carry no behaviour.
#pragma once

#include <vector>

class tpe_graphique {
public:
    tpe_graphique() = default;
    explicit tpe_graphique(std::vector<long> coords) : coords_(std::move(coords)) {}
    const std::vector<long>& my_coords() const { return coords_; }
    friend bool operator==(const tpe_graphique&, const tpe_graphique&) = default;

private:
    std::vector<long> coords_;  // x1, y1, x2, y2, ...
};

class lien_graphique_elem {
public:
    enum { to_step = 0, to_transition = 1 };
    enum { unplaced = 0, downstream = 2, upstream = 3 };

    lien_graphique_elem(int type, int sens, int ident, tpe_graphique line)
        : type_(type), sens_(sens), ident_(ident), line_(std::move(line))
    {
    }
    int type_of_link() const { return type_; }
    int sens_of_link() const { return sens_; }
    int ident() const { return ident_; }
    const tpe_graphique& my_line() const { return line_; }
    void place(int sens) { sens_ = sens; }
    friend bool operator==(const lien_graphique_elem&, const lien_graphique_elem&) = default;

private:
    int type_;
    int sens_;
    int ident_;  // step or transition index, as read: check it before use
    tpe_graphique line_;
};

class lien_graphique {
public:
    lien_graphique() = default;
    lien_graphique(int convergence, std::vector<lien_graphique_elem> elems);

    int convergence() const { return convergence_; }
    int nombre_sousliens() const { return static_cast<int>(elems_.size()); }
    const std::vector<lien_graphique_elem>& ma_liste_liens_elem() const { return elems_; }
    long mon_x() const;
    long mon_y() const;
    long ma_largeur() const;
    friend bool operator==(const lien_graphique&, const lien_graphique&) = default;

private:
    int convergence_ = 1;
    std::vector<lien_graphique_elem> elems_;
};
