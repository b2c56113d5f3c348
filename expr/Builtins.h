// Builtins: the seam between the evaluator and the built-in functions of the
// formula language.
//
// The evaluator applies a call by id: it builds one BuiltinCall frame and runs
// the handler that the dispatch table holds for the id. Each family of
// functions lives in a unit of its own (expr/Fn<family>.cpp) that exposes one
// BuiltinFamily, a constant list of id -> handler; the dispatch table
// (Builtins.cpp) lists the families in one place and is the only thing a new
// family adds a line to. The database functions (lookups, searches, sheets,
// scripts) read tables, which this floor does not know: their families live
// with the SQL statements (query/) and are registered from there when the
// program starts (RegisterBuiltinFamily). The names the language calls the functions by are
// data too (kBuiltinNames), filed once in a sorted table that every parser
// looks them up in.
//
// Invariants:
//   1. Ids of callable functions lie in [kFirstBuiltinId, kLastBuiltinId];
//      the internal word operators (ipAnd..ipNeg) are ids in that range with
//      no name, applied by the evaluator itself, never through the table.
//   2. An id has at most one handler; an id without one does nothing (the
//      frame still pops the arguments), as an id above the range does.
//   3. A handler finds its n arguments in the stack slots first .. first+n-1
//      and leaves its result in slot `first`; the frame pops the other n - 1.
//      With n = 0 the result slot lies just above the top and the result is
//      not part of the stack.
//   4. A handler answers 0, or the error code it recorded with Fail (the
//      position of the name) or SetError (a position of its own).
//   5. A handler that evaluates formulas again opens its own evaluation level
//      for that (clsParserLevel, expr/Parserlevel.h), which is closed on every
//      way out, so the stack of its frame stays as it was.
//
// A family unit:
//   static int Foo(BuiltinCall& call) { ...; call.Result().SetText(t); return 0; }
//   static const BuiltinEntry kEntries[] = {{fnFOO, &Foo}};
//   const BuiltinFamily kFooFunctions = {kEntries, std::size(kEntries)};
#pragma once

#include "QuilBase/Clsstring.h"
#include "expr/Clsoperando.h"

#include <cstdint>

namespace zorvan {

class clsParser;
class clsStack;
struct OperatorEntry;

// --- Ids ---------------------------------------------------------------------
// Part of the language: stored formulas are evaluated by these numbers.
enum BuiltinId : std::int32_t {
    kFirstBuiltinId = 257,
    fnFT = 257,
    fnFTY = 258,
    fnFMIN = 259,
    fnFMAX = 260,
    fnFINTER = 261,
    fnFP = 262,
    fnFN = 263,
    fnFE = 264,
    fnFQ = 265,
    fnFS = 266,
    fnFSS = 267,
    fnFGET = 268,
    fnFGETX = 269,
    fnFGETF = 270,
    fnFGETV = 271,
    fnFLIST = 272,
    fnFSORT = 273,
    fnFSEARCH = 274,
    fnFTSEARCH = 275,
    // 276 has no name.
    fnFSUBST = 277,
    fnFMID = 278,
    fnFMUL = 279,
    fnFSUM = 280,
    fnFNOREP = 281,
    fnFANY = 282,
    fnFONLYONE = 283,
    fnFMIX = 284,
    fnFTRIM = 285,
    fnFTRIML = 286,
    fnFTRIMR = 287,
    fnIF = 288,
    fnAND = 289,
    fnOR = 290,
    fnNOT = 291,
    fnNEG = 292,
    fnMIN = 293,
    fnMAX = 294,
    fnAVG = 295,
    fnFLEN = 296,
    fnFCASE = 297,
    fnFTEXT = 298,
    fnFCHAR = 299,
    fnFMD5 = 300,
    fnFHEX = 301,
    fnFBIN = 302,
    fnF64 = 303,
    fnFREVERSE = 304,
    fnFNOTA = 305,
    fnFV = 306,
    fnFVAR = 307,
    fnFVARN = 308,
    fnFVARNAMES = 309,
    fnFVAROK = 310,
    fnFVARKO = 311,
    fnFSET = 312,
    fnFSETVARS = 313,
    fnFSWAP = 314,
    fnFSETOPT = 315,
    fnFGETOPT = 316,
    fnFPARSE = 317,
    fnFINSTR = 318,
    fnFNE = 319,
    fnFSELECT = 320,
    fnFVALIDATE = 321,
    fnFEQ = 322,
    fnFTOKEN = 323,
    fnFTOKENL = 324,
    fnFTOKENR = 325,
    fnFTOKENLW = 326,
    fnFTOKENRW = 327,
    fnFABS = 328,
    fnFSIN = 329,
    fnFCOS = 330,
    fnFTAN = 331,
    fnFASIN = 332,
    fnFACOS = 333,
    fnFATAN = 334,
    fnFRAD = 335,
    fnFDEG = 336,
    fnFSQR = 337,
    fnFINT = 338,
    fnFMOD = 339,
    fnFROUND = 340,
    fnFDIST = 341,
    fnFFILL = 342,
    fnFMACRO = 343,
    fnFMACROGET = 344,
    fnFMACROADD = 345,
    fnFMACRODEL = 346,
    fnFMACROCLEAR = 347,
    fnFEXECUTE = 348,
    fnFSCRIPT = 349,
    fnFDPIC = 350,
    fnFCURR = 351,
    // The word operators AND, OR, NOT, NEG (and the unary minus): no name.
    ipAnd = 352,
    ipOr = 353,
    ipNot = 354,
    ipNeg = 355,
    fnFRADD = 356,
    fnFRADDM = 357,
    fnFRADDM2 = 358,
    fnFRMAX = 359,
    fnFRMIN = 360,
    fnFRMED = 361,
    fnFRCOUNT = 362,
    fnFRNOZERO = 363,
    fnFRZERO = 364,
    // 365 has no name.
    fnSUM = 366,
    fnROUND = 367,
    fnROUNDUP = 368,
    fnROUNDDOWN = 369,
    kLastBuiltinId = 369,
};

// --- Names -------------------------------------------------------------------
// Every callable name with its id (the parsers' table of them is sorted).
struct BuiltinName {
    const char* name;
    std::int32_t id;
};
inline constexpr int kBuiltinNameCount = 107;
extern const BuiltinName kBuiltinNames[kBuiltinNameCount];

// --- The call frame ----------------------------------------------------------

struct BuiltinCall {
    clsParser& parser;
    // The operand stack of the level that applies the call.
    clsStack& stack;
    // The pending call: its id, priority, argument base and name position.
    const OperatorEntry& entry;
    // Number of arguments (operands pushed since the call's entry).
    int n;
    // Stack slot of argument 0 (the call's argument base).
    int first;
    // Position of the function's name in the formula.
    int position;
    // Passed on to the evaluations a function starts.
    bool applySubstitutions;

