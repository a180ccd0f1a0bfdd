// Charts for the editor's tests, read as the editor reads them.
#pragma once

#include "chart_editor.h"
#include "parse_gt.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::string file_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

inline std::string example(const std::string& name)
{
    return file_text(std::string(TQ5_EXAMPLES_DIR) + "/" + name + ".gt");
}

inline tpen_fichier read_chart(const std::string& text)
{
    std::istringstream in(text);
    std::ostream nowhere(nullptr);
    testing::internal::CaptureStderr();
    std::unique_ptr<tpen_fichier> chart = read_gt_chart(in, nowhere, "t.gt");
    testing::internal::GetCapturedStderr();
    EXPECT_NE(chart, nullptr) << text;
    return chart ? std::move(*chart) : tpen_fichier{};
}

// A directory of its own for each test, in the build's scratch folder.
inline std::string scratch_dir()
{
    const char* base = std::getenv("TEST_TMPDIR");
    const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path dir = std::filesystem::path(base != nullptr ? base : "/tmp") /
                                      ("tq5_edit_" + std::string(t->name()) + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// The chart's structure in one line: steps by kind and number, then each
// transition with the numbers of its steps before and after.
inline std::string structure(const tpen_fichier& c)
{
    std::string out;
    for (const tpen_etape& e : c.table_etapes)
        out += (e.type == tpen_etape::IS ? "IS" : "NS") + e.nom + " ";
    for (const tpen_transition& t : c.table_transitions) {
        out += "T" + std::to_string(t.numero) + ":";
        for (int s : t.pre)
            out += c.table_etapes[static_cast<std::size_t>(s)].nom + ",";
        out += ">";
        for (int s : t.post)
            out += c.table_etapes[static_cast<std::size_t>(s)].nom + ",";
        out += " ";
    }
    return out;
}

// Every step and transition joined by FR/TO is joined by a link that draws them both.
inline bool every_pair_drawn(const tpen_fichier& c)
{
    const auto drawn = [&](int s, int t) {
        for (const lien_graphique& l : c.table_liens) {
            bool step = false, transition = false;
            for (const lien_graphique_elem& e : l.ma_liste_liens_elem()) {
                step = step || (e.type_of_link() == lien_graphique_elem::to_step && e.ident() == s);
                transition = transition || (e.type_of_link() == lien_graphique_elem::to_transition && e.ident() == t);
            }
            if (step && transition)
                return true;
        }
        return false;
    };
    for (std::size_t t = 0; t < c.table_transitions.size(); ++t)
        for (const std::set<int>* side : {&c.table_transitions[t].pre, &c.table_transitions[t].post})
            for (int s : *side)
                if (!drawn(s, static_cast<int>(t)))
                    return false;
    return true;
}
