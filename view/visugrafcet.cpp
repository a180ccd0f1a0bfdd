#include "visugrafcet.h"

#include "parse_gt.h"

visugrafcet::visugrafcet(const tpen_fichier& chart)
    : tpen_fichier(chart), step_colours_(static_cast<std::size_t>(chart.nbr_etapes()), 255)
{
}

// The widget belongs to its window and may outlive the view: it must stop
// drawing through it.
visugrafcet::~visugrafcet()
{
    if (widget_ != nullptr && release_widget_ != nullptr)
        release_widget_(widget_);
}

unsigned visugrafcet::step_colour(int step) const
{
    if (step < 0 || step >= static_cast<int>(step_colours_.size()))
        return 255;
    return step_colours_[static_cast<std::size_t>(step)];
}

std::unique_ptr<visugrafcet> parse_visugrafcet(const std::string& path)
{
    const std::unique_ptr<tpen_fichier> chart = parse_gt_chart(path);
    if (!chart)
        return nullptr;
    return std::make_unique<visugrafcet>(*chart);
}
