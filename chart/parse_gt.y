/* Grammar of the chart file. Every rule but the last writes its trace line
   when it is recognised. Numbers travel on the parser stack; every other
   value is a slot of the reader's value pool. */
%define api.prefix {gt}
%define api.value.type {long}
%define api.pure full
/* The parser's own message names tokens as the grammar does; the reader
   adds a line naming them as they are written. */
%define parse.error custom
%parse-param {class_gt_parser& reader}
%lex-param {class_gt_parser& reader}

%code requires {
class class_gt_parser;
}

%code top {
/* The parser stack starts at 200 entries and may grow to 10000, no further. */
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
}

%code {
#include "parse_gt.h"

#include <iostream>

int gtlex(long* value, class_gt_parser& reader);
void gterror(class_gt_parser& reader, const char* message);

/* A number that does not fit in an int refuses the file. */
#define NUMBER_RULE(a, b, value, text) \
    do {                               \
        if ((value) < 0) {             \
            reader.number_out_of_range();  \
            YYABORT;                   \
        }                              \
        reader.trace(a, b, text);          \
    } while (0)

using decls = std::vector<gt_declaration_variables>;
}

%token GTEOF 0 "$end"
%token I_S N_S M_S B_M_S E_M_S E_S E_I_S S_E_S S_E_I_S
%token DEUX_POINTS VIRGULE O_R A_N_D N_O_T P_R_E PARENTHESE_OUVRANTE PARENTHESE_FERMANTE
%token NAME INPUT ENDINPUT OUTPUT ENDOUTPUT STEP ENDSTEP ACTION ENDACTION TRANSITION ENDTRANSITION
%token TO FROM LIGNE ENDLIGNE LINK ENDLINKTABLE BEGINLINK CONVERGENCE DIVERGENCE ENDLINK
%token ASSERTION ENDASSERTION IDENTS IDENTT NUMBER WORD STRING BOOL EVENT

%start grafcet

%%

grafcet
    : entete corps                      { reader.trace(1, 1, "grafcet cree"); }
    ;

entete
    : NAME nom_module def_inputs def_outputs
                                        { reader.trace(2, 1, "entete et table bdd cree");
                                          reader.create_chart(reader.take<std::string>($2), reader.take<decls>($3), reader.take<decls>($4)); }
    ;

nom_module
    : WORD                              { reader.trace(3, 1, reader.token_text()); $$ = reader.keep(reader.token_text()); }
    ;

def_inputs
    : INPUT liste_inoutput ENDINPUT     { reader.trace(4, 1, "definition de la liste des inputs"); $$ = $2; }
    ;

liste_inoutput
    : %empty                            { reader.trace(5, 1, "liste inoutput vide"); $$ = reader.keep(decls{}); }
    | liste_inoutput inoutput           { reader.trace(5, 2, "ajoute inoutput liste"); reader.append<gt_declaration_variables>($1, $2); $$ = $1; }
    ;

inoutput
    : identword DEUX_POINTS BOOL        { reader.trace(6, 1, "input/output bool");
                                          $$ = reader.keep(gt_declaration_variables("bool", reader.take<std::string>($1))); }
    | identword DEUX_POINTS EVENT       { reader.trace(6, 2, "input/output event");
                                          $$ = reader.keep(gt_declaration_variables("event", reader.take<std::string>($1))); }
    ;

identword
    : STRING                            { reader.trace(7, 1, reader.token_text()); $$ = reader.keep(reader.unquoted_text()); }
    ;

def_outputs
    : OUTPUT liste_inoutput ENDOUTPUT   { reader.trace(8, 1, "definition de la liste des outputs"); $$ = $2; }
    ;

corps
    : def_steps def_transitions def_liens_graphiques def_assertions
                                        { reader.trace(9, 1, "corps cree");
                                          reader.chart().parse_body(reader.take<std::vector<tpe_transition>>($2),
                                                                reader.take<std::vector<lien_graphique>>($3),
                                                                reader.take<std::vector<std::string>>($4)); }
    ;

def_steps
    : STEP liste_steps ENDSTEP          { reader.trace(10, 1, "definition table etape");
                                          reader.chart().parse_etapes(reader.take<std::vector<tpen_etape>>($2)); }
    ;

liste_steps
    : %empty                            { reader.trace(11, 1, "generation liste vide d'etapes"); $$ = reader.keep(std::vector<tpen_etape>{}); }
    | liste_steps step                  { reader.trace(11, 2, "ajoute etape liste"); reader.append<tpen_etape>($1, $2); $$ = $1; }
    ;

step
    : type_etape ident_etape xpos_etape ypos_etape ACTION l_actions_associees ENDACTION
                                        { reader.trace(12, 1, "genere etape");
                                          $$ = reader.keep(tpen_etape($1, $2, $3, $4, reader.take<std::vector<tpen_action>>($6))); }
    | type_etape ident_etape xpos_etape ypos_etape
                                        { reader.trace(12, 2, "genere etape"); $$ = reader.keep(tpen_etape($1, $2, $3, $4, {})); }
    ;

