// The simulated Z8: reset, the monitor's access to its state, breakpoints, and the run loop.
#include "sim/cpu.hpp"

#include <algorithm>

namespace z8dis {

namespace {

constexpr std::uint64_t NEVER = UINT64_MAX;
// Instructions between two looks at the external stop flag.
constexpr std::uint64_t STOP_FLAG_INTERVAL = 1u << 16;

}  // namespace

Cpu::Cpu(std::uint8_t* program_memory) : core_(program_memory, clock_) {
    reset();
}

void Cpu::reset() {
    clock_ = Clock{};
    steps_ = 0;
    core_.reset();
    chip().reset();
}

void Cpu::set_sp(std::uint16_t sp) {
    chip().regs[REG_SPH] = static_cast<std::uint8_t>(sp >> 8);
    chip().regs[REG_SPL] = static_cast<std::uint8_t>(sp);
}

// The Z8's register file has 8-bit addresses: a wider one wraps, as its field would.
std::uint8_t Cpu::read_register(isa::RegisterAddress address) {
    const auto a = static_cast<std::uint8_t>(address);
    chip().catch_up();
    return a < 0x80 ? chip().regs[a] : chip().read(a, false);
}

void Cpu::write_register(isa::RegisterAddress address, std::uint8_t value) {
    const auto a = static_cast<std::uint8_t>(address);
    if (a < 0x80)
        chip().regs[a] = value;
    else
        chip().write(a, value, false);
    clock_.attend_now();
}

void Cpu::raise_irq(unsigned n) {
    chip().request(n);
    clock_.attend_now();
}

void Cpu::queue_serial_input(std::string_view bytes) {
    chip().serial().queue(bytes);
    clock_.attend_now();
}

void Cpu::restart_input_pacing() {
    chip().serial().restart_pacing(clock_.cycles, chip().line_delay_cycles());
    clock_.attend_now();
}

void Cpu::set_breakpoint(std::uint16_t address, const Breakpoint& rule) {
    if (!breakpoint_at_[address]) ++breakpoint_count_;
    breakpoint_at_[address] = true;
    Breakpoint& kept = breakpoint_rules_[address];
    kept = rule;
    kept.hits = 0;
}

const Breakpoint* Cpu::breakpoint(std::uint16_t address) const {
    const auto found = breakpoint_rules_.find(address);
    return found == breakpoint_rules_.end() ? nullptr : &found->second;
}

void Cpu::clear_breakpoint(std::uint16_t address) {
    if (breakpoint_at_[address]) --breakpoint_count_;
    breakpoint_at_[address] = false;
    breakpoint_rules_.erase(address);
}

void Cpu::clear_breakpoints() {
    breakpoint_at_.reset();
    breakpoint_count_ = 0;
    breakpoint_rules_.clear();
}

bool Cpu::holds(const BreakCondition& condition) {
    std::uint8_t byte = 0;
    switch (condition.kind) {
        case BreakCondition::ALWAYS:
            return true;
        case BreakCondition::REGISTER:
            byte = read_register(static_cast<isa::RegisterAddress>(condition.where));
            break;
        case BreakCondition::WORKING:
            byte = read_register(working_register_address(condition.where));
            break;
        case BreakCondition::FLAG:
            byte = (chip().regs[REG_FLAGS] & condition.where) != 0;
            break;
        case BreakCondition::PROGRAM:
            byte = core_.program_memory()[condition.where];
            break;
        case BreakCondition::DATA:
            byte = core_.data_memory()[condition.where];
            break;
    }
    const std::uint8_t v = condition.value;
    switch (condition.compare) {
        case BreakCondition::EQ:
            return byte == v;
        case BreakCondition::NE:
            return byte != v;
        case BreakCondition::LT:
            return byte < v;
        case BreakCondition::GT:
            return byte > v;
        case BreakCondition::LE:
            return byte <= v;
        case BreakCondition::GE:
            return byte >= v;
        case BreakCondition::AND:
            return (byte & v) != 0;
    }
    return true;
}

// An arrival at a breakpoint: counted when its condition holds, a stop from its count on.
bool Cpu::breakpoint_stops(std::uint16_t address) {
    const auto found = breakpoint_rules_.find(address);
    if (found == breakpoint_rules_.end()) return true;
    Breakpoint& rule = found->second;
    if (!holds(rule.condition)) return false;
    ++rule.hits;
    return rule.hits >= rule.stop_at;
}

std::vector<std::uint16_t> Cpu::breakpoints() const {
    std::vector<std::uint16_t> list;
    for (std::size_t a = 0; a < Z8_MEMORY_SIZE && list.size() < breakpoint_count_; ++a)
        if (breakpoint_at_[a]) list.push_back(static_cast<std::uint16_t>(a));
    return list;
}

namespace {

bool any_reads(const std::vector<Watch>& watches) {
    return std::any_of(watches.begin(), watches.end(),
                       [](const Watch& w) { return (w.access & Watch::READ) != 0; });
}

}  // namespace

void Cpu::set_watch(const Watch& watch) {
    const auto found = std::find_if(watches_.begin(), watches_.end(),
                                    [&](const Watch& w) { return w.same_byte(watch); });
    if (found == watches_.end())
        watches_.push_back(watch);
    else
        found->access = watch.access;
    reads_watched_ = any_reads(watches_);
}

bool Cpu::clear_watch(const Watch& watch) {
    const auto found = std::find_if(watches_.begin(), watches_.end(),
                                    [&](const Watch& w) { return w.same_byte(watch); });
    if (found == watches_.end()) return false;
    watches_.erase(found);
    reads_watched_ = any_reads(watches_);
    return true;
}

std::uint8_t Cpu::watched_value(const Watch& watch) {
    switch (watch.space) {
        case Watch::REGISTER:
            return read_register(static_cast<isa::RegisterAddress>(watch.address));
        case Watch::PROGRAM:
            return core_.program_memory()[watch.address];
        case Watch::DATA:
            return core_.data_memory()[watch.address];
    }
    return 0;
}

// Whether a change of the log wrote the watched byte. Data memory that is program memory is
// one byte under either name.
bool Cpu::wrote(const Change& change, const Watch& watch) const {
    const bool memory_shared = !core_.split_data_memory();
    switch (change.kind) {
        case Change::REGISTER:
            return watch.space == Watch::REGISTER && change.address == watch.address;
        case Change::FLAGS:
            return watch.space == Watch::REGISTER && watch.address == REG_FLAGS;
        case Change::SP:
            return watch.space == Watch::REGISTER &&
                   (watch.address == REG_SPH || watch.address == REG_SPL);
        case Change::PROGRAM:
        case Change::DATA:
            if (watch.space == Watch::REGISTER || change.address != watch.address) return false;
            return memory_shared ||
                   (watch.space == Watch::PROGRAM) == (change.kind == Change::PROGRAM);
        case Change::INTERRUPT:
            return false;
    }
    return false;
}

// The instruction's first read of the watched byte, as wrote judges its writes; nullptr: none.
const Read* Cpu::first_read(const Watch& watch) const {
    const bool memory_shared = !core_.split_data_memory();
    for (const Read& read : core_.reads()) {
        if (read.address != watch.address) continue;
        const bool in_registers = read.space == Read::REGISTER;
        if (in_registers != (watch.space == Watch::REGISTER)) continue;
        if (in_registers || memory_shared ||
            (watch.space == Watch::PROGRAM) == (read.space == Read::PROGRAM))
            return &read;
    }
    return nullptr;
}

// Before each instruction while watches are set: did the one before read or write a watched
// byte, as its watch asks? Then the values are taken again for the next one.
bool Cpu::watch_stops() {
    const std::vector<Change>& log = trace_changes_ ? *trace_changes_ : watch_changes_;
    bool hit = false;
    if (watch_armed_) {
        watch_hits_.clear();
        for (std::size_t w = 0; w < watches_.size(); ++w) {
            const Watch& watch = watches_[w];
            bool written = false;
            if (watch.access & Watch::WRITE) {
                for (std::size_t k = watch_mark_; k < log.size() && !written; ++k)
                    written = wrote(log[k], watch);
            }
            const Read* read = (watch.access & Watch::READ) ? first_read(watch) : nullptr;
            if (!written && read == nullptr) continue;
            WatchHit seen{watch, watch_pc_, watch_old_[w], watched_value(watch)};
            seen.read = read != nullptr;
            seen.written = written;
            if (read) seen.value_read = read->value;
            watch_hits_.push_back(seen);
            hit = true;
        }
    }
    core_.clear_reads();
    if (trace_changes_ == nullptr) watch_changes_.clear();
    watch_mark_ = log.size();
    watch_old_.resize(watches_.size());
    for (std::size_t w = 0; w < watches_.size(); ++w) watch_old_[w] = watched_value(watches_[w]);
    watch_pc_ = core_.pc();
    watch_armed_ = !hit;
    return hit;
}

// The earliest cycle at which something needs the run loop's attention.
void Cpu::arm_attention() {
    if (clock_.stop_pending || chip().interrupt_pending()) {
        clock_.attention = 0;
        return;
    }
    std::uint64_t next = std::min(cycle_limit_, chip().next_event());
    const SerialPort& serial = chip().serial();
    if (serial.queued() == 0 && idle_cycles_ != 0)
        next = std::min(next, serial.last_activity() + idle_cycles_);
    clock_.attention = next;
}

// Between two instructions, when attention is due: stop reasons, timers and serial port,
// interrupts, and the wait of a halted CPU.
bool Cpu::attend(StopReason& why, std::uint64_t chunk_end) {
    Z8Chip& chip = core_.chip();
    if (!watches_.empty() && watch_stops()) {
        why = StopReason::WATCH;
        return true;
    }
    for (;;) {
        if (clock_.stop_pending) {
            clock_.stop_pending = false;
            why = clock_.pending_stop;
            return true;
        }
        if (core_.stopped()) {
            why = StopReason::STOP;
            return true;
        }
        chip.catch_up();
        if (clock_.cycles >= cycle_limit_) {
            why = StopReason::CYCLE_LIMIT;
            return true;
        }
        if (idle_cycles_ != 0 && chip.serial().queued() == 0 &&
            clock_.cycles >= chip.serial().last_activity() + idle_cycles_) {
            why = StopReason::IDLE;
            return true;
        }
        if (steps_ >= chunk_end) return false;  // attention stays due for the next run
        if (chip.interrupt_pending()) {
            core_.enter_interrupt(chip.acknowledge_interrupt());
            // The entry's writes are told with the handler's first instruction, which a watch
            // stop names.
            watch_pc_ = core_.pc();
            continue;  // its 24 cycles may have brought more events
        }
        arm_attention();
        if (!core_.halted()) {
            if (!watches_.empty()) clock_.attention = 0;
            return false;
        }
        // Halted: time passes to the next event until an interrupt wakes the CPU; when no
        // event left can raise an enabled request, it never will.
        if (clock_.attention == NEVER || !halt_can_end()) {
            why = StopReason::HALT;
            return true;
        }
        if (stop_flag_ && stop_flag_->load(std::memory_order_relaxed)) {
            why = StopReason::EXTERNAL;
            return true;
        }
        clock_.cycles = std::max(clock_.cycles, clock_.attention);
    }
}

bool Cpu::halt_can_end() const {
    const Z8Chip& chip = core_.chip();
    const std::uint8_t imr = chip.regs[REG_IMR];
    return chip.interrupt_pending() || ((imr & IMR_ENABLE) && (imr & chip.wake_sources()) != 0);
}

// The loop of run, from its first instruction to its stop. READS, chosen once per run, takes
// the step that notes each instruction's reads for the read watches; without one the loop and
// its step are the plain ones. What it buys, measured with bench/sim_bench.sh and cachegrind:
// a test at each read instead costs every run 3-5% of the loop's speed (4% more instructions;
// DJNZ's step 29%), while this way the plain step runs the same instructions as before read
// watches, and the loop the same 295 M instructions/s. A read watch runs at 50 M/s, a write
// watch at 58, as before.
template <bool READS>
StopReason Cpu::run_loop() {
    const std::uint16_t start = core_.pc();
    bool first = true;
    StopReason why = StopReason::STEPS;
    for (;;) {
        // The stop flag is looked at between chunks, so the loop below has no extra test.
        const std::uint64_t chunk_end = std::min(step_end_, steps_ + STOP_FLAG_INTERVAL);
        bool stopped = false;
        for (;;) {
            if (clock_.cycles >= clock_.attention && attend(why, chunk_end)) {
                // The next run passes over a breakpoint at its first PC: this arrival is the
                // one that counts.
                if (why == StopReason::WATCH) {
                    const std::uint16_t at = core_.pc();
                    watch_at_breakpoint_ =
                        breakpoint_count_ != 0 && breakpoint_at_[at] && breakpoint_stops(at);
                }
                stopped = true;
                break;
            }
            if (steps_ >= chunk_end) break;
            const std::uint16_t pc = core_.pc();
            if (breakpoint_count_ != 0 && breakpoint_at_[pc] && !(first && pc == start) &&
                breakpoint_stops(pc)) {
                why = StopReason::BREAKPOINT;
                stopped = true;
                break;
            }
            first = false;
            const unsigned cycles = core_.execute<READS>();
            clock_.cycles += cycles;
            steps_ += cycles != 0;
        }
        if (stopped) return why;
        if (steps_ >= step_end_) return StopReason::STEPS;
        if (stop_flag_ && stop_flag_->load(std::memory_order_relaxed)) return StopReason::EXTERNAL;
    }
}

StopReason Cpu::run(const RunOptions& options) {
    step_end_ = options.max_steps > UINT64_MAX - steps_ ? UINT64_MAX : steps_ + options.max_steps;
    cycle_limit_ = options.cycle_limit;
    idle_cycles_ = options.idle_cycles;
    stop_flag_ = options.stop_flag;
    core_.set_stop_at_self_jump(options.stop_at_self_jump);
    core_.watch_return(options.return_pc, options.return_sp);
    if (idle_cycles_ != 0) chip().serial().count_idle_from(clock_.cycles);
    clock_.attention = 0;
    watch_armed_ = false;
    if (!watches_.empty() && trace_changes_ == nullptr) core_.log().record_into(&watch_changes_);

    core_.clear_reads();

    StopReason why = reads_watched_ ? run_loop<true>() : run_loop<false>();
    // Steps that ran out at a HALT nothing can end: that is the stop, whatever the count.
    if (why == StopReason::STEPS && core_.halted() && !halt_can_end()) why = StopReason::HALT;
    step_end_ = UINT64_MAX;
    cycle_limit_ = UINT64_MAX;
    idle_cycles_ = 0;
    stop_flag_ = nullptr;
    core_.set_stop_at_self_jump(true);
    core_.watch_return(-1, 0);
    clock_.attention = 0;
    core_.log().record_into(trace_changes_);
    return why;
}

namespace {

const isa::Row& row_at_pc(const Core& core) {
    return isa::row_at(core.chip().cpu(), 0, core.program_memory()[core.pc()]);
}

}  // namespace

bool Cpu::at_call() const {
    return row_at_pc(core_).op == isa::Op::CALL;
}

StopReason Cpu::step_over(const RunOptions& options) {
    if (!at_call()) {
        RunOptions one = options;
        one.max_steps = 1;
        return run(one);
    }
    RunOptions over = options;
    watch_call_return(over);
    return run(over);
}

void Cpu::watch_call_return(RunOptions& options) const {
    options.return_pc = static_cast<std::uint16_t>(core_.pc() + row_at_pc(core_).length);
    options.return_sp = core_.sp();
}

}  // namespace z8dis
