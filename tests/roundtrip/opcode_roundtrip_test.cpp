// The whole instruction set across both programs: every opcode byte that z8dis lists assembles
// again with z8asm to the same bytes (or to bytes that list the same), in the native notation and
// in the Zilog one (sx zilog, z8asm --syntax=zilog), and every form that z8asm knows lists back
// as it was written. Both binaries run on files, many cases to a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

// Encodings that no assembler line can write, each with its reason. Only the Z8's unassigned
// opcodes are here: z8dis lists each as "invalid???", one byte long, and that is no instruction.
struct OpcodeException {
    std::uint8_t opcode;
    const char* reason;
};
constexpr const char* UNASSIGNED = "unassigned opcode: lists as invalid???, no instruction";
// clang-format off
const OpcodeException EXCEPTIONS[] = {
    {0x0F, UNASSIGNED}, {0x1F, UNASSIGNED}, {0x2F, UNASSIGNED}, {0x3F, UNASSIGNED},
    {0x4F, UNASSIGNED}, {0x5F, UNASSIGNED}, {0x6F, UNASSIGNED}, {0x7F, UNASSIGNED},
    {0x84, UNASSIGNED}, {0x85, UNASSIGNED}, {0x86, UNASSIGNED}, {0x87, UNASSIGNED},
    {0x94, UNASSIGNED}, {0x95, UNASSIGNED}, {0x96, UNASSIGNED}, {0x97, UNASSIGNED},
    {0xC4, UNASSIGNED}, {0xC5, UNASSIGNED}, {0xC6, UNASSIGNED}, {0xD5, UNASSIGNED},
    {0xE2, UNASSIGNED}, {0xF2, UNASSIGNED}, {0xF4, UNASSIGNED}, {0xF6, UNASSIGNED},
    {0xF7, UNASSIGNED},
};
// clang-format on

const OpcodeException* find_exception(std::uint8_t opcode) {
    for (const OpcodeException& e : EXCEPTIONS)
        if (e.opcode == opcode) return &e;
    return nullptr;
}

// The two notations of the listing and the assembler option that reads each.
struct NotationCase {
    const char* name;
    const char* select;      // the monitor command that selects it, with its line end
    const char* syntax;      // the z8asm option
    const char* hex_prefix;  // of the ORG lines
};
const NotationCase NOTATIONS[] = {
    {"native", "", "", "$"},
    {"zilog", "sx zilog\n", " --syntax=zilog", "%"},
    {"native_radix16", "radix 16\n", "", "$"},
};

// The Zilog syntax takes no odd register pair, which the Z8 encodes all the same: these bytes
// list truthfully but have no text that assembles there.
bool zilog_has_no_text(const Bytes& bytes) {
    if (bytes.size() < 2) return false;
    switch (bytes[0]) {
        case 0x80:  // decw RR
        case 0xA0:  // incw RR
        case 0xD4:  // call @RR
            return (bytes[1] & 1) != 0;
        case 0x82:  // lde, ldei, ldc, ldci through @rr
        case 0x83:
        case 0x92:
        case 0x93:
        case 0xC2:
        case 0xC3:
        case 0xD2:
        case 0xD3:
            return (bytes[1] & 1) != 0;
        default:
            return false;
    }
}

// Instruction lengths by the Z8's opcode map, written down independently of z8dis so that a
// wrong length there shows as a listing out of step.
int z8_length(std::uint8_t op) {
    if (find_exception(op) != nullptr) return 1;
    const int low = op & 0x0F;
    const int high = op >> 4;
    switch (low) {
        case 0x0E:
        case 0x0F:
            return 1;
        case 0x0D:
            return 3;
        case 0x04:
        case 0x05:
        case 0x06:
        case 0x07:
            if (op == 0xD4) return 2;  // call @rr
            return high == 0x8 || high == 0x9 ? 1 : 3;
        default:
            return 2;
    }
}

// Operand bytes that reach the renderer's branches: working and full registers either side of
// the block 0xE0-0xEF, both signs of a displacement and its edges, addresses near both ends.
// clang-format off
const std::uint8_t SECOND_BYTES[] = {0x00, 0x01, 0x0F, 0x10, 0x20, 0x34, 0x7F, 0x80,
                                     0xC3, 0xDF, 0xE0, 0xE5, 0xEF, 0xF0, 0xFE, 0xFF};
const std::uint8_t THIRD_BYTES[]  = {0x00, 0x01, 0x12, 0x7F, 0x80, 0xDF, 0xE3, 0xEF,
                                     0xF0, 0xFE, 0xFF};
// clang-format on

struct Slot {
    std::uint16_t address;
    Bytes bytes;
    std::string source;   // a line written for z8asm (second direction)
    std::string written;  // what the listing must show (second direction)
};

