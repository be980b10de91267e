// The benchmark programs' generator: Z8 source for z8asm, its Zilog-syntax twin and an x86-64
// program for GNU as with the same number of lines and labels, line for line. The benchmark's
// writer and the differential fuzzer share it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace z8bench {

// Deterministic on every platform, unlike the distributions of <random>.
class Rng {
public:
    // A xorshift state of 0 would stay 0 for good; the added 1 makes seed 0 start from state 1.
    explicit Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    // One xorshift step with shifts 13, 7 and 17. The result is bits 11 to 42 of the new state, so
    // the lowest bits are dropped.
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<std::uint32_t>(state_ >> 11);
    }
    // A number from 0 to n - 1. n must be positive, since 0 would divide by zero.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
    // True for p of the 100 remainders: percent(60) holds for 0 to 59.
    bool percent(int p) { return below(100) < p; }

private:
    std::uint64_t state_;
};

struct Options {
    // Counts the header lines too; run raises a smaller number to the length of the header, 26 or
    // 27 lines.
    long lines = 10000;
    // Must be at least 1, because run divides by it.
    int label_every = 10;
    std::uint64_t seed = 1;
    long image_bytes = 0;  // when set: one block of exactly this many object bytes from 0
    std::string z8_path;
    std::string x86_path;
    std::string zilog_path;
    // Both programs include a header (the program's path with ".inc" added) of macros, and a
    // fifth of the instruction lines call them.
    bool macros = false;
    // Shaped like macro-heavy firmware: nearly every line a call of a macro that calls another
    // (a header of both, the program's path with ".inc" added), and a small file (".tick")
    // included on one line in twenty.
    bool firmware = false;
};

// The macros of the --macros programs and their GNU as twins; z8_bytes is the expansion's size.
// clang-format off
const char* const Z8_MACRO_HEADER =
    "; generated header: the macros of the benchmark program\n"
    "SAVE2\tMACRO\tA,B\n\tPUSH\tA\n\tPUSH\tB\n\tENDM\n"
    "LOADI\tMACRO\tREG,VAL\n\tLD\tREG,#VAL\n\tENDM\n"
    "WAIT\tMACRO\tN\n\tLOCAL\tAGAIN\n\tLD\tR15,#N\nAGAIN:\tDJNZ\tR15,AGAIN\n\tENDM\n";
// \@ is the number of the macro expansion in GNU as, so each WAIT gets its own label, as LOCAL
// does on the Z8 side.
const char* const X86_MACRO_HEADER =
    "# generated header: the macros of the benchmark program\n"
    ".macro SAVE2 a, b\n\tpushq\t\\a\n\tpushq\t\\b\n.endm\n"
    ".macro LOADI reg, val\n\tmovl\t$\\val, \\reg\n.endm\n"
    ".macro WAIT n\n\tmovl\t$\\n, %ecx\nagain\\@:\tdecl\t%ecx\n\tjnz\tagain\\@\n.endm\n";
// The firmware-shaped programs' macros: each outer one calls an inner one, CALLS2 two of them;
// and the small file they include again and again, TICK_BYTES of code.
const char* const Z8_FIRMWARE_HEADER =
    "; generated header: the macros of the firmware-shaped program\n"
    "SAVE2\tMACRO\tA,B\n\tPUSH\tA\n\tPUSH\tB\n\tENDM\n"
    "REST2\tMACRO\tA,B\n\tPOP\tB\n\tPOP\tA\n\tENDM\n"
    "LOADI\tMACRO\tREG,VAL\n\tLD\tREG,#VAL\n\tENDM\n"
    "WAIT\tMACRO\tN\n\tLOCAL\tAGAIN\n\tLD\tR15,#N\nAGAIN:\tDJNZ\tR15,AGAIN\n\tENDM\n"
    "CALLS2\tMACRO\tTO,A,B\n\tSAVE2\tA,B\n\tCALL\tTO\n\tREST2\tA,B\n\tENDM\n"
    "SETREG\tMACRO\tREG,VAL\n\tLOADI\tREG,VAL\n\tOR\tREG,#1\n\tENDM\n"
    "DELAY\tMACRO\tN\n\tWAIT\tN\n\tNOP\n\tENDM\n"
    "OUTP\tMACRO\tPORT,VAL\n\tLOADI\tR14,VAL\n\tLD\tPORT,R14\n\tENDM\n";
// REST2 pops in the reverse order of SAVE2, b before a, so that CALLS2 gives each register its own
// value back. The names and the order of parameters match the Z8 header, since firmware_call
// writes both calls from one choice.
const char* const X86_FIRMWARE_HEADER =
    "# generated header: the macros of the firmware-shaped program\n"
    ".macro SAVE2 a, b\n\tpushq\t\\a\n\tpushq\t\\b\n.endm\n"
    ".macro REST2 a, b\n\tpopq\t\\b\n\tpopq\t\\a\n.endm\n"
    ".macro LOADI reg, val\n\tmovl\t$\\val, \\reg\n.endm\n"
    ".macro WAIT n\n\tmovl\t$\\n, %ecx\nagain\\@:\tdecl\t%ecx\n\tjnz\tagain\\@\n.endm\n"
    ".macro CALLS2 to, a, b\n\tSAVE2\t\\a, \\b\n\tcall\t\\to\n\tREST2\t\\a, \\b\n.endm\n"
    ".macro SETREG reg, val\n\tLOADI\t\\reg, \\val\n\torl\t$1, \\reg\n.endm\n"
    ".macro DELAY n\n\tWAIT\t\\n\n\tnop\n.endm\n"
    ".macro OUTP port, val\n\tLOADI\t%r14d, \\val\n\tmovl\t%r14d, \\port\n.endm\n";
