/* The grammar of the script language: the classic grammar of C with the
   type keyword `runtime`, an LALR(1) grammar whose conflicts resolve in
   favour of shifting. The actions call the code generator; the inline
   mid-rule actions stand where the empty marker rules of the language
   stand, so each runs at exactly that point of its rule. */
%code top {
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
}

%code requires {
#include "script/compiler/code_generator.h"
class ScriptScanner;
// What the parser works with: the scanner it reads from and the generator
// whose actions it runs.
struct ScriptParseSession {
  ScriptScanner* scanner;
  CodeGenerator* gen;
};
#define SCRIPTYYSTYPE_IS_TRIVIAL 1
}

%code provides {
// 0 after a successful parse, 1 at a syntax or compile error, 2 when the
// parser's stack would need more than 10000 entries.
int ScriptParse(ScriptParseSession* session);
}

%code {
#include <cstring>

#include "script/compiler/scanner.h"

static int scriptyylex(SCRIPTYYSTYPE* value, ScriptParseSession* session) {
  return session->scanner->Next(value);
}

static void scriptyyerror(ScriptParseSession* session, const char* message) {
  session->gen->SyntaxError(std::strcmp(message, "memory exhausted") == 0 ? "parser stack overflow"
                                                                          : "parse error");
}

// Runs one generator action; a compile error ends the parse.
#define G(call)                                   \
  do {                                            \
    session->gen->call;                           \
    if (session->gen->Failed()) YYABORT;          \
  } while (0)
#define NONE (ParseValue{VALUE_NONE, 0, -1, nullptr})
#define NUMBER(n) (ParseValue{VALUE_NUMBER, (n), -1, nullptr})
}

%define api.prefix {scriptyy}
%define api.pure full
%define api.value.type {ParseValue}
%define api.token.prefix {TOK_}
%parse-param {ScriptParseSession* session}
%lex-param {ScriptParseSession* session}
%expect 1

%token IDENTIFIER HEX_CONSTANT INT_CONSTANT FLOAT_CONSTANT STRING_LITERAL SIZEOF
%token PTR_OP INC_OP DEC_OP LEFT_OP RIGHT_OP LE_OP GE_OP EQ_OP NE_OP
%token AND_OP OR_OP MUL_ASSIGN DIV_ASSIGN MOD_ASSIGN ADD_ASSIGN
%token SUB_ASSIGN LEFT_ASSIGN RIGHT_ASSIGN AND_ASSIGN
%token XOR_ASSIGN OR_ASSIGN TYPE_NAME
%token TYPEDEF EXTERN STATIC AUTO REGISTER
%token CHAR SHORT INT LONG SIGNED UNSIGNED FLOAT DOUBLE CONST VOLATILE VOID RUNTIME
%token STRUCT UNION ENUM ELIPSIS RANGE
%token CASE DEFAULT IF ELSE SWITCH WHILE DO FOR GOTO CONTINUE BREAK RETURN VORZEICHEN

%start file

%%

primary_expr
  : identifier { $$ = session->gen->VariableOperand($1.symbol); if (session->gen->Failed()) YYABORT; }
  | INT_CONSTANT { G(IntegerLiteral($1.text)); $$ = NONE; }
  | HEX_CONSTANT { G(IntegerLiteral($1.text)); $$ = NONE; }
  | FLOAT_CONSTANT { G(FloatLiteral($1.text)); $$ = NONE; }
  | STRING_LITERAL { G(StringLiteral($1.text)); $$ = NONE; }
  | '(' expr ')' { G(ParenthesisEnd()); $$ = NONE; }
  ;

postfix_expr
  : primary_expr
  | postfix_expr '[' expr ']' { G(Error("\nIndex auf einen Ausdruck nicht m\xf6glich")); }
  | postfix_expr '(' { G(CallBegin()); } ')' { G(CallFinish()); $$ = NONE; }
  | postfix_expr '(' { G(CallBegin()); } argument_expr_list ')' { G(CallFinish()); $$ = NONE; }
  | postfix_expr '.' identifier { G(Warning("'.' erzeugt keinen Code")); $$ = NONE; }
  | postfix_expr PTR_OP identifier { G(Warning("'->' erzeugt keinen Code")); $$ = NONE; }
  | postfix_expr INC_OP { G(Warning("'++' erzeugt keinen Code")); $$ = NONE; }
  | postfix_expr DEC_OP { G(Warning("'--' erzeugt keinen Code")); $$ = NONE; }
  ;

argument_expr_list
  : assignment_expr { G(EndArgument()); G(FlushOutputLine()); }
  | argument_expr_list ',' { G(ArgumentTypeReset()); } assignment_expr { G(EndArgument()); }
  ;