struct ListedLine {
    std::string raw;   // the ten-character byte column
    std::string text;  // mnemonic and operand columns as they stand
};

std::string hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", value & 0xFFFF);
    return text;
}

std::string hex_bytes(const Bytes& bytes) {
    std::string text;
    for (std::uint8_t b : bytes) {
        char two[4];
        std::snprintf(two, sizeof two, "%02x ", b);
        text += two;
    }
    return text;
}

// The mnemonic and the operands, with the padding between them reduced to one blank.
std::string normalised(const std::string& text) {
    const std::size_t end_of_mnemonic = text.find_first_of(" \t");
    if (end_of_mnemonic == std::string::npos) return text;
    const std::size_t operands = text.find_first_not_of(" \t", end_of_mnemonic);
    if (operands == std::string::npos) return text.substr(0, end_of_mnemonic);
    std::string rest = text.substr(operands);
    rest.erase(rest.find_last_not_of(" \t") + 1);
    return text.substr(0, end_of_mnemonic) + " " + rest;
}

class OpcodeRoundTrip : public z8test::ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        // Bytes that no instruction fills read as one-byte nops, so a listing stays in step.
        z8test::write_file(dir / "nops.bin", std::string(0x10000, '\xff'));
    }

    // Runs z8dis on a session and returns the first listed line at every address. The listing
    // starts at `start` and runs once around the whole memory.
    // The byte column is ten characters wide, sixteen under cpu ez8.
    std::map<std::uint16_t, ListedLine> list_memory(const std::string& loads, std::uint16_t start,
                                                    std::size_t raw_width = 10) {
        std::ofstream session(dir / "session.txt");
        session << loads << "u " << hex4(start) << "\n";
        for (int i = 0; i < 3300; ++i) session << "u\n";
        session << "x\n";
        session.close();
        std::string console_text;
        EXPECT_EQ(run(z8test::quoted(Z8DIS_BINARY) + " < session.txt", console_text), 0);
        std::map<std::uint16_t, ListedLine> listed;
        std::istringstream console(console_text);
        const std::string prompt = "Enter Command:";
        for (std::string line; std::getline(console, line);) {
            if (line.compare(0, prompt.size(), prompt) == 0) line.erase(0, prompt.size());
            if (line.size() < 6 + raw_width || line.compare(4, 2, "  ") != 0 ||
                line.find_first_not_of("0123456789abcdef") != 4)
                continue;
            const auto address =
                static_cast<std::uint16_t>(std::stoul(line.substr(0, 4), nullptr, 16));
            listed.emplace(address,
                           ListedLine{line.substr(6, raw_width), line.substr(6 + raw_width)});
        }
        return listed;
    }

    // Assembles one line per slot, each at its own address, and fails with z8asm's report.
    bool assemble(const std::vector<std::string>& lines, const std::vector<Slot>& slots,
                  const NotationCase& notation = NOTATIONS[0], const std::string& cpu = "") {
        std::ofstream source(dir / "prog.asm");
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (lines[i].empty()) continue;
            source << "\tORG\t" << notation.hex_prefix << hex4(slots[i].address) << "\n"
                   << lines[i] << "\n";
        }
        source.close();
        std::string report;
        const int status =
            run(z8test::quoted(Z8ASM_BINARY) + " prog -m" + notation.syntax + cpu, report);
        EXPECT_EQ(status, 0) << report;
        return status == 0 && fs::exists(dir / "prog.hex");
    }

    // Loads what z8asm made of the listed lines over nops and checks that each slot came back
    // as its bytes or, where two encodings list alike, as bytes that list as the same text.
    // Returns the opcodes that came back in their other encoding, with their counts.
    std::string check_came_back(const std::string& select, const std::vector<Slot>& slots,
                                const std::vector<std::string>& source,
                                std::size_t raw_width = 10) {
        auto second =
            list_memory(select + "rb nops.bin\nrm prog.hex\nwb back.bin 0 ffff\n", 0x0100, raw_width);
        const std::string back = z8test::read_file(dir / "back.bin");
        EXPECT_EQ(back.size(), 0x10000u);
        if (back.size() != 0x10000u) return "";
        std::map<int, int> alternatives;  // opcode -> cases that came back in the other encoding
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (source[i].empty()) continue;
            const Slot& slot = slots[i];
            SCOPED_TRACE(hex4(slot.address) + ": " + hex_bytes(slot.bytes) + "listed as " +
                         source[i]);
            Bytes returned;
            for (std::size_t k = 0; k < slot.bytes.size(); ++k)
                returned.push_back(
                    static_cast<std::uint8_t>(back[static_cast<std::uint16_t>(slot.address + k)]));
            if (returned == slot.bytes) continue;
            const auto relisted = second.find(slot.address);
            EXPECT_NE(relisted, second.end());
            if (relisted == second.end()) continue;
            EXPECT_EQ(relisted->second.text, source[i])
                << "assembled as " << relisted->second.raw << ", which lists differently";
            ++alternatives[slot.bytes.front()];
        }
        std::string summary;
        for (const auto& [opcode, count] : alternatives)
            summary +=
                hex4(static_cast<unsigned>(opcode)).substr(2) + ":" + std::to_string(count) + " ";
        return summary;
    }

    // Writes the slots into a memory of nops and returns the file's name.
    std::string write_image(const std::vector<Slot>& slots) {
        std::string image(0x10000, '\xff');
        for (const Slot& slot : slots)
            for (std::size_t k = 0; k < slot.bytes.size(); ++k)
                image[static_cast<std::uint16_t>(slot.address + k)] =
                    static_cast<char>(slot.bytes[k]);
        z8test::write_file(dir / "image.bin", image);
        return "image.bin";
    }
};

