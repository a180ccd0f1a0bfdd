// Reads an automaton file in a test the way start-up does.
#pragma once

#include "read_blif.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

struct blif_read {
    std::ostringstream log;
    blif_reading read;
    int code;

    explicit blif_read(const std::string& path) : read(read_blif(path, log)), code(read.automaton ? 0 : 1) {}

    b_automaton* automaton() const { return read.automaton.get(); }
    blif_error error() const { return read.error; }
};

// Writes `text` to a scratch file named after the running test.
inline std::string blif_file(const std::string& text, const std::string& tag = "")
{
    const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path p = std::filesystem::temp_directory_path()
        / (std::string("tq5_") + std::to_string(getpid()) + "_" + t->test_suite_name() + "_" + t->name() + tag + ".blif");
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
}

inline std::string examples_dir()
{
    return TQ5_EXAMPLES_DIR;
}
