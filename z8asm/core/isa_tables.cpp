// The assembler's tables, made at compile time from the family's forms, rows and names in
// isa/: a pattern list per mnemonic, the mnemonic index and the condition names.
#include "isa_tables.hpp"

#include <algorithm>
#include <iterator>

#include "isa/ez8.hpp"
#include "text.hpp"

namespace z8asm {
namespace {

using isa::Field;
using isa::Mode;

constexpr std::size_t Z8_MNEMONICS = 44;   // INVALID and the Z8's 43
constexpr std::size_t ALL_MNEMONICS = 48;  // and the CMOS parts' four
static_assert(isa::OP_COUNT == ALL_MNEMONICS, "the family's operations, each an entry");

constexpr const isa::Row& row_of(const isa::Form& form) {
    for (const isa::Row& row : isa::Z8_ROWS) {
        if (row.page == form.page && row.opcode == form.opcode && row.op == form.op) return row;
    }
    return isa::Z8_ROWS[0];  // not reached: the isa tests find every form's row
}

// Indexed LD, JR, DJNZ and JP cc,DA are encoded by special forms, not by pattern rows.
constexpr bool is_special(const isa::Form& form) {
    for (const Mode mode : form.mode) {
        if (mode == Mode::CONDITION || mode == Mode::RELATIVE || mode == Mode::INDEXED) return true;
    }
    return false;
}

constexpr AddressMode address_mode(Mode mode) {
    switch (mode) {
        case Mode::WORK_REG:
            return AM_WORK_REG;
        case Mode::REG:
            return AM_REG;
        case Mode::IND_WORK_REG:
            return AM_IND_WORK_REG;
        case Mode::IND_REG:
            return AM_IND_REG;
        case Mode::WORK_PAIR:
            return AM_WORK_PAIR;
        case Mode::PAIR:
            return AM_PAIR;
        case Mode::IND_WORK_PAIR:
            return AM_IND_WORK_PAIR;
        case Mode::IND_PAIR:
            return AM_IND_PAIR;
        case Mode::IMMEDIATE:
            return AM_IMMEDIATE;
        case Mode::DIRECT:
            return AM_DIRECT;
        default:
            return AM_NONE;
    }
}

// How encode_row places the operands, read from the fields of the row: an operand in the
// opcode's nibble, two packed into B2, or each byte after the opcode holding one operand.
constexpr OperandPattern pattern_of(const isa::Form& form) {
    const isa::Row& row = row_of(form);
    const Field dest = row.operand[0].field;
    const Field source = row.operand[1].field;
    const auto in_byte = [dest, source](Field byte) {
        if (dest == byte || (byte == Field::B2 && dest == Field::B2_B3)) return EF_DEST;
        return source == byte ? EF_SOURCE : EF_NONE;
    };
    EmitForm form1 = in_byte(Field::B2);
    EmitForm form2 = in_byte(Field::B3);
    if (dest == Field::OP_HIGH) {
        form1 = EF_OP_DEST;
        form2 = in_byte(Field::B2);
    } else if (source == Field::OP_HIGH) {
        form1 = EF_OP_SOURCE;
        form2 = EF_DEST;
    } else if (dest == Field::B2_HIGH && source == Field::B2_LOW) {
        form1 = EF_PACK_DS;
    } else if (dest == Field::B2_LOW && source == Field::B2_HIGH) {
        form1 = EF_PACK_SD;
    }
    const AddressMode dest_mode =
        form.mode[0] == Mode::NONE ? AM_IMPLIED : address_mode(form.mode[0]);
    return {dest_mode, address_mode(form.mode[1]), row.length, row.opcode, form1, form2};
}

constexpr std::size_t plain_form_count() {
    std::size_t count = 0;
    for (const isa::Form& form : isa::Z8_FORMS) count += !is_special(form);
    return count;
}

// Every mnemonic's pattern list, each ended by its all-zero row, in one array.
struct PatternLists {
    OperandPattern row[plain_form_count() + ALL_MNEMONICS];
    std::uint16_t first[ALL_MNEMONICS];  // of the mnemonic's list; 0xFFFF when it has none
};

constexpr PatternLists make_pattern_lists() {
    PatternLists lists{};
    std::size_t next = 0;
    for (std::size_t op = 0; op < ALL_MNEMONICS; ++op) {
        lists.first[op] = 0xFFFF;
        for (const isa::Form& form : isa::Z8_FORMS) {
            if (static_cast<std::size_t>(form.op) != op || is_special(form)) continue;
            if (lists.first[op] == 0xFFFF) lists.first[op] = static_cast<std::uint16_t>(next);
            lists.row[next++] = pattern_of(form);
        }
        if (lists.first[op] != 0xFFFF) ++next;  // the end row, left zero
    }
    return lists;
}

constexpr PatternLists PATTERN_LISTS = make_pattern_lists();

// The instruction class from the forms: the special forms' own, or the operands' count.
constexpr InstructionClass class_of(isa::Op op) {
    InstructionClass result = CLASS_NO_OPERAND;
    for (const isa::Form& form : isa::Z8_FORMS) {
        if (form.op != op) continue;
        if (form.mode[1] == Mode::RELATIVE) {
            return form.mode[0] == Mode::CONDITION ? CLASS_JR : CLASS_DJNZ;
        }
        if (form.mode[0] == Mode::CONDITION) return CLASS_JP;
        if (form.mode[1] != Mode::NONE) {
            result = CLASS_TWO_OPERAND;
        } else if (form.mode[0] != Mode::NONE && result == CLASS_NO_OPERAND) {
            result = CLASS_ONE_OPERAND;
        }
    }
    return result;
}

constexpr bool has_indexed_form(isa::Op op) {
    for (const isa::Form& form : isa::Z8_FORMS) {
        if (form.op == op && (form.mode[0] == Mode::INDEXED || form.mode[1] == Mode::INDEXED))
            return true;
    }
    return false;
}

constexpr OpcodeEntry entry_of(std::size_t op) {
    const auto id = static_cast<isa::Op>(op);
    const std::uint16_t first = PATTERN_LISTS.first[op];
    return {isa::mnemonic(id), class_of(id), first == 0xFFFF ? nullptr : &PATTERN_LISTS.row[first],
            has_indexed_form(id)};
}

// Entries by isa::Op: the Z8's first, the CMOS parts' after them.
struct Entries {
    OpcodeEntry z8[Z8_MNEMONICS];
    OpcodeEntry cmos[ALL_MNEMONICS - Z8_MNEMONICS];
};

constexpr Entries make_entries() {
    Entries entries{};
    entries.z8[0] = {"Invalid", CLASS_NONE, nullptr, false};
    for (std::size_t op = 1; op < Z8_MNEMONICS; ++op) entries.z8[op] = entry_of(op);
    for (std::size_t op = Z8_MNEMONICS; op < ALL_MNEMONICS; ++op)
        entries.cmos[op - Z8_MNEMONICS] = entry_of(op);
    return entries;
}

constexpr Entries ENTRIES = make_entries();

// The Z8 has every operation up to the CMOS parts' and none of theirs.
constexpr bool z8_and_cmos_split() {
    for (std::size_t op = 1; op < ALL_MNEMONICS; ++op) {
        bool on_z8 = false;
        for (const isa::Row& row : isa::Z8_ROWS) {
            if (static_cast<std::size_t>(row.op) == op && (row.cpus & isa::Z8_ONLY) != 0)
                on_z8 = true;
        }
        if (on_z8 != (op < Z8_MNEMONICS)) return false;
    }
    return true;
}
static_assert(z8_and_cmos_split(), "OPCODES holds the Z8's mnemonics, CMOS_OPCODES the rest");

constexpr std::size_t condition_count(isa::NameUse syntax) {
    std::size_t count = 0;
    for (const isa::Condition& condition : isa::Z8_CONDITIONS)
        count += (condition.uses & syntax) != 0;
    return count;
}

template <std::size_t N>
struct Conditions {
    ConditionCode entry[N];
};

template <std::size_t N>
constexpr Conditions<N> conditions_of(isa::NameUse syntax) {
    Conditions<N> table{};
    std::size_t next = 0;
    for (const isa::Condition& condition : isa::Z8_CONDITIONS) {
        if ((condition.uses & syntax) != 0)
            table.entry[next++] = ConditionCode(condition.name, condition.code << 4);
    }
    return table;
}

constexpr auto NATIVE_CONDITIONS =
    conditions_of<condition_count(isa::NATIVE_SYNTAX)>(isa::NATIVE_SYNTAX);
constexpr auto ZILOG_CONDITIONS =
    conditions_of<condition_count(isa::ZILOG_SYNTAX)>(isa::ZILOG_SYNTAX);

}  // namespace

constexpr const OpcodeEntry (&OPCODES)[44] = ENTRIES.z8;
constexpr const OpcodeEntry (&CMOS_OPCODES)[4] = ENTRIES.cmos;
constexpr const ConditionCode (&CONDITION_CODES)[20] = NATIVE_CONDITIONS.entry;

namespace {

// Every line looks up its mnemonic, every jump its condition: a name of up to eight characters
// is a word, its first character in the top byte, so that words compare as the names do, and
// its letters folded to upper case by clearing bit 5 of each byte. That makes a non-letter equal
// to an upper-case letter only if it was its lower case, so against the tables' upper-case
// names a key matches exactly the names equal ignoring case.
constexpr std::uint64_t FOLD_TO_UPPER = 0xDFDFDFDFDFDFDFDFu;

constexpr std::uint64_t table_key(std::string_view name) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        key = key << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
    }
    return key;
}

