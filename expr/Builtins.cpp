// Builtins: the names of the built-in functions and the dispatch table that
// maps an id to the handler of its family unit.
#include "expr/Builtins.h"

#include "expr/Clsparser.h"
#include "expr/Clsstack.h"

#include <array>

using quilbase::clsString;

namespace zorvan {

// The ids span 113 numbers; two unnamed ones and the four word operators leave 107 names. The
// array length is fixed by kBuiltinNameCount: a row too many does not compile, but a row too few
// leaves a last entry with a null name, so change both together.
const BuiltinName kBuiltinNames[kBuiltinNameCount] = {
    {"IF", fnIF},
    {"AND", fnAND},
    {"OR", fnOR},
    {"NOT", fnNOT},
    {"NEG", fnNEG},
    {"SUM", fnSUM},
    {"ROUND", fnROUND},
    {"ROUNDUP", fnROUNDUP},
    {"ROUNDDOWN", fnROUNDDOWN},
    {"FT", fnFT},
    {"FE", fnFE},
    {"FQ", fnFQ},
    {"FTY", fnFTY},
    {"FGET", fnFGET},
    {"FGETX", fnFGETX},
    {"FGETF", fnFGETF},
    {"FGETV", fnFGETV},
    {"FLIST", fnFLIST},
    {"FSORT", fnFSORT},
    {"FSEARCH", fnFSEARCH},
    {"FTSEARCH", fnFTSEARCH},
    {"FMIN", fnFMIN},
    {"FMAX", fnFMAX},
    {"FINTER", fnFINTER},
    {"MIN", fnMIN},
    {"MAX", fnMAX},
    {"AVG", fnAVG},
    {"FLEN", fnFLEN},
    {"FCASE", fnFCASE},
    {"FTEXT", fnFTEXT},
    {"FMID", fnFMID},
    {"FCHAR", fnFCHAR},
    {"FMD5", fnFMD5},
    {"FHEX", fnFHEX},
    {"FBIN", fnFBIN},
    {"F64", fnF64},
    {"FREVERSE", fnFREVERSE},
    {"FS", fnFS},
    {"FSS", fnFSS},
    {"FP", fnFP},
    {"FN", fnFN},
    {"FSUBST", fnFSUBST},
    {"FMUL", fnFMUL},
    {"FSUM", fnFSUM},
    {"FNOREP", fnFNOREP},
    {"FANY", fnFANY},
    {"FONLYONE", fnFONLYONE},
    {"FMIX", fnFMIX},
    {"FTRIM", fnFTRIM},
    {"FTRIML", fnFTRIML},
    {"FTRIMR", fnFTRIMR},
    {"FV", fnFV},
    {"FVAR", fnFVAR},
    {"FVARN", fnFVARN},
    {"FVARNAMES", fnFVARNAMES},
    {"FVAROK", fnFVAROK},
    {"FVARKO", fnFVARKO},
    {"FSET", fnFSET},
    {"FSETVARS", fnFSETVARS},
    {"FSWAP", fnFSWAP},
    {"FSETOPT", fnFSETOPT},
    {"FGETOPT", fnFGETOPT},
    {"FPARSE", fnFPARSE},
    {"FINSTR", fnFINSTR},
    {"FNE", fnFNE},
    {"FSELECT", fnFSELECT},
    {"FVALIDATE", fnFVALIDATE},
    {"FEQ", fnFEQ},
    {"FTOKEN", fnFTOKEN},
    {"FTOKENL", fnFTOKENL},
    {"FTOKENR", fnFTOKENR},
    {"FTOKENLW", fnFTOKENLW},
    {"FTOKENRW", fnFTOKENRW},
    {"FABS", fnFABS},
    {"FCOS", fnFCOS},
    {"FSIN", fnFSIN},
    {"FTAN", fnFTAN},
    {"FACOS", fnFACOS},
    {"FASIN", fnFASIN},
    {"FATAN", fnFATAN},
    {"FRAD", fnFRAD},
    {"FDEG", fnFDEG},
    {"FSQR", fnFSQR},
    {"FINT", fnFINT},
    {"FMOD", fnFMOD},
    {"FROUND", fnFROUND},
    {"FDPIC", fnFDPIC},
    {"FCURR", fnFCURR},
    {"FDIST", fnFDIST},
    {"FNOTA", fnFNOTA},
    {"FFILL", fnFFILL},
    {"FMACRO", fnFMACRO},
    {"FMACROGET", fnFMACROGET},
    {"FMACROADD", fnFMACROADD},
    {"FMACRODEL", fnFMACRODEL},
    {"FMACROCLEAR", fnFMACROCLEAR},
    {"FEXECUTE", fnFEXECUTE},
    {"FSCRIPT", fnFSCRIPT},
    {"FRADD", fnFRADD},
    {"FRADDM", fnFRADDM},
    {"FRADDM2", fnFRADDM2},
    {"FRMAX", fnFRMAX},
    {"FRMIN", fnFRMIN},
    {"FRMED", fnFRMED},
    {"FRCOUNT", fnFRCOUNT},
    {"FRNOZERO", fnFRNOZERO},
    {"FRZERO", fnFRZERO},
};

// --- The dispatch table ------------------------------------------------------
// Every family unit that exists, one line each.
static const BuiltinFamily* const kFamilies[] = {
    &kArgumentFunctions,
    &kListSortFunctions,
    &kLogicFunctions,
    &kChoiceFunctions,
    &kVariableFunctions,
    &kNumericFunctions,
    &kMacroFunctions,
    &kTextFunctions,
    &kListFunctions,
    &kCodeFunctions,
    &kTokenFunctions,
    &kCurrencyFunctions,
};

namespace {

// Both ends count, hence the + 1: 369 - 257 + 1 = 113 slots, with IF (288) in slot 31.
constexpr int kIdCount = kLastBuiltinId - kFirstBuiltinId + 1;
using HandlerTable = std::array<BuiltinHandler, kIdCount>;

// A later entry overwrites an earlier one for the same id, so the order in which families are
// added decides which handler stays. Ids outside the range are skipped because they would index
// outside the array.
void AddFamily(HandlerTable& table, const BuiltinFamily& family) {
    for (int i = 0; i < family.count; ++i) {
        const BuiltinEntry& entry = family.entries[i];
        if (entry.id < kFirstBuiltinId || entry.id > kLastBuiltinId) continue;
        table[entry.id - kFirstBuiltinId] = entry.handler;
    }
}

HandlerTable BuildHandlers() {
    // The braces set every slot to null, which is how an id that no family lists is recognised
    // later.
    HandlerTable table{};
    for (const BuiltinFamily* family : kFamilies) AddFamily(table, *family);
    return table;
}

// Built at first use, so that a family registered while the program starts
// finds the table whatever the order in which the units start.
HandlerTable& Handlers() {
    // Initialised once, on the first call; later calls return the same table, so what a
    // registration writes stays.
    static HandlerTable handlers = BuildHandlers();
    return handlers;
}

} // namespace

BuiltinHandler FindBuiltin(int id) {
    // The test has to precede the lookup: id 256 would give index -1 and id 370 index 113, one
    // past the end. Null therefore covers both an id out of range and one without a handler.
    if (id < kFirstBuiltinId || id > kLastBuiltinId) return nullptr;
    return Handlers()[id - kFirstBuiltinId];
}

void RegisterBuiltinFamily(const BuiltinFamily& family) {
    // Handlers() fills in the listed families before this one is added, so a registered family
    // replaces their handler for a shared id and is not overwritten afterwards.
    AddFamily(Handlers(), family);
}

// --- The call frame ----------------------------------------------------------

clsOperando* BuiltinCall::Arg(int i) const {
    // Checked against n, not the stack's height, so a handler cannot reach operands of an
    // enclosing call. With first = 4 and n = 2, Arg(1) reads slot 5 and Arg(2) is null.
    if (i < 0 || i >= n) return nullptr;
    return stack.Get(first + i);
}

// With arguments present this is argument 0's own slot, so a handler must read that argument
// before it writes the result.
clsOperando& BuiltinCall::Result() const {
    // The frame is only built with first inside the slots (0..count).
    return *stack.Slot(first);
}

// An absent argument reads like an empty one; a handler that must tell them apart compares i with
// n or tests Arg for null.
clsString BuiltinCall::ArgText(int i) const {
    const clsOperando* arg = Arg(i);
    return arg ? arg->GetText() : clsString();
}

// Here too an absent argument and a given zero look alike.
double BuiltinCall::ArgNumber(int i) const {
    const clsOperando* arg = Arg(i);
    return arg ? arg->GetNumber() : 0.0;
}

std::int32_t BuiltinCall::ArgInt(int i) const {
    const clsOperando* arg = Arg(i);
    return arg ? arg->GetInt() : 0;
}

// Lets a handler record the error and leave in one statement, return call.Fail(code), since its
// return value is what tells the evaluator that the call failed.
int BuiltinCall::Fail(int code) const {
    return parser.SetError(code, position);
}

} // namespace zorvan