// Every opcode with a spread of operand bytes, in slots of four bytes from 0x0100, and the
// relative and absolute jumps again around the top of memory, where their targets wrap.
std::vector<Slot> opcode_slots() {
    std::vector<Slot> slots;
    std::uint16_t address = 0x0100;
    auto add = [&slots](std::uint16_t at, Bytes bytes) {
        slots.push_back({at, std::move(bytes), "", ""});
    };
    for (int op = 0; op < 256; ++op) {
        const auto opcode = static_cast<std::uint8_t>(op);
        const int length = z8_length(opcode);
        if (length == 1) {
            add(address, {opcode});
            address = static_cast<std::uint16_t>(address + 4);
            continue;
        }
        for (std::uint8_t second : SECOND_BYTES) {
            if (length == 2) {
                add(address, {opcode, second});
                address = static_cast<std::uint16_t>(address + 4);
                continue;
            }
            for (std::uint8_t third : THIRD_BYTES) {
                add(address, {opcode, second, third});
                address = static_cast<std::uint16_t>(address + 4);
            }
        }
    }
    // Around 0xFFFF: jumps from 0xFF00 up and from 0x0002 up, and a call at 0xFFFF itself,
    // whose address bytes lie at 0x0000 and 0x0001.
    std::vector<Bytes> wrapping;
    for (int row = 0; row < 16; ++row) {
        const auto jr = static_cast<std::uint8_t>(row << 4 | 0x0B);
        const auto djnz = static_cast<std::uint8_t>(row << 4 | 0x0A);
        for (std::uint8_t displacement : {0x7F, 0x80, 0x00, 0xFE})
            wrapping.push_back({jr, displacement});
        for (std::uint8_t displacement : {0x81, 0x01}) wrapping.push_back({djnz, displacement});
    }
    wrapping.push_back({0x8D, 0xFF, 0xFF});
    wrapping.push_back({0x0D, 0x00, 0x00});
    wrapping.push_back({0xD6, 0xFF, 0xFE});
    wrapping.push_back({0xD6, 0x00, 0x01});
    std::size_t next = 0;
    for (unsigned at = 0xFF00; at + 4 <= 0xFFFE && next < wrapping.size(); at += 4)
        add(static_cast<std::uint16_t>(at), wrapping[next++]);
    add(0xFFFF, {0xD6, 0x12, 0x34});
    for (unsigned at = 0x0002; at + 4 <= 0x0100 && next < wrapping.size(); at += 4)
        add(static_cast<std::uint16_t>(at), wrapping[next++]);
    return slots;
}

class EveryOpcode : public OpcodeRoundTrip, public testing::WithParamInterface<NotationCase> {
protected:
    // Whether this z8asm reads the notation at all.
    bool assembler_reads(const NotationCase& notation) {
        z8test::write_file(dir / "probe.asm", "\tnop\n");
        std::string report;
        return run(z8test::quoted(Z8ASM_BINARY) + " probe" + notation.syntax, report) == 0;
    }
};

