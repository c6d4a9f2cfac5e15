/* zvScript grammar.  LALR(1); the one conflict is the dangling "else",
   resolved by shifting.  Two-operand operators are right-recursive, so
   every one of them groups to the right: a - b - c is a - (b - c).  The
   actions fill the symbol tables (zvssym), register named constants
   (zvsbind) and build the syntax tree (synttree). */

%code top {
/* The generated parser reports a full stack as a third result; the
   language's parser answers 1 for every parse it stops (see yyparse). */
#define yyparse zvsParseRaw
}

%code requires {
struct scriptTypeDef;
struct syntNodeDef;
}

%code {
#include <stdio.h>
#include <string.h>

#include "synttree.h"
#include "zvmem.h"
#include "zvsbind.h"
#include "zvscan.h"
#include "zvserror.h"
#include "zvsparse.h"
#include "zvssym.h"

/* The parser stack holds at most 500 entries. */
#define YYINITDEPTH 200
#define YYMAXDEPTH 500

static void funcDecl(char *name, scriptTypeDef *ret, int isExtern);
static syntNodeDef *funcDef(int line, char *name, scriptTypeDef *ret, syntNodeDef *body);
static int arraySize(int count);
static syntNodeDef *ident(char *name);
}

%union {
  char *name;
  scriptTypeDef *type;
  int ival;
  char cval;
  float fval;
  syntNodeDef *node;
}

%token <name> IDENT STRING_LIT
%token <type> TYPE_NAME
%token <ival> INT_LIT BOOL_LIT
%token <fval> FLOAT_LIT
%token <cval> CHAR_LIT
%token DEFINE
%token KW_TYPEDEF KW_SUBTYPEDEF KW_EXTERN KW_VARDEF KW_VOID KW_STRUCT KW_UNION KW_ENUM
%token <ival> KW_FUNCDEF
%token KW_IF KW_ELSE KW_SWITCH KW_CASE KW_DEFAULT KW_WHILE KW_DO KW_FOR KW_CONTINUE KW_BREAK KW_RETURN
%token KW_NULL KW_CONST KW_SIZEOF
%token RIGHT_ASSIGN LEFT_ASSIGN ADD_ASSIGN SUB_ASSIGN MUL_ASSIGN DIV_ASSIGN MOD_ASSIGN
%token AND_ASSIGN XOR_ASSIGN OR_ASSIGN
%token RIGHT_OP LEFT_OP INC_OP DEC_OP PTR_OP AND_OP OR_OP LE_OP GE_OP EQ_OP NE_OP
%token ALLOC_KW RELEASE_KW

%type <node> declaration functionDeclaration functionBody
%type <node> statementList statement labeledStatement compoundStatement expressionStatement
%type <node> selectionStatement iterationStatement jumpStatement
%type <node> expression assignmentExpression logicalOrExpression logicalAndExpression
%type <node> inclusiveOrExpression exclusiveOrExpression andExpression equalityExpression
%type <node> relationalExpression shiftExpression additiveExpression multiplicativeExpression
%type <node> unaryExpression postfixExpression lvalue callExpression argumentList argument primary

/* Names, literal texts and subtrees that error recovery throws away. */
%destructor { if ($$) memFree($$); } <name>
%destructor { syntTreeFree($$); } <node>

%expect 1
%start script

%%

script
  : declaration                 { syntRootAdd($1); }
  | script declaration          { syntRootAdd($2); }
  ;

declaration
  : typeDeclaration             { $$ = NULL; }
  | globalVarDeclaration        { $$ = NULL; }
  | functionDeclaration         { $$ = $1; }
  | constantDefinition          { $$ = NULL; }
  ;

typeDeclaration
  : KW_EXTERN KW_TYPEDEF IDENT ';'
      { declareExternType($3); memFree($3); declPendingClear(); }
  | KW_EXTERN KW_SUBTYPEDEF IDENT TYPE_NAME ';'
      { declareExternSubtype($3, $4); memFree($3); declPendingClear(); }
  | KW_TYPEDEF IDENT KW_ENUM '=' '{' enumValueList '}' ';'
      { declareEnumType($2); memFree($2); declPendingClear(); }
  | KW_TYPEDEF IDENT KW_STRUCT '{' memberDeclarationList '}' ';'
      { declareStructType($2); memFree($2); declPendingClear(); }
  | KW_TYPEDEF IDENT KW_UNION '{' memberDeclarationList '}' ';'
      { declareUnionType($2); memFree($2); declPendingClear(); }
  | KW_TYPEDEF IDENT TYPE_NAME '[' INT_LIT ']' ';'
      { declareArrayType($2, $3, arraySize($5)); memFree($2); declPendingClear(); }
  | KW_TYPEDEF IDENT TYPE_NAME '[' ']' ';'
      { declareArrayType($2, $3, -1); memFree($2); declPendingClear(); }
  | KW_TYPEDEF TYPE_NAME IDENT '(' KW_VOID ')' ';'
      { declareFunctionType($3, $2); memFree($3); }
  | KW_TYPEDEF TYPE_NAME IDENT '(' parameterList ')' ';'
      { declareFunctionType($3, $2); memFree($3); }
  | KW_TYPEDEF KW_VOID IDENT '(' KW_VOID ')' ';'
      { declareFunctionType($3, NULL); memFree($3); }
  | KW_TYPEDEF KW_VOID IDENT '(' parameterList ')' ';'
      { declareFunctionType($3, NULL); memFree($3); }
  ;