std::uint64_t name_key(std::string_view name) {
    return __builtin_bswap64(load_word(name)) & FOLD_TO_UPPER;
}

constexpr bool is_upper_case_word(std::string_view name) {
    for (char c : name) {
        if (c < 'A' || c > 'Z') return false;
    }
    return !name.empty() && name.size() <= 8;
}

// An entry by its isa::Op.
constexpr const OpcodeEntry& entry_at(std::size_t op) {
    return op < Z8_MNEMONICS ? ENTRIES.z8[op] : ENTRIES.cmos[op - Z8_MNEMONICS];
}

// The key of each entry; entry 0 is never searched.
constexpr auto MNEMONIC_KEYS = [] {
    struct Keys {
        std::uint64_t key[ALL_MNEMONICS];
    } keys{};
    for (std::size_t i = 1; i < ALL_MNEMONICS; ++i) keys.key[i] = table_key(entry_at(i).mnemonic);
    return keys;
}();

constexpr bool mnemonics_fit_and_are_sorted() {
    for (std::size_t i = 1; i < ALL_MNEMONICS; ++i) {
        if (!is_upper_case_word(entry_at(i).mnemonic)) return false;
        if (i > 1 && i != Z8_MNEMONICS && MNEMONIC_KEYS.key[i - 1] >= MNEMONIC_KEYS.key[i])
            return false;
    }
    return true;
}
static_assert(mnemonics_fit_and_are_sorted(),
              "mnemonics are one to eight upper-case letters, in alphabetical order");