TEST_P(EveryOpcode, ListsAndAssemblesBack) {
    const NotationCase& notation = GetParam();
    if (!assembler_reads(notation)) {
        GTEST_SKIP() << "z8asm does not read" << notation.syntax << " yet";
    }
    const std::vector<Slot> slots = opcode_slots();
    ASSERT_LT(slots.size() * 4, 0xFE00u);
    const bool zilog = std::string(notation.name) == "zilog";

    const std::string image = write_image(slots);
    auto first = list_memory(notation.select + ("rb " + image + "\n"), 0x0100);

    std::vector<std::string> source(slots.size());
    std::set<int> seen_opcodes;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const Slot& slot = slots[i];
        SCOPED_TRACE(hex4(slot.address) + ": " + hex_bytes(slot.bytes));
        seen_opcodes.insert(slot.bytes.front());
        const auto listed = first.find(slot.address);
        ASSERT_NE(listed, first.end()) << "no listed line at this address: lengths out of step";
        std::string raw = hex_bytes(slot.bytes);
        raw.resize(10, ' ');
        ASSERT_EQ(listed->second.raw, raw);
        if (const OpcodeException* e = find_exception(slot.bytes.front())) {
            EXPECT_EQ(listed->second.text, "invalid???") << e->reason;
            continue;
        }
        EXPECT_NE(listed->second.text, "invalid???") << "unassigned, but not an exception";
        if (zilog && zilog_has_no_text(slot.bytes)) continue;
        source[i] = listed->second.text;
    }
    EXPECT_EQ(seen_opcodes.size(), 256u);
    ASSERT_TRUE(assemble(source, slots, notation));

    // The Z8 forms with a second encoding: a working register in a full register field.
    const std::string summary = check_came_back(notation.select, slots, source);
    RecordProperty("other_encoding", summary);
}