enumValueList
  : IDENT                       { declPendingName($1); memFree($1); }
  | enumValueList ',' IDENT     { declPendingName($3); memFree($3); }
  ;

memberDeclarationList
  : TYPE_NAME memberNameList ';'                        { declMembersAdd($1); }
  | memberDeclarationList TYPE_NAME memberNameList ';'  { declMembersAdd($2); }
  ;

memberNameList
  : IDENT                       { declPendingName($1); memFree($1); }
  | memberNameList ',' IDENT    { declPendingName($3); memFree($3); }
  ;

globalVarDeclaration
  : KW_VARDEF TYPE_NAME varNameList ';'
      { globalVarsAdd($2, yylineno); }
  | KW_VARDEF TYPE_NAME IDENT '[' ']' ';'
      { globalVarAdd($3, arrayTypeFor($2, -1), yylineno); memFree($3); }
  | KW_VARDEF TYPE_NAME IDENT '[' INT_LIT ']' ';'
      { globalVarAdd($3, arrayTypeFor($2, arraySize($5)), yylineno); memFree($3); }
  ;

localDeclaration
  : KW_VARDEF TYPE_NAME varNameList ';'
      { localVarsAdd($2, yylineno); }
  | KW_VARDEF TYPE_NAME IDENT '[' ']' ';'
      { localVarAdd($3, arrayTypeFor($2, -1), yylineno); memFree($3); }
  | KW_VARDEF TYPE_NAME IDENT '[' INT_LIT ']' ';'
      { localVarAdd($3, arrayTypeFor($2, arraySize($5)), yylineno); memFree($3); }
  ;

varNameList
  : IDENT                       { declPendingName($1); memFree($1); }
  | varNameList ',' IDENT       { declPendingName($3); memFree($3); }
  ;

localDeclarationList
  : localDeclaration
  | localDeclarationList localDeclaration
  ;

functionDeclaration
  : KW_FUNCDEF TYPE_NAME IDENT '(' parameterList ')' ';'    { funcDecl($3, $2, 0); $$ = NULL; }
  | KW_FUNCDEF TYPE_NAME IDENT '(' KW_VOID ')' ';'          { funcDecl($3, $2, 0); $$ = NULL; }
  | KW_FUNCDEF KW_VOID IDENT '(' parameterList ')' ';'      { funcDecl($3, NULL, 0); $$ = NULL; }
  | KW_FUNCDEF KW_VOID IDENT '(' KW_VOID ')' ';'            { funcDecl($3, NULL, 0); $$ = NULL; }
  | KW_EXTERN KW_FUNCDEF TYPE_NAME IDENT '(' parameterList ')' ';'  { funcDecl($4, $3, 1); $$ = NULL; }
  | KW_EXTERN KW_FUNCDEF TYPE_NAME IDENT '(' KW_VOID ')' ';'        { funcDecl($4, $3, 1); $$ = NULL; }
  | KW_EXTERN KW_FUNCDEF KW_VOID IDENT '(' parameterList ')' ';'    { funcDecl($4, NULL, 1); $$ = NULL; }
  | KW_EXTERN KW_FUNCDEF KW_VOID IDENT '(' KW_VOID ')' ';'          { funcDecl($4, NULL, 1); $$ = NULL; }
  | KW_FUNCDEF TYPE_NAME IDENT '(' parameterList ')' '{' functionBody '}'
      { $$ = funcDef($1, $3, $2, $8); }
  | KW_FUNCDEF TYPE_NAME IDENT '(' KW_VOID ')' '{' functionBody '}'
      { $$ = funcDef($1, $3, $2, $8); }
  | KW_FUNCDEF KW_VOID IDENT '(' parameterList ')' '{' functionBody '}'
      { $$ = funcDef($1, $3, NULL, $8); }
  | KW_FUNCDEF KW_VOID IDENT '(' KW_VOID ')' '{' functionBody '}'
      { $$ = funcDef($1, $3, NULL, $8); }
  ;