// A change here must also change TICK_BYTES, or the addresses counted in lc_ drift from the real
// ones.
const char* const Z8_TICK = "; generated: the tick, included again and again\n\tSETREG\tR12,1\n\tNOP\n";
const char* const X86_TICK = "# generated: the tick, included again and again\n\tSETREG\t%r12d, 1\n\tnop\n";
// SETREG is LD with 2 bytes and OR with 3, and NOP adds 1: 6 in all.
constexpr int TICK_BYTES = 6;
// clang-format on

// One generated source line in both languages; z8_bytes is what z8asm emits for it.
struct Line {
    // Both texts stand without a label and without the leading tab; emit adds them. An empty z8
    // means a line that holds a label alone.
    std::string z8;
    std::string x86;
    // Added to lc_ by emit. A wrong size would shift the later addresses, and with them the range
    // checks of the relative jumps.
    int z8_bytes = 0;
};

// Each pair: the Z8 mnemonic and the x86-64 one written on the same line of the other program.
// clang-format off
const char* const LABEL_PREFIXES[] = {"L", "loop", "Sub", "tbl", "msg", "next", "Wait", "pt"};
// instruction draws a row with below(10), so a row added or removed must change that number too.
// The same holds for the tables below and the numbers drawn for them.
const char* const ARITHMETIC[][2] = {
    {"ADD",  "addl"},  {"ADC",  "adcl"},  {"SUB",  "subl"},  {"SBC",  "sbbl"},  {"OR",   "orl"},
    {"AND",  "andl"},  {"TCM",  "testl"}, {"TM",   "testl"}, {"CP",   "cmpl"},  {"XOR",  "xorl"},
};
// The first letter counts: instruction takes a name that starts with P, here POP and PUSH, as one
// that needs a 64-bit register on the x86 side.
const char* const UNARY[][2] = {
    {"CLR",  "notl"},  {"COM",  "notl"},  {"DA",   "negl"},  {"DEC",  "decl"},
    {"POP",  "popq"},  {"PUSH", "pushq"}, {"RL",   "roll"},  {"RLC",  "rcll"},
    {"RR",   "rorl"},  {"RRC",  "rcrl"},  {"SRA",  "sarl"},  {"SWAP", "bswap"},
};
const char* const IMPLIED[][2] = {
    {"NOP",  "nop"}, {"DI",   "cli"}, {"EI",   "sti"},
    {"RCF",  "clc"}, {"SCF",  "stc"}, {"CCF",  "cmc"},
};
const char* const CONDITIONS[][2] = {
    {"Z",   "je"},  {"NZ",  "jne"}, {"C",   "jc"},  {"NC",  "jnc"}, {"PL",  "jns"}, {"MI",  "js"},
    {"OV",  "jo"},  {"NOV", "jno"}, {"EQ",  "je"},  {"NE",  "jne"}, {"GE",  "jge"}, {"LT",  "jl"},
    {"GT",  "jg"},  {"LE",  "jle"}, {"UGE", "jae"}, {"ULT", "jb"},  {"UGT", "ja"},  {"ULE", "jbe"},
};
// The stack pointer is left out, as x86_mem addresses memory through %rsp.
const char* const X86_REGISTERS[]  = {"%eax", "%ebx", "%ecx", "%edx", "%esi",
                                      "%edi", "%r8d", "%r9d", "%r10d", "%r11d"};
const char* const X86_QREGISTERS[] = {"%rax", "%rbx", "%rcx", "%rdx", "%rsi",
                                      "%rdi", "%r8",  "%r9",  "%r10",  "%r11"};
// Row positions matter: full picks rows 0 and 4, and branch writes COUNT by name. The number of
// rows is also part of the header length in run.
const char* const DEFINES[][3] = {
    // name     z8 text    x86 value
    {"IOPORT", "R:$F0",  "0xf0"},
    {"TIMER",  "R:$F1",  "0xf1"},
    {"COUNT",  "R7",     "7"},
    {"PTR",    "@R:$20", "0x20"},
    {"BASE",   "R:$30",  "0x30"},
    {"FLAGS",  "R:$FC",  "0xfc"},
    {"IMASK",  "R:$FB",  "0xfb"},
    {"SPL",    "R:$FF",  "0xff"},
};
// The longest words have 5 letters, which with the closing zero in data makes 6 bytes, the most
// that forward_jump_allowed reckons with per line.
const char* const WORDS[] = {"HELLO", "ERR", "OK", "READY", "Z8", "GO", "TEMP", "A1"};
// clang-format on

