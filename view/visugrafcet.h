// A chart together with the state of its on-screen view.
#pragma once

#include "tpen_fichier.h"

#include <memory>
#include <string>

class Fl_Window;
class OFL_feuille;

class visugrafcet : public tpen_fichier {
public:
    explicit visugrafcet(const tpen_fichier& chart) : tpen_fichier(chart) {}

    int background() const { return background_; }
    int scale() const { return scale_; }
    int hoffset() const { return hoffset_; }
    int voffset() const { return voffset_; }
    void change_scale(int scale) { scale_ = scale; }
    void xforms_hslide(int offset) { hoffset_ = offset; }
    void xforms_vslide(int offset) { voffset_ = offset; }

private:
    int background_ = 49;
    int scale_ = 30;
    int hoffset_ = 0, voffset_ = 0;
    OFL_feuille* widget_ = nullptr;
    Fl_Window* window_ = nullptr;
};

// Reads `<base>.gt` (writing `<base>.gt.log`) and returns its view, or null
// with the reason on standard error.
std::unique_ptr<visugrafcet> parse_visugrafcet(const std::string& path);