parameterList
  : parameter
  | parameterList ',' parameter
  ;

parameter
  : TYPE_NAME IDENT             { paramAdd($1, $2, 0); memFree($2); }
  | TYPE_NAME '&' IDENT         { paramAdd($1, $3, 1); memFree($3); }
  ;

functionBody
  : localDeclarationList                { $$ = NULL; }
  | localDeclarationList statementList  { $$ = $2; }
  | statementList                       { $$ = $1; }
  | %empty                              { $$ = NULL; }
  ;

constantDefinition
  : DEFINE IDENT CHAR_LIT       { namedConstChar($2, $3); memFree($2); }
  | DEFINE IDENT INT_LIT        { namedConstInt($2, $3); memFree($2); }
  | DEFINE IDENT FLOAT_LIT      { namedConstFloat($2, $3); memFree($2); }
  | DEFINE IDENT STRING_LIT     { namedConstString($2, $3); memFree($2); memFree($3); }
  ;

statementList
  : statement                   { $$ = $1; }
  | statementList statement     { $$ = syntStatementAppend($1, $2); }
  ;

statement
  : labeledStatement
  | compoundStatement
  | expressionStatement
  | selectionStatement
  | iterationStatement
  | jumpStatement
  ;

labeledStatement
  : KW_CASE BOOL_LIT ':' statement  { $$ = syntNodeNew2(SYNT_CASE, syntBoolNew($2), $4); }
  | KW_CASE CHAR_LIT ':' statement  { $$ = syntNodeNew2(SYNT_CASE, syntCharNew($2), $4); }
  | KW_CASE INT_LIT ':' statement   { $$ = syntNodeNew2(SYNT_CASE, syntIntNew($2), $4); }
  | KW_CASE IDENT ':' statement     { $$ = syntNodeNew2(SYNT_CASE, ident($2), $4); }
  | KW_DEFAULT ':' statement        { $$ = syntNodeNew1(SYNT_DEFAULT, $3); }
  ;

compoundStatement
  : '{' '}'                     { $$ = NULL; }
  | '{' statementList '}'       { $$ = $2; }
  ;

expressionStatement
  : ';'                         { $$ = NULL; }
  | expression ';'              { $$ = $1; }
  | lvalue '=' ALLOC_KW TYPE_NAME '[' expression ']' ';'  { $$ = syntAllocArrayNew($1, $6, $4); }
  | lvalue '=' ALLOC_KW TYPE_NAME ';'                     { $$ = syntAllocNew($1, $4); }
  | RELEASE_KW '(' lvalue ')' ';'                         { $$ = syntNodeNew1(SYNT_FREE, $3); }
  ;

selectionStatement
  : KW_IF '(' expression ')' statement                      { $$ = syntNodeNew2(SYNT_IF, $3, $5); }
  | KW_IF '(' expression ')' statement KW_ELSE statement    { $$ = syntIfElseNew($3, $5, $7); }
  | KW_SWITCH '(' expression ')' statement                  { $$ = syntNodeNew2(SYNT_SWITCH, $3, $5); }
  ;

iterationStatement
  : KW_WHILE '(' expression ')' statement                   { $$ = syntNodeNew2(SYNT_WHILE, $3, $5); }
  | KW_DO statement KW_WHILE '(' expression ')' ';'         { $$ = syntNodeNew2(SYNT_DO, $2, $5); }
  | KW_FOR '(' ';' ';' ')' statement                        { $$ = syntForNew(NULL, NULL, NULL, $6); }
  | KW_FOR '(' ';' ';' expression ')' statement             { $$ = syntForNew(NULL, NULL, $5, $7); }
  | KW_FOR '(' ';' expression ';' ')' statement             { $$ = syntForNew(NULL, $4, NULL, $7); }
  | KW_FOR '(' ';' expression ';' expression ')' statement  { $$ = syntForNew(NULL, $4, $6, $8); }
  | KW_FOR '(' expression ';' ';' ')' statement             { $$ = syntForNew($3, NULL, NULL, $7); }
  | KW_FOR '(' expression ';' ';' expression ')' statement  { $$ = syntForNew($3, NULL, $6, $8); }
  | KW_FOR '(' expression ';' expression ';' ')' statement  { $$ = syntForNew($3, $5, NULL, $8); }
  | KW_FOR '(' expression ';' expression ';' expression ')' statement
      { $$ = syntForNew($3, $5, $7, $9); }
  ;

