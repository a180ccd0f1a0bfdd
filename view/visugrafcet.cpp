#include "visugrafcet.h"

#include "parse_gt.h"

std::unique_ptr<visugrafcet> parse_visugrafcet(const std::string& path)
{
    const std::unique_ptr<tpen_fichier> chart = parse_gt_chart(path);
    if (!chart)
        return nullptr;
    return std::make_unique<visugrafcet>(*chart);
}
