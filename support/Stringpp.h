// String helpers shared by the readers, the expression parser and the window.
// Positions count from 0; lengths are in bytes.
#pragma once

#include <string>
#include <string_view>

char* Stoa(const std::string& s);
int Stoi(std::string s);
bool contains(std::string s, std::string t);
int char_occurences(const std::string& s, char c);
bool est_lc(char c);
bool checkuint(const std::string& s);
std::string unslong2S(unsigned long n);
std::string my_before(std::string s, int n);
std::string my_after(const std::string& s, int p);
std::string my_at(const std::string& s, int from, int to);
std::string next_Stringtoken(std::string s, char sep, std::string& rest);
// The same tokenizer without copies: the token and `rest` view into `s`, so a
// reader can walk a long text in linear time.
std::string_view next_Stringtoken_view(std::string_view s, char sep, std::string_view& rest);
std::string substitute_char(const std::string& s, char c, const std::string& r);
