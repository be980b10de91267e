// Decoding and encoding by the fields of a row, and the lookups of a model's names.
#include "isa/codec.hpp"

namespace isa {
namespace {

// The field's value in the instruction's bytes, the opcode at bytes[0].
std::uint16_t read_field(Field field, const std::uint8_t* b) {
    // Up to b[3] may be read whatever the instruction's length, so the caller must pass four
    // bytes; decode pads a short one with zeros.
    switch (field) {
        case Field::NONE:
            return 0;
        case Field::OP_HIGH:
            return b[0] >> 4;
        case Field::B2:
            return b[1];
        case Field::B2_HIGH:
            return b[1] >> 4;
        case Field::B2_LOW:
            return b[1] & 0x0F;
        case Field::B3:
        case Field::INDEX:
            return b[2];
        case Field::B2_B3:
            return static_cast<std::uint16_t>(b[1] << 8 | b[2]);
        case Field::INDEX_HIGH:
            return b[2];
        case Field::ER_B2_B3H:
            // A 12-bit value is split at a nibble: with b[1] = 0x12 and b[2] = 0x34 this gives
            // 0x123, while ER_B3L_B4 takes the other nibble of b[2], so with b[3] = 0x56 it gives
            // 0x456.
            return static_cast<std::uint16_t>(b[1] << 4 | b[2] >> 4);
        case Field::ER_B3L_B4:
            return static_cast<std::uint16_t>((b[2] & 0x0F) << 8 | b[3]);
        case Field::ER_B2L_B3:
            return static_cast<std::uint16_t>((b[1] & 0x0F) << 8 | b[2]);
        case Field::B2_BIT7:
            return b[1] >> 7;
        case Field::B2_BITS6_4:
            // The shift binds tighter than the mask: 0xB5 gives 0x0B, then 3, without bit 7.
            return b[1] >> 4 & 7;
    }
    return 0;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    // Equal sizes also keep b[i] in range below.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

Instruction decode(const CpuModel& model, const std::uint8_t* bytes, std::size_t count) {
    unsigned page = 0;
    std::size_t prefix = 0;
    // Page 0 is the one without a prefix, so the search starts at 1.
    for (unsigned p = 1; p < model.pages.size; ++p) {
        if (count >= 2 && bytes[0] == model.pages[p].prefix) {
            page = p;
            prefix = 1;
        }
    }
    const Row& row = row_at(model, page, bytes[prefix]);
    // The fields read the opcode and the bytes after it, those not given as 00.
    std::uint8_t b[4] = {};
    // row.length counts the prefix, so both limits apply to prefix + i: a prefixed row of length 3
    // fills b[0] and b[1] from bytes[1] and bytes[2]. Bytes past the row belong to the next
    // instruction and must not reach a field.
    for (std::size_t i = 0; i < 4 && prefix + i < count && prefix + i < row.length; ++i)
        b[i] = bytes[prefix + i];
    // The row is pointed to, not copied, so the model's table must outlive the instruction.
    Instruction instruction{&row, {}, count >= row.length};
    for (std::size_t i = 0; i < MAX_OPERANDS; ++i) {
        const Slot& slot = row.operand[i];
        Operand& operand = instruction.operand[i];
        operand.mode = slot.mode;
        operand.value = read_field(slot.field, b);
        // read_field returns just the base or displacement of an indexed operand; the register's
        // number shares b[1] with another nibble and is taken here.
        if (slot.field == Field::INDEX) operand.index = b[1] & 0x0F;
        if (slot.field == Field::INDEX_HIGH) operand.index = b[1] >> 4;
    }
    return instruction;
}

Table<Form> forms(const CpuModel& model, Op op) {
    // The operation indexes the ranges unchecked; the result is a view into the model's forms, not
    // a copy.
    const FormRange range = (*model.form_ranges)[static_cast<std::size_t>(op)];
    return {model.forms.data + range.first, range.count};
}

const Alias* find_alias(const CpuModel& model, std::string_view name) {
    for (const Alias& alias : model.aliases) {
        if (equal_ignoring_case(alias.name, name)) return &alias;
    }
    return nullptr;
}

const Condition* find_condition(const CpuModel& model, std::string_view name, NameUse user) {
    for (const Condition& condition : model.conditions) {
        // An entry of the right name but for other users is passed over and the search goes on, so
        // one name may stand for different codes in different syntaxes.
        if ((condition.uses & user) != 0 && equal_ignoring_case(condition.name, name))
            return &condition;
    }
    return nullptr;
}

const ControlRegister* find_control_register(const CpuModel& model, std::string_view name,
                                             NameUse user) {
    for (const ControlRegister& reg : model.control_registers) {
        if ((reg.uses & user) != 0 && equal_ignoring_case(reg.name, name)) return &reg;
    }
    return nullptr;
}

std::string_view condition_name(const CpuModel& model, std::uint8_t code, NameUse listing) {
    for (const Condition& condition : model.conditions) {
        // Where several names share a code, table order decides: the first one this listing may
        // use is printed.
        if ((condition.uses & listing) != 0 && condition.code == code) return condition.name;
    }
    return {};
}

std::string_view control_register_name(const CpuModel& model, RegisterAddress address,
                                       NameUse listing) {
    for (const ControlRegister& reg : model.control_registers) {
        if ((reg.uses & listing) != 0 && reg.address == address) return reg.name;
    }
    return {};
}

}  // namespace isa