constexpr bool condition_names_fit() {
    for (const ConditionCode& condition : ZILOG_CONDITIONS.entry) {
        if (!is_upper_case_word(condition.name)) return false;
    }
    return true;
}
static_assert(condition_names_fit(), "condition names are one to eight upper-case letters");

// Every statement looks its mnemonic up. A table hashed by the key finds it in a probe or two
// where a binary search over the sorted keys took six branches that fail at random; it takes
// about a twentieth off a program's time.
constexpr std::size_t MNEMONIC_SLOTS = 256;

constexpr std::size_t mnemonic_slot(std::uint64_t key) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 56);
}

constexpr auto MNEMONIC_INDEX = [] {
    static_assert(ALL_MNEMONICS < MNEMONIC_SLOTS / 2, "the index stays at most half full");
    struct Slots {
        std::uint8_t entry[MNEMONIC_SLOTS];  // an isa::Op, 0 when free
    } slots{};
    for (std::size_t i = 1; i < ALL_MNEMONICS; ++i) {
        std::size_t slot = mnemonic_slot(MNEMONIC_KEYS.key[i]);
        while (slots.entry[slot] != 0) slot = (slot + 1) % MNEMONIC_SLOTS;
        slots.entry[slot] = static_cast<std::uint8_t>(i);
    }
    return slots;
}();

