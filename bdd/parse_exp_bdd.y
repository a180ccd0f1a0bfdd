/* Grammar of boolean expressions; values are places in the tree the parser keeps. */
%define api.prefix {exp_bdd}
%define api.value.type {long}
%parse-param {class_exp_bdd_parser& parser}
%lex-param {class_exp_bdd_parser& parser}

%code requires {
class class_exp_bdd_parser;
}

%code top {
/* The parser stack starts at 200 entries and may grow to 10000, no further. */
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
}

%code {
#include "parse_exp_bdd.h"

#include <iostream>

int exp_bddlex(long* value, class_exp_bdd_parser& parser);
void exp_bdderror(class_exp_bdd_parser& parser, const char* message);

#define M (parser.manager())

/* A semantic error ends the parse at once, without the "syntax error" report. */
#define SEMANTIC_ERROR(text) do { std::cerr << "parsing error in expression: " << text << '\n'; YYABORT; } while (0)

static bool all_digits(const std::string& s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

/* Saturates: only "zero or not" matters to the caller, and no text may overflow. */
static long digits_value(const std::string& s)
{
    long v = 0;
    for (char c : s)
        v = v > (9223372036854775807L - 9) / 10 ? 9223372036854775807L : v * 10 + (c - '0');
    return v;
}
}

%define api.pure full

%token OPEN CLOSE PRIO_OPEN PRIO_CLOSE AND OR NOT XOR XNOR ZERO ONE NAME

%%

expression
    : priority sum                      { parser.finish($1, $2); }
    ;

priority
    : %empty                            { $$ = 0; }
    | PRIO_OPEN priority_value PRIO_CLOSE { $$ = $2; }
    ;

priority_value
    : ZERO                              { SEMANTIC_ERROR("\"0\" is not a correct priority value ..."); }
    | ONE                               { $$ = 1; }
    | NAME {
          const std::string& t = parser.text($1);
          if (t == "other" || t == "default")
              $$ = -1;
          else if (all_digits(t))
              $$ = digits_value(t);
          else
              SEMANTIC_ERROR("name \"" << t << "\" is not a correct priority value ...");
      }
    ;

sum
    : sum OR product                    { $$ = parser.keep(expression_tree::kind::disjunction, $1, $3); }
    | sum XOR product                   { $$ = parser.keep(expression_tree::kind::exclusion, $1, $3); }
    | sum XNOR product                  { $$ = parser.keep(expression_tree::kind::equivalence, $1, $3); }
    | product
    ;

product
    : product AND factor                { $$ = parser.keep(expression_tree::kind::conjunction, $1, $3); }
    | factor
    ;

factor
    : OPEN { if (!parser.enter()) SEMANTIC_ERROR(parser.too_deep()); } sum CLOSE { parser.leave(); $$ = $3; }
    | NOT { if (!parser.enter()) SEMANTIC_ERROR(parser.too_deep()); } factor {
          parser.leave();
          $$ = parser.keep(expression_tree::kind::negation, $3);
      }
    | NAME {
          const std::string& name = parser.text($1);
          if (M.Index_var_by_name(name) < 0)
              SEMANTIC_ERROR("name \"" << name << "\" not identificated ...");
          $$ = parser.keep_variable(M.Index_var_by_name(name));
      }
    | ZERO                              { $$ = parser.keep(expression_tree::kind::zero); }
    | ONE                               { $$ = parser.keep(expression_tree::kind::one); }
    ;

%%

int exp_bddlex(long* value, class_exp_bdd_parser& parser)
{
    return parser.next_token(*value);
}

void exp_bdderror(class_exp_bdd_parser&, const char* message)
{
    std::cerr << message << '\n';
}