inline std::string hex(unsigned value, int digits) {
    static const char DIGITS[] = "0123456789ABCDEF";
    std::string text(static_cast<std::size_t>(digits), '0');
    // Fills from the right, one digit for each 4 bits: 0x2F with 4 digits gives F, then 2, then
    // two zeros, "002F". Higher digits that do not fit are dropped.
    for (int i = digits - 1; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = DIGITS[value & 0xF];
        value >>= 4;
    }
    return text;
}

// Tells a hexadecimal number such as $20 from a $ that stands alone.
inline bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

inline bool is_name_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// The Zilog-syntax twin of a native line, byte for byte the same program: R:$20 and $20 become
// %20, R:32 becomes 32, %0101 (binary) 0101B, X!H and X!L HIGH X and LOW X, and each DEF name
// its text; a DEF line becomes a comment, so that the two programs have the same lines.
inline std::string zilog_line(const std::string& native) {
    // The leading tab gives way to the semicolon, and the rest of the definition stays readable in
    // the comment.
    if (native.compare(0, 5, "\tDEF\t") == 0) return ";" + native.substr(1);
    // Splitting at the first semicolon works because the strings and character constants made here
    // hold none. The comment is put back unchanged at the end, so words in it are not translated.
    const std::size_t comment = native.find(';');
    const std::string code = native.substr(0, comment);
    std::string out;
    // Each branch moves i past what it has read. Translated text goes to out and is not read
    // again, so a % written for a hexadecimal number is not taken for a binary one.
    for (std::size_t i = 0; i < code.size();) {
        const char c = code[i];
        if (c == '\'') {  // a character constant or string, as it stands
            const std::size_t end = code.find('\'', i + 1);
            const std::size_t stop = end == std::string::npos ? code.size() : end + 1;
            out += code.substr(i, stop - i);
            i = stop;
        } else if (code.compare(i, 3, "R:$") == 0) {
            // Both R: forms are caught ahead of the name branch, which would copy the R as a name
            // of one letter.
            out += '%';
            i += 3;
        } else if (code.compare(i, 2, "R:") == 0) {
            i += 2;
        } else if (c == '$' && i + 1 < code.size() && is_hex_digit(code[i + 1])) {
            // Only the sign changes here; the digits follow on the next turn through the name
            // branch. They pass unchanged, as no DEF name consists of hexadecimal digits alone.
            out += '%';
            ++i;
        } else if (c == '%') {
            // The prefix becomes a suffix: for %101011 end stops after the last 1, and 101011B is
            // written.
            std::size_t end = i + 1;
            while (end < code.size() && (code[end] == '0' || code[end] == '1')) ++end;
            out += code.substr(i + 1, end - i - 1) + "B";
            i = end;
        } else if (is_name_char(c) && (i == 0 || !is_name_char(code[i - 1]))) {
            // Takes a whole word at once, be it a mnemonic, register, label or number, so a DEF
            // name inside a longer name is not replaced.
            std::size_t end = i;
            while (end < code.size() && is_name_char(code[end])) ++end;
            const std::string name = code.substr(i, end - i);
            i = end;
            // The operator moves from behind the name to its front: Sub10!H becomes HIGH Sub10.
            if (code.compare(i, 2, "!H") == 0 || code.compare(i, 2, "!L") == 0) {
                out += (code[i + 1] == 'H' ? "HIGH " : "LOW ") + name;
                i += 2;
                continue;
            }
            std::string text = name;
            // The definition's text is itself native, so it goes through the same translation:
            // IOPORT gives R:$F0 and then %F0. The recursion ends after one level, because no
            // definition names another.
            for (const auto& define : DEFINES) {
                if (name == define[0]) text = zilog_line(define[1]);
            }
            out += text;
        } else {
            out += c;
            ++i;
        }
    }
    if (comment != std::string::npos) out += native.substr(comment);
    return out;
}

