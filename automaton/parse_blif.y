/* Grammar of the automaton file. Every rule writes its trace line when it is
   recognised. Numbers travel on the parser stack; every other value is a
   slot of the reader's value pool. */
%define api.prefix {blif}
%define api.value.type {long}
%define api.pure full
%define parse.error verbose

%code top {
/* The parser stack starts at 200 entries and may grow to 10000, no further. */
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
}

%code {
#include "parse_blif.h"

#include "message_sink.h"

#include <iostream>

int bliflex(long* value);
void bliferror(const char* message);

#define P pblif_parser

using names = std::vector<std::string>;
using row = std::vector<int>;
using rows = std::vector<row>;
}

%token BLIFEOF 0 "$end"
%token TOKEN_NL TOKEN_model TOKEN_inputs TOKEN_outputs TOKEN_latch TOKEN_names TOKEN_end
%token TOKEN_ZERO TOKEN_ONE TOKEN_indif TOKEN_ident

%start boolean_automaton

%%

boolean_automaton
    : { P->start_second_pass(); }
      nom_declaration input_declarations output_declarations equations_list TOKEN_end
                                        { P->trace(1, 1, "definition finale"); P->finish(); }
    ;

nom_declaration
    : TOKEN_model nom_circuit           { P->trace(2, 1, "definition nom declaration"); }
    ;

nom_circuit
    : ident                             { P->trace(19, 1, "nom circuit"); P->drop($1); }
    ;

input_declarations
    : %empty                            { P->trace(3, 1, "definition liste inputs vide"); }
    | TOKEN_inputs ident_list           { P->trace(3, 2, "definition liste inputs"); P->drop($2); }
    ;

output_declarations
    : %empty                            { P->trace(4, 1, "definition liste output vide"); }
    | TOKEN_outputs ident_list          { P->trace(4, 2, "definition liste output"); P->drop($2); }
    ;

ident_list
    : ident                             { P->trace(5, 1, "creation liste ident");
                                          $$ = P->keep(names{}); P->append<std::string>($$, $1); }
    | ident_list ident                  { P->trace(5, 2, "ajout ident liste"); P->append<std::string>($1, $2); $$ = $1; }
    ;

ident
    : TOKEN_ident                       { P->trace(6, 1, P->at<std::string>($1)); $$ = $1; }
    ;

equations_list
    : %empty                            { P->trace(7, 1, "equation booleenne gen seule"); }
    | equations_list equation           { P->trace(7, 2, "ajout equation gen liste"); }
    ;

equation
    : equation_latch                    { P->trace(8, 1, "equation de latch"); }
    | equation_bool                     { P->trace(8, 1, "equation boolenne"); }
    ;

equation_latch
    : TOKEN_latch next_var actual_var initial_value
                                        { P->trace(9, 1, "def equation latch"); P->drop($2);
                                          P->latch(P->take<std::string>($3), $4 == 1); }
    ;

next_var
    : ident                             { P->trace(12, 1, "def var suivante"); $$ = $1; }
    ;

actual_var
    : ident                             { P->trace(13, 1, "def var actuelle"); $$ = $1; }
    ;

initial_value
    : TOKEN_ZERO                        { P->trace(14, 1, "valeur initiale 0"); $$ = 0; }
    | TOKEN_ONE                         { P->trace(14, 2, "valeur initiale 1"); $$ = 1; }
    ;

equation_bool
    : declaration_bool TOKEN_NL prod_list TOKEN_NL
                                        { P->trace(10, 1, "def equation bool"); P->cover(P->take<names>($1), P->take<rows>($3)); }
    | declaration_bool TOKEN_NL         { P->trace(10, 2, "def equation bool restreinte"); P->cover(P->take<names>($1), {}); }
    ;

declaration_bool
    : TOKEN_names ident_list            { P->trace(11, 1, "def declaration bool"); $$ = $2; }
    ;

prod_list
    : prod                              { P->trace(15, 1, "premier produit"); $$ = P->keep(rows{}); P->append<row>($$, $1); }
    | prod_list TOKEN_NL prod           { P->trace(15, 2, "OR produit"); P->append<row>($1, $3); $$ = $1; }
    ;

prod
    : value_list                        { P->trace(16, 1, "produit"); $$ = $1; }
    ;

value_list
    : value                             { P->trace(17, 1, " liste de var a 1 element"); $$ = P->keep(row{static_cast<int>($1)}); }
    | value_list value                  { P->trace(17, 2, " add var liste"); P->at<row>($1).push_back(static_cast<int>($2)); $$ = $1; }
    ;

value
    : TOKEN_ZERO                        { P->trace(18, 1, "operateur ``0 logique''"); $$ = 0; }
    | TOKEN_ONE                         { P->trace(18, 2, "operateur ``1 logique''"); $$ = 1; }
    | TOKEN_indif                       { P->trace(18, 3, "indiferent detecte :"); $$ = 2; }
    ;

%%

int bliflex(long* value)
{
    return pblif_parser->next_token(*value);
}

void bliferror(const char* message)
{
    pblif_parser->syntax_error(message);
}