    // Argument i (0 <= i < n); null outside the arguments.
    clsOperando* Arg(int i) const;
    // The slot that receives the result: argument 0's, or with no arguments
    // the free slot just above the top.
    clsOperando& Result() const;
    // Text form, number and 32-bit readings of argument i; empty text or 0
    // outside the arguments.
    quilbase::clsString ArgText(int i) const;
    double ArgNumber(int i) const;
    std::int32_t ArgInt(int i) const;
    // Records the code at the name's position and answers it.
    int Fail(int code) const;
};

// 0 when applied, else the error code the handler recorded.
using BuiltinHandler = int (*)(BuiltinCall& call);

struct BuiltinEntry {
    std::int32_t id;
    BuiltinHandler handler;
};

// The handlers of one family unit.
struct BuiltinFamily {
    const BuiltinEntry* entries;
    int count;
};

// The handler of an id; null for an id without one.
BuiltinHandler FindBuiltin(int id);

// Adds a family of a floor above to the dispatch table (its ids then have
// that handler). Called while the program starts, before any formula runs.
void RegisterBuiltinFamily(const BuiltinFamily& family);

// --- The families ------------------------------------------------------------
// One per unit, each defined there; the dispatch table of Builtins.cpp lists
// those that exist, one line each (the database functions' families are in
// query/Databasefunctions.h).
extern const BuiltinFamily kArgumentFunctions; // Fnargs.cpp: FP FN FE FQ FS FSS FSUBST FMID
extern const BuiltinFamily kListSortFunctions; // Fnlistsort.cpp: FSORT FMUL FSUM
extern const BuiltinFamily kLogicFunctions;    // Fnlogic.cpp: IF AND OR NOT NEG MIN MAX AVG
extern const BuiltinFamily kTextFunctions;     // Fntext.cpp: FONLYONE FTRIM.. FLEN FCASE FTEXT..
extern const BuiltinFamily kListFunctions;     // Fnlist.cpp: FNOREP FANY FMIX
extern const BuiltinFamily kChoiceFunctions;   // Fnchoice.cpp: FPARSE FSELECT FVALIDATE FEQ
extern const BuiltinFamily kCodeFunctions;     // Fncode.cpp: FCHAR FMD5 FHEX FBIN F64 FREVERSE
extern const BuiltinFamily kVariableFunctions; // Fnvariable.cpp: FNOTA FV FVAR.. FGETOPT
extern const BuiltinFamily kNumericFunctions;  // Fnnumeric.cpp: FABS.. FDIST ROUND..
extern const BuiltinFamily kTokenFunctions;    // Fntoken.cpp: FTOKEN.. FFILL
extern const BuiltinFamily kMacroFunctions;    // Fnmacro.cpp: FMACRO..
extern const BuiltinFamily kCurrencyFunctions; // Fncurrency.cpp: FDPIC FCURR

} // namespace zorvan