// The isa::Op of a mnemonic of any CPU of the family, or 0.
std::size_t find_op(std::string_view name) {
    if (name.empty() || name.size() > 8) return 0;
    const std::uint64_t key = name_key(name);
    for (std::size_t slot = mnemonic_slot(key);; slot = (slot + 1) % MNEMONIC_SLOTS) {
        const std::size_t index = MNEMONIC_INDEX.entry[slot];
        if (index == 0) return 0;
        if (MNEMONIC_KEYS.key[index] == key) {
            return entry_at(index).mnemonic.size() == name.size() ? index : 0;
        }
    }
}

}  // namespace

int find_mnemonic(std::string_view name) {
    const std::size_t op = find_op(name);
    return op < Z8_MNEMONICS ? static_cast<int>(op) : 0;
}

namespace {

// The eZ8's mnemonics and aliases, looked up only under the eZ8: a search over seventy names,
// which no benchmark's program reaches.
struct FormEntries {
    OpcodeEntry entry[isa::ALL_OP_COUNT + std::size(isa::EZ8_ALIASES)];
    std::size_t count;
};

constexpr FormEntries make_form_entries(const isa::CpuModel& model) {
    FormEntries entries{};
    for (std::size_t op = 1; op < isa::ALL_OP_COUNT; ++op) {
        if ((*model.form_ranges)[op].count == 0) continue;
        const auto id = static_cast<isa::Op>(op);
        entries.entry[entries.count++] = {isa::mnemonic(id), CLASS_FORMS, nullptr, false, id, -1};
    }
    for (const isa::Alias& alias : model.aliases) {
        entries.entry[entries.count++] = {alias.name, CLASS_FORMS, nullptr, false, alias.op,
                                          static_cast<std::int8_t>(alias.first_operand)};
    }
    return entries;
}

const OpcodeEntry* find_form_entry(std::string_view name, const isa::CpuModel& cpu) {
    if (&cpu != &isa::EZ8_MODEL) return nullptr;  // the one model of a table of its own
    static const FormEntries entries = make_form_entries(cpu);
    for (std::size_t i = 0; i < entries.count; ++i) {
        if (isa::equal_ignoring_case(entries.entry[i].mnemonic, name)) return &entries.entry[i];
    }
    return nullptr;
}

}  // namespace

const OpcodeEntry* find_instruction(std::string_view name, const isa::CpuModel& cpu) {
    if (!has_classic_tables(cpu)) return find_form_entry(name, cpu);
    const std::size_t op = find_op(name);
    if (op == 0 || (*cpu.form_ranges)[op].count == 0) return nullptr;
    return &entry_at(op);
}

bool is_any_mnemonic(std::string_view name) {
    return find_op(name) != 0;
}

std::optional<std::uint16_t> find_condition_code(std::string_view name, isa::NameUse syntax) {
    const ConditionCode* condition = syntax == isa::ZILOG_SYNTAX
                                         ? find_named(ZILOG_CONDITIONS.entry, name)
                                         : find_named(NATIVE_CONDITIONS.entry, name);
    if (condition != nullptr) return condition->code;
    return std::nullopt;
}

}  // namespace z8asm