jumpStatement
  : KW_CONTINUE ';'             { $$ = syntNodeNew(SYNT_CONTINUE); }
  | KW_BREAK ';'                { $$ = syntNodeNew(SYNT_BREAK); }
  | KW_RETURN ';'               { $$ = syntNodeNew(SYNT_RETURN); }
  | KW_RETURN expression ';'    { $$ = syntNodeNew1(SYNT_RETURN, $2); }
  ;

expression
  : assignmentExpression
  | expression ',' assignmentExpression { $$ = syntNodeNew2(SYNT_EXP_LIST, $1, $3); }
  ;

assignmentExpression
  : lvalue '=' assignmentExpression             { $$ = syntNodeNew2(SYNT_ASSIGN, $1, $3); }
  | lvalue ADD_ASSIGN assignmentExpression      { $$ = syntNodeNew2(SYNT_ADD_ASIGN, $1, $3); }
  | lvalue SUB_ASSIGN assignmentExpression      { $$ = syntNodeNew2(SYNT_SUB_ASSIGN, $1, $3); }
  | lvalue MUL_ASSIGN assignmentExpression      { $$ = syntNodeNew2(SYNT_MUL_ASSIGN, $1, $3); }
  | lvalue DIV_ASSIGN assignmentExpression      { $$ = syntNodeNew2(SYNT_DIV_ASSIGN, $1, $3); }
  | lvalue MOD_ASSIGN assignmentExpression      { $$ = syntNodeNew2(SYNT_MOD_ASSIGN, $1, $3); }
  | lvalue LEFT_ASSIGN assignmentExpression     { $$ = syntNodeNew2(SYNT_LEFT_ASSIGN, $1, $3); }
  | lvalue RIGHT_ASSIGN assignmentExpression    { $$ = syntNodeNew2(SYNT_RIGHT_ASSIGN, $1, $3); }
  | lvalue AND_ASSIGN assignmentExpression      { $$ = syntNodeNew2(SYNT_AND_ASSIGN, $1, $3); }
  | lvalue XOR_ASSIGN assignmentExpression      { $$ = syntNodeNew2(SYNT_XOR_ASSIGN, $1, $3); }
  | lvalue OR_ASSIGN assignmentExpression       { $$ = syntNodeNew2(SYNT_OR_ASSIGN, $1, $3); }
  | logicalOrExpression
  ;

logicalOrExpression
  : logicalAndExpression OR_OP logicalOrExpression  { $$ = syntNodeNew2(SYNT_BOOLEAN_OR, $1, $3); }
  | logicalAndExpression
  ;

logicalAndExpression
  : inclusiveOrExpression AND_OP logicalAndExpression { $$ = syntNodeNew2(SYNT_BOOLEAN_AND, $1, $3); }
  | inclusiveOrExpression
  ;

inclusiveOrExpression
  : exclusiveOrExpression '|' inclusiveOrExpression { $$ = syntNodeNew2(SYNT_OR, $1, $3); }
  | exclusiveOrExpression
  ;

exclusiveOrExpression
  : andExpression '^' exclusiveOrExpression { $$ = syntNodeNew2(SYNT_XOR, $1, $3); }
  | andExpression
  ;

andExpression
  : equalityExpression '&' andExpression    { $$ = syntNodeNew2(SYNT_AND, $1, $3); }
  | equalityExpression
  ;

equalityExpression
  : relationalExpression EQ_OP equalityExpression   { $$ = syntNodeNew2(SYNT_EQUAL, $1, $3); }
  | relationalExpression NE_OP equalityExpression   { $$ = syntNodeNew2(SYNT_NOT_EQUAL, $1, $3); }
  | relationalExpression
  ;

relationalExpression
  : shiftExpression '<' relationalExpression    { $$ = syntNodeNew2(SYNT_LOWER, $1, $3); }
  | shiftExpression LE_OP relationalExpression  { $$ = syntNodeNew2(SYNT_LOWER_OR_EQUAL, $1, $3); }
  | shiftExpression '>' relationalExpression    { $$ = syntNodeNew2(SYNT_GREATER, $1, $3); }
  | shiftExpression GE_OP relationalExpression  { $$ = syntNodeNew2(SYNT_GREATER_OR_EQUAL, $1, $3); }
  | shiftExpression
  ;

shiftExpression
  : additiveExpression RIGHT_OP shiftExpression { $$ = syntNodeNew2(SYNT_RIGHT, $1, $3); }
  | additiveExpression LEFT_OP shiftExpression  { $$ = syntNodeNew2(SYNT_LEFT, $1, $3); }
  | additiveExpression
  ;