unary_expr
  : postfix_expr
  | INC_OP unary_expr { G(Warning("'++' erzeugt keinen Code")); $$ = NONE; }
  | DEC_OP unary_expr { G(Warning("'--' erzeugt keinen Code")); $$ = NONE; }
  | unary_operator cast_expr { G(UnaryEnd($1.number)); $$ = NONE; }
  | SIZEOF unary_expr { G(Warning("'sizeof' erzeugt keinen Code")); $$ = NONE; }
  | SIZEOF '(' type_name ')' { G(Warning("'sizeof' erzeugt keinen Code")); $$ = NONE; }
  ;

unary_operator
  : '&' { G(AddressOfMode()); $$ = NUMBER('&'); }
  | '*' { G(PointerMode()); $$ = NUMBER('*'); }
  | '+' { $$ = NUMBER('+'); }
  | '-' { G(SignOn()); $$ = NUMBER('-'); }
  | '~' { $$ = NUMBER('~'); }
  | '!' { $$ = NUMBER('!'); }
  ;

cast_expr
  : unary_expr
  | '(' type_name ')' cast_expr { G(Warning("Typumwandlung erzeugt keinen Code")); $$ = NONE; }
  ;

multiplicative_expr
  : cast_expr
  | multiplicative_expr '*' cast_expr { G(Binary('*')); $$ = NONE; }
  | multiplicative_expr '/' cast_expr { G(Binary('/')); $$ = NONE; }
  | multiplicative_expr '%' cast_expr { G(Binary('%')); $$ = NONE; }
  ;

additive_expr
  : multiplicative_expr
  | additive_expr '+' multiplicative_expr { G(Binary('+')); $$ = NONE; }
  | additive_expr '-' multiplicative_expr { G(Binary('-')); $$ = NONE; }
  ;

shift_expr
  : additive_expr
  | shift_expr LEFT_OP additive_expr { G(Binary(OP_LEFT)); $$ = NONE; }
  | shift_expr RIGHT_OP additive_expr { G(Binary(OP_RIGHT)); $$ = NONE; }
  ;

relational_expr
  : shift_expr
  | relational_expr '<' shift_expr { G(Compare("CMP_LT")); $$ = NONE; }
  | relational_expr '>' shift_expr { G(Compare("CMP_GT")); $$ = NONE; }
  | relational_expr LE_OP shift_expr { G(Compare("CMP_LE")); $$ = NONE; }
  | relational_expr GE_OP shift_expr { G(Compare("CMP_GE")); $$ = NONE; }
  ;

equality_expr
  : relational_expr
  | equality_expr EQ_OP relational_expr { G(Compare("CMP")); $$ = NONE; }
  | equality_expr NE_OP relational_expr { G(Compare("CMP_NE")); $$ = NONE; }
  ;

and_expr
  : equality_expr
  | and_expr '&' equality_expr { G(Binary('&')); $$ = NONE; }
  ;

exclusive_or_expr
  : and_expr
  | exclusive_or_expr '^' and_expr { G(Binary('^')); $$ = NONE; }
  ;

inclusive_or_expr
  : exclusive_or_expr
  | inclusive_or_expr '|' exclusive_or_expr { G(Binary('|')); $$ = NONE; }
  ;

logical_and_expr
  : inclusive_or_expr
  | logical_and_expr AND_OP { G(LogicalLeft()); } inclusive_or_expr { G(LogicalRight(true)); $$ = NONE; }
  ;

logical_or_expr
  : logical_and_expr
  | logical_or_expr OR_OP { G(LogicalLeft()); } logical_and_expr { G(LogicalRight(false)); $$ = NONE; }
  ;

conditional_expr
  : logical_or_expr
  | logical_or_expr '?' logical_or_expr ':' conditional_expr
      { G(Error("\nBedingter Ausdruck (?:) nicht m\xf6glich")); }
  ;

assignment_expr
  : conditional_expr
  | unary_expr assignment_operator { G(AssignLoad($1, $2.number)); } assignment_expr
      { G(Assign($1, $2.number)); $$ = NONE; }
  ;

assignment_operator
  : '=' { $$ = NUMBER('='); }
  | MUL_ASSIGN { $$ = NUMBER('*'); }
  | DIV_ASSIGN { $$ = NUMBER('/'); }
  | MOD_ASSIGN { $$ = NUMBER('%'); }
  | ADD_ASSIGN { $$ = NUMBER('+'); }
  | SUB_ASSIGN { $$ = NUMBER('-'); }
  | LEFT_ASSIGN { $$ = NUMBER(OP_LEFT); }
  | RIGHT_ASSIGN { $$ = NUMBER(OP_RIGHT); }
  | AND_ASSIGN { $$ = NUMBER('&'); }
  | XOR_ASSIGN { $$ = NUMBER('^'); }
  | OR_ASSIGN { $$ = NUMBER('|'); }
  ;