// The last part of a path: an INCLUDE names its header beside the program.
inline std::string file_name(const std::string& path) {
    // out/bench.asm gives bench.asm, and a path without a slash comes back whole.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// run drives the work: it decides on a label, lets one of the builder methods make a Line, and has
// emit write it and add its bytes to lc_. The builders read lc_ and the label counts to choose
// targets that exist and are in reach. The counters are not reset, so an object serves for one
// run.
class Generator {
public:
    // Any stream may be null, and that output is then skipped. The options are kept by reference
    // and the streams by pointer, so all of them must outlive the generator.
    Generator(const Options& options, std::ostream* z8, std::ostream* x86, std::ostream* zilog)
        : opt_(options), rng_(options.seed), z8_(z8), x86_(x86), zilog_(zilog) {}

    void run();

private:
    // A label already written, with the value lc_ had there; the candidates for short jumps back.
    struct RecentLabel {
        long index;
        long address;
    };

    // The index makes the name unique: 10 gives prefix 10 % 8 = 2 and so Sub10. No prefix is K or
    // E alone, which keeps labels apart from the equates.
    std::string label_name(long index) const {
        return LABEL_PREFIXES[index % 8] + std::to_string(index);
    }
    // As in real code, most references stay within the routine or its neighbours, the rest go
    // anywhere: a label among the 64 around the current one, or any label below `limit`.
    long nearby_label(long limit) {
        // Gives the index of a label, not its name. With labels_total_ as the limit the label may
        // still be to come, and run sees to it that each one is written in the end.
        if (limit <= 0) return 0;
        if (rng_.percent(60)) {
            // With 100 labels written this draws from 68 to 131. A number outside 0 to limit - 1
            // is not clamped but falls through to the even draw below.
            const long near = labels_defined_ - 32 + rng_.below(64);
            if (near >= 0 && near < limit) return near;
        }
        // below takes an int, so the limit is cut to what fits.
        return rng_.below(static_cast<int>(std::min<long>(limit, 0x7FFFFFFF)));
    }
    int reg() { return rng_.below(16); }
    std::string work() { return "R" + std::to_string(reg()); }
    // Full register addresses stay below the working-register block $E0-$EF.
    std::string full_plain() {
        // The same address is written in hexadecimal or in decimal: 32 gives R:$20 or R:32.
        const int r = rng_.below(0xE0);
        if (rng_.below(2)) return "R:$" + hex(static_cast<unsigned>(r), 2);
        return "R:" + std::to_string(r);
    }
    // A DEF name stands only at the start of an operand, never after "@".
    std::string full() {
        // One operand in three is IOPORT or BASE. Both stand for plain register addresses, which
        // the byte counts in instruction rely on; PTR, for one, brings its own "@".
        if (rng_.below(3) == 0) return DEFINES[rng_.below(2) == 0 ? 0 : 4][0];
        return full_plain();
    }
    std::string immediate();
    std::string x86_reg() { return X86_REGISTERS[rng_.below(10)]; }
    std::string x86_mem() { return std::to_string(rng_.below(0xE0)) + "(%rsp)"; }

    Line instruction();
    Line macro_call();
    Line firmware_call();
    void firmware_line(const std::string& label);
    Line data();
    Line branch();
    void emit(std::string label, Line line);
    void emit_text(const std::string& z8, const std::string& x86);
    // The next label comes within label_every lines of at most 6 bytes, and before any ORG.
    bool forward_jump_allowed() const {
        // 20 lines of 6 bytes are 120, within the 127 bytes a relative jump reaches forward.
        // Firmware programs are excluded because one of their calls can take 11 bytes. The margin
        // of 0x100 keeps the jump from spanning the ORG that run writes at the limit.
        return !opt_.firmware && opt_.label_every <= 20 && lc_ < segment_limit_ - 0x100;
    }
    const RecentLabel* backward_target();

    const Options& opt_;
    Rng rng_;
    // Borrowed and possibly null; emit_text tests each one.
    std::ostream* z8_;
    std::ostream* x86_;
    std::ostream* zilog_;
    // Lines written so far, the header included.
    long line_ = 0;
    // The Z8 address of the next line, summed from the z8_bytes of the lines before it. Jump
    // ranges, the ORG and the end of an image depend on it.
    long lc_ = 0;
    // Also the index of the next label to be written.
    long labels_defined_ = 0;
    // Set by run before the first line. References may name any label below this count, so that
    // many must be written by the end.
    long labels_total_ = 0;
    long equates_ = 0;
    // From this address on, run goes back to 0x100 before the next label. For an image it is the
    // image's size.
    long segment_limit_ = 0xF000;
    // Oldest first and at most 16, all since the last ORG.
    std::vector<RecentLabel> recent_;
};

// Each form fits in one byte, so the callers' sizes hold whichever is drawn. Three of the eight
// draws give a plain decimal number.
inline std::string Generator::immediate() {
    switch (rng_.below(8)) {
        case 0:
            return "#$" + hex(static_cast<unsigned>(rng_.below(256)), 2);
        case 1:
            return "#%" + std::string(1, static_cast<char>('0' + rng_.below(2))) + "0101" +
                   std::string(1, static_cast<char>('0' + rng_.below(2)));
        case 2:
            return "#'" + std::string(1, static_cast<char>('A' + rng_.below(26))) + "'";
        case 3:
            // The largest equate is K15 = 195, so with 1 added the value is still below 256.
            return "#K" + std::to_string(rng_.below(16)) + "+1";
        case 4:
            // Limited to labels already written, unlike the jump targets. Before the first label
            // the operand is 0.
            if (labels_defined_ > 0)
                return "#" + label_name(nearby_label(labels_defined_)) +
                       (rng_.below(2) ? "!H" : "!L");
            return "#0";
        default:
            return "#" + std::to_string(rng_.below(256));
    }
}

// Relative jumps reach 128 bytes back from the following instruction.
inline const Generator::RecentLabel* Generator::backward_target() {
    // Tries up to four times among the last four labels and returns null if none is in reach. The
    // pointer leads into recent_, so it must be used before run changes that list.
    for (int tries = 0; tries < 4 && !recent_.empty(); ++tries) {
        const RecentLabel& candidate =
            recent_[recent_.size() - 1 -
                    static_cast<std::size_t>(
                        rng_.below(static_cast<int>(std::min<std::size_t>(recent_.size(), 4))))];
        // The 2 is the length of JR and DJNZ. With lc_ at 0x200 a label at 0x182 gives 0x202 -
        // 0x182 = 128 and is taken; one at 0x181 is too far.
        if (lc_ + 2 - candidate.address <= 128) return &candidate;
    }
    return nullptr;
}

// Picks one of 24 forms, with LD and the arithmetic group filling 17 of them. The operands of the
// two languages are drawn apart, so the x86 line matches in kind but not in effect. The last
// number of each Line is the size of the Z8 encoding and must follow the operand form.
inline Line Generator::instruction() {
    Line l;
    const int a = rng_.below(10);
    const std::string op = ARITHMETIC[a][0];
    const std::string xop = ARITHMETIC[a][1];
    switch (rng_.below(24)) {
        case 0:
        case 1:
            // LD of an immediate into a working register has a short form of 2 bytes; into a full
            // address, in case 6, it takes 3.
            l = {"LD\t" + work() + "," + immediate(),
                 "movl\t$" + std::to_string(rng_.below(256)) + ", " + x86_reg(), 2};
            break;
        case 2:
            l = {"LD\t" + work() + "," + work(), "movl\t" + x86_reg() + ", " + x86_reg(), 2};
            break;
        case 3:
            l = {"LD\t" + full() + "," + full(), "movl\t" + x86_mem() + ", " + x86_reg(), 3};
            break;
        case 4:
            l = {"LD\t" + work() + ",@" + work(), "movl\t(%rsi), " + x86_reg(), 2};
            break;
        case 5:
            l = {"LD\t@" + work() + "," + work(), "movl\t" + x86_reg() + ", (%rdi)", 2};
            break;
        case 6:
            l = {"LD\t" + full() + "," + immediate(), "movl\t$5, " + x86_mem(), 3};
            break;
        case 7:
            l = {"LD\t" + work() + "," + full(), "movl\t" + x86_mem() + ", " + x86_reg(), 2};
            break;
        case 8:
            l = {"LD\t" + full() + "," + work(), "movl\t" + x86_reg() + ", " + x86_mem(), 2};
            break;
        case 9:
            // Indexed addressing in both directions, load and store; either takes 3 bytes.
            if (rng_.below(2))
                l = {"LD\t" + work() + ",R:$" + hex(static_cast<unsigned>(rng_.below(0xE0)), 2) +
                         "(" + work() + ")",
                     "movl\t16(%rbx,%rcx,4), " + x86_reg(), 3};
            else
                l = {"LD\tR:" + std::to_string(rng_.below(0xE0)) + "(" + work() + ")," + work(),
                     "movl\t" + x86_reg() + ", 16(%rbx,%rcx,4)", 3};
            break;
        case 10:
        case 11:
            l = {op + "\t" + work() + "," + work(), xop + "\t" + x86_reg() + ", " + x86_reg(), 2};
            break;
        case 12:
            l = {op + "\t" + work() + ",@" + work(), xop + "\t(%rsi), " + x86_reg(), 2};
            break;
        case 13:
            l = {op + "\t" + full() + "," + full(), xop + "\t" + x86_reg() + ", " + x86_mem(), 3};
            break;
        case 14:
            l = {op + "\t" + full() + ",@" + full_plain(),
                 xop + "\t" + x86_mem() + ", " + x86_reg(), 3};
            break;
        case 15:
            // 3 bytes for both kinds of destination, since the arithmetic instructions have no
            // short immediate form like that of LD.
            l = {op + "\t" + (rng_.below(2) ? full() : work()) + "," + immediate(),
                 xop + "\t$" + std::to_string(rng_.below(128)) + ", " + x86_reg(), 3};
            break;
        case 16:
            l = {op + "\t@" + full_plain() + "," + immediate(), xop + "\t$3, " + x86_mem(), 3};
            break;
        case 17: {
            const int u = rng_.below(12);
            // In 64-bit mode push and pop take no 32-bit registers, so these two get a 64-bit one.
            const std::string xr =
                UNARY[u][0][0] == 'P' ? std::string(X86_QREGISTERS[rng_.below(10)]) : x86_reg();
            switch (rng_.below(3)) {
                case 0:
                    l = {std::string(UNARY[u][0]) + "\t" + full(),
                         std::string(UNARY[u][1]) + "\t" + xr, 2};
                    break;
                case 1:
                    l = {std::string(UNARY[u][0]) + "\t" + work(),
                         std::string(UNARY[u][1]) + "\t" + xr, 2};
                    break;
                default:
                    l = {std::string(UNARY[u][0]) + "\t@" + work(),
                         std::string(UNARY[u][1]) + "\t" + xr, 2};
            }
            break;
        }
        case 18:
            // INC of a working register holds the register in the opcode and takes 1 byte; the
            // form with a full address takes 2.
            if (rng_.below(2))
                l = {"INC\t" + work(), "incl\t" + x86_reg(), 1};
            else
                l = {"INC\t" + full(), "incl\t" + x86_mem(), 2};
            break;
        case 19:
            // Doubling the number keeps it even, from RR0 to RR14, as a register pair must start
            // at an even register.
            l = {std::string(rng_.below(2) ? "INCW" : "DECW") + "\t" + (rng_.below(3) ? "" : "@") +
                     "RR" + std::to_string(2 * rng_.below(8)),
                 "incq\t" + std::string(X86_QREGISTERS[rng_.below(10)]), 2};
            break;
        case 20:
            // Two draws in three give SRP, with a multiple of 16 because the register pointer
            // selects a block of 16 registers.
            if (rng_.below(3))
                l = {"SRP\t#$" + hex(static_cast<unsigned>(16 * rng_.below(16)), 2),
                     "movq\t%rsp, %rbp", 2};
            else
                l = {"CALL\t@RR" + std::to_string(2 * rng_.below(8)), "call\t*%rax", 2};
            break;
        case 21: {
            const int form = rng_.below(4);
            const std::string ext = rng_.below(2) ? "LDC" : "LDE";
            const std::string pair = "@RR" + std::to_string(2 * rng_.below(8));
            if (form == 0)
                l = {ext + "\t" + work() + "," + pair, "movzbl\t(%rsi), " + x86_reg(), 2};
            else if (form == 1)
                l = {ext + "\t" + pair + "," + work(), "movb\t%al, (%rdi)", 2};
            else if (form == 2)
                l = {ext + "I\t@" + work() + "," + pair, "lodsb", 2};
            else
                l = {ext + "I\t" + pair + ",@" + work(), "stosb", 2};
            break;
        }
        default: {
            const int i = rng_.below(6);
            l = {IMPLIED[i][0], IMPLIED[i][1], 1};
        }
    }
    return l;
}

// The size is that of the expanded macro: SAVE2 is two PUSH of 2 bytes, LOADI one LD of 2, WAIT an
// LD and a DJNZ of 2 each.
inline Line Generator::macro_call() {
    switch (rng_.below(3)) {
        case 0:
            return {"SAVE2\t" + full_plain() + "," + full_plain(),
                    "SAVE2\t" + std::string(X86_QREGISTERS[rng_.below(10)]) + ", " +
                        X86_QREGISTERS[rng_.below(10)],
                    4};
        case 1: {
            const int value = rng_.below(256);
            return {"LOADI\t" + work() + "," + std::to_string(value),
                    "LOADI\t" + x86_reg() + ", " + std::to_string(value), 2};
        }
        default: {
            // From 1 to 255. The loops count down before they test, so 0 would wrap round and make
            // DJNZ run 256 times.
            const int count = 1 + rng_.below(255);
            return {"WAIT\t" + std::to_string(count), "WAIT\t" + std::to_string(count), 4};
        }
    }
}

// Like macro_call, it gives the size after all nested expansions, which must be kept in step with
// Z8_FIRMWARE_HEADER.
inline Line Generator::firmware_call() {
    switch (rng_.below(4)) {
        case 0: {
            // Without labels there is nothing to call, so this draw ends in the DELAY at the
            // bottom.
            if (labels_total_ == 0) break;
            const std::string to = label_name(nearby_label(labels_total_));
            const int a = rng_.below(10);
            const int b = rng_.below(10);
            // 4 bytes for SAVE2, 3 for CALL and 4 for REST2 make 11.
            return {"CALLS2\t" + to + "," + full_plain() + "," + full_plain(),
                    "CALLS2\t" + to + ", " + X86_QREGISTERS[a] + ", " + X86_QREGISTERS[b], 11};
        }
        case 1: {
            const int value = rng_.below(256);
            return {"SETREG\t" + work() + "," + std::to_string(value),
                    "SETREG\t" + x86_reg() + ", " + std::to_string(value), 5};
        }
        case 2: {
            const int value = rng_.below(256);
            return {"OUTP\t" + full_plain() + "," + std::to_string(value),
                    "OUTP\t" + x86_mem() + ", " + std::to_string(value), 4};
        }
        default:
            break;
    }
    // WAIT takes 4 bytes and the NOP after it 1.
    const int count = 1 + rng_.below(255);
    return {"DELAY\t" + std::to_string(count), "DELAY\t" + std::to_string(count), 5};
}

// The tick on one unlabelled line in twenty, as firmware includes a small file thousands of
// times; the other lines are branches, data and calls as 7 : 4 : 188.
inline void Generator::firmware_line(const std::string& label) {
    // The INCLUDE line has no place for a label, so a line that must carry one goes on to the
    // other kinds.
    if (label.empty() && rng_.below(20) == 0) {
        emit_text("\tINCLUDE\t\"" + file_name(opt_.z8_path) + ".tick\"",
                  "\t.include\t\"" + file_name(opt_.x86_path) + ".tick\"");
        // emit_text does not count bytes, so the included code is added by hand.
        lc_ += TICK_BYTES;
        return;
    }
    const int kind = rng_.below(199);
    if (kind < 7) {
        emit(label, branch());
    } else if (kind < 11) {
        emit(label, data());
    } else {
        emit(label, firmware_call());
    }
}

// Makes DB or DW data of at most 6 bytes. Half of the draws give words, where labels may appear
// before they are defined.
inline Line Generator::data() {
    Line l;
    switch (rng_.below(4)) {
        case 0: {
            const std::string word = WORDS[rng_.below(8)];
            const int bytes = static_cast<int>(word.size()) + 1;
            // A word too long for the 6-byte limit would become a list of bytes instead.
            if (bytes <= 6) {
                l = {"DB\t'" + word + "',0", ".asciz\t\"" + word + "\"", bytes};
                break;
            }
        }
            [[fallthrough]];
        case 1: {
            const int count = 1 + rng_.below(4);
            std::string z8 = "DB\t";
            std::string x86 = ".byte\t";
            for (int i = 0; i < count; ++i) {
                const int v = rng_.below(256);
                // The value is the same in both programs; only the Z8 side varies between
                // hexadecimal and decimal.
                z8 += (i ? "," : "") +
                      (rng_.below(2) ? "$" + hex(static_cast<unsigned>(v), 2) : std::to_string(v));
                x86 += (i ? ", " : "") + std::to_string(v);
            }
            l = {z8, x86, count};
            break;
        }
        default: {
            const int count = 1 + rng_.below(2);
            std::string z8 = "DW\t";
            std::string x86 = ".quad\t";
            for (int i = 0; i < count; ++i) {
                std::string item;
                if (labels_total_ > 0 && rng_.below(3)) {
                    item = label_name(nearby_label(labels_total_));
                    // The x86 line takes the bare label, before the Z8 item may get an offset of 0
                    // to 7 added.
                    x86 += (i ? ", " : "") + item;
                    if (rng_.below(3) == 0) item += "+" + std::to_string(rng_.below(8));
                } else {
                    item = "$" + hex(static_cast<unsigned>(rng_.below(0x10000)), 4);
                    // Drops the $ and puts 0x in its place: $1F00 becomes 0x1F00.
                    x86 += (i ? ", " : "") + std::string("0x") + item.substr(1);
                }
                z8 += (i ? "," : "") + item;
            }
            l = {z8, x86, 2 * count};
        }
    }
    return l;
}

// Each case that finds no usable target falls through to the next, from short jumps to absolute
// ones. The last case needs no label, so a line always comes out, even in a program without
// labels.
inline Line Generator::branch() {
    const long next_label = labels_defined_;
    const int c = rng_.below(18);
    const std::string cond = CONDITIONS[c][0];
    const std::string xcond = CONDITIONS[c][1];
    switch (rng_.below(6)) {
        case 0:
            // The jump goes to the label that run writes next, so it must still be among those
            // promised.
            if (next_label < labels_total_ && forward_jump_allowed())
                return {"JR\t" + cond + "," + label_name(next_label),
                        xcond + "\t" + label_name(next_label), 2};
            [[fallthrough]];
        case 1:
            // run records a line's own label before the line is made, so a labelled jump may go to
            // itself.
            if (const RecentLabel* back = backward_target()) {
                const std::string name = label_name(back->index);
                if (rng_.below(2))
                    return {"DJNZ\t" + (rng_.below(4) ? work() : std::string("COUNT")) + "," + name,
                            "jnz\t" + name, 2};
                if (rng_.below(2)) return {"JR\t" + name, "jmp\t" + name, 2};
                return {"JR\t" + cond + "," + name, xcond + "\t" + name, 2};
            }
            [[fallthrough]];
        case 2:
        case 3:
            // JP holds a full address, so neither distance nor order matters and any promised
            // label will do.
            if (labels_total_ > 0) {
                const std::string name = label_name(nearby_label(labels_total_));
                if (rng_.below(2)) return {"JP\t" + cond + "," + name, xcond + "\t" + name, 3};
                return {"JP\t" + name, "jmp\t" + name, 3};
            }
            [[fallthrough]];
        case 4:
            if (labels_total_ > 0) {
                const std::string name = label_name(nearby_label(labels_total_));
                return {"CALL\t" + name, "call\t" + name, 3};
            }
            [[fallthrough]];
        default:
            return {"JP\t@R" + std::to_string(2 * rng_.below(8)), "jmp\t*%rax", 2};
    }
}

// Writes one line to each open output and counts it once, which keeps the programs equal line for
// line. The texts must hold no line break, and a caller whose line produces code must add to lc_
// itself.
inline void Generator::emit_text(const std::string& z8, const std::string& x86) {
    if (z8_) *z8_ << z8 << '\n';
    if (x86_) *x86_ << x86 << '\n';
    if (zilog_) *zilog_ << zilog_line(z8) << '\n';
    ++line_;
}

// Puts label, code and comment together: L8 and NOP give "L8:", a tab and NOP. The label has the
// same form in both languages.
inline void Generator::emit(std::string label, Line line) {
    std::string z8 = label.empty() ? "" : label + ":";
    std::string x86 = z8;
    if (!line.z8.empty()) {
        z8 += "\t" + line.z8;
        x86 += "\t" + line.x86;
    }
    // One line in ten gets a comment, which adds text for the assemblers to skip but no bytes.
    if (rng_.percent(10)) {
        z8 += "\t; " + std::string(WORDS[rng_.below(8)]) + " step";
        x86 += "\t# " + std::string(WORDS[rng_.below(8)]) + " step";
    }
    emit_text(z8, x86);
    // Counted after the line is written, as its own address is the value before it.
    lc_ += line.z8_bytes;
}

inline void Generator::run() {
    const bool image = opt_.image_bytes > 0;
    const bool header_file = opt_.macros || opt_.firmware;
    // Must equal the number of lines written before the loop, because the spacing of the labels is
    // measured from here.
    const long header = 1 + 16 + 8 + 1 + (header_file ? 1 : 0);  // title, ..., ORG
    const long end_line = std::max(opt_.lines, header);
    const long body = end_line - header;
    // Rounds up: 1000 lines leave 974 after a header of 26, and with a label every 10 that gives
    // 983 / 10 = 98. An image has one label for each 20 bytes.
    labels_total_ =
        image ? opt_.image_bytes / 20 : (body + opt_.label_every - 1) / opt_.label_every;
    if (image) segment_limit_ = opt_.image_bytes;

    emit_text("; generated benchmark program", "\t.text\t# generated benchmark program");
    if (header_file) {
        emit_text("\tINCLUDE\t\"" + file_name(opt_.z8_path) + ".inc\"",
                  "\t.include\t\"" + file_name(opt_.x86_path) + ".inc\"");
    }
    for (int k = 0; k < 16; ++k)
        emit_text("K" + std::to_string(k) + ":\tEQU\t" + std::to_string(k * 13 % 200),
                  "\t.set\tK" + std::to_string(k) + ", " + std::to_string(k * 13 % 200));
    for (const auto& define : DEFINES)
        emit_text("\tDEF\t" + std::string(define[0]) + " " + define[1],
                  "\t.set\t" + std::string(define[0]) + ", " + define[2]);
    emit_text("\tORG\t$0000", "\t.p2align 4");

    while (image ? lc_ < opt_.image_bytes : line_ < end_line) {
        const long remaining_lines = end_line - line_;
        const long remaining_labels = labels_total_ - labels_defined_;
        // Label n is due once n times label_every lines follow the header. Near the end a label is
        // also forced when there are just as many lines left as labels, so that the line count can
        // still be met.
        const bool labelled =
            remaining_labels > 0 && (labels_defined_ * opt_.label_every <= line_ - header ||
                                     (!image && remaining_lines <= remaining_labels));
        std::string label;
        if (labelled) {
            // The ORG costs a line of its own, so it is skipped when each remaining line is needed
            // for a label. The label is still due on the next turn and then lands at 0x100.
            if (!image && lc_ >= segment_limit_ && remaining_lines > remaining_labels) {
                emit_text("\tORG\t$0100", "\t.p2align 4");
                lc_ = 0x100;
                // Addresses from before the ORG cannot be compared with the new lc_ in
                // backward_target.
                recent_.clear();
                continue;
            }
            label = label_name(labels_defined_);
            recent_.push_back({labels_defined_, lc_});
            if (recent_.size() > 16) recent_.erase(recent_.begin());
            ++labels_defined_;
        }
        // Single bytes fill the end, so the image meets its size exactly. The longest line here
        // has 6 bytes, so from 9 bytes left at least 3 remain and the end is not overrun.
        if (image && opt_.image_bytes - lc_ <= 8) {
            emit(label, {"NOP", "nop", 1});
            continue;
        }
        if (opt_.firmware) {
            firmware_line(label);
            continue;
        }
        const int kind = rng_.below(100);
        // Of 100 unlabelled lines about 6 are comments, 2 equates, 12 data and 18 branches; macro
        // calls take 12 more when they are on, and instructions the rest.
        if (kind < 6) {
            if (!label.empty())
                emit(label, {});
            else
                emit_text("; " + std::string(WORDS[rng_.below(8)]) + " section",
                          "# " + std::string(WORDS[rng_.below(8)]) + " section");
        } else if (kind < 8 && label.empty()) {
            // An equate has its own name at the start of the line, so it is made only where no
            // label is due. The difference of the newest and the first label needs two labels;
            // before that the value is $10.
            const std::string name = "E" + std::to_string(equates_++);
            const std::string value =
                labels_defined_ > 1 ? label_name(labels_defined_ - 1) + "-" + label_name(0) : "$10";
            emit_text(name + ":\tEQU\t" + value, "\t.set\t" + name + ", 16");
        } else if (kind < 20) {
            emit(label, data());
        } else if (kind < 38) {
            emit(label, branch());
        } else if (opt_.macros && kind < 50) {
            emit(label, macro_call());
        } else {
            emit(label, instruction());
        }
    }
    // An image ends at its byte count; labels promised to forward references come last.
    while (labels_defined_ < labels_total_) emit(label_name(labels_defined_++), {});
}

}  // namespace z8bench
