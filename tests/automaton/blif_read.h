// Reads an automaton file in a test the way start-up does.
#pragma once

#include "parse_blif.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

struct blif_read {
    std::string path;
    std::ifstream in;
    std::ostringstream log;
    std::unique_ptr<blifFlexLexer> lexer;
    class_blif_parser reader;
    int code = -1;

    // Reads `path`; the newline mode is the lexer's process-wide global, set
    // back here so that each file starts as in a fresh program.
    explicit blif_read(std::string file) : path(std::move(file)), in(path, std::ios::binary)
    {
        lex_blif_newline_mode = 0;
        lexer = std::make_unique<blifFlexLexer>(&in, &log);
        reader.set_lexer(lexer.get());
        reader.preparse(path.c_str());
        lexer->yyrestart(&in);
        code = reader.parse(log, 1);
    }

    b_automaton* automaton() const { return reader.automaton(); }
};

// Writes `text` to a scratch file named after the running test.
inline std::string blif_file(const std::string& text, const std::string& tag = "")
{
    const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path p = std::filesystem::temp_directory_path()
        / (std::string("tq5_") + t->test_suite_name() + "_" + t->name() + tag + ".blif");
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
}

inline std::string examples_dir()
{
    return TQ5_EXAMPLES_DIR;
}