INSTANTIATE_TEST_SUITE_P(Notations, EveryOpcode, testing::ValuesIn(NOTATIONS),
                         [](const testing::TestParamInfo<NotationCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// Lines in the listing's own notation, one per pattern row or special form of z8asm. A
// placeholder is replaced by each of its values in turn: {w} working register, {R} register
// outside the working block, {#} immediate, {rr} / {RR} working / full pair, {a} address,
// {cc} condition, {rel} a relative target at an edge of the range, {x} a base of indexed LD.
struct FormCase {
    const char* source;
    const char* listed;  // the listing's text when it differs from the source
};

// clang-format off
const FormCase FORMS[] = {
    // arithmetic family: each row and its widened forms
    {"{A} {w},{w}", nullptr},       {"{A} {w},@{w}", nullptr},     {"{A} {R},{R}", nullptr},
    {"{A} {R},@{R}", nullptr},      {"{A} {R},{#}", nullptr},      {"{A} @{R},{#}", nullptr},
    {"{A} {w},{R}", nullptr},       {"{A} {R},{w}", nullptr},      {"{A} {w},{#}", nullptr},
    {"{A} @{w},{#}", nullptr},      {"{A} {R},@{w}", nullptr},     {"{A} {w},@{R}", nullptr},
    // register family
    {"{U} {R}", nullptr},           {"{U} @{R}", nullptr},         {"{U} {w}", nullptr},
    {"{U} @{w}", nullptr},
    {"inc {w}", nullptr},           {"inc {R}", nullptr},          {"inc @{R}", nullptr},
    {"inc @{w}", nullptr},
    // word list, with the Z8's @r notation and the assembler's @rr one
    {"{W} {RR}", nullptr},          {"{W} {rr}", nullptr},         {"{W} @{R}", nullptr},
    {"{W} @{w}", nullptr},          {"{W} @rr:{n}", "{W} @r:{n}"}, {"{W} @rr{k}", "{W} @r{k}"},
    {"call {a}", nullptr},          {"call @{RR}", nullptr},       {"call @{rr}", nullptr},
    {"srp {#}", nullptr},
    // LD list
    {"ld {w},{#}", nullptr},        {"ld {w},{R}", nullptr},       {"ld {R},{w}", nullptr},
    {"ld {w},@{w}", nullptr},       {"ld @{w},{w}", nullptr},      {"ld {R},{R}", nullptr},
    {"ld {R},@{R}", nullptr},       {"ld {R},{#}", nullptr},       {"ld @{R},{#}", nullptr},
    {"ld @{R},{R}", nullptr},       {"ld {w},{w}", nullptr},       {"ld @{w},{#}", nullptr},
    {"ld {R},@{w}", nullptr},       {"ld @{R},{w}", nullptr},      {"ld @{w},{R}", nullptr},
    // external loads
    {"{E} {w},@{rr}", nullptr},     {"{E} @{rr},{w}", nullptr},
    {"{I} @{w},@{rr}", nullptr},    {"{I} @{rr},@{w}", nullptr},
    // no operands
    {"{N}", nullptr},
    // special forms
    {"ld {w},{x}({w})", nullptr},   {"ld {x}({w}),{w}", nullptr},
    {"jr {cc},{rel}", nullptr},     {"jr {rel}", "jr always,{rel}"},
    {"djnz {w},{rel}", nullptr},
    {"jp {cc},{a}", nullptr},       {"jp {a}", "jp always,{a}"},
    {"jp @{rr}", nullptr},          {"jp @{RR}", nullptr},
    {"jp @r{k}", "jp @rr{k}"},      {"jp @r:{n}", "jp @rr:{n}"},
};
// clang-format on

struct Placeholder {
    const char* name;
    std::vector<std::string> values;
};

std::vector<std::string> numbered(const char* prefix, std::initializer_list<int> numbers) {
    std::vector<std::string> values;
    for (int n : numbers) values.push_back(prefix + std::to_string(n));
    return values;
}

// clang-format off
const Placeholder PLACEHOLDERS[] = {
    {"{A}",  {"add", "adc", "sub", "sbc", "or", "and", "tcm", "tm", "cp", "xor"}},
    {"{U}",  {"dec", "rlc", "da", "pop", "com", "push", "rl", "clr", "rrc", "sra", "rr", "swap"}},
    {"{W}",  {"decw", "incw"}},
    {"{E}",  {"ldc", "lde"}},
    {"{I}",  {"ldci", "ldei"}},
    {"{N}",  {"ccf", "di", "ei", "iret", "nop", "rcf", "ret", "scf"}},
    {"{w}",  numbered("r", {0, 1, 7, 15, 3, 12})},
    {"{R}",  numbered("r:", {0, 1, 32, 127, 128, 223, 240, 255})},
    {"{#}",  numbered("#", {0, 1, 127, 128, 255, 42})},
    {"{rr}", numbered("rr", {0, 2, 4, 14, 5})},
    {"{RR}", numbered("rr:", {0, 16, 48, 128, 254, 255})},
    {"{x}",  numbered("r:", {0, 32, 127, 128, 229, 255})},
    {"{n}",  {"0", "64", "128", "255"}},
    {"{k}",  {"0", "4", "15"}},
    {"{a}",  {"$0000", "$0001", "$1234", "$7fff", "$8000", "$fffe", "$ffff"}},
    {"{cc}", {"never", "lt", "le", "ule", "ov", "mi", "z", "c", "always", "ge", "gt", "ugt", "nov",
              "pl", "nz", "nc"}},
};
// clang-format on

// Displacements for {rel}: both edges of the range and the jump to itself.
const int DISPLACEMENTS[] = {-128, 127, 0, -2, 1, -1, 64, -65};

// Each occurrence of the name takes the next value, so that "{w},{w}" names two registers.
std::string substitute(std::string text, const std::string& name,
                       const std::vector<std::string>& values, std::size_t first) {
    std::size_t n = first;
    for (std::size_t at = text.find(name); at != std::string::npos;) {
        const std::string& value = values[n++ % values.size()];
        text.replace(at, name.size(), value);
        at = text.find(name, at + value.size());
    }
    return text;
}

// Each form as many times as its longest placeholder list, every placeholder stepping through
// its own values, so that every value of every placeholder is used at least once.
std::vector<Slot> form_slots() {
    std::vector<Slot> slots;
    std::uint16_t address = 0x0100;
    for (const FormCase& form : FORMS) {
        std::size_t variants = 1;
        for (const Placeholder& p : PLACEHOLDERS)
            if (std::string(form.source).find(p.name) != std::string::npos)
                variants = std::max(variants, p.values.size());
        if (std::string(form.source).find("{rel}") != std::string::npos)
            variants = std::max(variants, std::size(DISPLACEMENTS));
        for (std::size_t i = 0; i < variants; ++i) {
            std::string source = form.source;
            std::string listed = form.listed != nullptr ? form.listed : form.source;
            std::size_t k = 0;
            for (const Placeholder& p : PLACEHOLDERS) {
                source = substitute(source, p.name, p.values, i + k);
                listed = substitute(listed, p.name, p.values, i + k);
                ++k;
            }
            const int d = DISPLACEMENTS[i % std::size(DISPLACEMENTS)];
            const std::vector<std::string> target = {"$" +
                                                     hex4(static_cast<unsigned>(address + 2 + d))};
            source = substitute(source, "{rel}", target, 0);
            listed = substitute(listed, "{rel}", target, 0);
            slots.push_back({address, {}, source, listed});
            address = static_cast<std::uint16_t>(address + 4);
        }
    }
    return slots;
}

TEST_F(OpcodeRoundTrip, EveryAssemblerFormListsAsWritten) {
    const std::vector<Slot> slots = form_slots();
    ASSERT_LT(slots.size() * 4, 0xFE00u);
    std::vector<std::string> source;
    for (const Slot& slot : slots) source.push_back("\t" + slot.source);
    ASSERT_TRUE(assemble(source, slots));

    auto listed = list_memory("rb nops.bin\nrm prog.hex\n", 0x0100);
    for (const Slot& slot : slots) {
        SCOPED_TRACE(hex4(slot.address) + ": " + slot.source);
        const auto line = listed.find(slot.address);
        ASSERT_NE(line, listed.end());
        EXPECT_EQ(normalised(line->second.text), slot.written) << "bytes " << line->second.raw;
    }
}

// The eZ8 (cpu ez8, z8asm --cpu=ez8): every opcode of both pages with a spread of operand
// bytes, listed in both notations and assembled back. Its lengths are the fact sheet's,
// written down here apart from z8dis and isa/.
bool is_one_of(std::uint8_t op, std::initializer_list<std::uint8_t> opcodes) {
    return std::find(opcodes.begin(), opcodes.end(), op) != opcodes.end();
}

int ez8_length(std::uint8_t page, std::uint8_t op) {
    if (page == 1) {
        if (is_one_of(op, {0x70, 0xA2, 0xA3, 0xC0, 0xC1})) return 3;
        if (op >= 0xA4 && op <= 0xA7) return 4;
        return 5;  // A8, A9, E8
    }
    // BRK, the unassigned bytes and the prefix alone; then the irregular rows.
    if (is_one_of(op, {0x00, 0x1F, 0x3F, 0x4F, 0xC6, 0xC9, 0xD9, 0xF8, 0xF9, 0xFF})) return 1;
    if (is_one_of(op, {0xC4, 0xC5, 0xD4, 0xD5, 0xF4})) return 2;
    if (is_one_of(op, {0xC7, 0xD6, 0xD7, 0xF5, 0xF6, 0xF7, 0x88, 0x89, 0x98, 0x99, 0xC8, 0xD8}))
        return 3;
    const int low = op & 0x0F, high = op >> 4;
    if (low <= 0x03 || low == 0x0A || low == 0x0B || low == 0x0C) return 2;
    if (low == 0x0D) return 3;
    if (low >= 0x0E) return 1;
    if (low <= 0x07) return 3;  // the ALU's R forms, LDX 84-87 and 94-97, LD E4-E7
    return high <= 0x7 || high == 0xA || high == 0xB || high == 0xE ? 4 : 3;  // the X forms
}

// clang-format off
const std::uint8_t EZ8_PAGE_1[] = {0x70, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xC0,
                                   0xC1, 0xE8};
// Fewer third bytes than the Z8's: the eZ8 has more long opcodes, and each slot holds five.
const std::uint8_t EZ8_THIRD_BYTES[] = {0x00, 0x12, 0x7F, 0x80, 0xE3, 0xFF};
// clang-format on

// The bytes after the opcode of an eZ8 slot, the fixed 0000b nibbles of the X forms with an
// immediate (x9: B3's high nibble) and of PUSHX and POPX (B3's low nibble) left clear, since
// no text can set them.
Bytes ez8_operand_bytes(std::uint8_t page, std::uint8_t op, std::uint8_t second, std::uint8_t third,
                        int length) {
    Bytes bytes = {second, third, static_cast<std::uint8_t>(second ^ third ^ 0x5A)};
    const bool immediate_x = page == 0 ? (op & 0x0F) == 0x09 && op != 0x89 && op != 0x99 &&
                                             op != 0xC9 && op != 0xD9 && op != 0xF9
                                       : op == 0xA9;
    if (immediate_x) bytes[1] &= 0x0F;
    if (page == 0 && (op == 0xC8 || op == 0xD8)) bytes[1] &= 0xF0;
    bytes.resize(static_cast<std::size_t>(length - 1 - page));
    return bytes;
}

// Slots one after another from 0x0100, with a byte of room after LDX 84, whose text assembles
// to the longer E8; what lies between reads as unassigned FFh bytes.
std::vector<Slot> ez8_slots() {
    std::vector<Slot> slots;
    std::uint16_t address = 0x0100;
    const auto add = [&](Bytes bytes) {
        const std::size_t room = bytes.size() + (bytes[0] == 0x84 ? 1 : 0);
        slots.push_back({address, std::move(bytes), "", ""});
        address = static_cast<std::uint16_t>(address + room);
    };
    const auto opcode = [&](std::uint8_t page, std::uint8_t op) {
        const Bytes head = page == 1 ? Bytes{0x1F, op} : Bytes{op};
        const int length = ez8_length(page, op);
        if (length == 1) {
            add(head);
            return;
        }
        for (std::uint8_t second : SECOND_BYTES) {
            const int operand_bytes = length - 1 - page;
            for (std::uint8_t third : EZ8_THIRD_BYTES) {
                Bytes bytes = head;
                for (std::uint8_t b : ez8_operand_bytes(page, op, second, third, length))
                    bytes.push_back(b);
                add(bytes);
                if (operand_bytes == 1) break;
            }
        }
    };
    for (int op = 0; op < 256; ++op) opcode(0, static_cast<std::uint8_t>(op));
    for (std::uint8_t op : EZ8_PAGE_1) opcode(1, op);
    return slots;
}

// The Zilog syntax takes no odd register pair: bytes that name one list truthfully but have no
// text that assembles there. The pair is a byte (RR), a nibble (rr), or the index of X(rr).
bool ez8_zilog_has_no_text(const Bytes& bytes) {
    if (bytes[0] == 0x1F || bytes.size() < 2) return false;
    const std::uint8_t op = bytes[0], b1 = bytes[1];
    // RR in B2, rr in B2's low nibble: decw, incw, call @, mult, jp @, ldx 86/87; the @rr loads
    if (is_one_of(op, {0x80, 0xA0, 0xD4, 0xF4, 0xC4, 0x86, 0x87, 0x82, 0x83, 0x92, 0x93, 0xC2, 0xC3,
                       0xC5, 0xD2, 0xD3, 0x88}))
        return (b1 & 1) != 0;
    if (is_one_of(op, {0x96, 0x97})) return (bytes[2] & 1) != 0;  // RR in B3
    if (op == 0x89) return (b1 & 0x10) != 0;                      // X(rr) in B2's high nibble
    if (op == 0x99) return (b1 & 0x11) != 0;                      // lea rr,X(rr)
    return false;
}

// The fact sheet's unassigned bytes of the first page, and the prefix alone.
bool ez8_unassigned(const Bytes& bytes) {
    return bytes.size() == 1 &&
           is_one_of(bytes[0], {0x1F, 0x3F, 0x4F, 0xC6, 0xC9, 0xD9, 0xF8, 0xF9, 0xFF});
}

class Ez8EveryOpcode : public OpcodeRoundTrip, public testing::WithParamInterface<NotationCase> {};

TEST_P(Ez8EveryOpcode, ListsAndAssemblesBack) {
    const NotationCase& notation = GetParam();
    const std::vector<Slot> slots = ez8_slots();
    ASSERT_LT(slots.back().address, 0xFFF0u);
    ASSERT_GT(slots.back().address, slots.front().address);
    const bool zilog = std::string(notation.name) == "zilog";
    const std::string select = std::string("cpu ez8\n") + notation.select;

    const std::string image = write_image(slots);
    auto first = list_memory(select + "rb " + image + "\n", 0x0100, 16);

    std::vector<std::string> source(slots.size());
    std::set<int> seen_opcodes;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const Slot& slot = slots[i];
        SCOPED_TRACE(hex4(slot.address) + ": " + hex_bytes(slot.bytes));
        seen_opcodes.insert(slot.bytes[0] == 0x1F && slot.bytes.size() > 1 ? 0x100 | slot.bytes[1]
                                                                           : slot.bytes[0]);
        const auto listed = first.find(slot.address);
        ASSERT_NE(listed, first.end()) << "no listed line at this address: lengths out of step";
        std::string raw = hex_bytes(slot.bytes);
        raw.resize(16, ' ');
        ASSERT_EQ(listed->second.raw, raw);
        if (ez8_unassigned(slot.bytes)) {
            EXPECT_EQ(listed->second.text, "invalid???");
            continue;
        }
        EXPECT_NE(listed->second.text, "invalid???");
        if (zilog && ez8_zilog_has_no_text(slot.bytes)) continue;
        source[i] = listed->second.text;
    }
    EXPECT_EQ(seen_opcodes.size(), 256u + std::size(EZ8_PAGE_1));
    ASSERT_TRUE(assemble(source, slots, notation, " --cpu=ez8"));

    // Those with a second encoding: LDX r,ER as E8 with EEx, LDX ER,r as 94, a working
    // register in an 8-bit field.
    const std::string summary = check_came_back(select, slots, source, 16);
    RecordProperty("other_encoding", summary);
}

INSTANTIATE_TEST_SUITE_P(Notations, Ez8EveryOpcode, testing::ValuesIn(NOTATIONS),
                         [](const testing::TestParamInfo<NotationCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// And the other way: lines of the eZ8 in the native notation, as z8asm --cpu=ez8 chooses their
// forms, list under cpu ez8 as written (or as the listing spells the same). {+N} is the
// slot's address plus N, a relative target.
struct Ez8FormCase {
    const char* source;
    const char* listed;  // when it differs from the source
};

// clang-format off
const Ez8FormCase EZ8_FORMS[] = {
    {"addx r:849,r:1110", nullptr},       {"adcx r:868,#53", nullptr},
    {"cpcx r:$351,r:$456", "cpcx r:849,r:1110"},
    {"ldx r3,r:2166", nullptr},           {"ldx r:$351,r3", "ldx r:849,r3"},
    {"ldx @r4,r:1380", nullptr},          {"ldx r:564,@r4", nullptr},
    {"ldx r:49,@rr:36", nullptr},         {"ldx @rr:36,r:49", nullptr},
    {"ldx @r:49,@.er(rr4)", nullptr},     {"ldx @.er(rr:36),@r:49", nullptr},
    {"ldx r4,33(rr2)", nullptr},          {"ldx -2(rr2),r4", nullptr},
    {"ldx r:868,#53", nullptr},           {"ldwx r:849,r:1110", nullptr},
    {"ldx r:224,r3", nullptr},            {"ldx r:3808,r3", "ldx r0,r3"},
    {"ldx r:3823,r:3824", "ldx r15,r:3824"},
    {"add r:67,r8", nullptr},             {"add r5,r:224", "add r5,r0"},
    {"cpc r5,@r7", nullptr},              {"cpc r:32,#65", nullptr},
    {"lea r2,16(r4)", nullptr},           {"lea rr2,-128(rr4)", nullptr},
    {"ld r3,-16(r4)", nullptr},           {"ld 16(r4),r3", nullptr},
    {"ld r:32,@r:48", nullptr},           {"ld @r3,r4", nullptr},
    {"ldc @r3,@rr4", nullptr},            {"lde r3,@rr4", nullptr},
    {"inc r5", nullptr},                  {"inc r:37", nullptr},
    {"dec r:32", nullptr},                {"dec @r7", nullptr},
    {"srl r:103", nullptr},               {"srl @r7", nullptr},
    {"push #18", nullptr},                {"push r:69", nullptr},
    {"pushx r:1110", nullptr},            {"popx r:4095", nullptr},
    {"bswap r:129", nullptr},             {"mult rr12", nullptr},
    {"mult rr:204", nullptr},             {"trap #53", nullptr},
    {"decw rr:36", nullptr},              {"incw @r:36", nullptr},
    {"bit 1,3,r5", nullptr},              {"bset 3,r5", "bit 1,3,r5"},
    {"bclr 4,r5", "bit 0,4,r5"},
    {"btj 0,5,r7,{+4}", nullptr},         {"btjz 5,r7,{+4}", "btj 0,5,r7,{+4}"},
    {"btjnz 6,@r3,{-125}", "btj 1,6,@r3,{-125}"},
    {"djnz r3,{+0}", nullptr},            {"jr nz,{+129}", nullptr},
    {"jr {+2}", "jr always,{+2}"},        {"jp $1234", "jp always,$1234"},
    {"jp never,$0000", nullptr},          {"jp @rr8", nullptr},
    {"call @rr:36", nullptr},             {"call $3521", nullptr},
    {"srp #47", nullptr},                 {"brk", nullptr},
    {"atm", nullptr},                     {"nop", nullptr},
    {"wdt", nullptr},                     {"halt", nullptr},
};
// clang-format on

// The {+N} and {-N} of a case at its address.
std::string at_address(std::string text, std::uint16_t address) {
    const std::size_t open = text.find('{');
    if (open == std::string::npos) return text;
    const std::size_t close = text.find('}', open);
    const int offset = std::stoi(text.substr(open + 1, close - open - 1));
    return text.replace(open, close - open + 1,
                        "$" + hex4(static_cast<unsigned>(address + offset)));
}

TEST_F(OpcodeRoundTrip, Ez8FormsListAsWritten) {
    std::vector<Slot> slots;
    std::vector<std::string> source;
    std::uint16_t address = 0x0100;
    for (const Ez8FormCase& form : EZ8_FORMS) {
        const std::string written = at_address(form.source, address);
        const std::string listed =
            at_address(form.listed != nullptr ? form.listed : form.source, address);
        slots.push_back({address, {}, written, listed});
        source.push_back("\t" + written);
        address = static_cast<std::uint16_t>(address + 8);
    }
    ASSERT_TRUE(assemble(source, slots, NOTATIONS[0], " --cpu=ez8"));
    auto listed = list_memory("cpu ez8\nrb nops.bin\nrm prog.hex\n", 0x0100, 16);
    for (const Slot& slot : slots) {
        SCOPED_TRACE(hex4(slot.address) + ": " + slot.source);
        const auto line = listed.find(slot.address);
        ASSERT_NE(line, listed.end());
        EXPECT_EQ(normalised(line->second.text), slot.written) << "bytes " << line->second.raw;
    }
}

}  // namespace