expr
  : assignment_expr { G(ExpressionFlush()); $$ = NONE; }
  | expr { G(FlushOutputLine()); } ',' assignment_expr { $$ = NONE; }
  ;

constant_expr
  : conditional_expr { G(FlushOutputLine()); }
  ;

declaration
  : declaration_specifiers ';'
  | declaration_specifiers init_declarator_list ';'
  ;

declaration_specifiers
  : storage_class_specifier
  | storage_class_specifier declaration_specifiers
  | type_specifier
  | type_specifier declaration_specifiers
  ;

init_declarator_list
  : init_declarator
  | init_declarator_list ',' init_declarator
  ;

init_declarator
  : declarator { G(DeclPlain($1)); }
  | declarator { Symbol* s = session->gen->DeclFind($1); if (session->gen->Failed()) YYABORT;
                 $$ = ParseValue{VALUE_SYMBOL, 0, -1, s}; }
    '=' { G(DeclReserve($2.symbol)); } initializer { G(DeclInit($2.symbol)); }
  ;

storage_class_specifier
  : TYPEDEF
  | EXTERN
  | STATIC
  | AUTO
  | REGISTER
  ;

type_specifier
  : CHAR
  | SHORT
  | INT
  | LONG
  | SIGNED
  | UNSIGNED
  | FLOAT
  | DOUBLE
  | CONST
  | VOLATILE
  | VOID
  | RUNTIME
  | struct_or_union_specifier
  | enum_specifier
  | TYPE_NAME
  ;

struct_or_union_specifier
  : struct_or_union identifier '{' struct_declaration_list '}' { G(Warning("'struct' erzeugt keinen Code")); }
  | struct_or_union '{' struct_declaration_list '}' { G(Warning("'struct' erzeugt keinen Code")); }
  | struct_or_union identifier { G(Warning("'struct' erzeugt keinen Code")); }
  ;

struct_or_union
  : STRUCT
  | UNION
  ;

struct_declaration_list
  : struct_declaration
  | struct_declaration_list struct_declaration
  ;

struct_declaration
  : type_specifier_list struct_declarator_list ';'
  ;

struct_declarator_list
  : struct_declarator
  | struct_declarator_list ',' struct_declarator
  ;

struct_declarator
  : declarator
  | ':' constant_expr
  | declarator ':' constant_expr
  ;

enum_specifier
  : ENUM '{' enumerator_list '}' { G(Warning("'enum' erzeugt keinen Code")); }
  | ENUM identifier '{' enumerator_list '}' { G(Warning("'enum' erzeugt keinen Code")); }
  | ENUM identifier { G(Warning("'enum' erzeugt keinen Code")); }
  ;

enumerator_list
  : enumerator
  | enumerator_list ',' enumerator
  ;

enumerator
  : identifier
  | identifier '=' constant_expr
  ;

declarator
  : declarator2
  | pointer declarator2 { $$ = $2; }
  ;

declarator2
  : identifier { G(ParameterRecord($1.symbol)); $$ = $1; }
  | '(' declarator ')' { $$ = $2; }
  | declarator2 '[' ']'
  | declarator2 '[' INT_CONSTANT ']' { G(Array($1, $3.text)); }
  | declarator2 '(' { G(ParamsBegin()); } ')' { G(ParamsEnd()); }
  | declarator2 '(' { G(ParamsBegin()); } parameter_type_list ')' { G(ParamsEnd()); }
  | declarator2 '(' parameter_identifier_list ')'
  ;

pointer
  : '*' { G(PointerMode()); }
  | '*' type_specifier_list { G(PointerMode()); }
  | '*' pointer { G(PointerMode()); }
  | '*' type_specifier_list pointer { G(PointerMode()); }
  ;

type_specifier_list
  : type_specifier
  | type_specifier_list type_specifier
  ;

parameter_identifier_list
  : identifier_list { G(FlushOutputLine()); }
  | identifier_list ',' ELIPSIS
  ;

identifier_list
  : identifier
  | identifier_list ',' identifier
  ;

parameter_type_list
  : parameter_list
  | parameter_list ',' ELIPSIS
  ;

parameter_list
  : parameter_declaration
  | parameter_list ',' parameter_declaration
  ;

parameter_declaration
  : type_specifier_list declarator
  | type_name
  ;

type_name
  : type_specifier_list
  | type_specifier_list abstract_declarator
  ;

abstract_declarator
  : pointer
  | abstract_declarator2
  | pointer abstract_declarator2
  ;

abstract_declarator2
  : '(' abstract_declarator ')'
  | '[' ']'
  | '[' constant_expr ']'
  | abstract_declarator2 '[' ']'
  | abstract_declarator2 '[' constant_expr ']'
  | '(' ')'
  | '(' parameter_type_list ')'
  | abstract_declarator2 '(' ')'
  | abstract_declarator2 '(' parameter_type_list ')'
  ;

