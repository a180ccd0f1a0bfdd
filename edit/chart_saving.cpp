/*
 * Saves a chart as its .gt text and then as compiled blif, in that order, stopping at the first
 * failure. The text is written only after the previous file is copied aside. The blif is written
 * only when compiling finds no errors, and it starts with digest_line of the saved text. The
 * result says which files were written and, in its message, where the save stopped.
 */
#include "chart_saving.h"

#include "chart_compiler.h"
#include "chart_digest.h"
#include "gt_writer.h"
#include "output_file.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

// The previous chart stays as "<base>.gt~": a copy, so that the chart's own
// name always holds a whole chart, the old one or the new.
std::string keep_previous(const std::string& gt_path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // No previous chart, or something other than a regular file there: nothing is kept, and the
    // save goes on.
    if (!fs::is_regular_file(gt_path, error))
        return {};
    if (!fs::copy_file(gt_path, gt_path + "~", fs::copy_options::overwrite_existing, error))
        return "cannot keep the previous chart as " + gt_path + "~: " + error.message();
    return {};
}

std::string error_count_words(std::size_t errors)
{
    return errors == 1 ? "1 error" : std::to_string(errors) + " errors";
}

}  // namespace

save_result save_chart(const tpen_fichier& chart, const std::string& gt_path, const std::string& blif_path)
{
    save_result r;
    std::string text;
    try {
        text = write_gt(chart);
    } catch (const std::invalid_argument& refused) {
        r.message = gt_path + " not written: " + refused.what();
        return r;
    }
    if (std::string failure = keep_previous(gt_path); !failure.empty()) {
        r.message = gt_path + " not written: " + failure;
        return r;
    }
    if (const std::string failure = write_output_file(gt_path, text); !failure.empty()) {
        r.message = "cannot write " + gt_path + ": " + failure;
        return r;
    }
    r.gt_written = true;
    const compiled_chart c = compile_chart(chart, gt_path);
    // The .gt stays written even when the chart has errors; only the blif needs a chart that
    // compiles.
    if (!c.ok) {
        r.message = "wrote " + gt_path + "; " + blif_path + " not written: the chart has " +
                    error_count_words(c.errors.size());
        return r;
    }
    if (const std::string failure = write_output_file(blif_path, digest_line(text) + c.blif); !failure.empty()) {
        r.message = "wrote " + gt_path + "; cannot write " + blif_path + ": " + failure;
        return r;
    }
    r.blif_written = true;
    r.message = "wrote " + gt_path + " and " + blif_path;
    return r;
}
