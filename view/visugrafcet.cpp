#include "visugrafcet.h"

#include "parse_gt.h"

#include <algorithm>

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

int view_text_size(int scale)
{
    if (scale <= 10)
        return 0;
    if (scale <= 15)
        return 7;
    if (scale <= 20)
        return 9;
    if (scale <= 30)
        return 12;
    if (scale <= 40)
        return 14;
    return 18;
}

long long view_output_box_width(long long scale, std::size_t name_bytes)
{
    return std::max((2 * scale * static_cast<long long>(name_bytes)) / 5, 3 * scale);
}