initializer
  : assignment_expr
  | '{' initializer_list '}' { G(Error("\nInitialisierungsliste nicht m\xf6glich")); }
  | '{' initializer_list ',' '}' { G(Error("\nInitialisierungsliste nicht m\xf6glich")); }
  ;

initializer_list
  : initializer
  | initializer_list ',' initializer
  ;

statement
  : labeled_statement
  | compound_statement
  | expression_statement
  | selection_statement
  | iteration_statement
  | jump_statement
  ;

labeled_statement
  : identifier ':' statement { G(Warning("Sprungmarke erzeugt keinen Code")); }
  | CASE constant_expr ':' statement { G(Warning("'case' erzeugt keinen Code")); }
  | DEFAULT ':' statement { G(Warning("'default' erzeugt keinen Code")); }
  ;

compound_statement
  : '{' '}'
  | '{' statement_list '}'
  | '{' declaration_list '}'
  | '{' declaration_list statement_list '}'
  ;

declaration_list
  : declaration
  | declaration_list declaration
  ;

statement_list
  : statement
  | statement_list statement
  ;

expression_statement
  : ';'
  | expr ';'
  ;

selection_statement
  : IF '(' { G(ValueMode()); } expr ')' { int n = session->gen->IfCondition(); if (session->gen->Failed()) YYABORT;
                                          $$ = NUMBER(n); }
    statement { G(FlushOutputLine()); } ELSE { G(IfElse($6.number)); } statement { G(IfEnd($6.number)); }
  | IF { G(ValueMode()); } '(' expr ')' { } statement
  | SWITCH '(' expr ')' statement { G(Warning("'switch' erzeugt keinen Code")); }
  ;

iteration_statement
  : WHILE { int n = session->gen->WhileBegin(); if (session->gen->Failed()) YYABORT; $$ = NUMBER(n); }
    '(' expr ')' { G(WhileCondition($2.number)); } statement { G(WhileEnd($2.number)); }
  | DO statement WHILE '(' expr ')' ';' { G(Warning("'do' erzeugt keinen Code")); }
  | FOR '(' ';' ';' ')' statement { G(Warning("'for' erzeugt keinen Code, der Rumpf l\xe4uft einmal")); }
  | FOR '(' ';' ';' expr ')' statement { G(Warning("'for' erzeugt keinen Code, der Rumpf l\xe4uft einmal")); }
  | FOR '(' ';' expr ';' ')' statement { G(Warning("'for' erzeugt keinen Code, der Rumpf l\xe4uft einmal")); }
  | FOR '(' ';' expr ';' expr ')' statement { G(Warning("'for' erzeugt keinen Code, der Rumpf l\xe4uft einmal")); }
  | FOR '(' expr ';' ';' ')' statement { G(Warning("'for' erzeugt keinen Code, der Rumpf l\xe4uft einmal")); }
  | FOR '(' expr ';' ';' expr ')' statement { G(Warning("'for' erzeugt keinen Code, der Rumpf l\xe4uft einmal")); }
  | FOR '(' expr ';' expr ';' ')' statement { G(Warning("'for' erzeugt keinen Code, der Rumpf l\xe4uft einmal")); }
  | FOR '(' expr ';' expr ';' expr ')' statement
      { G(Warning("'for' erzeugt keinen Code, der Rumpf l\xe4uft einmal")); }
  ;

jump_statement
  : GOTO identifier ';' { G(Warning("'goto' erzeugt keinen Code")); }
  | CONTINUE ';' { G(Warning("'continue' erzeugt keinen Code")); }
  | BREAK ';' { G(Warning("'break' erzeugt keinen Code")); }
  | RETURN ';' { G(Warning("'return' erzeugt keinen Code und kehrt nicht zur\xfc" "ck")); }
  | RETURN expr ';' { G(Warning("'return' erzeugt keinen Code und kehrt nicht zur\xfc" "ck")); }
  ;

file
  : external_definition
  | file external_definition
  ;

external_definition
  : function_definition
  | declaration { G(TopLevelDeclarationEnd()); }
  ;

function_definition
  : declarator function_body
  | declaration_specifiers declarator function_body
  ;

function_body
  : compound_statement { G(FunctionEnd()); }
  | declaration_list compound_statement { G(FunctionEnd()); }
  ;

identifier
  : IDENTIFIER { Symbol* s = session->gen->Identifier($1.text); if (session->gen->Failed()) YYABORT;
                 $$ = ParseValue{VALUE_SYMBOL, 0, -1, s}; }
  ;

%%

int ScriptParse(ScriptParseSession* session) { return scriptyyparse(session); }