additiveExpression
  : multiplicativeExpression '+' additiveExpression { $$ = syntNodeNew2(SYNT_ADD, $1, $3); }
  | multiplicativeExpression '-' additiveExpression { $$ = syntNodeNew2(SYNT_SUB, $1, $3); }
  | multiplicativeExpression
  ;

multiplicativeExpression
  : unaryExpression '*' multiplicativeExpression    { $$ = syntNodeNew2(SYNT_MUL, $1, $3); }
  | unaryExpression '/' multiplicativeExpression    { $$ = syntNodeNew2(SYNT_DIV, $1, $3); }
  | unaryExpression '%' multiplicativeExpression    { $$ = syntNodeNew2(SYNT_MOD, $1, $3); }
  | unaryExpression
  ;

unaryExpression
  : '!' postfixExpression       { $$ = syntNodeNew1(SYNT_BOOLEAN_NOT, $2); }
  | '~' postfixExpression       { $$ = syntNodeNew1(SYNT_NOT, $2); }
  | '-' postfixExpression       { $$ = syntNodeNew1(SYNT_NEG, $2); }
  | postfixExpression INC_OP    { $$ = syntNodeNew1(SYNT_INC, $1); }
  | postfixExpression DEC_OP    { $$ = syntNodeNew1(SYNT_DEC, $1); }
  | postfixExpression
  ;

/* The error token stands for a broken expression.  While recovering, a
   lookahead that still fails is thrown away; the generated parser then pops
   to the nearest state that takes the error token and reduces it again,
   where the language's recovery keeps its state and says nothing more.  So
   the message comes only from a recovery that began at a token the parser
   still holds. */
postfixExpression
  : '(' expression ')'                          { $$ = syntNodeNew1(SYNT_EXP, $2); }
  | postfixExpression '[' expression ']'        { $$ = syntNodeNew2(SYNT_ARRAY_ACCESS, $1, $3); }
  | postfixExpression '.' IDENT                 { $$ = syntNodeNew2(SYNT_FIELD_ACCESS, $1, ident($3)); }
  | postfixExpression '.' IDENT '(' argumentList ')'
      { $$ = syntObjCallNew($1, $3, $5); memFree($3); }
  | callExpression
  | error                       { if (yychar != YYEMPTY) compileErrorAdd("Parser: expression error", yylineno); $$ = NULL; }
  ;

lvalue
  : postfixExpression
  ;

callExpression
  : IDENT '(' argumentList ')'  { $$ = syntCallNew($1, $3); memFree($1); }
  | primary
  ;

argumentList
  : argument ',' argumentList   { $$ = syntNodeNew2(SYNT_EXP_LIST, $1, $3); }
  | argument
  | %empty                      { $$ = NULL; }
  ;

argument
  : assignmentExpression
  | '&' IDENT                   { $$ = syntNodeNew1(SYNT_FUNC_ADR, ident($2)); }
  ;

primary
  : IDENT                       { $$ = ident($1); }
  | BOOL_LIT                    { $$ = syntBoolNew($1); }
  | CHAR_LIT                    { $$ = syntCharNew($1); }
  | INT_LIT                     { $$ = syntIntNew($1); }
  | FLOAT_LIT                   { $$ = syntFloatNew($1); }
  | STRING_LIT                  { $$ = syntStringNew($1); }
  | KW_NULL                     { $$ = syntNullNew(); }
  ;

%%

static void funcDecl(char *name, scriptTypeDef *ret, int isExtern)
{
  scriptFuncNew(name, ret, isExtern);
  memFree(name);
}

static syntNodeDef *funcDef(int line, char *name, scriptTypeDef *ret, syntNodeDef *body)
{
  scriptFuncDef *f = scriptFuncNew(name, ret, 0);
  memFree(name);
  funcdefLine = line;
  return syntFunctionNew(f, body);
}

/* An array size written past the int range wraps negative: it is refused,
   so no layout gets a negative size. */
static int arraySize(int count)
{
  if (count >= 0)
    return count;
  char buf[64];
  snprintf(buf, sizeof buf, "Array size %d is out of range.", count);
  compileErrorAdd(buf, yylineno);
  return 0;
}

static syntNodeDef *ident(char *name)
{
  syntNodeDef *n = syntIdentifierNew(name);
  memFree(name);
  return n;
}

void yyerror(const char *)
{
  char buf[64];
  fflush(stdout);
  fprintf(stderr, "error line %d\n", yylineno);
  snprintf(buf, sizeof buf, "parser error line %d\n", yylineno);
  compileErrorAdd(buf, yylineno);
}

#undef yyparse
int yyparse(void) { return zvsParseRaw() ? 1 : 0; }
