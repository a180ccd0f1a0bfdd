// Reading chart files in tests: the chart, and what the reader said on standard error.
#pragma once

#include "parse_gt.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>

inline std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void spill(const std::string& path, std::string_view text)
{
    std::ofstream(path, std::ios::binary) << text;
}

struct read_result {
    std::unique_ptr<tpen_fichier> chart;
    std::string path;
    std::string errors;  // standard error while reading
};

inline read_result read_file(const std::string& path)
{
    testing::internal::CaptureStderr();
    read_result r{parse_gt_chart(path), path, {}};
    r.errors = testing::internal::GetCapturedStderr();
    return r;
}

// Writes the text to a scratch file named after `name` and reads it.
inline read_result read_text(const std::string& name, std::string_view text)
{
    const std::string path = testing::TempDir() + std::to_string(getpid()) + "_gt_read_" + name + ".gt";
    spill(path, text);
    return read_file(path);
}