xpos_etape
    : NUMBER                            { NUMBER_RULE(13, 1, $1, reader.token_text()); $$ = $1; }
    ;

ypos_etape
    : NUMBER                            { NUMBER_RULE(14, 1, $1, reader.token_text()); $$ = $1; }
    ;

type_etape
    : I_S                               { reader.trace(15, 1, "etape de type IS"); $$ = 1; }
    | N_S                               { reader.trace(15, 2, "etape de type NS"); $$ = 2; }
    | M_S                               { reader.trace(15, 3, "etape de type MS"); $$ = 3; }
    | B_M_S                             { reader.trace(15, 4, "etape de type BMS"); $$ = 4; }
    | E_M_S                             { reader.trace(15, 5, "etape de type EMS"); $$ = 5; }
    | E_S                               { reader.trace(15, 5, "etape de type ES"); $$ = 6; }
    | E_I_S                             { reader.trace(15, 5, "etape de type EIS"); $$ = 7; }
    | S_E_S                             { reader.trace(15, 5, "etape de type SES"); $$ = 8; }
    | S_E_I_S                           { reader.trace(15, 5, "etape de type SEIS"); $$ = 9; }
    ;

ident_etape
    : NUMBER                            { NUMBER_RULE(16, 2, $1, reader.token_text()); $$ = $1; }
    ;

l_actions_associees
    : %empty                            { reader.trace(17, 1, "generation liste vide d'actions associee"); $$ = reader.keep(std::vector<tpen_action>{}); }
    | l_actions_associees action_associee
                                        { reader.trace(17, 2, "ajoute action liste (actions associees)"); reader.append<tpen_action>($1, $2); $$ = $1; }
    ;

action_associee
    : ident_output qualificatif DEUX_POINTS chaine_condition_recep
                                        { reader.trace(18, 1, "reconnaissance action associee");
                                          $$ = reader.keep(tpen_action($1, $2, reader.take<std::string>($4))); }
    ;

ident_output
    : NUMBER                            { NUMBER_RULE(19, 1, $1, reader.token_text()); $$ = $1; }
    ;

qualificatif
    : STRING                            { reader.trace(19, 2, reader.token_text()); $$ = reader.qualifier_code(); }
    ;

chaine_condition_recep
    : STRING                            { reader.trace(20, 1, reader.token_text()); $$ = reader.keep(reader.unquoted_text()); }
    ;

def_transitions
    : TRANSITION liste_transitions ENDTRANSITION
                                        { reader.trace(24, 1, "definition table transition"); $$ = $2; }
    ;

liste_transitions
    : %empty                            { reader.trace(25, 1, "generation liste de transition vide"); $$ = reader.keep(std::vector<tpe_transition>{}); }
    | transition                        { reader.trace(25, 2, "ajoute transition liste");
                                          $$ = reader.keep(std::vector<tpe_transition>{}); reader.append<tpe_transition>($$, $1); }
    | liste_transitions VIRGULE transition
                                        { reader.trace(25, 3, "ajoute transition liste"); reader.append<tpe_transition>($1, $3); $$ = $1; }
    ;

transition
    : ident_transition xpos_transition ypos_transition FROM liste_etapes_p TO liste_etapes_s DEUX_POINTS chaine_condition_recep
                                        { reader.trace(26, 1, "genere transition avec receptivite");
                                          $$ = reader.keep(tpe_transition($1, $2, $3, reader.take<std::vector<int>>($5),
                                                                      reader.take<std::vector<int>>($7), reader.take<std::string>($9))); }
    ;

ident_transition
    : NUMBER                            { NUMBER_RULE(27, 1, $1, reader.token_text()); $$ = $1; }
    ;

xpos_transition
    : NUMBER                            { NUMBER_RULE(28, 1, $1, reader.token_text()); $$ = $1; }
    ;

ypos_transition
    : NUMBER                            { NUMBER_RULE(29, 1, $1, reader.token_text()); $$ = $1; }
    ;

liste_etapes_p
    : %empty                            { reader.trace(30, 1, "generation liste des etapes preced vide"); $$ = reader.keep(std::vector<int>{}); }
    | PARENTHESE_OUVRANTE sous_liste_etapes PARENTHESE_FERMANTE
                                        { reader.trace(30, 3, "inclue sous-liste etapes"); $$ = $2; }
    ;

liste_etapes_s
    : %empty                            { reader.trace(31, 1, "generation liste des etapes suiv vide"); $$ = reader.keep(std::vector<int>{}); }
    | PARENTHESE_OUVRANTE sous_liste_etapes PARENTHESE_FERMANTE
                                        { reader.trace(31, 3, "inclue sous-liste etapes"); $$ = $2; }
    ;

sous_liste_etapes
    : sous_liste_etapes VIRGULE ident_etape
                                        { reader.trace(32, 1, "ajoute etape sous-liste"); reader.at<std::vector<int>>($1).push_back($3); $$ = $1; }
    | ident_etape                       { reader.trace(32, 2, "creation etape sous-liste"); $$ = reader.keep(std::vector<int>{static_cast<int>($1)}); }
    ;

