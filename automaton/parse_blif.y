/* Grammar of the automaton file. Every rule writes its trace line when it is
   recognised. Numbers travel on the parser stack; every other value is a
   slot of the reader's value pool. A file the reader refuses stops the
   parse where it is refused: nothing more is read or traced. */
%define api.prefix {blif}
%define api.value.type {long}
%define api.pure full
%define parse.error verbose
%parse-param {class_blif_parser& reader}
%lex-param {class_blif_parser& reader}

%code requires {
class class_blif_parser;
}

%code top {
/* The parser stack starts at 200 entries and may grow to 10000, no further. */
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
}

%code {
#include "parse_blif.h"

#include "message_sink.h"

#include <iostream>

int bliflex(long* value, class_blif_parser& reader);
void bliferror(class_blif_parser& reader, const char* message);

using names = std::vector<std::string>;
using row = std::vector<int>;
using rows = std::vector<row>;

// A cover's names and a row's values are a handful: room for them at once
// saves the allocations of growing one entry at a time.
template <class List> List list_of()
{
    List list;
    list.reserve(8);
    return list;
}
}

%token BLIFEOF 0 "$end"
%token TOKEN_NL TOKEN_model TOKEN_inputs TOKEN_outputs TOKEN_latch TOKEN_names TOKEN_end
%token TOKEN_ZERO TOKEN_ONE TOKEN_indif TOKEN_ident

%start boolean_automaton

%%

boolean_automaton
    : nom_declaration input_declarations output_declarations equations_list TOKEN_end
                                        { reader.trace(1, 1, "definition finale"); if (!reader.finish()) YYABORT; }
    ;

nom_declaration
    : TOKEN_model nom_circuit           { reader.trace(2, 1, "definition nom declaration"); }
    ;

nom_circuit
    : ident                             { reader.trace(19, 1, "nom circuit"); reader.drop($1); }
    ;

input_declarations
    : %empty                            { reader.trace(3, 1, "definition liste inputs vide"); }
    | TOKEN_inputs ident_list           { reader.trace(3, 2, "definition liste inputs"); reader.drop($2); }
    ;

output_declarations
    : %empty                            { reader.trace(4, 1, "definition liste output vide"); }
    | TOKEN_outputs ident_list          { reader.trace(4, 2, "definition liste output"); reader.drop($2); }
    ;

ident_list
    : ident                             { reader.trace(5, 1, "creation liste ident");
                                          $$ = reader.keep(list_of<names>()); reader.append<std::string>($$, $1); }
    | ident_list ident                  { reader.trace(5, 2, "ajout ident liste"); reader.append<std::string>($1, $2); $$ = $1; }
    ;

ident
    : TOKEN_ident                       { reader.trace(6, 1, reader.at<std::string>($1)); $$ = $1; }
    ;

equations_list
    : %empty                            { reader.trace(7, 1, "equation booleenne gen seule"); }
    | equations_list equation           { reader.trace(7, 2, "ajout equation gen liste"); }
    ;

equation
    : equation_latch                    { reader.trace(8, 1, "equation de latch"); }
    | equation_bool                     { reader.trace(8, 1, "equation boolenne"); }
    ;

equation_latch
    : TOKEN_latch next_var actual_var initial_value
                                        { reader.trace(9, 1, "def equation latch"); reader.drop($2);
                                          if (!reader.latch(reader.take<std::string>($3), $4 == 1)) YYABORT; }
    ;

next_var
    : ident                             { reader.trace(12, 1, "def var suivante"); $$ = $1; }
    ;

actual_var
    : ident                             { reader.trace(13, 1, "def var actuelle"); $$ = $1; }
    ;

initial_value
    : TOKEN_ZERO                        { reader.trace(14, 1, "valeur initiale 0"); $$ = 0; }
    | TOKEN_ONE                         { reader.trace(14, 2, "valeur initiale 1"); $$ = 1; }
    ;

equation_bool
    : declaration_bool TOKEN_NL prod_list TOKEN_NL
                                        { reader.trace(10, 1, "def equation bool");
                                          if (!reader.cover(reader.take<names>($1), reader.take<rows>($3))) YYABORT; }
    | declaration_bool TOKEN_NL         { reader.trace(10, 2, "def equation bool restreinte");
                                          if (!reader.cover(reader.take<names>($1), {})) YYABORT; }
    ;

declaration_bool
    : TOKEN_names ident_list            { reader.trace(11, 1, "def declaration bool"); $$ = $2; }
    ;

prod_list
    : prod                              { reader.trace(15, 1, "premier produit"); $$ = reader.keep(rows{}); reader.append<row>($$, $1); }
    | prod_list TOKEN_NL prod           { reader.trace(15, 2, "OR produit"); reader.append<row>($1, $3); $$ = $1; }
    ;

prod
    : value_list                        { reader.trace(16, 1, "produit"); $$ = $1; }
    ;

value_list
    : value                             { reader.trace(17, 1, " liste de var a 1 element");
                                          row r = list_of<row>(); r.push_back(static_cast<int>($1)); $$ = reader.keep(std::move(r)); }
    | value_list value                  { reader.trace(17, 2, " add var liste"); reader.at<row>($1).push_back(static_cast<int>($2)); $$ = $1; }
    ;

value
    : TOKEN_ZERO                        { reader.trace(18, 1, "operateur ``0 logique''"); $$ = 0; }
    | TOKEN_ONE                         { reader.trace(18, 2, "operateur ``1 logique''"); $$ = 1; }
    | TOKEN_indif                       { reader.trace(18, 3, "indiferent detecte :"); $$ = 2; }
    ;

%%

int bliflex(long* value, class_blif_parser& reader)
{
    return reader.next_token(*value);
}

void bliferror(class_blif_parser& reader, const char* message)
{
    reader.syntax_error(message);
}