def_liens_graphiques
    : LINK liste_liens_graphiques ENDLINKTABLE
                                        { reader.trace(34, 1, "definition table liens graphiques"); $$ = $2; }
    ;

liste_liens_graphiques
    : %empty                            { reader.trace(35, 1, "generation liste lien graphiques vide"); $$ = reader.keep(std::vector<lien_graphique>{}); }
    | liste_liens_graphiques lien_graph { reader.trace(35, 2, "ajoute lien liste"); reader.append<lien_graphique>($1, $2); $$ = $1; }
    ;

lien_graph
    : BEGINLINK CONVERGENCE liste_liens_graphiques_elem ENDLINK
                                        { reader.trace(36, 1, "genere lien graphique de convergence");
                                          $$ = reader.keep(lien_graphique(1, reader.take<std::vector<lien_graphique_elem>>($3))); }
    | BEGINLINK DIVERGENCE liste_liens_graphiques_elem ENDLINK
                                        { reader.trace(36, 2, "genere lien graphique de divergence");
                                          $$ = reader.keep(lien_graphique(0, reader.take<std::vector<lien_graphique_elem>>($3))); }
    ;

liste_liens_graphiques_elem
    : lien_graph_elem                   { reader.trace(37, 1, "generation liste lien graphiques elem");
                                          $$ = reader.keep(std::vector<lien_graphique_elem>{}); reader.append<lien_graphique_elem>($$, $1); }
    | liste_liens_graphiques_elem lien_graph_elem
                                        { reader.trace(37, 2, "ajoute lien elem liste"); reader.append<lien_graphique_elem>($1, $2); $$ = $1; }
    ;

lien_graph_elem
    : IDENTS ident_etape graphique      { reader.trace(38, 1, "genere lien graphique elementaire");
                                          $$ = reader.keep(lien_graphique_elem(0, 0, $2, reader.take<tpe_graphique>($3))); }
    | IDENTT ident_transition graphique { reader.trace(38, 2, "genere lien graphique elementaire");
                                          $$ = reader.keep(lien_graphique_elem(1, 0, $2, reader.take<tpe_graphique>($3))); }
    ;

graphique
    : LIGNE coord coord coord coord suite_graphique ENDLIGNE
                                        { reader.trace(39, 1, "genere graphique"); $$ = reader.polyline($2, $3, $4, $5, $6); }
    ;

suite_graphique
    : %empty                            { reader.trace(40, 1, "generation liste couple entier vide"); $$ = reader.keep(std::vector<long>{}); }
    | suite_graphique lcoord lcoord     { reader.trace(40, 2, "add couple liste");
                                          auto& coords = reader.at<std::vector<long>>($1);
                                          coords.push_back($2);
                                          coords.push_back($3);
                                          $$ = $1; }
    ;

coord
    : NUMBER                            { NUMBER_RULE(41, 1, $1, " coordonnee"); $$ = $1; }
    ;

lcoord
    : NUMBER                            { NUMBER_RULE(41, 2, $1, " lcoordonnee"); $$ = $1; }
    ;

def_assertions
    : ASSERTION liste_assertion ENDASSERTION
                                        { reader.trace(42, 1, "definition table des assertions"); $$ = $2; }
    ;

liste_assertion
    : %empty                            { reader.trace(43, 1, "cree liste assertion vide"); $$ = reader.keep(std::vector<std::string>{}); }
    | assertion                         { reader.trace(43, 2, "cree liste assertion");
                                          $$ = reader.keep(std::vector<std::string>{}); reader.append<std::string>($$, $1); }
    | liste_assertion VIRGULE assertion { reader.trace(43, 3, "ajoute assertion liste"); reader.append<std::string>($1, $3); $$ = $1; }
    ;

assertion
    : chaine_condition_recep            { reader.trace(44, 1, "assertion"); $$ = $1; }
    ;

%%

/* The message "syntax error, unexpected X, expecting A or B": the expected
   tokens are named only when there are four at most. */
static int yyreport_syntax_error(const yypcontext_t* context, class_gt_parser& reader)
{
    constexpr int named = 4;
    yysymbol_kind_t expected[YYNTOKENS];
    const int count = yypcontext_expected_tokens(context, expected, YYNTOKENS);
    if (count < 0)
        return count;
    const yysymbol_kind_t unexpected = yypcontext_token(context);
    std::string message = "syntax error";
    std::vector<std::string_view> names;
    for (int k = 0; k < count; ++k)
        names.emplace_back(yysymbol_name(expected[k]));
    if (unexpected != YYSYMBOL_YYEMPTY) {
        message += ", unexpected ";
        message += yysymbol_name(unexpected);
        for (int k = 0; k < count && count <= named; ++k)
            message.append(k == 0 ? ", expecting " : " or ").append(names[static_cast<std::size_t>(k)]);
    }
    reader.syntax_error(message, unexpected == YYSYMBOL_YYEMPTY ? "" : yysymbol_name(unexpected), names);
    return 0;
}

int gtlex(long* value, class_gt_parser& reader)
{
    return reader.next_token(*value);
}

void gterror(class_gt_parser& reader, const char* message)
{
    reader.error(message);
}
